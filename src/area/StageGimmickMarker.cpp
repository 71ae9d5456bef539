/*
 * Builds and runs the marker stage. The constructor loads se1_6, binds the area's driver
 * animation, seeds the forty markers on the shared taken-cell grid, and gives the area controller
 * the return and marker positions. Update then draws the groups, moves the markers (areas 9 and 10
 * only) and advances the driver up to the current step's limit. While the controller's stage value
 * is 1, StepPlatform also moves the platform to the driver node's previous position. Area 12 skips
 * the driver-based drawing and instead advances the se4_7 animation and draws its hit clumps.
 * Failed lookups are logged and left null, so later steps test their pointers.
 */
#include "area/StageGimmickMarker.h"

#include <cstring>
#include <numbers>
#include <string>

#include "app/Angle.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "model/ModelFile.h"

namespace {

// Cleared by each constructor, so the taken cells describe the stage built last.
uint8_t g_markerGrid[kMarkerGridSize * kMarkerGridSize];

const StageStaticModelDesc kMarkerStatic[] = {{1, "MDL_se1_6flo1", 0, "", 0.0f}};
const StageAnimModelDesc kMarkerPlatform[] = {{2, nullptr, "ANM_se1_6ob1a", 0, nullptr, 100000.0f}};

struct DriverRow {
    int32_t area;
    int32_t step;
    const char* animation;
    const char* node;
};
// Only areas 9-11 have a driver; any other area keeps step 0 and no driver node.
const DriverRow kDrivers[] = {
    {9, 2, "ANM_se2_4_1_c", "OBJ_dummy2_4"},
    {10, 0, "ANM_se3_3_1_c", "OBJ_dummy3_3"},
    {11, 0, "ANM_se4_4_1_c", "OBJ_dummy4_4"},
};

const DriverRow* FindDriver(int32_t area)
{
    for (const DriverRow& d : kDrivers)
        if (d.area == area)
            return &d;
    return nullptr;
}

const char* const kMarkerClumps[6] = {"CMP_se1_6ro1", "CMP_se1_6ro2", "CMP_se1_6ro3",
                                      "CMP_se1_6ro4", "CMP_se1_6ro5", "CMP_se1_6ro6"};
const char* const kHitClumps[3] = {"CMP_hit01", "CMP_hit02", "CMP_hit03"};
// Fixed translations of the three se4_9 hit clumps, in the same order as kHitClumps.
const plat::Vec3 kHitClumpPlaces[3] = {{-1587.0f, -9111.0f, 0.0f}, {-2919.8f, -6224.6f, 0.0f}, {-390.7f, -3812.4f, 0.0f}};

template <class T>
T* FindIn(CModelFile* file, const char* fileName, const char* name)
{
    // An object of the wrong record type also comes back null and is logged as missing. A missing
    // file is not logged here, because the callers log it.
    T* r = file ? dynamic_cast<T*>(file->FindObject(name)) : nullptr;
    if (!r && file)
        LogMissingStageName(fileName, name);
    return r;
}

} // namespace

uint8_t* GetMarkerGrid() { return g_markerGrid; }

CStageGimmickMarker::CStageGimmickMarker(const COwnerTag& owner, int32_t area) : CStageGimmick(owner), m_area(area)
{
    // Cleared before any marker takes a cell, because InitMarker looks for zeros to find free
    // cells.
    std::memset(g_markerGrid, 0, sizeof g_markerGrid);
    if (area == 12) {
        m_se4_9 = FindModelFile("se4_9");
        if (!m_se4_9)
            LogMissingStageName("se4_9", "(model file)");
    }
    Build("se1_6", kMarkerStatic, 1, kMarkerPlatform, 1, true);
    CStageAnimModel* platform = m_anim[0].get();
    // Platform collision is switched on only outside area 12.
    if (area != 12 && platform && platform->Instance()) {
        platform->Instance()->EnableCollision();
        platform->Instance()->UpdateCollisionTransforms();
    }

    // The driver instance always exists, bound or not, so later code tests IsBound rather than the
    // pointer.
    m_driver = std::make_unique<CModelInstance>(m_owner);
    const DriverRow* driver = FindDriver(area);
    if (driver) {
        m_step = driver->step;
        m_driverNode = driver->node;
        if (auto* anim = FindIn<AnimationRecord>(m_file, "se1_6", driver->animation))
            m_driver->SetAnimation(anim);
    }
    m_playing = 1;
    // Advanced one step at once so that the driver node has a pose before its translation is read
    // below.
    if (m_driver->IsBound())
        m_driver->Advance(m_driver->PlayStep());

    if (QmsRecord* r = m_file ? m_file->FindObject("DMY_marker01") : nullptr) {
        if (auto* p = dynamic_cast<PointRecord*>(r))
            m_markerOffset = p->position;
        else if (auto* q = dynamic_cast<PlacementRecord*>(r))
            m_markerOffset = q->position;
    } else if (m_file) {
        LogMissingStageName("se1_6", "DMY_marker01");
    }
    if (driver && g_pAreaCtrl)
        g_pAreaCtrl->SetStageValue(1);

    // Back in the same field: the driver takes up where the stage's run ends instead of its start.
    const PartyLocation party = AreaGame().GetPartyLocation();
    if ((area == 9 || area == 11) && party.prevField == party.field && m_driver->IsBound()) {
        // The seek value is a frame number times 256. For area 11, frame 2339 is one below the
        // 2340 limit of step 2.
        m_driver->Seek((area == 9 ? 419u : 2339u) * 256u);
        m_driver->Advance(m_driver->PlayStep());
    }

    plat::Vec4 start{0, 0, 0, 0};
    if (driver) {
        const plat::Vec4 t = DriverTranslation();
        // The start is the driver node's translation plus the DMY_marker01 offset, word by word.
        // With no node, DriverTranslation gives zero and the start is the offset alone.
        start = {t.x + m_markerOffset.x, t.y + m_markerOffset.y, t.z + m_markerOffset.z, t.w + m_markerOffset.w};
        if (g_pAreaCtrl)
            g_pAreaCtrl->SetReturnPosition({{start.x, start.y, start.z, start.w}});
    } else if (area == 12) {
        if (g_pAreaCtrl)
            g_pAreaCtrl->SetReturnPosition({{82.0f, -11122.0f, 910.0f, std::numbers::pi_v<float>}});
        BuildHitClumps();
    }

    for (StageMarker& m : m_markers) {
        InitMarker(m);
        // Each marker's AreaRandom draws in InitMarker come before the draw for its shape, which
        // fixes the order of the generator's calls.
        const char* name = kMarkerClumps[AreaRandom(6)];
        if (auto* clump = FindIn<ClumpRecord>(m_file, "se1_6", name))
            m.clump = std::make_unique<CClumpNode>(m_owner, clump);
    }

    if (driver) {
        if (g_pAreaCtrl) {
            g_pAreaCtrl->SetMarkerPositionA({{start.x, start.y, start.z, start.w}});
            g_pAreaCtrl->SetMarkerPositionB(AreaPos{});
        }
        // The first StepPlatform then places the platform at this start.
        m_lastPlatform = start;
    }
}

void CStageGimmickMarker::BuildHitClumps()
{
    for (size_t i = 0; i < 3; ++i) {
        auto* record = FindIn<ClumpRecord>(m_se4_9, "se4_9", kHitClumps[i]);
        if (!record)
            continue;
        auto clump = std::make_unique<CClumpNode>(m_owner, record);
        plat::Mat4 m;
        plat::MatrixTranslation(&m, kHitClumpPlaces[i].x, kHitClumpPlaces[i].y, kHitClumpPlaces[i].z);
        clump->SetLocalMatrix(m);
        // The translation is set first, then collision is switched off and on and given the same
        // local matrix, so the collision sits where the clump is drawn.
        clump->DisableCollision();
        clump->EnableCollision();
        clump->SetCollisionMatrix(clump->local);
        m_hitClumps[i] = std::move(clump);
    }
    // Made even when se4_9 is missing; Update tests IsBound before advancing it.
    m_se4_7 = std::make_unique<CModelInstance>(m_owner);
    if (auto* anim = FindIn<AnimationRecord>(m_se4_9, "se4_9", "ANM_se4_7_1a"))
        m_se4_7->SetAnimation(anim);
    m_se4_7->EnableCollision();
}

CStageGimmickMarker::~CStageGimmickMarker()
{
    // With the stage value back at 0, no Update asks the controller for a platform step for this
    // stage.
    if (g_pAreaCtrl)
        g_pAreaCtrl->SetStageValue(0);
    // Releases these in this order, before the members' own destruction and the base destructor's
    // ClearSlots.
    m_driver.reset();
    for (StageMarker& m : m_markers)
        m.clump.reset();
    for (auto& c : m_hitClumps)
        c.reset();
    m_se4_7.reset();
}

void CStageGimmickMarker::InitMarker(StageMarker& m)
{
    m.age = 0;
    m.angle = 0.0f;
    // life counts the updates left before the marker is seeded again; rise is added to its height
    // on each update.
    m.life = int32_t(AreaRandom(150)) + 90;
    m.rise = float(AreaRandom(20) + 5);
    const bool wide = m_area >= 10 && m_area <= 12;
    const int32_t low = wide ? 2 : 3;
    const int32_t high = wide ? 7 : 6;
    // Marks the central block as taken on every init: a 6 x 6 block (cells 2-7) in areas 10-12 and
    // a 4 x 4 block (cells 3-6) otherwise. Markers therefore use only the ring of cells around it.
    for (int32_t x = low; x <= high; ++x)
        for (int32_t z = low; z <= high; ++z)
            g_markerGrid[x * kMarkerGridSize + z] = 1;
    // These offsets are drawn only to keep the generator's sequence: the cell replaces them below.
    for (float* offset : {&m.position.x, &m.position.y})
        *offset = wide ? float(AreaRandom(2000) + 6000) : float(AreaRandom(6000) + 2000);
    // The sign flips are drawn for the same reason. Only z survives the cell placement below, as
    // the starting height.
    if (AreaRandom(100) > 50)
        m.position.x = -m.position.x;
    if (AreaRandom(100) > 50)
        m.position.y = -m.position.y;
    m.position.z = float(AreaRandom(7400) + 600);
    m.position.w = 1.0f;
    do {
        // The loop ends: 64 or 84 cells lie outside the block, and the other 39 markers hold at
        // most 39 of them.
        m.cellX = int32_t(MtRandom() % 10);
        m.cellZ = int32_t(MtRandom() % 10);
    } while (g_markerGrid[m.cellX * kMarkerGridSize + m.cellZ]);
    g_markerGrid[m.cellX * kMarkerGridSize + m.cellZ] = 1;
    const float spacing = m_area == 10 ? 1500.0f : 800.0f;
    // Cells 0-9 map to -5..4 times the spacing. Cell 7 gives 3000 in area 10 and 1600 elsewhere.
    m.position.x = float(m.cellX - 5) * spacing;
    m.position.y = float(m.cellZ - 5) * spacing;
    m.spin = float(AreaRandom(15)) * 0.001f;
    if (AreaRandom(100) > 50)
        m.spin = -m.spin;
}

bool CStageGimmickMarker::AdvanceDriver()
{
    return m_driver && m_driver->IsBound() && m_driver->Advance(m_driver->PlayStep()) != 0;
}

void CStageGimmickMarker::DriveDriver()
{
    if (!m_driver)
        return;
    // Below `limit` the driver moves on, from there it holds; a limit of -1 plays to the end.
    auto until = [this](int32_t limit) {
        if (limit < 0) {
            if (AdvanceDriver())
                m_playing = 0;
        } else if (m_driver->Frame() < limit) {
            AdvanceDriver();
        } else {
            m_playing = 0;
        }
    };
    // Area 9 ignores m_step and always plays to the end. Area 12 has no branch, so its driver is
    // not moved here.
    if (m_area == 9) {
        until(-1);
    } else if (m_area == 10) {
        // m_step is set only from kDrivers in the constructor, so area 10 stays on step 0 and
        // holds at frame 420. A step outside the table leaves the driver still.
        const int32_t limits[3] = {420, 800, -1};
        if (m_step >= 0 && m_step < 3)
            until(limits[m_step]);
    } else if (m_area == 11) {
        const int32_t limits[4] = {400, 1270, 2340, -1};
        if (m_step >= 0 && m_step < 4)
            until(limits[m_step]);
    }
}

plat::Vec4 CStageGimmickMarker::DriverTranslation()
{
    CSceneNode* node = m_driver && m_driverNode ? m_driver->FindNode(m_driverNode) : nullptr;
    if (!node) {
        if (m_file && m_driver && m_driver->IsBound())
            LogMissingStageName("se1_6", m_driverNode);
        return {0, 0, 0, 0};
    }
    const plat::Mat4& w = node->UpdateWorldMatrix();
    // Row 3 of the world matrix is the translation, including its w word.
    return {w.m[3][0], w.m[3][1], w.m[3][2], w.m[3][3]};
}

void CStageGimmickMarker::Update(const StageView* view)
{
    // Area 12 skips PreDraw and the static groups. Markers move and are drawn only in areas 9 and
    // 10, so the clumps of area 11 and area 12 are never drawn.
    m_view = view;
    if (m_area != 12) {
        PreDraw();
        DrawGroup2();
    }
    if (m_area == 9 || m_area == 10)
        UpdateMarkers();
    if (m_area != 12)
        DrawGroup1();
    // Set before each drive; DriveDriver clears it once the driver holds or ends. When the stage
    // value is 1, StepPlatform drives it a second time in the same Update.
    m_playing = 1;
    DriveDriver();
    if (m_area == 12) {
        if (m_se4_7 && m_se4_7->IsBound())
            m_se4_7->Advance(m_se4_7->PlayStep());
        for (auto& c : m_hitClumps)
            if (c)
                c->Draw();
    }
    if (g_pAreaCtrl && g_pAreaCtrl->GetStageValue() == 1)
        StepPlatform();
}

void CStageGimmickMarker::StepPlatform()
{
    m_playing = 1;
    DriveDriver();
    if (m_area == 12)
        return;
    const plat::Vec4 t = DriverTranslation();
    // w is forced to 1 for the platform position, unlike the constructor's start, which keeps the
    // summed w.
    const plat::Vec4 next{t.x + m_markerOffset.x, t.y + m_markerOffset.y, t.z + m_markerOffset.z, 1.0f};
    // The platform follows the driver node one call behind.
    if (CStageAnimModel* platform = m_anim[0].get()) {
        platform->SetPosition(m_lastPlatform);
        if (platform->Instance())
            platform->Instance()->UpdateCollisionTransforms();
    }
    if (g_pAreaCtrl)
        g_pAreaCtrl->SetMarkerPositionA({{m_lastPlatform.x, m_lastPlatform.y, m_lastPlatform.z, m_lastPlatform.w}});
    // Stored for the next call; the first call after construction therefore places the platform at
    // the start position.
    m_lastPlatform = next;
}

void CStageGimmickMarker::UpdateMarkers()
{
    for (StageMarker& m : m_markers) {
        // Fades in over 40 updates: age * 0.025 reaches 1.0 at age 40, where age stops. In the
        // last 40 updates of life the fade-out overrides it; for example, life 20 gives alpha 0.5.
        if (m.age != 40) {
            ++m.age;
            if (m.clump)
                m.clump->SetAlpha(float(m.age) * 0.025f);
        }
        if (m.life < 40 && m.clump)
            m.clump->SetAlpha(float(m.life) * 0.025f);
        AddWrappedAngle(&m.angle, m.spin);
        m.position.z += m.rise;
        --m.life;
        if (m.clump) {
            m.clump->SetTransformXYZ({m.position.x, m.position.y, m.position.z}, {m.angle, 0.0f, 0.0f});
            m.clump->Draw();
        }
        // life is decremented before this test, so the marker runs for its full count. Its cell is
        // freed before InitMarker, so it may take the same cell again.
        if (m.life == 0) {
            g_markerGrid[m.cellX * kMarkerGridSize + m.cellZ] = 0;
            InitMarker(m);
        }
    }
}

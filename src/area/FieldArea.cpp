/*
 * Builds and queries a field area's terrain. Build resets all state, picks the terrain model by
 * selector and world type, and fills a kLayoutCells by kLayoutCells grid of patches. It then
 * spends weather and ground-effect draws on the area generator in a fixed order. CFieldPiece wraps
 * one placed model, either an animated instance or a clump: SetUp positions it from its definition
 * and anchor cell, Place applies the transform and collision, and FindNodePositions reports
 * matching node positions. GetHeightAt interpolates ground height within one sample cell, and
 * SetViewCentre moves the terrain's view cell and refreshes every patch.
 */
#include "area/FieldArea.h"

#include <cmath>
#include <string>

#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/FieldGroundDrop.h"
#include "area/FieldMapCopy.h"
#include "model/ClumpNode.h"
#include "model/Collision.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/NamePattern.h"
#include "platform/Log.h"

namespace {

// Row 0 serves selector 2 and row 1 every other selector; the column is the world type. The null
// entry at type 4 gives that type no terrain model.
const char* const kTerrainSets[2][kFieldTypeCount] = {
    {"field_a", "field_b", "field_c", "field_d", nullptr, "field_g", "field_h", "field_i", "field_k", "field_m",
     "field_p", "field_q"},
    {"field_a1", "field_b1", "field_c1", "field_d1", nullptr, "field_g1", "field_h1", "field_i1", "field_k1",
     "field_m1", "field_p1", "field_q1"},
};

void LogMissing(const char* what, const char* name)
{
    plat::WriteLogLine(std::string("field: the terrain model has no ") + what + " " + (name ? name : "(none)"));
}

// Updates the node's world matrix first, then takes row 3, its translation, as a point with w 1.
plat::Vec4 Translation(CSceneNode* node)
{
    const plat::Mat4& w = node->UpdateWorldMatrix();
    return {w(3, 0), w(3, 1), w(3, 2), 1.0f};
}

} // namespace

CFieldPiece::CFieldPiece(const COwnerTag& tag, int32_t t, int32_t v) : owner(tag), type(t), variant(v) {}

CFieldPiece::~CFieldPiece() = default;

// Position is the definition's size × 600 plus the anchor cell × kCellSize; for example sizeX 2
// and a = 3 give 1200 + 3·kCellSize. Any previous node is dropped first, so a failed lookup leaves
// the piece with no node. A non-empty animation name takes precedence over the clump name.
void CFieldPiece::SetUp(CModelFile* file, const FieldObjectDef& def, int32_t a, int32_t b)
{
    anchorI = a;
    anchorJ = b;
    x = float(def.sizeX) * 600.0f + float(a) * kCellSize;
    z = float(def.sizeZ) * 600.0f + float(b) * kCellSize;
    m_instance.reset();
    m_clump.reset();
    if (!file)
        return;
    if (def.animName && def.animName[0]) {
        QmsRecord* r = file->FindObject(def.animName);
        if (!r || r->entry->kind != kKindAnimation) {
            LogMissing("animation", def.animName);
            return;
        }
        m_instance = std::make_unique<CModelInstance>(owner);
        m_instance->SetAnimation(static_cast<AnimationRecord*>(r));
        // An animation with no channels is left without the first Advance.
        if (m_instance->ChannelCount() > 0)
            m_instance->Advance(m_instance->PlayStep());
        return;
    }
    QmsRecord* r = def.clumpName ? file->FindObject(def.clumpName) : nullptr;
    if (!r || r->entry->kind != kKindClump) {
        LogMissing("clump", def.clumpName);
        return;
    }
    m_clump = std::make_unique<CClumpNode>(owner, static_cast<ClumpRecord*>(r));
}

CSceneNode* CFieldPiece::Node() const
{
    if (m_instance)
        return m_instance.get();
    return m_clump.get();
}

// Does nothing when SetUp produced no node. The transform takes (x, z, height), so height is the
// model's third axis. Collision transforms are updated after the transform so they follow the new
// placement.
void CFieldPiece::Place()
{
    CSceneNode* node = Node();
    if (!node)
        return;
    node->SetTransformZYX({x, z, height}, {0.0f, 0.0f, 0.0f});
    if (m_instance) {
        m_instance->UpdateCollisionTransforms();
        m_instance->EnableCollision();
    } else {
        m_clump->UpdateCollisionTransforms(m_clump.get());
        m_clump->EnableCollision();
    }
}

// Returns how many positions were written, never more than max. The loops stop at the shorter of
// the record's list and the live node count.
int32_t CFieldPiece::FindNodePositions(const char* pattern, plat::Vec4* out, int32_t max) const
{
    CSceneNode* root = Node();
    if (!root)
        return 0;
    const NamePattern p = PrepareNamePattern(pattern);
    const plat::Vec4 base = Translation(root);
    int32_t found = 0;
    // A node's offset from the model's root, added to where the piece stands.
    auto take = [&](CSceneNode* node) {
        if (found >= max)
            return;
        const plat::Vec4 at = Translation(node);
        out[found++] = {at.x - base.x + x, at.y - base.y + z, at.z - base.z + height, 1.0f};
    };
    if (m_instance) {
        AnimationRecord* anim = m_instance->Animation();
        for (size_t i = 0; anim && i < anim->channels.size() && i < m_instance->ChannelCount(); ++i) {
            CSceneNode* node = m_instance->Slot(i).scene;
            if (node && MatchNodeName(p, anim->channels[i].entry))
                take(node);
        }
    } else if (m_clump->record) {
        for (uint32_t i = 0; i < m_clump->ChildCount() && i < m_clump->record->children.size(); ++i) {
            CSceneNode* node = m_clump->Child(i);
            if (node && MatchNodeName(p, m_clump->record->children[i]))
                take(node);
        }
    }
    return found;
}

CFieldArea::CFieldArea()
{
    for (plat::Vec4& f : m_fire)
        f = {0.0f, 0.0f, 0.0f, 1.0f};
}

CFieldArea::~CFieldArea()
{
    // Pieces and the map copy are released here.
    ClearPieces();
    ClearFieldMapCopy();
}

void CFieldArea::SetOwnerTag(const AreaLocation& where)
{
    m_owner = COwnerTag(where.kind, where.number, where.floor, where.room);
}

const char* CFieldArea::TerrainModelName(int32_t selector, int32_t worldType)
{
    // Checking the field type first keeps the kTerrainSets index in range.
    if (!IsFieldType(worldType))
        return nullptr;
    return kTerrainSets[selector == 2 ? 0 : 1][worldType];
}

const CTerrainPatch* CFieldArea::Patch(int32_t a, int32_t b) const
{
    // Null before Build and outside the grid; patches are stored row-major as a * kLayoutCells +
    // b.
    if (m_patches.empty() || a < 0 || b < 0 || a >= kLayoutCells || b >= kLayoutCells)
        return nullptr;
    return &m_patches[size_t(a * kLayoutCells + b)];
}

void CFieldArea::ClearPieces()
{
    m_structures.clear();
    for (auto& row : m_scenery)
        for (auto& s : row)
            s.reset();
    for (auto& row : m_turf)
        for (auto& t : row)
            t.reset();
    m_sceneryCount = 0;
}

void CFieldArea::Build()
{
    m_placements.clear();
    m_fireCount = 0;
    ClearPieces();
    m_patches.clear();
    m_terrain = std::make_unique<CFieldTerrain>();
    m_worldType = g_pAreaCtrl ? g_pAreaCtrl->GetWorldType() : 0;
    m_subKind = g_pAreaCtrl ? g_pAreaCtrl->GetSubKind() : 0;
    m_viewX = m_viewZ = 0.0f;
    const char* name = TerrainModelName(m_selector, m_worldType);
    // A missing model is logged, but the terrain and patches are still built with a null model.
    m_model = name ? FindModelFile(name) : nullptr;
    if (!m_model)
        plat::WriteLogLine(std::string("field: no terrain model ") + (name ? name : "for world type " +
                                                                                     std::to_string(m_worldType)));
    m_terrain->SetModel(m_model);
    m_patches.reserve(size_t(kLayoutCells * kLayoutCells));
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b) {
            m_patches.emplace_back(m_terrain.get());
            m_patches.back().SetCell(a, b);
        }
    WeatherDraws();
    // These four world types take 1 + 5 × 4 = 21 further draws after the weather draws.
    if (m_worldType == 2 || m_worldType == 3 || m_worldType == 5 || m_worldType == 6) {
        // The clients spend these draws on their ground effects; the server keeps in step.
        AreaRandom(300);
        for (int32_t k = 0; k < 5; ++k) {
            AreaRandom(512);
            AreaRandom(384);
            AreaRandom(20);
            AreaRandom(20);
        }
    }
}

void CFieldArea::WeatherDraws()
{
    // The weather particles are made and dropped at once: only their draws matter here, so that the
    // generator stands where the clients' own weather leaves theirs.
    IAreaGameServices& game = AreaGame();
    // Mode 5 draws 200 particles of kind 1 and mode 4 draws 100 of kind 0. World type 0 adds 16 of
    // kind 2 whatever the mode.
    const int32_t mode = g_pAreaCtrl ? g_pAreaCtrl->GetFieldMode() : 0;
    if (mode == 5)
        for (int32_t i = 0; i < 200; ++i)
            game.PlaceAndDropWeatherParticle(1);
    else if (mode == 4)
        for (int32_t i = 0; i < 100; ++i)
            game.PlaceAndDropWeatherParticle(0);
    if (m_worldType == 0)
        for (int32_t i = 0; i < 16; ++i)
            game.PlaceAndDropWeatherParticle(2);
}

float CFieldArea::GetHeightAt(float px, float pz) const
{
    // Returns -1 with no terrain, or for coordinates that are non-finite or at least 1e9 in size;
    // the limit keeps the integer cell conversion in range.
    if (!m_terrain || !std::isfinite(px) || !std::isfinite(pz) || std::fabs(px) >= 1.0e9f ||
        std::fabs(pz) >= 1.0e9f)
        return -1.0f;
    const int32_t i = int32_t(px / kSampleSpacing);
    const int32_t j = int32_t(pz / kSampleSpacing);
    const float lx = SampleRemainder(px, i);
    const float lz = SampleRemainder(pz, j);
    const CFieldTerrain& t = *m_terrain;
    float h[4];
    // Inner cells fetch all four corners at once; edge and outside cells read each corner through
    // GetHeight.
    if (i >= 0 && i < kHeightSamples - 1 && j >= 0 && j < kHeightSamples - 1) {
        t.InnerCellHeights(i, j, h);
    } else {
        h[0] = t.GetHeight(i, j);
        h[1] = t.GetHeight(i + 1, j);
        h[2] = t.GetHeight(i, j + 1);
        h[3] = t.GetHeight(i + 1, j + 1);
    }
    const float h00 = h[0], h10 = h[1], h01 = h[2], h11 = h[3];
    // The cell's corners in its local 600-unit square: (0,600), (0,0), (600,600), (600,0), paired
    // with the heights h01, h00, h11, h10.
    const plat::Vec4 v[4] = { {0.0f, 600.0f, h01, 1.0f}, {0.0f, 0.0f, h00, 1.0f}, {600.0f, 600.0f, h11, 1.0f},
                              {600.0f, 0.0f, h10, 1.0f} };
    plat::Vec4 fresh[2];
    const plat::Vec4* n = fresh;
    // Stored normals are used inside the sample range; otherwise the two triangle normals are
    // computed from the four heights.
    if (i >= 0 && i < kHeightSamples && j >= 0 && j < kHeightSamples)
        n = t.GroundNormals(i, j);
    else
        GroundTriangleNormals(h00, h10, h01, h11, fresh);
    return DropOntoCell(lx, lz, v, n[0], n[1]);
}

void CFieldArea::SetViewCentre(float px, float pz)
{
    m_viewX = px;
    m_viewZ = pz;
    if (!m_terrain)
        return;
    // The view cell moves only for finite, in-range coordinates, but the patches are always
    // re-set.
    if (std::isfinite(px) && std::isfinite(pz) && std::fabs(px) < 1.0e9f && std::fabs(pz) < 1.0e9f) {
        m_terrain->viewCellX = int32_t(px / kSampleSpacing);
        m_terrain->viewCellZ = int32_t(pz / kSampleSpacing);
    }
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b)
            m_patches[size_t(a * kLayoutCells + b)].SetCell(a, b);
}

int32_t CFieldArea::ResetStates()
{
    if (!m_terrain)
        return 0;
    for (auto& s : m_structures)
        s->state = 0;
    // Returns the structure count, or 0 before Build.
    return StructureCount();
}

void RegisterFieldMaker(CAreaBuilderTable& table)
{
    // Each call makes a new field tagged with the given location; the caller takes ownership.
    table.SetFieldMaker([](const AreaLocation& where) -> IAreaFieldArea* {
        auto* field = new CFieldArea();
        field->SetOwnerTag(where);
        return field;
    });
}

/*
 * Holds each stage's model tables and the CStageGimmick base that turns them into static and
 * animated model slots. Build loads one model file and fills the slots from the rows, and
 * DrawStatics and UpdateAnims walk the filled slots of one group. CommonUpdate runs PreDraw, then
 * groups 3, 2, 1 and 0 in that order. The subclasses differ in their tables and in which groups
 * their Update draws. MakeStageGimmick picks one by area number and returns null for any other
 * number.
 */
#include "area/StageGimmicks.h"

#include <cstring>
#include <string>

#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/StageGimmickMarker.h"
#include "area/TownStages.h"
#include "model/ModelFile.h"

namespace {

const StageStaticModelDesc kSe1_1Static[] = {
    {1, "MDL_se1_1fl1", 1, "DMY_se1_1fl1pos", 100000.0f},
    {2, "MDL_se1_1o_1", 1, "DMY_se1_1o_1pos", 100000.0f},
    {2, "MDL_se1_1o_2", 1, "DMY_se1_1o_2pos", 100000.0f},
    {2, "MDL_se1_1o_3", 1, "DMY_se1_1o_3pos", 100000.0f},
    {2, "MDL_se1_1o_4", 1, "DMY_se1_1o_4pos", 100000.0f},
    {2, "MDL_se1_1o_5", 1, "DMY_se1_1o_5pos", 100000.0f},
    {3, "MDL_se11obj2", 1, "DMY_se11obj2pos", 5500.0f},
};
const StageAnimModelDesc kSe1_1Anim[] = {{2, nullptr, "ANM_se1_1obj1a", 1, "DMY_se1_1fl1pos", 100000.0f}};

const StageStaticModelDesc kSe1_2Room0[] = {
    {1, "MDL_se1_2fl1_1", 0, "", 0.0f},
    {2, "MDL_se1_2ob1_1", 0, "", 0.0f},
    {3, "MDL_se1_2mou1", 0, "", 0.0f},
    {3, "MDL_se1_2ob2_1", 0, "", 0.0f},
};
const StageStaticModelDesc kSe1_2Room1[] = {
    {1, "MDL_se1_2fl1_2", 0, "", 0.0f},
    {2, "MDL_se1_2ob1_2", 0, "", 0.0f},
    {2, "MDL_se1_2ob1_3", 0, "", 0.0f},
    {2, "MDL_se1_2do2_1", 0, "", 0.0f},
    {2, "MDL_se1_2do2_2", 0, "", 0.0f},
    {2, "MDL_se1_2ob1_4", 1, "DMY_marker04_2", 100000.0f},
    {2, "MDL_se1_2ob1_5", 1, "DMY_marker04_2", 100000.0f},
};
const StageAnimModelDesc kSe1_2Room1Anim[] = {{2, nullptr, "ANM_se1_2la1a", 0, nullptr, 100000.0f}};

const StageStaticModelDesc kSe2_1Static[] = {
    {0, "MDL_se2_1fl1", 0, "", 0.0f},
    {0, "MDL_se2_1ba1", 0, "", 0.0f},
};

// The rows of the multi stage as held for the model set se1_5; each stage rewrites the digits.
const StageStaticModelDesc kMultiStatic[9] = {
    {1, "MDL_se1_5fl0", 0, "", 0.0f}, {1, "MDL_se1_5fl1", 0, "", 0.0f}, {1, "MDL_se1_5fl2", 0, "", 0.0f},
    {1, "MDL_se1_5fl3", 0, "", 0.0f}, {1, "MDL_se1_5fl4", 0, "", 0.0f}, {0, "MDL_se1_5ob0", 0, "", 0.0f},
    {2, "MDL_se1_5ob1", 0, "", 0.0f}, {2, "MDL_se1_5ob2", 0, "", 0.0f}, {2, "MDL_se1_5ob3", 0, "", 0.0f},
};

struct MultiSet {
    int32_t area;
    const char* file;
    char a, b;
};
// Areas 6 and 13 share se4_3. Areas 9-12 are absent here because they go to the marker stage.
const MultiSet kMultiSets[] = {
    {1, "se1_5", '1', '5'}, {2, "se2_3", '2', '3'}, {3, "se2_4", '2', '4'}, {4, "se3_2", '3', '2'},
    {5, "se3_4", '3', '4'}, {6, "se4_3", '4', '3'}, {7, "se4_5", '4', '5'}, {8, "se4_7", '4', '7'},
    {13, "se4_3", '4', '3'},
};

const MultiSet* FindMultiSet(int32_t area)
{
    for (const MultiSet& s : kMultiSets)
        if (s.area == area)
            return &s;
    return nullptr;
}

// Gives a table's row count at compile time, for Build's count argument.
template <size_t N>
constexpr size_t Count(const StageStaticModelDesc (&)[N])
{
    return N;
}

} // namespace

// ---- Base ----

CStageGimmick::~CStageGimmick() { ClearSlots(); }

void CStageGimmick::ClearSlots()
{
    // Empties the slots and zeroes both counts; Rebuild calls this before it builds again.
    for (auto& s : m_static)
        s.reset();
    for (auto& a : m_anim)
        a.reset();
    m_staticCount = m_animCount = 0;
}

void CStageGimmick::Build(const char* file, const StageStaticModelDesc* rows, size_t count,
                          const StageAnimModelDesc* anims, size_t animCount, bool unlitAnims)
{
    m_file = FindModelFile(file);
    if (!m_file)
        LogMissingStageName(file, "(model file)");
    // DrawStatics and UpdateAnims stop at the smaller of each count and its slot array size.
    m_staticCount = int32_t(count);
    m_animCount = int32_t(animCount);
    for (size_t i = 0; i < count && i < kStaticSlots; ++i)
        m_static[i] = m_file ? CStageStaticModel::Make(m_owner, m_file, rows[i]) : nullptr;
    for (size_t i = 0; i < animCount && i < kAnimSlots; ++i)
        m_anim[i] = m_file ? CStageAnimModel::Make(m_owner, m_file, anims[i], unlitAnims) : nullptr;
}

void CStageGimmick::DrawStatics(int32_t group) const
{
    for (int32_t i = 0; i < m_staticCount && size_t(i) < kStaticSlots; ++i)
        if (m_static[i] && m_static[i]->Group() == group)
            m_static[i]->Draw(m_view);
}

void CStageGimmick::UpdateAnims(int32_t group)
{
    for (int32_t i = 0; i < m_animCount && size_t(i) < kAnimSlots; ++i)
        if (m_anim[i] && m_anim[i]->Group() == group)
            m_anim[i]->Update(m_view);
}

void CStageGimmick::DrawGroup1() { DrawStatics(1); }

void CStageGimmick::DrawGroup2()
{
    DrawStatics(2);
    UpdateAnims(2);
}

void CStageGimmick::DrawGroup3()
{
    DrawStatics(3);
    UpdateAnims(3);
}

void CStageGimmick::CommonUpdate(const StageView* view)
{
    m_view = view;
    PreDraw();
    DrawGroup3();
    DrawGroup2();
    DrawGroup1();
    DrawStatics(0);
}

// ---- Areas 16, 17, 18 ----

CStageGimmickSe1_1::CStageGimmickSe1_1(const COwnerTag& owner) : CStageGimmick(owner)
{
    Build("se1_1", kSe1_1Static, Count(kSe1_1Static), kSe1_1Anim, 1);
}

CStageGimmickSe1_2::CStageGimmickSe1_2(const COwnerTag& owner) : CStageGimmick(owner) { Rebuild(0); }

void CStageGimmickSe1_2::Rebuild(int32_t room)
{
    m_room = room;
    ClearSlots();
    // The room being entered is already the party's room; the tag names it.
    m_owner.v[3] = int16_t(AreaGame().GetPartyLocation().room);
    if (room == 0)
        Build("se1_2", kSe1_2Room0, Count(kSe1_2Room0), nullptr, 0);
    else
        Build("se1_2", kSe1_2Room1, Count(kSe1_2Room1), kSe1_2Room1Anim, 1);
}

void CStageGimmickSe1_2::DrawGroup3()
{
    for (int32_t i = 0; i < m_staticCount; ++i) {
        if (!m_static[i] || m_static[i]->Group() != 3)
            continue;
        // In room 0, slot 2 is MDL_se1_2mou1, the only group-3 row drawn through DrawInRange. Room
        // 1 has no group-3 rows.
        if (i == 2)
            m_static[i]->DrawInRange(m_view);
        else
            m_static[i]->Draw(m_view);
    }
}

CStageGimmickSe2_1::CStageGimmickSe2_1(const COwnerTag& owner) : CStageGimmick(owner)
{
    Build("se2_1", kSe2_1Static, Count(kSe2_1Static), nullptr, 0);
}

void CStageGimmickSe2_1::Update(const StageView* view)
{
    m_view = view;
    // Both se2_1 rows are group 0, so only DrawStatics(0) draws anything here.
    DrawGroup1();
    DrawStatics(0);
}

// ---- Areas 1-8 and 13 ----

CStageGimmickMulti::CStageGimmickMulti(const COwnerTag& owner, int32_t area) : CStageGimmick(owner)
{
    // Works on a copy, so rewriting the digits never touches the shared table.
    std::memcpy(m_rows.data(), kMultiStatic, sizeof kMultiStatic);
    const MultiSet* set = FindMultiSet(area);
    if (!set) {
        LogMissingStageName("(multi stage)", ("area " + std::to_string(area)).c_str());
        // For an unknown area no model file is loaded and no slot is filled.
        return;
    }
    for (StageStaticModelDesc& row : m_rows) {
        // Indices 6 and 8 are the two digits. For area 4, "MDL_se1_5fl0" becomes "MDL_se3_2fl0".
        row.model[6] = set->a;
        row.model[8] = set->b;
    }
    if (area == 8) {
        m_extraFile = FindModelFile("se4_8");
        // The instance is made whether or not se4_8 is found.
        m_extraInstance = std::make_unique<CModelInstance>(m_owner);
        if (!m_extraFile) {
            LogMissingStageName("se4_8", "(model file)");
        } else {
            if (auto* anim = dynamic_cast<AnimationRecord*>(m_extraFile->FindObject("ANM_se4_8bac1a")))
                m_extraInstance->SetAnimation(anim);
            else
                LogMissingStageName("se4_8", "ANM_se4_8bac1a");
            if (auto* clump = dynamic_cast<ClumpRecord*>(m_extraFile->FindObject("CMP_se4_8f01")))
                m_extraClump = std::make_unique<CClumpNode>(m_owner, clump);
            else
                LogMissingStageName("se4_8", "CMP_se4_8f01");
        }
    }
    // Rows 0-4 are group 1, row 5 is group 0, and rows 6-8 are the group-2 models that Bob moves.
    Build(set->file, m_rows.data(), m_rows.size(), nullptr, 0);
    // The boss code finds the stage's centre in the file too, with its heading as fourth word.
    auto* centre = m_file ? dynamic_cast<PlacementRecord*>(m_file->FindObject("DMY_center01")) : nullptr;
    if (!centre) {
        LogMissingStageName(set->file, "DMY_center01");
        return;
    }
    // Changes the record in the loaded file, not a copy, so every later reader of DMY_center01
    // sees angles[2] in w.
    centre->position.w = centre->angles[2];
    if (g_pAreaCtrl)
        g_pAreaCtrl->SetReturnPosition({{centre->position.x, centre->position.y, centre->position.z, centre->position.w}});
}

CStageGimmickMulti::~CStageGimmickMulti()
{
    m_extraInstance.reset();
    m_extraClump.reset();
}

void CStageGimmickMulti::Update(const StageView* view)
{
    m_view = view;
    if (m_displayMode != 0)
        return;  // the second display mode is never entered
    PreDraw();
    DrawGroup2();
    DrawGroup1();
    // Row 5 is group 0, which neither DrawGroup2 nor DrawGroup1 draws, so it is drawn on its own
    // here.
    if (m_static[5])
        m_static[5]->Draw(m_view);
    Bob();
}

void CStageGimmickMulti::Bob()
{
    for (size_t i = 0; i < 3; ++i) {
        CStageStaticModel* m = m_static[6 + i].get();
        if (!m)
            continue;
        plat::Vec4 p = m->GetPosition();
        // For example, at y 48 moving up, a step of 4 gives 52, which is past 50, so the model
        // turns down on the next call. A step of 0 leaves it in place.
        const float step = float(AreaRandom(5));
        // The bounds are absolute heights, not offsets from where the model started.
        if (m_direction[i] == 0) {
            p.y += step;
            if (p.y > 50.0f)
                m_direction[i] = 1;
        } else if (m_direction[i] == 1) {
            p.y -= step;
            if (p.y < -50.0f)
                m_direction[i] = 0;
        }
        m->SetPosition(p);
    }
}

// ---- The maker ----

std::unique_ptr<CStageGimmick> MakeStageGimmick(int32_t areaNumber, const AreaLocation& where)
{
    const COwnerTag owner = OwnerTagOf(where);
    // Numbers 14, 15, 19 and 20, and any outside 1-21, get null.
    if ((areaNumber >= 1 && areaNumber <= 8) || areaNumber == 13)
        return std::make_unique<CStageGimmickMulti>(owner, areaNumber);
    if (areaNumber >= 9 && areaNumber <= 12)
        return std::make_unique<CStageGimmickMarker>(owner, areaNumber);
    switch (areaNumber) {
    case 16: return std::make_unique<CStageGimmickSe1_2>(owner);
    case 17: return std::make_unique<CStageGimmickSe1_1>(owner);
    case 18: return std::make_unique<CStageGimmickSe2_1>(owner);
    case 21: return std::make_unique<CStageGimmickEmpty>(owner);
    default: return nullptr;
    }
}

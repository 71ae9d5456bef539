/*
 * Builds the town stages and runs their frame passes. MakeTownStage chooses the class by town
 * number and hands it the owner tag made from the area location, and the CTownStage constructor
 * then takes the model file and rows from GetTownTable and fills the slots. Each Update stores the
 * view and runs passes 3, 2 and 1 and then the group-0 rows. Town 0 first recomputes three viewer
 * zones, which its passes read to choose rows, so a pass called on its own uses the zones of the
 * last Update.
 */
#include "area/TownStages.h"

namespace {

// Both ends are excluded: Within(600, -600, 600) is false, so a viewer exactly on a zone edge is
// outside it.
bool Within(float v, float low, float high) { return low < v && v < high; }

} // namespace

COwnerTag OwnerTagOf(const AreaLocation& where)
{
    return COwnerTag(where.kind, where.number, where.floor, where.room);
}

// For town 5 GetTownTable returns null, so the base gets no model file and Build is skipped,
// leaving every slot empty.
CTownStage::CTownStage(const COwnerTag& owner, int32_t town)
    : CStageBase(owner, town, GetTownTable(town) ? GetTownTable(town)->file : nullptr)
{
    if (const TownTable* t = GetTownTable(town))
        Build(t->statics, t->staticCount, t->anims, t->animCount);
}

std::unique_ptr<CTownStage> MakeTownStage(int32_t town, const AreaLocation& where)
{
    const COwnerTag owner = OwnerTagOf(where);
    // Town 0 gets the zoned class and towns 1-4 the shared class; town 5 gets an empty owner tag
    // rather than the one made from `where`.
    if (town == 0)
        return std::make_unique<CTownStage01>(owner);
    if (town >= 1 && town <= 4)
        return std::make_unique<CTownStageN>(owner, town);
    if (town == 5)
        return std::make_unique<CTownStageBlank>();
    return nullptr;
}

// ---- Town 0 ----

plat::Vec4 CTownStage01::Viewer(const StageView* view) const
{
    // A null view falls back to the origin, where none of the zone tests below hold and no far
    // rows are swapped in.
    return view ? view->viewer : plat::Vec4{0, 0, 0, 1};
}

void CTownStage01::DrawRow(size_t row, const StageView* view) const
{
    if (const CStageStaticModel* m = Static(row))
        m->Draw(view);
}

void CTownStage01::Update(const StageView* view)
{
    m_view = view;
    // The zones are cleared every frame, so leaving a zone drops its row choices on the next
    // Update.
    m_zone[0] = m_zone[1] = m_zone[2] = 0;
    const plat::Vec4 p = Viewer(view);
    if (p.y > 1600.0f)
        m_zone[2] = 1;
    if (Within(p.x, -600.0f, 600.0f) && Within(p.y, 4900.0f, 6900.0f))
        m_zone[0] = 1;
    // ZoneB() reports 2 here, while the passes only test it for non-zero.
    if (Within(p.x, -1200.0f, 1200.0f) && Within(p.y, -6300.0f, -4600.0f))
        m_zone[1] = 2;
    // Group-0 animated models are updated before any pass; group-3 ones are updated inside
    // DrawGroup3.
    UpdateAnimGroup(0, view);
    DrawGroup3(view);
    DrawGroup2(view);
    DrawGroup1(view);
    DrawStaticGroup(0, view);
}

void CTownStage01::DrawGroup1(const StageView* view)
{
    const float p1 = Viewer(view).y;
    for (size_t row = 0; row < kStaticSlots; ++row) {
        const CStageStaticModel* m = Static(row);
        if (!m || m->Group() != 1)
            continue;
        // Zone A hides floor rows 0, 2, 3 and 5, zone B hides rows 0, 2 and 3, and outside both
        // only row 5 is hidden, and only above a height of 1600.
        bool skip;
        if (m_zone[0])
            skip = row == 0 || row == 2 || row == 3 || row == 5;
        else if (m_zone[1])
            skip = row == 0 || row == 2 || row == 3;
        else
            skip = row == 5 && p1 > 1600.0f;
        if (!skip)
            m->Draw(view);
    }
}

void CTownStage01::DrawGroup2(const StageView* view)
{
    const float p1 = Viewer(view).y;
    const bool zoned = m_zone[0] || m_zone[1];
    // Rows 11 and 8 give way to their far versions (rows 29 and 30) beyond these heights of p1.
    const float far11 = zoned ? 2000.0f : 1600.0f;
    const float far8 = zoned ? 2200.0f : 2400.0f;
    for (size_t row = 0; row < kStaticSlots; ++row) {
        const CStageStaticModel* m = Static(row);
        if (!m || m->Group() != 2 || row == 29 || row == 30)
            continue;
        bool skip = false;
        if (m_zone[0])
            skip = row == 7 || row == 9 || row == 10 || row == 12 || row == 14 || row == 15;
        else if (m_zone[1])
            skip = row == 7 || row == 9 || row == 10 || row == 16 || row == 17 || (row == 12 && m_zone[2]);
        if (skip)
            continue;
        // Outside the zones with p1 at 2000, far11 is 1600, so row 29 replaces row 11, while far8
        // is 2400, so row 8 is still drawn; inside a zone with p1 at 2100, far11 is 2000 and far8
        // is 2200, giving the same outcome.
        if (row == 11 && p1 > far11)
            DrawRow(29, view);
        else if (row == 8 && p1 > far8)
            DrawRow(30, view);
        else
            m->Draw(view);
    }
}

void CTownStage01::DrawGroup3(const StageView* view)
{
    const plat::Vec4 p = Viewer(view);
    // Both zones lie within x of ±1200, so `corner` can only be true in the no-zone branch, and
    // there the animated update is also held back.
    const bool corner = p.x < -3000.0f && p.y < -3200.0f;
    for (size_t row = 0; row < kStaticSlots; ++row) {
        const CStageStaticModel* m = Static(row);
        if (!m || m->Group() != 3)
            continue;
        bool skip;
        if (m_zone[0])
            skip = row == 18 || row == 20 || row == 21 || row == 23 || row == 25 || row == 26;
        else if (m_zone[1])
            skip = row == 18 || row == 20 || row == 21 || row == 27 || row == 28;
        else
            skip = ((row == 25 || row == 26) && p.y > 2600.0f) || (corner && (row == 21 || row == 25 || row == 28));
        if (!skip)
            m->Draw(view);
    }
    if (!corner)
        UpdateAnimGroup(3, view);
}

// ---- Towns 1-4 ----

void CTownStageN::Update(const StageView* view)
{
    m_view = view;
    DrawGroup3(view);
    DrawGroup2(view);
    DrawGroup1(view);
    // Town 3 gets no group-0 pass; town 2 draws its group-0 rows through DrawInRange instead.
    if (m_town == 1 || m_town == 4) {
        DrawStaticGroup(0, view);
    } else if (m_town == 2) {
        // Rows 29-33 are drawn first, then the group-0 rows below 29; with town 2's table those
        // are rows 24-28.
        for (size_t row = 29; row <= 33; ++row)
            if (const CStageStaticModel* m = Static(row))
                m->DrawInRange(view);
        for (size_t row = 0; row < 29; ++row)
            if (const CStageStaticModel* m = Static(row); m && m->Group() == 0)
                m->DrawInRange(view);
    }
}

void CTownStageN::DrawGroup1(const StageView* view)
{
    // Every town except town 2 uses the plain group pass.
    if (m_town != 2) {
        DrawStaticGroup(1, view);
        return;
    }
    // The third town's floors are its first eight rows, whatever their group.
    for (size_t row = 0; row < 8; ++row)
        if (const CStageStaticModel* m = Static(row))
            m->Draw(view);
}

void CTownStageN::DrawGroup2(const StageView* view)
{
    DrawStaticGroup(2, view);
    // Of towns 1-4, only towns 1 and 3 have animated rows in their tables.
    if (m_town == 1 || m_town == 3)
        UpdateAnimGroup(2, view);
}

void CTownStageN::DrawGroup3(const StageView* view)
{
    DrawStaticGroup(3, view);
    if (m_town == 1 || m_town == 3)
        UpdateAnimGroup(3, view);
}

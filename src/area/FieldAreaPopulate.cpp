// Population of the field: heights, hills, the objects of the world's layout or of the field's own
// generator, turf and the start point. The order of every draw is what the clients repeat.
#include <cmath>
#include <string>

#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/FieldArea.h"
#include "area/FieldLayout.h"
#include "area/FieldMapCopy.h"
#include "area/WorldData.h"
#include "model/ModelFile.h"
#include "platform/Log.h"

namespace {

// How many times a draw-until-accepted loop may try before it takes its fallback. Far above what a
// loop that can succeed ever needs, so it never changes a result that would have come.
constexpr int32_t kDrawGuard = 1000000;
// Shared by every object of one PlaceObjectsDefault or PlaceWallRowsDefault call, not reset per
// object: once 300 positions have been refused in total, the call returns and the objects not yet
// placed are left out.
constexpr int32_t kPlacementRejections = 300;

// Wraps AreaRandom so it can be handed to the height generators (CHeightGen::Generate,
// ResetHeights), which then draw from the same area stream as the placement code.
uint32_t Draw(uint32_t n) { return AreaRandom(n); }

// Without a controller this returns default-constructed settings. The object is static so the
// returned reference stays valid after the call.
const WorldSettings& CurrentSettings()
{
    static const WorldSettings kNone{};
    return g_pAreaCtrl ? g_pAreaCtrl->GetSettings() : kNone;
}

float Distance2D(float ax, float az, float bx, float bz)
{
    const float dx = ax - bx, dz = az - bz;
    return std::sqrt(dx * dx + dz * dz);
}

// Without a controller the return position is the default AreaPos and the area number is 0. Area 0
// turns off the distance rule in PlaceMainDefault and keeps the scanned start point in
// PlaceStartPoint.
AreaPos ReturnPosition() { return g_pAreaCtrl ? g_pAreaCtrl->GetReturnPosition() : AreaPos{}; }
int32_t AreaNumber() { return g_pAreaCtrl ? g_pAreaCtrl->GetAreaNumber() : 0; }

void Log(const std::string& line) { plat::WriteLogLine("field: " + line); }

// The position of an entry-point record of the terrain model: a point or a placement.
bool EntryPointOf(CModelFile* file, const char* name, plat::Vec4& out)
{
    // Point and placement records both carry a position. A missing name or any other kind returns
    // false and leaves `out` as the caller set it.
    QmsRecord* r = file ? file->FindObject(name) : nullptr;
    if (r && r->entry->kind == kKindPoint) {
        out = static_cast<PointRecord*>(r)->position;
        return true;
    }
    if (r && r->entry->kind == kKindPlacement) {
        out = static_cast<PlacementRecord*>(r)->position;
        return true;
    }
    return false;
}

} // namespace

// Returns a pointer into the world type's definition table, or null (with a log line) when the
// table is absent or the variant is outside [0, count). Every Place* caller then places nothing.
const FieldObjectDef* CFieldArea::Def(int32_t objectType, int32_t variant) const
{
    int32_t count = 0;
    const FieldObjectDef* defs = GetFieldObjectDefs(objectType, m_worldType, &count);
    if (!defs || variant < 0 || variant >= count) {
        Log("no definition " + std::to_string(variant) + " of object type " + std::to_string(objectType) +
            " in world type " + std::to_string(m_worldType));
        return nullptr;
    }
    return &defs[variant];
}

// With `hill` set, a block touching a hill is refused before occupancy is checked. Both searches
// take the corners (a, b) and (a + w, b + h).
bool CFieldArea::FreeAt(int32_t a, int32_t b, int32_t w, int32_t h, bool hill) const
{
    if (hill && m_terrain->FindHill(a, b, a + w, b + h))
        return false;
    return !m_terrain->FindOccupied(a, b, a + w, b + h);
}

// At 200 stored structures the new one is logged and destroyed when `s` goes out of scope; null is
// returned, so PlaceFeature leaves m_lastFeature unchanged. Only stored structures get a placement
// record. The sample indices truncate toward zero.
CFieldStructure* CFieldArea::StoreStructure(std::unique_ptr<CFieldStructure> s)
{
    if (StructureCount() >= kMaxFieldStructures) {
        Log("structure table full; object type " + std::to_string(s->type) + " at (" +
            std::to_string(s->anchorI) + ", " + std::to_string(s->anchorJ) + ") dropped");
        return nullptr;
    }
    s->sampleX = int32_t(s->x / kSampleSpacing);
    s->sampleZ = int32_t(s->z / kSampleSpacing);
    m_structures.push_back(std::move(s));
    AddPlacement(*m_structures.back());
    return m_structures.back().get();
}

// A cell outside the layout grid drops the piece with no record. m_sceneryCount counts occupied
// cells, so a piece stored in a cell that already holds one replaces it without raising the count.
void CFieldArea::StoreScenery(std::unique_ptr<CFieldScenery> s, int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= kLayoutCells || b >= kLayoutCells)
        return;
    AddPlacement(*s);
    if (!m_scenery[a][b])
        ++m_sceneryCount;
    m_scenery[a][b] = std::move(s);
}

// m_placements keeps the order in which pieces were stored; PublishMap and GetPlacementList hand
// that order on.
void CFieldArea::AddPlacement(const CFieldPiece& p)
{
    FieldPlacementRecord r;
    r.type = p.type;
    r.variant = p.variant;
    r.anchorI = p.anchorI;
    r.anchorJ = p.anchorJ;
    r.x = p.x;
    r.z = p.z;
    r.height = p.height;
    r.scale = p.scale;
    m_placements.push_back(r);
}

// The hill's heights are generated first; then each try draws two positions. A cell that already
// holds a hill refuses the try. The position draws are rounded down to even samples, because a
// layout cell spans two samples per axis (the /2 mapping). For example, a draw of 13 gives x0 =
// 12.
bool CFieldArea::PlaceHill(int32_t size)
{
    CHeightGen gen(size);
    gen.Generate(Draw);
    const int32_t a = gen.Size();
    for (int32_t tries = 0; tries < 100; ++tries) {
        const int32_t x0 = 2 * (int32_t(AreaRandom(uint32_t(kHeightSamples - a))) / 2);
        const int32_t z0 = 2 * (int32_t(AreaRandom(uint32_t(kHeightSamples - a))) / 2);
        if (m_terrain->FindHill(x0 / 2, z0 / 2, x0 / 2 + a / 2, z0 / 2 + a / 2))
            continue;
        for (int32_t u = 0; u < a; ++u)
            for (int32_t v = 0; v < a; ++v) {
                m_terrain->SetHeight(x0 + u, z0 + v, gen.Get(u, v));
                // Sample (x0 + u, z0 + v) marks cell (x0/2 + u/2, z0/2 + v/2). Cells past the grid
                // edge are skipped, while the heights are still written.
                const int32_t ha = x0 / 2 + u / 2, hb = z0 / 2 + v / 2;
                if (ha < kLayoutCells && hb < kLayoutCells)
                    m_terrain->Hill(ha, hb) = 1;
            }
        m_hills.push_back({x0, z0, a});
        return true;
    }
    return false;
}

// Settings 0, 1 and 2 give 4, 6 and 9 hills, since k runs from 0 through `small` inclusive. Any
// other setting leaves the field without hills.
void CFieldArea::PlaceHills(int32_t setting)
{
    m_hills.clear();
    int32_t small;
    switch (setting) {
    case 0: small = 3; break;
    case 1: small = 5; break;
    case 2: small = 8; break;
    default: return;
    }
    for (int32_t k = 0; k <= small; ++k) {
        // The first hill's size argument is drawn from 20..29 and the rest from 10..19.
        const int32_t base = k == 0 ? 20 : 10;
        int32_t guard = 0;
        // Each failed PlaceHill has already spent up to 100 tries. A new size is drawn per retry,
        // and after 1000 failures (kDrawGuard / 1000) the hill is skipped.
        while (!PlaceHill(int32_t(AreaRandom(10)) + base))
            if (++guard >= kDrawGuard / 1000) {
                Log("no free square for hill " + std::to_string(k) + "; it is left out");
                break;
            }
    }
}

void CFieldArea::PlaceMainStructure(int32_t variant, int32_t a, int32_t b)
{
    // The definition is always variant 0. `variant` only selects the main-cell slot (0..2, else 0)
    // and is stored as the structure's variant.
    const FieldObjectDef* rec = Def(0, 0);
    if (!rec)
        return;
    if (rec->flags & kFieldFlagLevelled)
        m_terrain->Flatten(a, b, 3 * rec->sizeX, 3 * rec->sizeZ);
    auto s = std::make_unique<CFieldStructure>(m_owner, 0, variant);
    s->SetUp(m_model, *rec, a, b);
    m_terrain->MarkCells(a, b, rec->sizeX, rec->sizeZ);
    s->height = 0.0f;
    s->Place();
    const int32_t slot = variant >= 0 && variant < 3 ? variant : 0;
    m_mainCellX[slot] = int32_t(s->x / kSampleSpacing);
    m_mainCellZ[slot] = int32_t(s->z / kSampleSpacing);
    AreaPos entry[2];
    const char* names[2] = {"DMY_inpoint0", "DMY_inpoint1"};
    for (int32_t k = 0; k < 2; ++k) {
        plat::Vec4 p{0.0f, 0.0f, 0.0f, 0.0f};
        if (!EntryPointOf(m_model, names[k], p))
            Log(std::string("the terrain model has no ") + names[k] + "; the entry stands at the centre");
        // The entry record's four components are offset in turn by x, z, height and scale. A
        // missing record leaves it zero, so the entry becomes (x, z, 0, scale).
        entry[k] = AreaPos{{p.x + s->x, p.y + s->z, p.z + s->height, p.w + s->scale}};
    }
    if (g_pAreaCtrl) {
        g_pAreaCtrl->SetFieldStartPosition(s->x, s->z);
        g_pAreaCtrl->SetFieldSpawnBox(entry[0], entry[1]);
    }
    s->Place();
    StoreStructure(std::move(s));
}

void CFieldArea::PlaceFeature(int32_t variant, int32_t a, int32_t b)
{
    const FieldObjectDef* rec = Def(7, variant);
    if (!rec)
        return;
    auto s = std::make_unique<CFieldStructure>(m_owner, 7, variant);
    s->SetUp(m_model, *rec, a, b);
    m_terrain->MarkCells(a, b, rec->sizeX, rec->sizeZ);
    s->height = 0.0f;
    s->Place();
    // m_lastFeature is the index of the feature in m_structures, set only when the table accepted
    // it.
    if (StoreStructure(std::move(s)))
        m_lastFeature = StructureCount() - 1;
}

void CFieldArea::PlaceStructure(int32_t type, int32_t variant, int32_t a, int32_t b)
{
    const FieldObjectDef* rec = Def(type, variant);
    if (!rec)
        return;
    // Sub-objects (type 2) with the lake flag are flattened like levelled ones.
    const int32_t levelBits = type == 2 ? (kFieldFlagLevelled | kFieldFlagLake) : kFieldFlagLevelled;
    const bool levelled = (rec->flags & levelBits) != 0;
    if (levelled)
        m_terrain->Flatten(a, b, 3 * rec->sizeX, 3 * rec->sizeZ);
    auto s = std::make_unique<CFieldStructure>(m_owner, type, variant);
    s->SetUp(m_model, *rec, a, b);
    m_terrain->MarkCells(a, b, rec->sizeX, rec->sizeZ);
    // The height is sampled after flattening, so Place puts the model on the levelled ground. The
    // record then stores 0 for a levelled structure.
    s->height = GetHeightAt(s->x, s->z);
    s->Place();
    if (levelled)
        s->height = 0.0f;
    StoreStructure(std::move(s));
}

void CFieldArea::PlaceScenery(int32_t type, int32_t variant, int32_t a, int32_t b)
{
    const FieldObjectDef* rec = Def(type, variant);
    if (!rec)
        return;
    const bool levelled = (rec->flags & kFieldFlagLevelled) != 0;
    if (levelled)
        m_terrain->Flatten(a, b, 3 * rec->sizeX, 3 * rec->sizeZ);
    auto s = std::make_unique<CFieldScenery>(m_owner, type, variant);
    s->SetUp(m_model, *rec, a, b);
    m_terrain->MarkCells(a, b, rec->sizeX, rec->sizeZ);
    s->height = GetHeightAt(s->x, s->z);
    // A levelled tree is placed on the flattened ground; a levelled rock is placed where the ground
    // was and only recorded at 0.
    if (levelled && type == 4)
        s->height = 0.0f;
    s->Place();
    if (levelled)
        s->height = 0.0f;
    StoreScenery(std::move(s), a, b);
}

void CFieldArea::PlaceWallPart(int32_t code, int32_t a, int32_t b, bool fromLayout)
{
    if (a < 0 || a >= kLayoutCells)
        return;
    const FieldObjectDef* rec = Def(4, code);
    if (!rec)
        return;
    // Only parts from a layout flatten their own block. Default rows get height 0 because
    // PlaceWallRowsDefault flattens the whole row before placing them.
    const bool levelled = fromLayout && (rec->flags & kFieldFlagLevelled) != 0;
    if (levelled)
        m_terrain->Flatten(a, b, rec->sizeX, 3);
    auto s = std::make_unique<CFieldScenery>(m_owner, 4, code);
    s->SetUp(m_model, *rec, a, b);
    m_terrain->MarkCells(a, b, rec->sizeX, rec->sizeZ);
    s->height = fromLayout && !levelled ? GetHeightAt(s->x, s->z) : 0.0f;
    s->Place();
    StoreScenery(std::move(s), a, b);
}

void CFieldArea::PlaceWallRow(int32_t templateIndex, int32_t a, int32_t b)
{
    const TreeTemplate* tpl = GetTreeTemplate(templateIndex);
    if (!tpl) {
        Log("no wall template " + std::to_string(templateIndex));
        return;
    }
    // A template places at most 7 parts, one per cell from `a` upward. Parts past the grid edge on
    // `a` are refused by PlaceWallPart.
    for (int32_t k = 0; k < tpl->partCount && k < 7; ++k)
        PlaceWallPart(tpl->parts[k], a + k, b, true);
}

void CFieldArea::PlaceLayoutObject(int32_t type, int32_t variant, int32_t a, int32_t b)
{
    switch (type) {
    case 0: PlaceMainStructure(variant, a, b); break;
    case 1:
    case 2: PlaceStructure(type, variant, a, b); break;
    case 3: PlaceScenery(3, variant, a, b); break;
    case 4:
        // In world type 1 the variant of a type-4 object is a wall template index, not a
        // definition index.
        if (m_worldType == 1)
            PlaceWallRow(variant, a, b);
        else
            PlaceScenery(4, variant, a, b);
        break;
    case 7: {
        // The layout anchor is the feature's own anchor: the 9-unit flatten starts one cell before
        // it, as in PlaceFeatureDefault.
        m_terrain->Flatten(a - 1, b - 1, 9, 9);
        m_terrain->MarkCells(a, b, 3, 3);
        PlaceFeature(variant, a, b);
        break;
    }
    default: break;  // spawn points and the rest are spawned at area start
    }
}

void CFieldArea::PopulateFromWorld(CWorldData* world)
{
    if (!m_terrain)
        return;
    // Without a controller (tools, the reader's fuzz harness) the world itself tells its type.
    if (!g_pAreaCtrl && world && IsFieldType(world->Settings().fieldType))
        m_worldType = world->Settings().fieldType;
    m_lastFeature = -1;
    // m_savedRandom holds the state right after seeding. PlaceStartPoint reseeds to it, so the
    // start-point scan repeats the first draws of population.
    SeedAreaRandom(world ? world->Seed() : 0);
    m_savedRandom = GetAreaRandomState();
    m_terrain->ResetHeights(0, Draw);
    PlaceHills(CurrentSettings().hills);
    CFieldLayout* layout = world ? world->Field() : nullptr;
    if (layout)
        for (int32_t j = 0; j < kLayoutCells; ++j)
            for (int32_t i = 0; i < kLayoutCells; ++i)
                if (const CFieldObject* o = layout->AnchorAt(i, j))
                    PlaceLayoutObject(o->type, o->variant, i, j);
    // The cells are rebuilt after every object is placed; PlaceStartPoint then reads the resulting
    // occupancy.
    m_terrain->BuildCells();
    PlaceStartPoint();
    IAreaGameServices& game = AreaGame();
    if (layout && !layout->Message().empty() && game.HasGameCtrlTask()) {
        // The announcement key is the owner tag's four values, each truncated to 16 bits.
        const AnnouncementKey key{uint16_t(m_owner.v[0]), uint16_t(m_owner.v[1]), uint16_t(m_owner.v[2]),
                                  uint16_t(m_owner.v[3])};
        game.AddAnnouncement(key, layout->Message().c_str());
    }
    game.UpdateEventGroups(8);
    PublishMap();
}

void CFieldArea::PopulateDefault()
{
    if (!m_terrain)
        return;
    m_lastFeature = -1;
    // No seed is set here: population continues from the stream's current state, which is saved
    // for PlaceStartPoint.
    m_savedRandom = GetAreaRandomState();
    m_terrain->ResetHeights(0, Draw);
    const WorldSettings& settings = CurrentSettings();
    PlaceHills(settings.hills);
    PlaceMainDefault();
    const int32_t t = m_worldType;
    if (t == 2 || t == 3 || t == 8 || t == 9 || t == 10)
        PlaceFeatureDefault();
    int32_t large = 20, sub = 30, base = 35, trees = 35;
    if (t == 7) {
        large = 10;
        base = 11;
        trees = 17;
    } else if (t == 1) {
        // Integer division: world type 1 gets 5 wall rows.
        trees = 35 / 6;
    }
    // Single-precision factors applied in double, as the layout generator does.
    const float factor = settings.density == 0 ? 0.8f : (settings.density == 1 ? 0.9f : 1.0f);
    // Density 1 turns 20 large objects into 17: 0.9f is 0.8999999762 as a double, 20 × that is
    // 17.9999995, and truncation gives 17. Likewise 30 gives 26 and 35 gives 31. At density 0, 20
    // × 0.8f is 16.0000002, which gives 16.
    auto scaled = [factor](int32_t n) { return int32_t(double(n) * double(factor)); };
    m_terrain->BuildCells();
    PlaceObjectsDefault(1, scaled(large));
    PlaceObjectsDefault(2, scaled(sub));
    PlaceObjectsDefault(3, scaled(base));
    if (t == 1)
        PlaceWallRowsDefault(scaled(trees));
    else
        PlaceObjectsDefault(4, scaled(trees));
    m_terrain->BuildCells();
    PlaceTurf();
    PlaceStartPoint();
    // One draw whose value is not used; every later draw on this stream shifts by one when the
    // party's last town is 0..4.
    const int32_t lastTown = AreaGame().GetPartyLocation().lastTown;
    if (lastTown >= 0 && lastTown <= 4)
        AreaRandom(100);
    AreaGame().UpdateEventGroups(8);
    PublishMap();
}

void CFieldArea::PlaceMainDefault()
{
    const FieldObjectDef* rec = Def(0, 0);
    if (!rec)
        return;
    const int32_t w = rec->sizeX, h = rec->sizeZ;
    const int32_t number = AreaNumber();
    const AreaPos ret = ReturnPosition();
    // Area 0 accepts any free block. Other areas measure from the block's point (w·600 +
    // a·kCellSize, h·600 + b·kCellSize) to the return position.
    auto accepted = [&](int32_t a, int32_t b) {
        if (!FreeAt(a, b, w, h, true))
            return false;
        if (number == 0)
            return true;
        const float d = Distance2D(float(w) * 600.0f + float(a) * kCellSize, float(h) * 600.0f + float(b) * kCellSize,
                                   ret.v[0], ret.v[1]);
        // Area 15 keeps its main structure near where the party comes back; the others keep it away.
        return number == 15 ? d < 8000.0f : d >= 8000.0f;
    };
    // Whether any position can be accepted is known before drawing; without one the loop could not
    // end, so the fallback is taken at once and no draw is spent.
    bool any = false;
    for (int32_t a = 0; a < kLayoutCells - w && !any; ++a)
        for (int32_t b = 0; b < kLayoutCells - h && !any; ++b)
            any = accepted(a, b);
    // Each try draws a, then b, from [0, kLayoutCells − size).
    if (any) {
        for (int32_t guard = 0; guard < kDrawGuard; ++guard) {
            const int32_t a = int32_t(AreaRandom(uint32_t(kLayoutCells - w)));
            const int32_t b = int32_t(AreaRandom(uint32_t(kLayoutCells - h)));
            if (accepted(a, b)) {
                PlaceMainStructure(0, a, b);
                return;
            }
        }
    }
    // The fallback keeps the grids' rules and drops the distance rule; on a full grid, the middle.
    int32_t fa = (kLayoutCells - w) / 2, fb = (kLayoutCells - h) / 2;
    bool free = false;
    for (int32_t a = 0; a < kLayoutCells - w && !free; ++a)
        for (int32_t b = 0; b < kLayoutCells - h && !free; ++b)
            if ((free = FreeAt(a, b, w, h, true))) {
                fa = a;
                fb = b;
            }
    Log("no position for the main structure keeps its rules; it stands at (" + std::to_string(fa) + ", " +
        std::to_string(fb) + ")");
    PlaceMainStructure(0, fa, fb);
}

void CFieldArea::PlaceFeatureDefault()
{
    int32_t count = 0;
    GetFieldObjectDefs(7, m_worldType, &count);
    if (count <= 0)
        return;
    // The variant is drawn before any position, even when no block turns out to be free.
    const int32_t variant = int32_t(AreaRandom(uint32_t(count)));
    bool any = false;
    // A block corner in 0..36 with a 3 × 3 size.
    for (int32_t a = 0; a < 37 && !any; ++a)
        for (int32_t b = 0; b < 37 && !any; ++b)
            any = FreeAt(a, b, 3, 3, true);
    if (any) {
        for (int32_t guard = 0; guard < kDrawGuard; ++guard) {
            const int32_t a = int32_t(AreaRandom(37)), b = int32_t(AreaRandom(37));
            if (!FreeAt(a, b, 3, 3, true))
                continue;
            m_terrain->Flatten(a, b, 9, 9);
            m_terrain->MarkCells(a, b, 3, 3);
            // The feature anchor is one cell inside the block. A corner of 10 flattens from 10 and
            // anchors at 11, the same geometry a layout anchor of 11 gets.
            PlaceFeature(variant, a + 1, b + 1);
            return;
        }
    }
    Log("no free 3 x 3 block for the feature; the field has none");
}

void CFieldArea::PlaceObjectsDefault(int32_t type, int32_t count)
{
    int32_t defCount = 0;
    const FieldObjectDef* defs = GetFieldObjectDefs(type, m_worldType, &defCount);
    if (!defs || defCount <= 0)
        return;
    const int32_t levelBits = type == 2 ? (kFieldFlagLevelled | kFieldFlagLake) : kFieldFlagLevelled;
    int32_t rejected = 0;
    for (int32_t n = 0; n < count; ++n) {
        // The variant is drawn once per object; only the position is redrawn after a refusal.
        const int32_t variant = int32_t(AreaRandom(uint32_t(defCount)));
        const FieldObjectDef& def = defs[variant];
        for (;;) {
            const int32_t a = int32_t(AreaRandom(uint32_t(kLayoutCells - def.sizeX)));
            const int32_t b = int32_t(AreaRandom(uint32_t(kLayoutCells - def.sizeZ)));
            bool ok = !m_terrain->FindOccupied(a, b, a + def.sizeX, b + def.sizeZ);
            // Hills refuse the block only for definitions that level the ground (or, for type 2,
            // that have the lake flag) or that must not stand on steep ground. Steepness is
            // checked only for the latter.
            if (ok && (def.flags & (levelBits | kFieldFlagNotSteep)))
                ok = !m_terrain->FindHill(a, b, a + def.sizeX, b + def.sizeZ);
            if (ok && (def.flags & kFieldFlagNotSteep))
                ok = !m_terrain->IsSteep(a, b, def.sizeX, def.sizeZ);
            if (ok) {
                if (type == 1 || type == 2)
                    PlaceStructure(type, variant, a, b);
                else
                    PlaceScenery(type, variant, a, b);
                break;
            }
            if (++rejected >= kPlacementRejections)
                return;
        }
    }
}

void CFieldArea::PlaceWallRowsDefault(int32_t count)
{
    int32_t rejected = 0;
    for (int32_t n = 0; n < count; ++n) {
        // A row with l in 0..2 occupies l + 3 cells.
        const int32_t l = int32_t(AreaRandom(3));
        for (;;) {
            const int32_t a = int32_t(AreaRandom(uint32_t(37 - l)));
            const int32_t b = int32_t(AreaRandom(39));
            if (FreeAt(a, b, l + 3, 1, true)) {
                m_terrain->Flatten(a, b, 3 * l + 9, 3);
                for (int32_t k = 0; k <= l + 1; ++k)
                    PlaceWallPart(k == 0 ? int32_t(AreaRandom(2)) : int32_t(AreaRandom(2)) + 2, a + k, b, false);
                PlaceWallPart(4, a + l + 2, b, false);
                break;
            }
            if (++rejected >= kPlacementRejections)
                return;
        }
    }
}

void CFieldArea::PlaceTurf()
{
    static const float kCorner[4][2] = {{-300.0f, -300.0f}, {300.0f, -300.0f}, {-300.0f, 300.0f}, {300.0f, 300.0f}};
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b) {
            // Each cell spends two draws in a fixed order: its corner, then one draw of 7 whose
            // value is unused.
            const uint32_t corner = AreaRandom(4);
            auto turf = std::make_unique<FieldTurfRecord>();
            turf->offsetX = kCorner[corner][0];
            turf->offsetZ = kCorner[corner][1];
            // The clients stand the turf on the ground there; the server keeps only the record.
            GetHeightAt(float(a) * kCellSize + turf->offsetX, float(b) * kCellSize + turf->offsetZ);
            m_turf[a][b] = std::move(turf);
            AreaRandom(7);
        }
}

void CFieldArea::PlaceStartPoint()
{
    SeedAreaRandom(m_savedRandom);
    const bool event = g_pAreaCtrl && g_pAreaCtrl->HasAreaEvent();
    const AreaPos start = g_pAreaCtrl ? g_pAreaCtrl->GetFieldStartPosition() : AreaPos{};
    // The occupancy grid read as one row-major run: entries past its end count as free, so the
    // neighbours of a cell in the last column are the first cells of the next row.
    auto freeAt = [this](int32_t index) { return index >= kLayoutCells * kLayoutCells || m_terrain->Occupancy(index / kLayoutCells, index % kLayoutCells) == 0; };
    auto near = [&](float cx, float cz) { return event && Distance2D(cx, cz, start.v[0], start.v[1]) <= 7000.0f; };
    float px = 20.0f * kCellSize + 600.0f, pz = px;
    bool found = false;
    // Each pass scans every cell again until a block is taken. A pass with no acceptable block
    // ends the loop.
    for (int32_t pass = 0; pass < kDrawGuard && !found; ++pass) {
        bool possible = false;
        for (int32_t c = 0; c < kLayoutCells && !found; ++c)
            for (int32_t r = 0; r < kLayoutCells && !found; ++r) {
                const int32_t e = kLayoutCells * r + c;
                // Occupancy(r, c) together with (r+1, c) and (r, c+1) and the cell diagonal to it
                // must be free.
                if (!freeAt(e) || !freeAt(e + kLayoutCells) || !freeAt(e + 1) || !freeAt(e + kLayoutCells + 1))
                    continue;
                const float cx = float(r) * kCellSize + 600.0f, cz = float(c) * kCellSize + 600.0f;
                possible = possible || !near(cx, cz);
                // The draw happens for every free block, even one that is near the event start, so
                // the stream advances the same way. Draws of 96..99 (4 in 100) take the block.
                if (AreaRandom(100) < 96 || near(cx, cz))
                    continue;
                px = cx;
                pz = cz;
                found = true;
            }
        if (!possible)
            break;  // no cell can ever be taken: another pass would only spend draws
    }
    if (!found)
        Log("no free 2 x 2 block for the start point; it stands at cell (20, 20)");
    const int32_t number = AreaNumber();
    // Areas other than 0 and 19 move the start to cell (20, 20) after the scan. The scan's draws
    // are still spent.
    if (number != 0 && number != 19) {
        px = 20.0f * kCellSize + 600.0f;
        pz = px;
    }
    if (g_pAreaCtrl) {
        g_pAreaCtrl->SetReturnPosition(AreaPos{{px, pz, 0.0f, 1.0f}});
        // The dungeon's entrance stands here. From the first row (where the scan, column 0 first,
        // mostly ends) a step out towards -z would leave the field: the party steps out into it.
        g_pAreaCtrl->entranceType = pz < kDungeonExitStep ? kEntranceTowardsPlusZ : 0;
    }
}

// Must run after PlaceStartPoint, because the start it publishes is the return position set there.
void CFieldArea::PublishMap() const
{
    FieldMapCopy copy;
    copy.worldType = m_worldType;
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b) {
            copy.occupancy[a][b] = m_terrain->Occupancy(a, b);
            copy.hills[a][b] = m_terrain->Hill(a, b);
        }
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j)
            copy.heights[i][j] = m_terrain->GetHeight(j, i);
    copy.items.reserve(m_placements.size());
    for (const FieldPlacementRecord& p : m_placements)
        copy.items.push_back({p.type, p.variant, p.anchorI, p.anchorJ, p.x, p.z});
    if (g_pAreaCtrl) {
        const AreaPos ret = g_pAreaCtrl->GetReturnPosition();
        copy.startX = ret.v[0];
        copy.startZ = ret.v[1];
    }
    PublishFieldMapCopy(std::move(copy));
}

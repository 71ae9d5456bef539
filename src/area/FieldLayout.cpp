/*
 * Generates a field's layout: a wrapped heightmap sampled two per layout cell, and objects placed
 * by random trial on a square grid of kLayoutCells cells. GenerateHeights reseeds the world's
 * generator, fills random base heights and stamps hills into m_hill. Placement then tests
 * candidates against m_hill, against steepness read from m_mesh, and against m_covered. Each
 * object is stored once in m_anchor, at its anchor cell, and in every cell it covers in m_covered.
 * It is freed only through DeleteObject, which unlinks it first. Every draw goes through the
 * world's Random, so one seed and one call order give one layout. Generate fixes that order and
 * rebuilds the mesh once the heights are final.
 */
#include "area/FieldLayout.h"

#include <cstdio>
#include <cstring>

#include "area/HeightGen.h"
#include "area/WorldData.h"

namespace {

// Placement of one object type gives up after this many failed positions.
constexpr int32_t kPlacementFailures = 300;
// The number of positions tried for one hill before PlaceHill reports failure.
constexpr int32_t kHillTries = 100;
// Retry loops that the generation repeats until they succeed stop here, so a field without room
// cannot hang the program; a field with room never gets near.
constexpr int32_t kRetryLimit = 100000;

// These types become CFieldSubObject and count in m_subCount; all other types are base objects.
bool IsSubObjectType(int32_t type) { return type == 0 || type == 1 || type == 2 || type == 7; }

// The field types whose fields get a feature (the type-7 object) before the other objects.
bool HasFeature(int32_t fieldType)
{
    switch (fieldType) {
    case kFieldForest: case kFieldMarsh: case kFieldCanyon: case kFieldCoast: case kFieldWasteland: return true;
    default: return false;
    }
}

} // namespace

// All grids start zeroed, and the mesh is built from flat zero heights, so ground queries work
// before Generate.
CFieldLayout::CFieldLayout(CWorldData* world) : m_world(world)
{
    std::memset(m_heights, 0, sizeof m_heights);
    std::memset(m_footprint, 0, sizeof m_footprint);
    std::memset(m_levelled, 0, sizeof m_levelled);
    std::memset(m_hill, 0, sizeof m_hill);
    std::memset(m_anchor, 0, sizeof m_anchor);
    std::memset(m_covered, 0, sizeof m_covered);
    BuildMesh();
}

// Every random draw in the layout goes through here, so the order of draws decides the result for
// a seed.
uint32_t CFieldLayout::Random(uint32_t n) { return m_world->Random(n); }

int32_t CFieldLayout::GetFieldType() const { return m_world->Settings().fieldType; }

const WorldSettings& CFieldLayout::GetSettings() const { return m_world->Settings(); }

float CFieldLayout::GetHeight(int32_t x, int32_t z) const
{
    // One step of wrapping maps -N..2N-1 into 0..N-1, for example -1 to N-1 and N to 0. Anything
    // further out falls to the modulo. BuildMesh relies on this when it reads x + 1 at the last
    // sample, which makes the terrain tile.
    auto wrap = [](int32_t i) {
        if (i >= kHeightSamples)
            i -= kHeightSamples;
        else if (i < 0)
            i += kHeightSamples;
        if (i < 0 || i >= kHeightSamples)
            i = ((i % kHeightSamples) + kHeightSamples) % kHeightSamples;
        return i;
    };
    return m_heights[wrap(x) * kHeightSamples + wrap(z)];
}

void CFieldLayout::SetHeight(int32_t x, int32_t z, float value)
{
    auto wrap = [](int32_t i) {
        if (i >= kHeightSamples)
            i -= kHeightSamples;
        if (i < 0 || i >= kHeightSamples)
            i = ((i % kHeightSamples) + kHeightSamples) % kHeightSamples;
        return i;
    };
    // Negative heights are stored as 0.
    m_heights[wrap(x) * kHeightSamples + wrap(z)] = value < 0.0f ? 0.0f : value;
}

float CFieldLayout::GetGroundHeight(float worldX, float worldZ) const
{
    // Truncation gives the sample index, and the local offsets are taken before the index wraps.
    // As a result lx and lz stay in the cell's own frame while the index is wrapped.
    int32_t i = static_cast<int32_t>(worldX / kSampleSpacing);
    int32_t j = static_cast<int32_t>(worldZ / kSampleSpacing);
    float lx = worldX - kSampleSpacing * static_cast<float>(i);
    float lz = worldZ - kSampleSpacing * static_cast<float>(j);
    i = ((i % kHeightSamples) + kHeightSamples) % kHeightSamples;
    j = ((j % kHeightSamples) + kHeightSamples) % kHeightSamples;
    // Levelled cells are found by halving the sample index to a layout cell. Any point over one
    // reads -500 and ignores the mesh.
    if (m_levelled[i / 2][j / 2])
        return -500.0f;
    return IntersectTerrainCell(m_mesh[i * kHeightSamples + j], lx, lz);
}

void CFieldLayout::BuildMesh()
{
    for (int32_t x = 0; x < kHeightSamples; ++x)
        for (int32_t z = 0; z < kHeightSamples; ++z)
            BuildTerrainCell(m_mesh[x * kHeightSamples + z], x, z, GetHeight(x, z), GetHeight(x + 1, z),
                             GetHeight(x, z + 1), GetHeight(x + 1, z + 1));
}

bool CFieldLayout::IsSteepArea(int32_t x, int32_t z, int32_t w, int32_t h) const
{
    // Steepness comes from m_mesh, not m_heights, so the mesh must be rebuilt after heights
    // change.
    return IsSteepCells(m_mesh, x, z, w, h);
}

// A hill's shape is generated once, and its draws are spent even if no position is found. Origins
// are rounded down to even samples, so a/2 is the hill's first layout cell. For example, size 24
// gives Random(56), so a is 0..54 and the first cell is 0..27. Up to kHillTries origins are tried,
// and any already-hilled cell in the size/2 square rejects the origin. On success, heights are
// overwritten and the covered cells are marked. The result is 1 or 0 so callers can sum it.
int32_t CFieldLayout::PlaceHill(int32_t size)
{
    CHeightGen hill(size);
    hill.Generate([this](uint32_t n) { return Random(n); });
    for (int32_t attempt = 0; attempt < kHillTries; ++attempt) {
        int32_t a = 2 * (static_cast<int32_t>(Random(static_cast<uint32_t>(80 - size))) / 2);
        int32_t b = 2 * (static_cast<int32_t>(Random(static_cast<uint32_t>(80 - size))) / 2);
        bool clear = true;
        for (int32_t u = a / 2; u < a / 2 + size / 2 && clear; ++u)
            for (int32_t v = b / 2; v < b / 2 + size / 2; ++v)
                if (m_hill[u][v]) {
                    clear = false;
                    break;
                }
        if (!clear)
            continue;
        for (int32_t i = 0; i < size; ++i)
            for (int32_t j = 0; j < size; ++j) {
                SetHeight(a + i, b + j, hill.Get(i, j));
                m_hill[a / 2 + i / 2][b / 2 + j / 2] = 1;
            }
        return 1;
    }
    return 0;
}

void CFieldLayout::GenerateHeights()
{
    // Reseeding makes the heights, and every draw after them, depend only on the seed. The
    // placement grids are cleared here, but objects are not.
    m_world->SetGeneratorState(m_world->Seed());
    std::memset(m_footprint, 0, sizeof m_footprint);
    std::memset(m_levelled, 0, sizeof m_levelled);
    std::memset(m_hill, 0, sizeof m_hill);
    for (int32_t x = 0; x < kHeightSamples; ++x)
        for (int32_t z = 0; z < kHeightSamples; ++z)
            m_heights[x * kHeightSamples + z] = static_cast<float>(Random(64));
    int32_t hills;
    switch (GetSettings().hills) {
    case 0: hills = 3; break;
    case 1: hills = 5; break;
    case 2: hills = 8; break;
    default: return;  // no hills at all, not even the big one
    }
    // One big hill of size 20..29 is attempted first, with a new size drawn after each failure, up
    // to kRetryLimit times.
    for (int32_t tries = 0; tries < kRetryLimit; ++tries)
        if (PlaceHill(static_cast<int32_t>(Random(10)) + 20))
            break;
    int32_t placed = 0;
    // Then hills of size 10..19 until the setting's count is met: 3, 5 or 8.
    for (int32_t tries = 0; placed < hills && tries < kRetryLimit; ++tries)
        placed += PlaceHill(static_cast<int32_t>(Random(10)) + 10);
}

bool CFieldLayout::AnyHill(int32_t x, int32_t z, int32_t w, int32_t h) const
{
    // Cells outside the grid are skipped, so an area that sticks out is judged only by its inside.
    for (int32_t u = x; u < x + w; ++u)
        for (int32_t v = z; v < z + h; ++v)
            if (u >= 0 && v >= 0 && u < kLayoutCells && v < kLayoutCells && m_hill[u][v])
                return true;
    return false;
}

bool CFieldLayout::AnyCovered(int32_t x, int32_t z, int32_t w, int32_t h) const
{
    for (int32_t u = x; u < x + w; ++u)
        for (int32_t v = z; v < z + h; ++v)
            if (u >= 0 && v >= 0 && u < kLayoutCells && v < kLayoutCells && m_covered[u * kLayoutCells + v])
                return true;
    return false;
}

bool CFieldLayout::PassesPlacementTests(int32_t x, int32_t z, int32_t w, int32_t h, int32_t flags) const
{
    // For levelled or lake objects only hills count, since their ground is levelled. Not-steep
    // objects also reject steep mesh cells. With neither flag, only cover is tested.
    if (flags & (kFieldFlagLevelled | kFieldFlagLake)) {
        if (AnyHill(x, z, w, h))
            return false;
    } else if (flags & kFieldFlagNotSteep) {
        if (AnyHill(x, z, w, h) || IsSteepArea(x, z, w, h))
            return false;
    }
    return !AnyCovered(x, z, w, h);
}

void CFieldLayout::MarkGrid(uint8_t (&grid)[kLayoutCells][kLayoutCells], int32_t x, int32_t z, int32_t w, int32_t h)
{
    // Marking is clipped to the grid.
    for (int32_t u = x; u < x + w; ++u)
        for (int32_t v = z; v < z + h; ++v)
            if (u >= 0 && v >= 0 && u < kLayoutCells && v < kLayoutCells)
                grid[u][v] = 1;
}

void CFieldLayout::PlaceObject(CFieldObject* object)
{
    // An anchor outside the grid is not recorded in either grid.
    if (object->x >= kLayoutCells || object->z >= kLayoutCells)
        return;
    // The anchor cell holds the object once, which is what the delete and count loops rely on.
    m_anchor[object->x * kLayoutCells + object->z] = object;
    auto cover = [&](int32_t x0, int32_t z0, int32_t w, int32_t h) {
        for (int32_t u = x0; u < x0 + w; ++u)
            for (int32_t v = z0; v < z0 + h; ++v)
                if (u >= 0 && v >= 0 && u < kLayoutCells && v < kLayoutCells)
                    m_covered[u * kLayoutCells + v] = object;
    };
    cover(object->x, object->z, object->extentX, object->extentZ);
    // A type-7 object also covers the 3 x 3 ring around its anchor, so later objects keep a cell
    // away from it.
    if (object->type == 7)
        cover(object->x - 1, object->z - 1, 3, 3);
}

void CFieldLayout::UnlinkObject(CFieldObject* object)
{
    // The whole grid is scanned, because an object may cover cells far from its anchor.
    for (int32_t i = 0; i < kLayoutCells * kLayoutCells; ++i) {
        if (m_anchor[i] == object)
            m_anchor[i] = nullptr;
        if (m_covered[i] == object)
            m_covered[i] = nullptr;
    }
}

void CFieldLayout::DeleteObject(CFieldObject* object)
{
    // The object is unlinked before it is freed, so no grid keeps a dangling pointer to it.
    UnlinkObject(object);
    delete object;
}

void CFieldLayout::DeleteAllObjects()
{
    // Each object sits at one anchor, so each is deleted once. Unlinking clears its covered cells
    // before the scan reaches them.
    for (int32_t i = 0; i < kLayoutCells * kLayoutCells; ++i)
        if (CFieldObject* object = m_anchor[i])
            DeleteObject(object);
}

void CFieldLayout::ClearObjects()
{
    DeleteAllObjects();
    std::memset(m_anchor, 0, sizeof m_anchor);
    std::memset(m_covered, 0, sizeof m_covered);
    // The counters restart with the empty grid.
    m_baseCount = 0;
    m_subCount = 0;
}

CFieldObject* CFieldLayout::GetObjectAt(int32_t x, int32_t z) const
{
    if (x < 0 || z < 0 || x >= kLayoutCells || z >= kLayoutCells)
        return nullptr;
    CFieldObject* o = m_covered[x * kLayoutCells + z];
    // A covered cell returns its object only if the cell lies inside that object's extent. The
    // extra ring around a type-7 anchor therefore reads as empty.
    if (o && x >= o->x && x < o->x + o->extentX && z >= o->z && z < o->z + o->extentZ)
        return o;
    return nullptr;
}

bool CFieldLayout::CanPlaceSpawnPoint(int32_t x, int32_t z) const
{
    // A spawn point needs an uncovered cell inside the grid.
    if (x < 0 || z < 0 || x >= kLayoutCells || z >= kLayoutCells || m_covered[x * kLayoutCells + z])
        return false;
    const double cx = 1200.0 * x + 600.0;
    const double cz = 1200.0 * z + 600.0;
    // Squared distances are compared, so no square root is needed. A distance equal to
    // kSpawnSpacing is rejected.
    const double limit = static_cast<double>(kSpawnSpacing) * kSpawnSpacing;
    for (int32_t i = 0; i < kLayoutCells * kLayoutCells; ++i) {
        const CFieldObject* o = m_anchor[i];
        if (!o || o->type != 8)
            continue;
        // Each type-8 anchor is tested at nine copies shifted by kFieldExtent, so the spacing
        // holds across the wrapped field edges.
        for (int32_t sx = -1; sx <= 1; ++sx)
            for (int32_t sz = -1; sz <= 1; ++sz) {
                double dx = cx - (o->worldX + sx * static_cast<double>(kFieldExtent));
                double dz = cz - (o->worldZ + sz * static_cast<double>(kFieldExtent));
                if (dx * dx + dz * dz <= limit)
                    return false;
            }
    }
    return true;
}

bool CFieldLayout::CanPlaceObject(const CFieldObject* object) const
{
    const int32_t x = object->x, z = object->z, w = object->extentX, h = object->extentZ;
    // The object must end inside the grid. Anchors are not checked for negative values here.
    auto inside = [&] { return x + w <= kLayoutCells && z + h <= kLayoutCells; };
    switch (object->type) {
    case 0:
        return inside() && !AnyHill(x, z, w, h) && !AnyCovered(x, z, w, h);
    case 1: case 2: case 3: case 4: {
        if (!inside())
            return false;
        return PassesPlacementTests(x, z, w, h, object->flags);
    }
    case 7:
        // The feature needs a free margin of one cell on every side for its 3 x 3 ring.
        return x >= 1 && z >= 1 && x + 1 < kLayoutCells && z + 1 < kLayoutCells && !AnyHill(x - 1, z - 1, 3, 3) &&
               !AnyCovered(x - 1, z - 1, 3, 3);
    case 8:
        return inside() && CanPlaceSpawnPoint(x, z);
    default:
        // Any type not listed can never be placed.
        return false;
    }
}

int32_t CFieldLayout::CountType(int32_t type) const
{
    int32_t n = 0;
    for (const CFieldObject* o : m_anchor)
        if (o && o->type == type)
            ++n;
    return n;
}

int32_t CFieldLayout::CountTrees() const
{
    // On the ruins field, type 4 objects are walls, counted by their summed width.
    if (GetFieldType() != kFieldRuins)
        return CountType(4);
    int32_t width = 0;
    for (const CFieldObject* o : m_anchor)
        if (o && o->type == 4)
            width += o->extentX;
    return width;
}

int32_t CFieldLayout::CountObjects() const
{
    int32_t n = 0;
    for (const CFieldObject* o : m_anchor)
        if (o)
            ++n;
    return n;
}

// The main structure always uses the first type-0 definition of the field type and stands at
// height 0.
CFieldObject* CFieldLayout::CreateMainStructure(uint8_t variant, uint8_t x, uint8_t z)
{
    const FieldObjectDef* def = GetFieldObjectDefs(0, GetFieldType(), nullptr);
    auto* o = new CFieldSubObject(0, variant, x, z, static_cast<uint8_t>(def->sizeX), static_cast<uint8_t>(def->sizeZ),
                                  static_cast<uint8_t>(def->flags));
    if (def->flags & kFieldFlagLevelled)
        MarkGrid(m_levelled, x, z, def->sizeX, def->sizeZ);
    MarkGrid(m_footprint, x, z, def->sizeX, def->sizeZ);
    o->height = 0.0f;
    PlaceObject(o);
    ++m_subCount;
    return o;
}

CFieldObject* CFieldLayout::CreateFeature(uint8_t variant, uint8_t anchorX, uint8_t anchorZ)
{
    // The anchor is the centre of the 3 x 3 ring. Only the anchor cell is levelled, while the
    // whole ring enters the footprint.
    const FieldObjectDef* def = GetFieldObjectDefs(7, GetFieldType(), nullptr) + variant;
    auto* o = new CFieldSubObject(7, variant, anchorX, anchorZ, static_cast<uint8_t>(def->sizeX),
                                  static_cast<uint8_t>(def->sizeZ), 0);
    m_levelled[anchorX][anchorZ] = 1;
    MarkGrid(m_footprint, anchorX - 1, anchorZ - 1, 3, 3);
    o->height = 0.0f;
    PlaceObject(o);
    ++m_subCount;
    return o;
}

CFieldObject* CFieldLayout::CreatePlaced(uint8_t type, uint8_t variant, uint8_t x, uint8_t z, const FieldObjectDef& def)
{
    const uint8_t w = static_cast<uint8_t>(def.sizeX), h = static_cast<uint8_t>(def.sizeZ);
    const uint8_t flags = static_cast<uint8_t>(def.flags);
    CFieldObject* o;
    if (IsSubObjectType(type))
        o = new CFieldSubObject(type, variant, x, z, w, h, flags);
    else
        o = new CFieldBaseObject(type, variant, x, z, w, h, flags);
    // Type 2 objects are also levelled when they carry the lake flag.
    int32_t levelMask = type == 2 ? (kFieldFlagLevelled | kFieldFlagLake) : kFieldFlagLevelled;
    bool levelled = (def.flags & levelMask) != 0;
    if (levelled)
        MarkGrid(m_levelled, x, z, w, h);
    MarkGrid(m_footprint, x, z, w, h);
    // An unlevelled object takes the ground height at its world position from the mesh, so the
    // mesh must already match the heights.
    o->height = levelled ? 0.0f : GetGroundHeight(o->worldX, o->worldZ);
    PlaceObject(o);
    if (IsSubObjectType(type))
        ++m_subCount;
    else
        ++m_baseCount;
    return o;
}

CFieldObject* CFieldLayout::CreateWall(uint8_t variant, uint8_t x, uint8_t z, bool fromFile)
{
    const TreeTemplate* tpl = GetTreeTemplate(variant);
    // A wall is one cell deep and as wide as its template's part count.
    const uint8_t w = tpl->partCount;
    // A wall read back from a file stands levelled, at the ground height found before levelling.
    auto* o = new CFieldBaseObject(4, variant, x, z, w, 1, fromFile ? kFieldFlagLevelled : 0);
    if (fromFile) {
        o->height = GetGroundHeight(o->worldX, o->worldZ);
        MarkGrid(m_levelled, x, z, w, 1);
    } else {
        o->height = 0.0f;
    }
    MarkGrid(m_footprint, x, z, w, 1);
    PlaceObject(o);
    ++m_baseCount;
    return o;
}

void CFieldLayout::PlaceMainStructure()
{
    const FieldObjectDef* def = GetFieldObjectDefs(0, GetFieldType(), nullptr);
    for (int32_t tries = 0; tries < kRetryLimit; ++tries) {
        // The range keeps the whole structure inside the grid. If every try meets a hill or cover,
        // the field gets no main structure.
        int32_t x = static_cast<int32_t>(Random(static_cast<uint32_t>(kLayoutCells - def->sizeX)));
        int32_t z = static_cast<int32_t>(Random(static_cast<uint32_t>(kLayoutCells - def->sizeZ)));
        if (AnyHill(x, z, def->sizeX, def->sizeZ) || AnyCovered(x, z, def->sizeX, def->sizeZ))
            continue;
        CreateMainStructure(0, static_cast<uint8_t>(x), static_cast<uint8_t>(z));
        return;
    }
}

void CFieldLayout::PlaceFeature()
{
    int32_t count = 0;
    GetFieldObjectDefs(7, GetFieldType(), &count);
    // The variant is drawn before any position, so its draw always happens.
    uint8_t variant = static_cast<uint8_t>(Random(static_cast<uint32_t>(count)));
    for (int32_t tries = 0; tries < kRetryLimit; ++tries) {
        // c and d range over 0..36 and give the ring's corner, so the anchor is at 1..37.
        int32_t c = static_cast<int32_t>(Random(37));
        int32_t d = static_cast<int32_t>(Random(37));
        if (AnyHill(c, d, 3, 3) || AnyCovered(c, d, 3, 3))
            continue;
        CreateFeature(variant, static_cast<uint8_t>(c + 1), static_cast<uint8_t>(d + 1));
        return;
    }
}

void CFieldLayout::SetTargetCounts()
{
    const int32_t type = GetFieldType();
    int32_t large = 20, sub = 30, base = 35, trees = 35;
    if (type == kFieldDesert) {
        large = 10;
        base = 11;
        trees = 17;
    } else if (type == kFieldRuins) {
        // Integer division gives 11 trees on ruins.
        trees = 35 / 3;
    }
    // The factors are single-precision constants applied in double arithmetic: 20 * 0.9f is just
    // below 18 and truncates to 17.
    float factor;
    switch (GetSettings().density) {
    case 0: factor = 0.8f; break;
    case 1: factor = 0.9f; break;
    default: factor = 1.0f; break;
    }
    // More examples: 35 * 0.8f is just above 28, giving 28, and 35 * 0.9f is just below 31.5,
    // giving 31.
    auto scale = [factor](int32_t n) { return static_cast<int32_t>(static_cast<double>(n) * static_cast<double>(factor)); };
    // The slots hold large, base, sub and tree counts in that order. Generate uses slot 0 for type
    // 1, slot 2 for type 2 and slot 1 for type 3.
    m_targets[0] = scale(large);
    m_targets[1] = scale(base);
    m_targets[2] = scale(sub);
    m_targets[3] = scale(trees);
}

void CFieldLayout::PlaceObjects(int32_t type, int32_t count, const char* failure)
{
    int32_t defCount = 0;
    const FieldObjectDef* defs = GetFieldObjectDefs(type, GetFieldType(), &defCount);
    if (defCount <= 0)
        return;
    // The failure count covers the whole call, not each object. After 300 rejected positions in
    // total, the type stops, and the message is printed when one is given.
    int32_t failures = 0;
    for (int32_t n = 0; n < count; ++n) {
        // The variant is drawn once per object and kept through its retries.
        uint8_t variant = static_cast<uint8_t>(Random(static_cast<uint32_t>(defCount)));
        const FieldObjectDef& def = defs[variant];
        for (;;) {
            int32_t x = static_cast<int32_t>(Random(static_cast<uint32_t>(kLayoutCells - def.sizeX)));
            int32_t z = static_cast<int32_t>(Random(static_cast<uint32_t>(kLayoutCells - def.sizeZ)));
            if (PassesPlacementTests(x, z, def.sizeX, def.sizeZ, def.flags)) {
                CreatePlaced(static_cast<uint8_t>(type), variant, static_cast<uint8_t>(x), static_cast<uint8_t>(z), def);
                break;
            }
            if (++failures >= kPlacementFailures) {
                if (failure)
                    std::fputs(failure, stderr);
                return;
            }
        }
    }
}

void CFieldLayout::PlaceWalls(int32_t count)
{
    int32_t failures = 0;
    for (int32_t n = 0; n < count; ++n) {
        uint8_t variant = static_cast<uint8_t>(Random(kTreeTemplateCount));
        int32_t w = GetTreeTemplate(variant)->partCount;
        for (;;) {
            int32_t x = static_cast<int32_t>(Random(static_cast<uint32_t>(kLayoutCells - w)));
            // The z range stops one cell short of the grid's end. Walls are tested only for hills
            // and cover, never for steepness.
            int32_t z = static_cast<int32_t>(Random(kLayoutCells - 1));
            if (!AnyHill(x, z, w, 1) && !AnyCovered(x, z, w, 1)) {
                CreateWall(variant, static_cast<uint8_t>(x), static_cast<uint8_t>(z), false);
                break;
            }
            if (++failures >= kPlacementFailures) {
                std::fputs("TREE GENERATE ERROR\n", stderr);
                return;
            }
        }
    }
}

void CFieldLayout::PlaceSpawnPoints()
{
    int32_t wanted;
    // Spawn class 0 wants 4 points, class 1 wants 8, and any other class wants 12.
    switch (GetSettings().spawnClass) {
    case 0: wanted = 4; break;
    case 1: wanted = 8; break;
    default: wanted = 12; break;
    }
    int32_t enemies[3];
    // One enemy-id set is fetched, and every point rolls its group from it.
    m_world->GetEnemyIds(enemies, 0, 0);
    int32_t placed = 0;
    // Blocks of 10 x 10 cells are walked z-major, with at most one point per block. A block gives
    // up after 100 attempts, and the walk stops as soon as enough points exist.
    for (int32_t zb = 0; zb < kLayoutCells && placed < wanted; zb += 10)
        for (int32_t xb = 0; xb < kLayoutCells && placed < wanted; xb += 10)
            for (int32_t attempt = 0; attempt < 100; ++attempt) {
                int32_t x = xb + static_cast<int32_t>(Random(10));
                int32_t z = zb + static_cast<int32_t>(Random(10));
                if (!CanPlaceSpawnPoint(x, z))
                    continue;
                auto* point = new CFieldSpawnPoint(0, static_cast<uint8_t>(x), static_cast<uint8_t>(z));
                point->RollEnemyGroup(enemies);
                MarkGrid(m_footprint, x, z, 1, 1);
                PlaceObject(point);
                ++placed;
                break;
            }
}

void CFieldLayout::Generate()
{
    // Old objects are freed before the grids they were placed against are regenerated.
    ClearObjects();
    GenerateHeights();
    // The main structure and the feature are placed first, so nothing else can take their room.
    // Both sit at height 0 and need no mesh.
    PlaceMainStructure();
    const int32_t type = GetFieldType();
    if (HasFeature(type))
        PlaceFeature();
    SetTargetCounts();
    // This rebuild makes steepness tests and ground heights read the new terrain instead of the
    // mesh built from the old heights.
    BuildMesh();
    PlaceObjects(1, m_targets[0], nullptr);
    // Type 1 objects print no failure message.
    PlaceObjects(2, m_targets[2], "SUBOBJ GENERATE ERROR\n");
    PlaceObjects(3, m_targets[1], "BASEOBJ GENERATE ERROR\n");
    // The ruins field places walls in place of type 4 objects.
    if (type == kFieldRuins)
        PlaceWalls(m_targets[3]);
    else
        PlaceObjects(4, m_targets[3], "TREE GENERATE ERROR\n");
    BuildMesh();
    PlaceSpawnPoints();
}

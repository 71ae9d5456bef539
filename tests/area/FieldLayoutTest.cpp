/*
 * Exercises the field layout: the wrapping height grid, generation targets and hills, placed
 * objects' footprints and spacing, the editor's placement checks, spawn distance across the wrap,
 * ground height under levelled objects, and the block format's round trip and rejection of damaged
 * input. World seeds the random source and adds one world to a fresh area, and Field wraps an
 * extra layout on that world that frees its objects when the test ends. Most tests keep one World
 * for all cases, assigning new Settings before each fresh Field, so nothing leaks between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TestSupport.h"
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "platform/CRand.h"

namespace {

// A field that owns its objects for the length of a test.
struct Field {
    std::unique_ptr<CFieldLayout> layout;
    explicit Field(CWorldData* world) : layout(std::make_unique<CFieldLayout>(world)) {}
    // Objects the tests create with new and hand to PlaceObject are released through
    // DeleteAllObjects before the unique_ptr frees the layout.
    ~Field() { layout->DeleteAllObjects(); }
    CFieldLayout* operator->() const { return layout.get(); }
};

struct World {
    CAreaData area;
    // The pointer AddWorld returned. The test never deletes it.
    CWorldData* world;
    World(int32_t id1 = 5, int32_t id2 = 6, int32_t id3 = 7)
    {
        area.Reset();
        // The seed is fixed before AddWorld, so every World built with the same ids gives the same
        // world.
        plat::srand(1);
        world = area.AddWorld(id1, id2, id3);
    }
};

// Size, subKind and level are fixed at 3, 0 and 10. Only the four arguments vary between tests.
WorldSettings Settings(int32_t fieldType, int32_t hills = 1, int32_t density = 1, int32_t spawnClass = 1)
{
    WorldSettings s;
    s.fieldType = fieldType;
    s.size = 3;
    s.subKind = 0;
    s.hills = hills;
    s.density = density;
    s.level = 10;
    s.spawnClass = spawnClass;
    return s;
}

bool FarApart(const CFieldObject* a, const CFieldObject* b)
{
    // b is shifted by -48000, 0 and +48000 on each axis, which is one full field of 40 cells of
    // 1200 units. Points at x 0 and x 47000 therefore count as 1000 apart.
    for (int sx = -1; sx <= 1; ++sx)
        for (int sz = -1; sz <= 1; ++sz) {
            double dx = a->worldX - (b->worldX + sx * 48000.0);
            double dz = a->worldZ - (b->worldZ + sz * 48000.0);
            // A distance of exactly 8000 counts as close, so spawn points must lie strictly more
            // than 8000 apart.
            if (std::sqrt(dx * dx + dz * dz) <= 8000.0)
                return false;
        }
    return true;
}

TEST(FieldLayout, HeightIndicesWrap)
{
    World w;
    CFieldLayout* f = w.world->Field();
    ASSERT_NE(f, nullptr);
    // The 80 by 80 sample grid wraps on reads: index 80 reads sample 0 and -1 reads sample 79.
    EXPECT_EQ(f->GetHeight(80, 0), f->GetHeight(0, 0));
    EXPECT_EQ(f->GetHeight(-1, 0), f->GetHeight(79, 0));
    EXPECT_EQ(f->GetHeight(5, 80), f->GetHeight(5, 0));
    Field g(w.world);
    // On the fresh layout g, a write of -3 to (80, 1) leaves (0, 1) reading 0. Unlike the getter,
    // this write does not land on the wrapped sample as -3.
    g->SetHeight(80, 1, -3.0f);
    EXPECT_EQ(g->GetHeight(0, 1), 0.0f);
}

TEST(FieldLayout, TargetCountsByDensityAndFieldType)
{
    struct Case {
        int32_t fieldType, density;
        int32_t large, base, sub, trees;  // in the stored order: types 1, 3, 2, 4
    } cases[] = {
        {0, 0, 16, 28, 24, 28}, {0, 1, 17, 31, 26, 31}, {0, 2, 20, 35, 30, 35}, {5, 7, 20, 35, 30, 35},
        {7, 0, 8, 8, 24, 13},   {7, 1, 8, 9, 26, 15},   {7, 2, 10, 11, 30, 17},
        {1, 0, 16, 28, 24, 8},  {1, 1, 17, 31, 26, 9},  {1, 2, 20, 35, 30, 11},
    };
    // One world serves every row. The settings are reassigned and a new Field is generated, so no
    // counts carry over.
    World w;
    for (const Case& c : cases) {
        w.world->Settings() = Settings(c.fieldType, 1, c.density);
        Field f(w.world);
        f->Generate();
        const int32_t* t = f->TargetCounts();
        EXPECT_EQ(t[0], c.large) << c.fieldType << "/" << c.density;
        EXPECT_EQ(t[1], c.base) << c.fieldType << "/" << c.density;
        EXPECT_EQ(t[2], c.sub) << c.fieldType << "/" << c.density;
        EXPECT_EQ(t[3], c.trees) << c.fieldType << "/" << c.density;
        // The same count in single precision would truncate differently.
        if (c.fieldType == 0 && c.density == 1) {
            // Taken in single precision, 20 times 0.9 truncates to 18, while the row expects 17
            // large objects.
            EXPECT_EQ(static_cast<int32_t>(20.0f * 0.9f), 18);
        }
    }
}

TEST(FieldLayout, HillsFollowTheSetting)
{
    World w;
    for (int32_t hills : {0, 1, 2, 3}) {
        w.world->Settings() = Settings(0, hills);
        Field f(w.world);
        f->GenerateHeights();
        // HillCell is summed over the 40 by 40 cells as a count.
        int32_t cells = 0;
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t z = 0; z < 40; ++z)
                cells += f->HillCell(x, z);
        // Setting 3 gives no hill cells at all, and every one of the 80 by 80 samples stays below
        // 64.
        if (hills == 3) {
            EXPECT_EQ(cells, 0);  // flat noise, not even the big hill
            for (int32_t x = 0; x < 80; ++x)
                for (int32_t z = 0; z < 80; ++z)
                    ASSERT_LT(f->GetHeight(x, z), 64.0f);
        } else {
            // The big hill alone takes at least 10 x 10 cells.
            EXPECT_GE(cells, 100) << hills;
        }
    }
}

TEST(FieldLayout, GeneratedObjectsKeepTheirFootprintsAndSpacing)
{
    int32_t checkedWalls = 0;
    for (int32_t n = 0; n < 36; ++n) {
        World w(n % 7, (n * 37) % 300, (n * 53) % 300);
        // Cover every field type that has a field, whatever the draw gave.
        const int32_t type = n % 12 == 4 ? 1 : n % 12;
        w.world->Settings() = Settings(type, n % 3, n % 3, n % 3);
        Field f(w.world);
        f->Generate();
        EXPECT_EQ(f->CountType0Objects(), 1) << n;
        EXPECT_TRUE(f->IsPlayable());
        std::vector<const CFieldObject*> objects, spawns;
        int32_t sub = 0, base = 0, wallWidth = 0;
        // Every anchor must sit at its own x and z and keep its extent inside the 40 cells. Each
        // cell it covers must map back to it with a footprint of 1.
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t z = 0; z < 40; ++z)
                if (const CFieldObject* o = f->AnchorAt(x, z)) {
                    objects.push_back(o);
                    ASSERT_EQ(o->x, x);
                    ASSERT_EQ(o->z, z);
                    ASSERT_LE(o->x + o->extentX, 40);
                    ASSERT_LE(o->z + o->extentZ, 40);
                    for (int32_t u = o->x; u < o->x + o->extentX; ++u)
                        for (int32_t v = o->z; v < o->z + o->extentZ; ++v) {
                            ASSERT_EQ(f->CoveredAt(u, v), o) << n;
                            ASSERT_EQ(f->Footprint(u, v), 1);
                        }
                    if (o->type == 8)
                        spawns.push_back(o);
                    // Types 0, 1, 2 and 7 are counted as sub objects and 3 and 4 as base objects.
                    // These tallies must match the layout's own counters.
                    if (o->type == 0 || o->type == 1 || o->type == 2 || o->type == 7)
                        ++sub;
                    if (o->type == 3 || o->type == 4)
                        ++base;
                    // In field type 1, type 4 objects are walls one cell deep with flags 0 and
                    // height 0. Their summed widths must equal CountTrees.
                    if (o->type == 4 && type == 1) {
                        wallWidth += o->extentX;
                        EXPECT_EQ(o->flags, 0);
                        EXPECT_EQ(o->height, 0.0f);
                        EXPECT_EQ(o->extentZ, 1);
                        ++checkedWalls;
                    }
                    // An object counts as levelled with flag 2, or as type 2 with flag 4, except
                    // for types 8 and 4. Such objects carry height 0 and mark their anchor cell as
                    // levelled.
                    const bool levelled = o->type != 8 && o->type != 4 &&
                                          ((o->flags & 2) || (o->type == 2 && (o->flags & 4)));
                    if (levelled || o->type == 7 || o->type == 0 || o->type == 8) {
                        EXPECT_EQ(o->height, 0.0f);
                    }
                    if (levelled) {
                        EXPECT_EQ(f->Levelled(o->x, o->z), 1);
                    }
                }
        EXPECT_EQ(sub, f->SubObjectCount());
        EXPECT_EQ(base, f->BaseObjectCount());
        EXPECT_EQ(f->CountObjects(), static_cast<int32_t>(objects.size()));
        if (type == 1) {
            EXPECT_EQ(f->CountTrees(), wallWidth);
        }
        // The upper bound on spawn points is 4, 8 or 12 for spawnClass 0, 1 or 2, and there is at
        // least one. Each point holds 1 to 4 choices and lies far from every other.
        const int32_t wanted[] = {4, 8, 12};
        EXPECT_LE(static_cast<int32_t>(spawns.size()), wanted[n % 3]);
        EXPECT_GE(spawns.size(), 1u);
        for (size_t i = 0; i < spawns.size(); ++i) {
            const auto* sp = static_cast<const CFieldSpawnPoint*>(spawns[i]);
            EXPECT_GE(sp->choices.size(), 1u);
            EXPECT_LE(sp->choices.size(), 4u);
            for (size_t j = i + 1; j < spawns.size(); ++j)
                EXPECT_TRUE(FarApart(spawns[i], spawns[j])) << n;
        }
        // Placed large and base objects never exceed the targets at index 0 and 1.
        EXPECT_LE(f->CountType1Objects(), f->TargetCounts()[0]);
        EXPECT_LE(f->CountBaseObjects(), f->TargetCounts()[1]);
    }
    // At least one of the 36 fields must have reached the wall checks.
    EXPECT_GT(checkedWalls, 0);
}

// Placement tests of the editor on a flat field with a main structure at (10, 10), a steep spot
// around sample (60, 60) and a spawn point at cell (30, 5).
TEST(FieldLayout, PlacementTests)
{
    World w;
    Field f(w.world);
    // The arguments follow the probe order used below: type, variant, x, z, width, depth, flags.
    // The main structure covers cells 10 to 12 on both axes.
    f->PlaceObject(new CFieldSubObject(0, 0, 10, 10, 3, 3, 2));
    // BuildMesh must follow the height change so that the slope checks see the raised sample. The
    // rows show that cell (29, 29) counts as steep and (31, 31) does not.
    f->SetHeight(60, 60, 200.0f);
    f->BuildMesh();
    f->PlaceObject(new CFieldSpawnPoint(0, 30, 5));
    // With the spawn point at (30, 5), cell (36, 5) is 6 cells or 7200 away and is refused. Cell
    // (30, 12) is 8400 away and allowed, and (30, 39) is 6 cells away across the wrap and refused.
    // A lake at (13, 13) touches the structure's last cell 12 and is refused, while (14, 13) is
    // allowed.
    struct Case {
        const char* what;
        uint8_t type, x, z, w, h, flags;
        bool expected;
    } cases[] = {
        {"large object in the open", 1, 0, 0, 2, 2, 2, true},
        {"large object over the structure", 1, 9, 9, 2, 2, 2, false},
        {"large object past the edge", 1, 39, 0, 2, 2, 2, false},
        {"rock on steep ground", 3, 29, 29, 1, 1, 8, false},
        {"rock next to the steep spot", 3, 31, 31, 1, 1, 8, true},
        {"unchecked rock on steep ground", 3, 29, 29, 1, 1, 0, true},
        {"levelled object on steep ground", 2, 29, 29, 1, 1, 2, true},
        {"main structure at the far corner", 0, 37, 37, 3, 3, 2, true},
        {"main structure past the edge", 0, 38, 0, 3, 3, 2, false},
        {"lake at the edge", 7, 0, 5, 1, 1, 0, false},
        {"lake in the open", 7, 1, 1, 1, 1, 0, true},
        {"lake touching the structure", 7, 13, 13, 1, 1, 0, false},
        {"lake beside the structure", 7, 14, 13, 1, 1, 0, true},
        {"spawn point too close", 8, 36, 5, 1, 1, 0, false},
        {"spawn point far enough", 8, 30, 12, 1, 1, 0, true},
        {"spawn point close across the wrap", 8, 30, 39, 1, 1, 0, false},
        {"spawn point on the structure", 8, 11, 11, 1, 1, 0, false},
        {"type 5", 5, 0, 0, 1, 1, 0, false},
        {"type 6", 6, 0, 0, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        // The probe lives on the stack and is only tested, never placed.
        CFieldObject probe(c.type, 0, c.x, c.z, c.w, c.h, c.flags);
        EXPECT_EQ(f->CanPlaceObject(&probe), c.expected) << c.what;
    }
}

TEST(FieldLayout, SpawnSpacingIsStrictAndWraps)
{
    World w;
    Field f(w.world);
    auto* point = new CFieldSpawnPoint(0, 0, 0);
    f->PlaceObject(point);
    // Move the point so that cell (0, 7) lies exactly 8000 units away: refused.
    point->worldX = 600.0f;
    // Cell (0, 7) has its centre at z 9000, so a point at z 1000 is exactly 8000 away and is
    // refused. At z 999 it is 8001 away and is allowed, which shows the limit is strict.
    point->worldZ = 8400.0f + 600.0f - 8000.0f;
    EXPECT_FALSE(f->CanPlaceSpawnPoint(0, 7));
    point->worldZ -= 1.0f;
    EXPECT_TRUE(f->CanPlaceSpawnPoint(0, 7));
    point->worldX = 600.0f;
    point->worldZ = 600.0f;
    // Cell 39 is centred at 47400, 46800 from 600 directly but 1200 across the wrap. Cell 33 at
    // 40200 wraps to 8400 and cell 34 wraps to 7200. Cell 40 lies outside the grid.
    EXPECT_FALSE(f->CanPlaceSpawnPoint(39, 0));  // 1200 across the wrap
    EXPECT_TRUE(f->CanPlaceSpawnPoint(33, 0));   // 8400 across the wrap
    EXPECT_FALSE(f->CanPlaceSpawnPoint(34, 0));  // 7200
    EXPECT_FALSE(f->CanPlaceSpawnPoint(40, 0));
}

TEST(FieldLayout, HillCellsBlockLevelledAndCheckedObjects)
{
    World w;
    Field f(w.world);
    // Fixing the generator state makes PlaceHill's draws repeatable, so the hill lands in the same
    // place each run.
    w.world->SetGeneratorState(99);
    ASSERT_EQ(f->PlaceHill(12), 1);
    f->BuildMesh();
    int32_t hx = -1, hz = -1;
    // The search stops at 38 so that x + 1 and z + 1 stay inside the grid. It looks for a hill
    // cell whose diagonal neighbour is also a hill.
    for (int32_t x = 0; x < 38 && hx < 0; ++x)
        for (int32_t z = 0; z < 38; ++z)
            if (f->HillCell(x, z) && f->HillCell(x + 1, z + 1)) {
                hx = x;
                hz = z;
                break;
            }
    ASSERT_GE(hx, 0);
    const uint8_t x = static_cast<uint8_t>(hx), z = static_cast<uint8_t>(hz);
    // Flag 2 marks a levelled object, flag 4 on type 2 does the same, and flag 8 asks for the
    // ground check. All three are refused on the hill, as is the main structure. A plain type 3
    // object with flags 0 is allowed.
    CFieldObject levelled(1, 0, x, z, 1, 1, 2), lakeFlag(2, 0, x, z, 1, 1, 4), checked(3, 0, x, z, 1, 1, 8),
        plain(3, 0, x, z, 1, 1, 0), main(0, 0, x, z, 1, 1, 2);
    EXPECT_FALSE(f->CanPlaceObject(&levelled));
    EXPECT_FALSE(f->CanPlaceObject(&lakeFlag));
    EXPECT_FALSE(f->CanPlaceObject(&checked));
    EXPECT_TRUE(f->CanPlaceObject(&plain));
    EXPECT_FALSE(f->CanPlaceObject(&main));
}

TEST(FieldLayout, GroundHeightOfLevelledCells)
{
    World w;
    Field f(w.world);
    for (int32_t x = 0; x < 80; ++x)
        for (int32_t z = 0; z < 80; ++z)
            f->SetHeight(x, z, 120.0f);
    f->BuildMesh();
    // The point (7000, 9100) falls in cell (5, 7) at 1200 units per cell, so it reads the flat 120
    // before any object is placed.
    EXPECT_NEAR(f->GetGroundHeight(7000.0f, 9100.0f), 120.0f, 0.01f);
    // The block is built by hand: an object count of 1, a record of type, variant, x and z bytes,
    // and a trailing 16-bit zero.
    ByteWriter out;
    out.PutU32(1);
    for (uint8_t b : {1, 0, 5, 7})  // a levelled large object at (5, 7)
        out.PutU8(b);
    out.PutU16(0);
    ByteReader in(out.Bytes());
    ASSERT_EQ(f->Read(in), 1);
    // After the read, a point inside cell (5, 7) reads -500 instead of the 120 of the mesh.
    EXPECT_EQ(f->GetGroundHeight(5 * 1200.0f + 100.0f, 7 * 1200.0f + 100.0f), -500.0f);
}

TEST(FieldLayout, RoundTripKeepsEverythingButTheWalls)
{
    for (int32_t type : {0, 1, 2, 3, 7, 8, 10, 11}) {
        World w(3, type, 9);
        // Hills take type % 3, and density and spawnClass are both 2, so every field type gets a
        // full generation.
        w.world->Settings() = Settings(type, type % 3, 2, 2);
        Field f(w.world);
        f->Generate();
        f->SetMessage("Welcome");
        ByteWriter out;
        ASSERT_EQ(f->Write(out), 1);
        Field g(w.world);
        ByteReader in(out.Bytes());
        ASSERT_EQ(g->Read(in), 1) << type;
        // Nothing may be left unread, so Write and Read agree on the block's length.
        EXPECT_EQ(in.Remaining(), 0u);
        WorldHasher a, b;
        HashField(a, *f.layout, false);
        HashField(b, *g.layout, false);
        EXPECT_EQ(a.Value(), b.Value()) << type;
        EXPECT_EQ(g->Message(), "Welcome");
        EXPECT_EQ(g->CountObjects(), f->CountObjects());
        EXPECT_EQ(g->CountTrees(), f->CountTrees());
        EXPECT_EQ(g->CountType7Objects(), f->CountType7Objects());
        EXPECT_EQ(g->SubObjectCount(), f->SubObjectCount());
        EXPECT_EQ(g->BaseObjectCount(), f->BaseObjectCount());
        // These field types always generate exactly one type 7 object.
        if (type == 2 || type == 3 || type == 8 || type == 10) {
            EXPECT_EQ(f->CountType7Objects(), 1);
        }
        if (type == 1) {
            int32_t walls = 0;
            for (int32_t x = 0; x < 40; ++x)
                for (int32_t z = 0; z < 40; ++z)
                    if (const CFieldObject* o = g->AnchorAt(x, z); o && o->type == 4) {
                        ++walls;
                        // Walls come back with flags 2 and levelled cells, while generated walls
                        // have flags 0, as the earlier test shows. For that reason the full-digest
                        // bytes are compared only for types other than 1.
                        EXPECT_EQ(o->flags, 2);
                        for (int32_t u = 0; u < o->extentX; ++u)
                            EXPECT_EQ(g->Levelled(x + u, z), 1);
                        // The height is the ground found before the cells were levelled.
                        Field bare(w.world);
                        // The bare layout regenerates the same heights from the same world and
                        // settings, without any objects.
                        bare->GenerateHeights();
                        bare->BuildMesh();
                        EXPECT_EQ(o->height, bare->GetGroundHeight(o->worldX, o->worldZ));
                    }
            EXPECT_GT(walls, 0);
        }
        RecordingSink fa, ga;
        f->FeedFullDigest(fa);
        g->FeedFullDigest(ga);
        if (type != 1) {
            EXPECT_EQ(fa.bytes, ga.bytes);
        }
    }
}

TEST(FieldLayout, FeatureIsStoredByItsBlockCorner)
{
    World w;
    w.world->Settings() = Settings(8);
    Field f(w.world);
    ByteWriter out;
    out.PutU32(1);
    // A type 7 record stored at (4, 9) is read with its anchor at (5, 10). Its cover spans cells 4
    // to 6 on x and 9 to 11 on z.
    for (uint8_t b : {7, 0, 4, 9})
        out.PutU8(b);
    out.PutU16(0);
    ByteReader in(out.Bytes());
    ASSERT_EQ(f->Read(in), 1);
    const CFieldObject* lake = f->AnchorAt(5, 10);
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->type, 7);
    EXPECT_EQ(f->Levelled(5, 10), 1);
    EXPECT_EQ(f->CoveredAt(4, 9), lake);
    EXPECT_EQ(f->CoveredAt(6, 11), lake);
    EXPECT_EQ(f->GetObjectAt(4, 9), nullptr);  // covered, but outside its own extent
    EXPECT_EQ(f->GetObjectAt(5, 10), lake);
    ByteWriter again;
    f->Write(again);
    // Writing the read layout again must reproduce the exact input bytes, so the stored corner and
    // the anchor convert both ways.
    EXPECT_EQ(again.Bytes(), out.Bytes());
}

TEST(FieldLayout, DamagedBlocksFailCleanly)
{
    // Each body holds one record after the count. A spawn record is type, variant, x and z, then a
    // choice count and one 4-byte value per choice. The cut-short case announces 2 choices but
    // carries one.
    struct Case {
        const char* what;
        int32_t fieldType;
        std::vector<uint8_t> body;  // after the object count of 1
    } cases[] = {
        {"main structure past the edge", 0, {0, 0, 38, 0}},
        {"main structure variant beyond its list", 0, {0, 1, 5, 5}},
        {"large object variant beyond its list", 0, {1, 2, 5, 5}},
        {"rock outside the grid", 0, {3, 0, 40, 0}},
        {"big rock past the edge", 0, {3, 2, 39, 10}},
        {"wall template beyond nine", 1, {4, 9, 5, 5}},
        {"wall past the edge", 1, {4, 0, 36, 5}},
        {"lake block past the edge", 8, {7, 0, 38, 0}},
        {"lake variant beyond its list", 8, {7, 1, 5, 5}},
        {"spawn point with five choices", 0, {8, 0, 5, 5, 5, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"spawn choice beyond the three enemies", 0, {8, 0, 5, 5, 1, 3, 0, 0, 0}},
        {"spawn point cut short", 0, {8, 0, 5, 5, 2, 1, 0, 0, 0}},
        {"record cut short", 0, {1, 0, 5}},
    };
    World w;
    for (const Case& c : cases) {
        w.world->Settings() = Settings(c.fieldType);
        Field f(w.world);
        ByteWriter out;
        out.PutU32(1);
        out.PutBytes(c.body.data(), c.body.size());
        out.PutU16(0);
        ByteReader in(out.Bytes());
        EXPECT_EQ(f->Read(in), 0) << c.what;
    }
    // Two objects on one anchor cell.
    Field f(w.world);
    ByteWriter out;
    out.PutU32(2);
    for (uint8_t b : {3, 0, 5, 5, 2, 0, 5, 5})
        out.PutU8(b);
    out.PutU16(0);
    ByteReader in(out.Bytes());
    EXPECT_EQ(f->Read(in), 0);
    // Unknown types are skipped; a count beyond the records fails.
    Field g(w.world);
    ByteWriter skip;
    skip.PutU32(2);
    // Records of types 5 and 9 take 4 bytes each and are passed over. Read then succeeds with no
    // objects placed.
    for (uint8_t b : {5, 0, 1, 1, 9, 0, 2, 2})
        skip.PutU8(b);
    skip.PutU16(0);
    ByteReader skipIn(skip.Bytes());
    EXPECT_EQ(g->Read(skipIn), 1);
    EXPECT_EQ(g->CountObjects(), 0);
    Field h(w.world);
    ByteWriter many;
    // A count of 0xFFFFFFFF with no records behind it fails once the input runs out.
    many.PutU32(0xFFFFFFFFu);
    ByteReader manyIn(many.Bytes());
    EXPECT_EQ(h->Read(manyIn), 0);
}

TEST(FieldLayout, EnemyGroupWeights)
{
    // Size class 1 weighs 4.0, class 3 weighs 1.5 and class 4 weighs 1.0. Class 2 is not known and
    // gets 4.0.
    EXPECT_EQ(EnemyGroupWeight(1), 4.0f);
    EXPECT_EQ(EnemyGroupWeight(3), 1.5f);
    EXPECT_EQ(EnemyGroupWeight(4), 1.0f);
    EXPECT_EQ(EnemyGroupWeight(2), 4.0f);  // unknown classes come alone
    // With every enemy reported as size class 4, the test expects the first draw after srand(5) to
    // set the group size as rand() % 3 + 2, giving 2 to 4 choices.
    SetEnemySizeClassLookup([](int32_t) { return 4; });
    plat::srand(5);
    CFieldSpawnPoint point(0, 0, 0);
    const int32_t ids[3] = {1, 2, 3};
    point.RollEnemyGroup(ids);
    // Small enemies: every pick fits (2-4 of them).
    EXPECT_GE(point.choices.size(), 2u);
    plat::srand(5);
    const int32_t n = plat::rand() % 3 + 2;
    EXPECT_EQ(point.choices.size(), static_cast<size_t>(n));
    // With every enemy in size class 1, the roll yields a single choice.
    SetEnemySizeClassLookup([](int32_t) { return 1; });
    CFieldSpawnPoint big(0, 0, 0);
    big.RollEnemyGroup(ids);
    EXPECT_EQ(big.choices.size(), 1u);
    // The default lookup is restored so that tests run later do not see the stubbed size classes.
    SetEnemySizeClassLookup(nullptr);
    EXPECT_FALSE([] {
        CFieldSpawnPoint p(0, 0, 0);
        // Four choices fill a spawn point, so a fifth AddEnemyChoice returns false. This matches
        // the limit of 1 to 4 choices checked during generation.
        for (int i = 0; i < 4; ++i)
            p.AddEnemyChoice(0);
        return p.AddEnemyChoice(0);
    }());
}

} // namespace

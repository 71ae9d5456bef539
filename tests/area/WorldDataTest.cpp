/*
 * Tests world generation end to end. Covered are the step generator, the seed made from three ids,
 * the order in which settings are drawn, and how the three words override those settings. Also
 * covered are the size, kind and level tables, the enemy and item level indices, hashes of whole
 * worlds against fixed values, and the world block's write and read. Tests whose worlds get a
 * field call plat::srand before Generate, because spawn points draw from that program-wide
 * generator. Without the reseed, the same ids would not give the same hash.
 */
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "area/AreaData.h"
#include "area/DungeonLayout.h"
#include "area/FieldLayout.h"
#include "area/ItemLevelTables.h"
#include "area/StaticTables.h"
#include "area/WorldData.h"
#include "area/WorldRandom.h"
#include "platform/CRand.h"

namespace {

TEST(WorldRandom, StepWrapsBeforeTheRemainder)
{
    uint32_t state = 0;
    // From state 0, one step stores 1021 and returns 1021 % 1000, which is 21. The stored state is
    // the 32-bit wrap of state * 109 + 1021, reduced modulo 0xFFFFFFFE.
    EXPECT_EQ(StepRandom109(state, 1000), 1021u % 1000u);
    EXPECT_EQ(state, 1021u);
    state = 0xFFFFFFFFu;
    const uint64_t wrapped = (0xFFFFFFFFull * 109ull + 1021ull) & 0xFFFFFFFFull;
    const uint32_t expected = static_cast<uint32_t>(wrapped % 0xFFFFFFFEull);
    StepRandom109(state, 7);
    EXPECT_EQ(state, expected);
    state = 0xFFFFFFFEu / 109u * 109u;  // lands past the remainder's bound before wrapping
    const uint64_t next = (static_cast<uint64_t>(state) * 109ull + 1021ull) & 0xFFFFFFFFull;
    StepRandom109(state, 3);
    EXPECT_EQ(state, static_cast<uint32_t>(next % 0xFFFFFFFEull));
}

TEST(WorldData, SeedFromTheIds)
{
    CAreaData area;
    area.Reset();
    CWorldData w(&area);
    w.Generate(1, 2, 3);
    // The seed is id1 * 1000000 + id2 * 1000 + id3 in 32-bit arithmetic. For example, (1, 2, 3)
    // gives 1002003, and 5000 * 1000000 wraps to 705032704.
    EXPECT_EQ(w.Seed(), 1002003u);
    w.Generate(0, 0, 0);
    EXPECT_EQ(w.Seed(), 0u);
    w.Generate(5000, 0, 0);  // 32-bit arithmetic
    EXPECT_EQ(w.Seed(), static_cast<uint32_t>(5000ull * 1000000ull));
    // The dungeon seeds are the second and third of four draws from the seed.
    uint32_t state = w.Seed();
    // The first draw is discarded. The dungeon seeds are the next two draws, each taken with
    // 0xFFFFFFFE as the bound.
    StepRandom109(state, 0xFFFFFFFEu);
    EXPECT_EQ(w.DungeonSeed1(), StepRandom109(state, 0xFFFFFFFEu));
    EXPECT_EQ(w.DungeonSeed2(), StepRandom109(state, 0xFFFFFFFEu));
}

TEST(WorldData, SettingsAreDrawnInOrderWithoutWords)
{
    // With no source there are no words, so the settings come straight from the stream after the
    // four seed draws. Inserting, removing or reordering any draw changes every setting drawn
    // after it.
    CWorldData w(nullptr);
    w.Generate(3, 1, 4);
    uint32_t state = w.Seed();
    for (int i = 0; i < 4; ++i)
        StepRandom109(state, 0xFFFFFFFEu);
    WorldSettings s;
    s.fieldType = static_cast<int32_t>(StepRandom109(state, 12));
    s.subKind = FixSubKind(s.fieldType, static_cast<int32_t>(StepRandom109(state, 10)));
    // Size lands in 1..10, level in 1..32, and both offsets in -9..10. The sub-kind draw is passed
    // through FixSubKind with the field type just drawn.
    s.size = static_cast<int32_t>(StepRandom109(state, 10)) + 1;
    s.hills = static_cast<int32_t>(StepRandom109(state, 3));
    s.density = static_cast<int32_t>(StepRandom109(state, 3));
    s.level = static_cast<int32_t>(StepRandom109(state, 32)) + 1;
    s.offset1 = static_cast<int32_t>(StepRandom109(state, 20)) - 9;
    s.offset2 = static_cast<int32_t>(StepRandom109(state, 20)) - 9;
    s.spawnClass = static_cast<int32_t>(StepRandom109(state, 3));
    EXPECT_EQ(w.Settings(), s);
}

TEST(WorldData, MergeRuleKeeps255AndSizeZero)
{
    struct Case {
        WorldSettings src;
        WorldSettings expected;
    } cases[] = {
        {{{9, 9, 9}, 255, 0, 255, 255, 255, 255, 255, 255, 255}, {{0, 0, 0}, 2, 5, 1, 1, 1, 10, 3, -3, 1}},
        {{{9, 9, 9}, 0, 11, 3, 0, 2, 32, -10, 10, 0}, {{0, 0, 0}, 0, 11, 3, 0, 2, 32, -10, 10, 0}},
        {{{9, 9, 9}, 255, 1, 255, 2, 255, 255, 0, 255, 2}, {{0, 0, 0}, 2, 1, 1, 2, 1, 10, 0, -3, 2}},
    };
    for (const Case& c : cases) {
        WorldSettings dst{{0, 0, 0}, 2, 5, 1, 1, 1, 10, 3, -3, 1};
        MergeWordAttributes(dst, c.src);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(WorldData, SmallTables)
{
    struct SubKind {
        int32_t t, v, expected;
    } subKinds[] = {{0, 3, 3}, {0, 4, 0}, {4, 9, 0}, {11, 2, 2}, {11, 5, 0}, {5, 8, 4}, {6, 9, 5}, {5, 7, 0},
                    {6, 3, 3},  {7, 7, 7}, {10, 8, 0}, {9, 0, 0}, {12, 9, 9}, {200, 42, 42}};
    for (const SubKind& c : subKinds)
        EXPECT_EQ(FixSubKind(c.t, c.v), c.expected) << c.t << "," << c.v;

    const WorldSizeRow rows[21] = {{2, 5}, {2, 5}, {2, 7}, {3, 7}, {3, 9}, {4, 7}, {4, 9},
                                   {4, 11}, {5, 7}, {5, 9}, {5, 11}, {6, 5}, {6, 7}, {7, 7},
                                   {7, 9}, {8, 7}, {8, 9}, {9, 7}, {9, 11}, {10, 9}, {10, 11}};
    for (int32_t size = 0; size < 21; ++size) {
        EXPECT_EQ(GetWorldSizeRow(size).floors, rows[size].floors);
        EXPECT_EQ(GetWorldSizeRow(size).roomBudget, rows[size].roomBudget);
    }
    // Sizes outside 0..20 get 2 floors and a budget of 5, the same as rows 0 and 1.
    EXPECT_EQ(GetWorldSizeRow(21).floors, 2);
    EXPECT_EQ(GetWorldSizeRow(-1).roomBudget, 5);

    struct Kind {
        int32_t fieldType, subKind, tableKind, dungeon1, dungeon2;
    } kinds[] = {
        {0, 0, 2, 2, 0},  {1, 3, 2, 1, 0},  {2, 0, 2, 3, 0},  {3, 1, 2, 3, 0},  {4, 5, 3, 8, 2},  {4, 6, 4, 8, 2},
        {5, 0, 1, 1, 0},  {6, 5, 1, 1, 0},  {7, 7, 0, 0, 0},  {8, 5, 5, 3, 0},  {8, 6, 4, 3, 0},  {9, 3, 3, 2, 0},
        {9, 4, 1, 2, 0},  {9, 6, 4, 2, 0},  {10, 3, 3, 0, 0}, {10, 5, 5, 0, 0}, {10, 7, 4, 0, 0}, {11, 0, 4, 10, 0},
    };
    for (const Kind& k : kinds) {
        CWorldData w(nullptr);
        // Settings() hands back a reference that can be written. The test uses it to set the type
        // and sub-kind directly without generating a world.
        w.Settings().fieldType = k.fieldType;
        w.Settings().subKind = k.subKind;
        EXPECT_EQ(w.GetTableKind(), k.tableKind) << k.fieldType << "/" << k.subKind;
        w.SetDungeonKind();
        EXPECT_EQ(w.DungeonKind1(), k.dungeon1) << k.fieldType;
        EXPECT_EQ(w.DungeonKind2(), k.dungeon2) << k.fieldType;
    }
    CWorldData w(nullptr);
    w.Settings().fieldType = 13;
    // Field type 13 lies outside the listed types and still gets table kind 2.
    EXPECT_EQ(w.GetTableKind(), 2);
}

// An area whose three lists hold exactly the given words (ids 1, 2, 3).
struct WordArea {
    CAreaData area;
    WordArea(const AreaWord& a, const AreaWord& b, const AreaWord& c)
    {
        // Each list receives a heap copy of its word, made with new, in list order 0, 1, 2.
        area.Words().AddWord(0, new AreaWord(a));
        area.Words().AddWord(1, new AreaWord(b));
        area.Words().AddWord(2, new AreaWord(c));
    }
};

AreaWord Word(int32_t id, uint32_t sort)
{
    AreaWord w;
    w.id = id;
    w.sortValue = sort;
    // Text is "w" followed by the id. Every other field is left at its AreaWord default.
    w.text = "w" + std::to_string(id);
    return w;
}

TEST(WorldData, WordsOverrideInSortOrder)
{
    AreaWord a = Word(1, 500), b = Word(2, 100), c = Word(3, 300);
    a.level = 20;
    b.level = 5;
    b.hills = 2;
    c.level = 9;
    c.fieldType = 7;
    c.size = 11;
    WordArea wa(a, b, c);
    CWorldData w(&wa.area);
    w.Generate(1, 2, 3);
    // Words merge in rising sort order, which here is b at 100, then c at 300, then a at 500. The
    // level goes 5, then 9, then 20, and a's 20 stands. b's hills survive because neither later
    // word sets hills.
    EXPECT_EQ(w.Settings().level, 20);  // the highest sort value wins
    EXPECT_EQ(w.Settings().hills, 2);
    EXPECT_EQ(w.Settings().fieldType, 7);
    EXPECT_EQ(w.Settings().size, 11);
    // Floors 6 and budget 5 are row 11 of the size table.
    EXPECT_EQ(w.FloorCount(), 6);  // size 11 reaches the last row
    EXPECT_EQ(w.RoomBudget(), 5);
}

TEST(WorldData, WordSizesAboveElevenMakeDeeperDungeons)
{
    const struct {
        int32_t size, floors, rooms;
    } cases[] = {{12, 6, 7}, {16, 8, 9}, {20, 10, 11}};
    for (const auto& c : cases) {
        AreaWord a = Word(1, 100), b = Word(2, 100), cw = Word(3, 100);
        a.fieldType = 0;
        b.size = c.size;
        WordArea wa(a, b, cw);
        CWorldData w(&wa.area);
        w.Generate(1, 2, 3);
        EXPECT_EQ(w.Settings().size, c.size);
        EXPECT_EQ(w.FloorCount(), c.floors) << c.size;
        EXPECT_EQ(w.RoomBudget(), c.rooms) << c.size;
        ASSERT_NE(w.Dungeon1(), nullptr);
        EXPECT_EQ(w.Dungeon1()->FloorCount(), c.floors) << c.size;
    }
}

TEST(WorldData, EqualSortValuesMergeFirstSecondThird)
{
    AreaWord a = Word(1, 100), b = Word(2, 100), c = Word(3, 100);
    a.spawnClass = 0;
    b.spawnClass = 1;
    c.spawnClass = 2;
    a.offset1 = 4;
    b.offset1 = 5;
    WordArea wa(a, b, c);
    CWorldData w(&wa.area);
    w.Generate(1, 2, 3);
    // With equal sort values, the words merge in list order, so the third word's spawn class 2
    // wins. c leaves offset1 as it is, so b's 5 stands.
    EXPECT_EQ(w.Settings().spawnClass, 2);
    EXPECT_EQ(w.Settings().offset1, 5);
}

// A record that is not an area: it tells which words and levels the world asks for.
struct RecordingSource : IWorldSource {
    AreaWord words[3];
    // The request log is mutable because FindWorldWord is const.
    mutable std::vector<std::pair<int32_t, int32_t>> asked;

    const AreaWord* FindWorldWord(int32_t list, int32_t id) const override
    {
        asked.emplace_back(list, id);
        // A word is found only when the list is 0..2 and that slot's id matches the request.
        return list >= 0 && list < 3 && words[list].id == id ? &words[list] : nullptr;
    }
    // The level is 40 plus the field type. This lets the test tell whose level the world used.
    uint8_t LevelOf(int32_t fieldType) const override { return static_cast<uint8_t>(40 + fieldType); }
};

TEST(WorldData, TakesItsWordsAndLevelFromItsSource)
{
    RecordingSource source;
    source.words[0] = Word(7, 1);
    source.words[1] = Word(8, 2);
    source.words[2] = Word(9, 3);
    source.words[1].fieldType = kFieldDesert;
    source.words[2].hills = 2;
    CWorldData w(&source);
    plat::srand(1);  // spawn points draw from the program's generator
    w.Generate(7, 8, 9);
    // Each id is asked for once, in list order: id1 from list 0, id2 from list 1, id3 from list 2.
    EXPECT_EQ(source.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {1, 8}, {2, 9}}));
    EXPECT_EQ(w.Settings().fieldType, kFieldDesert);
    EXPECT_EQ(w.Settings().hills, 2);
    EXPECT_EQ(w.Level(), 40 + kFieldDesert);  // the level of the field type the words settle on

    // An area record with the same words and level makes the same world.
    WordArea wa(source.words[0], source.words[1], source.words[2]);
    // Setting the area's level for the desert type to the value the recording source returns makes
    // both sources agree. The matching hashes show the area acts as just another source.
    wa.area.level[kFieldDesert] = 40 + kFieldDesert;
    CWorldData v(&wa.area);
    plat::srand(1);
    v.Generate(7, 8, 9);
    EXPECT_EQ(HashWorld(v), HashWorld(w));
}

TEST(WorldData, KeepValuesAndBadOverridesLeaveTheDrawnSettings)
{
    CWorldData drawn(nullptr);
    drawn.Generate(1, 2, 3);
    AreaWord a = Word(1, 1), b = Word(2, 2), c = Word(3, 3);
    // Size 0 and field type 255 mean keep. Field type 40 and level 0 are out of range and are
    // ignored, not copied.
    a.size = 0;           // keep
    b.fieldType = 255;    // keep
    c.fieldType = 40;     // no such field type: kept as drawn
    c.level = 0;          // no such level: kept as drawn
    a.hills = 3;          // a valid override: no hills at all
    WordArea wa(a, b, c);
    CWorldData w(&wa.area);
    w.Generate(1, 2, 3);
    EXPECT_EQ(w.Settings().fieldType, drawn.Settings().fieldType);
    EXPECT_EQ(w.Settings().size, drawn.Settings().size);
    EXPECT_EQ(w.Settings().level, drawn.Settings().level);
    EXPECT_EQ(w.Settings().hills, 3);
    // Hills 3 is accepted as an override and leaves every one of the 40 by 40 hill cells at 0.
    if (w.Field()) {
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t z = 0; z < 40; ++z)
                ASSERT_EQ(w.Field()->HillCell(x, z), 0);
    }
    // A size beyond the table takes the row of size 1.
    AreaWord big = Word(1, 1);
    big.size = 60;
    WordArea wb(big, Word(2, 2), Word(3, 3));
    CWorldData v(&wb.area);
    v.Generate(1, 2, 3);
    // The out-of-range size passes the merge and stays in the settings. Only the row lookup falls
    // back.
    EXPECT_EQ(v.Settings().size, 60);
    EXPECT_EQ(v.FloorCount(), 2);
    EXPECT_EQ(v.RoomBudget(), 5);
}

TEST(WorldData, FieldTypeFourHasNoFieldAndTwoDungeonKinds)
{
    AreaWord a = Word(1, 1), b = Word(2, 2), c = Word(3, 3);
    a.fieldType = 4;
    a.size = 7;
    WordArea wa(a, b, c);
    CWorldData w(&wa.area);
    w.Generate(1, 2, 3);
    EXPECT_EQ(w.Field(), nullptr);
    EXPECT_EQ(w.DungeonKind1(), 8);
    EXPECT_EQ(w.DungeonKind2(), 2);
    // Floors 4 and budget 11 come from row 7 of the size table. The world counts as playable even
    // though it has no field.
    EXPECT_EQ(w.FloorCount(), 4);
    EXPECT_EQ(w.RoomBudget(), 11);
    EXPECT_TRUE(w.IsPlayable());
}

TEST(WorldData, EnemyLevelIndex)
{
    WorldSettings s;
    s.level = 32;
    s.offset1 = 10;
    int32_t ids[3];
    // Level 32 with offset 10 and 99 gives index 647. The three ids are the entries from the index
    // onward, so ids[2] is entry 649, the table's last.
    EXPECT_EQ(CAreaData::GetEnemyLevelIndex(ids, 99, s, 0, 255, 0), 647);
    EXPECT_EQ(ids[2], GetEnemyLevelTable(0, 0)[649]);
    s.level = 1;
    s.offset1 = -9;
    EXPECT_EQ(CAreaData::GetEnemyLevelIndex(ids, 1, s, 0, 0, 0), 1);
    // Index 1 puts entry 1, which is 189, in ids[0]. With the offset at -300, the index is held at
    // 0, giving entry 0, which is 132.
    EXPECT_EQ(ids[0], 189);
    s.offset1 = -300;  // an override read from a file: the index stays in the table
    EXPECT_EQ(CAreaData::GetEnemyLevelIndex(ids, 1, s, 0, 0, 0), 0);
    EXPECT_EQ(ids[0], 132);
    s.level = 10;
    s.offset1 = 0;
    // (180 * (50 * 0.01010101)) + 10 = 100.909...
    EXPECT_EQ(CAreaData::GetEnemyLevelIndex(ids, 50, s, 3, 0, 0), 100);
}

TEST(WorldData, SameIdsSameWorldDifferentIdsDiffer)
{
    CAreaData area;
    area.Reset();
    std::set<uint64_t> seen;
    // All 27 id triples are each generated twice after the same reseed. The two runs must agree,
    // and no two triples may share a hash.
    for (int32_t id1 : {0, 118, 131})
        for (int32_t id2 : {13, 132, 296})
            for (int32_t id3 : {26, 146, 192}) {
                plat::srand(1);
                CWorldData a(&area);
                a.Generate(id1, id2, id3);
                plat::srand(1);
                CWorldData b(&area);
                b.Generate(id1, id2, id3);
                EXPECT_EQ(HashWorld(a), HashWorld(b));
                EXPECT_TRUE(seen.insert(HashWorld(a)).second) << id1 << " " << id2 << " " << id3;
            }
}

// Computed once from this generator, looked at (field types, object counts, spawn points), kept.
TEST(WorldData, GoldenWorlds)
{
    struct Golden {
        int32_t id1, id2, id3;
        uint64_t hash;
    } goldens[] = {
        {0, 132, 26, 0x247ca0149edf971eull},  // field type 10 from word 26, 8 spawn points
        {131, 13, 146, 0x2f489b2ac540a71aull},  // size 6 from word 146
        {74, 100, 192, 0xa669d39f6c330fb6ull},  // word 100 over 192: field type 0, 12 spawns
        {220, 296, 205, 0x42435080a670720cull},  // field type 3 with a lake, 4 spawns
        {1, 2, 3, 0xc0e7bfc7129ccc10ull},  // no words: drawn field type 4, no field
        {7, 500, 899, 0xcf0cb88273ca6204ull},  // field type 8, eight hills, 12 spawns
    };
    CAreaData area;
    area.Reset();
    for (const Golden& g : goldens) {
        plat::srand(1);
        CWorldData w(&area);
        w.Generate(g.id1, g.id2, g.id3);
        const uint64_t hash = HashWorld(w);
        // A hash of 0 marks a row without a value yet. The world's hash and summary are printed
        // and the test fails, so the printed value can be copied into the table.
        if (g.hash == 0) {
            std::printf("golden %d %d %d: 0x%016" PRIx64 "ull type %d size %d hills %d objects %d spawns %d\n", g.id1,
                        g.id2, g.id3, hash, w.Settings().fieldType, w.Settings().size, w.Settings().hills,
                        w.Field() ? w.Field()->CountObjects() : -1, w.Field() ? w.Field()->CountSpawnPoints() : -1);
            ADD_FAILURE() << "no golden value yet";
        } else {
            // Any change to the draw order, the hashing order or the tables changes these values.
            EXPECT_EQ(hash, g.hash) << g.id1 << " " << g.id2 << " " << g.id3;
        }
    }
}

TEST(WorldData, BlockRoundTripRegeneratesTheField)
{
    CAreaData area;
    area.Reset();
    for (auto ids : {std::array<int32_t, 3>{0, 132, 26}, {118, 178, 240}, {40, 272, 192}, {74, 100, 108}}) {
        plat::srand(3);
        CWorldData w(&area);
        w.Generate(ids[0], ids[1], ids[2]);
        // The event flag is set so that its round trip through the block can be checked.
        w.SetEventFlag(1);
        ByteWriter out;
        ASSERT_EQ(w.Write(out), 1);
        // ids, level byte, settings, seed, event flag, event block, presence bytes.
        ASSERT_GE(out.Bytes().size(), 12u + 1 + 48 + 4 + 4 + 32 + 3);
        CWorldData r(&area);
        ByteReader in(out.Bytes());
        ASSERT_EQ(r.Read(in), 1);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(r.Settings(), w.Settings());
        EXPECT_EQ(r.Level(), w.Level());
        EXPECT_EQ(r.Seed(), w.Seed());
        EXPECT_EQ(r.EventFlag(), 1u);
        ASSERT_EQ(r.Field() != nullptr, w.Field() != nullptr);
        if (w.Field()) {
            WorldHasher a, b;
            // Walls on field type 1 are left out of the field comparison. Every other hashed part
            // of the regenerated field must match the written one.
            HashField(a, *w.Field(), false);
            HashField(b, *r.Field(), false);
            EXPECT_EQ(a.Value(), b.Value());
        }
        ByteWriter again;
        r.Write(again);
        // Writing the read-back world must give the same bytes as the first write.
        EXPECT_EQ(again.Bytes(), out.Bytes());
    }
}

TEST(WorldData, DamagedWorldBlocksFail)
{
    CAreaData area;
    area.Reset();
    plat::srand(1);
    CWorldData w(&area);
    w.Generate(0, 132, 26);
    ASSERT_NE(w.Field(), nullptr);
    ByteWriter out;
    w.Write(out);
    const std::vector<uint8_t> good = out.Bytes();
    // Every cut fails (the field block ends with the message length).
    for (size_t cut : {size_t{0}, size_t{12}, size_t{60}, size_t{104}, good.size() - 1}) {
        CWorldData r(&area);
        ByteReader in(good.data(), cut);
        EXPECT_EQ(r.Read(in), 0) << cut;
    }
    // Field type 12 at byte 13 + 12.
    std::vector<uint8_t> bad = good;
    bad[25] = 12;
    CWorldData r(&area);
    ByteReader in(bad);
    EXPECT_EQ(r.Read(in), 0);
    // The dungeon block follows the field, so the last cut above lies inside it.
    ASSERT_NE(w.Dungeon1(), nullptr);
    CWorldData d(&area);
    ByteReader din(good);
    // The intact bytes read back successfully. This shows the failures above come from the damage,
    // not from the reader.
    EXPECT_EQ(d.Read(din), 1);
}

TEST(WorldData, AreaFindsAndDeletesWorlds)
{
    CAreaData area;
    area.Reset();
    area.AddWorld(0, 132, 26);
    CWorldData* second = area.AddWorld(131, 13, 146);
    int32_t index = -1;
    // FindWorld returns the world pointer and writes the world's position through the last
    // argument.
    EXPECT_EQ(area.FindWorld(131, 13, 146, &index), second);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(area.HasWorld(131, 13, 147));
    area.DeleteWorld(area.FindWorld(0, 132, 26));
    EXPECT_EQ(area.FindWorld(131, 13, 146, &index), second);
    // Deleting the first world moves the second one down from index 1 to index 0.
    EXPECT_EQ(index, 0);
    std::string name;
    EXPECT_TRUE(area.Words().FormatWorldName(name, 131, 13, 146));
    // The name is built from the three ids by the area's word data after Reset.
    EXPECT_EQ(name, "Hidden Gentle Hills");
}

} // namespace

namespace {

const uint32_t* FakeItemTables(int32_t category, int32_t kind)
{
    // One table per (category, kind) pair, each entry naming its own pair.
    static uint32_t tables[7][7][650];
    // Each call refills the requested table. Each entry encodes category << 16 | kind << 12 |
    // index, so entry 0 shows which pair was handed out. Category and kind must each be in 0..6 to
    // stay inside the array.
    for (int32_t i = 0; i < 650; ++i)
        tables[category][kind][i] = static_cast<uint32_t>(category << 16 | kind << 12 | i);
    return tables[category][kind];
}

TEST(WorldData, ItemTableChoiceAndIndex)
{
    WorldSettings s;
    s.level = 11;
    s.offset2 = -3;
    // The pointer starts as a non-null dummy, so the check below shows that the call wrote null
    // into it.
    const uint32_t* table = reinterpret_cast<const uint32_t*>(1);
    SetItemLevelTableLookup(nullptr);
    // (99 * 0.01010101) * 200 - 3 + 0 + 10 = 206.99... -> 206, + 4
    EXPECT_EQ(CAreaData::GetItemTable(&table, 0, 99, s, 4, 0), 210);
    EXPECT_EQ(table, nullptr);  // no tables installed yet
    SetItemLevelTableLookup(FakeItemTables);
    struct Case {
        int32_t category, kind, tableCategory, tableKind;
    } cases[] = {{0, 4, 0, 4}, {1, 6, 1, 6}, {2, 4, 2, 0}, {5, 3, 5, 0}, {6, 1, 6, 1}, {9, 2, 3, 2}, {-1, 5, 3, 5}};
    for (const Case& c : cases) {
        CAreaData::GetItemTable(&table, c.category, 50, s, c.kind, 0);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[0], static_cast<uint32_t>(c.tableCategory << 16 | c.tableKind << 12)) << c.category;
    }
    s.level = 32;
    s.offset2 = 10;
    // At level 32 with offset 10, n of 99 and a last argument of 255, the index comes out at 649,
    // the table's last entry.
    EXPECT_EQ(CAreaData::GetItemTable(&table, 0, 99, s, 0, 255), 649);
    s.level = 1;
    s.offset2 = -9;
    EXPECT_EQ(CAreaData::GetItemTable(&table, 0, 1, s, 0, 0), 5);
    s.offset2 = -3000;
    // With the offset at -3000, the index stays at 0 and does not go negative.
    EXPECT_EQ(CAreaData::GetItemTable(&table, 0, 1, s, 0, 0), 0);
    // The lookup is cleared again, so later tests start with no item tables installed.
    SetItemLevelTableLookup(nullptr);
}

} // namespace

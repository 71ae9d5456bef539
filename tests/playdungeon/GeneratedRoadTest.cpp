// The generated road: floors grown from AreaRandom, over many seeds for every kind.
#include <gtest/gtest.h>

#include <set>

#include "PlayDungeonSupport.h"
#include "area/AreaRandom.h"
#include "area/RoomAnimation.h"

namespace playdungeon_test {
namespace {

using GeneratedRoad = AllRoomSetsTest;

// Turns a room's size code into its side length in grid cells: 0 gives 4, 1 gives 8, and any other
// code gives 16.
int32_t Span(int32_t size)
{
    return size == 0 ? 4 : size == 1 ? 8 : 16;
}

// Everything a build produces that must repeat for the same seed, as one digest.
uint64_t Digest(const CDungeonArea& d)
{
    // Mixes bytes one at a time: each byte is xored into the hash, then the hash is multiplied by
    // the constant. The result therefore depends on the order in which bytes are fed as well as on
    // their values.
    uint64_t h = 1469598103934665603ull;
    auto feed = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    for (int32_t f = 0; f < d.FloorCount(); ++f)
        feed(d.FloorMap(f), CDungeonArea::kMapBytes);
    for (int32_t i = 0; i < d.TotalRows(); ++i)
        feed(d.Row(i).w, sizeof d.Row(i).w);
    for (const DungeonSpawnPoint& s : d.SpawnPoints()) {
        feed(s.position, sizeof s.position);
        feed(&s.type, 1);
    }
    // The generator's state after the build is fed in too, so two builds with identical output but
    // a different number of draws still get different digests.
    const uint32_t state = GetAreaRandomState();
    feed(&state, sizeof state);
    return h;
}

// Checks one built floor. Rows are picked by w[0]. w[1] is the room number, w[2] and w[3] are the
// cell position, w[5] is the size code, w[9] is the door pattern, and w[14..17] are the neighbours
// on sides 0 to 3.
void CheckFloor(const CDungeonArea& d, int32_t floor, int32_t kind, int32_t ctrlFloors)
{
    SCOPED_TRACE("floor " + std::to_string(floor));
    const uint8_t* map = d.FloorMap(floor);
    std::vector<const DungeonRoomRow*> rows;
    for (int32_t i = 0; i < d.TotalRows(); ++i)
        if (d.Row(i).w[0] == floor)
            rows.push_back(&d.Row(i));
    // A floor must have between 2 and 14 rooms.
    ASSERT_GE(rows.size(), 2u);
    ASSERT_LE(rows.size(), 14u);
    int32_t covered = 0;
    for (const DungeonRoomRow* r : rows) {
        const int32_t s = Span(r->w[5]);
        ASSERT_GE(r->w[2], 0);
        ASSERT_GE(r->w[3], 0);
        // The whole footprint must fit the 80 by 80 grid. Cell (x, y) keeps its room number in
        // byte ((x * 80 + y) * 3 + 2) of the floor map.
        ASSERT_LE(r->w[2] + s, 80);
        ASSERT_LE(r->w[3] + s, 80);
        // The map names this room under every cell of its footprint: rooms do not overlap.
        for (int32_t a = 0; a < s; ++a)
            for (int32_t b = 0; b < s; ++b)
                ASSERT_EQ(map[((r->w[2] + a) * 80 + r->w[3] + b) * 3 + 2], r->w[1]);
        covered += s * s;
        // Doors lead both ways.
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t n = r->w[14 + k];
            const uint8_t bit = uint8_t(1 << k);
            // A neighbour is set on side k exactly when bit k of the door pattern is set.
            ASSERT_EQ(n != kNoNeighbourRow, (r->w[9] & bit) != 0);
            if (n == kNoNeighbourRow)
                continue;
            const DungeonRoomRow* other = nullptr;
            for (const DungeonRoomRow* o : rows)
                if (o->w[1] == n)
                    other = o;
            ASSERT_TRUE(other) << "room " << r->w[1] << " door " << int(bit);
            // k ^ 1 pairs opposite sides: 0 with 1 and 2 with 3. The neighbour must point back
            // through that side.
            const int32_t back = k ^ 1;
            EXPECT_EQ(other->w[14 + back], r->w[1]);
        }
        EXPECT_TRUE(d.Model(floor, r->w[1]).hasModel) << "room " << r->w[1] << " pattern " << r->w[9];
    }
    int32_t marked = 0;
    for (int32_t i = 0; i < 80 * 80; ++i)
        if (map[i * 3 + 2] != kNoRoom)
            ++marked;
    // Each room's own cells were already matched. Equal counts also mean that no cell outside a
    // room holds a room number.
    EXPECT_EQ(marked, covered);
    // The first room: the start, one door on side 2.
    const DungeonRoomRow* first = rows[0];
    EXPECT_EQ(first->w[1], 0);
    EXPECT_EQ(first->w[9], 0x10 | 2);
    EXPECT_EQ(d.StartRoom(floor), 0);
    const bool last = floor == ctrlFloors - 1;
    // On the last floor there is no goal, and every room numbered above 1 has size code 1, which
    // is 8 cells.
    if (last) {
        EXPECT_EQ(d.GoalRoomOf(floor), kNoRoom);
        for (const DungeonRoomRow* r : rows) {
            if (r->w[1] > 1) {
                EXPECT_EQ(r->w[5], 1) << "room " << r->w[1];
            }
        }
    } else {
        // On other floors the goal is not the start. It carries 0x20 in the 0x30 flag field and
        // has exactly one door bit.
        const int32_t goal = d.GoalRoomOf(floor);
        ASSERT_LT(goal, kNoRoom);
        ASSERT_NE(goal, 0);
        for (const DungeonRoomRow* r : rows) {
            if (r->w[1] == goal) {
                EXPECT_EQ(r->w[9] & 0x30, 0x20);
                EXPECT_EQ(__builtin_popcount(unsigned(r->w[9] & 0xF)), 1);
            }
        }
    }
    (void)kind;
}

TEST_F(GeneratedRoad, EveryKindOverManySeedsGivesPlayableFloors)
{
    // 12 kinds times 12 seeds. Seed 5, for example, asks for 1 + 5 % 4 = 2 floors with a budget of
    // 3 + 5 % 9 = 8. Kinds 8 and 9 always build one floor.
    for (int32_t kind = 0; kind < 12; ++kind)
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
            const int32_t floors = 1 + int32_t(seed % 4);
            SeedAreaRandom(seed * 7919u);
            CDungeonArea d(GeneratedSetup(kind, floors, 3 + int32_t(seed % 9)));
            d.Build();
            const bool one = kind == 8 || kind == 9;
            ASSERT_EQ(d.FloorCount(), one ? 1 : floors);
            // Without tables the clients' floor map gets the dungeon's own rows of every floor.
            const DungeonFloorRecords records = d.GetFloorRecords();
            EXPECT_FALSE(records.fromTables);
            ASSERT_EQ(records.rooms.size(), size_t(d.TotalRows()));
            // The records point at the dungeon's own row storage rather than at a separate array.
            EXPECT_EQ(records.rooms.data(), &d.Row(0));
            for (int32_t f = 0; f < d.FloorCount(); ++f)
                CheckFloor(d, f, kind, floors);
            if (one && floors > 1) {
                EXPECT_LT(d.GoalRoomOf(0), kNoRoom); // kinds 8 and 9 keep their goal
            }
            // Only the room the party stands in is alive.
            int32_t alive = 0;
            // Counts live room instances over every play floor and room slot; only (0, 0) may
            // exist.
            for (int32_t f = 0; f < kPlayFloors; ++f)
                for (int32_t r = 0; r < kPlayRoomsPerFloor; ++r)
                    alive += d.RoomInstance(f, r) ? 1 : 0;
            EXPECT_EQ(alive, 1);
            EXPECT_TRUE(d.RoomInstance(0, 0));
        }
}

TEST_F(GeneratedRoad, StatueRoomIsAMediumDeadEndOfTheLastFloor)
{
    // Some seeds place no statue room, which is reported as a negative index. More than 20 of the
    // 30 seeds must place one.
    int32_t found = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedAreaRandom(seed * 104729u);
        CDungeonArea d(GeneratedSetup(0, 2, 8));
        d.Build();
        if (d.StatueRoom() < 0)
            continue;
        ++found;
        EXPECT_EQ(d.StatueFloor(), 1);
        const DungeonRoomRow* row = d.FindRow(1, d.StatueRoom());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->w[4], 14);
        EXPECT_EQ(row->w[5], 1);
        // The whole pattern has one bit set, so the room has a single door and no flag bits.
        EXPECT_EQ(__builtin_popcount(unsigned(row->w[9])), 1);
        EXPECT_STREQ(d.Model(1, d.StatueRoom()).node, "ANM_sd1m0n90");
    }
    EXPECT_GT(found, 20);
}

TEST_F(GeneratedRoad, RoomCountRuleTurnsFifteenAndMoreIntoTwelve)
{
    // With a budget of 11 the count is 11 + the first draw of the build, 15 becoming 12.
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedAreaRandom(seed);
        // Seeding again with the same value makes the build's first draw equal this one.
        const int32_t draw = int32_t(AreaRandom(5));
        SeedAreaRandom(seed);
        CDungeonArea d(GeneratedSetup(1, 1, 11));
        d.Build();
        // The ternary applies to the whole sum. For example, draw 4 gives 11 + 4 = 15, which
        // becomes 12, while draw 2 gives 13.
        const int32_t expected = 11 + draw >= 15 ? 12 : 11 + draw;
        EXPECT_EQ(d.RoomCountOf(0), expected) << "seed " << seed;
        seen.insert(draw);
    }
    // All five possible draws must appear across the 40 seeds, so both branches of the rule get
    // exercised.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(GeneratedRoad, SameSeedGivesTheSameDungeon)
{
    // Each kind is built twice from the same seed. The digests, which include the generator state
    // after the build, must match.
    for (int32_t kind : { 0, 3, 8, 10 }) {
        SeedAreaRandom(4242);
        CDungeonArea a(GeneratedSetup(kind, 4, 6));
        a.Build();
        const uint64_t da = Digest(a);
        SeedAreaRandom(4242);
        CDungeonArea b(GeneratedSetup(kind, 4, 6));
        b.Build();
        EXPECT_EQ(Digest(b), da) << "kind " << kind;
    }
}

// Locks the draw order: any change to what the build draws, or in which order, moves these. Each
// locked build also passes the floor checks, so a digest never locks in a broken dungeon.
TEST_F(GeneratedRoad, GoldenDigests)
{
    struct Case {
        int32_t kind;
        uint32_t seed;
        uint64_t digest;
    };
    const Case cases[] = {
        { 0, 1, 0x9f81cf624831ae6dull },
        { 0, 77, 0x6d115afb96c3c475ull },
        { 0, 2024, 0x6c126261ebd03efaull },
        { 1, 2, 0x5fc9ebbf98f7043ull },
        { 1, 31, 0x2e2ca7a963ccb661ull },
        { 1, 4096, 0x82956177a38d97dcull },
        { 2, 3, 0x3d219e3586a48108ull },
        { 2, 58, 0x2830403d3da6658bull },
        { 2, 9001, 0x5c1da42c2f7149fbull },
        { 3, 5, 0x7eeca32ddc441a2full },
        { 3, 17, 0xe2d63ab9875922f8ull },
        { 3, 640, 0xc393381244c12e80ull },
        { 4, 4, 0x331a0e75cbc617b1ull },
        { 4, 99, 0xee2c2b0cb32b23a6ull },
        { 4, 31337, 0x5d7cd44c0d84385full },
        { 5, 6, 0x3046e4a8490e7c8full },
        { 5, 123, 0x3b68f04dfb8ef97aull },
        { 5, 7777, 0x78f77004e7540091ull },
        { 6, 7, 0x396975f588b105e1ull },
        { 6, 256, 0x55ded483ff80a655ull },
        { 6, 65535, 0xe3b14e3c6745e4d7ull },
        { 7, 8, 0x349dacfb30c36f6dull },
        { 7, 311, 0x4fdffa08b2be38e0ull },
        { 7, 100000, 0x25b81ca0ab790b31ull },
        { 8, 9, 0xa0e62a16d538acdeull },
        { 8, 42, 0x5cd4a0fbff222746ull },
        { 8, 1000, 0x38f446ab4fc18149ull },
        { 9, 10, 0xe69c624776d2c3d3ull },
        { 9, 500, 0x6965837899d5efedull },
        { 9, 54321, 0xbbc09bf8e97a843aull },
        { 10, 12345, 0x8e55fd85594b5624ull },
        { 10, 11, 0x173ab0d80464336ull },
        { 10, 999, 0x8acf34e5b60a5aa1ull },
        { 11, 13, 0x27ec9ca643eba7e2ull },
        { 11, 777, 0x8a28ca15f57f4586ull },
        { 11, 2718281, 0x8aaa6986e3202b37ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " seed " + std::to_string(c.seed));
        SeedAreaRandom(c.seed);
        CDungeonArea d(GeneratedSetup(c.kind, 3, 5));
        d.Build();
        const uint64_t got = Digest(d);
        // On a mismatch the new digest is printed in hex, ready to be copied into the table.
        EXPECT_EQ(got, c.digest) << "digest 0x" << std::hex << got;
        const bool one = c.kind == 8 || c.kind == 9;
        ASSERT_EQ(d.FloorCount(), one ? 1 : 3);
        for (int32_t f = 0; f < d.FloorCount(); ++f)
            CheckFloor(d, f, c.kind, 3);
    }
}

} // namespace
} // namespace playdungeon_test

// Dungeons inside worlds: generation from the world's seeds, the world block and the digests.
#include <gtest/gtest.h>

#include <map>

#include "DungeonTestSupport.h"
#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "platform/CRand.h"

TEST(WorldDungeons, WorldsBuildPlayableDungeonsOfTheirKinds)
{
    CAreaData area;
    area.Reset();
    for (int32_t id = 0; id < 60; ++id) {
        // The second id is 7 * id mod 50; id 9 gives 63 % 50 = 13.
        CWorldData* w = area.AddWorld(id, 7 * id % 50, 3);
        SCOPED_TRACE(testing::Message() << "ids " << id);
        ASSERT_NE(w->Dungeon1(), nullptr);
        EXPECT_EQ(w->Dungeon1()->Kind(), w->DungeonKind1());
        EXPECT_EQ(w->Dungeon1()->RoomBudget(), w->RoomBudget());
        // Field type 4 worlds have no field and two dungeons: a one-floor kind 8 and a kind 2 with
        // the world's floor count.
        if (w->Settings().fieldType == 4) {
            EXPECT_EQ(w->Field(), nullptr);
            EXPECT_EQ(w->Dungeon1()->Kind(), 8);
            EXPECT_EQ(w->Dungeon1()->FloorCount(), 1);
            ASSERT_NE(w->Dungeon2(), nullptr);
            EXPECT_EQ(w->Dungeon2()->Kind(), 2);
            EXPECT_EQ(w->Dungeon2()->FloorCount(), w->FloorCount());
            EXPECT_TRUE(w->Dungeon2()->IsPlayable());
        } else {
            EXPECT_EQ(w->Dungeon2(), nullptr);
            EXPECT_EQ(w->Dungeon1()->FloorCount(), w->FloorCount());
        }
        EXPECT_TRUE(w->Dungeon1()->IsPlayable());
        EXPECT_TRUE(w->IsPlayable());
        int32_t index = -1;
        // The second dungeon, where there is one, also maps back to its world's index, equal to
        // the id added.
        ASSERT_TRUE(area.FindWorldByDungeon(w->Dungeon2() ? w->Dungeon2() : w->Dungeon1(), &index));
        EXPECT_EQ(index, id);
    }
    // A layout no world owns is not found, with a null index pointer.
    CDungeonLayout stranger(nullptr);
    EXPECT_FALSE(area.FindWorldByDungeon(&stranger, nullptr));
}

TEST(WorldDungeons, GoldenDungeonsOfEveryKindTheWorldsMake)
{
    // The first world (ids (900 + i, 900 + 7i mod 97, 901 + 13i mod 89), no word overrides) of each dungeon kind, and its digest.
    const std::map<int32_t, uint64_t> golden = {
        {0, 2301467839182621843ull},  {1, 8096402404880256466ull}, {2, 12255816232995763455ull},
        {3, 7647930293831042060ull},  {8, 11780489753491990724ull}, {10, 15621199465060806938ull},
    };
    std::map<int32_t, uint64_t> found;
    CAreaData area;
    area.Reset();
    // Scan up to 2000 id triples until each golden kind is seen; i = 1 gives (901, 907, 914).
    for (int32_t i = 0; i < 2000 && found.size() < golden.size(); ++i) {
        const int32_t id1 = 900 + i, id2 = 900 + 7 * i % 97, id3 = 901 + 13 * i % 89;
        CWorldData world(&area);
        world.Generate(id1, id2, id3);
        const int32_t kind = world.Dungeon1()->Kind();
        // Only the first world of each kind is digested.
        if (found.count(kind))
            continue;
        found[kind] = FullDigest(*world.Dungeon1());
        // Generating again from the same ids gives the same rooms.
        CWorldData again(&area);
        again.Generate(id1, id2, id3);
        EXPECT_EQ(FullDigest(*again.Dungeon1()), found[kind]);
    }
    // Every golden kind must turn up within the 2000 tries.
    ASSERT_EQ(found.size(), golden.size());
    for (const auto& [kind, digest] : golden)
        EXPECT_EQ(found[kind], digest) << "kind " << kind;
}

TEST(WorldDungeons, WorldBlocksCarryTheirDungeons)
{
    ScopedRoomFiles files(&DataSetRoomFiles());
    CAreaData area;
    area.Reset();
    plat::srand(3);
    for (int32_t id : {4, 11, 25, 38}) {
        CWorldData* w = area.AddWorld(id, 1, 2);
        ByteWriter out;
        // Write returns 1 on success; the read must consume every byte.
        ASSERT_EQ(w->Write(out), 1);
        CWorldData r(&area);
        ByteReader in(out.Bytes());
        ASSERT_EQ(r.Read(in), 1);
        EXPECT_EQ(in.Remaining(), 0u);
        ASSERT_NE(r.Dungeon1(), nullptr);
        EXPECT_EQ(FullDigest(*r.Dungeon1()), FullDigest(*w->Dungeon1()));
        EXPECT_EQ(r.Dungeon2() != nullptr, w->Dungeon2() != nullptr);
        ByteWriter again;
        r.Write(again);
        // Writing the read world again gives the same bytes.
        EXPECT_EQ(again.Bytes(), out.Bytes());
        EXPECT_FALSE(r.IsContentChanged());
        // An edit of a room shows as a content change.
        CDungeonRoom* room = r.Dungeon1()->Floor(0)->Rooms().back();
        room->AddObject(new CRoomObject);
        EXPECT_TRUE(r.IsContentChanged());

        // A dungeon block the world cannot hold fails the world.
        std::vector<uint8_t> bad = out.Bytes();
        // Dropping the last byte makes the whole world read return 0.
        bad.pop_back();
        CWorldData cut(&area);
        ByteReader cutIn(bad);
        EXPECT_EQ(cut.Read(cutIn), 0);
    }
}

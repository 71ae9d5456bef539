// The demo area of the data set: both dungeons of every world build from their client tables with
// the built room sets, every room of a plain variant with its model.
#include <gtest/gtest.h>

#include "RoomSetData.h"
#include "area/AreaData.h"
#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonLayout.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "areactl/AreaCtrlDoubles.h"
#include "model/ModelInstance.h"
#include "support/BuildPaths.h"

namespace {

TEST(DemoAreaDungeons, EveryWorldsDungeonsBuildWithTheirModels)
{
    // There is no fixture here, so the room sets are loaded and freed inside the test.
    ASSERT_TRUE(LoadRoomSetsFromPack(RoomSetNames()));
    areactl_test::FakeGame game;
    g_pAreaGameServices = &game;
    // The save folder points at the build's template so that slot 0 loads the demo area;
    // afterwards it goes back to the plain save folder.
    SetSaveDirectory(std::string(BinaryDir()) + "/run-template/save");
    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
    SetSaveDirectory("save");
    int32_t built = 0;
    for (CWorldData* w : area.Worlds())
        for (int32_t index = 0; index < 2; ++index) {
            CDungeonLayout* layout = index == 0 ? w->Dungeon1() : w->Dungeon2();
            if (!layout)
                continue;
            SCOPED_TRACE("world " + std::to_string(w->Id1()) + " dungeon " + std::to_string(index));
            DungeonAreaSetup s;
            s.index = index;
            s.kind = layout->Kind();
            s.floorCount = layout->FloorCount();
            s.roomBudget = w->RoomBudget();
            s.areaNumber = 19;
            s.world = w;
            s.layout = layout;
            // Each dungeon is seeded with its own seed: the first with DungeonSeed1, the second
            // with DungeonSeed2.
            SeedAreaRandom(index == 0 ? w->DungeonSeed1() : w->DungeonSeed2());
            CDungeonArea d(s);
            d.Build();
            ASSERT_TRUE(d.IsWorldRoad());
            EXPECT_EQ(d.TotalRows(), int32_t(d.ClientTables()->rooms.size()));
            for (const DungeonRoomRow& r : d.ClientTables()->rooms)
                if (r.w[4] < 12) {
                    EXPECT_TRUE(d.Model(r.w[0], r.w[1]).hasModel) << r.w[0] << "/" << r.w[1];
                }
            // Room 0 of floor 0 must be alive after the build.
            EXPECT_TRUE(d.RoomInstance(0, 0));
            ++built;
        }
    // At least twelve dungeons must have been built across all worlds.
    EXPECT_GE(built, 12);
    g_pAreaGameServices = nullptr;
    FreeRoomSets();
}

} // namespace

// The area controller plays every dungeon kind it makes, from both room-set lists, with the built
// room sets: enter, go down a floor, come back up, leave.
#include <gtest/gtest.h>

#include <set>

#include "RoomSetData.h"
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaDefinition.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "area/DungeonArea.h"
#include "areactl/AreaCtrlDoubles.h"
#include "loader/LoadList.h"

namespace {

// Loads the room sets once for the whole suite. Each test gets an empty area store, the fake game
// as area services, the area builders and a fresh controller, and TearDown undoes these in reverse
// order.
class ControllerPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadRoomSetsFromPack(RoomSetNames())); }
    static void TearDownTestSuite() { FreeRoomSets(); }

    void SetUp() override
    {
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        g_pAreaGameServices = &game;
        InstallAreaBuilders();
        // Made last, after the services and builders are installed.
        ctrl = std::make_unique<CAreaCtrl>();
    }
    void TearDown() override
    {
        // The controller goes first, before the builders and services are taken away.
        ctrl.reset();
        RemoveAreaBuilders();
        g_pAreaGameServices = nullptr;
        GetAreaStore()->ReleaseAreas();
        ResetLoadList();
    }

    // Replaces the current area's words with three. Only the first carries the given field type;
    // the other two hold kKeepValue.
    void UseFieldType(int32_t type)
    {
        CAreaWordData& words = GetAreaStore()->GetArea()->Words();
        words.Clear();
        AreaWord first;
        first.id = 1;
        first.sortValue = 1;
        first.text = "a";
        first.fieldType = type;
        AreaWord second = first, third = first;
        second.id = 2, second.sortValue = 2, second.text = "b", second.fieldType = kKeepValue;
        third.id = 3, third.sortValue = 3, third.text = "c", third.fieldType = kKeepValue;
        words.AddWord(0, new AreaWord(first));
        words.AddWord(1, new AreaWord(second));
        words.AddWord(2, new AreaWord(third));
    }

    // One area change as the flow makes it; the models are already loaded.
    void Step()
    {
        // The party's kind is read once and used both to load the models and to enter the area.
        // The load list is emptied after leaving and again after loading, so each stage starts
        // with nothing queued.
        const int32_t kind = game.party.kind;
        ctrl->LeaveArea(false);
        ResetLoadList();
        ctrl->LoadAreaModels(kind);
        ResetLoadList();
        ctrl->EnterArea(kind);
        ctrl->SetViewCentre(0, 0);
        ctrl->StartArea();
        ctrl->changeState = 0;
    }

    // Null when there is no current dungeon or when it is not a CDungeonArea.
    CDungeonArea* Dungeon() const { return dynamic_cast<CDungeonArea*>(ctrl->GetCurrentDungeon()); }

    // Exactly the room the party stands in is alive, and the entry position lies on the map.
    void CheckShown()
    {
        CDungeonArea* d = Dungeon();
        ASSERT_TRUE(d);
        int32_t alive = 0;
        for (int32_t f = 0; f < kPlayFloors; ++f)
            for (int32_t r = 0; r < kPlayRoomsPerFloor; ++r)
                if (d->RoomInstance(f, r))
                    ++alive;
        EXPECT_EQ(alive, 1);
        const AreaPos e = ctrl->GetEntryPosition();
        // Both coordinates must lie strictly between 0 and 60000.
        EXPECT_TRUE(e.v[0] > 0 && e.v[0] < 60000 && e.v[1] > 0 && e.v[1] < 60000) << e.v[0] << "," << e.v[1];
    }

    areactl_test::FakeGame game;
    std::unique_ptr<CAreaCtrl> ctrl;
};

TEST_F(ControllerPlay, EveryKindIsEnteredPlayedDownAndUpAndLeft)
{
    std::set<std::pair<int32_t, int32_t>> played; // kind, list
    // A definition with variant 3 at the world gives the second dungeon kind of each type.
    AreaDefinition variant;
    variant.word[kDefVariant] = 3;
    for (int32_t w : { kDefSpawnClass, kDefOffset1, kDefOffset2, kDefFieldType, kDefSubKind })
        variant.word[w] = kKeepValue;
    // Two variant choices, two last-town values and twelve field types give 48 runs.
    for (bool withVariant : { false, true })
        for (int32_t lastTown : { -1, 1 })
            for (int32_t type = 0; type < 12; ++type) {
                SCOPED_TRACE("type " + std::to_string(type) + " last town " + std::to_string(lastTown)
                    + " variant " + std::to_string(withVariant));
                UseFieldType(type);
                game.paramsAt.clear();
                // The definition is placed at the same world position that EnterWorld uses just
                // below.
                if (withVariant)
                    game.paramsAt[{ 1, 2, 3 }] = variant;
                game.party.lastTown = lastTown;
                ctrl->EnterWorld(1, 2, 3);
                Step();
                // Moves the party toward the dungeon; the Step that follows builds it and enters
                // it.
                game.ChangeAreaByKind(2, 0);
                Step();
                CDungeonArea* d = Dungeon();
                ASSERT_TRUE(d) << "no dungeon built";
                // Each run records which kind and which room-set list it landed on, for the totals
                // at the end.
                played.insert({ ctrl->GetDungeonKind(), ctrl->GetAltRoomSetFlag() });
                CheckShown();
                const int32_t goal = d->GoalRoomOf(0);
                // This runs only when floor 0 has a goal room. Its exit leads to the next floor,
                // and the exit at that floor's start position leads back.
                if (goal < kNoRoom) {
                    ctrl->HandleExitRequest(d->GoalPos(0));
                    Step();
                    CheckShown();
                    CDungeonArea* below = Dungeon();
                    ASSERT_TRUE(below);
                    const int32_t floor = below->CurrentFloor();
                    ctrl->HandleExitRequest(below->StartPos(floor));
                    Step();
                    CheckShown();
                }
                // A type-4 world has no field: its dungeons lead only into each other.
                if (ctrl->GetWorldType() != 4) {
                    ctrl->LeaveDungeon();
                    Step();
                    // Leaving the dungeon returns the party to kind 1, with no dungeon current.
                    EXPECT_EQ(game.party.kind, 1);
                    EXPECT_EQ(ctrl->GetCurrentDungeon(), nullptr);
                }
                ctrl->LeaveArea(true);
            }
    // Both lists of room sets are played.
    std::set<int32_t> lists;
    for (const auto& p : played)
        lists.insert(p.second);
    // Across all 48 runs, both room-set lists and twelve distinct dungeon kinds must have come up.
    EXPECT_EQ(lists.size(), 2u);
    std::set<int32_t> kinds;
    for (const auto& p : played)
        kinds.insert(p.first);
    EXPECT_EQ(kinds.size(), 12u);
}

} // namespace

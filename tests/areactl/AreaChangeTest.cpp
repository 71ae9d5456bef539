// Runs of the area change as the game's flow makes it, with the recording builders.
#include <gtest/gtest.h>

#include <string>

#include "AreaCtrlFixture.h"
#include "area/WorldData.h"
#include "platform/Log.h"

namespace areactl_test {
namespace {

// Drives the controller through one change at a time, as the game's flow does. A test asks for a
// move, Step carries it out and returns that change's log, and Play sets the state back to play.
class AreaChangeRun : public AreaCtrlTest {
protected:
    // One area change: release, queue, build, centre the view, start.
    Log Step()
    {
        // The kind is read before the release; FakeGame already stored the destination kind when
        // the move was requested, so the models and the build are for the new area.
        const int32_t kind = game.party.kind;
        ctrl->LeaveArea(false);
        // Holds for every change, including floor and room moves, which leave changeState
        // untouched in FakeGame.
        EXPECT_EQ(ctrl->changeState, 1);
        ResetLoadList();
        ctrl->LoadAreaModels(kind);
        built = ctrl->EnterArea(kind);
        ctrl->SetViewCentre(0, 0);
        ctrl->StartArea();
        // Entries logged by HandleExitRequest since the last Step are returned here too, because
        // nothing drains the log in between.
        return builders.Take();
    }
    // Step expects a release from state 1, and each test calls this after checking a change that
    // ended at 2.
    void Play() { ctrl->changeState = 0; }  // the flow resumes play

    std::string Where() const { return Loc(ctrl->GetLocation()); }
    // The seed is printed in decimal so that it matches the "build seed" lines the recording
    // builders write from the generator state.
    std::string Seed(int32_t i) const { return std::to_string(ctrl->GetSeed(i)); }

    // EnterArea's result for the latest Step, or nullptr when the builder for that kind made
    // nothing.
    IAreaBuilt* built = nullptr;
};

// Expected world bounds for each kind: town and stage are centred on the origin, with widths of
// 48000 and 96000, while field and dungeon start at the origin, with sizes of 48000 and 60000.
const WorldRect kTownRect{-24000, -24000, 24000, 24000};
const WorldRect kFieldRect{0, 0, 48000, 48000};
const WorldRect kStageRect{-48000, -48000, 48000, 48000};
const WorldRect kDungeonRect{0, 0, 60000, 60000};
// A default position, expected as the entry of a field.
const AreaPos kZero{};

TEST_F(AreaChangeRun, TownFieldDungeonFloorsFieldStageTown)
{
    UseFieldType(0);
    // The move becomes ChangeArea(0,1,-1,-1,-1,-1), so the location is (0,1,-1,-1).
    game.ChangeAreaByKind(0, 1);
    EXPECT_EQ(Step(), (Log{"make town 1 at (0,1,-1,-1)"}));
    EXPECT_EQ(Where(), "(0,1,-1,-1)");
    EXPECT_EQ(ctrl->GetWorldRect(), kTownRect);
    EXPECT_EQ(ctrl->changeState, 2) << "a town spawns nothing but is started: the town step waits for state 2";
    EXPECT_EQ(built, ctrl->GetTownStage());
    EXPECT_EQ(game.newAreaFlags, 1);
    Play();

    ctrl->EnterWorld(1, 2, 3);
    // The -2 keeps town 1 stored, field becomes 0, and dungeon, floor and room become -1.
    EXPECT_EQ(game.moves.back(), "ChangeArea(1,-2,0,-1,-1,-1)");
    EXPECT_EQ(Step(), (Log{"delete town 1", "make field at (1,0,-1,-1)", "field selector 2",
                           "field build seed " + Seed(0), "field populate default", "field view 0,0",
                           "field fountain", "field default portals", "field entrances"}));
    EXPECT_EQ(Where(), "(1,0,-1,-1)");
    EXPECT_EQ(ctrl->GetWorldRect(), kFieldRect);
    EXPECT_EQ(ctrl->GetEntryPosition(), kZero);
    EXPECT_EQ(ctrl->changeState, 2);
    EXPECT_EQ(game.pendingMessages.back(), std::make_pair(0x7019, 366));
    // One clear for the town and one for the field.
    EXPECT_EQ(game.announcementClears, 2) << "cleared on every change of kind";
    EXPECT_EQ(game.newAreaFlags, 2);
    EXPECT_FALSE(ctrl->IsStageShown());
    Play();

    // The field's exit leads into dungeon 0.
    ctrl->HandleExitRequest({{5, 5, 0, 0}});
    // Dungeon 0 at floor 0, room 0; the -2 values keep town and field as they were.
    EXPECT_EQ(game.moves.back(), "ChangeArea(2,-2,-2,0,0,0)");
    EXPECT_EQ(Step(), (Log{"delete field", "make dungeon 0 at (2,0,0,0)", "dungeon 0 build seed " + Seed(1),
                           "dungeon 0 chests", "dungeon 0 circles", "dungeon 0 idols", "dungeon 0 breakables"}));
    EXPECT_EQ(Where(), "(2,0,0,0)");
    EXPECT_EQ(ctrl->GetWorldRect(), kDungeonRect);
    // RecordingDungeon's entry for index 0 is x = 100 * (0 + 1) = 100.
    EXPECT_EQ(ctrl->GetEntryPosition(), (AreaPos{{100, 200, 0, 1}}));
    EXPECT_EQ(ctrl->GetStarted(1), 1);
    // ComputeDungeonValue returns 500 plus index 0.
    EXPECT_EQ(ctrl->dungeonValue, 500);
    EXPECT_EQ(ctrl->changeState, 2);
    // The same dungeon object serves every floor below, so its exits can be scripted directly.
    RecordingDungeon* dungeon = builders.lastDungeon;
    Play();

    // Floors 1 and 2: the dungeon stays, its content is not spawned again.
    for (int32_t floor = 1; floor <= 2; ++floor) {
        // An exit result of -1 moves one floor down, and the log shows only breakables being
        // placed again.
        dungeon->exits = {-1};
        ctrl->HandleExitRequest({{9, 9, 0, 0}});
        EXPECT_EQ(dungeon->lastEntry, (AreaPos{{100, 200, 0, 1}}));
        EXPECT_EQ(dungeon->lastAt, (AreaPos{{9, 9, 0, 0}}));
        EXPECT_EQ(Step(), (Log{"dungeon 0 breakables"}));
        EXPECT_EQ(Where(), "(2,0," + std::to_string(floor) + ",0)");
        Play();
    }
    // Up from floor 2 to the goal room of floor 1, then a room of the same floor.
    dungeon->floor = 2;
    dungeon->exits = {15};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(Step(), (Log{"dungeon 0 breakables"}));
    EXPECT_EQ(Where(), "(2,0,1,11)");
    // The first request gets 3, a room-only move, and the second gets -100.
    dungeon->exits = {3, -100};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(game.moves.back(), "ChangeArea(-2,-2,-2,-2,-2,3)");
    const size_t moves = game.moves.size();
    ctrl->HandleExitRequest({});
    EXPECT_EQ(game.moves.size(), moves) << "-100 asks for nothing";
    Step();
    EXPECT_EQ(Where(), "(2,0,1,3)");
    Play();
    // Floor 0's way up leaves for the field, which is built again from the same seed.
    game.ChangeArea(-2, -2, -2, -2, 0, 0);
    Step();
    dungeon->exits = {15};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(game.moves.back(), "ChangeArea(1,-2,0,-1,-1,-1)");
    EXPECT_EQ(Step(), (Log{"dungeon 0 delete", "make field at (1,0,-1,-1)", "field selector 2",
                           "field build seed " + Seed(0), "field populate default", "field view 0,0",
                           "field fountain", "field default portals", "field entrances"}));
    // Leaving the dungeon clears its started flag.
    EXPECT_EQ(ctrl->GetStarted(1), 0);
    Play();

    // Stage 16 (a stage through its event group's definition): its exits alternate the room.
    AreaDefinition stage16;
    // FakeGame returns this definition for any code while paramsHere points at it.
    stage16.word[kDefNumber] = 16;
    stage16.word[kDefStage] = 1;
    game.paramsHere = &stage16;
    game.ChangeAreaByKind(1, 16);
    const size_t messages = game.pendingMessages.size();
    EXPECT_EQ(Step(), (Log{"delete field", "make stage 16 at (1,16,-1,-1)"}));
    EXPECT_EQ(game.pendingMessages.size(), messages) << "a stage field sets no pending message";
    EXPECT_TRUE(ctrl->IsStageShown());
    EXPECT_EQ(ctrl->GetWorldRect(), kStageRect);
    EXPECT_EQ(ctrl->changeState, 2);
    // The generator is left at the field seed, since no stage double draws from it.
    EXPECT_EQ(GetAreaRandomState(), ctrl->GetSeed(0));
    Play();
    // The switch line is logged during HandleExitRequest, and because the log is drained only in
    // Step, that Step returns it.
    for (int32_t room : {1, 0, 1}) {
        ctrl->HandleExitRequest({});
        EXPECT_EQ(builders.log.back(), "stage state " + std::to_string(room));
        EXPECT_EQ(Step(), (Log{"stage state " + std::to_string(room)}));
        EXPECT_EQ(Where(), "(1,16,-1," + std::to_string(room) + ")");
        Play();
    }
    game.paramsHere = nullptr;

    // A town forgets the world.
    game.ChangeAreaByKind(0, 2);
    EXPECT_EQ(Step(), (Log{"delete stage 16", "make town 2 at (0,2,-1,-1)"}));
    // No world remains, and only the town 2 object is still alive.
    EXPECT_EQ(ctrl->GetWordId(0), -1);
    EXPECT_EQ(ctrl->GetCurrentWorld(), nullptr);
    EXPECT_EQ(builders.lives.made - builders.lives.deleted, 1);
}

TEST_F(AreaChangeRun, AWorldRecordPopulatesFromTheWorld)
{
    UseFieldType(0);
    // With a world added, EnterWorld lands in field 19, which is populated from the world and gets
    // its layout's portals.
    CWorldData* world = Area().AddWorld(1, 2, 3);
    ASSERT_TRUE(world && world->IsPlayable());
    ctrl->EnterWorld(1, 2, 3);
    EXPECT_EQ(Step(), (Log{"make field at (1,19,-1,-1)", "field selector 2", "field build seed " + Seed(0),
                           "field populate world", "field view 0,0", "field fountain", "field layout portals",
                           "field entrances"}));
    ctrl->HandleExitRequest({});
    EXPECT_EQ(Step(), (Log{"delete field", "make dungeon 0 at (2,0,0,0)", "dungeon 0 build seed " + Seed(1),
                           "dungeon 0 world objects", "dungeon 0 world circles", "dungeon 0 world idol",
                           "dungeon 0 world breakables"}));
    EXPECT_EQ(ctrl->GetDefinitionVariant(), 2);
    // The special exit result -255.
    builders.lastDungeon->exits = {-255};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(game.moves.back(), "ChangeArea(1,-2,13,-1,-1,-1)") << "area 19's special exit leads to area 13";
    // Area 13 is a multi stage: the clients get its notice.
    EXPECT_EQ(Step(), (Log{"dungeon 0 delete", "make stage 13 at (1,13,-1,-1)"}));
    EXPECT_EQ(game.pendingMessages.back(), std::make_pair(0x7022, 486));
}

TEST_F(AreaChangeRun, TypeFourTripIntoDungeonOneAndBack)
{
    // In a type-4 world, EnterWorld goes straight into dungeon 0 without making a field.
    UseFieldType(4);
    ctrl->EnterWorld(1, 2, 3);
    EXPECT_EQ(game.moves.back(), "ChangeArea(2,-2,-2,0,0,0)");
    EXPECT_EQ(Step(), (Log{"make dungeon 0 at (2,0,0,0)", "dungeon 0 build seed " + Seed(1), "dungeon 0 chests",
                           "dungeon 0 circles", "dungeon 0 idols", "dungeon 0 breakables"}));
    // Saved so that the rebuild further down can be compared against the state it started from.
    const uint32_t afterBuild = GetAreaRandomState();
    // A room-only move to room 4, the room that is remembered for the return from dungeon 1.
    game.ChangeArea(-2, -2, -2, -2, -2, 4);
    Step();
    builders.lastDungeon->exits = {-1};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(ctrl->GetTwoDungeonReturnRoom(), 4);
    EXPECT_EQ(ctrl->GetStarted(1), 0);
    EXPECT_EQ(game.moves.back(), "ChangeArea(2,-2,-2,1,0,0)");
    EXPECT_EQ(Step(), (Log{"dungeon 0 delete", "make dungeon 1 at (2,1,0,0)", "dungeon 1 build seed " + Seed(2),
                           "dungeon 1 chests", "dungeon 1 circles", "dungeon 1 idols", "dungeon 1 breakables"}));
    // Entry for index 1 is x = 100 * (1 + 1) = 200.
    EXPECT_EQ(ctrl->GetEntryPosition(), (AreaPos{{200, 200, 0, 1}}));

    // Floor 0's way up in dungeon 1 returns to dungeon 0 at the saved room, never to a field.
    builders.lastDungeon->exits = {15};
    ctrl->HandleExitRequest({});
    EXPECT_EQ(game.moves.back(), "ChangeArea(2,-2,-2,0,0,4)");
    EXPECT_EQ(ctrl->GetStarted(2), 0);
    // Moves the generator, so the check below shows the rebuild reseeded it from Seed(1) and undid
    // the draws made by release rooms and show.
    AreaRandom(3);  // whatever ran in between
    EXPECT_EQ(Step(), (Log{"dungeon 1 delete", "make dungeon 0 at (2,0,0,4)", "dungeon 0 build seed " + Seed(1),
                           "dungeon 0 release rooms", "dungeon 0 show 0/4", "dungeon 0 chests", "dungeon 0 circles",
                           "dungeon 0 idols", "dungeon 0 breakables"}));
    EXPECT_EQ(GetAreaRandomState(), afterBuild) << "the generator stands where the rebuild left it";
    EXPECT_EQ(GetAreaRandomCalls(), 0u);
    // GetGoalPosition(0): (7000, 8000 + 0, 0, 3).
    EXPECT_EQ(ctrl->GetEntryPosition(), (AreaPos{{7000, 8000, 0, 3}}));
    EXPECT_EQ(ctrl->GetTwoDungeonReturnFlag(), 1);

    // Leaving dungeon 0 of a type-4 world asks for nothing; from dungeon 1 it goes back.
    const size_t moves = game.moves.size();
    ctrl->LeaveDungeon();
    EXPECT_EQ(game.moves.size(), moves);
    game.ChangeArea(2, -2, -2, 1, 0, 0);
    Step();
    EXPECT_EQ(ctrl->GetTwoDungeonReturnFlag(), 0);
    ctrl->LeaveDungeon();
    EXPECT_EQ(game.moves.back(), "ChangeArea(2,-2,-2,0,0,4)");
}

TEST_F(AreaChangeRun, AKindWithoutABuilderBuildsNothingAndSaysSo)
{
    std::vector<std::string> lines;
    // Each log line is collected so that exactly one report per missing builder can be counted.
    plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    builders.makeTowns = builders.makeFields = builders.makeDungeons = false;
    UseFieldType(0);
    game.ChangeAreaByKind(0, 0);
    Step();
    EXPECT_EQ(built, nullptr);
    ctrl->EnterWorld(1, 2, 3);
    Step();
    EXPECT_EQ(built, nullptr);
    ctrl->HandleExitRequest({});
    Step();
    EXPECT_EQ(built, nullptr);
    EXPECT_EQ(ctrl->changeState, 2);
    // With no field, the terrain height is 0.
    EXPECT_EQ(ctrl->GetTerrainHeight(1, 1), 0.0f);
    game.ChangeAreaByKind(0, 7);  // no such town: nothing to build, nothing logged
    Step();
    // Reset before lines goes out of scope, since the sink holds a reference to it.
    plat::SetLogSink(nullptr);
    // One line each for the town, the field and the dungeon that had no builder.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("town stage 0"), std::string::npos);
    EXPECT_NE(lines[1].find("field area 0"), std::string::npos);
    EXPECT_NE(lines[2].find("dungeon 0"), std::string::npos);
    EXPECT_EQ(builders.lives.made, 0);
}

TEST_F(AreaChangeRun, ShutdownDeletesEverythingOnce)
{
    UseFieldType(4);
    ctrl->EnterWorld(1, 2, 3);
    Step();
    AreaDefinition stage16;
    stage16.word[kDefNumber] = 16;
    stage16.word[kDefStage] = 1;
    game.paramsHere = &stage16;
    game.ChangeAreaByKind(1, 16);
    Step();
    game.paramsHere = nullptr;
    // Area 16's stage outlives its own exits, also into the world's field; a town releases it.
    game.ChangeAreaByKind(1, 0);
    EXPECT_EQ(Step(), (Log{"make field at (1,0,-1,-1)", "field selector 2", "field build seed " + Seed(0),
                           "field populate default", "field view 0,0", "field fountain", "field default portals",
                           "field entrances"}));
    EXPECT_NE(ctrl->GetStageObject(), nullptr);
    game.ChangeAreaByKind(0, 3);
    // The town deletes the field first and then the stage.
    EXPECT_EQ(Step(), (Log{"delete field", "delete stage 16", "make town 3 at (0,3,-1,-1)"}));
    game.ChangeAreaByKind(1, 16);
    game.paramsHere = &stage16;
    Step();
    game.paramsHere = nullptr;
    ShutdownAreaCtrl();
    // Every object made has been destroyed, and a repeated deletion would have failed the
    // destructor's erase check.
    EXPECT_TRUE(builders.lives.alive.empty());
    EXPECT_EQ(ctrl->GetStageObject(), nullptr);
    ShutdownAreaCtrl();  // nothing left to delete twice
    EXPECT_EQ(builders.lives.made, builders.lives.deleted);
}

} // namespace
} // namespace areactl_test

// The area mode controller's tables: moves of the party, the mode queue, the battle display and the
// experience carried home.
#include "GameFixture.h"
#include "QuietMessageSender.h"

#include <string>
#include <vector>

#include "area/AreaData.h"
#include "game/MessageSender.h"
#include "game/flow/MotherTask.h"
#include "game/players/ViewPlayer.h"

namespace game_test {
namespace {

// Stands in as the global message sender during the battle test and records each broadcast code
// with the test's current frame. The EXPECT on family fails the test if any other family is
// broadcast.
class BattleSender : public QuietMessageSender {
public:
    std::vector<int> sent; // code per broadcast, with the frame it went in
    // The test loop sets this before each UpdateBattleState call, so frames[i] is the frame in
    // which sent[i] was broadcast.
    int frame = 0;
    std::vector<int> frames;
    void BroadcastCode(uint16_t family, int16_t code) override
    {
        EXPECT_EQ(family, 0x7023);
        sent.push_back(code);
        frames.push_back(frame);
    }
};

class AreaModeCtrlTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // integrityCheck is a static hook that outlives the fixture. Returning true lets
        // ChangeArea move, and a test that swaps it must put this one back.
        CAreaModeCtrl::integrityCheck = [] { return true; };
    }
    // Returns the six current values in ChangeArea's argument order, so a row's expected vector
    // lines up with its arguments.
    std::vector<int32_t> Now() const
    {
        const CAreaModeCtrl& m = *modes;
        return { m.kind, m.town, m.field, m.dungeon, m.floor, m.room };
    }
    std::vector<int32_t> Before() const
    {
        const CAreaModeCtrl& m = *modes;
        return { m.prevKind, m.prevTown, m.prevField, m.prevDungeon, m.prevFloor, m.prevRoom };
    }
};

TEST_F(AreaModeCtrlTest, ChangeAreaStoresKeepsOrClearsEachValue)
{
    modes->ChangeArea(1, 2, 3, 4, 5, 6);
    struct Case {
        std::vector<int32_t> args, now;
    } cases[] = {
        { { -2, -2, -2, -2, -2, -2 }, { 1, 2, 3, 4, 5, 6 } }, // -2 keeps
        { { -1, -1, -1, -1, -1, -1 }, { -1, -1, -1, -1, -1, -1 } }, // -1 is none
        { { 2, -2, -2, 7, 0, 0 }, { 2, -1, -1, 7, 0, 0 } },
    };
    // The rows run on shared state. The third row's -2 town and field keep the -1 left by the
    // second row, so they read -1, not 2 and 3.
    for (const Case& c : cases) {
        std::vector<int32_t> before = Now();
        modes->ChangeArea(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
        EXPECT_EQ(Now(), c.now);
        EXPECT_EQ(Before(), before) << "every previous copy takes the value it replaces";
        // lastTown follows town on every change, including a change to -1.
        EXPECT_EQ(modes->lastTown, modes->town);
    }
    EXPECT_EQ(clients->partyFamily, 0x7012); // a dungeon
    EXPECT_EQ(modes->queue[0], CAreaModeCtrl::kModeAreaChange);
}

TEST_F(AreaModeCtrlTest, ChangeAreaByKind)
{
    struct Case {
        int32_t kind, number;
        std::vector<int32_t> now;
        int32_t family;
    } cases[] = {
        { 0, 3, { 0, 3, -1, -1, -1, -1 }, 0x7018 },
        { 1, 5, { 1, 3, 5, -1, -1, -1 }, 0x7019 }, // the town is kept
        { 2, 1, { 2, 3, 5, 1, 0, 0 }, 0x7012 },
        { 9, 7, { 0, 0, -1, -1, -1, -1 }, 0x7018 },
    };
    // Rows run in order on one controller: kind 1 keeps town 3 from the row before, kind 2 keeps
    // town and field and sets floor and room to 0, and the unknown kind 9 falls back to kind 0
    // with town 0.
    for (const Case& c : cases) {
        modes->ChangeAreaByKind(c.kind, c.number);
        EXPECT_EQ(Now(), c.now) << c.kind;
        EXPECT_EQ(clients->partyFamily, c.family);
    }
}

TEST_F(AreaModeCtrlTest, OnlyKindTownFieldOrDungeonChangeTheLocation)
{
    modes->ChangeArea(2, 0, 1, 1, 0, 0);
    modes->ChangeArea(2, -2, -2, -2, 1, 3); // another floor of the same dungeon
    EXPECT_FALSE(modes->IsLocationChanged());
    modes->ChangeArea(2, -2, -2, 0, 0, 0);
    EXPECT_TRUE(modes->IsLocationChanged());
}

TEST_F(AreaModeCtrlTest, AFailedIntegrityCheckEndsInsteadOfMoving)
{
    bool ended = false;
    // Both hooks are static. The EXPECTs below do not return early, so the restoring lines at the
    // end always run.
    CAreaModeCtrl::integrityCheck = [] { return false; };
    CAreaModeCtrl::integrityFailure = [&ended] { ended = true; };
    modes->ChangeArea(1, 0, 0, -1, -1, -1);
    EXPECT_TRUE(ended);
    // Nothing was stored: the fixture's controller starts with all six values at -1, and a queue
    // head of 0 shows that no mode was pushed.
    EXPECT_EQ(Now(), std::vector<int32_t>(6, -1));
    EXPECT_EQ(modes->queue[0], 0);
    CAreaModeCtrl::integrityCheck = [] { return true; };
    CAreaModeCtrl::integrityFailure = nullptr;
}

TEST_F(AreaModeCtrlTest, TheModeQueueHoldsFourCodesInOrder)
{
    // Five pushes go into a queue of four: the second 5 finds it full and is lost, and popping the
    // empty queue gives 0. Repeated codes are kept, and codes come out first in, first out.
    for (int32_t code : { 5, 6, 10, 6, 5 })
        modes->PushMode(code);
    std::vector<int32_t> popped;
    for (int i = 0; i < 5; ++i)
        popped.push_back(modes->PopMode());
    EXPECT_EQ(popped, (std::vector<int32_t> { 5, 6, 10, 6, 0 })); // the fifth is dropped
}

TEST_F(AreaModeCtrlTest, BattleTimelineSends501AndAfterTheHolds502)
{
    BattleSender sender;
    // Installed only for this loop and cleared before the checks, so no later code reaches the
    // local sender.
    g_pGameMessageSender = &sender;
    // Engaged for 10 frames, then calm; an engagement during the calming hold changes nothing.
    for (sender.frame = 0; sender.frame < 200; ++sender.frame) {
        // Engaged in frames 0 to 9 and again in frame 70, which falls inside the hold.
        int engaged = sender.frame < 10 || sender.frame == 70 ? 1 : 0;
        modes->UpdateBattleState(engaged);
    }
    g_pGameMessageSender = nullptr;
    EXPECT_EQ(sender.sent, (std::vector<int> { 501, 502 }));
    // 501 at once; 60 frames held, then 1 -> 2 with 30 more held, then 502.
    EXPECT_EQ(sender.frames, (std::vector<int> { 0, 92 }));
}

TEST_F(AreaModeCtrlTest, ExperienceIsCarriedIntoTheAreaLevels)
{
    CAreaData area;
    area.Reset();
    // From a reset area, 2500 carried into type 3 raises it two levels and leaves 500. Types 0 and
    // 11 each receive 250, a tenth of the amount, and stay at level 1.
    int32_t level = CarryExperience(area, 3, 2500);
    EXPECT_EQ(level, 3); // 1 + 2
    EXPECT_EQ(area.level[3], 3);
    EXPECT_EQ(area.experience[3], 500u);
    for (int32_t type : { 0, 11 }) {
        EXPECT_EQ(area.experience[type], 250u);
        EXPECT_EQ(area.level[type], 1);
    }
    // 900 held plus 1200 carried makes 2100; the level stays at 99, while the experience still
    // drops to 100.
    area.level[5] = 99;
    area.experience[5] = 900;
    CarryExperience(area, 5, 1200);
    EXPECT_EQ(area.level[5], 99) << "capped";
    EXPECT_EQ(area.experience[5], 100u);
}

TEST_F(AreaModeCtrlTest, TheViewerInTheGameFollowsEveryMoveOfTheParty)
{
    ASSERT_TRUE(clients->ViewerSlot().CreateViewer(4));
    CViewPlayer* viewer = clients->ViewerSlot().ViewPlayer();
    ASSERT_NE(viewer, nullptr);
    // Reads the viewer's location afresh on each call. As the rows show, sub carries the town,
    // field or dungeon number according to kind.
    auto at = [&] {
        const ViewerLocation l = viewer->Location();
        return std::vector<int32_t> { l.kind, l.sub, l.floor, l.room };
    };
    clients->ViewerSlot().state = 3;
    modes->ChangeAreaByKind(0, 2);
    EXPECT_EQ(at(), (std::vector<int32_t> { 0, 2, -1, -1 }));
    struct Step {
        std::vector<int32_t> args; // kind, town, field, dungeon, floor, room
        std::vector<int32_t> where; // kind, sub, floor, room
    } steps[] = {
        { { 1, -2, 13, -1, -1, -1 }, { 1, 13, -1, -1 } }, // town -> field
        { { 2, -2, -2, 1, 0, 0 }, { 2, 1, 0, 0 } }, // field -> dungeon
        { { -2, -2, -2, -2, 3, 4 }, { 2, 1, 3, 4 } }, // a floor down: kept values stay
        { { 0, 2, -1, -1, -1, -1 }, { 0, 2, -1, -1 } }, // home
    };
    for (const Step& s : steps) {
        modes->ChangeArea(s.args[0], s.args[1], s.args[2], s.args[3], s.args[4], s.args[5]);
        EXPECT_EQ(at(), s.where);
        EXPECT_TRUE(viewer->IsAtLocation(modes->kind, modes->town, modes->field, modes->dungeon));
    }
    // Not yet in the game (joining): the place is left to the families' location check.
    clients->ViewerSlot().state = 2;
    modes->ChangeAreaByKind(1, 13);
    // The viewer still reports town 2 from the last step, because the move to field 13 was not
    // passed on in state 2.
    EXPECT_EQ(at(), (std::vector<int32_t> { 0, 2, -1, -1 }));
}

} // namespace
} // namespace game_test

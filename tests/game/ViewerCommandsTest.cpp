// The operator's viewer commands as the game queue runs them: the slot state each puts or needs,
// the viewer's location, and what the browser families are asked to send.
#include "GameFixture.h"

#include "game/ViewerSender.h"
#include "game/flow/GameServices.h"
#include "game/players/ViewPlayer.h"

namespace game_test {
namespace {

// Keeps each send's name in call order, so a test can compare the exact sequence of sends a
// command made.
class RecordingViewerSender : public IViewerSender {
public:
    void SendViewerReturn() override { calls.push_back("return"); }
    void SendViewerEnter() override { calls.push_back("enter"); }
    void SendViewerMove() override { calls.push_back("move"); }
    void SendViewerRefresh() override { calls.push_back("refresh"); }
    void BroadcastTransition(const ViewerTarget&) override { calls.push_back("transition"); }
    void SendAreaDescription() override { calls.push_back("description"); }
    void SendViewerLocation() override { calls.push_back("location"); }
    void SendViewerStatusList() override { calls.push_back("status"); }
    void UpdateViewer() override { calls.push_back("update"); }
    std::vector<std::string> calls;
};

class ViewerCommandsTest : public GameTest {
protected:
    // The recording sender is installed as the global after the base set-up, so the services made
    // here send through it; tear-down clears the global before the services and the base go away.
    void SetUp() override
    {
        GameTest::SetUp();
        services = std::make_unique<CGameServices>();
        g_pViewerSender = &sender;
    }
    void TearDown() override
    {
        g_pViewerSender = nullptr;
        services.reset();
        GameTest::TearDown();
    }
    // EXPECT rather than ASSERT lets the test go on if creation fails; the viewer is read back
    // from the slot.
    CViewPlayer* MakeViewer()
    {
        EXPECT_TRUE(clients->ViewerSlot().CreateViewer(4));
        return clients->ViewerSlot().ViewPlayer();
    }
    CViewerSlot& Slot() { return clients->ViewerSlot(); }

    RecordingViewerSender sender;
    std::unique_ptr<CGameServices> services;
};

TEST_F(ViewerCommandsTest, ReturnAndEnterPutTheSlotInStateTwoFirst)
{
    services->ViewerReturn(); // no viewer: only the state
    EXPECT_EQ(Slot().state, 2);
    EXPECT_TRUE(sender.calls.empty());

    // The viewer's location after the return is read from these four mode fields, which the comma
    // expression sets in one statement.
    CViewPlayer* viewer = MakeViewer();
    modes->kind = 1, modes->field = 7, modes->floor = -1, modes->room = -1;
    services->ViewerReturn();
    EXPECT_EQ(Slot().state, 2);
    EXPECT_EQ(sender.calls, std::vector<std::string> { "return" });
    EXPECT_TRUE(viewer->IsAtLocation(1, -1, 7, -1));

    // The slot is set to 1 first, so a state of 2 afterwards shows that the enter command itself
    // put it there.
    Slot().state = 1;
    services->ViewerEnter({ { 2, -1, -1, 1, 3, 4 } });
    EXPECT_EQ(Slot().state, 2);
    EXPECT_EQ(sender.calls.back(), "enter");
    EXPECT_EQ(viewer->locKind, 2);
    EXPECT_EQ(viewer->locSub, 1);
    EXPECT_EQ(viewer->locFloor, 3);
    EXPECT_EQ(viewer->locRoom, 4);
    EXPECT_EQ(viewer->prevKind, -1); // cleared before the target
}

TEST_F(ViewerCommandsTest, MoveOnlyInGameJumpInTwoOrThree)
{
    CViewPlayer* viewer = MakeViewer();
    const ViewerTarget field { { 1, -1, 5, -1, -1, -1 } };
    // A move is refused in states 1, 2 and 4, with no send at all; only state 3 below moves the
    // viewer and sends once.
    for (uint8_t state : { 1, 2, 4 }) {
        Slot().state = state;
        services->ViewerMove(field);
    }
    EXPECT_TRUE(sender.calls.empty());
    Slot().state = 3;
    services->ViewerMove(field);
    EXPECT_EQ(sender.calls, std::vector<std::string> { "move" });
    EXPECT_TRUE(viewer->IsAtLocation(1, -1, 5, -1));

    sender.calls.clear();
    // A jump is refused in state 1 but runs in state 2, where the move itself is refused.
    Slot().state = 1;
    services->ViewerJump(field);
    EXPECT_TRUE(sender.calls.empty());
    Slot().state = 2;
    services->ViewerJump(field); // the same place: a move
    services->ViewerJump({ { 2, -1, -1, 0, 1, 2 } }); // elsewhere: the party's transition
    EXPECT_EQ(sender.calls, (std::vector<std::string> { "move", "transition" }));
    EXPECT_EQ(viewer->locKind, 2);
    EXPECT_EQ(viewer->locRoom, 2);
}

TEST_F(ViewerCommandsTest, StateResentOnlyInSlotStateTwoOrThreeWithTheStoreInStateTwo)
{
    MakeViewer();
    // A refresh needs both conditions at once: slot state 1 with store mode 2 sends nothing, and
    // neither does slot state 3 with store mode 0.
    GetAreaStore()->mode = 2;
    Slot().state = 1;
    services->ResendViewerState();
    EXPECT_TRUE(sender.calls.empty());
    Slot().state = 3;
    GetAreaStore()->mode = 0;
    services->ResendViewerState();
    EXPECT_TRUE(sender.calls.empty());
    GetAreaStore()->mode = 2;
    services->ResendViewerState();
    EXPECT_EQ(sender.calls, std::vector<std::string> { "refresh" });
}

} // namespace
} // namespace game_test

// The operator program in process with the demo area open, a scripted player and a viewer over
// loopback. The viewer's command refreshes of the info
// family reach the program's command state: 542 refreshes the operator's commands, 543 the viewer's
// own; the same messages from a player change nothing.
#include "FieldRoad.h"

#include "app/CallArgs.h"
#include "app/UiCalls.h"
#include "app/services/GameServices.h"
#include "app/services/UiServices.h"
#include "ui/EditorUiHooks.h"

#include <atomic>

namespace operator_e2e {
namespace {

constexpr int16_t kRefreshCommands = 542;
constexpr int16_t kRefreshViewerCommands = 543;

std::atomic<int> g_editorFlagCalls { 0 };
std::atomic<bool> g_fence { false };

class ViewerInfoRoad : public FieldRoad {
protected:
    void SetUp() override
    {
        FieldRoad::SetUp();
        savedHooks = GetEditorUiHooks();
        EditorUiHooks hooks = savedHooks;
        hooks.setViewerReady = [](int32_t) { ++g_editorFlagCalls; };
        SetEditorUiHooks(hooks);
    }
    void TearDown() override
    {
        SetEditorUiHooks(savedHooks);
        FieldRoad::TearDown();
    }

    // The viewer slot's state and the viewer's request state, set on the game thread.
    void SetViewerStates(uint8_t slotState, int32_t request)
    {
        ASSERT_TRUE(OnGame([&] {
            GetClientManager().ViewerSlot().state = slotState;
            g_pGameServices->SetViewerRequestState(request);
        }));
    }
    int32_t RequestState()
    {
        int32_t state = -1;
        EXPECT_TRUE(OnGame([&] { state = g_pGameServices->GetViewerRequestState(); }));
        return state;
    }

    // Sends the info code from the client, then an echo; once the echo is answered the code was
    // handled, and the game and interface queues have run what it posted. A member's scripted
    // player takes the answer itself.
    void SendSettled(peers::ScriptedClient& client, int16_t code, peers::ScriptedGamePlayer* game = nullptr)
    {
        const size_t mark = game ? game->Mark() : 0;
        ASSERT_TRUE(client.Send(peers::kInfo, peers::CodeBody(code)));
        ASSERT_TRUE(client.Send(peers::kEcho, {}));
        peers::ClientMessage echo;
        bool answered = false;
        ASSERT_TRUE(Until([&] {
            if (game) {
                const auto& codes = game->ReceivedCodes();
                for (size_t i = mark; i < codes.size() && !answered; ++i)
                    answered = codes[i].family == peers::kEchoAnswer;
            }
            while (!game && !answered && client.Receive(echo, 0) == peers::LinkResult::kGot)
                answered = echo.family == peers::kEchoAnswer;
            return answered;
        }));
        g_fence = false;
        ASSERT_TRUE(CCallArgs().PostTo(g_pGameCallQueue.load(), [](CallRecord*) { g_fence = true; }));
        ASSERT_TRUE(Until([] { return g_fence.load(); }));
        Frames(3);
    }

    EditorUiHooks savedHooks;
};

TEST_F(ViewerInfoRoad, TheViewersCommandRefreshesReachTheCommandStateAndAPlayersDoNot)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    peers::ScriptedClient link;
    peers::ScriptedViewer viewer(link);
    ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
    ASSERT_TRUE(link.Handshake());
    const uint16_t answer = viewer.RequestViewerSlot();
    ASSERT_TRUE(answer == peers::kViewerAccepted || answer == peers::kViewerRefused);
    bool seated = false;
    ASSERT_TRUE(OnGame([&] { seated = GetClientManager().ViewerSlot().viewer != nullptr; }));
    ASSERT_TRUE(seated);
    // The viewer's task greets the operator with its notice; the operator closes it, as the command
    // flags stay off while it is open.
    ASSERT_TRUE(PostCloseViewerInfo());
    ASSERT_TRUE(Until([] { return g_pUiServices == nullptr || !g_pUiServices->IsViewerInfoPending(); }));

    // 542 with the viewer placed: the operator's commands are refreshed, which first clears the
    // viewer's request state. A player's 542 leaves it.
    SetViewerStates(2, 1);
    SendSettled(ann.client, kRefreshCommands, ann.game.get());
    EXPECT_EQ(RequestState(), 1) << "a player's 542 was taken";
    SendSettled(link, kRefreshCommands);
    EXPECT_EQ(RequestState(), 0);

    // 543 with the viewer connected and asked into the edited area (request state 2): its commands
    // are refreshed from that request, which turns the request to the control window's (1) while an
    // area runs. A player's 543 leaves it.
    SetViewerStates(1, 2);
    const int editorCalls = g_editorFlagCalls;
    SendSettled(ann.client, kRefreshViewerCommands, ann.game.get());
    EXPECT_EQ(RequestState(), 2) << "a player's 543 was taken";
    EXPECT_EQ(g_editorFlagCalls, editorCalls);
    SendSettled(link, kRefreshViewerCommands);
    EXPECT_EQ(RequestState(), 1);
    EXPECT_GT(g_editorFlagCalls, editorCalls) << "the viewer's commands were not refreshed";
    link.Close();
}

} // namespace
} // namespace operator_e2e

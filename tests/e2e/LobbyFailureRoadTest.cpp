// The lobby login's failure as the operator reads it in the console's log, on the in-process road:
// a server that takes the connection and hears the link's request but never answers it is, after
// the login's wait of a minute in game frames, named by the cause and the settings that can be
// behind the silence (the address and the link key) on the first line, which the window shows
// whole, and the detail and its host and port on the lines after it.
#include "FieldRoad.h"

#include <algorithm>

#include "net/lobby/LobbyTasks.h"
#include "ui/console/LogWindow.h"

namespace operator_e2e {
namespace {

class LobbyFailureRoad : public FieldRoad {
protected:
    // The log window's shown lines that hold `part`.
    static std::vector<std::string> LoggedWith(const std::string& part)
    {
        std::vector<std::string> found;
        if (g_pLogWindow == nullptr)
            return found;
        for (const std::string& line : g_pLogWindow->ShownLines())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

TEST_F(LobbyFailureRoad, ALobbyThatNeverAnswersTheHandshakeIsNamedWithBothSettings)
{
    OpenControlWindow();
    ASSERT_FALSE(HasFatalFailure());
    // The wait is counted in game frames: the test's quick clock runs them without their minute,
    // and the checks are the log's, so the interface is drawn every tenth frame.
    ASSERT_TRUE(GameFramesFollowTheTestClock());
    loopEvery = 10;
    lobbyThread = std::thread([this] { served = lobby.Accept(60000) && lobby.ReceiveRequest(60000); });
    const uint32_t started = GameFrame();
    g_pServerControlWindow->StartArea(0, "");

    const std::string lead = "No reply: check LOBBY_HOST/LOBBY_PORT/LINK_KEY";
    ASSERT_TRUE(Until([&] { return !LoggedWith(lead).empty(); }, 120000, kRealFrameMs));
    lobbyThread.join();
    EXPECT_TRUE(served) << "the lobby took the connection and heard the link's request";
    EXPECT_GE(GameFrame() - started, static_cast<uint32_t>(CTaskLobbyLogin::kStepFrames))
        << "the login waited its whole step";
    ASSERT_EQ(LoggedWith(lead).size(), 1u);
    // The lead, then the settings' file, the detail and the place, each on a stamped line of its own.
    const std::vector<std::string> expected = { lead, "(profile.ini, section [VELDRAN])",
        "The server that took the connection may not be", "the lobby server, or LINK_KEY not the lobby's",
        "link key.", "host 127.0.0.1, port " + std::to_string(lobby.Port()) };
    const std::vector<std::string> shown = g_pLogWindow->ShownLines();
    const auto at
        = std::find_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.ends_with(lead); });
    ASSERT_GE(shown.end() - at, static_cast<std::ptrdiff_t>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        const std::string& line = at[static_cast<std::ptrdiff_t>(k)];
        // The stamp "MM/DD hh:mm " stands before each.
        EXPECT_EQ(line.size() > 12 ? line.substr(12) : line, expected[k]);
    }
    // Text 43 (the link failed) comes right before it, once; text 52 (refused) never.
    EXPECT_EQ(LoggedWith(GetText(43)).size(), 1u);
    EXPECT_TRUE(LoggedWith(GetText(52)).empty());
}

} // namespace
} // namespace operator_e2e

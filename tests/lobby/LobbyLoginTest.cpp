// The lobby login, keep-alive and client-wait tasks on the game task list with the real server
// socket task, against the test lobby that knows the login; what the operator sees is read from
// a recording interface.
#include "LobbyFixture.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "../app/FakeServices.h"
#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "net/lobby/LobbyTasks.h"
#include "net/socket/Connection.h"
#include "platform/Log.h"

using peers::LoginAction;
using peers::LoginScript;

namespace {

class RecordingHost : public ILobbyTaskHost {
public:
    std::string LobbyHost() override { return name; }
    uint16_t LobbyPort() override { return port; }
    uint16_t ClientPort() override { return 20000; }
    bool SaveDigestFailed() override { return digestFailed; }
    void SetAreaPublished() override { published = true; }
    int32_t QueuedClientCount() override { return entries; }
    void SettleViewer() override { ++viewerSettled; }
    std::string name = "127.0.0.1";
    uint16_t port = 0;
    bool digestFailed = false;
    bool published = false;
    int32_t entries = 0;
    int viewerSettled = 0;
};

class LoginTest : public LobbyFixture {
protected:
    LoginTest()
        : ui(&journal)
    {
        std::vector<std::string> texts(600);
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = "T" + std::to_string(i);
        texts[548] = "port %d!";
        textPath = std::filesystem::temp_directory_path()
            / ("lobby_texts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + std::to_string(lobby.Port()) + ".bin");
        WriteTextTable(textPath.string(), texts);
        table.Load(textPath.string());
        g_pUiServices = &ui;
        host.port = lobby.Port();
        g_pLobbyTaskHost = &host;
        GetAreaStore()->mode = 2;
        // A frame takes real time, so that the step time-outs (counted in frames) outlast loopback.
        lobby.SetPump([this] { Step(); });
    }
    ~LoginTest() override
    {
        list.DeleteAll();
        g_pLobbyTaskHost = nullptr;
        g_pUiServices = nullptr;
        std::filesystem::remove(textPath);
    }

    void Step()
    {
        list.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // What reached the interface since the last look.
    std::vector<std::string> Calls()
    {
        frame.Drain();
        uiQueue.Drain();
        game.Drain();
        auto taken = journal.Take();
        seen.insert(seen.end(), taken.begin(), taken.end());
        return seen;
    }
    bool Saw(const std::string& call)
    {
        auto calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    CFrameCallQueue frame;
    CUiCallQueue uiQueue;
    CGameCallQueue game;
    CallJournal journal;
    FakeUi ui;
    CTextTable table;
    std::filesystem::path textPath;
    RecordingHost host;
    std::vector<std::string> seen;
};

} // namespace

TEST_F(LoginTest, GoodLoginListsTheAreaAndStartsTheKeepAlive)
{
    for (bool digestFailed : { false, true }) {
        SCOPED_TRACE(digestFailed);
        host.digestFailed = digestFailed;
        ASSERT_NE(CreateLobbyLoginTask(), nullptr);
        EXPECT_EQ(GetAreaStore()->mode, 1);
        LoginScript script;
        script.pingValue = 1234;
        ASSERT_TRUE(lobby.ServeLogin(script));
        std::vector<uint16_t> expected = { 0x78AB, 0x7000, 0x785B, 0x7013, 0x78AE, 0x7011, 0x7016 };
        if (digestFailed)
            expected.push_back(0x7873);
        for (uint16_t f : { 0x7881, 0x7887, 0x7887, 0x7887, 0x741D, 0x780C, 0x78A7, 0x41 })
            expected.push_back(f);
        // The ping's answer and the first keep-alive frame end the login's messages.
        ASSERT_TRUE(lobby.CollectUntil([&] { return lobby.Heard(0x41) && lobby.Heard(0x78A7); }))
            << lobby.Families().size() << " of " << expected.size() << " messages";
        for (int text : { 42, 44, 46, 47, 50, 51, 53 }) {
            std::string t = "'T" + std::to_string(text) + "'";
            EXPECT_TRUE(Saw("AppendLogLine(" + t + ")")) << text;
            EXPECT_TRUE(Saw("ShowServerWaitBox(" + t + ")")) << text;
        }
        EXPECT_TRUE(Saw("CloseServerWaitBox()"));
        EXPECT_EQ(GetAreaStore()->mode, 0);
        EXPECT_TRUE(host.published);
        EXPECT_EQ(client.failureCount, 0);
        EXPECT_EQ(client.lobbyId, 0x0102);
        ASSERT_NE(g_pLobbyKeepAliveTask, nullptr);

        auto families = lobby.Families();
        // The ping's answer and the first keep-alive frame may come in either order.
        ASSERT_EQ(families.size(), expected.size());
        std::sort(families.end() - 2, families.end());
        std::sort(expected.end() - 2, expected.end());
        EXPECT_EQ(families, expected);
        auto categories = lobby.Bodies(0x7887);
        ASSERT_EQ(categories.size(), 3u);
        for (uint16_t c = 1; c <= 3; ++c)
            EXPECT_EQ(categories[c - 1][2 + 65], 0) << "high byte of category " << c;

        // Deleting the login task says goodbye and closes the link.
        lobby.recorded.clear();
        list.KillTasks(CTaskLobbyLogin::kTaskId);
        list.KillTasks(CTaskLobbyKeepAlive::kTaskId);
        Step();
        EXPECT_EQ(g_pLobbyLoginTask, nullptr);
        EXPECT_TRUE(lobby.CollectUntilClosed());
        EXPECT_EQ(lobby.Families(), std::vector<uint16_t> { 0x7019 });
        lobby.recorded.clear();
        host.published = false;
    }
}

TEST_F(LoginTest, FirstLoginFailuresEndTheAreaWithTheirText)
{
    struct Case {
        const char* what;
        uint16_t family; // 0: the connection is refused
        LoginAction action;
        uint16_t code;
        const char* text;
    };
    const std::vector<Case> cases = {
        { "version 0x78B3", 0x78AB, LoginAction::kRefuse, 0x78B3, "T546" },
        { "version 0x78B4", 0x78AB, LoginAction::kRefuse, 0x78B4, "T547" },
        { "version other", 0x78AB, LoginAction::kRefuse, 5, "T56" },
        { "hello", 0x7000, LoginAction::kRefuse, 0, "T57" },
        { "register 0x789B", 0x785B, LoginAction::kRefuse, 0x789B, "T55" },
        { "register other", 0x785B, LoginAction::kRefuse, 7, "T56" },
        { "address", 0x7013, LoginAction::kRefuse, 3, "T57" },
        { "lobby id", 0x78AE, LoginAction::kRefuse, 0, "port 20000!" },
        { "join", 0x7016, LoginAction::kRefuse, 9, "T57" },
        { "silent version", 0x78AB, LoginAction::kSilent, 0, "T543" },
        { "silent register", 0x785B, LoginAction::kSilent, 0, "T543" },
        { "silent join", 0x7016, LoginAction::kSilent, 0, "T543" },
        { "refused connection", 0, LoginAction::kAnswer, 0, "T57" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        ASSERT_NE(CreateLobbyLoginTask(), nullptr);
        if (c.family) {
            LoginScript script;
            script.actions[c.family] = c.action;
            script.codes[c.family] = c.code;
            EXPECT_FALSE(lobby.ServeLogin(script));
        } else {
            ASSERT_TRUE(lobby.Refuse());
        }
        if (c.action == LoginAction::kSilent) {
            // The step's frames began a little before the lobby read the request.
            Frames(CTaskLobbyLogin::kStepFrames - 300);
            EXPECT_FALSE(Saw("EndAreaSession(0)")) << "too early";
            Frames(310);
        }
        ASSERT_TRUE(PumpUntil([&] { return g_pLobbyLoginTask == nullptr; }));
        EXPECT_TRUE(Saw("EndAreaSession(0)"));
        EXPECT_TRUE(Saw(std::string("CloseServerWaitBoxWithMessage('") + c.text + "')"));
        EXPECT_EQ(GetAreaStore()->mode, 2);
        EXPECT_EQ(client.failureCount, 0);
        lobby.Drop();
        lobby.recorded.clear();
    }
}

TEST_F(LoginTest, LostLinkRestartsTheLoginUntilTheRetryWindow)
{
    ASSERT_NE(CreateLobbyLoginTask(), nullptr);
    ASSERT_TRUE(lobby.ServeLogin({}));
    ASSERT_TRUE(PumpUntil([&] { return g_pLobbyKeepAliveTask != nullptr; }));

    // The lobby drops the link: text 59 thirty frames later, then the login runs again.
    peers::LoginLobby second([this] { Step(); });
    ASSERT_TRUE(second.Listen(0));
    host.port = second.Port();
    lobby.Drop();
    ASSERT_TRUE(PumpUntil([&] { return GetAreaStore()->mode == 2; }));
    Frames(25);
    EXPECT_FALSE(Saw("AppendLogLine('T59')"));
    ASSERT_TRUE(second.ServeLogin({}));
    EXPECT_TRUE(Saw("AppendLogLine('T59')"));
    ASSERT_TRUE(PumpUntil([&] { return GetAreaStore()->mode == 0; }));
    EXPECT_TRUE(Saw("ShowPublishStatus('T42')"));
    EXPECT_TRUE(Saw("ShowPublishStatus('T53')"));
    EXPECT_TRUE(Saw("ClosePublishStatus()"));
    EXPECT_EQ(client.failureCount, 0);

    // Now nobody listens: three failed restarts open the retry window.
    second.StopListening();
    second.Drop();
    ASSERT_TRUE(PumpUntil([&] { return Saw("ShowLobbyFailureInfo()"); }));
    EXPECT_EQ(client.failureCount, 0);
    EXPECT_EQ(GetAreaStore()->mode, 2);
    ASSERT_NE(g_pLobbyLoginTask, nullptr);
    EXPECT_FALSE(Saw("EndAreaSession(0)"));

    // The operator's retry logs in again, the cancel ends the area when no client is queued.
    peers::LoginLobby third([this] { Step(); });
    ASSERT_TRUE(third.Listen(0));
    host.port = third.Port();
    RetryLobbyLogin();
    ASSERT_TRUE(third.ServeLogin({}));
    ASSERT_TRUE(PumpUntil([&] { return GetAreaStore()->mode == 0; }));
    host.entries = 1;
    CancelLobbyLogin();
    ASSERT_TRUE(PumpUntil([&] { return g_pLobbyLoginTask == nullptr; }));
    EXPECT_FALSE(Saw("EndAreaSession(0)"));
    host.entries = 0;
    ASSERT_NE(CreateLobbyLoginTask(), nullptr);
    CancelLobbyLogin();
    ASSERT_TRUE(PumpUntil([&] { return g_pLobbyLoginTask == nullptr; }));
    EXPECT_TRUE(Saw("EndAreaSession(0)"));
    EXPECT_EQ(host.viewerSettled, 1);
}

TEST(LobbyTexts, PortTextIsFormattedOnlyWithOneIntegerConversion)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        { "port %d!", "port 20000!" },
        { "100%% on %5u", "100% on 20000" },
        { "no number", "no number" },
        { "%s here", "%s here" },
        { "%d and %d", "%d and %d" },
        { "%n", "%n" },
        { "%", "%" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FormatPortText(text, 20000), expected) << text;
    EXPECT_EQ(FormatPortText((std::string(300, 'x') + "%d").c_str(), 1).size(), 255u);
}

TEST_F(LoginTest, RestartAfterARefusalClosesTheOpenLinkFirst)
{
    CTaskLobbyLogin* task = CreateLobbyLoginTask();
    ASSERT_NE(task, nullptr);
    task->restartFlag = 1;
    client.failureCount = 1;
    // The restarted login goes to a second lobby, so that the first sees only the goodbye.
    peers::LoginLobby second([this] { Step(); });
    ASSERT_TRUE(second.Listen(0));
    LoginScript script;
    script.actions[0x785B] = LoginAction::kRefuse;
    script.codes[0x785B] = 0x789B;
    Step(); // the connect reads the first lobby's port
    host.port = second.Port();
    EXPECT_FALSE(lobby.ServeLogin(script));
    EXPECT_TRUE(lobby.CollectUntilClosed());
    ASSERT_FALSE(lobby.recorded.empty());
    EXPECT_EQ(lobby.recorded.back().family, 0x7019);
    EXPECT_EQ(client.failureCount, 2);
    ASSERT_TRUE(second.ServeLogin({}));
    ASSERT_TRUE(PumpUntil([&] { return GetAreaStore()->mode == 0; }));
    EXPECT_EQ(client.failureCount, 0);
    EXPECT_TRUE(Saw("ShowPublishStatus('T42')"));
}

// A first login that fails before the link is up logs one text and lines after it. The console
// shows only the start of a line, so the first line says the cause and the settings to change
// within what the log window shows, and the detail and the host and port follow on lines of their
// own: a host name that gave no address names LOBBY_HOST, an IPv6 address is said to be no IPv4
// address, an address nobody answers at names LOBBY_HOST and LOBBY_PORT, a lobby that took the
// connection and then refused the handshake names the link key, and silence in the handshake names
// all three (a lobby with another key and a server that is no lobby look alike). A host name too
// long for a line is broken over lines, none wider than the window shows, and none of it is lost.
TEST_F(LoginTest, AFailedConnectNamesTheSettingBehindItOnce)
{
    // 127.0.0.1 with its first part written in octal behind 191 zeros: a name of 200 bytes (a host
    // name has at most 253) that needs no name service.
    const std::string longName = std::string(191, '0') + "177.0.0.1";
    // Longer than any host name, so it is refused before any look-up and before the connecting text.
    const std::string tooLong = std::string(300, 'n') + ".invalid";
    struct Case {
        const char* what;
        std::string name; // LOBBY_HOST
        const char* text; // the logged text-table entry
        const char* lead; // the first line after it: the cause and the settings, and only those
        std::vector<std::string> detail; // the lines between the settings' file and the place
    };
    const char* unresolved = "Host name not found: check LOBBY_HOST";
    const char* refused = "Lobby refused the link: check LINK_KEY";
    const std::vector<std::string> keyDetail = { "LINK_KEY must be the lobby's link key." };
    const Case cases[] = {
        { "nobody listens", longName, "T41", "Nobody answered: check LOBBY_HOST, LOBBY_PORT", {} },
        { "name does not resolve", "nohost.invalid", "T41", unresolved, {} },
        { "name too long to look up", tooLong, "T41", unresolved, {} },
        { "an IPv6 address", "::1", "T41", "Not an IPv4 address: check LOBBY_HOST",
            { "The lobby link speaks IPv4 only." } },
        { "closed at once", "127.0.0.1", "T52", refused, keyDetail },
        { "another link key", longName, "T52", refused, keyDetail },
        { "silent handshake", "127.0.0.1", "T43", "No reply: check LOBBY_HOST/LOBBY_PORT/LINK_KEY",
            { "The server that took the connection may not be",
                "the lobby server, or LINK_KEY not the lobby's", "link key." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        const std::string what = c.what;
        peers::LoginLobby other([this] { Step(); }, "notTheLinkKey");
        ASSERT_TRUE(other.Listen(0));
        host.name = c.name;
        host.port = what == "another link key" || what == "nobody listens" ? other.Port() : lobby.Port();
        if (what == "nobody listens")
            other.StopListening();
        ASSERT_NE(CreateLobbyLoginTask(), nullptr);
        if (what == "closed at once") {
            ASSERT_TRUE(lobby.Refuse());
        } else if (what == "another link key") {
            EXPECT_FALSE(other.ServeLogin({}));
            other.Drop();
        } else if (what == "silent handshake") {
            // The lobby takes the connection and hears the link's request, and never answers it.
            ASSERT_TRUE(lobby.Accept());
            ASSERT_TRUE(lobby.ReceiveRequest());
            Frames(CTaskLobbyLogin::kStepFrames - 300);
            EXPECT_FALSE(Saw("AppendLogLine('T43')")) << "too early";
            Frames(310);
        }
        ASSERT_TRUE(PumpUntil([&] { return g_pLobbyLoginTask == nullptr; }));
        std::vector<std::string> logged;
        for (const std::string& call : Calls())
            if (call.rfind("AppendLogLine('", 0) == 0)
                logged.push_back(call.substr(15, call.size() - 17));
        // Text 42 (connecting) came first, but for a name refused before the connect.
        const size_t connecting = what == "name too long to look up" ? 0 : 1;
        ASSERT_GE(logged.size(), connecting + 4) << ::testing::PrintToString(logged);
        if (connecting) {
            EXPECT_EQ(logged[0], "T42");
        }
        EXPECT_EQ(logged[connecting], c.text);
        EXPECT_EQ(logged[connecting + 1], c.lead);
        EXPECT_EQ(logged[connecting + 2], "(profile.ini, section [VELDRAN])");
        const auto detail = logged.begin() + static_cast<std::ptrdiff_t>(connecting + 3);
        ASSERT_GE(logged.end() - detail, static_cast<std::ptrdiff_t>(c.detail.size() + 1));
        EXPECT_EQ(std::vector<std::string>(detail, detail + static_cast<std::ptrdiff_t>(c.detail.size())),
            c.detail);
        // The place: whole on its line when it fits, else broken where the line is full.
        const std::string place = "host " + c.name + ", port " + std::to_string(host.port);
        std::string joined;
        for (auto line = detail + static_cast<std::ptrdiff_t>(c.detail.size()); line != logged.end(); ++line)
            joined += *line;
        if (place.size() <= plat::kLogShownBytes) {
            EXPECT_EQ(logged.back(), place);
        } else {
            // A break at a space takes the space; nothing else of the place is dropped or added.
            const auto unspaced = [](std::string text) {
                std::erase(text, ' ');
                return text;
            };
            EXPECT_EQ(unspaced(joined), unspaced(place));
        }
        for (const std::string& line : logged) {
            EXPECT_LE(line.size(), plat::kLogShownBytes) << line;
        }
        lobby.Drop();
    }
}

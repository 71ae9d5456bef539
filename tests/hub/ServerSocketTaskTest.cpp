// The server socket task on a game task list stepped frame by frame: start-up, the per-frame
// order, the forwarding of events and the shut-down that reports every client once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TaskList.h"
#include "client/ScriptedClient.h"
#include "net/link/NetHub.h"
#include "net/link/ServerSocketTask.h"
#include "platform/Time.h"

using peers::ClientMessage;
using peers::LinkResult;

namespace {

// Records each call from the socket task as a line of text, in call order, so the tests can check
// calls by counting entries; Update calls are only counted.
class FakeMessageHub : public IServerMessageHub {
public:
    bool Init(uint16_t count) override
    {
        log.push_back("init " + std::to_string(count));
        return true;
    }
    void Update() override { ++updates; }
    void Dispatch(CClientPacket& packet, uint16_t id) override
    {
        log.push_back("packet " + std::to_string(id) + " " + std::to_string(packet.m_family));
    }
    bool OnClientAccept(uint16_t id) override
    {
        log.push_back("accept " + std::to_string(id));
        return true;
    }
    void OnClientClosed(uint16_t id) override { log.push_back("closed " + std::to_string(id)); }
    bool OnSendBlocked(uint16_t, mtFrameView*, uint32_t) override { return false; }
    void ReleaseClientTables() override { log.push_back("release"); }

    // Counts exact matches only, so "closed 1" would not also count "closed 10".
    size_t Count(const std::string& entry) const
    {
        size_t n = 0;
        for (const std::string& e : log)
            n += e == entry;
        return n;
    }

    std::vector<std::string> log;
    int updates = 0;
};

// Counts resets and connect failures; the other lobby reports are ignored.
class FakeLobbyClient : public IServerLobbyClient {
public:
    void ResetState() override { ++resets; }
    void OnPacket(CPacket&) override { }
    void OnConnected() override { }
    void OnConnectFailed() override { ++connectFailures; }
    void OnClosed() override { }
    bool OnSendBlocked(uint32_t, mtFrameView*, uint32_t) override { return false; }
    int resets = 0;
    int connectFailures = 0;
};

// Runs a real game task list one frame at a time; scoped is built on the test clock.
class ServerSocketTaskTest : public ::testing::Test {
protected:
    ServerSocketTaskTest()
        : scoped(&clock)
    {
        // The sleep function does nothing, so RunFrame never waits on real time.
        list.SetSleepFunction([](uint32_t) {});
        list.Init();
    }
    ~ServerSocketTaskTest() override
    {
        // The scripted clients are destroyed before DeleteAll removes any task still on the list.
        clients.clear();
        list.DeleteAll();
    }

    // A pump that runs one whole frame of the task list, so the clients step the server task the
    // way the game loop would.
    peers::Pump Frame()
    {
        return [this] { list.RunFrame(); };
    }

    // Each client is held by unique_ptr, so the returned reference stays valid when the vector
    // grows.
    peers::ScriptedClient& Establish(uint16_t port)
    {
        clients.push_back(std::make_unique<peers::ScriptedClient>(Frame()));
        peers::ScriptedClient& c = *clients.back();
        EXPECT_TRUE(c.Connect(port));
        EXPECT_TRUE(c.Handshake());
        return c;
    }

    plat::TestClock clock;
    plat::ScopedClock scoped;
    CGameTaskList list;
    FakeMessageHub messageHub;
    FakeLobbyClient lobbyClient;
    std::vector<std::unique_ptr<peers::ScriptedClient>> clients;
};

} // namespace

TEST_F(ServerSocketTaskTest, DeletingReportsEveryClientOnceAndFreesThePort)
{
    CTaskServerSocket* task = CreateServerSocketTask(&messageHub, &lobbyClient);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(g_pServerSocketTask, task);
    // The task is found on the list under order 10000, its own order, which KillTasks uses later.
    EXPECT_EQ(list.FindTask(10000), task);
    EXPECT_EQ(task->order, 10000);
    ASSERT_NE(task->Hub(), nullptr);
    EXPECT_EQ(g_netHub, task->Hub());
    // Creating the task resets the lobby client once and calls the message hub's Init once with a
    // count of 5.
    EXPECT_EQ(lobbyClient.resets, 1);
    EXPECT_EQ(messageHub.Count("init 5"), 1u);

    ASSERT_TRUE(task->Hub()->Listen(0, "127.0.0.1"));
    uint16_t port = task->Hub()->ListenPort();
    peers::ScriptedClient* c[3];
    for (auto& client : c)
        client = &Establish(port);
    ASSERT_TRUE(
        peers::PumpUntil([&] { return messageHub.Count("accept 2") == 1; }, peers::kExpectMs, Frame()));
    ASSERT_TRUE(c[1]->Send(0x7000, {}));
    ASSERT_TRUE(
        peers::PumpUntil([&] { return messageHub.Count("packet 1 28672") == 1; }, peers::kExpectMs, Frame()));
    EXPECT_GT(messageHub.updates, 0);

    // Killing by order and running a frame deletes the task and clears both globals.
    list.KillTasks(10000);
    list.RunFrame();
    EXPECT_EQ(list.FindTask(10000), nullptr);
    EXPECT_EQ(g_pServerSocketTask, nullptr);
    EXPECT_EQ(g_netHub, nullptr);
    for (const char* closed : { "closed 0", "closed 1", "closed 2" })
        EXPECT_EQ(messageHub.Count(closed), 1u) << closed;
    // The release comes after every closed report.
    EXPECT_EQ(messageHub.log.back(), "release");
    // Every connection was closed at once: no client-left notice went out.
    for (auto* client : c) {
        ClientMessage m;
        EXPECT_EQ(client->Receive(m), LinkResult::kClosed);
        EXPECT_TRUE(client->departures.empty());
    }

    // A new task starts the network again and listens on the same port.
    CTaskServerSocket* again = CreateServerSocketTask(&messageHub, &lobbyClient);
    ASSERT_NE(again->Hub(), nullptr);
    // The same port can be listened on again, so deleting the old task closed its listening
    // socket.
    ASSERT_TRUE(again->Hub()->Listen(port, "127.0.0.1"));
    Establish(port);
    ASSERT_TRUE(
        peers::PumpUntil([&] { return messageHub.Count("accept 0") == 2; }, peers::kExpectMs, Frame()));
}

TEST_F(ServerSocketTaskTest, FailedStartUpLeavesATaskWithoutHub)
{
    // Another configuration is in use, so the task's is refused.
    struct Release {
        // The destructor releases the configuration even when an assertion leaves the test early.
        ~Release() { ReleaseNetConfig(); }
    } release;
    NetConfig other = DefaultNetConfig();
    // This configuration passes the check first, so the task's own check is refused.
    ASSERT_TRUE(CheckNetConfig(other));
    CTaskServerSocket* task = CreateServerSocketTask(&messageHub, &lobbyClient);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Hub(), nullptr);
    EXPECT_EQ(messageHub.Count("init 5"), 0u);
    list.RunFrame();
    // The frame runs without calling the message hub.
    EXPECT_EQ(messageHub.updates, 0) << "nothing runs without a hub";
    list.KillTasks(10000);
    list.RunFrame();
    EXPECT_EQ(g_pServerSocketTask, nullptr);
}

TEST_F(ServerSocketTaskTest, WithoutPartsTheBaseAnswersStand)
{
    // Built with no message hub and no lobby client.
    CTaskServerSocket* task = CreateServerSocketTask();
    ASSERT_NE(task->Hub(), nullptr);
    ASSERT_TRUE(task->Hub()->Listen(0, "127.0.0.1"));
    peers::ScriptedClient& c = Establish(task->Hub()->ListenPort());
    ASSERT_TRUE(peers::PumpUntil([&] { return task->Hub()->GetClientState(0) == CNetHub::ClientEnciphered; },
        peers::kExpectMs, Frame()));
    ASSERT_TRUE(c.Send(0x7000, {}));
    // The lobby link reports to nobody, and a connect failure is harmless.
    ASSERT_TRUE(task->Hub()->ConnectLobby("127.0.0.1", 1));
    // The failed connect returns the link to idle, with no lobby client to tell.
    ASSERT_TRUE(peers::PumpUntil(
        [&] { return task->Hub()->GetLobbyState() == CNetHub::LobbyIdle; }, peers::kExpectMs, Frame()));
    list.KillTasks(10000);
    list.RunFrame();
    // Deleting the task closes this client's connection too.
    EXPECT_TRUE(c.WaitClosed());
}

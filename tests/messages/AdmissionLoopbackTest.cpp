// Admission over loopback: the program's server socket task with its real network hub and message
// hub over the game double, stepped frame by frame, against scripted players and viewers.
#include "messages/HubFixture.h"

#include <memory>

#include "client/ScriptedPlayer.h"
#include "net/link/NetHub.h"
#include "net/messages/MessageHubTask.h"

namespace {

using peers::ScriptedClient;
using peers::ScriptedPlayer;
using peers::ScriptedViewer;
using Families = std::vector<uint16_t>;

// The two identifiers each admission in these tests presents in its area-id step;
// WrongIdentifierReleasesTheJoin sends kId2 + 1 to get a mismatch.
constexpr uint32_t kId1 = 0x11223344u;
constexpr uint32_t kId2 = 0x80000001u;

// Runs the server socket task over the game double and has scripted clients talk to it over
// loopback; the server advances only when a test pumps list.RunFrame, directly or through Frame().
class AdmissionLoopbackTest : public MessageHubFixture {
protected:
    AdmissionLoopbackTest()
    {
        // Listen on port 0 lets the system pick a free port; if the task, its hub or the listen
        // fails, port stays 0 and every Connect then fails its expectations.
        OpenGameGate();
        task = CreateMessageHubTask(game);
        if (task && task->Hub() && task->Hub()->Listen(0, "127.0.0.1"))
            port = task->Hub()->ListenPort();
    }
    // players hold references into clients, because each ScriptedViewer is built from
    // *clients.back(), so players must be cleared before clients; the tasks go last, once the
    // client sockets are closed.
    ~AdmissionLoopbackTest() override
    {
        players.clear();
        clients.clear();
        list.DeleteAll();
    }

    peers::Pump Frame()
    {
        // Scripted clients call this pump while they wait, so the server side keeps stepping while
        // a client blocks on an answer.
        return [this] { list.RunFrame(); };
    }

    // A connected client whose connection the message hub has accepted.
    ScriptedPlayer& Connect()
    {
        // The count taken before connecting makes the wait below end only once this new connection
        // is accepted, not on one that was already there.
        int16_t before = Hub().ConnectionCount();
        clients.push_back(std::make_unique<ScriptedClient>(Frame()));
        EXPECT_TRUE(clients.back()->Connect(port));
        EXPECT_TRUE(clients.back()->Handshake());
        EXPECT_TRUE(
            peers::PumpUntil([&] { return Hub().ConnectionCount() > before; }, peers::kExpectMs, Frame()));
        // Every client is wrapped in a ScriptedViewer, so the cast in ConnectViewer is valid for
        // anything Connect returned.
        players.push_back(std::make_unique<ScriptedViewer>(*clients.back()));
        return *players.back();
    }
    ScriptedViewer& ConnectViewer() { return static_cast<ScriptedViewer&>(Connect()); }

    CMessageHub& Hub() const { return *task->OwnedMessageHub(); }

    CMessageHubTask* task = nullptr;
    uint16_t port = 0;
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    std::vector<std::unique_ptr<ScriptedViewer>> players;
};

// Killing the server socket task and running one frame must clear all three globals it published,
// showing the task tears down the hubs it owns.
TEST_F(AdmissionLoopbackTest, TaskOwnsItsHubs)
{
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(g_pMessageHub, task->OwnedMessageHub());
    EXPECT_EQ(task->MessageHub(), task->OwnedMessageHub());
    EXPECT_NE(task->LobbyClient(), nullptr);
    list.KillTasks(CTaskServerSocket::kTaskId);
    list.RunFrame();
    EXPECT_EQ(g_pMessageHub, nullptr);
    EXPECT_EQ(g_pServerSocketTask, nullptr);
    EXPECT_EQ(g_netHub, nullptr);
}

TEST_F(AdmissionLoopbackTest, PlayerWithoutPassword)
{
    ScriptedPlayer& player = Connect();
    // With no password set, the password exchange is skipped: compare the six-family answer below,
    // where 0x7003 and 0x7005 come between 0x8002 and 0x7007.
    EXPECT_EQ(player.Admit(kId1, kId2), (Families { 0x7001, 0x8000, 0x8002, 0x7007 }));
    EXPECT_EQ(game.Count("AddPlayer 0"), 1u);
    EXPECT_EQ(game.EntryState(0), 0);
    EXPECT_EQ(game.CountRequests(kRequestJoin, 0), 1u);
    EXPECT_EQ(game.Count("SendStatusPair"), 1u);
    EXPECT_EQ(game.partyFamily, 0x1003);
    EXPECT_EQ(Hub().AdmissionOf(0), Admission::kAdmitted);
    EXPECT_NE(std::find(logs.begin(), logs.end(), Text(538)), logs.end());
    // Echo is answered to the asking client.
    ASSERT_TRUE(player.Send(peers::kEcho));
    EXPECT_EQ(player.ReceiveFamilies(1), Families { 0x700D });
}

TEST_F(AdmissionLoopbackTest, PasswordIgnoresLetterCaseOnly)
{
    GetAreaStore()->SetPassword("AbC9x");
    ScriptedPlayer& good = Connect();
    // "aBc9X" differs from "AbC9x" only in letter case and is admitted; "AbC9y" differs in a
    // letter and gets 0x7006 and 0x7008 in place of 0x7005 and 0x7007.
    EXPECT_EQ(good.Admit(kId1, kId2, "aBc9X"), (Families { 0x7001, 0x8000, 0x8002, 0x7003, 0x7005, 0x7007 }));

    ScriptedPlayer& wrong = Connect();
    // Cleared here so the password check below looks only at the wrong client's admission lines.
    logs.clear();
    EXPECT_EQ(wrong.Admit(kId1, kId2, "AbC9y"), (Families { 0x7001, 0x8000, 0x8002, 0x7003, 0x7006, 0x7008 }));
    // The password never reaches the log.
    for (const std::string& line : logs)
        EXPECT_EQ(line.find("AbC9"), std::string::npos) << line;
    // What the join took is given back and the lobby hears the count again.
    EXPECT_EQ(game.EntryState(1), -1);
    EXPECT_EQ(game.CountRequests(kRequestJoin, 1), 0u);
    EXPECT_EQ(game.Count("RemovePlayer 1"), 1u);
    // Three status pairs: one for the good client's join, one for the wrong client's join and one
    // when that join is released.
    EXPECT_EQ(game.Count("SendStatusPair"), 3u);
    // Deaf from now on, except for leaving: the leave's answer is the first thing it hears.
    ASSERT_TRUE(wrong.Send(peers::kEcho));
    ASSERT_TRUE(wrong.Send(peers::kJoin));
    ASSERT_TRUE(wrong.Send(peers::kLeave));
    EXPECT_EQ(wrong.ReceiveFamilies(1), Families { 0x7010 });
}

TEST_F(AdmissionLoopbackTest, WrongIdentifierReleasesTheJoin)
{
    ScriptedPlayer& player = Connect();
    EXPECT_EQ(player.Admit(kId1, kId2 + 1), (Families { 0x7001, 0x8000, 0x8003 }));
    EXPECT_EQ(game.EntryState(0), -1);
    EXPECT_EQ(game.CountRequests(kRequestJoin, 0), 0u);
    EXPECT_EQ(game.Count("RemovePlayer 0"), 1u);
    // Two status pairs: one when the join is taken and one when the wrong identifier releases it.
    EXPECT_EQ(game.Count("SendStatusPair"), 2u);
    // The identifier cannot be tried again without a new join request: the new join's answers are
    // the next thing the client hears.
    ASSERT_TRUE(player.SendAreaId(kId1, kId2));
    EXPECT_EQ(player.Admit(kId1, kId2), (Families { 0x7001, 0x8000, 0x8002, 0x7007 }));
}

TEST_F(AdmissionLoopbackTest, SkippedStepsAreRefused)
{
    GetAreaStore()->SetPassword("pw");
    ScriptedPlayer& player = Connect();
    // Each message sent out of order below is dropped without any answer, which is why the echo's
    // 0x700D is the only thing received.
    ASSERT_TRUE(player.SendAreaId(kId1, kId2)); // before 0x7001
    ASSERT_TRUE(player.SendPassword("pw")); // before 0x7003
    ASSERT_TRUE(player.SendCode(0x7015, 1)); // a game family before 0x7007
    ASSERT_TRUE(player.SendCode(peers::kInfo, 1)); // the info family too
    ASSERT_TRUE(player.Send(peers::kRelay, { 1, 2, 3 })); // not a party member
    ASSERT_TRUE(player.Send(peers::kEcho));
    EXPECT_EQ(player.ReceiveFamilies(1), Families { 0x700D });
    EXPECT_EQ(game.Count("AddPlayer 0"), 0u);

    ASSERT_TRUE(player.Send(peers::kJoin));
    EXPECT_EQ(player.ReceiveFamilies(2), (Families { 0x7001, 0x8000 }));
    ASSERT_TRUE(player.SendPassword("pw")); // still before 0x7003
    ASSERT_TRUE(player.Send(peers::kEcho));
    EXPECT_EQ(player.ReceiveFamilies(1), Families { 0x700D });
    // After the join but before a valid password the client stays at kJoinTaken.
    EXPECT_EQ(Hub().AdmissionOf(0), Admission::kJoinTaken);
}

// name labels a failing case; set changes a freshly reset game double so that one join refusal
// applies.
struct RefusalCase {
    const char* name;
    void (*set)(FakeHubGame& game);
};

TEST_F(AdmissionLoopbackTest, SixJoinRefusalsAndASecondJoin)
{
    const RefusalCase cases[] = {
        { "area not open", [](FakeHubGame&) { GetAreaStore()->mode = 1; } },
        { "three clients joining",
            [](FakeHubGame& g) {
                // Three other clients already hold join entries.
                for (uint16_t id : { 7, 8, 9 })
                    g.entries[id] = 0;
            } },
        { "party outside the town", [](FakeHubGame& g) { g.Connect(1, 9).areaKind = 1; } },
        { "world selection", [](FakeHubGame& g) { g.Connect(1, 9).syncFamily = 0x7014; } },
        { "party in another step", [](FakeHubGame& g) { g.partyFamily = 0x7019; } },
        { "no free slot",
            [](FakeHubGame& g) {
                // Fills client slots 0 to 2 with clients 7 to 9.
                for (int32_t slot = 0; slot < 3; ++slot)
                    g.Connect(slot, static_cast<uint16_t>(7 + slot), false);
            } },
        { "already holds an entry", [](FakeHubGame& g) { g.entries[0] = 0; } },
    };
    ScriptedPlayer& player = Connect();
    // The same client is reused across cases because a refusal leaves it at kConnected; each case
    // starts from a fresh double and area mode 0 so one setting does not leak into the next.
    for (const RefusalCase& c : cases) {
        game = FakeHubGame {};
        game.mainTask = game.published = true;
        GetAreaStore()->mode = 0;
        c.set(game);
        // Taken after set so the check below shows the refusal added no entry of its own.
        size_t entries = game.entries.size();
        // The echo's answer follows the refusal alone.
        ASSERT_TRUE(player.Send(peers::kJoin)) << c.name;
        ASSERT_TRUE(player.Send(peers::kEcho)) << c.name;
        EXPECT_EQ(player.ReceiveFamilies(2), (Families { 0x7002, 0x700D })) << c.name;
        EXPECT_EQ(game.entries.size(), entries) << c.name;
        EXPECT_EQ(game.CountRequests(kRequestJoin, 0), 0u) << c.name;
        EXPECT_EQ(game.Count("SendStatusPair"), 0u) << c.name;
        EXPECT_EQ(Hub().AdmissionOf(0), Admission::kConnected) << c.name;
    }
    // A client that already holds a connected player is refused a second join.
    game = FakeHubGame {};
    game.mainTask = game.published = true;
    GetAreaStore()->mode = 0;
    // A full admission first; the following join is then refused with the same 0x7002 while the
    // one admitted player stays.
    EXPECT_EQ(player.Admit(kId1, kId2), (Families { 0x7001, 0x8000, 0x8002, 0x7007 }));
    ASSERT_TRUE(player.Send(peers::kJoin));
    ASSERT_TRUE(player.Send(peers::kEcho));
    EXPECT_EQ(player.ReceiveFamilies(2), (Families { 0x7002, 0x700D }));
    EXPECT_EQ(game.Count("AddPlayer 0"), 1u);
}

// answer lists the families expected in order; text is the log text expected alone, and 0 means
// the log must stay empty.
struct ViewerCase {
    const char* name;
    bool serverName;
    bool browserWindow;
    bool secondViewer;
    Families answer;
    int32_t text; // 0 none
};

TEST_F(AdmissionLoopbackTest, ViewerSlotByServerNameOrBrowserWindow)
{
    const ViewerCase cases[] = {
        { "server name", true, false, false, { 0x700A }, 553 },
        { "browser status window", false, true, false, { 0x700A, 0x7023 }, 559 },
        { "neither", false, false, false, { 0x700B }, 0 },
        { "second viewer", true, false, true, { 0x700B }, 0 },
    };
    for (const ViewerCase& c : cases) {
        game = FakeHubGame {};
        game.mainTask = game.published = true;
        // A viewer with client id 9 already holds the slot, so the connecting viewer is the second
        // one.
        if (c.secondViewer)
            game.PlaceViewer(9, 2);
        GetSystemSettings().SetServerName(c.serverName ? "host" : "");
        ui.browserWindow = c.browserWindow;
        ScriptedViewer& viewer = ConnectViewer();
        logs.clear();
        ASSERT_TRUE(viewer.Send(peers::kViewerRequest)) << c.name;
        std::vector<peers::ClientMessage> got;
        peers::ClientMessage m;
        // Reads only as many messages as the case expects and stops when a receive fails, so a
        // missing answer shows as a shorter family list.
        while (got.size() < c.answer.size() && viewer.ReceiveMessage(m))
            got.push_back(m);
        Families families;
        for (const auto& message : got)
            families.push_back(message.family);
        EXPECT_EQ(families, c.answer) << c.name;
        if (families.size() == 2) {
            // In the two-message case the second message, 0x7023, carries body code 528.
            EXPECT_EQ(peers::BodyCode(got[1].body), 528) << c.name;
        }
        if (c.text)
            EXPECT_EQ(logs, std::vector<std::string> { Text(c.text) }) << c.name;
        else
            EXPECT_TRUE(logs.empty()) << c.name;
        // A viewer is in the slot either way: the one admitted, the one refused for want of a
        // name or a window (it stays until its connection closes), or the first one.
        ASSERT_TRUE(game.hasViewer) << c.name;
        // The slot holds client 9 only in the second-viewer case; otherwise it holds the viewer
        // just connected.
        EXPECT_EQ(game.viewer.clientId == 9, c.secondViewer) << c.name;
        viewer.Client().Close();
        // Waiting for zero connections frees the viewer slot before the next case connects.
        ASSERT_TRUE(peers::PumpUntil([&] { return Hub().ConnectionCount() == 0; }, peers::kExpectMs, Frame()))
            << c.name;
    }
}

TEST_F(AdmissionLoopbackTest, RelayReachesTheOtherMembersOnly)
{
    ScriptedPlayer& a = Connect();
    ScriptedPlayer& b = Connect();
    ScriptedPlayer& c = Connect();
    for (ScriptedPlayer* p : { &a, &b, &c }) {
        ASSERT_EQ(p->Admit(kId1, kId2), (Families { 0x7001, 0x8000, 0x8002, 0x7007 }));
        // Resets the party family each admission leaves set, so the next join starts from the same
        // party state as the first.
        game.partyFamily = -1;
    }
    // The join/leave queue would make them members; the double does it at once.
    for (int32_t slot = 0; slot < 3; ++slot)
        game.isActive[slot] = true;
    // The relayed body must arrive unchanged as family 0x1000, including the zero byte.
    const peers::Bytes payload = { 0xDE, 0xAD, 0x00, 0x01 };
    ASSERT_TRUE(b.Send(peers::kRelay, payload));
    for (ScriptedPlayer* p : { &a, &c }) {
        peers::ClientMessage m;
        ASSERT_TRUE(p->ReceiveMessage(m));
        EXPECT_EQ(m.family, 0x1000);
        EXPECT_EQ(m.body, payload);
    }
    // The sender's next message is the answer to its echo: its relay did not come back to it.
    ASSERT_TRUE(b.Send(peers::kEcho));
    EXPECT_EQ(b.ReceiveFamilies(1), Families { 0x700D });
}

TEST_F(AdmissionLoopbackTest, ShortBodyClosesOnlyItsSender)
{
    ScriptedPlayer& bad = Connect();
    ScriptedPlayer& good = Connect();
    ASSERT_TRUE(bad.Send(peers::kJoin));
    ASSERT_EQ(bad.ReceiveFamilies(2), (Families { 0x7001, 0x8000 }));
    // Three bytes are shorter than the two 32-bit identifiers an area-id body carries, so the hub
    // closes this connection while the other client keeps being answered.
    ASSERT_TRUE(bad.Send(peers::kAreaId, { 0x11, 0x22, 0x33 }));
    EXPECT_TRUE(bad.Client().WaitClosed());
    ASSERT_TRUE(good.Send(peers::kEcho));
    EXPECT_EQ(good.ReceiveFamilies(1), Families { 0x700D });
}

TEST_F(AdmissionLoopbackTest, LeaveIsAnsweredAndClosedTwoFramesLater)
{
    ScriptedPlayer& player = Connect();
    ASSERT_EQ(player.Admit(kId1, kId2), (Families { 0x7001, 0x8000, 0x8002, 0x7007 }));
    // Marks slot 0 active so the leave is handled for a party member.
    game.isActive[0] = true;
    ASSERT_TRUE(player.Send(peers::kLeave));
    EXPECT_EQ(player.ReceiveFamilies(1), Families { 0x7010 });
    EXPECT_TRUE(player.Client().WaitClosed());
}

} // namespace

// The join/leave queue in process: the program's server socket task with its real network hub and
// message hub over the game's client manager, stepped frame by frame, against scripted players.
#include "messages/HubFixture.h"

#include <memory>
#include <string>

#include "client/ScriptedPlayer.h"
#include "link/InProcessLink.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/GameCtrlTask.h"
#include "area/AreaCtrl.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "link/Wire.h"
#include "net/link/NetHub.h"
#include "net/messages/MessageHubTask.h"
#include "net/messages/ProgramHubGame.h"
#include "net/messages/ProgramNetServices.h"

namespace {

using peers::ClientMessage;
using peers::ScriptedClient;
using peers::ScriptedPlayer;
using Codes = std::vector<std::string>;

constexpr uint32_t kId1 = 0x11223344u;
constexpr uint32_t kId2 = 0x80000001u;

// The joiner's character report: name, title, the 88-byte block (character number 7, level 12,
// HP 300) and two item slots.
peers::Bytes CharacterReport(const std::string& name, const uint8_t* given = nullptr)
{
    peers::WireWriter w;
    w.U8(static_cast<uint8_t>(name.size())).Raw(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    w.U8(5).Raw(reinterpret_cast<const uint8_t*>("Title"), 5);
    uint8_t block[88] = {};
    block[4] = 7;
    block[6] = 12;
    block[24] = 300 & 0xFF, block[25] = 300 >> 8;
    block[10] = block[86] = 0xEE; // filler and flag: never echoed
    if (given)
        std::copy(given, given + sizeof block, block);
    w.Raw(block, sizeof block);
    w.U8(2).U32(0x01020304).U32(0x05060708);
    return w.Take();
}

struct Joiner {
    std::unique_ptr<ScriptedClient> client;
    std::unique_ptr<ScriptedPlayer> player;
    uint16_t id = 0;
    Codes log; // every code received so far
    std::vector<int16_t> skillCodes; // the skill family's codes received, apart
    std::vector<ClientMessage> messages;
    bool Has(const std::string& code) const { return std::find(log.begin(), log.end(), code) != log.end(); }
};

class JoinQueueTest : public MessageHubFixture {
protected:
    JoinQueueTest()
    {
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        modes.kind = 0;
        modes.town = 0;
        ui.controlWindow = true;
        mainTask = std::make_unique<CTaskAreaMain>();
        mainTask->published = 1;
        for (uint16_t id : { 10008, 10009, 10014 })
            AddTask(id);
        task = CreateMessageHubTask(realGame);
        if (task && task->Hub() && task->Hub()->Listen(0, "127.0.0.1"))
            port = task->Hub()->ListenPort();
    }
    ~JoinQueueTest() override
    {
        joiners.clear();
        list.DeleteAll();
        mainTask.reset();
        g_pClientManager = nullptr;
        g_pAreaModeCtrl = nullptr;
    }

    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            list.RunFrame();
            ++framesRun;
        }
    }
    // Runs frames until `framesRun` is `target`.
    void RunTo(int target) { Run(target - framesRun); }
    peers::Pump Frame()
    {
        return [this] { list.RunFrame(); };
    }

    Joiner& Connect()
    {
        auto& j = joiners.emplace_back(std::make_unique<Joiner>());
        int16_t before = Hub().ConnectionCount();
        std::vector<bool> accepted;
        for (uint16_t id = 0; id < 5; ++id)
            accepted.push_back(Hub().IsAccepted(id));
        j->client = std::make_unique<ScriptedClient>(Frame());
        EXPECT_TRUE(j->client->Connect(port));
        EXPECT_TRUE(j->client->Handshake());
        EXPECT_TRUE(
            peers::PumpUntil([&] { return Hub().ConnectionCount() > before; }, peers::kExpectMs, Frame()));
        j->player = std::make_unique<ScriptedPlayer>(*j->client);
        // The id the hub gave: the one accepted now.
        for (uint16_t id = 0; id < 5; ++id)
            if (!accepted[id] && Hub().IsAccepted(id))
                j->id = id;
        return *j;
    }
    // A client given `id`, which an earlier client held: the ids handed out before it go to
    // connections that only stay open.
    Joiner& ConnectAs(uint16_t id)
    {
        for (int i = 0; i < 5; ++i) {
            Joiner& j = Connect();
            if (j.id == id)
                return j;
        }
        ADD_FAILURE() << "no connection was given id " << id;
        return *joiners.back();
    }
    // A connected client admitted that reported its character.
    void AdmitAndReport(Joiner& j, const std::string& name)
    {
        EXPECT_EQ(j.player->Admit(kId1, kId2), (std::vector<uint16_t> { 0x7001, 0x8000, 0x8002, 0x7007 }));
        EXPECT_TRUE(j.player->SendCode(0x1003, 301, CharacterReport(name)));
    }
    // Connected, admitted and the character reported.
    Joiner& Report(const std::string& name, const uint8_t* block = nullptr)
    {
        Joiner& j = Connect();
        EXPECT_EQ(j.player->Admit(kId1, kId2), (std::vector<uint16_t> { 0x7001, 0x8000, 0x8002, 0x7007 }));
        EXPECT_TRUE(j.player->SendCode(0x1003, 301, CharacterReport(name, block)));
        return j;
    }
    // What the host sent by now, as "family:code" (the code of 0x1001, 0x7015 and 0x7023 only;
    // keep-alives skipped). The host's end is in this process: the wait is for the bytes it wrote,
    // or for the link's end once it closed the link.
    Codes Take(Joiner& j, std::vector<ClientMessage>* messages = nullptr)
    {
        Codes out;
        j.client->SetPump({});
        const peers::Arrival arrival = peers::AwaitPeerWrites(j.client->Socket().Fd());
        EXPECT_NE(arrival, peers::Arrival::kTimeout) << "what the host sent did not arrive";
        const int wait = arrival == peers::Arrival::kPeerGone ? 30000 : 0;
        ClientMessage m;
        while (j.client->Receive(m, wait) == peers::LinkResult::kGot) {
            int16_t code = peers::BodyCode(m.body);
            // Keep-alives and the link's client-left notices are not game messages; the party's
            // skill list that follows a join is the skill family's concern, kept apart.
            if (m.family == 0x701B)
                j.skillCodes.push_back(code);
            if ((m.family == 0x1001 && code == 513) || m.family == ScriptedClient::kFamilyClientLeft
                || m.family == 0x701B)
                continue;
            char text[24];
            if (m.family == 0x1001 || m.family == 0x7023 || m.family == 0x7015)
                std::snprintf(text, sizeof text, "%04x:%d", m.family, code);
            else
                std::snprintf(text, sizeof text, "%04x", m.family);
            out.push_back(text);
            j.log.push_back(text);
            j.messages.push_back(m);
            if (messages)
                messages->push_back(m);
        }
        j.client->SetPump(Frame());
        return out;
    }
    // The whole handshake of a joiner, as the client plays it: 302 once the roster (300) is in;
    // the members acknowledge its announcement (299) with 520.
    void Join(Joiner& j)
    {
        for (int i = 0; i < 30 && !j.Has("1001:303"); ++i) {
            Run(1);
            for (auto& other : joiners)
                if (other.get() != &j)
                    for (const std::string& code : Take(*other))
                        if (code == "1001:299")
                            other->player->SendCode(0x1003, 520, { static_cast<uint8_t>(j.id) });
            bool rosterNow = !j.Has("1001:300");
            Take(j);
            if (rosterNow && j.Has("1001:300"))
                j.player->SendCode(0x1003, 302);
        }
        EXPECT_TRUE(j.Has("1001:303"));
    }
    // Frames until the client has the code (at most `frames`).
    bool RunUntil(Joiner& j, const std::string& code, int frames = 10)
    {
        for (int i = 0; i < frames && !j.Has(code); ++i) {
            Run(1);
            Take(j);
        }
        return j.Has(code);
    }
    // Frames, every other member acknowledging the leaver's announcement (385) with 539, until
    // the leave completed and its request is gone.
    bool LeaveCompletes(const Joiner& leaver, int frames = 20)
    {
        for (int i = 0; i < frames; ++i) {
            Run(1);
            for (auto& other : joiners)
                if (other.get() != &leaver && other->client->IsOpen())
                    for (const std::string& code : Take(*other))
                        if (code == "1001:385")
                            other->player->SendCode(0x1003, 539, { static_cast<uint8_t>(leaver.id) });
            if (realGame.Family().Requests().empty() && !Player(leaver.id))
                return true;
        }
        return false;
    }
    CPlayer* Player(uint16_t id) { return clients.FindConnectedPlayer(id); }
    bool Logged(int32_t n) { return std::find(logs.begin(), logs.end(), Text(n)) != logs.end(); }
    CMessageHub& Hub() const { return *task->OwnedMessageHub(); }

    CClientManager clients;
    CAreaModeCtrl modes;
    std::unique_ptr<CTaskAreaMain> mainTask;
    CProgramHubGame realGame;
    CProgramNetServices netServices { realGame };
    CMessageHubTask* task = nullptr;
    uint16_t port = 0;
    std::vector<std::unique_ptr<Joiner>> joiners;
    int framesRun = 0;
};

TEST_F(JoinQueueTest, OneJoinerIsAcceptedOnlyAfterItIsReady)
{
    // What a frame sends reaches the client with the next frame's network step.
    // The frames run until the client has each answer: a busy machine may hand the host the
    // client's bytes a frame late, so the order of the answers is what is checked.
    Joiner& a = Report("Alice");
    ASSERT_TRUE(RunUntil(a, "1001:298"));
    ASSERT_TRUE(RunUntil(a, "1001:300")); // announced to nobody first, then the roster
    // The leader (419) is the joiner itself: the first player by connect order.
    EXPECT_EQ(a.log, (Codes { "1001:420", "1001:298", "7015:419", "1001:300" }));
    EXPECT_EQ(a.messages[2].body, (std::vector<uint8_t> { 0x01, 0xA3, Player(0)->combatUnit.idByte }));
    EXPECT_EQ(a.messages.back().body.size(), 3u) << "an empty roster";
    Run(5);
    EXPECT_TRUE(Take(a).empty()) << "303 waits for 302";
    a.player->SendCode(0x1003, 302);
    ASSERT_TRUE(RunUntil(a, "1001:303"));
    EXPECT_EQ(a.log.back(), "1001:303");
    Run(1);
    EXPECT_TRUE(Logged(555));
    EXPECT_EQ(clients.ActiveCount(), 1);
    EXPECT_EQ(Player(0)->connectArg, 7);
    EXPECT_STREQ(Player(0)->playerName, "Alice");
    EXPECT_EQ(Player(0)->state, TASK_RUN);
    EXPECT_EQ(clients.partyFamily, -1) << "the party step ended";
    EXPECT_EQ(GetAreaStore()->kifDirty.load(), 1u) << "a visitor was recorded";
    EXPECT_TRUE(GetAreaStore()->GetArea()->VisitorLog2().Days().empty()) << "a join reaches no goal";
    EXPECT_EQ(GetAreaStore()->GetArea()->VisitorLog1().RecordVisitNow(VisitorInfo {}), 2u);
}

TEST_F(JoinQueueTest, TwoAtOnceAreServedInOrder)
{
    Joiner& a = Report("Alice");
    Joiner& b = Report("Bob");
    Join(a);
    EXPECT_EQ(a.log, (Codes { "1001:420", "1001:298", "7015:419", "1001:300", "1001:303" }));
    Take(b);
    EXPECT_EQ(b.log, (Codes { "1001:420", "1001:298", "7015:419" })) << "the second waits for the first";
    EXPECT_TRUE(netServices.HasQueuedJoinOrLeave()) << "the party step holds a wipe back meanwhile";
    // Once the first is a member it is told of the second and acknowledges; the second's roster
    // lists the first.
    Join(b);
    EXPECT_EQ(b.log, (Codes { "1001:420", "1001:298", "7015:419", "1001:300", "1001:303" }));
    // The second joiner is told the first is the leader.
    EXPECT_EQ(b.messages[2].body.back(), Player(a.id)->combatUnit.idByte);
    RunUntil(a, "1001:521");
    EXPECT_EQ(a.log,
              (Codes { "1001:420", "1001:298", "7015:419", "1001:300", "1001:303", "1001:299", "1001:521" }));
    peers::WireReader announce(a.messages[5].body);
    announce.U16();
    EXPECT_EQ(announce.U8(), b.id);
    peers::WireReader roster(b.messages[3].body);
    roster.U16();
    EXPECT_EQ(roster.U8(), 1);
    EXPECT_EQ(roster.U8(), a.id);
    EXPECT_EQ(clients.ActiveCount(), 2);
    EXPECT_FALSE(netServices.HasQueuedJoinOrLeave());
}

TEST_F(JoinQueueTest, AMemberThatNeverAcknowledgesIsProbedPingedAndClosed)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    // Frame by frame until the member has the announcement, sent the frame before; its wait
    // counter counted that frame as 1.
    // The joiner plays its part at once: 302 as soon as its roster is in.
    Codes seen;
    for (int frame = 0; frame < 10 && seen.empty(); ++frame) {
        Run(1);
        seen = Take(a);
        Take(b);
    }
    EXPECT_EQ(seen, (Codes { "1001:299" }));
    int announced = framesRun; // the frame after the announcement's
    ASSERT_TRUE(RunUntil(b, "1001:300", 2));
    b.player->SendCode(0x1003, 302);
    RunTo(announced + 298);
    EXPECT_TRUE(Take(a).empty());
    Run(1);
    EXPECT_EQ(Take(a), (Codes { "7023:526" })); // counter 300
    RunTo(announced + 598);
    EXPECT_TRUE(Take(a).empty());
    Run(1);
    EXPECT_EQ(Take(a), (Codes { "1001:550" })); // counter 600
    RunTo(announced + 687);
    EXPECT_TRUE(a.client->IsOpen());
    Run(2);
    EXPECT_TRUE(a.client->WaitClosed(500)) << "closed at counter 690";
    EXPECT_TRUE(RunUntil(b, "1001:303")) << "the join completes";
}

TEST_F(JoinQueueTest, AJoinerLeavingMidWayEndsTheStep)
{
    Joiner& a = Report("Alice");
    Run(1);
    a.client->Close();
    Run(5);
    EXPECT_EQ(clients.ConnectedCount(), 0);
    EXPECT_EQ(realGame.EntryCount(), 0);
    EXPECT_TRUE(realGame.Family().Requests().empty());
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_TRUE(Logged(556));
}

TEST_F(JoinQueueTest, ALeaveIsAnnouncedAcknowledgedAndHeldDuringAPartyStep)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    Join(b);
    RunUntil(a, "1001:521");
    Take(b);
    ASSERT_EQ(clients.ActiveCount(), 2);

    clients.partyFamily = 0x7018; // a party move runs
    b.client->Close();
    Run(20);
    ASSERT_EQ(realGame.Family().Requests().size(), 1u);
    EXPECT_EQ(realGame.Family().Requests().front().countdown, 100) << "held while the party moves";
    // The departure itself names the leader at once; its announcement waits.
    std::vector<ClientMessage> leader;
    EXPECT_EQ(Take(a, &leader), (Codes { "7015:419" }));
    ASSERT_EQ(leader.size(), 1u);
    EXPECT_EQ(leader[0].body.back(), Player(a.id)->combatUnit.idByte);
    clients.partyFamily = -1;
    Run(100);
    EXPECT_TRUE(Take(a).empty());
    Run(1);
    std::vector<ClientMessage> got;
    EXPECT_EQ(Take(a, &got), (Codes { "1001:385" }));
    EXPECT_FALSE(Logged(557)) << "waits for the acknowledgement";
    a.player->SendCode(0x1003, 539, { static_cast<uint8_t>(b.id) });
    Run(2);
    EXPECT_TRUE(Logged(557));
    EXPECT_TRUE(realGame.Family().Requests().empty());
    EXPECT_EQ(clients.ActiveCount(), 1);
}

// A member's leave held by a party move stays its own: the next client given its id, which comes
// and goes as the viewer meanwhile, neither replaces it nor takes it along when its own leave
// completes, so the members still hear the member go.
TEST_F(JoinQueueTest, AHeldLeaveIsNotTakenByTheNextHolderOfItsId)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    Join(b);
    ASSERT_TRUE(RunUntil(a, "1001:521"));
    clients.partyFamily = 0x7018; // a party move runs
    const uint16_t gone = b.id;
    b.client->Close();
    Run(20);
    Take(a);
    ASSERT_EQ(realGame.Family().Requests().size(), 1u);

    GetSystemSettings().SetServerName("Host");
    Joiner& v = ConnectAs(gone);
    peers::ScriptedViewer viewer(*v.client);
    ASSERT_EQ(viewer.RequestViewerSlot(), peers::kViewerAccepted);
    v.client->Close();
    Run(20);
    clients.partyFamily = -1;
    Run(110);
    Take(a);
    EXPECT_TRUE(a.Has("1001:385")) << "the members never heard the member go";
    a.player->SendCode(0x1003, 539, { static_cast<uint8_t>(gone) });
    Run(2);
    EXPECT_TRUE(Logged(557)) << "left as a member";
    EXPECT_TRUE(realGame.Family().Requests().empty());
    EXPECT_EQ(clients.ActiveCount(), 1);
}

// A member that asks to leave (377) goes as one whose connection closed: the others hear 385, its
// place in the queue is given back, and the host closes its link. Three such leaves once left the
// host refusing every newcomer.
TEST_F(JoinQueueTest, ALeaveByRequestGivesBackItsPlaceAsAClosedConnectionDoes)
{
    for (const char* name : { "Alice", "Bob", "Cid" })
        Join(Report(name));
    ASSERT_EQ(realGame.EntryCount(), 3);
    Joiner& bob = *joiners[1];
    Joiner& cid = *joiners[2];
    for (auto& j : joiners)
        Take(*j);

    bob.player->SendCode(0x1003, 377);
    ASSERT_TRUE(LeaveCompletes(bob));
    EXPECT_TRUE(joiners[0]->Has("1001:385"));
    EXPECT_TRUE(cid.Has("1001:385"));
    EXPECT_TRUE(Logged(557)) << "left as a member";
    EXPECT_EQ(realGame.EntryCount(), 2);
    EXPECT_EQ(clients.ConnectedCount(), 2);
    EXPECT_TRUE(bob.client->WaitClosed(500)) << "the host closes the leaver's link";

    // Cid's link closes instead: the same end.
    cid.client->Close();
    ASSERT_TRUE(LeaveCompletes(cid));
    EXPECT_EQ(realGame.EntryCount(), 1);

    // The places are free again.
    Join(Report("Dan"));
    Join(Report("Eve"));
    EXPECT_EQ(clients.ActiveCount(), 3);
    EXPECT_EQ(realGame.EntryCount(), 3);
}

// The stop kills the player tasks first, which closes their links with no player left to find;
// the queue's entries go with the hub, so the next hub starts with none.
TEST_F(JoinQueueTest, TheQueueGoesWithItsHub)
{
    Join(Report("Alice"));
    Report("Bob");
    Run(2);
    clients.RemovePlayer(joiners[0]->id);
    clients.RemovePlayer(joiners[1]->id);
    Run(3);
    ASSERT_EQ(realGame.EntryCount(), 2) << "no player was found for the closed links";
    list.KillTasks(CTaskServerSocket::kTaskId);
    Run(1);
    ASSERT_EQ(g_pServerSocketTask, nullptr);
    EXPECT_EQ(realGame.EntryCount(), 0);
    EXPECT_TRUE(realGame.Family().Requests().empty());
}

// A joiner gone after its announcement still completes its join for the members who acknowledged
// it, and they are told the party's skills (406) as after any join.
TEST_F(JoinQueueTest, AJoinerGoneAfterItsAnnouncementStillEndsWithThePartySkills)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    ASSERT_TRUE(RunUntil(a, "1001:299"));
    const size_t skillsBefore = a.skillCodes.size();
    b.client->Close();
    Run(3);
    a.player->SendCode(0x1003, 520, { static_cast<uint8_t>(b.id) });
    ASSERT_TRUE(RunUntil(a, "1001:521"));
    Run(2);
    Take(a);
    ASSERT_GT(a.skillCodes.size(), skillsBefore);
    EXPECT_EQ(a.skillCodes.back(), 406);
    EXPECT_EQ(clients.ActiveCount(), 1);
}

// A joiner gone after its announcement keeps its request for the members' acknowledgements, but
// the next client given its id is not taken for it: that one's report is taken, it hears no
// acceptance meant for the one that went, keeps its place in the queue when the gone one's leave
// completes, and joins after it.
TEST_F(JoinQueueTest, TheNextHolderOfAGoneJoinersIdJoinsInItsOwnRight)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    ASSERT_TRUE(RunUntil(a, "1001:299"));
    const uint16_t gone = b.id;
    b.client->Close();
    Run(3);
    Take(a); // Alice acknowledges the departure (65), which frees the id
    Joiner& c = ConnectAs(gone);
    AdmitAndReport(c, "Cid");
    EXPECT_TRUE(RunUntil(c, "1001:420")) << "its report was taken for the gone joiner's";
    a.player->SendCode(0x1003, 520, { static_cast<uint8_t>(gone) }); // Alice acknowledges Bob
    ASSERT_TRUE(RunUntil(a, "1001:521"));
    Run(3);
    Take(c);
    EXPECT_FALSE(c.Has("1001:303")) << "the gone joiner's acceptance reached the newcomer";
    // Its own join: Alice hears of it and acknowledges; it is ready once its roster is in.
    ASSERT_TRUE(RunUntil(c, "1001:300"));
    Take(a);
    ASSERT_EQ(std::count(a.log.begin(), a.log.end(), "1001:299"), 2);
    a.player->SendCode(0x1003, 520, { static_cast<uint8_t>(c.id) });
    c.player->SendCode(0x1003, 302);
    ASSERT_TRUE(RunUntil(c, "1001:303"));
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "1001:303"), 1);
    EXPECT_EQ(clients.ActiveCount(), 2);
    EXPECT_EQ(realGame.EntryCount(), 2) << "the newcomer lost its place with the gone one's leave";
}

// A member that acknowledged a joiner and then went is not told that the join completed: the
// next client given its id hears nothing of it.
TEST_F(JoinQueueTest, AJoinsCompletionSkipsAMemberThatWent)
{
    Joiner& a = Report("Alice");
    Join(a);
    Joiner& b = Report("Bob");
    Join(b);
    ASSERT_TRUE(RunUntil(a, "1001:521"));
    Joiner& c = Report("Cid");
    ASSERT_TRUE(RunUntil(b, "1001:299"));
    b.player->SendCode(0x1003, 520, { static_cast<uint8_t>(c.id) }); // Bob acknowledges Cid
    Run(2);
    const uint16_t gone = b.id;
    b.client->Close();
    Run(3);
    Take(a); // Alice and Cid acknowledge the departure, Alice not yet Cid's announcement
    Take(c);
    Joiner& d = ConnectAs(gone);
    AdmitAndReport(d, "Dan");
    a.player->SendCode(0x1003, 520, { static_cast<uint8_t>(c.id) });
    ASSERT_TRUE(RunUntil(c, "1001:300"));
    c.player->SendCode(0x1003, 302);
    ASSERT_TRUE(RunUntil(c, "1001:303"));
    Run(2);
    Take(a);
    Take(d);
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "1001:521"), 2) << "Bob's join, then Cid's";
    EXPECT_FALSE(d.Has("1001:521")) << "the newcomer was told of a join the one before it acknowledged";
}

// The block of a member's record as the store keeps it, with the filler and the flag 0.
std::vector<uint8_t> StoredBlock(int slot)
{
    plat::ByteWriter w;
    WriteCharacterBlock(w, *g_pCharacterStore->GetCharacterRecord(slot));
    return w.Bytes();
}

TEST_F(JoinQueueTest, AReportedCharacterReachesTheStoreCheckedAndTheMembersSeeTheStoresRecord)
{
    CCharacterStore store;
    g_pCharacterStore = &store;
    store.Init(true);
    store.LoadDefaults();

    Joiner& a = Report("Alice");
    Join(a);
    CPlayer& alice = *Player(a.id);
    CharacterRecord& aliceRecord = *store.GetCharacterRecord(alice.slotIndex);
    ASSERT_EQ(alice.unit, &alice.combatUnit);
    EXPECT_EQ(alice.unit->PlayerRecord(), &aliceRecord);
    EXPECT_STREQ(aliceRecord.name, "Alice");
    EXPECT_EQ(aliceRecord.level, 12);
    EXPECT_EQ(alice.unit->hp, 300);
    EXPECT_EQ(alice.hpReported, 300);
    EXPECT_EQ(alice.unit->eventHandler, &CPlayer::OnUnitEvent);
    EXPECT_EQ(store.GetItemPage(alice.slotIndex)[0], (ItemSlot { 0x0201, 3, 4 }));
    aliceRecord.level = 13; // grown since the report

    // Out of every range: level 0, EXP 5000, head 5000, weapon class 40, form 30, temperament -1,
    // affinity 9.
    uint8_t wild[88] = {};
    const std::pair<int, int16_t> fields[] = { { 4, 2 }, { 6, 0 }, { 8, 5000 }, { 24, 200 }, { 60, 5000 },
        { 68, 3 }, { 76, 40 }, { 78, 30 }, { 80, -1 }, { 82, 9 } };
    for (auto [at, value] : fields)
        wild[at] = static_cast<uint8_t>(value), wild[at + 1] = static_cast<uint8_t>(value >> 8);
    Joiner& b = Report("Bob", wild);
    Join(b);
    RunUntil(a, "1001:521");
    const CharacterRecord& bob = *store.GetCharacterRecord(Player(b.id)->slotIndex);
    EXPECT_EQ(bob.level, 1);
    EXPECT_EQ(bob.exp, 999);
    EXPECT_EQ(bob.equipment[kEquipHead], -1);
    EXPECT_EQ(bob.equipment[kEquipWeapon], 3);
    EXPECT_EQ(bob.weaponClass, 5);
    EXPECT_EQ(bob.clientWords[0], 9);
    EXPECT_EQ(bob.clientWords[1], 0);
    EXPECT_EQ(bob.clientWords[2], 5);

    // Alice hears of Bob with his checked block; Bob's roster lists Alice as the store keeps her.
    const ClientMessage* announce = nullptr;
    for (const ClientMessage& m : a.messages)
        if (peers::BodyCode(m.body) == 299)
            announce = &m;
    ASSERT_NE(announce, nullptr);
    constexpr size_t kAnnounceBlock = 2 + 2 + 1 + 4 + 1 + 6; // code, id, place, "Bob", "Title"
    ASSERT_GE(announce->body.size(), kAnnounceBlock + 88);
    std::vector<uint8_t> heard(announce->body.begin() + kAnnounceBlock, announce->body.begin() + kAnnounceBlock + 88);
    EXPECT_EQ(heard, StoredBlock(Player(b.id)->slotIndex));
    const ClientMessage& roster = b.messages[3]; // after 420, 298 and the leader (419)
    ASSERT_EQ(peers::BodyCode(roster.body), 300);
    constexpr size_t kRosterBlock = 2 + 1 + 2 + 16 + 1 + 6 + 1 + 6; // code, count, id, place, place, "Alice", "Title"
    ASSERT_GE(roster.body.size(), kRosterBlock + 88);
    std::vector<uint8_t> listed(roster.body.begin() + kRosterBlock, roster.body.begin() + kRosterBlock + 88);
    EXPECT_EQ(listed, StoredBlock(alice.slotIndex));
    EXPECT_EQ(listed[6], 13);

    joiners.clear();
    list.DeleteAll();
    g_pCharacterStore = nullptr;
}

TEST_F(JoinQueueTest, EachJoinerIsGreetedAtThePartysPlace)
{
    CAreaCtrl area;
    area.SetLocation(AreaLocation { 0, 0, -1, -1 });
    RemoveTask(10009);
    ASSERT_NE(CreateGameCtrlTask(), nullptr);
    GetAreaStore()->GetArea()->SetGreeting("Hello there");
    Joiner& a = Report("Alice");
    Joiner& b = Report("Bob");
    Join(a);
    Join(b);
    ASSERT_EQ(g_pTaskGameCtrl->timed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CTaskGameCtrl::Entry& greeting = g_pTaskGameCtrl->timed[i];
        EXPECT_EQ(greeting.target, joiners[i]->id);
        EXPECT_EQ(greeting.text, "Hello there");
        EXPECT_EQ(greeting.key.kind, 0);
        EXPECT_EQ(static_cast<int16_t>(greeting.key.floor), -1);
        EXPECT_LE(greeting.countdown, 30);
        EXPECT_GT(greeting.countdown, 0);
    }
}

// A joiner's 298 ends with the dated group's kind and reply code while the group is in its date
// phase, and with 255, 255 without one or after it.
TEST_F(JoinQueueTest, AJoinersGreetingNamesTheDatedGroupInItsDatePhase)
{
    class DatedGroup : public CEventGrp {
    public:
        DatedGroup() { kind = 5; }
        bool Update(uint32_t) override { return false; }
        int32_t ReplyCode() const override { return 9; }
    };
    CAreaCtrl area;
    area.SetLocation(AreaLocation { 0, 0, -1, -1 });
    g_pEventGrpManager->Clear();
    auto* dated = new DatedGroup;
    const struct {
        const char* what;
        bool inManager, datePhase;
        uint8_t kind, reply;
    } cases[] = {
        { "no group", false, false, 255, 255 },
        { "in its date phase", true, true, 5, 9 },
        { "past its date phase", true, false, 255, 255 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inManager && g_pEventGrpManager->Groups().empty())
            g_pEventGrpManager->AddGroup(dated);
        if (c.datePhase)
            dated->flags |= kEventDated;
        else
            dated->flags &= static_cast<uint8_t>(~kEventDated);
        Joiner& j = Report("Joiner");
        Join(j);
        const auto greeting = std::find_if(j.messages.begin(), j.messages.end(), [](const ClientMessage& m) {
            return m.family == 0x1001 && peers::BodyCode(m.body) == 298;
        });
        ASSERT_NE(greeting, j.messages.end());
        ASSERT_EQ(greeting->body.size(), 7u);
        EXPECT_EQ(greeting->body[5], c.kind);
        EXPECT_EQ(greeting->body[6], c.reply);
    }
    if (g_pEventGrpManager->Groups().empty())
        delete dated;
    g_pEventGrpManager->Clear();
}

} // namespace


// The built program on the headless road in a run folder made from the data set, with the test
// lobby on a loopback port and scripted players: registration, joins, the entry password, the
// stop by signal with its save, and a refused registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include "HostedRoadFixture.h"
#include "area/AreaData.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "link/Wire.h"

namespace {

using hosted_road::Clock;
using peers::ClientMessage;
using peers::ScriptedClient;
using peers::ScriptedPlayer;
using Families = std::vector<uint16_t>;

peers::Bytes CharacterReport(const std::string& name, const uint8_t* given = nullptr)
{
    peers::WireWriter w;
    w.U8(static_cast<uint8_t>(name.size())).Raw(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    w.U8(0);
    uint8_t block[88] = {};
    block[4] = 1;
    block[6] = 5;
    block[24] = 100; // HP: a character reported with none would be down on arrival
    if (given)
        std::copy(given, given + sizeof block, block);
    w.Raw(block, sizeof block);
    w.U8(0);
    return w.Take();
}

struct Player {
    ScriptedClient client;
    ScriptedPlayer player { client };
    std::vector<std::string> codes; // "0x1001" codes received, keep-alives skipped
    std::vector<ClientMessage> messages;

    // Receives until a message of the code has come (now or before) or the time is up; the others
    // take what reaches them meanwhile and answer it, as the members of a party do.
    bool WaitFor(int16_t code, const std::vector<Player*>& others = {}, int timeoutMs = 30000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Find(code) == nullptr) {
            if (Clock::now() >= end)
                return false;
            ClientMessage m;
            if (client.Receive(m, 5) == peers::LinkResult::kGot)
                Take(m);
            for (Player* other : others)
                other->TakeArrived();
        }
        return true;
    }
    void TakeArrived()
    {
        ClientMessage m;
        while (client.Receive(m, 0) == peers::LinkResult::kGot)
            Take(m);
    }
    // Records a game message and does the player's part: acknowledging a joiner (299) or a leaver
    // (385), and declaring itself ready once its roster (300) is in.
    void Take(const ClientMessage& m)
    {
        if (m.family != 0x1001)
            return;
        int16_t got = peers::BodyCode(m.body);
        if (got == 513)
            return;
        messages.push_back(m);
        if (got == 299)
            player.SendCode(0x1003, 520, { m.body.size() > 2 ? m.body[2] : uint8_t(0) });
        if (got == 385)
            player.SendCode(0x1003, 539, { m.body.size() > 2 ? m.body[2] : uint8_t(0) });
        if (got == 300)
            player.SendCode(0x1003, 302);
    }
    const ClientMessage* Find(int16_t code) const
    {
        for (const ClientMessage& m : messages)
            if (peers::BodyCode(m.body) == code)
                return &m;
        return nullptr;
    }
};

class HostedArea : public hosted_road::HostedRoad {
protected:
    std::unique_ptr<Player> Connect()
    {
        auto p = std::make_unique<Player>();
        EXPECT_TRUE(p->client.Connect(clientPort));
        EXPECT_TRUE(p->client.Handshake());
        return p;
    }
    // Admitted and reported; the caller waits for the acceptance (303).
    std::unique_ptr<Player> Join(const std::string& name, const std::string& password = "", const uint8_t* block = nullptr)
    {
        std::unique_ptr<Player> p = Connect();
        Families admitted = p->player.Admit(identifier[0], identifier[1], password);
        EXPECT_EQ(admitted.back(), 0x7007) << name;
        p->player.SendCode(0x1003, 301, CharacterReport(name, block));
        return p;
    }
};

TEST_F(HostedArea, ThreePlayersJoinAFourthIsRefusedAndTheStopSavesTheVisitors)
{
    {
        // A visitor of an earlier session, which the host must read and keep.
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1);
        area.VisitorLog1().RecordVisitNow(VisitorInfo {});
        ASSERT_EQ(area.SaveAreaData(0), 1);
    }
    ServeLobby();
    Start();
    ASSERT_TRUE(WaitServed()) << Out();
    std::vector<std::unique_ptr<Player>> players;
    for (const char* name : { "Ann", "Ben", "Cid" }) {
        // Everyone present keeps answering while the newcomer completes its join.
        std::vector<Player*> present;
        for (auto& p : players)
            present.push_back(p.get());
        players.push_back(Join(name));
        ASSERT_TRUE(players.back()->WaitFor(303, present)) << name << "\n" << Out();
        const ClientMessage* roster = players.back()->Find(300);
        ASSERT_NE(roster, nullptr);
        EXPECT_EQ(roster->body[2], players.size() - 1) << "the roster lists those who joined before";
    }
    std::unique_ptr<Player> fourth = Connect();
    fourth->player.Send(peers::kJoin);
    EXPECT_EQ(fourth->player.ReceiveFamilies(1), Families { 0x7002 });

    // The players ignore the warning: the stop waits its 5000 ms for them, then closes them.
    kill(pid, SIGTERM);
    std::chrono::milliseconds took {};
    int status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Out();
    EXPECT_GE(took.count(), 4900);
    EXPECT_LT(took.count(), 10000);
    for (auto& p : players)
        EXPECT_TRUE(p->client.WaitClosed()) << "the stop closes the players";
    EXPECT_TRUE(lobby.CollectUntilClosed()) << "the host's end closes its lobby link";
    Families families = lobby.Families();
    EXPECT_NE(std::find(families.begin(), families.end(), 0x7019), families.end()) << "the lobby is told";
    // The visitor file counts only with the digest the program wrote to gamekif.dat; the save kept
    // what system.dat held besides the digests.
    LoadSettings();
    EXPECT_STREQ(GetSystemSettings().serverName, "Veldran demo host");
    CAreaData saved;
    ASSERT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
    EXPECT_EQ(saved.VisitorLog1().RecordVisitNow(VisitorInfo {}), 5u) << "three visitors were added to the earlier one";
}

TEST_F(HostedArea, AJoinersOutOfRangeCharacterReachesTheOthersClamped)
{
    ServeLobby();
    Start();
    ASSERT_TRUE(WaitServed()) << Out();
    std::unique_ptr<Player> ann = Join("Ann");
    ASSERT_TRUE(ann->WaitFor(303)) << Out();
    // Level 0, EXP 5000, head 5000, weapon class 40, form 30, temperament -1, affinity 9.
    uint8_t wild[88] = {};
    const std::pair<int, int16_t> fields[] = { { 4, 2 }, { 6, 0 }, { 8, 5000 }, { 24, 100 }, { 60, 5000 }, { 76, 40 },
        { 78, 30 }, { 80, -1 }, { 82, 9 } };
    for (auto [at, value] : fields)
        wild[at] = static_cast<uint8_t>(value), wild[at + 1] = static_cast<uint8_t>(value >> 8);
    std::unique_ptr<Player> ben = Join("Ben", "", wild);
    ASSERT_TRUE(ben->WaitFor(303, { ann.get() })) << Out();
    ASSERT_TRUE(ann->WaitFor(299)) << "Ann heard of Ben";

    const ClientMessage* announce = ann->Find(299);
    ASSERT_NE(announce, nullptr);
    const size_t at = 2 + 2 + 1 + 4 + 1 + 1; // code, id, place, "Ben", empty title
    ASSERT_GE(announce->body.size(), at + 88);
    auto word = [&](size_t offset) {
        return static_cast<int16_t>(announce->body[at + offset] | announce->body[at + offset + 1] << 8);
    };
    EXPECT_EQ(word(6), 1) << "level";
    EXPECT_EQ(word(8), 999) << "EXP";
    EXPECT_EQ(word(60), -1) << "head";
    EXPECT_EQ(word(76), 5) << "weapon class";
    EXPECT_EQ(word(78), 9) << "form";
    EXPECT_EQ(word(80), 0) << "temperament";
    EXPECT_EQ(word(82), 5) << "affinity";
    // Ben's roster lists Ann's block as the store keeps it.
    const ClientMessage* roster = ben->Find(300);
    ASSERT_NE(roster, nullptr);
    const size_t annAt = 2 + 1 + 2 + 16 + 1 + 4 + 1 + 1; // code, count, id, place, place, "Ann", empty title
    ASSERT_GE(roster->body.size(), annAt + 88);
    EXPECT_EQ(roster->body[annAt + 4], 1) << "character number";
    EXPECT_EQ(roster->body[annAt + 6], 5) << "level";

    kill(pid, SIGTERM);
    std::chrono::milliseconds took {};
    EXPECT_TRUE(WIFEXITED(WaitForExit(&took)));
}

TEST_F(HostedArea, TheTestKitsGamePlayerJoinsWithItsOwnCodec)
{
    ServeLobby();
    Start();
    ASSERT_TRUE(WaitServed()) << Out();
    std::unique_ptr<Player> p = Connect();
    ASSERT_EQ(p->player.Admit(identifier[0], identifier[1]).back(), 0x7007);
    peers::ScriptedGamePlayer game(p->client);
    EXPECT_TRUE(game.JoinGame("Kit")) << Out();
    EXPECT_EQ(game.BadBodies(), 0) << "every answer decodes";
    EXPECT_TRUE(game.Roster().empty());
    kill(pid, SIGTERM);
    std::chrono::milliseconds took {};
    EXPECT_TRUE(WIFEXITED(WaitForExit(&took)));
}

TEST_F(HostedArea, TheSavedEntryPasswordGuardsTheArea)
{
    {
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1);
        area.SetEntryPassword("Secret");
        area.flags |= 1;
        ASSERT_EQ(area.SaveAreaData(0), 1);
    }
    ServeLobby();
    Start();
    ASSERT_TRUE(WaitServed()) << Out();
    std::unique_ptr<Player> wrong = Connect();
    EXPECT_EQ(wrong->player.Admit(identifier[0], identifier[1], "nope"),
              (Families { 0x7001, 0x8000, 0x8002, 0x7003, 0x7006, 0x7008 }));
    // The client is deaf: the answer to its leave is the first thing it hears after its echo.
    wrong->player.Send(peers::kEcho);
    wrong->player.Send(peers::kLeave);
    EXPECT_EQ(wrong->player.ReceiveFamilies(1), Families { 0x7010 }) << "the client is deaf";

    std::unique_ptr<Player> right = Join("Dee", "sECRET");
    EXPECT_TRUE(right->WaitFor(303)) << Out();
    std::unique_ptr<Player> skipping = Connect();
    skipping->player.Send(peers::kJoin);
    EXPECT_EQ(skipping->player.ReceiveFamilies(2), (Families { 0x7001, 0x8000 }));
    skipping->player.SendAreaId(identifier[0], identifier[1]);
    EXPECT_EQ(skipping->player.ReceiveFamilies(2), (Families { 0x8002, 0x7003 }));
    skipping->player.SendCode(0x1003, 301, CharacterReport("Sly"));
    // Without the password no join: once the client gives it and reports again, the one join the
    // party hears of is the second report's (a join taken from the first would come before it).
    skipping->player.SendPassword("secret");
    EXPECT_EQ(skipping->player.ReceiveFamilies(2), (Families { 0x7005, 0x7007 }));
    skipping->player.SendCode(0x1003, 301, CharacterReport("Kai"));
    ASSERT_TRUE(skipping->WaitFor(303, { right.get() })) << Out();
    std::vector<std::string> announced;
    for (const ClientMessage& m : right->messages)
        if (peers::BodyCode(m.body) == 299)
            announced.emplace_back(m.body.begin(), m.body.end());
    ASSERT_EQ(announced.size(), 1u) << "without the password no join";
    EXPECT_NE(announced[0].find("Kai"), std::string::npos);

    EXPECT_EQ(Out().find("Secret"), std::string::npos) << "the password is never printed";
    kill(pid, SIGTERM);
    std::chrono::milliseconds took {};
    EXPECT_TRUE(WIFEXITED(WaitForExit(&took)));
}

TEST_F(HostedArea, ASecondCopyIsRefused)
{
    ServeLobby();
    Start();
    ASSERT_TRUE(WaitServed()) << Out();
    // A second copy finds the single-instance lock taken. (A second stop signal is in
    // HostedStopTest: it ends the host at once only a second after the first.)
    pid_t first = pid;
    Start();
    std::chrono::milliseconds took {};
    int status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir + "/stderr.txt").find("another copy of the host is running"), std::string::npos);
    pid = first;
    kill(pid, SIGTERM);
    status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Out();
}

TEST_F(HostedArea, ARefusedRegistrationEndsTheHost)
{
    peers::LoginScript script;
    script.actions[0x785B] = peers::LoginAction::kRefuse;
    script.codes[0x785B] = 0x789B;
    ServeLobby(script);
    Start();
    EXPECT_FALSE(WaitServed());
    std::chrono::milliseconds took {};
    int status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Text 55 of the data set's table: the lobby refused to register the area.
    EXPECT_NE(Out().find("\xe3\x83\xad\xe3\x83\x93\xe3\x83\xbc\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x90\xe3\x83\xbc\xe3\x81\xab\xe3\x82\xa8\xe3\x83\xaa\xe3\x82\xa2\xe3\x81\xae\xe7\x99\xbb\xe9\x8c\xb2"), std::string::npos) << Out();
}

} // namespace

namespace {

size_t CountCode(const peers::ScriptedGamePlayer& p, int16_t code)
{
    const auto& codes = p.ReceivedCodes();
    return std::count(codes.begin(), codes.end(), peers::ReceivedCode { peers::kPlayerControlFamily, code });
}

} // namespace

// Three players in the hosted area: moves, chat, a hit and its answer, and a pause of two players.
TEST_F(HostedArea, ThePartyHearsEachPlayersControlMessages)
{
    StartRegistered();
    for (const char* name : { "Ann", "Ben", "Cid" })
        ASSERT_NO_FATAL_FAILURE(JoinMember(name));
    peers::ScriptedGamePlayer& a = party[0]->game;
    peers::ScriptedGamePlayer& b = party[1]->game;
    peers::ScriptedGamePlayer& c = party[2]->game;
    const uint8_t keyA = a.Join().clientId;
    const uint8_t keyB = b.Join().clientId;
    auto has = [](const std::vector<uint8_t>& keys, uint8_t key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };

    // Each joiner's greeting (the demo area's own) leaves about 30 frames after its join, to that
    // joiner alone, spoken by the system.
    const std::pair<uint8_t, std::string> greeting { 255, "Welcome to the Veldran demo area!" };
    auto greetings = [&](const peers::ScriptedGamePlayer& p) {
        return std::count(p.Chats().begin(), p.Chats().end(), greeting);
    };
    EXPECT_TRUE(PumpAll([&] {
        return std::all_of(party.begin(), party.end(), [&](auto& m) { return greetings(m->game) > 0; });
    })) << Out();

    // The host may still move the party for the last joiner; a move sent meanwhile is dropped.
    EXPECT_TRUE(PumpAll([&] {
        a.SendControl(peers::EncodeMove(100.0f, 200.0f, 0.0f, 1.0f, 3, 100, 20));
        for (auto& member : party)
            member->game.Pump(20);
        return has(b.MovedKeys(), keyA) && has(c.MovedKeys(), keyA);
    })) << Out();
    EXPECT_FALSE(has(a.MovedKeys(), keyA)) << "the mover does not hear itself";

    ASSERT_TRUE(a.SendControl(peers::EncodeChat("Hello")));
    auto heard = [&](const peers::ScriptedGamePlayer& p) {
        return std::find(p.Chats().begin(), p.Chats().end(), std::make_pair(keyA, std::string("Hello"))) != p.Chats().end();
    };
    EXPECT_TRUE(PumpAll([&] { return heard(a) && heard(b) && heard(c); })) << Out();
    // The chat went out after every greeting: nobody heard another's.
    for (auto& member : party)
        EXPECT_EQ(greetings(member->game), 1) << member->game.Character().name;

    // B answers the hit notice with its status, which reaches the hitter.
    ASSERT_TRUE(a.SendControl(peers::EncodeHitPlayers({ keyB })));
    EXPECT_TRUE(PumpAll([&] { return has(b.Hitters(), keyA) && CountCode(a, peers::kPcCodeHitStatus) > 0; }))
        << Out();

    ASSERT_TRUE(a.SendControl(peers::EncodePause(true, 1)));
    ASSERT_TRUE(b.SendControl(peers::EncodePause(true, 1)));
    EXPECT_TRUE(PumpAll([&] { return CountCode(c, peers::kPcCodePauseBegin) == 2; })) << Out();
    EXPECT_EQ(CountCode(c, peers::kPcCodePauseState), 1u) << "one pause starts";
    ASSERT_TRUE(a.SendControl(peers::EncodePause(false)));
    EXPECT_TRUE(PumpAll([&] { return CountCode(c, peers::kPcCodePauseEnd) == 1; })) << Out();
    // A's chat after its pause's end reaches C after whatever that end made the host tell C.
    ASSERT_TRUE(a.SendControl(peers::EncodeChat("Still paused?")));
    EXPECT_TRUE(PumpAll([&] {
        return std::find(c.Chats().begin(), c.Chats().end(), std::make_pair(keyA, std::string("Still paused?")))
            != c.Chats().end();
    })) << Out();
    EXPECT_EQ(CountCode(c, peers::kPcCodePauseState), 1u) << "B still pauses";
    ASSERT_TRUE(b.SendControl(peers::EncodePause(false)));
    EXPECT_TRUE(PumpAll([&] { return CountCode(c, peers::kPcCodePauseState) == 2; })) << Out();
    EXPECT_EQ(a.BadBodies() + b.BadBodies() + c.BadBodies(), 0);

    // The stop tells every connected player that the area closes, as the host's own text 89.
    CTextTable texts;
    ASSERT_EQ(texts.Load(dir + "/data/text.bin"), 1);
    const std::pair<uint8_t, std::string> closing { 255, texts.Get(89) };
    ASSERT_FALSE(closing.second.empty());
    kill(pid, SIGTERM);
    auto told = [&](const peers::ScriptedGamePlayer& p) {
        return std::find(p.Chats().begin(), p.Chats().end(), closing) != p.Chats().end();
    };
    EXPECT_TRUE(PumpAll([&] { return told(a) && told(b) && told(c); })) << Out();
    std::chrono::milliseconds took {};
    EXPECT_TRUE(WIFEXITED(WaitForExit(&took)));
}

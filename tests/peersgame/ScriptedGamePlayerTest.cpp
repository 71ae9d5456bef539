/*
 * Drives a ScriptedGamePlayer over a real client link to FakeHost and checks what it answers and
 * what it records. SetUp runs the link handshake, then hooks host.Poll into the client's pump.
 * Whenever the player waits, the host reads what the client sent, and its onMessage script can
 * reply inside that same wait. Tests either queue host messages first and pump the player until it
 * has taken a given number, or script the host and call a blocking player method such as JoinGame
 * or LoadWordLists. Results are compared as (family, body) pairs in host.got, or as (family, code)
 * pairs through HostCodes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/GameCodec.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "link/InProcessLink.h"
#include "link/PeerLink.h"

namespace peers {
namespace {

// The host writes this id in front of every envelope. The join info bodies also give it to the
// player, which makes requests naming it requests about the player's own unit.
constexpr uint16_t kClientId = 2;

// The host's end of one client link, written for these tests: handshake as answerer, envelopes
// with the client id in front, and a script run on every pump.
class FakeHost {
public:
    // Port 0 lets the system choose a free port; Port() reads it back for the client to connect
    // to.
    FakeHost()
    {
        EXPECT_TRUE(m_listener.Listen(0));
    }

    uint16_t Port() const { return m_listener.Port(); }
    void Accept() { m_socket = m_listener.Accept(); }

    // The first two bytes of the request frame are dropped before the session reads it, and the
    // answer goes back behind kFamilyAnswer. It returns false at the first step that fails.
    bool AnswerHandshake()
    {
        Bytes payload;
        if (m_socket.RecvFrame(payload) != PeerSocket::kGot)
            return false;
        Bytes answer;
        if (!m_session.TakeRequest(Tail(payload, 2), answer))
            return false;
        return m_socket.SendFrame(WireWriter().U16(kFamilyAnswer).Raw(answer).Take());
    }

    bool TakeConfirmation()
    {
        Bytes payload;
        return m_socket.RecvFrame(payload) == PeerSocket::kGot && m_session.TakeConfirmation(Tail(payload, 2));
    }

    // The inner message is client id, family and body. It is sealed, then framed again behind the
    // client id and kFamilyEnvelope.
    void Send(uint16_t family, const Bytes& body)
    {
        Bytes inner = WireWriter().U16(kClientId).U16(family).Raw(body).Take();
        m_socket.SendFrame(WireWriter().U16(kClientId).U16(kFamilyEnvelope).Raw(m_session.Seal(inner)).Take());
    }

    // Every message the client sent so far, without waiting; `onMessage` sees each.
    void Poll()
    {
        Bytes payload;
        // A timeout of 0 keeps Poll from blocking. The loop drains only the frames already queued.
        while (m_socket.RecvFrame(payload, 0) == PeerSocket::kGot) {
            Bytes inner;
            // Frames too short to hold a family, or that fail to open, are skipped without ending
            // the loop.
            if (payload.size() < 2 || !m_session.Open(Tail(payload, 2), inner) || inner.size() < 2)
                continue;
            // The client's opened message begins with its big-endian family and has no client id
            // in front, unlike the messages Send writes.
            uint16_t family = static_cast<uint16_t>(inner[0] << 8 | inner[1]);
            // The body is stored first, so onMessage receives the copy kept in got.
            got.push_back({ family, Tail(inner, 2) });
            if (onMessage)
                onMessage(family, got.back().second);
        }
    }

    int Fd() const { return m_socket.Fd(); }

    // Every client message in arrival order. Tests clear it between cases.
    std::vector<std::pair<uint16_t, Bytes>> got;
    std::function<void(uint16_t, const Bytes&)> onMessage;

private:
    PeerListener m_listener;
    PeerSocket m_socket;
    LinkSession m_session { DefaultFixedKey(), Bytes(16, 0x5E) };
};

class ScriptedGamePlayerTest : public ::testing::Test {
protected:
    // Each step waits for the other side's previous one, so the order is fixed. The pump is set
    // only after the confirmation, so Poll, which reads and tries to open every frame, cannot
    // consume handshake frames.
    void SetUp() override
    {
        ASSERT_TRUE(client.Connect(host.Port()));
        host.Accept();
        ASSERT_TRUE(client.SendRequest());
        ASSERT_TRUE(host.AnswerHandshake());
        ASSERT_TRUE(client.AwaitAnswer());
        ASSERT_TRUE(client.SendConfirmation());
        ASSERT_TRUE(host.TakeConfirmation());
        client.SetPump([this] { host.Poll(); });
    }

    // Pumps the player until it has taken `count` messages in all (its answers go out as it takes
    // them), then lets the host take every answer that came; false when either did not come.
    bool PlayerTakes(size_t count)
    {
        // Each round of PumpUntil calls player.Pump, which through the client's pump also runs
        // host.Poll.
        const bool taken = PumpUntil([&] { return player.ReceivedCodes().size() >= count; }, 30000, [&] { player.Pump(); });
        return taken && HostTakesAll();
    }
    // The host takes everything the player wrote by now.
    bool HostTakesAll()
    {
        // The result is false if AwaitPeerWrites does not report arrival, even though Poll still
        // runs and records whatever is there.
        const bool arrived = AwaitPeerWrites(host.Fd()) == Arrival::kArrived;
        host.Poll();
        return arrived;
    }

    // What the host got, as (family, code) pairs.
    std::vector<ReceivedCode> HostCodes()
    {
        std::vector<ReceivedCode> codes;
        for (auto& [family, body] : host.got)
            codes.push_back({ family, BodyCode(body) });
        return codes;
    }

    FakeHost host;
    ScriptedClient client;
    // Declared after client, so it is built on a client that already exists.
    ScriptedGamePlayer player { client };
};

// Builds a roster body (when code is kCodeRoster) or a joiner announcement, in the layouts
// GameCodecTest spells out.
Bytes MemberBody(int16_t code, uint8_t id, const std::string& name, bool withPosition)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    // Only the roster carries a member count, here 1, ahead of the member.
    if (code == kCodeRoster)
        w.U8(1);
    w.U8(id).U8(1);
    if (withPosition)
        w.F32(10.0f).F32(20.0f).F32(0.0f).F32(1.5f);
    // The name length is one more than the name, as in the roster's NUL-counted strings.
    // U8(1).U8(0) is an empty title.
    w.U8(static_cast<uint8_t>(name.size() + 1)).Text(name).U8(1).U8(0);
    w.Raw(EncodeCharacterBlock(PeerCharacterBlock {}));
    // Zero items.
    w.U8(0);
    return w.Take();
}

TEST_F(ScriptedGamePlayerTest, JoinRunsTheHandshakeInOrder)
{
    std::string reported;
    // This runs inside JoinGame's waits, because the client's pump polls the host.
    host.onMessage = [&](uint16_t family, const Bytes& body) {
        if (family != kGameFamily)
            return;
        if (BodyCode(body) == kCodeCharacterReport) {
            // In the report, the name length is at byte 2 and no terminator follows, so the bytes
            // are copied straight out.
            reported = std::string(body.begin() + 3, body.begin() + 3 + body[2]);
            // The 72 zero bytes fill the 64-byte server name and the two 32-bit area ids.
            Bytes area = WireWriter().U16(kCodeAreaInfo).Text("Town").Text("").Raw(Bytes(72, 0)).Take();
            host.Send(kGameAnswerFamily, area);
            host.Send(kGameAnswerFamily, WireWriter().U16(kCodeJoinInfo).U8(kClientId).U8(1).U8(0).U8(255).U8(255).Take());
            // The keep-alive is counted by KeepAlives but does not appear in ReceivedCodes, as the
            // expectations below show.
            host.Send(kGameAnswerFamily, CodeBody(kCodeKeepAlive));
            host.Send(kGameAnswerFamily, MemberBody(kCodeRoster, 0, "First", true));
        } else if (BodyCode(body) == kCodeJoinReady) {
            // The join is accepted only after the player's ready, and that acceptance is what lets
            // JoinGame succeed.
            host.Send(kGameAnswerFamily, CodeBody(kCodeJoinAccepted));
        }
    };
    ASSERT_TRUE(player.JoinGame("Second"));
    EXPECT_TRUE(player.Joined());
    EXPECT_EQ(reported, "Second");
    EXPECT_EQ(HostCodes(), (std::vector<ReceivedCode> { { kGameFamily, kCodeCharacterReport }, { kGameFamily, kCodeJoinReady } }));
    EXPECT_EQ(player.ReceivedCodes(),
        (std::vector<ReceivedCode> { { kGameAnswerFamily, kCodeAreaInfo }, { kGameAnswerFamily, kCodeJoinInfo },
            { kGameAnswerFamily, kCodeRoster }, { kGameAnswerFamily, kCodeJoinAccepted } }));
    EXPECT_EQ(player.RosterNames(), (std::vector<std::string> { "First" }));
    EXPECT_EQ(player.Area().name, "Town");
    EXPECT_EQ(player.Join().partyPosition, 1);
    EXPECT_EQ(player.KeepAlives(), 1);
    EXPECT_EQ(player.BadBodies(), 0);
}

TEST_F(ScriptedGamePlayerTest, JoinFailsWithoutTheRosterAndNeverSendsReady)
{
    // The handler reacts to the report without checking the family. It never sends a roster, so
    // the player never reaches its ready step.
    host.onMessage = [&](uint16_t, const Bytes& body) {
        if (BodyCode(body) == kCodeCharacterReport) {
            host.Send(kGameAnswerFamily, WireWriter().U16(kCodeAreaInfo).Text("").Text("").Raw(Bytes(72, 0)).Take());
            host.Send(kGameAnswerFamily, WireWriter().U16(kCodeJoinInfo).U8(kClientId).U8(0).U8(0).U8(255).U8(255).Take());
        }
    };
    // 300 bounds the wait, so the missing roster ends JoinGame with false.
    EXPECT_FALSE(player.JoinGame("Lone", 300));
    EXPECT_FALSE(player.Joined());
    EXPECT_EQ(HostCodes(), (std::vector<ReceivedCode> { { kGameFamily, kCodeCharacterReport } }));
}

TEST_F(ScriptedGamePlayerTest, DutiesAreAnswered)
{
    // All four messages are queued before any pump. The player takes them in order once
    // PlayerTakes pumps it.
    host.Send(kGameAnswerFamily, MemberBody(kCodeJoinerAnnounced, 9, "Late", false));
    host.Send(kGameAnswerFamily, CodeByteBody(kCodeLeft, 3));
    // The probe value 0x7000 must come back unchanged on the info family.
    host.Send(kInfoFamily, CodeShortBody(kCodeProbe, 0x7000));
    host.Send(kGameAnswerFamily, CodeBody(kCodeWaitProbe));
    ASSERT_TRUE(PlayerTakes(4));
    ASSERT_EQ(host.got.size(), 4u);
    EXPECT_EQ(host.got[0], (std::pair<uint16_t, Bytes> { kGameFamily, CodeByteBody(kCodeJoinAcknowledge, 9) }));
    EXPECT_EQ(host.got[1], (std::pair<uint16_t, Bytes> { kGameFamily, CodeByteBody(kCodeLeaveAcknowledge, 3) }));
    EXPECT_EQ(host.got[2], (std::pair<uint16_t, Bytes> { kInfoFamily, CodeShortBody(kCodeProbe, 0x7000) }));
    EXPECT_EQ(host.got[3].first, kGameFamily); // a party-step message
    ASSERT_EQ(player.Announced().size(), 1u);
    EXPECT_EQ(player.Announced()[0].character.name, "Late");
    EXPECT_EQ(player.Leavers(), (std::vector<uint8_t> { 3 }));
}

TEST_F(ScriptedGamePlayerTest, DutiesLeftUndoneOnCommandAndBadBodiesCounted)
{
    // With all four duty flags off, each message below is still taken but none is answered.
    player.acknowledgeJoiners = player.acknowledgeLeavers = player.echoProbes = player.answerWaitProbes = false;
    host.Send(kGameAnswerFamily, MemberBody(kCodeJoinerAnnounced, 9, "Late", false));
    host.Send(kGameAnswerFamily, CodeByteBody(kCodeLeft, 3));
    host.Send(kInfoFamily, CodeShortBody(kCodeProbe, 360));
    host.Send(kGameAnswerFamily, CodeBody(kCodeWaitProbe));
    host.Send(kGameAnswerFamily, CodeBody(kCodeRoster)); // no count
    ASSERT_TRUE(PlayerTakes(5));
    EXPECT_TRUE(host.got.empty());
    // The roster with no count is still among the five received codes. BadBodies counts it and
    // nothing else.
    EXPECT_EQ(player.ReceivedCodes().size(), 5u);
    EXPECT_EQ(player.BadBodies(), 1);
}

// 373 is answered with the player's status; 254 asks for the final one (kind -2). Chat lines and
// moves of the others are recorded.
TEST_F(ScriptedGamePlayerTest, HitNoticesAreAnsweredWithTheStatus)
{
    // These values show up in both status answers: 0x0150 as 0x01,0x50 and 30 as 0,30.
    player.Character().block.maxHp = 0x0150;
    player.Character().block.maxSp = 30;
    host.Send(kPlayerControlFamily, CodeByteBody(373, 5));
    host.Send(kPlayerControlFamily, CodeByteBody(373, 254));
    // Chat from speaker 3 with a length byte of 3 before "hi".
    host.Send(kPlayerControlFamily, WireWriter().U16(311).U8(3).U8(3).Text("hi").Take());
    // Move of key 7 with 32 zero bytes after it.
    host.Send(kPlayerControlFamily, WireWriter().U16(309).U8(7).Raw(Bytes(32, 0)).Take());
    ASSERT_TRUE(PlayerTakes(4));
    // Only the two 373 notices are answered. The chat and the move are only recorded.
    ASSERT_EQ(host.got.size(), 2u);
    // Status answer: code 0x0176, kind byte 0, a zero byte, then max HP and max SP as big-endian
    // words, then 100 zero bytes, 108 bytes in all.
    Bytes status = { 0x01, 0x76, 0, 0, 0x01, 0x50, 0, 30 };
    status.resize(status.size() + 100, 0);
    EXPECT_EQ(host.got[0], (std::pair<uint16_t, Bytes> { kPlayerControlFamily, status }));
    // 0xFE is -2 as a signed byte. This kind byte is the only difference in the answer to 254.
    status[2] = 0xFE;
    EXPECT_EQ(host.got[1], (std::pair<uint16_t, Bytes> { kPlayerControlFamily, status }));
    EXPECT_EQ(player.Hitters(), (std::vector<uint8_t> { 5, 254 }));
    ASSERT_EQ(player.Chats().size(), 1u);
    EXPECT_EQ(player.Chats()[0], (std::pair<uint8_t, std::string> { 3, "hi" }));
    EXPECT_EQ(player.MovedKeys(), (std::vector<uint8_t> { 7 }));
    EXPECT_EQ(player.BadBodies(), 0);
}

// Each step of a party move the host sends is answered with the client's next step; 366 and 367
// carry the mode byte; refused leaves and a description outside a world's go are not answered.
TEST_F(ScriptedGamePlayerTest, PartyMoveStepsAreAnswered)
{
    // A world description. It is answered only after a world go, as the last two cases show.
    const Bytes otherDescription = WireWriter().U16(kWdChoose).U16(0).U32(7).Take();
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, Bytes>> sent;
        std::vector<std::pair<uint16_t, Bytes>> answered;
    };
    // Each case lists what the host sends and the exact answers expected. An empty answer list
    // means nothing may be sent.
    const Case cases[] = {
        { "field ready", { { kFieldFamily, EncodeCode(kFdAllReady) } }, { { kFieldFamily, EncodeCode(kFdArrived) } } },
        { "town ready", { { kTownFamily, EncodeCode(kTnAllReady) } }, { { kTownFamily, EncodeCode(kTnArrived) } } },
        { "dungeon ready", { { kPartyMoveFamily, EncodePartyMoveCode(kPmAllReady) } },
          { { kPartyMoveFamily, EncodePartyMoveCode(kPmArrived) } } },
        { "exit go", { { kPartyMoveFamily, WireWriter().U16(kPmExitGo).F32(1.0f).F32(2.0f).U8(255).U8(255).Take() } },
          { { kPartyMoveFamily, WireWriter().U16(kPmReady).U8(2).Take() } } },
        { "dungeon left", { { kPartyMoveFamily, WireWriter().U16(kPmLeaveAnswer).U8(5).U8(1).Take() } },
          { { kFieldFamily, EncodeFieldReady(2) } } },
        { "dungeon leave refused", { { kPartyMoveFamily, WireWriter().U16(kPmLeaveAnswer).U8(5).U8(0).Take() } }, {} },
        { "field left", { { kFieldFamily, WireWriter().U16(kFdLeaveAnswer).U8(5).U8(1).Take() } },
          { { kTownFamily, EncodeCode(kTnReady) } } },
        { "field leave refused", { { kFieldFamily, WireWriter().U16(kFdLeaveAnswer).U8(5).U8(0).Take() } }, {} },
        { "world go", { { kWorldFamily, EncodeWorldGo() }, { kWorldFamily, otherDescription } },
          { { kFieldFamily, EncodeFieldReady(2) } } },
        { "description alone", { { kWorldFamily, otherDescription } }, {} },
    };
    // readyMode 2 appears in the exit-go answer and in EncodeFieldReady(2). With enterObjects
    // false, a field ready is answered straight with the arrival instead of the entry sequence
    // tested below.
    player.readyMode = 2;
    player.enterObjects = false;
    for (const Case& c : cases) {
        host.got.clear();
        // PlayerTakes compares ReceivedCodes().size() against mark plus this case's messages, so
        // each case waits only for its own.
        const size_t mark = player.Mark();
        for (const auto& [family, body] : c.sent)
            host.Send(family, body);
        ASSERT_TRUE(PlayerTakes(mark + c.sent.size())) << c.name;
        EXPECT_EQ(host.got, c.answered) << c.name;
    }
    EXPECT_EQ(player.BadBodies(), 0);

    // The same two ready messages that were answered above must now go unanswered.
    player.answerSteps = false;
    host.got.clear();
    const size_t mark = player.Mark();
    host.Send(kFieldFamily, EncodeCode(kFdAllReady));
    host.Send(kPartyMoveFamily, EncodePartyMoveCode(kPmAllReady));
    ASSERT_TRUE(PlayerTakes(mark + 2));
    EXPECT_TRUE(host.got.empty());
}

// Before its arrival in the field the player fetches the objects in chunks, the enemy types and
// the magic circles, and reports 314; the arrival 332 comes last.
TEST_F(ScriptedGamePlayerTest, ObjectsAreEnteredBeforeTheArrival)
{
    // The handler answers each entry request with its reply. Other entry codes, such as the
    // arrival, get none.
    host.onMessage = [&](uint16_t family, const Bytes& body) {
        if (family != kEntryObjectFamily)
            return;
        WireWriter w;
        switch (BodyCode(body)) {
        case kEoEntryRequest:
            // The first byte 10 is the object count. The other two fields are not checked.
            w.U16(kEoEntryCounts).U8(10).U8(1).U16(5);
            break;
        case kEoEntryObjectsRequest: {
            // The requested range is first to last inclusive, as big-endian words at bytes 2 to 5.
            const int16_t first = static_cast<int16_t>(body[2] << 8 | body[3]);
            const int16_t last = static_cast<int16_t>(body[4] << 8 | body[5]);
            w.U16(kEoEntryObjects).U16(static_cast<uint16_t>(last - first + 1));
            for (int16_t id = first; id <= last; ++id)
                w.U16(static_cast<uint16_t>(100 + id)).Raw(Bytes(kObjectStateBytes, static_cast<uint8_t>(id)));
            break;
        }
        case kEoEnemyTypeRequest:
            // One enemy type, 5, followed by the bytes 255 and 0.
            w.U16(kEoEnemyTypes).U8(1).U16(5).U8(255).U8(0);
            break;
        case kEoMagicCircleRequest:
            // Zero magic circles.
            w.U16(kEoMagicCircles).U8(0);
            break;
        default:
            return;
        }
        host.Send(kEntryObjectFamily, w.Take());
    };
    host.Send(kFieldFamily, EncodeCode(kFdAllReady));
    ASSERT_TRUE(PumpUntil([&] { return player.EntriesDone() > 0; }, 30000, [&] { player.Pump(); }));
    ASSERT_TRUE(HostTakesAll());
    ASSERT_EQ(player.EntriesDone(), 1);
    EXPECT_EQ(HostCodes(), (std::vector<ReceivedCode> { { kEntryObjectFamily, kEoEntryRequest },
                               { kEntryObjectFamily, kEoEntryObjectsRequest }, { kEntryObjectFamily, kEoEntryObjectsRequest },
                               { kEntryObjectFamily, kEoEnemyTypeRequest }, { kEntryObjectFamily, kEoMagicCircleRequest },
                               { kEntryObjectFamily, kEoArrival }, { kFieldFamily, kFdArrived } }));
    // Ten objects arrive in two requests. The second asks for 8 to 9, so the first covered 0 to 7.
    EXPECT_EQ(host.got[2].second, EncodeObjectRange(kEoEntryObjectsRequest, 8, 9));
    ASSERT_EQ(player.EntryObjects().size(), 10u);
    EXPECT_EQ(player.EntryObjects()[9].id, 109);
    EXPECT_EQ(player.EnemyTypes(), std::vector<uint16_t> { 5 });
    EXPECT_EQ(player.BadBodies(), 0);
}

// A request about its own unit is answered with its status (the last one the host told it) or
// profile; requests about others are not. Removed enemies leave the positions kept.
TEST_F(ScriptedGamePlayerTest, OwnStatusIsSuppliedAndFlushMessagesAreKept)
{
    // Status bytes of all 0x11, so they cannot be mistaken for DefaultStatus.
    const Bytes told(kInfoStatusBytes, 0x11);
    // This join info makes kClientId the player's own id for the requests that follow.
    host.Send(kGameAnswerFamily, WireWriter().U16(kCodeJoinInfo).U8(kClientId).U8(1).U8(0).U8(255).U8(255).Take());
    // No status has been told yet, so this own request is answered with DefaultStatus.
    host.Send(kInfoFamily, EncodeUnitRequest(kInfoCodeStatusRequest, { kClientId, 7 }));
    // Client 3 is not the player, so this request gets no answer.
    host.Send(kInfoFamily, EncodeUnitRequest(kInfoCodeStatusRequest, { 3, 7 }));
    // The host's status answer is stored for later own requests and is not itself answered.
    host.Send(kInfoFamily, EncodeStatusAnswer({ kClientId, 7 }, told));
    host.Send(kInfoFamily, EncodeUnitRequest(kInfoCodeStatusRequest, { kClientId, 7 }));
    host.Send(kInfoFamily, EncodeUnitRequest(kInfoCodeProfileRequest, { kClientId, 7 }));
    const Bytes position = { 0x01, 0x3B, 0x01, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x28 };
    host.Send(kEnemyControlFamily, position);
    // After this vanish report for enemy 4, EnemyPositions is empty.
    host.Send(kEnemyControlFamily, EncodeEnemyIdReport(kEcCodeVanished, { 4 }));
    host.Send(kEnemyControlFamily, { 0x01, 0x3C, 0x00 });
    // Nine messages: the join info, five on the info family and three enemy messages.
    ASSERT_TRUE(PlayerTakes(9));
    const Bytes zeros(kInfoModifierBytes, 0);
    EXPECT_EQ(host.got, (std::vector<std::pair<uint16_t, Bytes>> {
                            { kInfoFamily, EncodeStatusAnswer({ kClientId, 7 }, ScriptedGamePlayer::DefaultStatus()) },
                            { kInfoFamily, EncodeStatusAnswer({ kClientId, 7 }, told) },
                            { kInfoFamily, EncodeProfileAnswer({ kClientId, 7 }, zeros, zeros) } }));
    // Only the two own status requests count here. The other client's request and the profile
    // request do not.
    EXPECT_EQ(player.OwnStatusRequests(), 2);
    EXPECT_EQ(player.PositionMessages(), 1);
    EXPECT_EQ(player.ActionMessages(), 1);
    EXPECT_EQ(player.RemovedEnemies(), std::vector<uint8_t> { 4 });
    EXPECT_TRUE(player.EnemyPositions().empty());
    EXPECT_EQ(player.BadBodies(), 0);
}

// The word lists come whole through 429 and 431; a word is found by its display text.
TEST_F(ScriptedGamePlayerTest, WordListsAreLoadedAndSearchedByText)
{
    // Each word is four lowercase hex digits of its id followed by the text, sent with a length
    // byte and no terminator. The id follows as a 32-bit value, then ten zero 32-bit words. For id
    // 9 that gives "0009Blue" with length 8.
    auto word = [](WireWriter& w, int32_t id, const std::string& text) {
        char number[8];
        std::snprintf(number, sizeof number, "%04x", static_cast<unsigned>(id));
        const std::string shown = number + text;
        w.U8(static_cast<uint8_t>(shown.size())).Raw(Bytes(shown.begin(), shown.end())).U32(static_cast<uint32_t>(id));
        for (int i = 0; i < 10; ++i)
            w.U32(0);
    };
    host.onMessage = [&](uint16_t family, const Bytes& body) {
        if (family != kGameFamily)
            return;
        if (BodyCode(body) == kWordCountRequest)
            host.Send(kGameAnswerFamily, WireWriter().U16(kWordCounts).U8(2).U8(1).U8(0).Take());
        if (BodyCode(body) != kWordListRequest)
            return;
        WireWriter w;
        // Byte 2 of the request is the list index.
        if (body[2] == 0) {
            w.U16(kWordList).U8(0).U16(0).U16(1);
            word(w, 3, "Red");
            word(w, 9, "Blue");
        } else {
            w.U16(kWordList).U8(1).U16(0).U16(0);
            word(w, 300, "Hill");
        }
        host.Send(kGameAnswerFamily, w.Take());
    };
    ASSERT_TRUE(player.LoadWordLists());
    // "Blue" finds the entry sent as "0009Blue", so the four-digit prefix is not part of the
    // comparison.
    EXPECT_EQ(player.FindWord(0, "Blue"), 9);
    EXPECT_EQ(player.FindWord(1, "Hill"), 300);
    // Search is per list: "Red" exists only in list 0.
    EXPECT_EQ(player.FindWord(1, "Red"), -1);
    EXPECT_EQ(player.FindWord(2, "Hill"), -1);
    // Lists 0 and 1 asked for, list 2 is empty.
    EXPECT_EQ(HostCodes(), (std::vector<ReceivedCode> { { kGameFamily, kWordCountRequest }, { kGameFamily, kWordListRequest },
                               { kGameFamily, kWordListRequest } }));
}

// At the boss stage the player declares itself ready and stays pending until the battle's end; what
// it hears of the boss is recorded, a cut body counted.
TEST_F(ScriptedGamePlayerTest, TheBossStageIsDeclaredAndTheBossMessagesRecorded)
{
    // EnterBossStage sends the ready itself, before any pump.
    ASSERT_TRUE(player.EnterBossStage());
    host.Poll();
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0], (std::pair<uint16_t, Bytes> { kBossFamily, EncodeBossReady() }));
    EXPECT_TRUE(player.BossStepPending());

    // A boss position: four floats, then a 16-bit 40.
    host.Send(kBossFamily, WireWriter().U16(kBsCodePosition).F32(1.0f).F32(2.0f).F32(0.0f).F32(0.5f).U16(40).Take());
    // Action bytes 0x21, 7 and 0, recorded as a BossAction with false as its third field.
    host.Send(kBossFamily, WireWriter().U16(kBsCodeAction).U8(0x21).U8(7).U8(0).Take());
    host.Send(kBossFamily, CodeByteBody(kBsCodeFormChange, 1));
    host.Send(kBossFamily, CodeBody(kBsCodeEventEnd));
    host.Send(kBossFamily, CodeBody(kBsCodeEnd)); // no id: a bad body, the step stays pending
    ASSERT_TRUE(PlayerTakes(5));
    EXPECT_TRUE(player.BossStepPending());
    host.Send(kBossFamily, CodeByteBody(kBsCodeEnd, 0x21));
    // This id-bearing end is the sixth message taken, and it clears the pending step.
    ASSERT_TRUE(PlayerTakes(6));
    EXPECT_FALSE(player.BossStepPending());
    EXPECT_EQ(player.BossPositions(), (std::vector<BossPosition> { { 1.0f, 2.0f, 0.0f, 0.5f, 40 } }));
    EXPECT_EQ(player.BossActions(), (std::vector<BossAction> { { 0x21, 7, false, 0, 0, {}, 0 } }));
    EXPECT_EQ(player.BossFormChanges(), (std::vector<uint8_t> { 1 }));
    EXPECT_EQ(player.BossEventEnds(), 1);
    EXPECT_EQ(player.BossEnds(), (std::vector<uint8_t> { 0x21 }));
    // Only the end body without an id is counted as bad.
    EXPECT_EQ(player.BadBodies(), 1);
}

} // namespace
} // namespace peers

// The info family: status and profile requests that wait for the player's own answer, the probes'
// acknowledgements, the unit byte and the refused requests.
#include "messages/EnemyInfoFixture.h"

#include <cstring>

#include "net/messages/InfoFamily.h"
#include "net/messages/PartyMoveFamily.h"
#include "platform/Time.h"

namespace {

// An address is a 16-bit unit id followed by a 32-bit kind; the party units here use kind 7.
peers::Bytes Address(uint16_t id, uint32_t kind)
{
    peers::WireWriter w;
    w.U16(id).U32(kind);
    return w.Take();
}

// Returns n bytes counting up from first and wrapping at 256, so each byte shows its own offset:
// for example, Pattern(36, 0) is the bytes 0 to 35.
peers::Bytes Pattern(size_t n, uint8_t first)
{
    peers::Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// The first argument is taken by value, so it is extended in place and returned.
peers::Bytes Concat(peers::Bytes a, const peers::Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class InfoFamilyTest : public EnemyInfoTest {
protected:
    void Send(uint16_t clientId, int16_t code, const peers::Bytes& body = {})
    {
        ReceiveIn(MSG_AD_INFO, clientId, code, body);
    }
    std::vector<SentPacket> Sent(int16_t code) const { return SentIn(MSG_AD_INFO, code); }
    CInfoHandler& Info() { return *g_pInfoHandler; }
    // Keys are 1-based: Unit(2) is the unit of players[1], whose client id is 2.
    CUnit& Unit(int key) { return *players[static_cast<size_t>(key - 1)]->unit; }
};

// A request about a player whose own client was asked for a fresh copy waits for that answer; the
// answer then reaches every requester once.
TEST_F(InfoFamilyTest, PendingRequestsAreAnsweredWhenThePlayerAnswers)
{
    // Each case pairs a request code with its answer code, the notice bit that marks the request
    // as pending, and the data block the answer carries.
    struct Case {
        int16_t request, answer;
        uint8_t pendingBit;
        peers::Bytes block;
    };
    const Case cases[] = {
        { kInfoStatusRequest, kInfoStatusAnswer, kNoticeStatusSent, Pattern(36, 0) },
        { kInfoProfileRequest, kInfoProfileAnswer, kNoticeProfileSent, Pattern(64, 100) },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        CUnit& two = Unit(2);
        // A notification sends the request to the unit's own client (id 2) and sets the pending
        // bit.
        if (c.request == kInfoStatusRequest)
            Info().NotifyActorStatus(two);
        else
            Info().NotifyActorProfile(two);
        auto notice = Sent(c.request);
        ASSERT_EQ(notice.size(), 1u);
        EXPECT_EQ(notice[0].ids, (Ids { 2 }));
        EXPECT_EQ(Body(notice[0]), Address(2, 7));
        EXPECT_EQ(two.noticeBits & c.pendingBit, c.pendingBit);

        // While the bit is set, requests from clients 1 and 3 are held unanswered; client 3 asks
        // twice but gets only one answer.
        Send(1, c.request, Address(2, 7));
        Send(3, c.request, Address(2, 7));
        Send(3, c.request, Address(2, 7));
        EXPECT_TRUE(Sent(c.answer).empty());

        // Client 2 answers for its own unit. The answer goes to each requester once, in the order
        // of their first request, the bit is cleared and both request lists are emptied.
        Send(2, c.answer, Concat(Address(2, 7), c.block));
        auto answers = Sent(c.answer);
        ASSERT_EQ(answers.size(), 2u) << c.answer;
        EXPECT_EQ(answers[0].ids, (Ids { 1 }));
        EXPECT_EQ(answers[1].ids, (Ids { 3 }));
        EXPECT_EQ(Body(answers[0]), Concat(Address(2, 7), c.block));
        EXPECT_EQ(two.noticeBits & c.pendingBit, 0);
        EXPECT_TRUE(Info().StatusRequests().empty() && Info().ProfileRequests().empty());
    }
    // The pattern bytes locate the fields: chances[0] comes from status block bytes 2 and 3, the
    // first stat modifier from profile bytes 0 and 1 (values 100 and 101), and its timer from
    // profile bytes 32 and 33 (values 132 and 133).
    EXPECT_EQ(Unit(2).status.chances[0], static_cast<int16_t>(2 | 3 << 8)); // little-endian in memory
    EXPECT_EQ(Unit(2).GetStatModifiers()[0], static_cast<int16_t>(100 | 101 << 8));
    EXPECT_EQ(Unit(2).GetStatModifierTimers()[0], static_cast<int16_t>(132 | 133 << 8));
}

TEST_F(InfoFamilyTest, AnUnrequestedAnswerStillClearsThePendingBitAndARequestWithoutOneIsAnsweredAtOnce)
{
    Unit(1).noticeBits |= kNoticeStatusSent;
    // With no one waiting, the answer is only stored and its bit cleared; nothing is forwarded.
    Send(1, kInfoStatusAnswer, Concat(Address(1, 7), Pattern(36, 9)));
    EXPECT_EQ(Unit(1).noticeBits & kNoticeStatusSent, 0);
    EXPECT_TRUE(Sent(kInfoStatusAnswer).empty());

    // The stored copy answers a later request at once, and only the requester gets it.
    Send(3, kInfoStatusRequest, Address(1, 7));
    auto answers = Sent(kInfoStatusAnswer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ids, (Ids { 3 }));
    EXPECT_EQ(Body(answers[0]), Concat(Address(1, 7), Pattern(36, 9)));
}

// The clients learn of a player that vanished, unless a party step is moving everybody.
TEST_F(InfoFamilyTest, AStatusRequestAboutAVanishedPlayerQueuesANoticeOutsideAPartyStep)
{
    // Unit 9 is not a party member, so the request queues a removal notice carrying its id and
    // kind bits.
    Send(1, kInfoStatusRequest, Address(9, 1));
    ASSERT_EQ(entry.removalNotices.size(), 1u);
    EXPECT_EQ(entry.removalNotices[0].id, 9);
    EXPECT_EQ(entry.removalNotices[0].kindBits, 1);

    entry.removalNotices.clear();
    // While the party family is set, requests about missing unit 8 queue nothing.
    clients.partyFamily = MSG_AD_SESSION;
    Send(1, kInfoStatusRequest, Address(8, 1));
    Send(1, kInfoProfileRequest, Address(8, 1));
    clients.partyFamily = -1;
    Send(1, kInfoProfileRequest, Address(8, 1));
    EXPECT_TRUE(entry.removalNotices.empty());
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(InfoFamilyTest, AcknowledgementsByValue)
{
    // This clock replaces the fixture's clock for this test only, starting at 5000.
    plat::TestClock clock { 5000 };
    plat::ScopedClock scoped { &clock };
    game.Family().AddEntry(2);
    game.Family().SetEntryValue(2, 7);

    // The probe is sent to client 2, and its send time is taken from the clock.
    Info().SendProbeTo(CInfoHandler::kAcknowledgePing, 2);
    EXPECT_EQ(Sent(kInfoAcknowledge).size(), 1u);
    clock.Advance(40);
    // The listed reply {0x02, 0x0E}, 40 ticks later, sets the round trip of players[1] to 40.
    Send(2, kInfoAcknowledge, { 0x02, 0x0E });
    EXPECT_EQ(players[1]->roundTrip, 40);

    Send(2, kInfoAcknowledge, { 0x12, 0x34 }); // unlisted: nothing
    EXPECT_EQ(game.Family().FindEntry(2)->lastWord, 7);
    EXPECT_EQ(players[1]->roundTrip, 40);
    // This reply resets the entry's last word from 7 to 0.
    Send(2, kInfoAcknowledge, { 0x70, 0x00 });
    EXPECT_EQ(game.Family().FindEntry(2)->lastWord, 0);
}

TEST_F(InfoFamilyTest, TheUnitByteReachesTheOthersOrOneMember)
{
    peers::WireWriter all;
    // A unit byte body is an address, the byte and a 16-bit target. Target 255 forwards the byte
    // to every other member (2 and 3) and stores it on the sender's player; the forwarded body
    // leaves out the target.
    all.Raw(Address(1, 7)).U8(0x5A).U16(255);
    Send(1, kInfoUnitByte, all.Take());
    auto sent = Sent(kInfoUnitByte);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, (Ids { 2, 3 }));
    EXPECT_EQ(Body(sent[0]), Concat(Address(1, 7), { 0x5A }));
    EXPECT_EQ(players[0]->unitByte, 0x5A);

    net.sent.clear();
    peers::WireWriter one;
    // Target 3 sends the byte to member 3 alone.
    one.Raw(Address(1, 7)).U8(0x01).U16(3);
    Send(1, kInfoUnitByte, one.Take());
    ASSERT_EQ(Sent(kInfoUnitByte).size(), 1u);
    EXPECT_EQ(Sent(kInfoUnitByte)[0].ids, (Ids { 3 }));
}

// Refused requests change nothing and leave one log line; short bodies are the stream exception.
TEST_F(InfoFamilyTest, RefusedRequests)
{
    // Builds a unit byte body for unit `id` with the byte 9 and the given target.
    auto unitByte = [](uint16_t id, uint16_t target) {
        peers::WireWriter w;
        w.Raw(Address(id, 7)).U8(9).U16(target);
        return w.Take();
    };
    // Both bits are set first, so the checks below see that no case clears them.
    Unit(2).noticeBits |= kNoticeStatusSent | kNoticeProfileSent;
    struct Case {
        uint16_t client;
        int16_t code;
        peers::Bytes body;
        bool malformed;
    };
    // Each malformed body is short of what is read: 35 and 63 data bytes, an address missing its
    // last byte, a unit byte with no byte or target, a one-byte acknowledgement. These bodies
    // throw before any refusal line is logged.
    const Case cases[] = {
        { 1, kInfoStatusAnswer, Concat(Address(2, 7), Pattern(36, 1)), false }, // not its own unit
        { 1, kInfoProfileAnswer, Concat(Address(2, 7), Pattern(64, 1)), false },
        { 4, kInfoStatusAnswer, Concat(Address(4, 7), Pattern(36, 1)), false }, // not a party member
        { 1, kInfoUnitByte, unitByte(2, 255), false },
        { 1, kInfoUnitByte, unitByte(1, 4), false }, // target outside the party
        { 1, kInfoServerName, Pattern(65, 'a'), false }, // only from the viewer
        { 1, kInfoRefreshCommands, {}, false },
        { 1, kInfoRefreshViewerCommands, {}, false },
        { 2, kInfoStatusAnswer, Concat(Address(2, 7), Pattern(35, 1)), true },
        { 2, kInfoProfileAnswer, Concat(Address(2, 7), Pattern(63, 1)), true },
        { 1, kInfoStatusRequest, { 0, 2, 0 }, true },
        { 1, kInfoUnitByte, Address(1, 7), true },
        { 1, kInfoServerName, Pattern(64, 'a'), true },
        { 1, kInfoAcknowledge, { 2 }, true },
    };
    for (const Case& c : cases) {
        logs.clear();
        net.sent.clear();
        if (c.malformed)
            EXPECT_THROW(Send(c.client, c.code, c.body), mtStreamInputException) << c.code;
        else
            Send(c.client, c.code, c.body);
        // A refused request logs exactly one refusal line; a throw logs none.
        EXPECT_EQ(RefusedLines(), c.malformed ? 0u : 1u) << c.code;
        EXPECT_TRUE(net.sent.empty()) << c.code;
        EXPECT_EQ(Unit(2).noticeBits & (kNoticeStatusSent | kNoticeProfileSent), kNoticeStatusSent | kNoticeProfileSent);
        EXPECT_EQ(Unit(2).status.chances[0], 0) << c.code;
        EXPECT_EQ(players[0]->unitByte, 0) << c.code;
        EXPECT_EQ(players[1]->unitByte, 0) << c.code;
    }
}

// The client link against scripted clients: the handshake, envelopes both ways, bad input that
// closes only its sender, and the slot limit.
#include "HubFixture.h"

#include <functional>
#include <string>
#include <string_view>

#include "platform/Log.h"

using peers::Bytes;
using peers::ClientMessage;
using peers::LinkResult;

TEST_F(HubTest, HandshakeReportsOneAcceptAndMessagesCarryTheSender)
{
    ASSERT_TRUE(Start());
    uint16_t first = 0xFFFF, second = 0xFFFF;
    peers::ScriptedClient& a = Establish(&first);
    peers::ScriptedClient& b = Establish(&second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(hub->GetClientState(0), CNetHub::ClientEnciphered);

    ASSERT_TRUE(b.Send(0x7001, { 1, 2, 3 }));
    ASSERT_TRUE(a.Send(0x7002, {}));
    // Waits only until both packets arrive. The extra polls below then show that no further accept
    // or packet report appears.
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket) == 2; }));
    for (int i = 0; i < 20; ++i)
        hub->Poll();
    EXPECT_EQ(sink.Count(HubEvent::kAccept), 2u);
    std::vector<HubEvent> packets = sink.Of(HubEvent::kPacket);
    ASSERT_EQ(packets.size(), 2u);
    // Clients are stepped in id order within a poll.
    EXPECT_EQ(packets[0].clientId, 0);
    EXPECT_EQ(packets[0].family, 0x7002);
    EXPECT_TRUE(packets[0].body.empty());
    EXPECT_EQ(packets[1].clientId, 1);
    EXPECT_EQ(packets[1].family, 0x7001);
    EXPECT_EQ(packets[1].body, (Bytes { 1, 2, 3 }));

    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(hub->GetClientAddress(1, address, port));
    EXPECT_EQ(address, 0x0100007Fu) << "127.0.0.1 in network byte order";
    EXPECT_NE(port, 0);
    // Id 2 was never handed out, and 99 is beyond the five slots, so neither has an address.
    EXPECT_FALSE(hub->GetClientAddress(2, address, port));
    EXPECT_FALSE(hub->GetClientAddress(99, address, port));
}

TEST_F(HubTest, ServerFramesCarryTheClientIdAndTheEnvelope)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    SendToClients({ 0 }, 0x1234, { 9, 8, 7 });
    // The last argument is the sender id put in the envelope. Without it, the id field is 0xFFFF,
    // as the first frame's bytes show.
    SendToClients({ 0 }, 0x1235, {}, 2); // relayed from client 2
    // The raw frame: client id, 48, envelope; the envelope repeats the id.
    Bytes payload;
    ASSERT_EQ(peers::PumpedRecvFrame(a.Socket(), payload, peers::kExpectMs, Pump()), peers::PeerSocket::kGot);
    ASSERT_GE(payload.size(), 4u + 16u);
    EXPECT_EQ(payload[0], 0xFF);
    EXPECT_EQ(payload[1], 0xFF);
    EXPECT_EQ(payload[2], 0);
    EXPECT_EQ(payload[3], 48);
    // After the 4-byte header (id, then 48), the ciphertext length must be a multiple of 8.
    EXPECT_EQ((payload.size() - 4) % 8, 0u) << "padded ciphertext";
    Bytes inner;
    ASSERT_TRUE(a.Session().Open(Bytes(payload.begin() + 4, payload.end()), inner));
    // Inside: the sender id 0xFFFF, the family high byte first (0x12, 0x34), then the body.
    EXPECT_EQ(inner, (Bytes { 0xFF, 0xFF, 0x12, 0x34, 9, 8, 7 }));

    ClientMessage m;
    ASSERT_EQ(a.Receive(m), LinkResult::kGot);
    EXPECT_TRUE(m.enciphered);
    EXPECT_EQ(m.clientId, 2);
    EXPECT_EQ(m.family, 0x1235);
}

TEST_F(HubTest, SendsSkipEmptySlotsAndUnknownIds)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    peers::ScriptedClient& b = Establish();
    // Id 3 is an empty slot and 77 is outside the table, so both are skipped. The list order (1
    // before 0) does not matter to delivery.
    SendToClients({ 3, 1, 77, 0 }, 0x2000, { 5 });
    ClientMessage m;
    ASSERT_EQ(b.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 0x2000);
    ASSERT_EQ(a.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.body, Bytes { 5 });
    // Sent once, enciphered once: both saw the same shared sequence.
    EXPECT_EQ(a.Session().lastReceived, b.Session().lastReceived);
}

// A client still in its handshake waits for the answer (53) alone: a message listed to its id (an
// id that named an earlier client, say) reaches the established client and nobody there. The
// handshake then completes and later messages reach the newcomer.
TEST_F(HubTest, SendsPassOverAClientStillInItsHandshake)
{
    ASSERT_TRUE(Start());
    uint16_t member = 0xFFFF;
    peers::ScriptedClient& a = Establish(&member);
    struct Case {
        const char* name;
        bool requestSent;
        CNetHub::ClientState state;
    };
    const Case cases[] = {
        { "before its request", false, CNetHub::ClientHandshakeWait },
        { "between the answer and its confirmation", true, CNetHub::ClientConfirmWait },
    };
    // Each case opens one more client and leaves it connected, so the newcomers take member + 1
    // and then member + 2.
    uint16_t id = member;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id; // ids are handed out in order
        peers::ScriptedClient& b = NewClient(false);
        if (c.requestSent) {
            ASSERT_TRUE(b.SendRequest());
        }
        // The message must be sent while the newcomer is exactly in this state; only then does the
        // case test what it names.
        ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(id) == c.state; }));
        SendToClients({ member, id }, 0x2000, { 7 });
        ClientMessage m;
        ASSERT_EQ(a.Receive(m), LinkResult::kGot);
        EXPECT_EQ(m.family, 0x2000);
        if (!c.requestSent) {
            ASSERT_TRUE(b.SendRequest());
        }
        // Fails if the 0x2000 message was queued to the newcomer ahead of its handshake answer.
        ASSERT_TRUE(b.AwaitAnswer()) << "the first frame was not the answer";
        ASSERT_TRUE(b.SendConfirmation());
        ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(id) == CNetHub::ClientEnciphered; }));
        SendToClients({ id }, 0x2001, {});
        ASSERT_EQ(b.Receive(m), LinkResult::kGot);
        EXPECT_EQ(m.family, 0x2001) << "the message of its handshake came after all";
    }
}

TEST_F(HubTest, WithoutCipherFramesArePlain)
{
    // With the cipher off, a client goes straight to ClientPlain, and frames carry no 48 wrapper
    // or envelope.
    config.clientCipherOn = 0;
    ASSERT_TRUE(Start());
    uint16_t id = 0xFFFF;
    peers::ScriptedClient& a = Establish(&id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(hub->GetClientState(0), CNetHub::ClientPlain);
    ASSERT_TRUE(a.SendPlain(0x7000, { 4, 2 }));
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket) == 1; }));
    EXPECT_EQ(sink.Of(HubEvent::kPacket)[0].body, (Bytes { 4, 2 }));
    SendToClients({ 0 }, 0x1001, { 1 });
    Bytes payload;
    ASSERT_EQ(peers::PumpedRecvFrame(a.Socket(), payload, peers::kExpectMs, Pump()), peers::PeerSocket::kGot);
    // A plain frame is just the sender id (0xFFFF here), the family high byte first, and the body.
    EXPECT_EQ(payload, (Bytes { 0xFF, 0xFF, 0x10, 0x01, 1 }));
    // An envelope means nothing on a plain link: it is just another family.
    EXPECT_EQ(hub->ClientMaxFrameSize(), 1024u);
}

TEST_F(HubTest, PlainFamiliesTravelUnenciphered)
{
    // Static, so the array the config refers to stays valid while the hub runs. The count below
    // must match its one entry.
    static const uint16_t plainFamilies[] = { 0x7F00 };
    config.clientPlainFamilies = plainFamilies;
    config.clientPlainCount = 1;
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    ASSERT_TRUE(a.SendPlain(0x7F00, { 1 }));
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket) == 1; }));
    SendToClients({ 0 }, 0x7F00, { 2 });
    ClientMessage m;
    ASSERT_EQ(a.Receive(m), LinkResult::kGot);
    EXPECT_FALSE(m.enciphered);
    EXPECT_EQ(m.family, 0x7F00);
    // Any other family without an envelope closes the client.
    ASSERT_TRUE(a.SendPlain(0x7F01, { 1 }));
    EXPECT_TRUE(a.WaitClosed());
}

namespace {

struct BadInput {
    const char* name;
    // When false, the client is left mid-handshake and the bad input arrives before it is
    // accepted.
    bool afterHandshake; // established when the bad input arrives
    std::function<void(peers::ScriptedClient&)> send;
};

} // namespace

TEST_F(HubTest, BadInputClosesOnlyItsSender)
{
    const BadInput cases[] = {
        { "one-byte frame", true, [](peers::ScriptedClient& c) { c.SendFrame({ 0x30 }); } },
        { "one-byte frame in the handshake", false, [](peers::ScriptedClient& c) { c.SendFrame({ 0x34 }); } },
        { "wrong family in the handshake", false,
            [](peers::ScriptedClient& c) { c.SendPlain(0x7000, { 1 }); } },
        { "zero frame length", true,
            [](peers::ScriptedClient& c) {
                // A frame whose length field is zero, followed by stray bytes.
                c.SendRaw({ 0, 0, 1, 2 });
            } },
        { "frame above the maximum", true,
            [](peers::ScriptedClient& c) {
                // A length field of 0x040D, followed by the start of an envelope frame (0, 48).
                c.SendRaw({ 0x04, 0x0D, 0, 48 });
            } },
        { "bad envelope checksum", true,
            [](peers::ScriptedClient& c) {
                Bytes envelope = c.Session().Seal({ 0x70, 0x00, 1, 2, 3 });
                // Flipping one bit of the sealed envelope makes it fail to open.
                envelope[3] ^= 0x40;
                c.SendFrame(peers::WireWriter().U16(48).Raw(envelope).Take());
            } },
        { "zero-length key", true, [](peers::ScriptedClient& c) { c.Send(49, {}); } },
        { "key beyond the peer key capacity", true,
            [](peers::ScriptedClient& c) { c.Send(49, Bytes(17, 1)); } },
        { "replayed sequence", true,
            [](peers::ScriptedClient& c) {
                c.Send(0x7001, {});
                // Winding the session's counter back makes the second message reuse the first
                // one's sequence number.
                c.Session().sendSequence -= 1;
                c.Send(0x7001, {});
            } },
        { "message shorter than a family", true,
            [](peers::ScriptedClient& c) {
                // A one-byte message, too short for the two-byte family.
                c.SendFrame(peers::WireWriter().U16(48).Raw(c.Session().Seal({ 0x07 })).Take());
            } },
        { "bad handshake request", false,
            [](peers::ScriptedClient& c) {
                // Family 52 with 16 bytes that are not a valid request.
                c.SendFrame(peers::WireWriter().U16(52).Raw(Bytes(16, 0x5A)).Take());
            } },
    };
    for (const BadInput& bad : cases) {
        SCOPED_TRACE(bad.name);
        sink.events.clear();
        clients.clear();
        // Each case starts a fresh hub, so ids restart: the good client is 0 and the bad one is 1.
        DestroyNetHub();
        ASSERT_TRUE(Start());
        uint16_t goodId = 0;
        peers::ScriptedClient& good = Establish(&goodId);
        peers::ScriptedClient& bad_client = NewClient(bad.afterHandshake);
        if (bad.afterHandshake) {
            // Waits until the hub has accepted the bad client, so the input is judged on an
            // established link.
            ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kAccept) == 2; }));
        }
        bad.send(bad_client);
        EXPECT_TRUE(bad_client.WaitClosed());
        // A close is reported only for a client that had been accepted.
        EXPECT_EQ(sink.Count(HubEvent::kClosed, 1), bad.afterHandshake ? 1u : 0u)
            << "only established clients";
        EXPECT_EQ(sink.Count(HubEvent::kClosed, goodId), 0u);
        // The good client must still work both ways after its neighbour is closed.
        ASSERT_TRUE(good.Send(0x7005, { 1 }));
        ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket, goodId) >= 1; }));
        SendToClients({ goodId }, 0x1000, { 2 });
        ClientMessage m;
        ASSERT_EQ(good.ReceiveFamily(0x1000, m), LinkResult::kGot);
    }
}

TEST_F(HubTest, SixthConnectionIsClosedWithoutReport)
{
    ASSERT_TRUE(Start());
    for (int i = 0; i < 5; ++i)
        Establish();
    ASSERT_EQ(sink.AcceptedIds(), (std::vector<uint16_t> { 0, 1, 2, 3, 4 }));
    peers::ScriptedClient& sixth = NewClient(false);
    // The result is ignored; the hub may close the socket before or after the request arrives.
    sixth.SendRequest();
    EXPECT_TRUE(sixth.WaitClosed());
    for (int i = 0; i < 10; ++i)
        hub->Poll();
    EXPECT_EQ(sink.Count(HubEvent::kAccept), 5u);
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u);
}

TEST_F(HubTest, RefusedAcceptClosesAndFreesTheId)
{
    // Returning false for id 0 refuses that client after its handshake.
    sink.onAccept = [](uint16_t id) { return id != 0; };
    ASSERT_TRUE(Start());
    peers::ScriptedClient& refused = NewClient();
    EXPECT_TRUE(refused.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u) << "never established";
    uint16_t id = 0xFFFF;
    Establish(&id);
    // The refused id went back to the end of the free ring, so the next client gets 1.
    EXPECT_EQ(id, 1) << "id 0 went to the end of the ring";
}

TEST_F(HubTest, ClosingFromInsideReportsIsHarmless)
{
    ASSERT_TRUE(Start());
    uint16_t victim = 0, other = 0;
    peers::ScriptedClient& v = Establish(&victim);
    peers::ScriptedClient& o = Establish(&other);
    sink.onPacket = [&](CClientPacket& packet) {
        if (packet.m_clientId != victim)
            return;
        uint16_t id = packet.m_clientId;
        hub->CloseClient(id);
        // The second close of the same id must add nothing; the single kClosed count below checks
        // this.
        hub->CloseClient(id);
        // Sends and reads after the close must not touch the closed connection.
        SendToClients({ id, other }, 0x1100, { 1 });
        int16_t value = 0;
        // The packet's body is empty, so a read of two bytes runs past its end and throws.
        EXPECT_THROW(packet.ReadI16(value), mtStreamInputException);
    };
    // Sends from inside the close report must also skip the closed id and still reach the other
    // client.
    sink.onClosed = [&](uint16_t id) { SendToClients({ id, other }, 0x1101, {}); };
    // Three messages in one batch: the first closes its sender, the rest are never reported.
    ASSERT_TRUE(v.Send(0x7001, {}));
    ASSERT_TRUE(v.Send(0x7002, {}));
    ASSERT_TRUE(v.Send(0x7003, {}));
    EXPECT_TRUE(v.WaitClosed());
    // The later messages were already received in the same batch, but none is reported after the
    // close.
    EXPECT_EQ(sink.Count(HubEvent::kPacket, victim), 1u);
    EXPECT_EQ(sink.Count(HubEvent::kClosed, victim), 1u);
    ClientMessage m;
    ASSERT_EQ(o.ReceiveFamily(0x1100, m), LinkResult::kGot);
    ASSERT_EQ(o.ReceiveFamily(0x1101, m), LinkResult::kGot);
    // The other client still gets the departure notice, family 64, naming the victim.
    ASSERT_EQ(o.ReceiveFamily(64, m), LinkResult::kGot);
    EXPECT_EQ(m.clientId, victim);
}

TEST_F(HubTest, ClosingFromInsideAFullSendIsHarmless)
{
    config.clientSendSize = 2100; // two large frames fill it
    config.clientRecvSize = 2100;
    ASSERT_TRUE(Start());
    uint16_t id = 0;
    peers::ScriptedClient& c = Establish(&id);
    sink.onSendBlocked = [&](uint16_t blocked, uint32_t) {
        hub->CloseClient(blocked);
        // Returning true asks the hub to wait. With the client already closed, the send must end
        // rather than retry.
        return true; // asking to wait on a closed client must not loop
    };
    for (int i = 0; i < 4; ++i)
        SendToClients({ id }, 0x1200, Bytes(1000, uint8_t(i)));
    // Two 1000-byte frames fill the 2100-byte ring, so the third send blocks. After the close, the
    // fourth send produces no further blocked report.
    EXPECT_EQ(sink.sendBlocked, 1u);
    // Closing from inside the report only marks the client. It still shows as enciphered until the
    // next poll removes it.
    EXPECT_EQ(hub->GetClientState(id), CNetHub::ClientEnciphered) << "cleaned up by the next poll";
    EXPECT_TRUE(c.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed, id), 1u);
}

TEST_F(HubTest, FullSendRingRunsTheSocketStepThenGivesUp)
{
    config.clientSendSize = 2100;
    config.clientRecvSize = 2100;
    ASSERT_TRUE(Start());
    uint16_t id = 0;
    peers::ScriptedClient& c = Establish(&id);
    // The base answer: run the client's socket step once, then drop the frame.
    for (int i = 0; i < 3; ++i)
        SendToClients({ id }, 0x1200, Bytes(1000, uint8_t(i)));
    EXPECT_GE(sink.sendBlocked, 1u);
    ClientMessage m;
    // All three frames arrive in order; the first body byte carries the send index.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(c.Receive(m), LinkResult::kGot) << i;
        EXPECT_EQ(m.body[0], i);
    }
}

namespace {
// Collects the log lines written while it lives.
struct LogCapture {
    LogCapture()
    {
        // Every log line is copied into lines while the object lives.
        plat::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Restores an empty sink, so no later log line reaches a destroyed capture.
    ~LogCapture() { plat::SetLogSink({}); }
    size_t Containing(std::string_view part) const
    {
        size_t n = 0;
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<std::string> lines;
};
} // namespace

TEST_F(HubTest, NestedSendsAndPollsAreRefusedWithALogLine)
{
    config.clientSendSize = 2100;
    config.clientRecvSize = 2100;
    ASSERT_TRUE(Start());
    uint16_t id = 0;
    peers::ScriptedClient& c = Establish(&id);
    LogCapture log;
    // A send from inside a full send's report would overwrite the message being sent.
    sink.onSendBlocked = [&](uint16_t blocked, uint32_t) {
        // A send nested in the blocked report is dropped, not queued, and writes one log line.
        SendToClients({ blocked }, 0x1201, { 7 });
        return false;
    };
    for (int i = 0; i < 3; ++i)
        SendToClients({ id }, 0x1200, Bytes(1000, uint8_t(i)));
    EXPECT_GE(sink.sendBlocked, 1u);
    // One log line for each blocked report, since each of them tried a nested send.
    EXPECT_EQ(log.Containing("during another send was dropped"), sink.sendBlocked);
    ClientMessage m;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(c.Receive(m), LinkResult::kGot) << i;
    // Only the two outer frames arrive; the last one received is still family 0x1200.
    EXPECT_EQ(m.family, 0x1200);

    // A poll from inside a report is ignored: the report's own poll goes on.
    sink.onPacket = [&](CClientPacket&) { hub->Poll(); };
    ASSERT_TRUE(c.Send(0x7001, {}));
    ASSERT_TRUE(c.Send(0x7002, {}));
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket, id) == 2; }));
    EXPECT_EQ(log.Containing("poll started from inside a hub report was ignored"), 2u);
}

// The client link's send key refresh: the new key goes out under the old one, and a refresh that
// falls due during a handshake waits for it while new requests are deferred.
#include "HubFixture.h"

using peers::Bytes;
using peers::ClientMessage;
using peers::LinkResult;

TEST_F(HubTest, RefreshSendsTheNewKeyUnderTheOldThenStartsAtOne)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    peers::ScriptedClient& b = Establish();
    a.returnKeyChanges = b.returnKeyChanges = true;
    SendToClients({ 0, 1 }, 0x1000, {});
    SendToClients({ 0, 1 }, 0x1000, {});
    Bytes oldKey = a.Session().PeerKey();

    AdvanceSeconds(config.clientKeyRefresh);
    hub->Poll();
    SendToClients({ 0, 1 }, 0x1001, {});
    for (peers::ScriptedClient* c : { &a, &b }) {
        ClientMessage m;
        ASSERT_EQ(c->ReceiveFamily(0x1000, m), LinkResult::kGot);
        ASSERT_EQ(c->ReceiveFamily(0x1000, m), LinkResult::kGot);
        uint32_t last = m.sequence;
        ASSERT_EQ(c->Receive(m), LinkResult::kGot);
        EXPECT_EQ(m.family, 49);
        EXPECT_EQ(m.sequence, last + 1) << "sealed under the old key, in the old sequence";
        EXPECT_EQ(m.body.size(), 16u);
        EXPECT_EQ(c->Session().PeerKey(), m.body);
        ASSERT_EQ(c->Receive(m), LinkResult::kGot);
        EXPECT_EQ(m.family, 0x1001);
        EXPECT_EQ(m.sequence, 1u) << "the new key starts at 1";
    }
    EXPECT_NE(a.Session().PeerKey(), oldKey);
    // A client that joins now learns the new key in its handshake.
    peers::ScriptedClient& c = Establish();
    EXPECT_EQ(c.Session().PeerKey(), a.Session().PeerKey());
}

TEST_F(HubTest, ClientKeyChangeIsInstalled)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    ASSERT_TRUE(a.Send(0x7001, {}));
    ASSERT_TRUE(a.RefreshKey(peers::RandomKey()));
    ASSERT_TRUE(a.Send(0x7002, { 7 })); // sequence 1 under the new key
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket) == 2; }));
    EXPECT_EQ(sink.Of(HubEvent::kPacket)[1].family, 0x7002);
    EXPECT_EQ(sink.Count(HubEvent::kPacket), 2u) << "49 is not reported";
}

TEST_F(HubTest, RefreshDuringAHandshakeWaitsAndDefersNewRequests)
{
    ASSERT_TRUE(Start());
    uint16_t bId = 0xFFFF;
    peers::ScriptedClient& b = Establish(&bId);
    b.returnKeyChanges = true;

    // A is between answer and confirmation.
    peers::ScriptedClient& a = NewClient(false);
    ASSERT_TRUE(a.SendRequest());
    ASSERT_TRUE(a.AwaitAnswer());
    EXPECT_EQ(hub->HandshakesInProgress(), 1);
    Bytes oldKey = a.Session().PeerKey();

    // Due now (as when the shared sequence runs past 0x7FFFFFFF); moving the clock would end A's
    // handshake by its deadline instead.
    hub->ClientCipherTable()->m_refreshRequested = 1;
    hub->Poll();
    EXPECT_FALSE(hub->HandshakesAllowed());
    // A message sent to B after that poll is the next one B hears: the refresh waits.
    SendToClients({ bId }, 0x1000, { 1 });
    ClientMessage m;
    ASSERT_EQ(b.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 0x1000) << "the refresh did not wait";

    // C's request arrives now: deferred, not answered.
    peers::ScriptedClient& c = NewClient(false);
    ASSERT_TRUE(c.SendRequest());
    ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(2) == CNetHub::ClientDeferred; }));
    for (int poll = 0; poll < 20; ++poll)
        hub->Poll();
    EXPECT_EQ(hub->GetClientState(2), CNetHub::ClientDeferred);
    EXPECT_FALSE(c.AwaitAnswer(0)) << "answered while deferred";

    // A confirms under the old key: accepted; the refresh follows; C is answered with the new key.
    ASSERT_TRUE(a.SendConfirmation());
    ASSERT_TRUE(c.AwaitAnswer());
    ASSERT_TRUE(c.SendConfirmation());
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kAccept) == 3; }));
    EXPECT_TRUE(hub->HandshakesAllowed());
    ASSERT_EQ(b.ReceiveFamily(49, m), LinkResult::kGot);
    EXPECT_NE(m.body, oldKey);
    EXPECT_EQ(c.Session().PeerKey(), m.body);
    a.returnKeyChanges = true;
    ASSERT_EQ(a.ReceiveFamily(49, m), LinkResult::kGot) << "A was established in time for the refresh";
    EXPECT_EQ(a.Session().PeerKey(), c.Session().PeerKey());
    SendToClients({ 0, 1, 2 }, 0x1000, {});
    for (peers::ScriptedClient* client : { &a, &b, &c })
        ASSERT_EQ(client->ReceiveFamily(0x1000, m), LinkResult::kGot);
}

TEST_F(HubTest, OversizedDeferredRequestClosesTheClient)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = NewClient(false);
    ASSERT_TRUE(a.SendRequest());
    ASSERT_TRUE(a.AwaitAnswer());
    hub->ClientCipherTable()->m_refreshRequested = 1;
    hub->Poll();
    ASSERT_FALSE(hub->HandshakesAllowed());
    // The deferred-request buffer holds 50 bytes with the defaults; a 51-byte request cannot be kept.
    peers::ScriptedClient& fits = NewClient(false);
    ASSERT_TRUE(fits.SendFrame(peers::WireWriter().U16(52).Raw(Bytes(50, 1)).Take()));
    peers::ScriptedClient& tooLong = NewClient(false);
    ASSERT_TRUE(tooLong.SendFrame(peers::WireWriter().U16(52).Raw(Bytes(51, 1)).Take()));
    EXPECT_TRUE(tooLong.WaitClosed());
    EXPECT_EQ(hub->GetClientState(1), CNetHub::ClientDeferred);
    // The kept one is answered (and refused as garbage) once the handshake in progress has ended.
    a.Close();
    EXPECT_TRUE(fits.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u);
}

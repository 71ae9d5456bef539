// Time-outs on the stepped clock (which starts just before the wrap): idle clients, the handshake
// and join deadlines that keep-alives do not extend, and the tick.
#include "HubFixture.h"

using peers::Bytes;

TEST_F(HubTest, SilentClientIsClosedAfterTheIdleTimeOut)
{
    ASSERT_TRUE(Start());
    uint16_t id = 0;
    peers::ScriptedClient& c = Establish(&id);
    // One second short of the idle time-out, the client is still open.
    AdvanceSeconds(config.idleTimeout - 1);
    hub->Poll();
    EXPECT_EQ(hub->GetClientState(id), CNetHub::ClientEnciphered);
    // The last second reaches the time-out; the client is closed on the next poll and reported
    // once.
    AdvanceSeconds(1);
    hub->Poll();
    EXPECT_TRUE(c.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed, id), 1u);
}

TEST_F(HubTest, KeepAlivesKeepAClientOpen)
{
    ASSERT_TRUE(Start());
    uint16_t id = 0;
    peers::ScriptedClient& c = Establish(&id);
    for (int i = 0; i < 8; ++i) {
        // Each keep-alive is sent with 600 s of the time-out still left, and WaitFramesTaken waits
        // until the hub has read it.
        AdvanceSeconds(config.idleTimeout - 600);
        uint32_t before = hub->FramesTaken(id);
        ASSERT_TRUE(c.SendKeepAlive());
        ASSERT_TRUE(WaitFramesTaken(id, before));
    }
    EXPECT_EQ(hub->GetClientState(id), CNetHub::ClientEnciphered);
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u);
    EXPECT_EQ(sink.Count(HubEvent::kPacket), 0u) << "keep-alives are not reported";
}

TEST_F(HubTest, HandshakeDeadlineIsNotExtendedByKeepAlives)
{
    ASSERT_TRUE(Start());
    // Three clients connect without a handshake: one stays silent, one only sends keep-alives, and
    // one stops after the answer.
    peers::ScriptedClient& silent = NewClient(false);
    peers::ScriptedClient& chatty = NewClient(false);
    peers::ScriptedClient& halfway = NewClient(false);
    ASSERT_TRUE(halfway.SendRequest());
    ASSERT_TRUE(halfway.AwaitAnswer());
    // Id 1 is the chatty client, whose keep-alives below are counted through FramesTaken(1).
    ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(1) == CNetHub::ClientHandshakeWait; }));
    for (int i = 0; i < 14; ++i) {
        AdvanceSeconds(1);
        uint32_t before = hub->FramesTaken(1);
        ASSERT_TRUE(chatty.SendKeepAlive());
        ASSERT_TRUE(WaitFramesTaken(1, before));
    }
    // Brings the total to the handshake deadline; the next line leaves the clock one millisecond
    // before it.
    AdvanceSeconds(config.handshakeDeadline - 14);
    clock.Advance(static_cast<uint32_t>(-1)); // one millisecond short
    hub->Poll();
    EXPECT_EQ(hub->GetClientState(0), CNetHub::ClientHandshakeWait);
    // Only the client that sent its request counts as a handshake in progress.
    EXPECT_EQ(hub->HandshakesInProgress(), 1);
    clock.Advance(1);
    hub->Poll();
    for (peers::ScriptedClient* c : { &silent, &chatty, &halfway })
        EXPECT_TRUE(c->WaitClosed());
    EXPECT_EQ(hub->HandshakesInProgress(), 0);
    // None of them was established, so closing them reports nothing.
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u);
    EXPECT_EQ(sink.Count(HubEvent::kAccept), 0u);
    // The slots are free again.
    Establish();
    EXPECT_EQ(sink.Count(HubEvent::kAccept), 1u);
}

TEST_F(HubTest, JoinDeadlineClosesEstablishedClientsThatNeverAsk)
{
    // A 15-second join deadline for this test.
    config.joinDeadline = 15;
    ASSERT_TRUE(Start());
    uint16_t idle = 0, joined = 0, viewer = 0;
    peers::ScriptedClient& i = Establish(&idle);
    peers::ScriptedClient& j = Establish(&joined);
    peers::ScriptedClient& v = Establish(&viewer);
    ASSERT_TRUE(j.Send(0x7000, {}));
    ASSERT_TRUE(v.Send(0x7009, {}));
    ASSERT_TRUE(i.Send(0x7001, {})); // any other family does not count
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kPacket) == 3; }));
    // A keep-alive each second keeps the idle client's link busy, yet the join deadline still
    // closes it after 15 s.
    for (int s = 0; s < 15; ++s) {
        AdvanceSeconds(1);
        uint32_t before = hub->FramesTaken(idle);
        ASSERT_TRUE(i.SendKeepAlive());
        ASSERT_TRUE(WaitFramesTaken(idle, before));
    }
    EXPECT_TRUE(i.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed, idle), 1u) << "established, so reported";
    // Long past the deadline, the clients that sent 0x7000 and 0x7009 stay open.
    AdvanceSeconds(60);
    hub->Poll();
    EXPECT_EQ(hub->GetClientState(joined), CNetHub::ClientEnciphered);
    EXPECT_EQ(hub->GetClientState(viewer), CNetHub::ClientEnciphered);
}

TEST_F(HubTest, TickFiresOncePerSecondAcrossTheWrap)
{
    ASSERT_TRUE(Start(false));
    // The clock starts 4096 ms before the wrap; count ticks over 10 s in 100 ms steps.
    for (int step = 0; step < 100; ++step) {
        clock.Advance(100);
        hub->Poll();
    }
    // Ten ticks in ten seconds show the wrap neither skipped nor doubled a tick.
    EXPECT_EQ(sink.Count(HubEvent::kTick), 10u);
}

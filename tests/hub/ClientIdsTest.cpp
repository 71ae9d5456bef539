// Client ids: first in, first out from the free ring, and kept out of use until every member has
// acknowledged the departure (65), has gone, or the acknowledgement time has run out.
#include "HubFixture.h"

using peers::Bytes;
using peers::ClientMessage;
using peers::LinkResult;

TEST_F(HubTest, DepartedIdWaitsForEveryAcknowledgement)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient* c[4];
    for (auto& client : c)
        client = &Establish();
    c[3]->autoAcknowledge = false;
    c[2]->Close();
    // Each remaining member hears of it: client id 2 in front of family 64.
    for (int i : { 0, 1, 3 }) {
        ClientMessage m;
        ASSERT_EQ(c[i]->ReceiveFamily(64, m), LinkResult::kGot) << i;
        EXPECT_EQ(m.clientId, 2) << i;
        EXPECT_TRUE(m.body.empty());
    }
    EXPECT_EQ(sink.Count(HubEvent::kClosed, 2), 1u);
    // Ids 0 and 1 have answered; 3 has not: id 2 stays out of the ring.
    ASSERT_TRUE(PollUntil([&] { return hub->FramesTaken(0) >= 1 && hub->FramesTaken(1) >= 1; }));
    uint16_t id = 0xFFFF;
    Establish(&id);
    EXPECT_EQ(id, 4);
    peers::ScriptedClient& refused = NewClient(false);
    EXPECT_TRUE(refused.WaitClosed()) << "no free id";
    EXPECT_EQ(sink.Count(HubEvent::kAccept), 5u);

    uint32_t before = hub->FramesTaken(3);
    ASSERT_TRUE(c[3]->Acknowledge(2));
    ASSERT_TRUE(WaitFramesTaken(3, before));
    Establish(&id);
    EXPECT_EQ(id, 2);
}

TEST_F(HubTest, FreedIdsJoinTheEndOfTheRing)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    peers::ScriptedClient& b = Establish();
    Establish();
    b.Close();
    ClientMessage m;
    ASSERT_EQ(a.ReceiveFamily(64, m), LinkResult::kGot);
    ASSERT_EQ(clients[2]->ReceiveFamily(64, m), LinkResult::kGot);
    // Wait until both acknowledgements were taken.
    ASSERT_TRUE(PollUntil([&] { return hub->FramesTaken(0) >= 1 && hub->FramesTaken(2) >= 1; }));
    std::vector<uint16_t> ids;
    for (int i = 0; i < 3; ++i) {
        uint16_t id = 0xFFFF;
        Establish(&id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<uint16_t> { 3, 4, 1 }));
}

TEST_F(HubTest, MemberThatLeavesOwesNothing)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    peers::ScriptedClient& b = Establish();
    a.autoAcknowledge = false;
    b.autoAcknowledge = false;
    a.Close();
    ClientMessage m;
    ASSERT_EQ(b.ReceiveFamily(64, m), LinkResult::kGot);
    // Nobody acknowledges id 0, but b going clears what it owed: b's own id is freed at once (nobody
    // is left to tell), then id 0 with the debt cleared.
    b.Close();
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kClosed) == 2; }));
    std::vector<uint16_t> ids;
    for (int i = 0; i < 5; ++i) {
        uint16_t id = 0xFFFF;
        Establish(&id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<uint16_t> { 2, 3, 4, 1, 0 }));
}

TEST_F(HubTest, AcknowledgementRules)
{
    ASSERT_TRUE(Start());
    uint16_t a = 0, b = 0, c = 0;
    peers::ScriptedClient& ca = Establish(&a);
    peers::ScriptedClient& cb = Establish(&b);
    peers::ScriptedClient& cc = Establish(&c);
    // An acknowledgement nobody asked for changes nothing and keeps the sender.
    uint32_t before = hub->FramesTaken(a);
    ASSERT_TRUE(ca.Acknowledge(1));
    ASSERT_TRUE(WaitFramesTaken(a, before));
    EXPECT_EQ(hub->GetClientState(a), CNetHub::ClientEnciphered);
    // One naming an id beyond the capacity, or a negative one, closes its sender.
    ASSERT_TRUE(cb.Acknowledge(5));
    EXPECT_TRUE(cb.WaitClosed());
    ASSERT_TRUE(cc.Acknowledge(-1));
    EXPECT_TRUE(cc.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 2u);
    // A body too short for an id is a stream underrun: the sender is closed.
    ASSERT_TRUE(ca.Send(65, { 0 }));
    EXPECT_TRUE(ca.WaitClosed());
}

TEST_F(HubTest, SilentMemberDoesNotPinADepartedIdForEver)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& a = Establish();
    peers::ScriptedClient& b = Establish();
    b.autoAcknowledge = false;
    for (int i = 0; i < 3; ++i)
        Establish();
    a.Close();
    ClientMessage m;
    ASSERT_EQ(b.ReceiveFamily(64, m), LinkResult::kGot);
    for (int i = 2; i < 5; ++i)
        ASSERT_EQ(clients[i]->ReceiveFamily(64, m), LinkResult::kGot);
    ASSERT_TRUE(PollUntil(
        [&] { return hub->FramesTaken(2) >= 1 && hub->FramesTaken(3) >= 1 && hub->FramesTaken(4) >= 1; }));
    // All other ids are taken: a newcomer finds none until the acknowledgement time runs out.
    EXPECT_TRUE(NewClient(false).WaitClosed());
    AdvanceSeconds(config.departAckTimeout - 1);
    hub->Poll();
    EXPECT_TRUE(NewClient(false).WaitClosed());
    AdvanceSeconds(1);
    uint16_t id = 0xFFFF;
    Establish(&id);
    EXPECT_EQ(id, 0);
    // The late answer after the release changes nothing.
    uint32_t before = hub->FramesTaken(1);
    ASSERT_TRUE(b.Acknowledge(0));
    ASSERT_TRUE(WaitFramesTaken(1, before));
    EXPECT_EQ(hub->GetClientState(1), CNetHub::ClientEnciphered);
}

TEST_F(HubTest, ClientClosedBeforeEstablishmentFreesItsIdAtOnce)
{
    ASSERT_TRUE(Start());
    peers::ScriptedClient& early = NewClient(false);
    ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(0) == CNetHub::ClientHandshakeWait; }));
    Establish();
    early.Close();
    ASSERT_TRUE(PollUntil([&] { return hub->GetClientState(0) == CNetHub::ClientIdle; }));
    EXPECT_EQ(sink.Count(HubEvent::kClosed), 0u);
    EXPECT_TRUE(clients[1]->departures.empty());
    std::vector<uint16_t> ids;
    for (int i = 0; i < 4; ++i) {
        uint16_t id = 0xFFFF;
        Establish(&id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<uint16_t> { 2, 3, 4, 0 }));
}

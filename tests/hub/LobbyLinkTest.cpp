// The lobby side of the hub against the test lobby: connecting through the profile settings, the
// handshake as requester, envelopes both ways, the keep-alive, key changes and failures.
#include "HubFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../net/BlockingResolver.h"
#include "data/ProfileSettings.h"
#include "lobby/TestLobby.h"

using peers::Bytes;
using peers::LinkResult;
using peers::LobbyMessage;

namespace {

// A fixture that adds a test lobby to the hub fixture; each test starts the lobby, then connects
// and drives it by hand on the hub's own poll loop.
class LobbyTest : public HubTest {
protected:
    LobbyTest()
        : lobby()
    {
    }

    // Starts the hub with false passed to Start, then readies the lobby. Port 0 lets the system
    // pick a free port, which Port() reports afterwards; any failed step returns false.
    bool StartWithLobby()
    {
        if (!Start(false))
            return false;
        // The lobby gets the fixture's pump so it can step the hub while it waits on the link.
        lobby.SetPump(Pump());
        return lobby.Listen(0);
    }

    // The program connects to the test lobby and the handshake runs.
    bool Connect()
    {
        // Counting from the current total lets Connect be used again after an earlier link, where
        // it must see exactly one more connected report.
        size_t before = sink.Count(HubEvent::kLobbyConnected);
        // The comma operator records a gtest failure naming the step and still returns false, so
        // the caller's ASSERT stops the test.
        if (!hub->ConnectLobby("127.0.0.1", lobby.Port()))
            return ADD_FAILURE() << "connect", false;
        if (!lobby.Accept())
            return ADD_FAILURE() << "accept", false;
        if (!lobby.AnswerHandshake())
            return ADD_FAILURE() << "handshake", false;
        // The lobby can finish its side of the handshake before the hub has read the confirmation;
        // waiting for the report shows the hub has finished as well.
        return PollUntil([&] { return sink.Count(HubEvent::kLobbyConnected) == before + 1; });
    }

    // Sends body as one lobby message of the given family in a packet borrowed from the hub's
    // lobby pool; returns false if the pool is empty or the hub refuses the send.
    bool SendToLobby(uint16_t family, const Bytes& body)
    {
        CPacket* packet = hub->LobbyPacketPool().Get();
        if (!packet)
            return false;
        packet->m_family = family;
        packet->BeginWrite().WriteBlock(
            body.data(), static_cast<int32_t>(body.size()), 0, CByteStream::kFromCurrent);
        packet->EndWrite();
        bool sent = hub->SendToLobby(*packet);
        // The packet goes back to the pool whether or not the send worked, so the long send loops
        // below return each packet before borrowing the next.
        hub->LobbyPacketPool().Release(packet);
        return sent;
    }

    // Built by default; its listening socket is opened only by StartWithLobby.
    peers::TestLobby lobby;
};

} // namespace

TEST_F(LobbyTest, ReachedThroughTheProfileSettings)
{
    ASSERT_TRUE(StartWithLobby());
    // The run's random seed and the lobby's port go into the name, so runs at the same time are
    // unlikely to share the directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("hub_lobby_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
            + std::to_string(lobby.Port()));
    std::filesystem::create_directories(dir);
    {
        // The stream closes at the end of this block, so the file is complete on disk before Read
        // opens it.
        std::ofstream ini(dir / "profile.ini");
        ini << "[VELDRAN]\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << lobby.Port() << "\n";
    }
    CProfileSettings settings;
    settings.Read(dir.string());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(hub->ConnectLobby(settings.lobbyHost.c_str(), settings.lobbyPort));
    // A second connect while the first is still under way is refused.
    EXPECT_FALSE(hub->ConnectLobby(settings.lobbyHost.c_str(), settings.lobbyPort)) << "already connecting";
    ASSERT_TRUE(lobby.Accept());
    ASSERT_TRUE(lobby.AnswerHandshake());
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnected) == 1; }));
    // With the cipher on, a finished handshake leaves the link enciphered.
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyEnciphered);
    EXPECT_FALSE(hub->ConnectLobby("127.0.0.1", lobby.Port())) << "already connected";
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(hub->GetLobbyLocalAddress(address, port));
    EXPECT_EQ(address, 0x0100007Fu);
    // The system picks the local port, so only a nonzero value is checked.
    EXPECT_NE(port, 0);
}

TEST_F(LobbyTest, MessagesTravelInEnvelopesBothWays)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(SendToLobby(0x7000, { 1, 2 }));
    LobbyMessage m;
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    // Even the first message after the handshake goes out enciphered.
    EXPECT_TRUE(m.enciphered);
    EXPECT_EQ(m.family, 0x7000);
    EXPECT_EQ(m.body, (Bytes { 1, 2 }));
    ASSERT_TRUE(lobby.Send(0x7100, { 3 }));
    ASSERT_TRUE(lobby.Send(0x0002, {})); // a keep-alive from the lobby is an ordinary message
    // Both messages, the keep-alive included, are reported as lobby packets in the order they
    // arrived.
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyPacket) == 2; }));
    std::vector<HubEvent> got = sink.Of(HubEvent::kLobbyPacket);
    EXPECT_EQ(got[0].family, 0x7100);
    EXPECT_EQ(got[0].body, Bytes { 3 });
    EXPECT_EQ(got[1].family, 2);
    // A message beyond the lobby's maximum is refused whole.
    EXPECT_FALSE(SendToLobby(0x7001, Bytes(255, 0)));
    // One byte less is accepted, so the refusal at 255 comes from the body's size and not from a
    // broken link.
    EXPECT_TRUE(SendToLobby(0x7001, Bytes(254, 0)));
}

TEST_F(LobbyTest, KeepAliveEveryFifteenSecondsAfterTheLinkCameUp)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    // Each round advances exactly one interval in total, so the keep-alives are expected at one,
    // two and three intervals after the link came up.
    for (int round = 0; round < 3; ++round) {
        // lobbyKeepAlive is in seconds and the clock counts milliseconds; a 15-second setting
        // gives a step of 14999 ms.
        clock.Advance(config.lobbyKeepAlive * 1000u - 1);
        // A message sent after a poll a millisecond short of the interval is the next one the
        // lobby hears: no keep-alive went before it.
        hub->Poll();
        ASSERT_TRUE(SendToLobby(0x7100, { static_cast<uint8_t>(round) }));
        LobbyMessage m;
        ASSERT_EQ(lobby.Receive(m), LinkResult::kGot) << round;
        EXPECT_EQ(m.family, 0x7100) << "a keep-alive came early in round " << round;
        // The last millisecond reaches the interval. No Poll follows, so the lobby's Receive must
        // be stepping the hub while it waits.
        clock.Advance(1);
        ASSERT_EQ(lobby.Receive(m), LinkResult::kGot) << round;
        EXPECT_TRUE(m.enciphered);
        EXPECT_EQ(m.family, 2);
        // A keep-alive is family 2 with an empty body, enciphered like every other message.
        EXPECT_TRUE(m.body.empty());
    }
}

TEST_F(LobbyTest, PlainFrameAfterTheHandshakeClosesTheLink)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    // The plain frame arrives after the handshake, so the hub closes the link instead of passing
    // it on.
    ASSERT_TRUE(lobby.SendPlain(0x7100, { 1 }));
    EXPECT_TRUE(lobby.WaitClosed());
    // The close is reported once, and the plain frame never reaches the sink as a packet.
    EXPECT_EQ(sink.Count(HubEvent::kLobbyClosed), 1u);
    EXPECT_EQ(sink.Count(HubEvent::kLobbyPacket), 0u);
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyIdle);
    // A new connection is accepted once the old one is reported.
    lobby.Drop();
    // Connect counts from the one connected report already seen, so it waits for a second one.
    ASSERT_TRUE(Connect());
}

TEST_F(LobbyTest, KeepAliveBeforeTheAnswerIsTolerated)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
    ASSERT_TRUE(lobby.Accept());
    // The hub's request has been taken, so the keep-alive reaches the hub while it waits for the
    // answer.
    ASSERT_TRUE(lobby.ReceiveRequest());
    ASSERT_TRUE(lobby.SendPlain(2, {}));
    // Twenty polls give the hub the chance to read the keep-alive; it keeps waiting for the answer
    // instead of failing.
    for (int poll = 0; poll < 20; ++poll)
        hub->Poll();
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyAnswerWait);
    // The answer that follows still completes the handshake.
    ASSERT_TRUE(lobby.SendAnswer());
    ASSERT_TRUE(lobby.ReceiveConfirmation());
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnected) == 1; }));
}

TEST_F(LobbyTest, HandshakeFailuresAreConnectFailures)
{
    ASSERT_TRUE(StartWithLobby());
    // Each case is a way the lobby can misbehave after taking the hub's request. Each must end in
    // a connect failure, never in a connected or closed report.
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "another family before the answer", [&] { lobby.SendPlain(0x7000, {}); } },
        { "a garbled answer",
            [&] { lobby.SendFrame(peers::WireWriter().U16(53).Raw(Bytes(24, 3)).Take()); } },
        { "the lobby drops the link", [&] { lobby.Drop(); } },
    };
    // Counts failures reported so far, so each case waits for exactly one more.
    size_t failures = 0;
    for (const auto& [name, misbehave] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
        ASSERT_TRUE(lobby.Accept());
        ASSERT_TRUE(lobby.ReceiveRequest());
        misbehave();
        ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnectFailed) == failures + 1; }));
        ++failures;
        EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyIdle);
        // The lobby's end of the failed link is released before the next case accepts a new
        // connection.
        lobby.Drop();
    }
    // A refusal at once, and a port where nobody listens.
    ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
    ASSERT_TRUE(lobby.Refuse());
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnectFailed) == failures + 1; }));
    // The port is kept before listening stops, so the next connect goes to a port where nothing
    // listens.
    uint16_t deadPort = lobby.Port();
    lobby.StopListening();
    ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", deadPort));
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnectFailed) == failures + 2; }));
    // No case produced a connected or closed report: a link that never came up ends only in a
    // connect failure.
    EXPECT_EQ(sink.Count(HubEvent::kLobbyConnected), 0u);
    EXPECT_EQ(sink.Count(HubEvent::kLobbyClosed), 0u);
}

TEST_F(LobbyTest, SilentLobbyLeavesTheLinkWaitingUntilClosed)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
    ASSERT_TRUE(lobby.Accept());
    ASSERT_TRUE(lobby.ReceiveRequest());
    // Answer-wait steps a keep-alive interval apart: an early keep-alive or a time-out has its
    // chance in them, however slowly the machine runs.
    for (int poll = 0; poll < 20; ++poll) {
        // Each poll follows a whole interval, twenty times over, so the clock runs far past any
        // keep-alive or time-out point.
        clock.Advance(config.lobbyKeepAlive * 1000u);
        hub->Poll();
    }
    // A silent lobby neither fails the link nor moves it on while it waits for the answer.
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyAnswerWait);
    EXPECT_EQ(sink.Count(HubEvent::kLobbyConnectFailed), 0u);
    hub->CloseLobby();
    hub->Poll();
    // Closing while the answer is awaited counts as a connect failure, reported on the next poll.
    EXPECT_EQ(sink.Count(HubEvent::kLobbyConnectFailed), 1u);
    // The link's end follows whatever the hub wrote before it: heard first, it shows nothing went.
    LobbyMessage m;
    // The streamed family shows what arrived if a message comes where the close was expected.
    EXPECT_EQ(lobby.Receive(m), LinkResult::kClosed) << "the hub sent family " << m.family;
}

TEST_F(LobbyTest, NewKeyFromTheLobbyIsInstalled)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(lobby.Send(0x7100, {}));
    ASSERT_TRUE(lobby.RefreshKey(peers::RandomKey()));
    // After the refresh the lobby's send sequence starts again, so the next message goes out as
    // sequence 1, which the hub must accept under the new key.
    ASSERT_EQ(lobby.Session().sendSequence, 1u);
    ASSERT_TRUE(lobby.Send(0x7101, { 5 })); // sequence 1 under the new key
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyPacket) == 2; }));
    // The hub can read this message only if it installed the new key.
    EXPECT_EQ(sink.Of(HubEvent::kLobbyPacket)[1].family, 0x7101);
    // An empty key would leave the link unreadable: it is closed instead.
    ASSERT_TRUE(lobby.Send(49, {}));
    // WaitClosed returns once the hub has closed its end of the link.
    EXPECT_TRUE(lobby.WaitClosed());
    EXPECT_EQ(sink.Count(HubEvent::kLobbyClosed), 1u);
}

TEST_F(LobbyTest, ProgramKeyRefreshGoesOutUnderTheOldKey)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(SendToLobby(0x7000, {}));
    // The key the lobby holds for the hub before the refresh, compared below with the one the hub
    // sends.
    Bytes oldKey = lobby.Session().PeerKey();
    ASSERT_TRUE(hub->RefreshLobbyKey());
    ASSERT_TRUE(SendToLobby(0x7001, {}));
    LobbyMessage m;
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    // Message 0x7000 is sequence 1, the key message goes out as 2 under the old key, and the next
    // message starts again at 1 under the new key.
    EXPECT_EQ(m.sequence, 1u);
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 49);
    EXPECT_EQ(m.sequence, 2u);
    // The new key travels as a 16-byte body of family 49 and differs from the old key.
    EXPECT_EQ(m.body.size(), 16u);
    EXPECT_NE(m.body, oldKey);
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 0x7001);
    EXPECT_EQ(m.sequence, 1u);
    // A keep-alive sent when the sequence has run out refreshes the key as well.
    hub->LobbyCipherManager()->m_refreshNeeded = 1;
    hub->SendKeepAlive();
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 2);
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    EXPECT_EQ(m.family, 49);
    EXPECT_EQ(hub->LobbyCipherManager()->m_refreshNeeded, 0);
}

TEST_F(LobbyTest, PlainLobbyLink)
{
    // With the cipher off there is no handshake: accepting the connection is enough for the
    // connected report.
    config.lobbyCipherOn = 0;
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
    ASSERT_TRUE(lobby.Accept());
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnected) == 1; }));
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyPlain);
    ASSERT_TRUE(SendToLobby(0x7000, { 9 }));
    LobbyMessage m;
    ASSERT_EQ(lobby.Receive(m), LinkResult::kGot);
    EXPECT_FALSE(m.enciphered);
    EXPECT_EQ(m.body, Bytes { 9 });
    // On a plain link a plain frame is an ordinary message, whereas after a handshake it closes
    // the link.
    ASSERT_TRUE(lobby.SendPlain(0x7100, {}));
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyPacket) == 1; }));
    // A drop by the lobby on an established link is reported as closed, not as a connect failure.
    lobby.Drop();
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyClosed) == 1; }));
}

TEST_F(LobbyTest, ClosingAndReconnectingFromInsideAReport)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    // The handler closes the link and opens a new one while the hub is still delivering the first
    // packet.
    sink.onLobbyPacket = [&](CPacket&) {
        hub->CloseLobby();
        EXPECT_TRUE(hub->ConnectLobby("127.0.0.1", lobby.Port()));
    };
    ASSERT_TRUE(lobby.Send(0x7100, {}));
    // Sent right after the first message, so it is already on its way when the handler closes the
    // link.
    ASSERT_TRUE(lobby.Send(0x7101, {}));
    EXPECT_TRUE(lobby.WaitClosed());
    // The second message belonged to the closed link and is dropped with it.
    EXPECT_EQ(sink.Count(HubEvent::kLobbyPacket), 1u) << "the rest went with the old link";
    // The handler is removed before the new link can bring it more packets.
    sink.onLobbyPacket = nullptr;
    ASSERT_TRUE(lobby.Accept());
    ASSERT_TRUE(lobby.AnswerHandshake());
    // The first link's report and the one opened from inside the handler make two.
    ASSERT_TRUE(PollUntil([&] { return sink.Count(HubEvent::kLobbyConnected) == 2; }));
}

TEST_F(LobbyTest, StalledLobbyCannotHoldTheGameThread)
{
    ASSERT_TRUE(StartWithLobby());
    ASSERT_TRUE(Connect());
    // The lobby stops reading: once the socket's buffers are full, the ring fills and the report
    // comes. The base answer runs the socket step once and then gives up, so every send returns.
    for (int sent = 0; sink.lobbySendBlocked == 0 && sent < 200000; ++sent)
        SendToLobby(0x7000, Bytes(200, 1));
    ASSERT_GT(sink.lobbySendBlocked, 0u);
    // Closing from inside the report is carried out once the commit has returned, and a link
    // being closed is not waited for.
    uint32_t reports = 0;
    // The handler counts reports and closes the link from inside the report.
    sink.onLobbySendBlocked = [&](uint32_t) {
        ++reports;
        hub->CloseLobby();
        return true;
    };
    bool sent = true;
    for (int i = 0; reports == 0 && i < 200000; ++i)
        sent = SendToLobby(0x7000, Bytes(200, 1));
    ASSERT_EQ(reports, 1u);
    // The send that raised the report fails, and a later send fails at once because the link is
    // closing.
    EXPECT_FALSE(sent);
    EXPECT_FALSE(SendToLobby(0x7000, {}));
    // The closed report comes on the next poll, after the commit has returned.
    hub->Poll();
    EXPECT_EQ(sink.Count(HubEvent::kLobbyClosed), 1u);
}

TEST_F(HubTest, LobbyLinkNeverWaitsForAHangingLookUp)
{
    BlockingResolver resolver;
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(hub->ConnectLobby("lobby.example", 9));
    ASSERT_TRUE(resolver.WaitEntered(1));
    hub->Poll();
    // The look-up has not returned, so the link still shows connecting after a poll.
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyConnecting);
    hub->CloseLobby();
    hub->Poll();
    // Closing returned, and the next poll made the link idle, while the look-up was still held.
    EXPECT_FALSE(resolver.IsOpen()) << "closing the lobby link waited for the look-up";
    EXPECT_EQ(hub->GetLobbyState(), CNetHub::LobbyIdle);

    ASSERT_TRUE(hub->ConnectLobby("lobby.example", 9));
    ASSERT_TRUE(resolver.WaitEntered(2));
    // Destroying the hub must return with a look-up still held. hub is cleared afterwards because
    // it no longer points to a live hub.
    DestroyNetHub();
    hub = nullptr;
    EXPECT_FALSE(resolver.IsOpen()) << "destroying the hub waited for the look-up";
}

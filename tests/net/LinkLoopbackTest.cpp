// Both links end to end on 127.0.0.1: the program's socket layer and cipher managers against the
// test peers' client and lobby ends, frames exactly as each link carries them.
#include <gtest/gtest.h>

#include <thread>

#include "link/PeerLink.h"
#include "net/link/ClientKeySender.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/link/CipherTable.h"
#include "net/socket/Connection.h"
#include "net/socket/LinkKey.h"
#include "net/socket/Listener.h"
#include "support/WaitUntil.h"

using peers::Bytes;

namespace {

constexpr uint16_t kMaxFrame = 1036;

// Reserves ring space for the whole payload, copies it in and commits. It then steps the socket
// until the ring is empty. It returns false if the reservation, the copy or the commit is refused,
// if a send step fails, or if WaitUntil gives up first.
bool SendFrame(mtConnection& c, const Bytes& payload)
{
    mtFrameView* view = c.SendRing().Reserve(static_cast<uint16_t>(payload.size()));
    if (!view || !mtFramePutBytes(view, payload.data(), static_cast<uint16_t>(payload.size())) || !c.SendRing().Commit())
        return false;
    bool failed = false;
    const bool ended = WaitUntil([&] {
        // A failing SendStep ends the wait at once, so a dead socket is reported as a failure
        // instead of being waited out.
        failed = !c.SendStep();
        return failed || c.SendRing().IsEmpty();
    });
    return ended && !failed;
}

// Frames already in the receive buffer are taken before the socket is stepped again, so frames
// that arrived together come out one per call. A broken length or a failing Step ends the wait
// with false.
bool RecvFrame(mtConnection& c, Bytes& payload)
{
    bool got = false;
    WaitUntil([&] {
        mtRecvBuffer& in = c.RecvBuffer();
        if (!in.IsEmpty()) {
            mtTakenFrame frame(in);
            if (frame.Result() == mtFrameTake::kFrame) {
                payload.assign(frame.Payload(), frame.Payload() + frame.Length());
                got = true;
                return true;
            }
            if (frame.Result() == mtFrameTake::kBroken)
                return true;
        }
        // The socket is stepped only when no complete frame is buffered. Step returning false ends
        // the wait without a frame.
        return !c.Step();
    });
    return got;
}

// Puts the header bytes in front of the tail. For example, Cat({0, 53}, answer) builds a frame
// whose second byte names its kind.
Bytes Cat(std::initializer_list<uint8_t> head, const Bytes& tail)
{
    Bytes out(head);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// On entry n is the capacity, and the cipher sets it to the sealed length. If Encipher fails, the
// test failure is recorded but the buffer is still returned.
Bytes SealFrame(mtCipherManager& m, const Bytes& message)
{
    Bytes out(kMaxFrame);
    uint32_t n = kMaxFrame;
    EXPECT_TRUE(m.Encipher(message.data(), static_cast<uint32_t>(message.size()), out.data(), n));
    out.resize(n);
    return out;
}

// The inverse of SealFrame, with room for 1024 deciphered bytes.
Bytes Open(mtCipherManager& m, const Bytes& envelope)
{
    Bytes out(1024);
    uint32_t n = 1024;
    EXPECT_TRUE(m.Decipher(envelope.data(), static_cast<uint32_t>(envelope.size()), out.data(), n));
    out.resize(n);
    return out;
}

} // namespace

// The program side is a listener plus a cipher table, driven by hand on this thread. The peer's
// ClientLink blocks in Handshake and Receive, so it runs on its own thread.
TEST(NetLinkLoopback, PeerClientAgainstTheProgramsClientLink)
{
    std::string fixed = GetLinkKey("no-such-profile.ini");
    CClientCipherTable table;
    ASSERT_TRUE(table.Init(2, reinterpret_cast<const uint8_t*>(fixed.data()), static_cast<uint16_t>(fixed.size()), 16,
                           16, 1024, nullptr, 0));
    mtListener listener;
    ASSERT_TRUE(listener.InitPool(2, 8192, 2048, kMaxFrame));
    // Port 0 lets the system choose a free port, which is read back through BoundPort.
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));

    peers::ClientLink client;
    ASSERT_TRUE(client.Connect(listener.BoundPort()));
    std::thread peer([&] {
        ASSERT_TRUE(client.Handshake());
        ASSERT_TRUE(client.Send(0x7001, {'h', 'e', 'l', 'l', 'o', 0}));
        peers::LinkMessage m;
        ASSERT_EQ(client.Receive(m), peers::LinkResult::kGot);
        EXPECT_TRUE(m.enciphered);
        // The program puts 0xFF 0xFF in front of both the frame header and the sealed message, and
        // the peer reports that as client id 0xFFFF.
        EXPECT_EQ(m.clientId, 0xFFFF);
        EXPECT_EQ(m.family, 0x7002);
        EXPECT_EQ(m.body, (Bytes{1, 2, 3}));
        ASSERT_TRUE(client.RefreshKey(peers::RandomKey()));
        ASSERT_TRUE(client.Send(0x7003, {}));
        // The program's refresh (49) is applied inside Receive; the next message opens with it.
        ASSERT_EQ(client.Receive(m), peers::LinkResult::kGot);
        EXPECT_EQ(m.family, 0x7004);
        // The message after the program's key refresh is the first one sealed under its new key,
        // so the peer counts it as sequence 1.
        EXPECT_EQ(client.Session().lastReceived, 1u);
    });

    mtConnection* c = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (c = listener.Accept()) != nullptr; }));
    mtCipherManager& m = *table.GetManager(0);
    // The send sequence is kept in the table. It is copied into the manager before sealing, and
    // copied back after sealing (as in SendToClients).
    m.m_sendSequence = table.m_sharedSendSequence;

    Bytes payload;
    ASSERT_TRUE(RecvFrame(*c, payload));
    ASSERT_GE(payload.size(), 2u);
    // The first frame is the handshake request, kind 52. Its body starts after the two header
    // bytes.
    ASSERT_EQ(payload[1], 52);
    Bytes answer(64);
    uint32_t n = 64;
    ASSERT_TRUE(m.AnswerRequest(payload.data() + 2, static_cast<uint32_t>(payload.size() - 2), answer.data(), n));
    answer.resize(n);
    // The answer goes back as kind 53. The peer then confirms with kind 54, which
    // CheckConfirmation verifies.
    ASSERT_TRUE(SendFrame(*c, Cat({0, 53}, answer)));
    ASSERT_TRUE(RecvFrame(*c, payload));
    ASSERT_EQ(payload[1], 54);
    ASSERT_TRUE(m.CheckConfirmation(payload.data() + 2, static_cast<uint32_t>(payload.size() - 2)));

    ASSERT_TRUE(RecvFrame(*c, payload));
    ASSERT_EQ(payload[1], 48);
    // Kind 48 carries an enciphered message. Once opened, it starts with the family 0x7001,
    // followed by the body.
    EXPECT_EQ(Open(m, Bytes(payload.begin() + 2, payload.end())), (Bytes{0x70, 0x01, 'h', 'e', 'l', 'l', 'o', 0}));
    ASSERT_TRUE(SendFrame(*c, Cat({0xFF, 0xFF, 0, 48}, SealFrame(m, {0xFF, 0xFF, 0x70, 0x02, 1, 2, 3}))));

    ASSERT_TRUE(RecvFrame(*c, payload));
    Bytes refresh = Open(m, Bytes(payload.begin() + 2, payload.end()));
    // The peer's refresh arrives as an enciphered message of 18 bytes: a two-byte header with kind
    // 49, then 16 key bytes. Only after InstallPeerKey takes those bytes does the following 0x7003
    // message open.
    ASSERT_EQ(refresh.size(), 18u);
    ASSERT_EQ(refresh[1], 49);
    ASSERT_TRUE(m.InstallPeerKey(refresh.data() + 2, 16));
    ASSERT_TRUE(RecvFrame(*c, payload));
    EXPECT_EQ(Open(m, Bytes(payload.begin() + 2, payload.end())), (Bytes{0x70, 0x03}));

    // The program refreshes its own key: 49 under the old key, then sequence 1 under the new one.
    struct OneClient : IClientKeySender {
        CPacketPool pool;
        mtConnection* c;
        CClientCipherTable* table;
        CPacketPool& ClientPacketPool() override { return pool; }
        void GetEncipheredClients(uint16_t* ids, uint16_t& count) override
        {
            ids[0] = 0;
            count = 1;
        }
        void SendToClients(const uint16_t*, uint16_t, CClientPacket& packet) override
        {
            Bytes buffer(1024);
            CNetOutStream out;
            out.Open(buffer.data(), 1024);
            packet.Serialise(out);
            buffer.resize(out.Position());
            mtCipherManager& m = *table->GetManager(0);
            m.m_sendSequence = table->m_sharedSendSequence;
            EXPECT_TRUE(SendFrame(*c, Cat({0xFF, 0xFF, 0, 48}, SealFrame(m, buffer))));
            table->m_sharedSendSequence = m.m_sendSequence;
        }
    } hub;
    hub.c = c;
    hub.table = &table;
    ASSERT_TRUE(hub.pool.Init(1));
    // One packet with a 1024-byte body. The pool test shows that with true, the packets handed out
    // are CClientPacket.
    ASSERT_TRUE(hub.pool.Fill(1, 1024, true));
    table.m_sharedSendSequence = m.m_sendSequence;
    table.RefreshSendKey(hub);
    // Pulling the sequence back after the refresh means the 0x7004 message continues from wherever
    // the refresh left it.
    m.m_sendSequence = table.m_sharedSendSequence;
    ASSERT_TRUE(SendFrame(*c, Cat({0xFF, 0xFF, 0, 48}, SealFrame(m, {0xFF, 0xFF, 0x70, 0x04}))));
    // The join comes before GiveBack, so the peer's last Receive completes while the connection is
    // still held.
    peer.join();
    listener.GiveBack(c);
}

// The roles are reversed here. The program connects out with an mtConnection and drives the
// handshake through MakeRequest and ConfirmAnswer, while the peer's LobbyLink answers.
TEST(NetLinkLoopback, ProgramAgainstAPeerLobby)
{
    peers::PeerListener lobbyListener;
    ASSERT_TRUE(lobbyListener.Listen(0));
    std::thread lobbyThread([&] {
        peers::LobbyLink lobby(lobbyListener.Accept());
        ASSERT_TRUE(lobby.Socket().IsOpen());
        ASSERT_TRUE(lobby.AnswerHandshake());
        peers::LinkMessage m;
        ASSERT_EQ(lobby.Receive(m), peers::LinkResult::kGot);
        EXPECT_EQ(m.family, 2);
        EXPECT_FALSE(m.enciphered);
        ASSERT_EQ(lobby.Receive(m), peers::LinkResult::kGot);
        EXPECT_TRUE(m.enciphered);
        EXPECT_EQ(m.family, 0x0101);
        EXPECT_EQ(m.body, (Bytes{'a', 'r', 'e', 'a', 0}));
        ASSERT_TRUE(lobby.RefreshKey(peers::RandomKey(12)));
        ASSERT_TRUE(lobby.Send(0x0102, {9}));
    });

    std::string fixed = GetLinkKey("no-such-profile.ini");
    CBlockCipher64 fixedCipher, sendCipher, peerCipher;
    ASSERT_TRUE(fixedCipher.Init(static_cast<uint16_t>(fixed.size())));
    ASSERT_TRUE(fixedCipher.SetKey(reinterpret_cast<const uint8_t*>(fixed.data()), static_cast<uint16_t>(fixed.size())));
    Bytes sendKey = peers::RandomKey(16);
    ASSERT_TRUE(sendCipher.Init(16));
    ASSERT_TRUE(sendCipher.SetKey(sendKey.data(), 16));
    // peerCipher gets no key at this point. The lobby's key reaches the manager later through
    // InstallPeerKey.
    ASSERT_TRUE(peerCipher.Init(16));
    mtCipherManager m;
    ASSERT_TRUE(m.Init(&fixedCipher, &sendCipher, &peerCipher, 16, 16, 256));

    mtConnection c;
    ASSERT_TRUE(c.Init(8192, 4096, 266));
    ASSERT_TRUE(c.Connect("127.0.0.1", lobbyListener.Port()));
    // Connect returns before the connection is made. Stepping continues until the connect wait
    // ends, and then State tells whether it connected or closed.
    WaitUntil([&] {
        c.Step();
        return !c.IsConnectWaitStep();
    });
    ASSERT_EQ(c.State(), mtConnection::kConnected);

    Bytes request(64);
    uint32_t n = 64;
    ASSERT_TRUE(m.MakeRequest(request.data(), n));
    request.resize(n);
    ASSERT_TRUE(SendFrame(c, Cat({0, 52}, request)));
    Bytes payload;
    ASSERT_TRUE(RecvFrame(c, payload));
    ASSERT_EQ(payload[1], 53);
    Bytes confirmation(64);
    n = 64;
    ASSERT_TRUE(m.ConfirmAnswer(payload.data() + 2, static_cast<uint32_t>(payload.size() - 2), confirmation.data(), n));
    confirmation.resize(n);
    ASSERT_TRUE(SendFrame(c, Cat({0, 54}, confirmation)));
    // A plain message of family 2. A lobby CPacket serialises to the same two bytes, and the lobby
    // sees it with enciphered false.
    ASSERT_TRUE(SendFrame(c, {0, 2}));
    ASSERT_TRUE(SendFrame(c, Cat({0, 48}, SealFrame(m, {0x01, 0x01, 'a', 'r', 'e', 'a', 0}))));

    ASSERT_TRUE(RecvFrame(c, payload));
    Bytes refresh = Open(m, Bytes(payload.begin() + 2, payload.end()));
    // 14 bytes: the two-byte header, then the 12 key bytes of the lobby's RandomKey(12).
    ASSERT_EQ(refresh.size(), 14u);
    ASSERT_TRUE(m.InstallPeerKey(refresh.data() + 2, 12));
    ASSERT_TRUE(RecvFrame(c, payload));
    EXPECT_EQ(Open(m, Bytes(payload.begin() + 2, payload.end())), (Bytes{0x01, 0x02, 9}));
    EXPECT_EQ(m.m_lastReceived, 1u);
    lobbyThread.join();
}

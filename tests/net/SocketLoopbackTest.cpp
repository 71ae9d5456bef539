// The socket layer on 127.0.0.1 against the test peers' plain sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "link/PeerSocket.h"
#include "net/socket/Connection.h"
#include "net/socket/Listener.h"
#include "platform/Thread.h"
#include "support/WaitUntil.h"

using peers::Bytes;

namespace {

constexpr uint16_t kSmallFrame = 40;

// True once a connection waits to be accepted on the listening socket `fd`.
bool HasPendingConnection(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kWaitMs) == 1 && (p.revents & POLLIN) != 0;
}

// True while a socket of this network namespace has sent its SYN to 127.0.0.1:`port` and waits
// for the answer (SYN_SENT, state 02 in /proc/net/tcp).
bool ConnectHangsAt(uint16_t port)
{
    char wanted[16];
    std::snprintf(wanted, sizeof(wanted), "%08X:%04X", htonl(INADDR_LOOPBACK), port);
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (remote == wanted && state == "02")
            return true;
    }
    return false;
}

uint16_t ClosedPort()
{
    peers::PeerListener probe;
    EXPECT_TRUE(probe.Listen(0));
    uint16_t port = probe.Port();
    probe.Close();
    return port;
}

class ListenerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A receive ring of an odd size a little above one frame makes lengths and payloads wrap.
        ASSERT_TRUE(listener.InitPool(1, 64, kSmallFrame + 2 + 7, kSmallFrame));
        ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
        ASSERT_TRUE(client.Connect(listener.BoundPort()));
        ASSERT_TRUE(WaitUntil([&] { return (server = listener.Accept()) != nullptr; }));
        EXPECT_EQ(server->State(), mtConnection::kConnected);
        EXPECT_TRUE(server->IsIoStep());
        EXPECT_EQ(server->m_peerAddress, htonl(INADDR_LOOPBACK));
        EXPECT_EQ(server->m_localPort, listener.BoundPort());
    }

    // One frame from the server's receive buffer, stepping the socket as needed.
    bool NextFrame(Bytes& payload, bool& broken)
    {
        broken = false;
        return WaitUntil([&] {
            mtRecvBuffer& in = server->RecvBuffer();
            if (!in.IsEmpty()) {
                mtTakenFrame frame(in);
                if (frame.Result() == mtFrameTake::kFrame) {
                    payload.assign(frame.Payload(), frame.Payload() + frame.Length());
                    return true;
                }
                if (frame.Result() == mtFrameTake::kBroken) {
                    broken = true;
                    return true;
                }
            }
            server->Step();
            return false;
        });
    }

    mtListener listener;
    peers::PeerSocket client;
    mtConnection* server = nullptr;
};

} // namespace

TEST_F(ListenerFixture, RandomFramesWithRandomChunkingArriveExactly)
{
    std::mt19937 rng(12345);
    std::vector<Bytes> sent;
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        Bytes payload(1 + rng() % kSmallFrame);
        for (auto& b : payload)
            b = static_cast<uint8_t>(rng());
        sent.push_back(payload);
        Bytes frame = peers::MakeFrame(payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::thread writer([&] {
        std::mt19937 chunks(99);
        size_t at = 0;
        while (at < stream.size()) {
            size_t n = std::min<size_t>(1 + chunks() % 23, stream.size() - at);
            ASSERT_TRUE(client.SendRaw(stream.data() + at, n));
            at += n;
            if (chunks() % 8 == 0)
                plat::Sleep(1);
        }
    });
    for (const Bytes& expected : sent) {
        Bytes got;
        bool broken = false;
        ASSERT_TRUE(NextFrame(got, broken));
        ASSERT_FALSE(broken);
        ASSERT_EQ(got, expected);
    }
    writer.join();
}

TEST_F(ListenerFixture, FramesOutReachThePeer)
{
    std::mt19937 rng(3);
    std::vector<Bytes> sent;
    for (int i = 0; i < 100; ++i) {
        Bytes payload(1 + rng() % kSmallFrame);
        for (auto& b : payload)
            b = static_cast<uint8_t>(rng());
        mtFrameView* view = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            server->SendStep();
            if (server->SendRing().FreeSpace() < payload.size() + 2)
                return false;
            view = server->SendRing().Reserve(kSmallFrame);
            return view != nullptr;
        }));
        mtFramePutBytes(view, payload.data(), static_cast<uint16_t>(payload.size()));
        ASSERT_TRUE(server->SendRing().Commit());
        // One send per step, and a frame split at the ring's end takes two.
        ASSERT_TRUE(WaitUntil([&] { return server->SendStep() && server->SendRing().IsEmpty(); }));
        sent.push_back(payload);
        Bytes got;
        ASSERT_EQ(client.RecvFrame(got), peers::PeerSocket::kGot);
        ASSERT_EQ(got, payload);
    }
}

TEST_F(ListenerFixture, ZeroOrOversizedLengthBreaksTheStream)
{
    for (Bytes bad : {Bytes{0, 0}, Bytes{0, kSmallFrame + 1}}) {
        server->RecvBuffer().Reset();
        ASSERT_TRUE(client.SendRaw(bad.data(), bad.size()));
        Bytes got;
        bool broken = false;
        ASSERT_TRUE(NextFrame(got, broken));
        EXPECT_TRUE(broken);
    }
}

TEST_F(ListenerFixture, PeerCloseEndsTheConnectionWithoutSigpipe)
{
    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return !server->Step(); }));
    EXPECT_EQ(server->State(), mtConnection::kClosed);
    EXPECT_FALSE(server->IsIoStep());
}

TEST_F(ListenerFixture, SendToAResetPeerFailsQuietly)
{
    // The peer resets; the next sends fail with EPIPE/ECONNRESET instead of killing the process.
    linger hard{1, 0};
    setsockopt(client.Fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    client.Close();
    bool failed = WaitUntil([&] {
        mtFrameView* view = server->SendRing().Reserve(4);
        if (view) {
            mtFramePutBytes(view, "ping", 4);
            server->SendRing().Commit();
        }
        return !server->SendStep();
    });
    EXPECT_TRUE(failed);
    EXPECT_EQ(server->State(), mtConnection::kClosed);
}

TEST_F(ListenerFixture, AcceptWithAnEmptyPoolClosesTheNewSocket)
{
    peers::PeerSocket second;
    ASSERT_TRUE(second.Connect(listener.BoundPort()));
    // The connection waits in the listening socket's queue: Accept meets it, not an empty queue.
    ASSERT_TRUE(HasPendingConnection(listener.Socket()));
    EXPECT_EQ(listener.Accept(), nullptr);
    EXPECT_TRUE(second.WaitClosed());
    EXPECT_TRUE(listener.IsListening());

    listener.GiveBack(server);
    EXPECT_EQ(listener.PoolTop(), 0);
    EXPECT_EQ(server->State(), mtConnection::kClosed);
    peers::PeerSocket third;
    ASSERT_TRUE(third.Connect(listener.BoundPort()));
    EXPECT_TRUE(WaitUntil([&] { return listener.Accept() == server; }));
}

TEST(NetListener, TransientAcceptErrorsKeepListening)
{
    for (int err : {EAGAIN, ECONNABORTED, EINTR, EMFILE, ENFILE, ENOBUFS, ENOMEM, EPROTO, ENETDOWN, EHOSTUNREACH,
                    ENETUNREACH, ETIMEDOUT, ECONNRESET})
        EXPECT_TRUE(mtIsTransientAcceptError(err)) << err;
    for (int err : {EBADF, EINVAL, ENOTSOCK, EFAULT})
        EXPECT_FALSE(mtIsTransientAcceptError(err)) << err;

    mtListener listener;
    ASSERT_TRUE(listener.InitPool(1, 64, 64, 16));
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    EXPECT_FALSE(listener.Listen("127.0.0.1", 0)); // one listening socket
    listener.Close();
    EXPECT_FALSE(listener.IsListening());
    EXPECT_EQ(listener.Accept(), nullptr);
}

TEST(NetConnection, InitRefusals)
{
    mtConnection c;
    EXPECT_FALSE(c.Init(0, 64, 16));
    EXPECT_FALSE(c.Init(64, 0, 16));
    EXPECT_FALSE(c.Init(64, 64, 0xFFFE));
    EXPECT_TRUE(c.Init(64, 64, 0xFFFD));
}

TEST(NetConnection, OutgoingConnectReachesConnectedOrClosed)
{
    peers::PeerListener lobby;
    ASSERT_TRUE(lobby.Listen(0));
    mtConnection c;
    ASSERT_TRUE(c.Init(256, 256, 64));
    ASSERT_TRUE(c.Connect("localhost", lobby.Port()));
    EXPECT_TRUE(c.IsConnectWaitStep());
    ASSERT_TRUE(WaitUntil([&] {
        c.Step();
        return !c.IsConnectWaitStep();
    }));
    EXPECT_EQ(c.State(), mtConnection::kConnected);
    EXPECT_TRUE(c.IsIoStep());
    EXPECT_EQ(c.m_peerPort, lobby.Port());
    EXPECT_EQ(c.m_peerAddress, htonl(INADDR_LOOPBACK));
    EXPECT_NE(c.m_localPort, 0);
    peers::PeerSocket accepted = lobby.Accept();
    ASSERT_TRUE(accepted.IsOpen());
    ASSERT_TRUE(accepted.SendFrame({1, 2}));
    ASSERT_TRUE(WaitUntil([&] {
        c.Step();
        return !c.RecvBuffer().IsEmpty();
    }));

    uint16_t closed = ClosedPort();
    ASSERT_TRUE(c.Connect("127.0.0.1", closed));
    ASSERT_TRUE(WaitUntil([&] {
        c.Step();
        return !c.IsConnectWaitStep();
    }));
    EXPECT_EQ(c.State(), mtConnection::kClosed);
    EXPECT_FALSE(c.IsIoStep());
    EXPECT_EQ(c.Socket(), -1);

    // A name of 256 characters is refused before any look-up (which would leave the machine).
    EXPECT_FALSE(c.Connect(std::string(256, 'a').c_str(), 1));
    EXPECT_EQ(c.State(), mtConnection::kClosed);
    EXPECT_FALSE(c.IsConnectWaitStep());
}

TEST(NetConnection, ResetOrDestructionAbandonsAHangingConnectWhoseThreadThenClosesItsSocket)
{
    // A listener that never accepts, with its backlog filled, leaves further connects hanging.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof(local);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    uint16_t port = ntohs(local.sin_port);
    std::vector<peers::PeerSocket> fillers(3);
    for (auto& f : fillers)
        f.Connect(port, 50);

    for (int round = 0; round < 3; ++round) {
        auto c = std::make_unique<mtConnection>();
        ASSERT_TRUE(c->Init(256, 256, 64));
        // The earlier round's abandoned attempt has closed its socket (it sees the cancel within a
        // poll slice), so a hanging connect found below is this round's.
        ASSERT_TRUE(WaitUntil([&] { return !ConnectHangsAt(port); }));
        ASSERT_TRUE(c->Connect("127.0.0.1", port));
        // The reset comes while the attempt's thread is inside its connect, the SYN unanswered.
        ASSERT_TRUE(WaitUntil([&] { return ConnectHangsAt(port); }));
        auto start = std::chrono::steady_clock::now();
        if (round == 2)
            c.reset(); // destruction abandons the attempt as a reset does
        else
            c->Reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (c) {
            EXPECT_EQ(c->State(), mtConnection::kClosed);
            EXPECT_FALSE(c->IsConnectWaitStep());
        }
    }
    ::close(fd);
}

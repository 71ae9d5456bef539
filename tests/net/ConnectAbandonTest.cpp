// An outgoing connect whose host-name look-up hangs never holds up the thread that owns the
// connection: a reset abandons it, and the deadline covers the look-up too.
#include <gtest/gtest.h>

#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "BlockingResolver.h"
#include "net/socket/Connection.h"
#include "support/WaitUntil.h"

TEST(NetConnectAbandon, ResetDoesNotWaitForAHangingLookUp)
{
    BlockingResolver resolver;
    mtConnection connection;
    ASSERT_TRUE(connection.Init(4096, 4096, 1024));
    ASSERT_TRUE(connection.Connect("lobby.example", 9));
    ASSERT_TRUE(resolver.WaitEntered(1));
    connection.Reset();
    EXPECT_FALSE(resolver.IsOpen()) << "the reset waited for the look-up";
    EXPECT_EQ(connection.State(), mtConnection::kClosed);
    EXPECT_EQ(mtLiveConnectAttempts(), 1u) << "the abandoned thread is still in its look-up";

    // The connection is usable again at once; the second attempt is abandoned with it.
    ASSERT_TRUE(connection.Connect("lobby.example", 9));
    ASSERT_TRUE(resolver.WaitEntered(2));
}

TEST(NetConnectAbandon, TheDeadlineCoversTheLookUp)
{
    BlockingResolver resolver;
    mtConnection connection;
    ASSERT_TRUE(connection.Init(4096, 4096, 1024));
    connection.SetConnectTimeoutMs(20);
    ASSERT_TRUE(connection.Connect("lobby.example", 9));
    ASSERT_TRUE(resolver.WaitEntered(1));
    WaitUntil([&] {
        connection.Step();
        return connection.State() != mtConnection::kConnecting;
    });
    EXPECT_EQ(connection.State(), mtConnection::kClosed);
    EXPECT_FALSE(resolver.IsOpen()) << "only the look-up's end closed the attempt";
}

// What a connect that gave up says of its host name, which the lobby's failure line goes by: a
// look-up still running at the deadline gave no address, as an IPv6 address and a name of the
// reserved "invalid" domain give none (at once, without asking a name server); an address that
// nobody answers at was found. A look-up that ends after the deadline changes nothing.
TEST(NetConnectAbandon, AConnectThatGaveUpTellsWhetherItsNameGaveAnAddress)
{
    // Bound and never listening: a connect to its port is refused on the spot.
    const int quiet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(quiet, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(::bind(quiet, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(quiet, reinterpret_cast<sockaddr*>(&at), &size), 0);
    struct Row {
        const char* name;
        bool hangs; // the look-up blocks until released, past the deadline
        bool unresolved;
    };
    const Row rows[] = {
        { "lobby.example", true, true },
        { "::1", false, true },
        { "lobby.invalid", false, true },
        { "Lobby.INVALID.", false, true },
        { "127.0.0.1", false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<BlockingResolver> resolver;
        if (row.hangs)
            resolver.emplace();
        mtConnection connection;
        ASSERT_TRUE(connection.Init(4096, 4096, 1024));
        connection.SetConnectTimeoutMs(row.hangs ? 20 : kWaitMs);
        ASSERT_TRUE(connection.Connect(row.name, ntohs(at.sin_port)));
        if (row.hangs) {
            ASSERT_TRUE(resolver->WaitEntered(1));
        }
        ASSERT_TRUE(WaitUntil([&] {
            connection.Step();
            return connection.State() != mtConnection::kConnecting;
        }));
        EXPECT_EQ(connection.State(), mtConnection::kClosed);
        EXPECT_EQ(connection.NameWasUnresolved(), row.unresolved);
        if (row.hangs) {
            EXPECT_FALSE(resolver->IsOpen()) << "the look-up ended before the deadline";
            resolver.reset(); // released: the look-up gives its address and the abandoned attempt ends
            EXPECT_TRUE(connection.NameWasUnresolved());
        }
    }
    ::close(quiet);
}

// An outgoing connect whose host-name look-up hangs never holds up the thread that owns the
// connection: a reset abandons it, and the deadline covers the look-up too.
#include <gtest/gtest.h>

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

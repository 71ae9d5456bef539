// A client that leaves by itself takes the operator's pending disconnect with it, so the next
// client given its id is not closed when the old time-out runs out.
#include "messages/HubFixture.h"

#include "game/flow/PendingTimeoutTask.h"

namespace {

using PendingDisconnectTest = MessageHubFixture;

TEST_F(PendingDisconnectTest, AClosedClientLeavesTheListButOthersStay)
{
    CTaskPendingTimeout pending;
    Accept(1);
    Accept(2);
    pending.Add(1, CTaskPendingTimeout::kOperatorTimeoutMs);
    pending.Add(2, CTaskPendingTimeout::kOperatorTimeoutMs);
    hub.OnClientClosed(1);
    EXPECT_FALSE(pending.IsListed(1));
    EXPECT_TRUE(pending.IsListed(2));
}

} // namespace

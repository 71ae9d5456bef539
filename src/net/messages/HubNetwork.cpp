/*
 * Implements IHubNetwork over the process-wide g_netHub: each call forwards to it while it exists,
 * and otherwise does nothing or, for the pool, gives null.
 */
#include "net/messages/HubNetwork.h"

#include "net/link/NetHub.h"

namespace {

class CProcessNetwork : public IHubNetwork {
public:
    CPacketPool* PacketPool() override { return g_netHub ? &g_netHub->ClientPacketPool() : nullptr; }
    void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) override
    {
        if (g_netHub)
            g_netHub->SendToClients(ids, count, packet);
    }
    void CloseClient(uint16_t clientId) override
    {
        if (g_netHub)
            g_netHub->CloseClient(clientId);
    }
    void RunClientIo(uint16_t clientId) override
    {
        if (g_netHub)
            g_netHub->RunClientIo(clientId);
    }
};

} // namespace

IHubNetwork& ProcessNetwork()
{
    // The single instance is built on first use and holds no state, so every caller shares it.
    static CProcessNetwork network;
    return network;
}

// The send operation for messages whose body the family writes itself.
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/messages/MessageHub.h"

// An empty id list returns before any packet is begun, so nothing is sent.
void CMessageHub::SendBody(uint16_t family, const std::vector<uint16_t>& ids,
                           const std::function<void(CNetOutStream&)>& write)
{
    if (ids.empty())
        return;
    CClientPacket* packet = BeginPacket(family);
    if (!packet)
        return;
    try {
        write(packet->BeginWrite());
        packet->EndWrite();
        // m_ids is cleared first so that ids from an earlier send are not added to this one.
        m_ids.clear();
        for (uint16_t id : ids)
            AddId(id);
        SendIds(*packet);
    } catch (const mtStreamOutputException&) {
        // A body that overflows the stream still has its write closed, nothing goes out, and the
        // packet is finished either way.
        packet->EndWrite();
    }
    FinishPacket(packet);
}

/*
 * Sends a body that a family writes itself to the party, in a stack packet. Its capacity is the
 * link's largest client message less the packet header, using a default NetConfig when none is
 * accepted.
 */
#include "net/messages/PartyBody.h"

#include "net/link/NetConfig.h"
#include "net/link/Packet.h"
#include "net/messages/MessageHub.h"

uint32_t MaxClientBody()
{
    const NetConfig* config = AcceptedNetConfig();
    const uint32_t message = config ? config->clientMaxMessage : NetConfig {}.clientMaxMessage;
    // The link serialises the client id and the family in front of the body.
    const uint32_t header = CClientPacket {}.HeaderSize();
    // A header at least as large as the message leaves 0, not an unsigned wrap-around.
    return message > header ? message - header : 0;
}

bool SendBodyToParty(CMessageHub& hub, uint16_t family, const std::function<void(CNetOutStream&)>& write)
{
    CClientPacket packet;
    if (!packet.SetBodyCapacity(MaxClientBody()))
        return false;
    packet.m_family = family;
    try {
        write(packet.BeginWrite());
        packet.EndWrite();
    } catch (const mtStreamOutputException&) {
        packet.EndWrite();
        // An overflowing body is dropped and false is returned; the party gets nothing.
        return false;
    }
    hub.SendToParty(packet);
    return true;
}

// The send operations and the recipient selectors of the message hub.
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

// This returns null without a pool or with an empty pool, so every send operation then does
// nothing.
CClientPacket* CMessageHub::BeginPacket(uint16_t family)
{
    CPacketPool* pool = m_network.PacketPool();
    if (!pool)
        return nullptr;
    auto* packet = static_cast<CClientPacket*>(pool->Get());
    if (!packet)
        return nullptr;
    // Every packet built here carries client id 0xFFFF.
    packet->m_clientId = 0xFFFF;
    packet->m_family = family;
    packet->BeginWrite();
    return packet;
}

void CMessageHub::FinishPacket(CClientPacket* packet)
{
    // This is reached only after BeginPacket obtained the packet from this same pool.
    m_network.PacketPool()->Release(packet);
}

void CMessageHub::AddId(uint16_t clientId)
{
    // Ids past m_capacity are dropped silently; with capacity 0, nothing is ever sent.
    if (m_ids.size() < m_capacity)
        m_ids.push_back(clientId);
}

void CMessageHub::AddPartyIds(uint16_t excluded)
{
    // The party is the active players plus the viewer in slot state 3, each skipped if its id
    // equals excluded.
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ActivePlayer(slot);
        if (player && player->clientId != excluded)
            AddId(player->clientId);
    }
    HubMember* viewer = m_game.Viewer();
    if (viewer && m_game.ViewerSlotState() == 3 && viewer->clientId != excluded)
        AddId(viewer->clientId);
}

void CMessageHub::SendIds(CClientPacket& packet)
{
    // An empty recipient list makes no network call.
    if (!m_ids.empty())
        m_network.SendToClients(m_ids.data(), static_cast<uint16_t>(m_ids.size()), packet);
}

void CMessageHub::SendToParty(CClientPacket& packet)
{
    m_ids.clear();
    AddPartyIds(0xFFFF);
    SendIds(packet);
}

void CMessageHub::SendToConnected(CClientPacket& packet)
{
    m_ids.clear();
    // The viewer is added whatever its slot state, unlike in AddPartyIds.
    for (int32_t slot = 0; slot < 3; ++slot)
        if (HubMember* player = m_game.ConnectedPlayer(slot))
            AddId(player->clientId);
    if (HubMember* viewer = m_game.Viewer())
        AddId(viewer->clientId);
    SendIds(packet);
}

void CMessageHub::SendToOthers(uint16_t excluded, CClientPacket& packet)
{
    m_ids.clear();
    AddPartyIds(excluded);
    SendIds(packet);
}

std::vector<uint16_t> CMessageHub::PartyIds(uint16_t excluded)
{
    // m_ids is shared scratch that every selector rebuilds, so the list is returned as a copy and
    // selectors must not be nested.
    m_ids.clear();
    AddPartyIds(excluded);
    return m_ids;
}

void CMessageHub::SendToClient(uint16_t clientId, CClientPacket& packet)
{
    m_ids.clear();
    AddId(clientId);
    SendIds(packet);
}

// Each operation writes the code and its values; a body that does not fit the packet throws
// before anything is sent, and the packet goes back to the pool either way.
namespace {

template <typename Write, typename Send>
void SendWith(CClientPacket* packet, Write write, Send send)
{
    // The body is written into the packet's stream. If it overflows with mtStreamOutputException,
    // the stream is still closed and the send is skipped.
    try {
        write(packet->BeginWrite());
        packet->EndWrite();
        send(*packet);
    } catch (const mtStreamOutputException&) {
        packet->EndWrite();
    }
}

} // namespace

// The macro declares a local named packet and returns from the enclosing void function when none
// is available, so it must form a whole method body.
#define VELDRAN_SEND(family, writeBody, sendCall)                                                           \
    CClientPacket* packet = BeginPacket(family);                                                            \
    if (!packet)                                                                                            \
        return;                                                                                             \
    SendWith(packet, [&](CNetOutStream& out) { writeBody; }, [&](CClientPacket& p) { sendCall; });          \
    FinishPacket(packet);

void CMessageHub::BroadcastCode(uint16_t family, int16_t code)
{
    VELDRAN_SEND(family, out.WriteI16(code), SendToParty(p))
}

void CMessageHub::BroadcastCodeByte(uint16_t family, int16_t code, int8_t value)
{
    VELDRAN_SEND(family, out.WriteI16(code).WriteI8(value), SendToParty(p))
}

void CMessageHub::BroadcastCodeShort(uint16_t family, int16_t code, int16_t value)
{
    VELDRAN_SEND(family, out.WriteI16(code).WriteI16(value), SendToParty(p))
}

void CMessageHub::BroadcastIdValues(uint16_t family, int16_t code, const std::vector<IdValue>& values)
{
    // The count and each id are written as one byte each, and each value as four bytes. Example:
    // two entries give 2 + 1 + 2 × 5 = 13 body bytes.
    VELDRAN_SEND(family,
        {
            out.WriteI16(code).WriteI8(static_cast<int8_t>(values.size()));
            for (const IdValue& entry : values)
                out.WriteI8(static_cast<int8_t>(entry.id)).WriteI32(entry.value);
        },
        SendToParty(p))
}

void CMessageHub::SendCodeToOthers(uint16_t family, int16_t code, uint16_t excluded)
{
    VELDRAN_SEND(family, out.WriteI16(code), SendToOthers(excluded, p))
}

void CMessageHub::SendCodeByteToOthers(uint16_t family, int16_t code, int8_t value, uint16_t excluded)
{
    VELDRAN_SEND(family, out.WriteI16(code).WriteI8(value), SendToOthers(excluded, p))
}

void CMessageHub::SendFamilyTo(uint16_t family, uint16_t client)
{
    // This sends the family alone with an empty body.
    VELDRAN_SEND(family, (void)out, SendToClient(client, p))
}

void CMessageHub::SendCodeTo(uint16_t family, int16_t code, uint16_t client)
{
    VELDRAN_SEND(family, out.WriteI16(code), SendToClient(client, p))
}

void CMessageHub::SendCodeByteTo(uint16_t family, int16_t code, int8_t value, uint16_t client)
{
    VELDRAN_SEND(family, out.WriteI16(code).WriteI8(value), SendToClient(client, p))
}

void CMessageHub::SendCodeShortTo(uint16_t family, int16_t code, int16_t value, uint16_t client)
{
    VELDRAN_SEND(family, out.WriteI16(code).WriteI16(value), SendToClient(client, p))
}

void CMessageHub::PingClients()
{
    CClientPacket* packet = BeginPacket(MSG_AD_KEEP_ALIVE);
    if (!packet)
        return;
    SendWith(
        packet, [](CNetOutStream& out) { out.WriteI16(kCodeProbe); },
        [this](CClientPacket& p) {
            m_ids.clear();
            AddPartyIds(0xFFFF);
            HubMember* viewer = m_game.Viewer();
            // A viewer in state 3 is already in the party list, so the viewer receives the probe
            // once in either case.
            if (viewer && m_game.ViewerSlotState() != 3)
                AddId(viewer->clientId);
            SendIds(p);
        });
    FinishPacket(packet);
}

#undef VELDRAN_SEND

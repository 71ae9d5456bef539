// Direct messages between two players (467) and their replies (468). A message that waits for its
// reply holds a trade lock {receiver, sender}, which keeps the party from moving on meanwhile.
#include <cstring>
#include <string>

#include "data/NGWordList.h"
#include "game/flow/ClientManager.h"
#include "game/trade/TradeTable.h"
#include "net/link/Packet.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

// This block is copied from the request to the relay byte for byte.
constexpr size_t kDirectBlockBytes = 10;

// Reads a length byte (0 to 255) and then that many bytes; a length of 0 gives an empty string.
std::string ReadText(CNetInStream& in)
{
    uint8_t length = 0;
    in.ReadU8(length);
    std::string text(length, '\0');
    pctl::ReadBlock(in, reinterpret_cast<uint8_t*>(text.data()), length);
    return text;
}

void WriteText(CNetOutStream& out, const std::string& text)
{
    out.WriteU8(static_cast<uint8_t>(text.size()));
    pctl::WriteBlock(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The fields are relayed in their received order, and only the two texts are changed, by masking.
struct DirectMessage {
    uint8_t sender = 0;
    uint8_t receiver = 0;
    uint32_t value = 0;
    uint8_t block[kDirectBlockBytes] = {};
    std::string text1, text2;
    uint8_t a = 0, b = 0, c = 0, d = 0;
    uint16_t e = 0;
};

} // namespace

// The whole message is read before any check. The receiver must be an active player, or the sender
// gets reply result 0. Otherwise a {receiver, sender} lock is added and the masked message is
// passed on to the receiver.
void CPlayerControlHandler::OnDirectMessage(CClientPacket& packet, uint16_t clientId)
{
    DirectMessage m;
    CNetInStream& in = packet.BeginRead();
    in.ReadU8(m.sender).ReadU8(m.receiver).ReadU32(m.value);
    pctl::ReadBlock(in, m.block, kDirectBlockBytes);
    m.text1 = ReadText(in);
    m.text2 = ReadText(in);
    in.ReadU8(m.a).ReadU8(m.b).ReadU8(m.c).ReadU8(m.d).ReadU16(m.e);
    packet.EndRead();
    // A message in another player's name is not taken.
    if (m.sender != static_cast<uint8_t>(clientId & 0xFF))
        return;
    if (!GetClientManager().FindActivePlayer(m.receiver)) {
        SendDirectMessageReply(m.sender, 0);
        return;
    }
    // The lock is keyed receiver first, so the receiver's reply, checked as {its own key, named
    // sender}, matches it.
    GetTradeTable().AddLock(TradeLock { m.receiver, m.sender });
    m.text1 = GetNGWordList().Mask(m.text1.c_str());
    m.text2 = GetNGWordList().Mask(m.text2.c_str());
    pctl::SendToClient(m.receiver, kPcDirectMessage, [&](CNetOutStream& out) {
        out.WriteU8(m.sender).WriteU8(m.receiver).WriteU32(m.value);
        pctl::WriteBlock(out, m.block, kDirectBlockBytes);
        WriteText(out, m.text1);
        WriteText(out, m.text2);
        out.WriteU8(m.a).WriteU8(m.b).WriteU8(m.c).WriteU8(m.d).WriteU16(m.e);
    });
}

// The first byte names the player that sent the original message. The reply packet is passed on to
// that player unchanged, and only then is the matching lock removed.
void CPlayerControlHandler::OnDirectMessageReply(CClientPacket& packet, uint16_t clientId)
{
    uint8_t first = 0;
    packet.BeginRead().ReadU8(first);
    packet.EndRead();
    // Only an answer to a message this player was sent, and only to a player still here.
    TradeLock lock { static_cast<uint8_t>(clientId & 0xFF), first };
    CTradeTable& table = GetTradeTable();
    if (!table.HasLock(lock) || !GetClientManager().FindActivePlayer(first))
        return;
    if (g_pMessageHub)
        g_pMessageHub->SendToClient(first, packet);
    table.RemoveLocks(lock);
}

void CPlayerControlHandler::SendDirectMessageReply(uint8_t key, uint8_t result)
{
    // Sends to the player named by key, carrying that key and the result.
    pctl::SendToClient(key, kPcDirectReply, [&](CNetOutStream& out) { out.WriteU8(key).WriteU8(result); });
}

/*
 * Handles the item family from clients. Dispatch reads the code and looks it up in a fixed table
 * of three handlers; any other code is dropped silently. Each handler reads its body, acts only
 * for a sender that is an active player, applies the change to that player or its unit, and relays
 * the packet to the other clients. The one exception is an item use whose code is
 * kEventClearingItem: if its target is missing or already has an event kind, it is refused back to
 * the sender, and if it succeeds it goes to the whole party.
 */
#include "net/messages/ItemFamily.h"

#include <utility>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillRules.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

CItemHandler* g_pItemHandler = nullptr;

namespace {

// The item the value names exists: a category 0-14 and an index below its record count.
bool IsKnownItem(uint32_t value)
{
    // Example: 0x00030012 gives category 3 and index 18; it is known if 3 is within kLastCategory
    // and category 3 has more than 18 records.
    int32_t category = static_cast<int32_t>((value >> 16) & 0xFF);
    int32_t index = static_cast<int32_t>(value & 0xFFFF);
    return category <= CItemHandler::kLastCategory && index < GetItemRecordCount(category);
}

CPlayer* SenderPlayer(uint16_t sender)
{
    return GetClientManager().FindActivePlayer(sender);
}

void RelayToOthers(CClientPacket& packet, uint16_t sender)
{
    if (g_pMessageHub)
        g_pMessageHub->SendToOthers(sender, packet);
}

} // namespace

CItemHandler::CItemHandler()
    : CFamilyHandler(MSG_AD_ITEM, nullptr)
{
    g_pItemHandler = this;
}

CItemHandler::~CItemHandler()
{
    if (g_pItemHandler == this)
        g_pItemHandler = nullptr;
}

void CItemHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    using Handler = void (CItemHandler::*)(CClientPacket&, uint16_t);
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kItemGain, &CItemHandler::OnItemGain },
        { kItemUse, &CItemHandler::OnItemUse },
        { kItemConsume, &CItemHandler::OnItemConsume },
    };
    // The three entries are scanned in order; an unlisted code returns without a log.
    for (const auto& [handled, handler] : kHandlers)
        if (handled == code) {
            (this->*handler)(packet, clientId);
            return;
        }
}

void CItemHandler::SendItemRefused(uint8_t userType, uint8_t userId, uint32_t code, uint16_t receiver)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_ITEM, { receiver }, [&](CNetOutStream& out) {
            // The reply echoes the user's type, id and the item code, so the client can match it
            // to its request.
            out.WriteI16(kItemRefused).WriteU8(userType).WriteU8(userId).WriteU32(code);
        });
}

void CItemHandler::OnItemGain(CClientPacket& packet, uint16_t sender)
{
    // The leading byte is read only to step past it.
    uint8_t unused = 0;
    uint32_t value = 0;
    packet.BeginRead().ReadU8(unused).ReadU32(value);
    packet.EndRead();
    CPlayer* player = SenderPlayer(sender);
    // An item no table holds is refused: the store would index past its records.
    if (player == nullptr || !IsKnownItem(value))
        return;
    // The index and category are kept and bit 24 is set, while the sender's top byte is dropped:
    // 0x7F030012 becomes 0x01030012.
    player->AddItem((value & 0xFFFF) | (value & 0xFF0000) | (1u << 24));
    RelayToOthers(packet, sender);
}

void CItemHandler::OnItemUse(CClientPacket& packet, uint16_t sender)
{
    uint8_t userType = 0, userId = 0, targetType = 0, targetId = 0;
    uint32_t code = 0;
    packet.BeginRead().ReadU8(userType).ReadU8(userId).ReadU8(targetType).ReadU8(targetId).ReadU32(code);
    packet.EndRead();
    CPlayer* player = SenderPlayer(sender);
    CUnit* user = FindUnitByTargetType(userId, userType);
    // Only the sender's own unit uses its items.
    if (player == nullptr || user == nullptr || user != player->unit)
        return;
    // The target may be null. Only the clearing code checks it; every other code passes it to
    // ApplyItemEffect as found.
    CUnit* target = FindUnitByTargetType(targetId, targetType);
    if (code == kEventClearingItem) {
        if (target == nullptr || target->lastEvent.kind != 0) {
            SendItemRefused(userType, userId, code, sender);
            return;
        }
        ApplyItemEffect(user, target, static_cast<int32_t>(code));
        // A successful clearing use goes through SendToParty, while the other codes are relayed to
        // the others only.
        if (g_pMessageHub)
            g_pMessageHub->SendToParty(packet);
        return;
    }
    ApplyItemEffect(user, target, static_cast<int32_t>(code));
    RelayToOthers(packet, sender);
}

void CItemHandler::OnItemConsume(CClientPacket& packet, uint16_t sender)
{
    uint8_t unused = 0;
    uint32_t value = 0;
    packet.BeginRead().ReadU8(unused).ReadU32(value);
    packet.EndRead();
    CPlayer* player = SenderPlayer(sender);
    // A sender without an active player changes nothing, and nothing is relayed.
    if (player == nullptr)
        return;
    player->ConsumeItem(value);
    RelayToOthers(packet, sender);
}

#include "net/messages/AffectFamily.h"

#include <vector>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "net/link/Packet.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

CAffectHandler* g_pAffectHandler = nullptr;

namespace {

// "アフェクトパケット受信(%d)" in code page 932.
constexpr const char* kAffectReceivedLine
    = "\x83\x41\x83\x74\x83\x46\x83\x4e\x83\x67\x83\x70\x83\x50\x83\x62\x83\x67\x8e\xf3\x90\x4d(%d)";

constexpr int32_t kTargetPlayer = 1;

} // namespace

CAffectHandler::CAffectHandler()
    : CFamilyHandler(MSG_AD_AFFECT, "MsgADAffect")
{
    g_pAffectHandler = this;
}

CAffectHandler::~CAffectHandler()
{
    if (g_pAffectHandler == this)
        g_pAffectHandler = nullptr;
}

void CAffectHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    OnAffect(packet, clientId);
}

void CAffectHandler::OnAffect(CClientPacket& packet, uint16_t clientId)
{
    CNetInStream& in = packet.BeginRead();
    int16_t code = 0;
    in.ReadI16(code);
    if (code != kAffectReport) {
        packet.EndRead();
        LogUndefinedCode(clientId);
        return;
    }
    int8_t count = 0;
    in.ReadI8(count);
    // The whole list is read before any effect applies: a list longer than the body is refused.
    if (count < 0 || in.Remaining() < static_cast<uint32_t>(count) * kAffectEntryBytes)
        throw mtStreamInputException(kStreamI8, in.Position());
    std::vector<AffectEntry> entries(static_cast<size_t>(count));
    for (AffectEntry& e : entries) {
        in.ReadU8(e.sourceId).ReadI8(e.sourceType).ReadU8(e.targetId).ReadI8(e.targetType);
        in.ReadU16(e.kind).ReadU16(e.values[0]).ReadU16(e.values[1]).ReadU16(e.values[2]);
    }
    packet.EndRead();
    if (!GetClientManager().FindActivePlayer(clientId)) {
        LogRefusedRequest(MSG_AD_AFFECT, code, clientId);
        return;
    }
    for (const AffectEntry& e : entries) {
        // A client speaks only for its own player.
        const bool othersPlayer
            = e.sourceType == kTargetPlayer && e.sourceId != static_cast<uint8_t>(clientId);
        if (othersPlayer) {
            LogRefusedRequest(MSG_AD_AFFECT, code, clientId);
            continue;
        }
        // A unit the host no longer has (or never had) takes nothing here, but the players' own
        // copies of it still hear of the effect. Without its source an effect has nothing to act
        // from: the event handlers read the source.
        CUnit* source = FindUnitByTargetType(e.sourceId, e.sourceType);
        CUnit* target = FindUnitByTargetType(e.targetId, e.targetType);
        if (source && target)
            target->ApplyEvent(source, static_cast<int16_t>(e.kind), static_cast<int16_t>(e.values[0]),
                static_cast<int16_t>(e.values[1]), static_cast<int16_t>(e.values[2]));
        Relay(e);
    }
    HubLogPrintf(kAffectReceivedLine, static_cast<int>(count));
}

void CAffectHandler::Relay(const AffectEntry& e)
{
    if (!g_pMessageHub)
        return;
    CClientManager& clients = GetClientManager();
    std::vector<uint16_t> ids;
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
        if (CPlayer* player = clients.GetActivePlayerBySlot(slot))
            ids.push_back(player->member.clientId);
    g_pMessageHub->SendBody(MSG_AD_AFFECT, ids, [&](CNetOutStream& out) {
        out.WriteI16(kAffectRelay).WriteI8(1);
        out.WriteU8(e.sourceId).WriteI8(e.sourceType).WriteU8(e.targetId).WriteI8(e.targetType);
        out.WriteU16(e.kind).WriteU16(e.values[0]).WriteU16(e.values[1]).WriteU16(e.values[2]);
    });
}

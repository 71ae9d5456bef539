// The player-control reports that touch the party: equipment, the party pause, warps, the status
// report, the attack target and the plain relay.
#include <algorithm>

#include "game/actors/ActorManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/PartyRules.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/skills/SkillRules.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/PlayerControlWire.h"

namespace {

constexpr uint8_t kPauseBit = 0x01;

uint8_t KeyOf(uint16_t clientId)
{
    return static_cast<uint8_t>(clientId & 0xFF);
}

// A placed object's event is under way: a pause now would freeze it half done.
bool PlacedObjectEventPending()
{
    const CActorManager& actors = g_pActorManager ? *g_pActorManager : TheActorManager();
    for (const CActor* a = actors.PlacedObjects().head; a != nullptr; a = a->listNext)
        if ((a->flags & CActor::kFlagEventPending) != 0)
            return true;
    return false;
}

void AnswerPause(uint16_t clientId, int8_t accepted)
{
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendCodeByteTo(MSG_AD_PLAYER_CONTROL, kPcPauseAnswer, accepted, clientId);
}

} // namespace

void CPlayerControlHandler::OnEquip(CClientPacket& packet, uint16_t clientId)
{
    uint8_t key = 0, slot = 0;
    uint32_t item = 0;
    packet.BeginRead().ReadU8(key).ReadU8(slot).ReadU32(item);
    packet.EndRead();
    // The item's own category names the equipment word; the slot goes only to the viewer.
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    // Only the player may change its own equipment.
    if (!player || key != KeyOf(clientId))
        return;
    bool done = false;
    if (clients.partyFamily == -1 && g_pCharacterStore) {
        int category = static_cast<int>((item >> 16) & 0xFF);
        int index = static_cast<int16_t>(item & 0xFFFF);
        done = g_pCharacterStore->Equip(player->slotIndex, category, index);
    }
    if (!done) {
        SendEquipResult(key, 0);
        return;
    }
    pctl::RelayToOthers(packet, clientId);
    SendEquipResult(key, 1);
    pctl::QueueViewerNotice(kPcEquip, key,
                            { key, slot, static_cast<uint8_t>(item >> 24), static_cast<uint8_t>(item >> 16),
                              static_cast<uint8_t>(item >> 8), static_cast<uint8_t>(item) });
    // The party's shared skills follow what its members wear: the list (406) goes out after the
    // relay and the result, and a gathering whose skill left the list ends.
    OnPartyEquipmentChanged();
}

void CPlayerControlHandler::OnPauseBegin(CClientPacket& packet, uint16_t clientId)
{
    uint8_t first = 0, pause = 0;
    packet.BeginRead().ReadU8(first).ReadU8(pause);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    if (!player)
        return;
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    if (clients.partyFamily != -1 || modes.battleState != 0 || PlacedObjectEventPending()) {
        AnswerPause(clientId, 0);
        return;
    }
    pctl::RelayToOthers(packet, clientId);
    if (clients.CountPlayersAtSyncCode(kPauseSyncCode) == 0) {
        BroadcastPauseState(0);
        clients.pauseFlag = 1;
    }
    AnswerPause(clientId, 1);
    clients.SetPlayerSyncCode(kPauseSyncCode, clientId);
    player->pauseByte = pause;
    // The enemies' timed reports start again once the pause is over.
    (g_pActorManager ? *g_pActorManager : TheActorManager()).SetAllEnemiesWord(0);
    modes.pauseBits |= kPauseBit;
    pctl::QueueViewerNotice(kPcPauseBegin, KeyOf(clientId), { first, pause });
}

void CPlayerControlHandler::OnPauseEnd(CClientPacket& packet, uint16_t clientId)
{
    uint8_t unused = 0;
    packet.BeginRead().ReadU8(unused);
    packet.EndRead();
    if (!GetClientManager().FindActivePlayer(clientId))
        return;
    pctl::RelayToOthers(packet, clientId);
    EndPause(clientId, unused);
}

// The party's pause lasts while any active player stands at the pause code; a join's step end
// clears every sync code, and the per-frame party check then ends the pause for everyone.
void CPlayerControlHandler::EndPause(uint16_t clientId, uint8_t noticeByte)
{
    CClientManager& clients = GetClientManager();
    clients.SetPlayerSyncCode(-1, clientId);
    if (CPlayer* player = clients.FindActivePlayer(clientId))
        player->pauseByte = 255;
    pctl::QueueViewerNotice(kPcPauseEnd, KeyOf(clientId), { noticeByte });
    if (clients.CountPlayersAtSyncCode(kPauseSyncCode) != 0)
        return;
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    modes.pauseBits &= static_cast<uint8_t>(~kPauseBit);
    BroadcastPauseState(1);
    clients.pauseFlag = 0;
}

// The leaver's pause goes with it; the party's pause, when no other player stands at the pause
// code, ends at the next frame's party check.
void CPlayerControlHandler::EndPauseOfLeaver(uint16_t clientId)
{
    const CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    if (!player || player->member.syncCode != kPauseSyncCode)
        return;
    const uint8_t key = KeyOf(clientId);
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendCodeByteToOthers(MSG_AD_PLAYER_CONTROL, kPcPauseEnd, static_cast<int8_t>(key), clientId);
    // A viewer that was listed the leaver as paused hears its pause end.
    pctl::QueueViewerNotice(kPcPauseEnd, key, { key });
}

void CPlayerControlHandler::ForgetClient(uint16_t clientId)
{
    const uint8_t key = KeyOf(clientId);
    std::erase_if(m_hitPairs, [&](const HitPair& pair) { return pair.hit == key || pair.hitter == key; });
    pctl::DropViewerNotices(key);
}

void CPlayerControlHandler::OnWarp(CClientPacket& packet, uint16_t clientId)
{
    uint8_t unused = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f, heading = 0.0f;
    int32_t unusedWord = 0;
    packet.BeginRead().ReadU8(unused).ReadF32(x).ReadF32(y).ReadF32(z).ReadF32(heading).ReadI32(unusedWord);
    packet.EndRead();
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    if (!player)
        return;
    CPlayerUnit& unit = player->combatUnit;
    unit.position[0] = x;
    unit.position[1] = y;
    unit.position[2] = z;
    unit.heading = heading;
    pctl::RelayToOthers(packet, clientId);
}

void CPlayerControlHandler::OnRelay405(CClientPacket& packet, uint16_t clientId)
{
    if (GetClientManager().FindActivePlayer(clientId))
        pctl::RelayToOthers(packet, clientId);
}

void CPlayerControlHandler::OnStatusReport(CClientPacket& packet, uint16_t clientId)
{
    int16_t unused = 0;
    uint16_t hp = 0, sp = 0;
    uint8_t flags[8];
    CNetInStream& in = packet.BeginRead();
    in.ReadI16(unused).ReadU16(hp).ReadU16(sp);
    pctl::ReadBlock(in, flags, sizeof flags);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayerOrViewer(clientId);
    if (!player)
        return;
    if (static_cast<int16_t>(hp) > 0)
        player->SetHp(static_cast<int16_t>(hp));
    player->SetSp(static_cast<int16_t>(sp));
    pctl::RelayToOthers(packet, clientId);
    if (clients.FindActivePlayer(clientId) != player)
        return;
    pctl::StoreReportedFlags(player->combatUnit, flags);
}

void CPlayerControlHandler::OnAttackTarget(CClientPacket& packet, uint16_t clientId)
{
    uint8_t id = 0;
    packet.BeginRead().ReadU8(id);
    packet.EndRead();
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    CUnit* target = FindRegisteredUnit(kUnitKindEnemiesAndBoss, id);
    if (player && target)
        target->AddAttacker(&player->combatUnit);
}

/*
 * Applies the enemy-control messages sent by clients to enemies of the actor manager. Dispatch
 * reads the leading code and routes it to one handler. Defeat reports record which party slot saw
 * each enemy fall, and they zero HP and SP once every occupied slot has reported. Vanish reports
 * mark enemies gone and, in the relayed form, pass the packet on to the other clients. Target
 * queries clear an enemy's report flags and queue its target, or its bare id, in the entry task
 * for the next flush. The handler publishes itself in g_pEnemyControlHandler for the senders.
 */
#include "net/messages/EnemyControlFamily.h"

#include "game/actors/ActorManager.h"
#include "game/enemies/Enemy.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/Player.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillFreeze.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "net/link/Packet.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

CEnemyControlHandler* g_pEnemyControlHandler = nullptr;

namespace {

// The u8 count and its ids, all read before anything applies: a count beyond the body is refused.
std::vector<uint8_t> ReadIdList(CClientPacket& packet)
{
    // Each handler opens the body again for its own fields after Dispatch has read the code.
    CNetInStream& in = packet.BeginRead();
    uint8_t count = 0;
    in.ReadU8(count);
    // The count is checked against the bytes left before the vector is sized: a count of 5 with 3
    // bytes left throws instead of allocating.
    if (in.Remaining() < count)
        throw mtStreamInputException(kStreamU8, in.Position());
    std::vector<uint8_t> ids(count);
    for (uint8_t& id : ids)
        in.ReadU8(id);
    packet.EndRead();
    return ids;
}

// The seen-table slot of the sender: 0-2 an active player, 3 the viewer in the game; -1 otherwise.
int32_t ReporterSlot(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    int32_t index = -1;
    // Active players come first; FindActivePlayer fills index with their slot.
    if (clients.FindActivePlayer(clientId, &index))
        return index;
    if (clients.ViewerSlot().InGame() && clients.ViewerSlot().IsViewer(clientId))
        return CClientManager::kViewerSlotIndex;
    return -1;
}

bool EverySlotReported(const CEnemy& enemy)
{
    CClientManager& clients = GetClientManager();
    // A slot with no active player is skipped, so an empty seat never blocks completion.
    for (int32_t slot = 0; slot <= CClientManager::kViewerSlotIndex; ++slot)
        if (clients.GetActivePlayerBySlot(slot) && enemy.seen[slot] != CEnemy::kSeenReported)
            return false;
    return true;
}

} // namespace

CEnemy* FindControlledEnemy(int32_t id)
{
    // When the global manager is not set, the lookup falls back to TheActorManager().
    CActorManager& manager = g_pActorManager ? *g_pActorManager : TheActorManager();
    // dynamic_cast yields null when the actor with that id is not a CEnemy.
    return dynamic_cast<CEnemy*>(manager.FindEnemyById(id));
}

bool IsEnemyGone(int32_t id)
{
    const CEnemy* enemy = FindControlledEnemy(id);
    // A missing enemy counts as gone, so the senders leave it out.
    return !enemy || enemy->state == CEnemy::kStateGone;
}

CEnemyControlHandler::CEnemyControlHandler()
    : CFamilyHandler(MSG_AD_ENEMY_CONTROL, "MSG_AD_ENEMY_CONTROL")
{
    g_pEnemyControlHandler = this;
}

CEnemyControlHandler::~CEnemyControlHandler()
{
    // The global is cleared only if it still points here, so a newer handler's registration
    // survives.
    if (g_pEnemyControlHandler == this)
        g_pEnemyControlHandler = nullptr;
}

void CEnemyControlHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    switch (code) {
    case kEcDefeatReport:
        OnDefeatReport(packet, clientId);
        break;
    case kEcVanishReport:
        OnVanishReport(packet, clientId, true);
        break;
    case kEcVanishQuiet:
        OnVanishReport(packet, clientId, false);
        break;
    case kEcTargetQuery:
        OnTargetQuery(packet, clientId);
        break;
    case kEoEnemyTypeRequest:
        OnEnemyTypeRequest(clientId);
        break;
    default:
        // Unknown codes are logged and otherwise ignored.
        LogUndefinedCode(clientId);
        break;
    }
}

void CEnemyControlHandler::OnDefeatReport(CClientPacket& packet, uint16_t clientId)
{
    const int16_t code = kEcDefeatReport;
    // The id list is read before the sender is checked, so a short body throws even from a refused
    // client.
    const std::vector<uint8_t> ids = ReadIdList(packet);
    const int32_t slot = ReporterSlot(clientId);
    if (slot < 0) {
        LogRefusedRequest(MSG_AD_ENEMY_CONTROL, code, clientId);
        return;
    }
    CClientManager& clients = GetClientManager();
    // This is true only for the active-player slots below kSlots; only those reports can credit
    // the party with the kill.
    const bool player = slot < CClientManager::kSlots;
    for (uint8_t id : ids) {
        CEnemy* enemy = FindControlledEnemy(id);
        if (!enemy)
            continue;
        // The notice bit is set before the state check, so an enemy that is already leaving is
        // still flagged.
        enemy->noticeBits |= kNoticeEnemyControl;
        if (enemy->state >= 1 && enemy->state <= 4)
            continue; // already on its way out
        enemy->SetHold(true);
        enemy->seen[slot] = CEnemy::kSeenReported;
        // Only when every party member saw it fall does the server finish it.
        if (EverySlotReported(*enemy)) {
            // With two active members, the first report marks only its own slot; the second
            // completes the table, and only then are HP and SP zeroed.
            enemy->hp = 0;
            enemy->sp = 0;
        }
        // During a party skill the whole party shares the enemy's EXP.
        if (player && IsPartySkillFreezeOn())
            for (int32_t i = 0; i < CClientManager::kSlots; ++i)
                if (CPlayer* member = clients.GetActivePlayerBySlot(i); member && member->unit)
                    enemy->AddAttacker(member->unit);
    }
}

void CEnemyControlHandler::OnVanishReport(CClientPacket& packet, uint16_t clientId, bool relay)
{
    const int16_t code = relay ? kEcVanishReport : kEcVanishQuiet;
    const std::vector<uint8_t> ids = ReadIdList(packet);
    // Only active players may report a vanish; unlike defeat reports, the viewer is refused.
    if (!GetClientManager().FindActivePlayer(clientId)) {
        LogRefusedRequest(MSG_AD_ENEMY_CONTROL, code, clientId);
        return;
    }
    for (uint8_t id : ids)
        if (CEnemy* enemy = FindControlledEnemy(id))
            enemy->state = CEnemy::kStateGone;
    if (relay && g_pMessageHub)
        g_pMessageHub->SendToOthers(clientId, packet);
}

void CEnemyControlHandler::OnEnemyTypeRequest(uint16_t clientId)
{
    // Here both connected clients and the viewer are accepted.
    if (!GetClientManager().FindConnectedOrViewer(clientId)) {
        LogRefusedRequest(MSG_AD_ENEMY_CONTROL, kEoEnemyTypeRequest, clientId);
        return;
    }
    if (g_pEntryObjectHandler)
        g_pEntryObjectHandler->SendEnemyTypes(clientId);
}

void CEnemyControlHandler::OnTargetQuery(CClientPacket& packet, uint16_t clientId)
{
    (void)clientId;
    uint8_t id = 0;
    // This query carries one id and is not checked against its sender.
    packet.BeginRead().ReadU8(id);
    packet.EndRead();
    CEnemy* enemy = FindControlledEnemy(id);
    if (!enemy || !g_pTaskEntry)
        return;
    // Both report bits are cleared so the next flush treats the enemy as unreported.
    enemy->enemyFlags &= static_cast<uint16_t>(~(CEnemy::kTargetReported | CEnemy::kTargetLostReported));
    if (enemy->HasTarget() && IsLiveUnit(enemy->target)) {
        // A forgotten pair makes the next flush report the target again.
        enemy->reportedTargetKind = -1;
        enemy->reportedTargetId = -1;
        const int32_t type = KindToTargetType(enemy->target->Kind());
        // Player targets are named by their action-target id; other units are named by their id
        // byte.
        const uint8_t target = type == kTargetTypePlayer ? ActionTargetId(*enemy->target) : enemy->target->idByte;
        g_pTaskEntry->PutKeyedValue(id, static_cast<uint8_t>(type), target);
    } else {
        // With no live target, the enemy's id is queued in the entry task instead of a keyed
        // target pair.
        g_pTaskEntry->AddUniqueByte(id);
    }
}

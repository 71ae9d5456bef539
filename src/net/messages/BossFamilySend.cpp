// The boss family's messages from the server: the BOSS task's position and actions each frame and
// the info answer.
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "net/link/ByteStream.h"
#include "net/messages/BossFamily.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"

// Forwards the target list to the enemy-control family, which sends 527; nothing is sent when that
// handler is absent.
void CBossHandler::SendTargetList(const std::vector<EntryUnit>& units)
{
    if (g_pEnemyControlHandler)
        g_pEnemyControlHandler->SendTargetList(units);
}

void CBossHandler::SendBossPosition(const CTaskBoss& task, const BossMoveEntry& first)
{
    const CBoss* boss = task.boss.get();
    if (!boss || !g_pMessageHub)
        return;
    // WrapWorldPosition fills this four-float buffer, but only its first three values go on the
    // wire, followed by the boss's rotation[2].
    float at[4] = {};
    WrapWorldPosition(at, boss->position);
    SendBodyToParty(*g_pMessageHub, MSG_AD_BOSS, [&](CNetOutStream& out) {
        out.WriteI16(kBossPosition).WriteF32(at[0]).WriteF32(at[1]).WriteF32(at[2]).WriteF32(boss->rotation[2]);
        // The cast keeps only the low 16 bits of elapsedMs.
        out.WriteI16(static_cast<int16_t>(first.elapsedMs));
    });
}

void CBossHandler::SendBossAction(const CTaskBoss& task, const BossActionEntry& first)
{
    const CBoss* boss = task.boss.get();
    if (!boss || !g_pMessageHub)
        return;
    // Actions that carry targets go out with their record, so that every client replays the same
    // rolls; a plain action change is only named.
    const bool withRecord = boss->ReportsOwnRecord(first.action);
    const ActionRecord& record = first.record;
    // Clamps the count so that it matches the ids written below. A record claiming more than
    // kActionTargetMax targets sends only the first kActionTargetMax ids, and the reader stays
    // aligned.
    const uint8_t count = record.targetCount <= kActionTargetMax ? record.targetCount : kActionTargetMax;
    SendBodyToParty(*g_pMessageHub, MSG_AD_BOSS, [&](CNetOutStream& out) {
        out.WriteI16(kBossActionCode).WriteU8(static_cast<uint8_t>(first.bossId));
        out.WriteU8(static_cast<uint8_t>(first.action)).WriteU8(withRecord ? 1 : 0);
        // This return ends only the body. The message still goes out with the code, the boss id,
        // the action and a record flag of 0.
        if (!withRecord)
            return;
        out.WriteU16(record.skillId).WriteU8(record.targetType).WriteU8(count);
        for (uint8_t i = 0; i < count; ++i)
            out.WriteU8(record.targetIds[i]);
        out.WriteI32(static_cast<int32_t>(record.seed));
    });
}

void CBossHandler::SendBossInfo(uint16_t clientId)
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    // Answers only in area kind 1 on field kBossField; anywhere else the client gets no 505 at
    // all.
    if (!g_pMessageHub || mode.kind != 1 || mode.field != kBossField)
        return;
    const CBoss* boss = g_pTaskBoss ? g_pTaskBoss->boss.get() : nullptr;
    // Without the BOSS task or its boss, the id falls back to the last event unit id and the count
    // to kNoBossCount.
    const uint8_t id = boss ? boss->idByte : m_lastEventUnitId;
    const uint8_t count = boss ? static_cast<uint8_t>(boss->GetReportedStatus()) : kNoBossCount;
    // Sent to the asking client alone, unlike 488 and 489, which go to the party.
    g_pMessageHub->SendBody(MSG_AD_BOSS, { clientId }, [&](CNetOutStream& out) {
        out.WriteI16(kBossInfo).WriteU8(id).WriteU8(count);
    });
}

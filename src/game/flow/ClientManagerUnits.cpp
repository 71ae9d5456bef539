// The client manager's operations on the party's units: the town visit's reset, the counts of
// busy, idle and downed members, the defeat penalty and the look-ups of a member's unit.
#include "game/flow/ClientManager.h"
#include "game/skills/SkillTask.h"

#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/CombatRules.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

// Only this bit and kUnitFlagNoLoss are cleared by the town reset; the other flag bits are kept.
constexpr uint8_t kUnitFlagDown = 0x40;
constexpr uint8_t kUnitFlagNoLoss = 0x80;
// Players above level 2 lose a level; players at level 2 or below lose half their EXP instead.
constexpr int32_t kPenaltyLevelAbove = 2;

// States 0, 2 and 5 are a member still standing; any other state is down or busy.
bool IsStandingState(int16_t state)
{
    return state == 0 || state == 2 || state == 5;
}

// A member without a unit is skipped entirely, so its partySkillMark, noticeFlags and flagWord
// stay as they were.
void ResetMemberForTown(CPlayer& player)
{
    CPlayerUnit* unit = player.unit;
    if (unit == nullptr)
        return;
    if (CharacterRecord* record = unit->PlayerRecord()) {
        // The status is cleared only when the unit has a player record; HP and SP are restored
        // either way.
        unit->ClearPlayerStatus(*record);
    }
    unit->hp = unit->maxHp;
    unit->sp = unit->maxSp;
    unit->state = 0;
    unit->actionId = 0;
    unit->subAction = 0;
    unit->collider.Register();
    unit->stateCounter = 0;
    unit->fadeFactor = 0.0f;
    unit->flagByte = static_cast<uint8_t>(unit->flagByte & ~kUnitFlagDown);
    player.partySkillMark = 0;
    unit->linkId = 0xFF;
    unit->noticeBits = static_cast<uint8_t>(unit->noticeBits & ~0x01);
    player.noticeFlags = static_cast<uint16_t>(player.noticeFlags & ~0x01);
    player.flagWord = static_cast<uint16_t>(player.flagWord & ~0x01);
    unit->flagByte = static_cast<uint8_t>(unit->flagByte & ~kUnitFlagNoLoss);
}

} // namespace

// Every member is reset before any unit is registered again in the second loop.
void CClientManager::ResetPlayersForTown()
{
    for (CPlayer* player : m_active) {
        if (player != nullptr)
            ResetMemberForTown(*player);
    }
    partyGauge = 0;
    firstRequestTime = 0;
    // Without a skill task, only the manager's gauge and first request time are reset.
    if (CTaskSkill* task = GetSkillTask()) {
        task->SetPartySkillRunning(false);
        task->partySkillId = 0;
        task->lastResult = CTaskSkill::kNoResult;
    }
    for (CPlayer* player : m_active) {
        if (player != nullptr && player->unit != nullptr)
            RegisterUnit(player->unit);
    }
}

// A unit in state 2 or 5 counts as neither busy nor idle; a member without a unit is never
// counted.
int32_t CClientManager::CountBusyPlayers() const
{
    int32_t count = 0;
    for (CPlayer* player : m_active) {
        if (player != nullptr && player->unit != nullptr && !IsStandingState(player->unit->state))
            ++count;
    }
    return count;
}

int32_t CClientManager::CountIdlePlayers() const
{
    int32_t count = 0;
    for (CPlayer* player : m_active) {
        if (player != nullptr && player->unit != nullptr && player->unit->state == 0)
            ++count;
    }
    return count;
}

// With no active members, any stays false and the party does not count as down.
bool CClientManager::AreAllPlayersDown() const
{
    bool any = false;
    for (CPlayer* player : m_active) {
        if (player == nullptr)
            continue;
        // A member without a unit has not entered the fight and does not count as down.
        if (player->unit == nullptr || IsStandingState(player->unit->state))
            return false;
        any = true;
    }
    return any;
}

// For example, a level 3 record takes LevelDown and keeps its EXP. A level 2 record with 301 EXP
// drops to 150 by integer division, and only this branch sends the new stats.
void CClientManager::ApplyDefeatPenalty()
{
    for (CPlayer* player : m_active) {
        CPlayerUnit* unit = player != nullptr ? player->unit : nullptr;
        CharacterRecord* record = unit != nullptr ? unit->PlayerRecord() : nullptr;
        if (record == nullptr)
            continue;
        if (record->level > kPenaltyLevelAbove) {
            unit->LevelDown();
            continue;
        }
        record->exp = static_cast<int16_t>(record->exp / 2);
        if (g_pPlayerControlSender != nullptr)
            g_pPlayerControlSender->SendPlayerStats(unit->idByte, record->level, static_cast<uint16_t>(record->exp), LevelGains {});
    }
}

CUnit* CClientManager::FindNearestPlayerUnit(const float* point) const
{
    CUnit* best = nullptr;
    // A unit must be nearer than this start value to be chosen; on a tie, the earlier slot is
    // kept.
    float bestDistance = 999999.0f;
    for (CPlayer* player : m_active) {
        if (player == nullptr || player->unit == nullptr)
            continue;
        float d = player->unit->GetWrappedDistance(point);
        if (d < bestDistance) {
            best = player->unit;
            bestDistance = d;
        }
    }
    return best;
}

// Stops at the first active player even when that player has no unit, returning null rather than
// looking at later slots.
CUnit* CClientManager::GetFirstActivePlayerUnit() const
{
    for (CPlayer* player : m_active) {
        if (player != nullptr)
            return player->unit;
    }
    return nullptr;
}

void CClientManager::GetLeaderPosition(float out[4]) const
{
    const CUnit* unit = GetFirstActivePlayerUnit();
    for (int i = 0; i < 3; ++i)
        out[i] = unit != nullptr ? unit->position[i] : 0.0f;
    // The fourth component is 1 whether or not a unit was found.
    out[3] = 1.0f;
}

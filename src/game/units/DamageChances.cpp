// What follows a hit: the attacker's special chances (critical, heavy blow, the leeches), the
// defender's guard, and the bookkeeping of who hit whom.
#include <algorithm>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/GameRandom.h"
#include "game/units/PlayerUnit.h"

namespace damage {

namespace {

constexpr uint32_t kRollRange = 0x7FFFFFFF;
constexpr int32_t kCriticalGauge = 5;
constexpr int32_t kHeavyBlowGauge = 5;
constexpr int32_t kSpLeechGaugeCap = 25;
constexpr int32_t kHitGaugeCap = 33;
// Step skills hit with the whole party: every member shares the defeat.
constexpr int16_t kFirstStepSkill = 304;
constexpr int16_t kLastStepSkill = 339;

// A chance of 0 draws nothing; any other draws once and fires when the draw is at most the chance.
bool Fires(int16_t chance)
{
    if (chance == 0)
        return false;
    return static_cast<int32_t>(GameRandom(kRollRange) % 100) <= chance;
}

bool IsEnemyOrBoss(const CUnit& unit)
{
    return unit.IsEnemy() || unit.IsBoss();
}

int32_t Leech(int32_t damage, const CUnit& defender)
{
    return (std::min<int32_t>(damage, defender.hp) + 1) / 2;
}

} // namespace

int32_t ApplySpecialChances(CUnit& attacker, CUnit& defender, int32_t damage)
{
    const int16_t* chances = attacker.status.chances;
    if (Fires(chances[kChanceCritical])) {
        damage = Wrap32(int64_t { damage } * 2);
        AddPartySkillGauge(kCriticalGauge);
    }
    if (Fires(chances[kChanceHeavyBlow]) && !defender.IsBoss() && defender.TakesHeavyBlows()) {
        int32_t floor = defender.hp * 3 / 4;
        damage = std::max(damage, floor);
        if (IsEnemyOrBoss(attacker) && defender.IsPlayer())
            AddPartySkillGauge(kHeavyBlowGauge);
    }
    if (Fires(chances[kChanceHpLeech]))
        attacker.ApplyEvent(&defender, kEventRegenHp, EventValue(Leech(damage, defender)));
    if (Fires(chances[kChanceSpLeech])) {
        int32_t amount = std::min<int32_t>(Leech(damage, defender), defender.sp);
        attacker.ApplyEvent(&defender, kEventRegenSp, EventValue(amount));
        defender.ApplyEvent(&attacker, kEventSpLoss, EventValue(amount));
        // A defender without SP adds nothing rather than dividing by zero.
        if (defender.maxSp > 0)
            AddPartySkillGauge(std::min((amount * 25 / defender.maxSp + 1) / 25, kSpLeechGaugeCap));
    }
    if (Fires(defender.status.chances[kChanceGuard]))
        damage = 0;
    return damage;
}

void RecordHit(CUnit& attacker, CUnit& defender, int32_t damage)
{
    defender.lastAttacker = &attacker;
    if (attacker.IsPlayer() && attacker.actionId >= kFirstStepSkill && attacker.actionId <= kLastStepSkill) {
        const CClientManager& clients = GetClientManager();
        for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
            CPlayer* player = clients.GetActivePlayerBySlot(i);
            if (player != nullptr && player->unit != nullptr)
                defender.AddAttacker(player->unit);
        }
    }
    if (IsEnemyOrBoss(attacker) && defender.IsPlayer() && defender.maxHp > 0) {
        int32_t share = Wrap32(int64_t { damage } * 33) / defender.maxHp + 1;
        AddPartySkillGauge(std::min(share, kHitGaugeCap));
    }
}

} // namespace damage

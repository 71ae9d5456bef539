// The stagger gauge of enemies and the boss: every hit that is not turned aside by an immunity
// fills it, and a full gauge staggers the defender and starts its cooldown.
#include <algorithm>
#include <cstdint>

#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitNotices.h"

namespace damage {

namespace {

constexpr int16_t kStaggerCooldownFrames = 300;
constexpr int32_t kBossRollDivisor = 80;

bool MayStagger(const CUnit& defender, const CombatRecord& record, const StatBlock& block)
{
    if (!defender.IsBoss() && g_pIsFamilyBaseVariant != nullptr && g_pIsFamilyBaseVariant(record.id))
        return false;
    return block.staggerCooldown == 0 && block.staggerGauge >= 0 && record.staggerMax >= 0;
}

void StartStagger(CUnit& defender, StatBlock& block)
{
    block.staggerGauge = 0;
    block.staggerCooldown = kStaggerCooldownFrames;
    if (g_pUnitEntryNotices != nullptr)
        g_pUnitEntryNotices->QueueStaggerNotice(defender);
}

// Computed like the damage with the record's stagger defence; the boss scales by roll / 80 and
// caps before the multiplier.
int32_t StaggerAmount(const CombatRecord& record, const HitInputs& in, bool physical, bool boss)
{
    int32_t defence = physical ? record.physicalStaggerDefence : record.magicStaggerDefence;
    int32_t absorb = 0;
    int32_t base = BaseDamage(in, defence, boss ? kBossRollDivisor : 100);
    int32_t sum = Wrap32(int64_t { base } + ElementDamage(in, &absorb));
    return ScaleDamage(sum, in.skill->percent, in.multiplier, boss);
}

} // namespace

void ApplyStagger(CUnit& attacker, CUnit& defender, const HitInputs& in, bool physical, uint32_t immune, int32_t damage)
{
    auto* player = dynamic_cast<CPlayerUnit*>(&attacker);
    if (player != nullptr && player->IsOutOfPlay())
        return;
    const CombatRecord* record = CombatRecordOf(defender);
    StatBlock* block = defender.Stats();
    if (record == nullptr || block == nullptr || !MayStagger(defender, *record, *block))
        return;
    bool boss = defender.IsBoss();
    // A remaining immunity is the bit this attack type ignores; it still keeps the gauge still.
    int32_t amount = immune != 0 ? 0 : StaggerAmount(*record, in, physical, boss);
    int64_t gauge = int64_t { block->staggerGauge } + amount;
    if (gauge < record->staggerMax) {
        block->staggerGauge = static_cast<int16_t>(std::max<int64_t>(gauge, INT16_MIN));
        return;
    }
    block->staggerGauge = record->staggerMax;
    // An enemy that this hit kills does not stagger; the boss always does.
    if (boss || defender.hp - damage > 0)
        StartStagger(defender, *block);
}

} // namespace damage

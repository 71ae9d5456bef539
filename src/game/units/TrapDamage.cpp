// The hit of a damage trap on the player who opened its chest.
#include "game/records/GameRecords.h"
#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace {

// A placed object always hits with the sure roll; a positive roll keeps the defender's guard.
constexpr int32_t kTrapRoll = 100;

} // namespace

int32_t ComputeTrapDamage(CUnit& chest, CUnit* player, int32_t effectId, float factor)
{
    // The chest withdraws in the frame its trap springs and is no fighter: only the player's side
    // is tested here.
    const SkillRecord* effect = GetSkillRecord(effectId);
    if (effect == nullptr || !IsLiveUnit(player) || !player->IsPlayer() || player->state != 0)
        return -1;
    return damage::ComputeHit(chest, *player, *effect, factor, kTrapRoll);
}

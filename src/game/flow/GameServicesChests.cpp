// What the chests ask of the game: their content by the area's item level and the traps that
// spring on the player who opened them.
#include "game/flow/GameServices.h"

#include <cstdint>

#include "game/objects/Actor.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillStatus.h"
#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/Unit.h"

namespace {

// A trap hits at its full strength: its factor is fixed and its strength travels with the event.
constexpr float kTrapFactor = 1.0f;

} // namespace

int32_t CGameServices::RollAreaLevelItem(int32_t content, int32_t itemClass)
{
    // A content that already names an item stays; an empty one (-1) is drawn from the class's
    // level table at the area's item level.
    return PickItemForArea(content, itemClass);
}

void CGameServices::ApplyTrapDamage(CActor* chest, CUnit* player, int32_t effectId, int32_t strength)
{
    if (chest == nullptr)
        return;
    const int32_t hit = ComputeTrapDamage(*chest, player, effectId, kTrapFactor);
    if (hit >= 0)
        player->ApplyEvent(chest, kEventDamage, damage::EventValue(hit), damage::EventValue(effectId),
                           damage::EventValue(strength));
}

void CGameServices::ApplyStatusTrap(CActor* chest, CUnit* player, int32_t effectId)
{
    ::ApplyStatusTrap(chest, player, effectId);
}

/*
 * Works out whom a skill use hits and packs that into an action record. CollectActionTargets picks
 * a group from the target's kind bits. It lists the target and, for a skill with a radius, the
 * other state-0 units of that group near the centre, measured with IsWithinReach and
 * UnitTypeRadius. ActionTargetId gives each entry's id. BuildTargetActionRecord copies those ids
 * and reseeds the shared GameRandom with the seed to derive one random state per target.
 */
#include "game/skills/ActionTargets.h"

#include <cmath>
#include <cstring>

#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/GameRandom.h"
#include "game/units/PlayerUnit.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr uint32_t kFlagCentreOnUser = 0x2000;
constexpr int32_t kReviveSkill = 180;
constexpr uint32_t kTargetPlayerBits = 0x06;

} // namespace

bool IsWithinReach(const CUnit& unit, const float* centre, float radius)
{
    float offset[4] = {};
    unit.GetWrappedOffset(offset, centre);
    const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
    // The unit's own radius is subtracted, so its edge counts. Example: distance 345, unit radius
    // 45 and skill radius 300 give 300 <= 300, within reach.
    return length - UnitTypeRadius(unit) <= radius;
}

uint8_t ActionTargetId(const CUnit& unit)
{
    // A player unit with an owner is listed by the owner's playerKey. A player unit without an
    // owner, and every other unit, is listed by its id byte.
    if ((unit.Kind() & kUnitKindPlayers) != 0) {
        const auto* player = dynamic_cast<const CPlayerUnit*>(&unit);
        if (player != nullptr && player->Owner() != nullptr) {
            return static_cast<uint8_t>(player->Owner()->playerKey);
        }
    }
    return unit.idByte;
}

float UnitTypeRadius(const CUnit& unit)
{
    // The first type record found wins, in the order enemy, boss, object, player.
    if (const CombatRecord* record = unit.EnemyType()) {
        return record->collisionRadius;
    }
    if (const CombatRecord* record = unit.BossType()) {
        return record->collisionRadius;
    }
    if (const ObjectTypeRow* row = unit.ObjectType()) {
        return row->collisionRadius;
    }
    if (const CharacterRecord* character = unit.PlayerRecord()) {
        return character->collisionRadius;
    }
    return 0.0f;
}

void BuildTargetActionRecord(ActionRecord& out, const CUnit& user, uint8_t targetType, int32_t count,
                             const int32_t* ids, uint32_t seed)
{
    out = ActionRecord {};
    const uint32_t kind = user.Kind();
    out.userType = static_cast<uint8_t>((kind & kUnitKindPlayers) != 0 ? kTargetTypePlayer
                                            : (kind & kUnitKindEnemiesAndBoss) != 0 ? kTargetTypeEnemy
                                                                                     : kTargetTypeObject);
    out.userId = ActionTargetId(user);
    out.targetType = targetType;
    if (count < 0) {
        count = 0;
    }
    if (count > kActionTargetMax) {
        count = kActionTargetMax;
    }
    out.targetCount = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        out.targetIds[i] = static_cast<uint8_t>(ids[i]);
    }
    out.seed = seed;
    // Reseeding makes the states depend on the seed alone. The loop overwrites randomStates[0],
    // which keeps the seed only when count is 0. Example: count 3 stores the first three draws
    // after seeding.
    SeedGameRandom(seed);
    out.randomStates[0] = seed;
    for (int32_t i = 0; i < count; ++i) {
        out.randomStates[i] = GameRandom(0x7FFFFFFF);
    }
}

int32_t CollectActionTargets(CUnit* user, CUnit* target, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds)
{
    if (!IsLiveUnit(user) || (user->state != 0 && user->state != 1) || !IsLiveUnit(target)) {
        return 0;
    }
    int32_t type = 0;
    uint32_t group = 0;
    if ((target->Kind() & kTargetPlayerBits) != 0) {
        type = kTargetTypePlayer;
        group = kUnitKindPlayers;
    } else if ((target->Kind() & kUnitKindEnemiesAndBoss) != 0) {
        type = kTargetTypeEnemy;
        group = kUnitKindEnemiesAndBoss;
    } else {
        return 0;
    }
    int32_t count = 0;
    auto add = [&](const CUnit& unit) {
        if (count < kActionTargetMax) {
            outTypes[count] = type;
            outIds[count] = ActionTargetId(unit);
            ++count;
        }
    };
    // A revive aimed at a target not in state 0 lists only that target, unless the user is in
    // state 1.
    if (&record == GetSkillRecord(kReviveSkill) && target->state != 0 && user->state != 1) {
        add(*target);
        return count;
    }
    if (target->state == 0) {
        add(*target);
    }
    // A target not in state 0 is left out, but the area search still runs and may centre on it.
    if (record.radius > 0.0f) {
        const float* centre = (record.flags & kFlagCentreOnUser) != 0 ? user->position : target->position;
        for (CUnit* unit = FirstRegisteredUnit(group); unit != nullptr; unit = unit->registryNext) {
            // The target itself was handled above. Units sharing no kind bit with it, or not in
            // state 0, are skipped.
            if (unit == target || (unit->Kind() & target->Kind()) == 0 || unit->state != 0) {
                continue;
            }
            if (IsWithinReach(*unit, centre, record.radius)) {
                add(*unit);
            }
        }
    }
    return count;
}

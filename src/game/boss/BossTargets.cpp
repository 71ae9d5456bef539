// The boss's target choice and what it keeps of its target and its arena.
#include <cmath>

#include "app/Angle.h"
#include "area/AreaCtrl.h"
#include "area/StageGimmicks.h"
#include "game/boss/Boss.h"
#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"
#include "model/ModelFile.h"
#include "model/ModelRecords.h"

namespace {

// The unit kinds the nearest-target search accepts.
constexpr uint32_t kNearestKinds = 0x03;
// Added to each arena centre coordinate to give the half-extent tested by IsInsideArena.
constexpr float kArenaMargin = 2500.0f;
constexpr float kSlowFactor = 1.0f;

// The effective stat a policy compares: the words at bytes 70, 72, 78 and 80 of a character
// record are its effective stats 0, 1, 4 and 5.
int32_t PolicyStat(const CUnit& unit, int32_t statIndex)
{
    // A unit without a player record ranks as 0.
    const CharacterRecord* record = unit.PlayerRecord();
    return record != nullptr ? record->effectiveStats[statIndex] : 0;
}

// The running ailment timers; the slow timer counts only while the speed factor is below 1.0.
int32_t AilmentCount(const CUnit& unit)
{
    const StatusBlock& s = unit.status;
    // Each nonzero timer counts once; for example, poison and ailment A running on a slowed unit
    // give 3.
    const int16_t timers[] = { s.spDecayTimer, s.ailmentA, s.ailmentB, s.ailmentC, s.poisonTimer, s.ailmentD };
    int32_t count = 0;
    for (int16_t t : timers) {
        count += t != 0 ? 1 : 0;
    }
    // A speed timer whose factor is 1.0 or above is a haste, not an ailment, and is not counted.
    if (s.speedTimer != 0 && s.speedFactor < kSlowFactor) {
        ++count;
    }
    return count;
}

bool AnyAilmentTimer(const CUnit& unit)
{
    // Unlike AilmentCount, any running speed timer counts here, even one that is not slowing the
    // unit.
    const StatusBlock& s = unit.status;
    return s.spDecayTimer != 0 || s.ailmentA != 0 || s.ailmentB != 0 || s.ailmentC != 0 || s.poisonTimer != 0 ||
           s.ailmentD != 0 || s.speedTimer != 0;
}

// The value a policy of 2-11 and 13-14 ranks by, and whether the highest wins.
int32_t RankValue(const CUnit& unit, int32_t policy)
{
    // Every policy not listed, such as the ailment policies, ranks by ailment count.
    switch (policy) {
    case kPolicyMostHp:
    case kPolicyLeastHp:
        return unit.hp;
    case kPolicyMostStat70:
    case kPolicyLeastStat70:
        return PolicyStat(unit, 0);
    case kPolicyMostStat72:
    case kPolicyLeastStat72:
        return PolicyStat(unit, 1);
    case kPolicyMostStat78:
    case kPolicyLeastStat78:
        return PolicyStat(unit, 4);
    case kPolicyMostStat80:
    case kPolicyLeastStat80:
        return PolicyStat(unit, 5);
    default:
        return AilmentCount(unit);
    }
}

bool HighestWins(int32_t policy)
{
    // The most-ailments policy and the even policies below the no-ailment policy take the highest
    // value; every other ranked policy takes the lowest.
    return policy == kPolicyMostAilments || (policy < kPolicyNoAilment && policy % 2 == 0);
}

} // namespace

CUnit* CBoss::SelectTarget(int32_t policy, float maxDistance)
{
    CUnit* first = FirstRegisteredUnit(kUnitKindPlayers);
    // If the only registered player is down, the headings are reset to the boss's own rotation and
    // nobody is chosen.
    if (first != nullptr && first->registryNext == nullptr && first->state != 0) {
        heading = rotation[2];
        headingToTarget = rotation[2];
        return nullptr;
    }
    if (policy == kPolicyNearest) {
        // The nearest search applies maxDistance itself.
        return FindNearestUnit(this, kNearestKinds, kSearchStateNormal, maxDistance);
    }
    CUnit* chosen = nullptr;
    if (policy == kPolicyFarthest) {
        float best = 0.0f;
        // Distances are measured in the nearest-player frame; downed units are skipped, ties keep
        // the earlier unit, and no distance limit is applied.
        for (CUnit* unit = first; unit != nullptr; unit = unit->registryNext) {
            if (unit->state != 0) {
                continue;
            }
            float offset[4];
            GetOffsetFromNearestPlayer(offset, unit->position);
            const float d = Distance2D(playerOffset, offset);
            if (chosen == nullptr || d > best) {
                chosen = unit;
                best = d;
            }
        }
        return chosen;
    }
    // Policies outside the ranked range choose nobody.
    if (policy < kPolicyMostHp || policy > kPolicyFewestAilments) {
        return nullptr;
    }
    int32_t best = 0;
    for (CUnit* unit = first; unit != nullptr; unit = unit->registryNext) {
        // Ranked policies skip only units at 0 hp or below, so a unit in another state can still
        // be chosen.
        if (unit->hp <= 0) {
            continue;
        }
        if (policy == kPolicyNoAilment) {
            // The last unit in list order with no timer running wins.
            if (!AnyAilmentTimer(*unit)) {
                chosen = unit;
            }
            continue;
        }
        const int32_t value = RankValue(*unit, policy);
        // The comparison is strict, so on a tie the earlier unit in list order keeps the choice.
        if (chosen == nullptr || (HighestWins(policy) ? value > best : value < best)) {
            chosen = unit;
            best = value;
        }
    }
    // A maxDistance of 0 means no limit; a choice that is too far answers null rather than the
    // next best unit.
    if (chosen != nullptr && maxDistance != 0.0f && Distance2D(position, chosen->position) > maxDistance) {
        return nullptr;
    }
    return chosen;
}

void CBoss::TrackTarget()
{
    // A missing or dead target leaves the values from the last tracking in place.
    if (!IsLiveUnit(target)) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        targetPosition[i] = target->position[i];
    }
    GetOffsetFromNearestPlayer(targetOffset, target->position);
    headingToTarget = HeadingTo(position, targetPosition);
    distanceToTarget = Distance2D(position, targetPosition);
}

bool CBoss::IsInsideArena(const float* point)
{
    float p[4];
    // The point is taken into the nearest-player frame first; for example, with a centre x of 1000
    // it must satisfy |x| < 3500.
    GetPointFromNearestPlayer(p, point);
    return std::fabs(p[0]) < arenaCentre[0] + kArenaMargin && std::fabs(p[1]) < arenaCentre[1] + kArenaMargin;
}

void CBoss::FindArenaCentre()
{
    // Reset first, so a stage without the centre dummy leaves the centre at the origin.
    arenaCentre[0] = arenaCentre[1] = arenaCentre[2] = 0.0f;
    arenaCentre[3] = 1.0f;
    auto* stage = g_pAreaCtrl != nullptr ? dynamic_cast<CStageGimmick*>(g_pAreaCtrl->GetStageObject()) : nullptr;
    CModelFile* file = stage != nullptr ? stage->ModelFile() : nullptr;
    QmsRecord* node = file != nullptr ? file->FindObject("DMY_center01") : nullptr;
    const plat::Vec4* at = nullptr;
    // The dummy may be either a point record or a placement record; any other kind leaves the
    // centre at the origin.
    if (auto* point = dynamic_cast<PointRecord*>(node)) {
        at = &point->position;
    } else if (auto* placement = dynamic_cast<PlacementRecord*>(node)) {
        at = &placement->position;
    }
    if (at != nullptr) {
        arenaCentre[0] = at->x;
        arenaCentre[1] = at->y;
        arenaCentre[2] = at->z;
    }
    // The arena is refreshed even when no centre was found.
    RefreshArena();
}

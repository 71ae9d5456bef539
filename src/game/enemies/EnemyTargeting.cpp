/*
 * Picks, keeps and drops an enemy's target, and works out where the enemy stands relative to it.
 * AcquireTarget gathers up to six registered players and gives up when no one stands or the party
 * is paused. Ailments can turn the search toward enemies; otherwise mode picks a standing player
 * in sight by distance, hp or level, falling back to the nearest unit of kinds 0x03.
 * UpdateTargetGeometry then refreshes the offsets, home distance and target heading and distance,
 * and may drop the target. A new or unannounced target is reported through the entry task under
 * the enemy's id byte.
 */
#include <cmath>

#include "app/Angle.h"
#include "game/enemies/Enemy.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/CharacterRecord.h"
#include "game/skills/ActionTargets.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

// Only the first six players in registry order are considered; any further ones are ignored.
constexpr int32_t kPlayersCounted = 6;
// Starting key for the hp and level modes: a player whose key is at or above it is never chosen.
constexpr int16_t kNoKey = 0x7FFF;
// With this skill chosen, a live target counts as valid whatever its state.
constexpr int32_t kReviveSkill = 180;
// These enemyFlags bits equal kTargetReported once the current target has been announced.
constexpr uint16_t kReportStateMask = 0x0600;

bool PartyPaused()
{
    return GetClientManager().pauseFlag != 0;
}

// Only player units can be out of play; every other unit answers false.
bool IsOutOfPlay(const CUnit& unit)
{
    const auto* player = dynamic_cast<const CPlayerUnit*>(&unit);
    return player != nullptr && player->IsOutOfPlay();
}

// A unit without a player record counts as level 0, so in level mode it beats any unit with a
// record of level above 0.
int32_t LevelOf(const CUnit& unit)
{
    const CharacterRecord* record = unit.PlayerRecord();
    return record != nullptr ? record->level : 0;
}

} // namespace

bool CEnemy::AcquireTargetByMode()
{
    return AcquireTarget(Ai().targetMode);
}

// Leaves the current target untouched when nothing of those kinds is in sight, and does not
// refresh the geometry.
bool CEnemy::LookForNearest(uint32_t kinds)
{
    CUnit* found = FindNearestUnit(this, kinds, kSearchStateNormal, Ai().sightRange);
    if (found == nullptr) {
        return false;
    }
    enemyFlags |= kHasTarget;
    target = found;
    return true;
}

bool CEnemy::AcquireTarget(int32_t mode)
{
    // Compared at the end to tell whether the target must be announced again.
    CUnit* previous = target;
    CUnit* players[kPlayersCounted] = {};
    int32_t n = 0;
    int32_t standing = 0;
    for (CUnit* u = FirstRegisteredUnit(kUnitKindPlayers); u != nullptr && n < kPlayersCounted; u = u->registryNext) {
        players[n++] = u;
        standing += u->state == 0 ? 1 : 0;
    }
    // With nobody standing, only an idle enemy stops here; other AI states go on to the checks
    // below.
    if (standing == 0 || n == 0) {
        if (aiState == kAiIdle) {
            DropTarget();
            ClearEnemyStatus(statBlock);
            if (!PartyPaused()) {
                framesInState = 1;
            }
            return false;
        }
    }
    // A paused party makes the enemy lose its target in every AI state.
    if (PartyPaused()) {
        DropTarget();
        ClearEnemyStatus(statBlock);
        return false;
    }
    if (AilmentAOrD()) {
        DropTarget();
        return false;
    }
    // Ailment C and then ailment B aim the enemy at other units, returning without a geometry
    // update; if neither finds anything, the player search runs as usual.
    if (status.ailmentC != 0 && LookForNearest(kUnitKindEnemies)) {
        ReportTarget();
        return true;
    }
    if (status.ailmentB != 0 && LookForNearest(kUnitKindEnemies | 0x03)) {
        ReportTarget();
        return true;
    }
    // Mode 0 keeps the nearest player, starting from sight range; modes 1 and 2 keep the lowest hp
    // or level, starting from kNoKey. Ties keep the earlier player, and any other mode chooses no
    // one.
    CUnit* chosen = nullptr;
    float bestDistance = Ai().sightRange;
    int32_t bestKey = kNoKey;
    for (int32_t i = 0; i < n; ++i) {
        CUnit* p = players[i];
        const float distance = GetWrappedDistance(p->position);
        // An out-of-play player is skipped unless it is the only one registered; with n == 1 it
        // can still be chosen.
        if (p->state != 0 || distance >= Ai().sightRange || (IsOutOfPlay(*p) && n != 1)) {
            continue;
        }
        if (mode == 0 && distance < bestDistance) {
            bestDistance = distance;
            chosen = p;
        } else if (mode == 1 && p->hp < bestKey) {
            bestKey = p->hp;
            chosen = p;
        } else if (mode == 2 && LevelOf(*p) < bestKey) {
            bestKey = LevelOf(*p);
            chosen = p;
        }
    }
    if (chosen != nullptr) {
        enemyFlags |= kHasTarget;
        target = chosen;
    } else {
        // If this search also fails, any target left from earlier calls stays, because kHasTarget
        // is not cleared here.
        LookForNearest(0x03);
    }
    if (!HasTarget()) {
        return false;
    }
    // The geometry update may drop an invalid target, so HasTarget is checked a second time.
    UpdateTargetGeometry();
    if (!HasTarget()) {
        return false;
    }
    if (target == previous && (enemyFlags & kReportStateMask) == kTargetReported) {
        return true;
    }
    ReportTarget();
    return true;
}

// Players are reported by their action target id, enemies and the boss by their own id byte; units
// of any other kind send nothing.
void CEnemy::ReportTarget()
{
    if (target == nullptr || g_pTaskEntry == nullptr) {
        return;
    }
    const uint32_t kind = target->Kind();
    if ((kind & kUnitKindTargetPlayers) != 0) {
        g_pTaskEntry->PutKeyedValue(idByte, kTargetTypePlayer, ActionTargetId(*target));
    } else if ((kind & kUnitKindEnemiesAndBoss) != 0) {
        g_pTaskEntry->PutKeyedValue(idByte, kTargetTypeEnemy, target->idByte);
    }
}

void CEnemy::DropTarget()
{
    // Only a target that was reported queues this enemy's id byte and resets the reported kind and
    // id to -1.
    if (HasTarget() && reportedTargetId != -1) {
        if (g_pTaskEntry != nullptr) {
            g_pTaskEntry->AddUniqueByte(idByte);
        }
        reportedTargetKind = -1;
        reportedTargetId = -1;
    }
    enemyFlags &= static_cast<uint16_t>(~kHasTarget);
    // Both headings snap to the facing, so steering stops turning toward the lost target.
    MoveHeading() = Facing();
    headingToTarget = Facing();
}

bool CEnemy::IsValidTarget(const CUnit* unit) const
{
    return IsLiveUnit(unit) && (chosenSkill == kReviveSkill || unit->state == 0);
}

void CEnemy::UpdateTargetGeometry()
{
    GetOffsetFromNearestPlayer(playerOffset, position);
    GetPointFromNearestPlayer(position, playerOffset);
    float home[4] = {};
    GetOffsetFromNearestPlayer(home, homePosition);
    // The same differences HeadingTo takes, so the heading made later from them is the same.
    m_homeOffset[0] = home[0] - playerOffset[0];
    m_homeOffset[1] = home[1] - playerOffset[1];
    m_headingToHomeStale = true;
    // Distance from home less the collision radius; it is negative while home lies inside that
    // radius.
    distanceFromHome = Distance2D(playerOffset, home) - Record().collisionRadius;
    if (!HasTarget()) {
        return;
    }
    // While attacking, an attack target other than the enemy itself takes precedence over the
    // chosen target.
    CUnit* t = aiState == kAiAttack && attackTarget != nullptr && attackTarget != this ? attackTarget : target;
    if (!IsValidTarget(t)) {
        DropTarget();
        return;
    }
    // A self-target makes the enemy wander. On frames where bit 2 of framesInState is clear, the
    // heading gets a random turn sized by group size, and other group sizes keep it. The enemy
    // counts as at distance 0 with closeness 0.5.
    if (t == this) {
        if ((framesInState & 4) == 0) {
            switch (Record().groupSize) {
            case 1:
                AddRandomTurn(&headingToTarget, 0.31415927f);
                break;
            case 3:
                AddRandomTurn(&headingToTarget, kAnglePi / 4.0f);
                break;
            case 4:
                AddRandomTurn(&headingToTarget, kAnglePi / 2.0f);
                break;
            default:
                break;
            }
        }
        distanceToTarget = 0.0f;
        closeness = 0.5f;
        return;
    }
    float offset[4] = {};
    GetOffsetFromNearestPlayer(offset, t->position);
    headingToTarget = m_targetHeading.Heading(offset[0] - playerOffset[0], offset[1] - playerOffset[1]);
    // Edge-to-edge gap: the centre distance less both radii, so units that just touch give about
    // 0.
    distanceToTarget = Distance2D(playerOffset, offset) - (UnitTypeRadius(*t) + Record().collisionRadius);
    UpdateCloseness();
}

float CEnemy::HeadingToHome()
{
    // The heading is recomputed from the stored home offset only after a geometry update marks it
    // stale.
    if (m_headingToHomeStale) {
        const float origin[2] = { 0.0f, 0.0f };
        m_headingToHome = HeadingTo(origin, m_homeOffset);
        m_headingToHomeStale = false;
    }
    return m_headingToHome;
}

// The given heading holds until the next geometry update marks it stale.
void CEnemy::SetHeadingToHome(float heading)
{
    m_headingToHome = heading;
    m_headingToHomeStale = false;
}

void CEnemy::UpdateCloseness()
{
    const float keep = Ai().keepRange;
    if (keep == 0.0f) {
        return;
    }
    // Closeness falls from 1 at distance 0 to a floor of 0.1 at keepRange. For example, distance 3
    // with keepRange 4 gives 1 - 0.75 = 0.25, and a negative distance gives 1.
    const float c = std::fmin(std::fmax(distanceToTarget / keep, 0.0f), 1.0f);
    closeness = std::fmax(1.0f - c, 0.1f);
}

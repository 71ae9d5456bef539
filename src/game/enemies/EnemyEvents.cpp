/*
 * Applies incoming events to an enemy, and records its defeat, its box drops and its released
 * children. HandleEvent forwards to OnEvent. OnEvent sets kFlagEventPending, changes hp or sp by
 * lastEvent.values[0], retargets on damage, and reports the unit to the entry task when one
 * exists. DropBox and ReleaseChild copy this enemy's spawn record, position and orientation into a
 * new record spawned through the enemy actor manager.
 */
#include <algorithm>
#include <array>

#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/ClientManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/EntryTask.h"
#include "game/players/CharacterStore.h"
#include "game/units/PlayerUnit.h"

namespace {

constexpr int16_t kEventRevive = 20;
constexpr uint16_t kPlayerFlagWordLowBits = 0x7;
constexpr int32_t kBoxTypes = 2; // 0 the item box, 1 the trap box
// Wake delay for a child whose id is its family's first variant; other children get
// kChildWakeLinked.
constexpr int16_t kChildWakeBase = 60;
constexpr int16_t kChildWakeLinked = 30;

int16_t ClampPoints(int32_t value, int32_t maximum)
{
    // A negative maximum counts as 0. With hp 30 and damage 50 the result is 0; a negative sp loss
    // cannot raise sp above its current value.
    return static_cast<int16_t>(std::clamp(value, 0, std::max(maximum, 0)));
}

// A player unit whose three low flag-word bits are all clear deals no damage to enemies.
bool DealsNoDamage(const CUnit* source)
{
    if (source == nullptr || (source->Kind() & kUnitKindPlayerC) == 0) {
        return false;
    }
    const auto* player = dynamic_cast<const CPlayerUnit*>(source);
    return player != nullptr && (player->flagWord & kPlayerFlagWordLowBits) == 0;
}

} // namespace

bool CEnemy::HandleEvent(CUnit& unit)
{
    // Assumes the unit passed in is a CEnemy.
    return static_cast<CEnemy&>(unit).OnEvent();
}

bool CEnemy::OnEvent()
{
    // Set on every event; EG variants read it to spot a hit this frame.
    flags |= kFlagEventPending;
    const int16_t kind = lastEvent.kind;
    int32_t v = lastEvent.values[0];
    switch (kind) {
    case kEventDamage:
    case kEventSkillDamage:
        // Negative damage is ignored, but the enemy still retargets.
        if (v >= 0) {
            if (DealsNoDamage(lastEvent.source)) {
                v = 0;
            }
            if ((enemyFlags & kArmoured) == 0) {
                hp = ClampPoints(hp - v, hp);
            } else {
                hp = static_cast<int16_t>(std::max(hp - v / 10, 0));
                if (hp < maxHp / 2) {
                    hp = static_cast<int16_t>(maxHp / 2);
                }
            }
        }
        AcquireTargetByMode();
        break;
    case kEventSpLoss:
        sp = ClampPoints(sp - v, sp);
        break;
    case kEventHeal:
    case kEventRegenHp:
        // A held enemy gains no HP.
        if (!IsHeld()) {
            hp = static_cast<int16_t>(std::min(hp + v, static_cast<int32_t>(maxHp)));
        }
        break;
    case kEventRegenSp:
        sp = static_cast<int16_t>(std::min(sp + v, static_cast<int32_t>(maxSp)));
        break;
    case kEventTakeItem:
        // Taking an item returns true and skips the entry-task report; every other kind returns
        // false.
        return true;
    case kEventRevive:
        // Revive acts only on a downed enemy: full HP, SP emptied.
        if (state == kStateDown) {
            sp = 0;
            hp = maxHp;
        }
        break;
    default:
        break;
    }
    if (g_pTaskEntry != nullptr) {
        g_pTaskEntry->AddTargetUnit(EntryUnit { idByte, static_cast<int32_t>(Kind()) });
    }
    return false;
}

void CEnemy::RecordDefeat()
{
    // Nothing is recorded when no character store exists.
    if (g_pCharacterStore == nullptr) {
        return;
    }
    g_pCharacterStore->RecordEnemyDefeat(enemyId);
    std::array<int16_t, 4> place {};
    // The place is the town plus three area word ids, left 0 without an area controller.
    place[0] = static_cast<int16_t>(GetAreaModeCtrl().town);
    if (g_pAreaCtrl != nullptr) {
        for (int32_t i = 0; i < 3; ++i) {
            place[static_cast<size_t>(i) + 1] = static_cast<int16_t>(g_pAreaCtrl->GetWordId(i));
        }
    }
    g_pCharacterStore->SetDefeatPlace(enemyId, place);
}

void CEnemy::DropBox()
{
    IEnemyActors* manager = EnemyActors();
    // Only spawns with nonzero extra[1] drop a box, and then only on a 1-in-4 draw.
    if (spawn.extra[1] == 0 || (MtRandom() & 3) != 0 || manager == nullptr) {
        return;
    }
    ActorSpawnRecord box {};
    CopySpawnRecord(box, spawn);
    std::copy(std::begin(position), std::end(position), std::begin(box.position));
    std::copy(std::begin(orientation), std::end(orientation), std::begin(box.orientation));
    box.kind = kSpawnKindPlacedObject;
    box.type = static_cast<int32_t>(MtRandom() % kBoxTypes);
    box.source = 1;
    box.groundSnap = -1;
    box.maskBit = -1;
    box.extra[0] = -1;
    box.extra[1] = -1;
    box.extra[2] = -1;
    CActor* made = manager->SpawnFromRecord(box);
    // A spawned box is registered with the entry task as object state.
    if (made != nullptr && g_pTaskEntry != nullptr) {
        g_pTaskEntry->AddObjectState(ActorReference { box.kind, box.type, made->idByte });
    }
}

CEnemy* CEnemy::ReleaseChild()
{
    // A linked-enemy record names its child; other enemies release their family's model base id.
    const int32_t childId = m_record->unitKind == kUnitKindLinkedEnemy ? m_record->linkedEnemyId
                                                                        : GetModelBaseId(enemyId);
    IEnemyActors* manager = EnemyActors();
    if (manager == nullptr || GetEnemyRecord(childId) == nullptr) {
        return nullptr;
    }
    ActorSpawnRecord record {};
    CopySpawnRecord(record, spawn);
    std::copy(std::begin(position), std::end(position), std::begin(record.position));
    std::copy(std::begin(orientation), std::end(orientation), std::begin(record.orientation));
    record.kind = kSpawnKindEnemy;
    record.type = childId;
    auto* child = dynamic_cast<CEnemy*>(manager->SpawnGroup(record, 1));
    if (child == nullptr) {
        return nullptr;
    }
    if (g_pViewerObjectMirror != nullptr) {
        const CViewerSlot& viewer = GetClientManager().ViewerSlot();
        // The spawned child is mirrored for a viewer only when the viewer slot is in state 2.
        if (viewer.state == 2 && viewer.viewer != nullptr) {
            g_pViewerObjectMirror->AppendObjectRecord(
                BuildViewerObjectRecord(child->Kind(), child->idByte, child->spawn));
        }
    }
    child->factors[0] = 1.0f;
    child->factors[1] = 1.0f;
    // Clears this enemy's fadeMode, not the child's.
    fadeMode = 0;
    child->state = kStateWaiting;
    child->wakeCountdown = IsFamilyBaseVariant(childId) ? kChildWakeBase : kChildWakeLinked;
    return child;
}

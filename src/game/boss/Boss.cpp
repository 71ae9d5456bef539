/*
 * Implements the behaviour every boss shares. The constructor registers the collider, installs
 * DispatchEvent as the unit's event handler and marks which party seats are filled. Each frame,
 * Update runs in a fixed order: stats, target tracking, arena values, the stun count, the concrete
 * boss's action hooks, holding the players, movement, the movement report, the model and the end
 * hook. It then queues an action change for the BOSS task when the action differs from the last
 * reported one. SetAction enforces the lock levels. OnEvent turns damage, stun, heal, seal and
 * loot events into HP and action changes. The mode state is published in g_pBossModeState, and a
 * boss clears that pointer only while it still points at its own state.
 */
#include "game/boss/Boss.h"

#include <cmath>

#include "app/Angle.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/flow/ClientManager.h"
#include "game/flow/MotherTask.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "model/AnimationStream.h"
#include "model/BossEffect.h"
#include "model/BossModeState.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"

namespace {

// Scales speed in Move, so a speed of 10 moves 12 units per frame.
constexpr float kSpeedFactor = 1.2f;
// While stunned, the counter rises by one each Update. The stun ends on the 61st frame, when the
// counter passes 60.
constexpr int16_t kStunFrames = 60;
// The value sent with kEventMark to every live player each frame while the boss holds the players.
constexpr int16_t kHoldValue = 0x7FFF;
constexpr int16_t kEventStun = 5;
constexpr int16_t kEventUnstun = 6;
constexpr int16_t kEventSpecialHit = 13;
constexpr int16_t kEventBossLoot = 21;
// The two form records are kept out of the loot event's cut of maximum HP.
constexpr int16_t kFirstFormRecord = 16;
constexpr int16_t kSecondFormRecord = 51;

int32_t FlowFrameCounter()
{
    // Without the mother task this is 0, so a damage reaction then always picks kBossActDmg1.
    return g_pTaskMother != nullptr ? g_pTaskMother->frameCounter : 0;
}

} // namespace

CBoss::CBoss()
{
    for (int i = 0; i < 4; ++i) {
        // The movement anchors start at the unit's position.
        moveTarget[i] = position[i];
        moveStart[i] = position[i];
    }
    eventHandler = &CBoss::DispatchEvent;
    effectModelFile = FindModelFile("xeffect");
    collider.Register();
    MarkPresentPlayers();
}

CBoss::~CBoss()
{
    // A later boss may have published its own state, so the pointer is cleared only when it is
    // still this boss's.
    if (g_pBossModeState == modeState.get()) {
        g_pBossModeState = nullptr;
    }
    collider.Unregister();
}

void CBoss::MarkPresentPlayers()
{
    const CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        presence[i] = clients.GetActivePlayerBySlot(i) != nullptr ? kBossSeatPresent : kBossSeatEmpty;
    }
    // The fourth byte reads present while any player at all is active.
    presence[3] = clients.ActiveCount() != 0 ? kBossSeatPresent : kBossSeatEmpty;
}

UnitActionRecord& CBoss::Record()
{
    // Made on first use and owned by the boss from then on.
    if (!actionRecord) {
        actionRecord = std::make_unique<UnitActionRecord>();
    }
    return *actionRecord;
}

void CBoss::RefreshArena()
{
    // The arena centre is taken in the nearest player's frame, so distance and heading match
    // playerOffset, which Move keeps in the same frame.
    GetOffsetFromNearestPlayer(arenaOffset, arenaCentre);
    distanceToArena = Distance2D(playerOffset, arenaOffset);
    headingToArena = HeadingTo(playerOffset, arenaOffset);
}

void CBoss::Update()
{
    if (finished) {
        return;
    }
    // Stats, target and arena are refreshed before ActionStep so the action sees this frame's
    // values.
    RecomputeStats(0);
    TrackTarget();
    RefreshArena();
    if (stunned) {
        if (++stunCounter > kStunFrames) {
            stunCounter = 0;
            stunned = 0;
        }
    }
    if (stunned) {
        speed = 0.0f;
    } else {
        // The counter is reset whenever the boss is not stunned, so a stun ended early by
        // kEventUnstun does not carry its count into the next one.
        stunCounter = 0;
    }
    ActionStep();
    AfterActionStep();
    if (holdingPlayers) {
        const CClientManager& clients = GetClientManager();
        for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
            CPlayer* player = clients.GetActivePlayerBySlot(i);
            if (player != nullptr && IsLiveUnit(player->unit)) {
                player->unit->ApplyEvent(this, kEventMark, kHoldValue, 0, 0);
            }
        }
    }
    Move();
    ReportMovement();
    if (modelUpdate) {
        UpdateModel();
    }
    EndOfUpdate();
    // Cleared after the frame's work, so a mark set during this frame is seen only within it.
    status.mark = 0;
    if (currentAction != lastReportedAction) {
        // lastReportedAction moves on even when the change is not queued. An action that reports
        // its own record, or none at all, is therefore never queued later.
        if (!ReportsOwnRecord(currentAction) && !IsUnreported(currentAction)) {
            CTaskBoss::QueueActionChange(*this);
        }
        lastReportedAction = currentAction;
    }
}

void CBoss::UpdateModel()
{
    if (modelInstance != nullptr && modelInstance->IsBound()) {
        // A nonzero result from the 256-step advance sets motionEnded to 1; otherwise it is 0.
        motionEnded = static_cast<uint8_t>(modelInstance->Advance(256) != 0);
    }
    if (sceneNode != nullptr) {
        sceneNode->SetTransformZYX(plat::Vec3 { position[0], position[1], position[2] },
                                   plat::Vec3 { rotation[0], rotation[1], rotation[2] });
    }
}

void CBoss::Move()
{
    // Movement works in the nearest player's frame. With heading 0 and speed 10, y falls by 12;
    // with heading pi/2, x rises by 12.
    GetOffsetFromNearestPlayer(playerOffset, position);
    if (speed != 0.0f) {
        const float step = speed * kSpeedFactor;
        playerOffset[0] += step * std::sin(heading);
        playerOffset[1] -= step * std::cos(heading);
    }
    // The drift's fourth component is the homogeneous 1 and is not added.
    for (int i = 0; i < 3; ++i) {
        playerOffset[i] += drift[i];
    }
    // Converts the moved offset back to a world position before the collider checks it.
    GetPointFromNearestPlayer(position, playerOffset);
    collider.SetEnabled(collisionEnabled != 0);
    if (!collisionEnabled) {
        return;
    }
    collider.position = { position[0], position[1], position[2], 1.0f };
    // Only x and y are pushed out, and the same push goes to the position, the offset and the
    // collider, so all three stay in step.
    if (collider.Resolve() != 0) {
        const float push[2] = { collider.pushOut.x, collider.pushOut.y };
        for (int i = 0; i < 2; ++i) {
            position[i] += push[i];
            playerOffset[i] += push[i];
        }
        collider.position.x += push[0];
        collider.position.y += push[1];
        collider.hitBits = 0;
    }
}

void CBoss::SetAction(int16_t action, int32_t level, int32_t playMotion)
{
    // A lock level outside 0..3 leaves the action, the lock and the step untouched.
    if (level < kBossLockInterruptible || level > kBossLockScripted) {
        return;
    }
    // A hit reaction never replaces an action that holds a lock.
    if (level == kBossLockInterruptible && lockLevel != 0) {
        return;
    }
    // Idle clears the lock, levels 2 and 3 set it, and an interruptible call that got this far
    // leaves it at 0.
    if (level == kBossLockIdle) {
        lockLevel = 0;
    } else if (level != kBossLockInterruptible) {
        lockLevel = static_cast<uint8_t>(level);
    }
    currentAction = action;
    actionStep = 0;
    stepCounter = 0;
    // The motion changes only when asked and when the table, the entry, the model file and the
    // instance all exist.
    if (playMotion != 0 && motionTable != nullptr && action >= 0 && action < kBossActionSlots &&
        motionTable[action] != nullptr && modelFile != nullptr && modelInstance != nullptr) {
        // A motion the model lacks leaves the running one as it is.
        if (auto* anim = dynamic_cast<AnimationRecord*>(modelFile->FindObject(motionTable[action]))) {
            modelInstance->SetAnimation(anim);
        }
    }
    if (action == kBossActOmen) {
        // Only set here. Leaving the omen action does not clear the pose.
        omenPose = 1;
    }
}

bool CBoss::DispatchEvent(CUnit& unit)
{
    // The handler is installed by CBoss's constructor, so the unit it receives is a boss.
    auto& boss = static_cast<CBoss&>(unit);
    boss.OnEvent();
    // A special-skill hit left recorded would make ApplyEvent refuse every later event (it reads
    // kind 13 as loot taken), even when the boss ignored the hit.
    if (boss.lastEvent.kind == kEventSpecialHit) {
        boss.lastEvent.kind = 0;
    }
    return true;
}

void CBoss::OnEvent()
{
    const int16_t value = lastEvent.values[0];
    switch (lastEvent.kind) {
    case kEventDamage:
    case kEventSkillDamage: {
        // Damage is ignored while every player is down and when the value is negative.
        if (GetClientManager().AreAllPlayersDown() || value < 0) {
            return;
        }
        int32_t newHp = 0;
        if (armoured) {
            // Armour takes a tenth of the damage and never drops HP below half the maximum. For
            // example, hp 520 and value 300 give max(490, 500) = 500. With a maximum of 2 or more,
            // an armoured boss so never dies.
            newHp = std::max<int32_t>(hp - value / 10, maxHp / 2);
        } else {
            newHp = hp - value;
        }
        if (newHp > 0) {
            if (lastEvent.kind == kEventDamage) {
                // Only plain damage starts a reaction, and the frame parity chooses between the
                // two. At the interruptible level the reaction is refused while an action holds a
                // lock.
                SetAction(FlowFrameCounter() % 2 != 0 ? kBossActDmg0 : kBossActDmg1, kBossLockInterruptible, 4);
            }
            hp = static_cast<int16_t>(newHp);
        } else {
            // At 0 HP or below, the party leaves play and the death action takes the death lock,
            // so hit reactions can no longer replace it.
            TakePartyOutOfPlay();
            ResetStatus();
            SetAction(kBossActDead, kBossLockDeath, 4);
            hp = 0;
        }
        break;
    }
    case kEventStun:
        stunned = 1;
        break;
    case kEventUnstun:
        stunned = 0;
        break;
    case kEventHeal:
    case kEventRegenHp:
        // Healing is capped at the maximum.
        hp = static_cast<int16_t>(std::min<int32_t>(maxHp, hp + value));
        break;
    case kEventSpecialHit:
        SetAction(kBossActSeal, kBossLockDeath, 4);
        lastEvent.kind = 0;
        break;
    case kEventBossLoot: {
        const BossRecord* record = BossType();
        if (record != nullptr && record->id != kFirstFormRecord && record->id != kSecondFormRecord) {
            // Cuts the maximum to a tenth and refills to it, for example 3000 to 300. The stagger
            // gauge goes to -1.
            maxHp = static_cast<int16_t>(maxHp / 10);
            hp = maxHp;
            statBlock.staggerGauge = -1;
            statBlock.staggerCooldown = 0;
        }
        break;
    }
    default:
        break;
    }
}

void CBoss::Hide()
{
    // Only a standing live boss hides. Its collision flag is saved so Unhide can restore it.
    if (state == 0 && IsLiveUnit(this)) {
        savedCollision = collisionEnabled;
        state = 1;
        DisableCollision();
        hidden = 1;
    }
}

void CBoss::Unhide()
{
    // A finished boss stays out of play, but hidden is cleared in every case. Collision comes back
    // only when it was on at hiding.
    if (!finished && IsLiveUnit(this)) {
        state = 0;
        if (savedCollision) {
            EnableCollision();
            savedCollision = 0;
        }
    }
    hidden = 0;
}

int16_t CBoss::GetGauge() const
{
    return statBlock.staggerGauge;
}

int16_t CBoss::GetRecordStaggerMax() const
{
    const BossRecord* record = BossType();
    return record != nullptr ? GetBossRecordStaggerMax(record->id) : 0;
}

void CBoss::Accelerate(float targetSpeed, float step)
{
    // Only raises speed and never overshoots. Speed 2, target 5 and step 2 give 4, then 5.
    if (speed < targetSpeed) {
        speed = std::min(speed + step, targetSpeed);
    }
}

void CBoss::Decelerate(float targetSpeed, float step)
{
    if (speed > targetSpeed) {
        speed = std::max(speed - step, targetSpeed);
    }
}

CBossEffect* CBoss::SpawnDeathEffect()
{
    const plat::Vec4 at { position[0], position[1], position[2], 1.0f };
    // The effect is placed at the boss's position with w = 1.
    return GetBossEffect(AddBossEffect(at, nullptr, 0.0));
}

void CBoss::CreateModeState()
{
    // The global is cleared before the old state is freed, so it never points at freed memory.
    if (g_pBossModeState == modeState.get()) {
        g_pBossModeState = nullptr;
    }
    modeState = std::make_unique<CBossModeState>();
    modeStateActive = 1;
    g_pBossModeState = modeState.get();
}

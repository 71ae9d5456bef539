/*
 * Plays the enemy's model animation and turns its motion events into attack effects. When the
 * motion changed, UpdateMotion switches the animation by name. It then picks a play step from the
 * motion mode, advances the instance, reads back the frame and end state, and dispatches the
 * instance's events. It must run after the frame's motion is chosen, since it finally copies
 * currentMotion into previousMotion. DispatchMotionEvent routes a hit frame or skill frame code to
 * its handler, then passes every event on to OnMotionEvent.
 */
#include <algorithm>

#include "game/enemies/Enemy.h"
#include "game/skills/ActionRecord.h"
#include "game/skills/SkillCosts.h"
#include "game/skills/SkillHits.h"
#include "game/skills/SkillInstance.h"
#include "game/units/UnitRegistry.h"
#include "model/ModelInstance.h"

namespace {

constexpr uint32_t kEventHitFrame = 0x8003;
constexpr uint32_t kEventSkillFrame = 0x8005;
constexpr float kFullStep = 256.0f;
constexpr float kLeastStep = 64.0f;
constexpr float kGaitDistanceScale = 0.0025f;

// The play step never falls below 64, a quarter of full speed.
uint32_t AtLeastLeastStep(float step)
{
    return static_cast<uint32_t>(std::max(step, kLeastStep));
}

} // namespace

void CEnemy::UpdateMotion()
{
    if (currentMotion != previousMotion && m_instance != nullptr && currentMotion >= 0 &&
        currentMotion < kEnemyMotionCount) {
        const char* name = m_record->motionNames[currentMotion];
        if (name != nullptr && name[0] != '\0') {
            m_instance->SetAnimationByName(modelFile, name);
        }
    }
    // 256 is the normal step, and a motionSpeed of exactly 1 keeps it. Walking example: speed 3,
    // walkSpeed 4 and motionSpeed 1.5 give 3/4 × 1.5 × 256 = 288.
    uint32_t step = static_cast<uint32_t>(kFullStep);
    if (Ai().motionSpeed != 1.0f) {
        switch (enemyFlags & kMotionModeMask) {
        case kMotionWalking:
            step = AtLeastLeastStep(walkSpeed > 0.0f ? speed / walkSpeed * Ai().motionSpeed * kFullStep : 0.0f);
            break;
        case kMotionSpecialGait: {
            // The AI state is briefly set to idle so AcquireTarget(0) runs as for an idle enemy.
            // The state is then restored and the target re-acquired by mode. Distance 200 gives d
            // 0.5 and a step of 512. Distance 400 or more gives 256, and distance 0 gives 768.
            const int16_t kept = aiState;
            aiState = kAiIdle;
            AcquireTarget(0);
            const float d = std::clamp(distanceToTarget * kGaitDistanceScale, 0.0f, 1.0f);
            aiState = kept;
            AcquireTargetByMode();
            step = AtLeastLeastStep((1.0f - d) * 512.0f + kFullStep);
            break;
        }
        default:
            if (state == kStateNormal && aiState != kAiAttack) {
                // For example, closeness 0.5 gives (0.5 + 1) × 256 = 384. Attacking or non-normal
                // enemies keep 256.
                step = AtLeastLeastStep((closeness + 1.0f) * kFullStep);
            }
            break;
        }
    }
    if (m_instance != nullptr && m_instance->IsBound()) {
        m_instance->SetPlayStep(static_cast<uint16_t>(std::min<uint32_t>(step, 0xFFFF)));
        motionEnded = static_cast<int16_t>(m_instance->Advance(step));
        motionFrame = static_cast<int16_t>(m_instance->Frame());
        m_instance->DispatchEvents();
    } else {
        // Without a bound instance, the motion never reports an end and the frame is left as it
        // was.
        motionEnded = 0;
    }
    previousMotion = currentMotion;
}

void CEnemy::DispatchMotionEvent(const ModelEvent* event)
{
    if (event == nullptr) {
        return;
    }
    if (event->code == kEventHitFrame) {
        OnHitFrame();
    } else if (event->code == kEventSkillFrame) {
        OnSkillFrame();
    }
    OnMotionEvent(*event);
}

void CEnemy::OnHitFrame()
{
    // Slots 2 and 3 are skills: they start an instance with the enemy's own action record. Slots
    // 0 and 1 do nothing here.
    if (attackSlot == 2 || attackSlot == 3) {
        if (actionRecord == nullptr) {
            actionRecord = std::make_unique<UnitActionRecord>();
        }
        StartSkillInstance(this, attackTarget, chosenSkill, kSkillModeOwn, ReadActionRecord(*actionRecord));
    } else if ((attackSlot == 4 || attackSlot == 5) && chosenRecord != nullptr) {
        PaySkillCost(*this, *chosenRecord);
    }
}

void CEnemy::OnSkillFrame()
{
    if (!IsLiveUnit(attackTarget) || !IsValidTarget(attackTarget) || chosenRecord == nullptr) {
        return;
    }
    if (actionRecord == nullptr) {
        actionRecord = std::make_unique<UnitActionRecord>();
    }
    // The action record is read, applied to the target, then written back, so changes made by the
    // hit persist in the enemy's record.
    ActionRecord record = ReadActionRecord(*actionRecord);
    ApplyHitToTarget(this, attackTarget, record, attackTarget->Kind(), *chosenRecord, nullptr);
    WriteActionRecord(*actionRecord, record);
}

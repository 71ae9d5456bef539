#pragma once
// The base of every enemy of an open area: an actor whose type record is an EnemyRecord. The actor
// manager makes it through its family's factory, runs Update once a game frame and deletes it when
// Update answers true. What the enemy decides (EnemyDecisions.cpp, EnemyTargeting.cpp,
// EnemyAttacks.cpp), how it moves (EnemyMove.cpp) and what it does each frame (EnemyFrame.cpp,
// EnemyEvents.cpp, EnemyMotion.cpp) live in files of their own.
#include <cstdint>
#include <memory>

#include "game/enemies/HeadingMemo.h"
#include "game/objects/Actor.h"
#include "game/records/GameRecords.h"
#include "game/units/Unit.h"

struct ModelEvent;
class CClumpNode;
class CModelInstance;

// Brings an angle back into [-pi, pi] with at most one correction each way.
float AngleWrap(float x);

// One of the six attack choices an enemy's record offers.
struct AttackSlot {
    enum : uint8_t { kUsable = 0x01, kSupport = 0x02, kInReach = 0x04, kAffordable = 0x08 };
    uint8_t flags = 0;
    uint8_t slot = 255; // the attack block entry 0..5, also the attack's motion
    int16_t skillId = -1; // -1 for the attack entries 0, 1, 4, 5
    float weight = 0.0f;
    const SkillRecord* record = nullptr;
    CUnit* target = nullptr;
};

class CEnemy : public CActor {
public:
    static constexpr int32_t kAttackSlots = 6;

    // Enemy flag bits.
    enum : uint16_t {
        kHasTarget = 0x0001,
        kActionDone = 0x0002,
        kTaken = 0x0004,
        kMotionWalking = 0x0008,
        kMotionSpecialGait = 0x0010,
        kMotionModeMask = 0x0018,
        kUnderAilmentBC = 0x0020,
        kArmoured = 0x0040,
        kCircleModeA = 0x0080,
        kCircleModeB = 0x0100,
        kTargetReported = 0x0200,
        kTargetLostReported = 0x0400,
        kCrowded = 0x0800,
    };
    // AI states.
    enum : int16_t {
        kAiIdle = 0,
        kAiKeepDistance = 1,
        kAiWander = 2,
        kAiChase = 3,
        kAiReturn = 4,
        kAiBrake = 5,
        kAiAttack = 6,
        kAiStagger = 7,
        kAiDying = 8,
        kAiDead = 9,
    };
    // State words.
    enum : int16_t { kStateNormal = 0, kStateWaiting = 1, kStateDown = 2, kStateGone = 3 };
    // Motions.
    enum : int16_t { kMotionStand = 6, kMotionMove = 7 };
    // Bookkeeping bits.
    enum : uint16_t { kTookEvent = 0x1, kDefeatCounted = 0x2 };
    // The seen table's value for a slot whose client reported the enemy defeated.
    static constexpr uint8_t kSeenReported = 1;

    CEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    ~CEnemy() override;

    // One frame; true when the enemy is to be deleted.
    bool Update() override;
    virtual bool IsDistant() const { return (flags & kFlagDistant) != 0; }
    // The AI state transitions; the families point it at ThinkShared.
    virtual void Think() { ThinkShared(); }
    // What the current AI state does this frame; each family has its own.
    virtual void Act() { }
    virtual void AfterUpdate() { }
    virtual void OnMotionEvent(const ModelEvent& event) { (void)event; }

    // The unit's event handler: true only for the item-taking event (the caller then sets taken).
    static bool HandleEvent(CUnit& unit);
    // The taken enemy leaves a child behind; null when none could be made.
    CEnemy* ReleaseChild();
    void SetTaken() { enemyFlags |= kTaken; }
    void SetHold(bool held);
    void ResetHold();
    bool IsHeld() const { return (holdFlags & 1) != 0; }

    // Decisions.
    void SetAiState(int16_t state);
    void ThinkShared();
    bool AcquireTarget(int32_t mode);
    bool AcquireTargetByMode();
    void DropTarget();
    bool IsValidTarget(const CUnit* unit) const;
    void UpdateTargetGeometry();
    void UpdateCloseness();
    void ClearAttackSlots();
    void BuildAttackSlots();
    void WeighAttackSlots();
    int32_t EvaluateAttackSlots();
    bool ChooseAttack();
    void ResetCooldown();
    CUnit* FindSupportTarget(int32_t skillId, const SkillRecord& record);
    bool IsInReach(const CUnit* unit, float radius) const;

    // The frame's parts.
    void UpdateFrameStats();
    void UpdateReactions();
    void ReportMoveTime();
    void UpdateMotion();
    void OnHitFrame();
    void OnSkillFrame();
    void MoveStep();

    // Steering: the move heading turns toward m by r, the facing toward f by q, the speed toward s by
    // a; a turn brake b (not 0) lowers s on sharp turns.
    void Steer(float moveTarget, float moveRate, float faceTarget, float faceRate, float targetSpeed,
               float acceleration, float turnBrake);
    // Move heading and facing both turn toward the target.
    void SteerToward(float target, float rate, float targetSpeed, float acceleration, float turnBrake);
    // The body turns toward the target and the move heading follows the body.
    void SteerFacing(float target, float rate, float targetSpeed, float acceleration, float turnBrake);
    // AI state 1: circling the target at the keep range, or fleeing.
    void KeepDistance();
    void Circle(int32_t mode, float scale);
    void TimidKeepDistance();
    // While walking, a move heading far off the facing slows the enemy and swings its body round.
    void TurnInPlace();

    const EnemyRecord& Record() const { return *m_record; }
    const EnemyAiBlock& Ai() const { return m_record->ai; }
    bool HasTarget() const { return (enemyFlags & kHasTarget) != 0; }
    bool AilmentAOrD() const { return status.ailmentA != 0 || status.ailmentD != 0; }
    bool AilmentBOrC() const { return status.ailmentB != 0 || status.ailmentC != 0; }
    // The byte the registry's engagement test reads: the low byte of the enemy flags.
    uint8_t EngagementByte() const { return static_cast<uint8_t>(enemyFlags & 0xFF); }

    StatBlock statBlock;
    int32_t enemyId = 0;
    int32_t family = 0;
    int32_t variant = 0;
    uint16_t enemyFlags = 0;
    int16_t rank = 0;
    int16_t randomBits = 0;
    int16_t groupIndex = 0;
    int16_t aiState = kAiIdle;
    int16_t framesInState = 0;
    int16_t attackSlot = 0;
    int16_t attackFrame = 0;
    int16_t attackCooldown = 0;
    int16_t wakeCountdown = 0;
    int16_t staggerFrames = 0;
    CUnit* target = nullptr;
    float headingToTarget = 0.0f;
    float distanceToTarget = 0.0f;
    float closeness = 0.0f;
    float distanceFromHome = 0.0f;
    float homePosition[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float moveOrientation[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float walkSpeed = 0.0f;
    float bobPhase = 0.0f;
    int32_t blockedFrames = 0;
    float speedFactor = 1.0f;
    float speed = 0.0f;
    float hoverHeight = 0.0f;
    int16_t currentMotion = kMotionStand;
    int16_t previousMotion = -1;
    int16_t motionFrame = 0;
    int16_t motionEnded = 0;
    float hpRatio = 1.0f;
    int32_t chosenSkill = -1;
    const SkillRecord* chosenRecord = nullptr;
    CUnit* attackTarget = nullptr;
    int32_t attackSlotCount = 0;
    AttackSlot attackSlots[kAttackSlots];
    uint16_t holdFlags = 0;
    int16_t holdFrames = 0;
    uint8_t seen[4] = { 255, 255, 255, 255 };
    uint32_t moveTimerStart = 0;
    int32_t moveTimerRunning = 0;
    int16_t previousAiState = 0;
    int16_t reportedTargetKind = -1;
    int16_t reportedTargetId = -1;
    uint16_t bookkeeping = 0;
    // The fade the actor shows: 0 none, 2 fading out over fadeFrames.
    int16_t fadeMode = 0;
    int16_t fadeFrames = 0;

    // The heading the enemy faces (the third component of the unit's orientation).
    float& Facing() { return orientation[2]; }
    float& MoveHeading() { return moveOrientation[2]; }
    // The places a move step tries, each turned further from what blocked the one before.
    static constexpr int32_t kMoveProbes = 6;
    // The heading from the enemy to its home as of the last target geometry. Only a returning enemy
    // reads it, so it is worked out from the kept offset when first asked for.
    float HeadingToHome();
    void SetHeadingToHome(float heading);

private:
    void Init(const ActorSpawnRecord& spawnRecord);
    void CreateModel();
    bool OnEvent();
    void RecordDefeat();
    void DropBox();
    void DispatchMotionEvent(const ModelEvent* event);
    void QueueActionRecord();
    void ReportTarget();
    bool LookForNearest(uint32_t kinds);

    const EnemyRecord* m_record;
    bool m_motionChanged = false;
    float m_homeOffset[2] = {};
    CHeadingMemo m_targetHeading;
    CHeadingMemo m_pushHeading;
    CHeadingMemo m_probeHeadings[kMoveProbes];
    float m_headingToHome = 0.0f;
    bool m_headingToHomeStale = false;
    std::unique_ptr<CClumpNode> m_clump;
    std::unique_ptr<CModelInstance> m_instance;
};

#pragma once
// The base of the area's boss: a unit of the special-monster kind that lives on CUnit directly and
// is stepped by the BOSS task (BossTask.h) instead of the actor manager. It holds what every boss
// shares: the frame update, movement in the wrapped world (distances and headings are taken in the
// frame of the nearest player), target choice by numbered policies, the current action with its lock
// level and motion, the script interpreter, the armour rule, and the movement and action reports
// that the BOSS task sends to the party. A concrete boss overrides the virtual operations below.
// Game thread only.
#include <cstdint>
#include <memory>

#include "game/units/Unit.h"
#include "model/Collision.h"

class CBossModeState;
class CBossEffect;
class CModelFile;
class CBoss;

// Action ids; the names are those GetBossActionName answers.
enum BossAction : int16_t {
    kBossActNeutral = 0,
    kBossActDmg0 = 1,
    kBossActDmg1 = 2,
    kBossActAtk0 = 3,
    kBoss12ActWave = 4,
    kBossActAtk2 = 5,
    kBossActAtk3 = 6,
    kBossActMov0 = 7,
    kBossActMov1 = 8,
    kBossActMov2 = 9,
    kBossActMov3 = 10,
    kBossActSeal = 11,
    kBossActOmen = 12,
    kBoss12ActOmenWave = 13,
    kBossActDead = 14,
    kBossActStop = 15,
    kBossActEscape = 16,
    kBossActReturn = 17,
    kBossActChase = 18,
    kBossActNum = 19,
    kBoss12ActBreathU = 20,
    kBoss12ActBreathD = 21,
    kBoss12ActSkill = 22,
    kBoss12ActMagic = 23,
    kBoss12ActAttack0 = 24,
    kBoss12ActSigilAtk = 25,
    kBoss12ActRainBomb = 26,
};
inline constexpr int32_t kBossActionSlots = 27;

// Lock levels of SetAction: 0 interruptible (hit reactions, which so never replace a locked action),
// 1 idle (always taken, clears the lock), 2 death and special hits, 3 scripted actions. Above 3 the
// call is ignored.
enum BossLockLevel : int32_t {
    kBossLockInterruptible = 0,
    kBossLockIdle = 1,
    kBossLockDeath = 2,
    kBossLockScripted = 3,
};

// Target policies of SelectTarget. 2-14 look only at players with HP above 0, in registry order,
// and a tie keeps the first found.
enum BossTargetPolicy : int32_t {
    kPolicyNearest = 0,
    kPolicyFarthest = 1, // state word 0 only, no distance limit
    kPolicyMostHp = 2,
    kPolicyLeastHp = 3,
    kPolicyMostStat70 = 4,
    kPolicyLeastStat70 = 5,
    kPolicyMostStat72 = 6,
    kPolicyLeastStat72 = 7,
    kPolicyMostStat78 = 8,
    kPolicyLeastStat78 = 9,
    kPolicyMostStat80 = 10,
    kPolicyLeastStat80 = 11,
    kPolicyNoAilment = 12, // the last player with no status timer running
    kPolicyMostAilments = 13,
    kPolicyFewestAilments = 14,
};
inline constexpr float kBossNoDistanceLimit = 999999.0f;

// Script words. A script is a command followed by its arguments; -1 in command position continues
// at the start.
enum BossScriptCommand : int32_t {
    kScriptWrap = -1,
    kCmdWait = 2, // frames; -1 until another action replaces the neutral one, -2 until the running skill ends
    kCmdEscape = 3,
    kCmdChase = 4,
    kCmdReturn = 5,
    kCmdMoveToArena = 6, // distance
    kCmdMove1 = 7,
    kCmdIdle = 8,
    kCmdSkillOnTarget = 9, // policy, skill
    kCmdSkillOnSelf = 11, // skill
    kCmdSkillOnParty = 12, // skill
};
inline constexpr int32_t kWaitUntilReplaced = -1;
inline constexpr int32_t kWaitUntilSkillEnds = -2;

// The presence bytes the boss family's defeat report marks.
inline constexpr uint8_t kBossSeatEmpty = 255;
inline constexpr uint8_t kBossSeatPresent = 0;
inline constexpr uint8_t kBossSeatMarked = 1;

class CBoss : public CUnit {
public:
    CBoss();
    ~CBoss() override;

    // Slot 1: one animation step, the motion-ended flag, and the scene node placed at the boss.
    virtual void UpdateModel();
    // Slot 2: a player unit by the policy, or null (see BossTargetPolicy).
    virtual CUnit* SelectTarget(int32_t policy, float maxDistance);
    // Slot 3: the point, taken in the frame of the nearest player, lies within the arena.
    virtual bool IsInsideArena(const float* point);
    // Slot 4: the frame update the BOSS task calls.
    virtual void Update();
    // Slot 5: one frame of movement by speed, heading and drift, then the collider's push-out.
    virtual void Move();
    // Slot 6: the event just recorded by ApplyEvent.
    virtual void OnEvent();
    // Slot 7.
    virtual void SetAction(int16_t action, int32_t lockLevel, int32_t playMotion);
    // Slot 8.
    virtual int16_t GetAction() const { return currentAction; }
    // Slot 11: runs the five-word script {command, a1, a2, a3, -1} at position 0; its next position.
    virtual int32_t RunCommand(int32_t command, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0);
    // Slot 12: runs the command at `position` and answers the position of the next one.
    virtual int32_t ExecScriptCommand(const int32_t* scriptWords, int32_t position);
    // Slot 13.
    virtual void SetScript(const int32_t* scriptWords);
    // Slot 14: called by an action when it ends; back to idle, then the next command.
    virtual void NextScriptStep();
    // Slot 15.
    virtual bool IsInOmenPose() const { return omenPose != 0; }
    // Slots 16-18.
    virtual bool IsFinished() const { return finished != 0; }
    void ClearFinished() { finished = 0; }
    void SetFinished() { finished = 1; }
    // Slots 19-24.
    void DisableModelUpdate() { modelUpdate = 0; }
    void EnableModelUpdate() { modelUpdate = 1; }
    void DisableCollision() { collisionEnabled = 0; }
    void EnableCollision() { collisionEnabled = 1; }
    void ClearArmour() { armoured = 0; }
    void SetArmour() { armoured = 1; }
    // Slot 25: the stat block's stagger gauge.
    int16_t GetGauge() const;
    // Slot 26: the stagger maximum of the boss record of the unit's type id; 0 without one.
    int16_t GetRecordStaggerMax() const;
    // Slots 27, 28: speed moves toward `target` by `step` and stops there.
    void Accelerate(float target, float step);
    void Decelerate(float target, float step);
    // Slots 29-31: plain values no rule reads.
    void SetSpareValues(int32_t first, int32_t second) { spare[0] = first; spare[1] = second; }
    void SetSpareValue3(int32_t third) { spare[2] = third; }
    int32_t GetSpareValue2() const { return spare[1]; }
    // Slot 32: after the action step.
    virtual void AfterActionStep() { }
    // Slot 33: the current action's step function.
    virtual void ActionStep() { }
    // Slot 34: at the end of Update.
    virtual void EndOfUpdate() { }
    // Slot 35: a player's special skill result reached the boss; the unit the clients are told
    // about (null: none).
    virtual CUnit* OnSpecialSkillResult() { return nullptr; }
    // Slot 36: the status value the boss family reports (the item-event count); -1 none.
    virtual int32_t GetReportedStatus() const { return -1; }
    // Slot 37: the action goes out with the boss's own action record, so it is not queued as a
    // plain action change.
    virtual bool ReportsOwnRecord(int16_t /*action*/) const { return false; }
    // Slot 38: the action is not reported at all.
    virtual bool IsUnreported(int16_t /*action*/) const { return false; }

    // One frame of the neutral wait (wait frames and counter): true when it is over. A wait of n
    // frames lets n + 1 frames pass; -1 lasts until another action replaces the neutral one, -2
    // until the boss's running skill has ended.
    bool StepWait();

    void Hide();
    void Unhide();
    // Copies the live target's positions, heading and distance.
    void TrackTarget();
    void HoldPlayers() { holdingPlayers = 1; }
    void ReleasePlayers() { holdingPlayers = 0; }
    // A death effect at the boss in the boss effect table; null without a table.
    CBossEffect* SpawnDeathEffect();
    // A fresh mode state at the boss, published in g_pBossModeState.
    void CreateModeState();
    // The stage's "DMY_center01" node becomes the arena centre; (0, 0, 0, 1) without one.
    void FindArenaCentre();
    // Each of the three party slots 0 when it holds an active player, else 255; the fourth 0 while
    // any player is active.
    void MarkPresentPlayers();
    // The boss's action record (every unit owns one); made on first use.
    UnitActionRecord& Record();

    StatBlock statBlock;
    std::unique_ptr<CBossModeState> modeState;
    int32_t modeStateActive = 0;
    CModelFile* effectModelFile = nullptr; // the shared "xeffect" set
    float targetPosition[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float targetOffset[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float distanceToTarget = 0.0f;
    float headingToTarget = 0.0f;
    float speed = 0.0f; // units per frame before the factor 1.2
    float heading = 0.0f; // direction of travel
    float rotation[4] = { 0.0f, 0.0f, 0.0f, 1.0f }; // the model's angles; [2] about the vertical axis
    float drift[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float playerOffset[4] = { 0.0f, 0.0f, 0.0f, 1.0f }; // the position in the nearest player's frame
    CUnit* target = nullptr;
    int16_t stunCounter = 0;
    int16_t currentAction = kBossActNeutral;
    int16_t actionStep = 0;
    int16_t stepCounter = 0;
    const char* const* motionTable = nullptr; // by action id; kBossActionSlots entries, null = none
    float spareOrientation[2][4] = { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    uint8_t lockLevel = 0;
    uint8_t motionEnded = 0;
    uint8_t stunned = 0;
    uint8_t armoured = 0;
    uint8_t finished = 1; // a bare boss never runs; a concrete boss clears it
    uint8_t modelUpdate = 0;
    uint8_t collisionEnabled = 0;
    uint8_t holdingPlayers = 0;
    uint8_t omenPose = 0;
    float arenaCentre[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float arenaOffset[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float distanceToArena = 0.0f;
    float headingToArena = 0.0f;
    const int32_t* script = nullptr;
    int32_t scriptPosition = 0;
    int32_t lastCommand = 13;
    float moveTarget[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float moveStart[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    CCollider collider;
    int32_t spare[3] = {};
    int32_t hidden = 0;
    int32_t savedCollision = 0;
    int32_t waitFrames = 0;
    int32_t waitCounter = 0;
    uint32_t lastReportMs = 0;
    int32_t reportArmed = 0;
    int16_t lastReportedAction = 0;
    float lastReportedHeading = 0.0f;
    uint16_t revivalCountdown = 0;
    uint8_t presence[4] = { kBossSeatEmpty, kBossSeatEmpty, kBossSeatEmpty, kBossSeatEmpty };

protected:
    // Arena offset, distance and heading from the arena centre.
    void RefreshArena();
    // Queues a movement report when one is due (see Boss.cpp).
    void ReportMovement();
    // The unit event handler: forwards to OnEvent.
    static bool DispatchEvent(CUnit& unit);
};

// The mode state the model library reads (null while no boss has made one).
inline CBossModeState* g_pBossModeState = nullptr;

// The name of an action id (-1 the client manager's normal state); null for an unknown id.
const char* GetBossActionName(int32_t actionId);

// Queues the model files of a boss index (with the shared effect set; index 16 also its extra set
// and the enemy it leaves behind). An index outside the table queues nothing.
void QueueBossModels(int32_t bossIndex);
// Makes the BOSSEFFECT task, then the frozen BOSS task with the boss of the index, and sets the
// area controller's boss state to 2. An index without a boss factory starts nothing, logs it and
// answers null.
class CTaskBoss;
CTaskBoss* StartBossBattle(int32_t bossIndex);
// The end of the battle's start handshake: the area controller's boss state back to 0.
void EndBossBattle();

// The area controller's boss state: 0 none, 2 a boss battle is being opened. 0 without a controller.
enum : int32_t { kAreaBossNone = 0, kAreaBossBattle = 2 };
int32_t GetAreaBossState();
void SetAreaBossState(int32_t state);

// Damage of a boss attack from the user's action record (BossActions.cpp): the number of targets hit.
int32_t ApplyActionDamage(CBoss* user, CUnit* primary, const SkillRecord& attack);
int32_t ApplyAttackAt(CBoss* user, const float* point, const SkillRecord& attack);
// The same, with a hidden user unhidden for the call.
int32_t ApplyActionDamageSafe(CBoss* user, CUnit* primary, const SkillRecord& attack);
int32_t ApplyAttackAtSafe(CBoss* user, const float* point, const SkillRecord& attack);
// By attack id (GetBossAttackRecord); 0 for an id without a record.
int32_t ApplyBossAttack(CBoss* user, CUnit* target, int32_t attackId);
int32_t ApplyBossAttackAt(CBoss* user, const float* point, int32_t attackId);

#pragma once
// What the families' Act functions share: the state-entry bookkeeping, the steering of each AI
// state from a table of rates, speeds and brakes, the keep-distance choices, the lunges, heading
// coarsening, motion modes and the bobbing hover. Each family fills an EnemyActTable with its
// deviations from the common pattern and calls RunStandardAct, or uses the pieces itself.
#include <cstdint>

#include "app/Angle.h"
#include "game/enemies/Enemy.h"

// One steering call of a state: T (or the heading home), rate, target speed as a share of the walk
// speed, acceleration and turn brake.
struct EnemySteerRow {
    float rate;
    float walkShare;
    float acceleration;
    float brake;
};

// How AI state 1 is run.
struct EnemyKeepRow {
    enum Kind : uint8_t { kKeepDistance, kCircle, kNothing };
    enum Draw : uint8_t { kDrawNone, kDrawA, kDrawAB };
    Kind kind = kKeepDistance;
    Draw draw = kDrawNone; // flags 0x80 (and 0x100) take random bits in the state's first frame
    int32_t modeWhenSet = 0; // Circle's mode when flag 0x80 is set ...
    int32_t modeWhenClear = 0; // ... and when it is clear
    float scale = 0.8f;
};

// A rush at the target at the start of an attack.
struct EnemyLunge {
    int32_t id;
    int16_t frames;
    float minimumDistance; // < 0: none; kLungeKeepRange: the record's keep range
    float speed; // units a frame; < 0: the walk speed times -speed
    float rate;
    float acceleration;
    bool snap;
};
inline constexpr float kLungeKeepRange = -2.0f;

// The lunge of an id; null when it has none.
const EnemyLunge* FindEnemyLunge(int32_t id);

enum class EnemyPostStep : uint8_t {
    kNone,
    kTurnInPlace, // slow down and swing the body round (CEnemy::TurnInPlace)
    kFaceMoveHeading, // the same swing of the facing without the slowdown
    kFaceWhileWandering, // in state 2 the facing turns toward the move heading by 0.05
};

struct EnemyActTable {
    EnemySteerRow idle { 0.08f, 0.0f, 0.3f, 0.0f };
    float idleDecelerate = 0.3f; // without a target
    EnemySteerRow wander { 0.01f, 0.5f, 0.06f, 1.0f };
    float wanderTurn = kAnglePi / 2.0f;
    EnemySteerRow chase { 0.03f, 1.0f, 0.02f, 1.5f };
    EnemySteerRow back { 0.06f, 0.5f, 0.1f, 1.0f }; // state 4, toward home
    EnemySteerRow brake { 0.08f, 0.0f, 0.3f, 1.0f };
    float brakeDecelerate = 0.3f; // without a target
    EnemySteerRow attack { 0.08f, 0.0f, 0.3f, 0.0f };
    bool attackWithoutTarget = false;
    bool dyingDecelerates = true;
    EnemyKeepRow keep;
    const EnemyLunge* lunge = nullptr;
    // Motions (bit n for motion n) played in mode 10 instead of 00.
    uint32_t gaitMotions = 0;
    EnemyPostStep post = EnemyPostStep::kNone;
};

// A record of the steering calls the family code makes, for tests; null in the program.
struct EnemySteerCall {
    enum Op : uint8_t { kToward, kFacing, kSteer, kKeepDistance, kCircle, kDecelerate };
    Op op;
    float values[7];
};
class IEnemySteerProbe {
public:
    virtual ~IEnemySteerProbe() = default;
    virtual void OnSteer(const CEnemy& enemy, const EnemySteerCall& call) = 0;
};
extern IEnemySteerProbe* g_pEnemySteerProbe;

namespace enemy_act {

// The steering calls, reported to the probe when there is one.
void Toward(CEnemy& e, float heading, float rate, float speed, float acceleration, float brake);
void Toward(CEnemy& e, float heading, const EnemySteerRow& row);
void Facing(CEnemy& e, float heading, float rate, float speed, float acceleration, float brake);
void Steer(CEnemy& e, float moveTarget, float moveRate, float faceTarget, float faceRate, float speed,
           float acceleration, float brake);
void KeepDistance(CEnemy& e);
void Circle(CEnemy& e, int32_t mode, float scale);
// speed = ApproachValue(speed, 0, k)
void Decelerate(CEnemy& e, float k);

// The flag takes MtRandom's bit 0.
void DrawFlag(CEnemy& e, uint16_t flag);
// Clears the low `bits` bits of the angle's float representation.
float Coarsen(float heading, int32_t bits);

// Step 1: motions and bookkeeping of the state's first frame and of states 6 and 7.
void EnterState(CEnemy& e);
// Step 2: the steering of the current AI state.
void SteerState(CEnemy& e, const EnemyActTable& table);
void RunKeep(CEnemy& e, const EnemyKeepRow& keep);
void RunAttack(CEnemy& e, const EnemyActTable& table);
// Step 3: motion 7 walks (01), the table's gait motions use 10, anything else 00.
void SetMotionMode(CEnemy& e, uint32_t gaitMotions);
void RunPostStep(CEnemy& e, EnemyPostStep post);
// Steps 1 to 3 and the post step.
void RunStandardAct(CEnemy& e, const EnemyActTable& table);

// Advances the bob phase (a 16-bit angle kept in radians) by `units`.
void AdvanceBob(CEnemy& e, int32_t units);

} // namespace enemy_act

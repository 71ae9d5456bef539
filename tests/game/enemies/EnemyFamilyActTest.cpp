// The families' Act, run directly on a spawned enemy with its state set by the test; a probe
// records the steering calls the family code makes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "EnemyFixture.h"
#include "app/Angle.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

using Op = EnemySteerCall::Op;

class Recorder : public IEnemySteerProbe {
public:
    void OnSteer(const CEnemy&, const EnemySteerCall& call) override { calls.push_back(call); }
    std::vector<EnemySteerCall> calls;
};

// The walk speed that the table's shares are multiplied by: a share of 0.5 is expected as a target
// speed of 5.0 in the recorded call.
constexpr float kWalk = 10.0f;
constexpr float kT = 0.5f;
constexpr float kHome = -1.0f;

// Adds a player and a steering probe to the enemy world, and keeps every enemy it makes alive
// until teardown.
class FamilyActTest : public enemy_test::EnemyTest {
protected:
    void SetUp() override
    {
        EnemyTest::SetUp();
        // The player stands 1000 units from where Make spawns enemies, which matches the
        // distanceToTarget that Make sets.
        AddPlayer(24000.0f, 24000.0f);
        // The probe is installed after the base setup and removed in TearDown before the enemies
        // go. Without it, Act would record no calls and every steering expectation would fail.
        g_pEnemySteerProbe = &recorder;
    }
    void TearDown() override
    {
        g_pEnemySteerProbe = nullptr;
        made.clear();
        EnemyTest::TearDown();
    }

    // An enemy of `id` in `state`, past the state's first frame unless `frames` says otherwise.
    CEnemy& Make(int32_t id, int16_t state, bool target, int16_t frames = 1)
    {
        // The enemy is created from its table record rather than through the fake manager. The
        // vector keeps it alive, so the references that Make returns stay valid for the whole
        // test.
        made.emplace_back(CreateEnemyFromRecord(SpawnAt(id, 24000.0f, 23000.0f)));
        CEnemy& e = *made.back();
        e.aiState = state;
        e.framesInState = frames;
        e.walkSpeed = kWalk;
        e.speed = 20.0f;
        e.headingToTarget = kT;
        e.SetHeadingToHome(kHome);
        // A mid-range distance and attack slot 1 are the defaults, so the rank and state alone
        // decide the call. The lunge and dive tests change these values where the outcome depends
        // on them.
        e.distanceToTarget = 1000.0f;
        e.attackSlot = 1;
        if (target)
            e.enemyFlags |= CEnemy::kHasTarget;
        // Calls recorded while the enemy was being built are dropped, so after Act the recorder
        // holds only what Act made.
        recorder.calls.clear();
        return e;
    }

    Recorder recorder;
    std::vector<std::unique_ptr<CEnemy>> made;
};

// kNone marks calls whose first value is not a heading: Circle, Decelerate, Keep Distance and the
// no-call rows.
enum Heading : uint8_t { kToT, kToHome, kNone };

// One steering call: the operation; for Toward and Facing the heading, rate, target speed as a
// share of the walk speed, acceleration and brake; for Circle the mode (in rate) and scale (in
// share); for Decelerate the factor (in rate).
struct SteerCase {
    int32_t id;
    int16_t state;
    bool target;
    Op op;
    Heading heading;
    float rate;
    float share;
    float acceleration;
    float brake;
    uint16_t flags = 0; // enemy flags set before the step (0x80 picks Circle's mode)
};

// Short names that keep each row of kCases on one line.
constexpr Op kTw = EnemySteerCall::kToward;
constexpr Op kFc = EnemySteerCall::kFacing;
constexpr Op kKd = EnemySteerCall::kKeepDistance;
constexpr Op kCi = EnemySteerCall::kCircle;
constexpr Op kDe = EnemySteerCall::kDecelerate;
// This value is not a real operation. It marks rows where Act must make no steering call at all.
constexpr Op kNo = static_cast<Op>(255); // no call at all

// Each row is one family id, AI state and target presence, with the first steering call that Act
// should make. For example, row {66, 2, true, kTw, kToT, 0.01, 0.5, 0.06, 1.0} expects
// Toward(headingToTarget, 0.01, 10 * 0.5 = 5.0, 0.06, 1.0).
const SteerCase kCases[] = {
    // The common pattern (EB).
    { 66, 0, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 66, 0, false, kDe, kNone, 0.3f, 0, 0, 0 },
    { 66, 1, true, kKd, kNone, 0, 0, 0, 0 },
    { 66, 1, false, kKd, kNone, 0, 0, 0, 0 },
    { 66, 2, true, kTw, kToT, 0.01f, 0.5f, 0.06f, 1.0f },
    { 66, 2, false, kTw, kToT, 0.01f, 0.5f, 0.06f, 1.0f },
    { 66, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.5f },
    { 66, 3, false, kNo, kNone, 0, 0, 0, 0 },
    { 66, 4, true, kTw, kToHome, 0.06f, 0.5f, 0.1f, 1.0f },
    { 66, 4, false, kTw, kToHome, 0.06f, 0.5f, 0.1f, 1.0f },
    { 66, 5, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 1.0f },
    { 66, 5, false, kDe, kNone, 0.3f, 0, 0, 0 },
    { 66, 6, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 66, 6, false, kNo, kNone, 0, 0, 0, 0 },
    { 66, 7, true, kDe, kNone, 0.5f, 0, 0, 0 },
    { 66, 8, false, kDe, kNone, 0.5f, 0, 0, 0 },
    // E1: brake 0 when braking, faster wander, slower return, circling by rank.
    { 1, 5, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 1, 2, true, kTw, kToT, 0.05f, 0.5f, 0.06f, 1.0f },
    { 1, 4, true, kTw, kToHome, 0.06f, 0.6f, 0.1f, 1.0f },
    { 1, 1, true, kCi, kNone, 2, 0.8f, 0, 0, CEnemy::kCircleModeA },
    { 7, 1, true, kCi, kNone, 0, 0.5f, 0, 0 },
    // E2: rank 2 keeps distance, the others circle.
    { 16, 1, true, kKd, kNone, 0, 0, 0, 0 },
    { 13, 1, true, kCi, kNone, 0, 0.8f, 0, 0 },
    // EA.
    { 61, 1, true, kCi, kNone, 1, 1.0f, 0, 0 },
    { 56, 1, true, kCi, kNone, 1, 0.8f, 0, 0 },
    { 52, 1, true, kCi, kNone, 2, 0.6f, 0, 0, CEnemy::kCircleModeA },
    { 48, 2, true, kTw, kToT, 0.01f, 0.6f, 0.06f, 1.0f },
    { 48, 4, true, kTw, kToHome, 0.01f, 0.6f, 0.06f, 0.0f },
    { 48, 5, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    // EC: chase brakes 1.0; rank 3 turns its body first.
    { 79, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.0f },
    { 86, 0, true, kFc, kToT, 0.03f, 0.0f, 0.06f, 0.0f },
    { 86, 0, false, kNo, kNone, 0, 0, 0, 0 },
    { 86, 1, true, kNo, kNone, 0, 0, 0, 0 },
    { 86, 2, true, kFc, kToT, 0.03f, 0.5f, 0.06f, 1.0f },
    { 86, 3, true, kFc, kToT, 0.09f, 1.0f, 0.28f, 1.0f },
    { 86, 4, false, kFc, kToHome, 0.06f, 0.5f, 0.1f, 1.0f },
    { 86, 6, true, kFc, kToT, 0.24f, 0.0f, 0.3f, 0.0f },
    // ED ranks 2 and 4.
    { 93, 1, true, kCi, kNone, 1, 0.8f, 0, 0, CEnemy::kCircleModeA },
    { 100, 1, true, kCi, kNone, 2, 0.8f, 0, 0 },
    { 93, 2, true, kTw, kToT, 0.004f, 0.6f, 0.2f, 1.0f },
    { 93, 3, true, kTw, kToT, 0.0625f, 1.0f, 0.3f, 1.0f },
    { 93, 4, true, kTw, kToHome, 0.04f, 0.6f, 0.3f, 1.0f },
    { 93, 5, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    { 93, 6, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    { 90, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.0f },
    // EE.
    { 108, 1, true, kCi, kNone, 1, 0.5f, 0, 0 },
    { 105, 1, true, kKd, kNone, 0, 0, 0, 0 },
    { 108, 5, true, kTw, kToT, 0.08f, 0.0f, 0.2f, 0.0f },
    { 108, 5, false, kDe, kNone, 0.2f, 0, 0, 0 },
    { 104, 2, true, kTw, kToT, 0.05f, 0.5f, 0.03f, 1.0f },
    { 105, 2, true, kTw, kToT, 0.02f, 0.5f, 0.03f, 1.0f },
    { 113, 2, true, kTw, kToT, 0.005f, 0.5f, 0.03f, 0.5f },
    { 113, 4, true, kTw, kToHome, 0.01f, 0.6f, 0.06f, 0.0f },
    // EF.
    { 119, 2, true, kTw, kToT, 0.01f, 0.6f, 0.06f, 1.0f },
    { 119, 5, false, kDe, kNone, 0.2f, 0, 0, 0 },
    // EG plain ranks 0-4, then 5 and 6.
    { 132, 0, true, kTw, kToT, 0.125f, 0.0f, 0.0f, 0.0f },
    { 132, 2, true, kTw, kToT, 0.05f, 0.5f, 0.02f, 1.0f },
    { 132, 3, true, kTw, kToT, 0.0625f, 1.0f, 0.03f, 1.0f },
    { 132, 4, true, kTw, kToHome, 0.04f, 0.5f, 0.03f, 1.0f },
    { 132, 5, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    { 132, 6, true, kTw, kToT, 0.125f, 0.0f, 0.08f, 0.0f },
    { 160, 1, true, kCi, kNone, 2, 0.8f, 0, 0, CEnemy::kCircleModeA },
    { 163, 1, true, kCi, kNone, 1, 0.7f, 0, 0, CEnemy::kCircleModeA },
    { 170, 1, true, kCi, kNone, 0, 0.7f, 0, 0 },
    { 160, 2, true, kTw, kToT, 0.02f, 0.5f, 0.03f, 0.8f },
    { 163, 2, true, kTw, kToT, 0.01f, 0.5f, 0.03f, 0.6f },
    { 163, 3, true, kTw, kToT, 0.0625f, 1.0f, 0.3f, 1.0f },
    { 163, 4, true, kTw, kToHome, 0.04f, 0.6f, 0.3f, 1.0f },
    { 163, 0, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 163, 5, true, kTw, kToT, 0.05f, 0.0f, 0.3f, 0.0f },
    { 163, 6, true, kTw, kToT, 0.05f, 0.0f, 0.3f, 0.0f },
    // EI, EK.
    { 183, 2, true, kTw, kToT, 0.02f, 0.5f, 0.06f, 1.0f },
    { 183, 3, true, kTw, kToT, 0.03f, 1.0f, 0.03f, 1.0f },
    { 183, 4, true, kTw, kToHome, 0.02f, 0.5f, 0.06f, 0.0f },
    { 183, 6, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    { 189, 2, true, kTw, kToT, 0.1f, 0.5f, 0.06f, 1.0f },
    { 194, 2, true, kTw, kToT, 0.01f, 0.5f, 0.06f, 1.0f },
    { 194, 5, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    // EL ranks 2 and 4, then the others (207-210 among them).
    { 201, 1, true, kCi, kNone, 1, 0.3f, 0, 0 },
    { 201, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.5f },
    { 201, 4, true, kTw, kToHome, 0.01f, 0.5f, 0.06f, 0.0f },
    { 211, 6, false, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 201, 8, true, kNo, kNone, 0, 0, 0, 0 },
    { 207, 1, true, kKd, kNone, 0, 0, 0, 0 },
    { 207, 2, true, kTw, kToT, 0.02f, 0.5f, 0.03f, 1.0f },
    { 207, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.0f },
    { 207, 4, true, kTw, kToHome, 0.03f, 0.6f, 0.3f, 1.0f },
    { 198, 6, false, kNo, kNone, 0, 0, 0, 0 },
    { 198, 8, true, kNo, kNone, 0, 0, 0, 0 },
    { 198, 5, false, kDe, kNone, 0.3f, 0, 0, 0 },
    // EP, ES, ET.
    { 226, 2, true, kTw, kToT, 0.005f, 0.5f, 0.03f, 1.0f },
    { 223, 2, true, kTw, kToT, 0.05f, 0.5f, 0.05f, 1.0f },
    { 223, 6, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    { 237, 1, true, kCi, kNone, 2, 0.3f, 0, 0 },
    { 234, 2, true, kTw, kToT, 0.05f, 0.5f, 0.06f, 1.0f },
    { 237, 2, true, kTw, kToT, 0.02f, 0.5f, 0.02f, 1.5f },
    { 240, 2, true, kTw, kToT, 0.03f, 0.5f, 0.03f, 1.2f },
    { 234, 6, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 243, 2, true, kTw, kToT, 0.1f, 0.5f, 0.06f, 1.0f },
    { 243, 5, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 243, 6, true, kTw, kToT, 0.125f, 0.0f, 0.3f, 0.0f },
    // EU, EV, EW.
    { 250, 1, true, kKd, kNone, 0, 0, 0, 0 },
    { 256, 1, true, kCi, kNone, 2, 0.8f, 0, 0 },
    { 256, 1, true, kCi, kNone, 1, 0.8f, 0, 0, CEnemy::kCircleModeA },
    { 250, 2, true, kTw, kToT, 0.05f, 0.5f, 0.03f, 1.0f },
    { 253, 2, true, kTw, kToT, 0.02f, 0.5f, 0.03f, 0.8f },
    { 262, 2, true, kTw, kToT, 0.005f, 0.5f, 0.03f, 0.6f },
    { 250, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.0f },
    { 271, 2, true, kTw, kToT, 0.05f, 0.5f, 0.06f, 1.0f },
    { 272, 2, true, kTw, kToT, 0.02f, 0.5f, 0.06f, 1.5f },
    { 275, 2, true, kTw, kToT, 0.005f, 0.5f, 0.06f, 2.0f },
    { 278, 2, true, kTw, kToT, 0.005f, 0.5f, 0.03f, 0.8f },
    { 275, 4, true, kTw, kToHome, 0.01f, 0.6f, 0.06f, 0.0f },
    { 275, 5, false, kDe, kNone, 0.2f, 0, 0, 0 },
    { 286, 2, true, kTw, kToT, 0.004f, 0.5f, 0.06f, 1.0f },
    { 286, 3, true, kTw, kToT, 0.02f, 1.0f, 0.02f, 1.0f },
    { 286, 4, true, kTw, kToHome, 0.06f, 0.8f, 0.1f, 1.0f },
    { 286, 6, true, kTw, kToT, 0.08f, 0.0f, 0.3f, 0.0f },
    { 292, 3, true, kTw, kToT, 0.03f, 1.0f, 0.02f, 1.5f },
};

// Runs every row of kCases on a fresh enemy and checks only the first recorded call, its operation
// and the values that the operation uses.
TEST_F(FamilyActTest, EachFamilyRankAndStateMakesItsSteeringCall)
{
    for (const SteerCase& c : kCases) {
        CEnemy& e = Make(c.id, c.state, c.target);
        // The row's flags are OR'd in after Make, so the target bit set by Make is kept alongside
        // them.
        e.enemyFlags |= c.flags;
        e.Act();
        // The trace is set after Act but before any expectation, so every failure in this
        // iteration names the row that caused it.
        SCOPED_TRACE(testing::Message() << "id " << c.id << " state " << c.state << " target " << c.target);
        if (c.op == kNo) {
            EXPECT_TRUE(recorder.calls.empty());
            continue;
        }
        // ASSERT stops the iteration here, so front() is never read from an empty vector.
        ASSERT_FALSE(recorder.calls.empty());
        const EnemySteerCall& call = recorder.calls.front();
        ASSERT_EQ(call.op, c.op);
        const float* v = call.values;
        switch (c.op) {
        case EnemySteerCall::kToward:
        case EnemySteerCall::kFacing:
            // The heading is read back from the enemy after Act rather than taken from kT, because
            // some families coarsen headingToTarget inside Act.
            EXPECT_FLOAT_EQ(v[0], c.heading == kToHome ? kHome : e.headingToTarget);
            EXPECT_FLOAT_EQ(v[1], c.rate);
            EXPECT_FLOAT_EQ(v[2], kWalk * c.share);
            EXPECT_FLOAT_EQ(v[3], c.acceleration);
            EXPECT_FLOAT_EQ(v[4], c.brake);
            break;
        case EnemySteerCall::kCircle:
            // The Circle mode is an integer stored in a float, so it is compared exactly rather
            // than with a float tolerance.
            EXPECT_EQ(v[0], c.rate);
            EXPECT_FLOAT_EQ(v[1], c.share);
            break;
        case EnemySteerCall::kDecelerate:
            EXPECT_FLOAT_EQ(v[0], c.rate);
            break;
        default:
            break;
        }
    }
}

// For each lunging id, rushes at attack-state frame boundaries and at the distance limit, checking
// the Toward call's speed, acceleration and zero brake, and whether frame 0 snaps the move
// heading.
TEST_F(FamilyActTest, LungesRushUntilTheirFramesOrDistanceRunOut)
{
    struct Lunge {
        int32_t id;
        int16_t frames;
        // A negative value means the lunge has no distance limit. The step at frame 5 with
        // distance equal to -1 is then still expected to rush, because -1 < 0.
        float minimum; // -1 none
        float speed;
        float rate;
        float acceleration;
        bool snap;
    };
    // Id 249's limit is its table keepRange rather than a fixed number, so the test reads it from
    // the record.
    const float keep249 = GetEnemyRecord(249)->ai.keepRange;
    const Lunge lunges[] = {
        { 89, 48, 200, 30, 0.08f, 0.3f, false },   { 104, 32, 200, 40, 0.125f, 0.1f, false },
        { 118, 32, 200, 40, 0.125f, 0.1f, false }, { 182, 24, 250, 40, 0.16f, 0.1f, true },
        { 188, 32, 200, 40, 0.08f, 0.3f, true },   { 222, 16, -1, 40, 0.08f, 0.3f, false },
        { 233, 48, 200, 30, 0.08f, 0.3f, false },  { 249, 32, keep249, kWalk * 1.5f, 0.08f, 0.3f, true },
        { 271, 32, 200, 40, 0.125f, 0.1f, false },
    };
    for (const Lunge& l : lunges) {
        SCOPED_TRACE(l.id);
        // frame, distance, rushing
        const std::tuple<int16_t, float, bool> steps[] = {
            { 0, l.minimum + 1.0f, true },
            { static_cast<int16_t>(l.frames - 1), l.minimum + 1.0f, true },
            { l.frames, l.minimum + 1.0f, false },
            { 5, l.minimum, l.minimum < 0.0f },
        };
        for (const auto& [frame, distance, rushing] : steps) {
            CEnemy& e = Make(l.id, CEnemy::kAiAttack, true, frame);
            e.distanceToTarget = distance;
            // Both angles start at -2, a value that neither heading field equals. A move heading
            // equal to headingToTarget after Act therefore shows that the lunge snapped it.
            e.Facing() = -2.0f;
            e.MoveHeading() = -2.0f;
            e.Act();
            ASSERT_FALSE(recorder.calls.empty());
            const EnemySteerCall& call = recorder.calls.front();
            EXPECT_EQ(call.op, EnemySteerCall::kToward);
            EXPECT_FLOAT_EQ(call.values[1], l.rate);
            // A stopped lunge asks for speed 0 with acceleration 0.3. A rushing one uses the row's
            // speed, for example 15 for id 249 (walk 10 * 1.5).
            EXPECT_FLOAT_EQ(call.values[2], rushing ? l.speed : 0.0f) << frame << " " << distance;
            EXPECT_FLOAT_EQ(call.values[3], rushing ? l.acceleration : 0.3f);
            EXPECT_FLOAT_EQ(call.values[4], 0.0f);
            if (frame == 0) {
                EXPECT_EQ(e.MoveHeading() == e.headingToTarget, l.snap);
            }
        }
    }
}

// Checks which families clear low mantissa bits of headingToTarget during Act, which rounds the
// heading to a coarser set of directions.
TEST_F(FamilyActTest, HeadingsAreCoarsenedWhereTheFamiliesWalkInFixedDirections)
{
    const float fine = 0.7123456f;
    // Returns the low `bits` bits of the float's pattern. A result of 0 means those bits were
    // cleared.
    auto lowBits = [](float x, int bits) { return std::bit_cast<uint32_t>(x) & ((1u << bits) - 1u); };
    // E1 id 0 never; id 1 only while walking.
    for (const auto& [id, state, coarse] : { std::tuple { 0, CEnemy::kAiWander, false },
                                             std::tuple { 1, CEnemy::kAiWander, true },
                                             std::tuple { 1, CEnemy::kAiIdle, false } }) {
        CEnemy& e = Make(id, state, true);
        // The motion follows the state, so id 1 is tested both walking and standing. Only the
        // walking case is expected to coarsen.
        e.currentMotion = state == CEnemy::kAiWander ? CEnemy::kMotionMove : CEnemy::kMotionStand;
        e.headingToTarget = fine;
        e.Act();
        // The test requires the 0.7123456 heading to have nonzero low bits. This expectation then
        // tells a coarsened heading apart from an untouched one.
        EXPECT_EQ(lowBits(e.headingToTarget, 22) == 0, coarse) << id;
        EXPECT_EQ(e.headingToTarget, coarse ? std::bit_cast<float>(std::bit_cast<uint32_t>(fine) & ~0x3FFFFFu) : fine);
    }
    // EG ranks 0-4 in every state, not ranks 5-6.
    for (int32_t id : { 131, 132, 141, 146, 153, 160, 163 }) {
        for (int16_t state : { CEnemy::kAiIdle, CEnemy::kAiChase, CEnemy::kAiStagger }) {
            CEnemy& e = Make(id, state, true);
            e.headingToTarget = fine;
            e.Act();
            // The check covers only the low 21 bits. Ids below 160 are expected cleared in idle,
            // chase and stagger alike.
            EXPECT_EQ(lowBits(e.headingToTarget, 21) == 0, id < 160) << id << " " << state;
        }
    }
    // EU: 18 to 21 bits, as many as the next draw says.
    for (uint32_t seed : { 1u, 2u, 3u, 4u, 5u, 6u }) {
        // The generator is seeded three times. The first seeding predicts the draw. The second
        // makes Make consume the same draws on each pass. The third ensures Act's first draw is
        // the predicted one. For example, a draw whose low two bits are 2 clears 20 bits.
        SeedMtRandom(seed);
        const int bits = 18 + static_cast<int>(MtRandom() & 3);
        SeedMtRandom(seed);
        CEnemy& e = Make(250, CEnemy::kAiIdle, true);
        SeedMtRandom(seed);
        e.headingToTarget = fine;
        e.Act();
        EXPECT_EQ(std::bit_cast<uint32_t>(e.headingToTarget), std::bit_cast<uint32_t>(fine) & ~((1u << bits) - 1u));
    }
}

// In the attack state, checks the motion-mode bits that Act sets for each id and motion. Some ids
// get the special gait bit, one motion gets the walking bit, and others get neither.
TEST_F(FamilyActTest, MotionModesFollowTheMotion)
{
    // id, motion, expected mode bits
    const std::tuple<int32_t, int16_t, uint16_t> cases[] = {
        { 66, 7, CEnemy::kMotionWalking },   { 66, 2, 0 }, { 3, 2, CEnemy::kMotionSpecialGait },
        { 5, 3, CEnemy::kMotionSpecialGait }, { 1, 2, 0 }, { 22, 3, CEnemy::kMotionSpecialGait },
        { 35, 2, CEnemy::kMotionSpecialGait }, { 89, 0, CEnemy::kMotionSpecialGait }, { 90, 0, 0 },
    };
    for (const auto& [id, motion, mode] : cases) {
        CEnemy& e = Make(id, CEnemy::kAiAttack, true);
        e.currentMotion = motion;
        e.Act();
        EXPECT_EQ(e.enemyFlags & CEnemy::kMotionModeMask, mode) << id << " motion " << motion;
    }
}

} // namespace

namespace {

TEST_F(FamilyActTest, BobbingHoversRiseAndFall)
{
    // The idle phase step in 16-bit angle units. One Act from phase 0 should advance bobPhase by
    // exactly this amount.
    const float step = Angle16ToRadians(584);
    // EU 249: x 30 + 80; EW ranks 0-1: x 60 + 100; EW rank 2 does not bob.
    for (const auto& [id, amplitude, base] : { std::tuple { 249, 30.0f, 80.0f }, std::tuple { 284, 60.0f, 100.0f } }) {
        CEnemy& e = Make(id, CEnemy::kAiIdle, true);
        e.Act();
        EXPECT_FLOAT_EQ(e.bobPhase, step) << id;
        // The height follows sin(phase) * amplitude + base. For id 249 that is sin(step) * 30 + 80
        // after the first frame.
        EXPECT_FLOAT_EQ(e.hoverHeight, std::sin(step) * amplitude + base) << id;
        CEnemy& a = Make(id, CEnemy::kAiAttack, true);
        a.attackSlot = 0;
        a.hoverHeight = 12.0f;
        a.Act();
        // In attack slot 0 the phase advances by the smaller 291-unit step, while the height stays
        // at the test's 12.
        EXPECT_FLOAT_EQ(a.bobPhase, Angle16ToRadians(291)) << id;
        EXPECT_FLOAT_EQ(a.hoverHeight, 12.0f) << id;
        CEnemy& d = Make(id, CEnemy::kAiDying, true);
        d.hoverHeight = 100.0f;
        d.Act();
        // While dying, one Act lowers the hover height from 100, by 8 for id 249 and by 10 for id
        // 284.
        EXPECT_FLOAT_EQ(d.hoverHeight, id == 249 ? 92.0f : 90.0f) << id;
    }
    // Id 286 is the EW rank that does not bob, so its height stays at exactly 0.
    CEnemy& still = Make(286, CEnemy::kAiIdle, true);
    still.Act();
    EXPECT_EQ(still.hoverHeight, 0.0f);
}

TEST_F(FamilyActTest, EdRank3SinksWhileDyingAndEfRank2DivesToCast)
{
    // AfterUpdate, not Act, drives these heights. 200 dying frames are enough to reach the -50
    // floor.
    CEnemy& ed = Make(97, CEnemy::kAiDying, false);
    for (int i = 0; i < 200; ++i)
        ed.AfterUpdate();
    EXPECT_NEAR(ed.hoverHeight, -50.0f, 0.01f);
    ed.aiState = CEnemy::kAiIdle;
    ed.AfterUpdate();
    EXPECT_NEAR(ed.hoverHeight, -40.0f, 0.01f); // back up by 0.2 a frame
    // Id 89 is another ED rank, and one dying frame leaves its height at 0.
    CEnemy& ed0 = Make(89, CEnemy::kAiDying, false);
    ed0.AfterUpdate();
    EXPECT_EQ(ed0.hoverHeight, 0.0f);

    // slot, frames, expected height after one step from 0 (or from -100 when settling)
    const std::tuple<int16_t, int16_t, float, float> dives[] = {
        { 2, 10, 0.0f, -12.0f }, { 3, 49, 0.0f, -12.0f }, { 2, 50, -100.0f, -90.0f }, { 0, 10, -100.0f, -90.0f },
    };
    for (const auto& [slot, frames, from, to] : dives) {
        CEnemy& ef = Make(122, CEnemy::kAiAttack, true, frames);
        ef.attackSlot = slot;
        ef.hoverHeight = from;
        ef.AfterUpdate();
        EXPECT_FLOAT_EQ(ef.hoverHeight, to) << slot << " " << frames;
    }
    // Id 119 is a different EF rank, so the same slot and frame give no dive.
    CEnemy& ef1 = Make(119, CEnemy::kAiAttack, true, 10);
    ef1.attackSlot = 2;
    ef1.AfterUpdate();
    EXPECT_EQ(ef1.hoverHeight, 0.0f);
}

// Id 244 switches between move and stand through transition motions 12 and 11. While motionEnded
// is 0 it holds the transition, and it switches on the first frame after the transition ends.
TEST_F(FamilyActTest, EtRank1StopsAndStartsThroughItsTransitionMotions)
{
    // Frame 0 with a previous move motion is what starts the stop transition. The test then sets
    // previousMotion and framesInState itself for each later step.
    CEnemy& e = Make(244, CEnemy::kAiIdle, true, 0);
    e.previousMotion = CEnemy::kMotionMove;
    e.Act();
    EXPECT_EQ(e.currentMotion, 12);
    e.previousMotion = 12;
    e.framesInState = 1;
    e.motionEnded = 0;
    e.Act();
    EXPECT_EQ(e.currentMotion, 12);
    e.motionEnded = 1;
    e.Act();
    EXPECT_EQ(e.currentMotion, CEnemy::kMotionStand);

    e.aiState = CEnemy::kAiChase;
    e.framesInState = 0;
    e.previousMotion = CEnemy::kMotionStand;
    e.Act();
    EXPECT_EQ(e.currentMotion, 11);
    e.previousMotion = 11;
    e.framesInState = 1;
    e.motionEnded = 1;
    e.Act();
    EXPECT_EQ(e.currentMotion, CEnemy::kMotionMove);

    // Rank 0 stands at once.
    CEnemy& base = Make(243, CEnemy::kAiIdle, true, 0);
    base.previousMotion = CEnemy::kMotionMove;
    base.Act();
    EXPECT_EQ(base.currentMotion, CEnemy::kMotionStand);

    // After 48 frames of keeping distance rank 1 brakes, without steering that frame.
    CEnemy& keep = Make(245, CEnemy::kAiKeepDistance, true, 48);
    // At frame 48 the enemy still keeps its distance and makes exactly one steering call.
    keep.Act();
    EXPECT_EQ(keep.aiState, CEnemy::kAiKeepDistance);
    EXPECT_EQ(recorder.calls.size(), 1u);
    // At frame 49 it switches to braking. framesInState resets to 0, previousAiState stays 3, no
    // steering call is made, and the motion-mode bits are left as they were.
    CEnemy& done = Make(245, CEnemy::kAiKeepDistance, true, 49);
    const uint16_t mode = done.enemyFlags & CEnemy::kMotionModeMask;
    done.previousAiState = 3;
    done.Act();
    EXPECT_EQ(done.aiState, CEnemy::kAiBrake);
    EXPECT_EQ(done.framesInState, 0);
    EXPECT_EQ(done.previousAiState, 3);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(done.enemyFlags & CEnemy::kMotionModeMask, mode);
}

TEST_F(FamilyActTest, EcRank3SwingsAsideWhileBrakingAndStandsStraightAfter)
{
    // Each seed fixes the first random draw, whose low bit picks the side on which the enemy turns
    // while braking.
    for (uint32_t seed : { 1u, 2u, 3u, 4u }) {
        CEnemy& e = Make(86, CEnemy::kAiBrake, true, 0);
        auto& ec = static_cast<CEnemyEC&>(e);
        e.speed = 5.0f; // half the walk speed: a quarter turn's half
        e.previousAiState = 3;
        SeedMtRandom(seed);
        // The draw is made here only to predict the side. Reseeding makes Act see the same draw.
        const bool side = (MtRandom() & 1) != 0;
        SeedMtRandom(seed);
        e.Act();
        // The turn target is the target heading plus or minus a quarter of pi. For example, 0.5 +
        // pi/4 is about 1.285.
        EXPECT_FLOAT_EQ(ec.brakeTurnTarget, kT + (side ? 1.0f : -1.0f) * kAnglePi / 4.0f);
        ASSERT_FALSE(recorder.calls.empty());
        const EnemySteerCall& call = recorder.calls.front();
        EXPECT_EQ(call.op, EnemySteerCall::kSteer);
        EXPECT_FLOAT_EQ(call.values[2], ec.brakeTurnTarget);
        EXPECT_FLOAT_EQ(call.values[1], 0.0f);
        EXPECT_FLOAT_EQ(call.values[3], 0.1f);
        EXPECT_FLOAT_EQ(call.values[4], 0.0f);
        EXPECT_FLOAT_EQ(call.values[5], 0.1f);
    }
    // With no target at frame 3 and speed 4, braking ends: the state becomes idle, the frame count
    // and speed drop to 0, and previousAiState is kept.
    CEnemy& slow = Make(86, CEnemy::kAiBrake, false, 3);
    slow.speed = 4.0f;
    slow.previousAiState = 3;
    slow.Act();
    EXPECT_EQ(slow.aiState, CEnemy::kAiIdle);
    EXPECT_EQ(slow.framesInState, 0);
    EXPECT_EQ(slow.speed, 0.0f);
    EXPECT_EQ(slow.previousAiState, 3);
}

} // namespace

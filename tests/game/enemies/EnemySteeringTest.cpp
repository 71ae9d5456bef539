// Steering: the turn brake, circling and fleeing at the keep range, and the turn in place.
#include "EnemyFixture.h"

#include <cmath>

#include "app/Angle.h"

namespace enemy_test {
namespace {

constexpr float kPi = kAnglePi;
constexpr float kWalk = 10.0f;

// Where TurnTowardRate lands when no wrap is involved.
float Turned(float from, float to, float rate) { return from + rate * (to - from); }

// The next RandomSigned(x) the generator will give after seeding with `seed`.
float DrawAfterSeed(uint32_t seed, int32_t skip, float x)
{
    SeedMtRandom(seed);
    for (int32_t i = 0; i < skip; ++i)
        MtRandom();
    const float v = RandomSigned(x);
    SeedMtRandom(seed);
    return v;
}

class SteeringTest : public EnemyTest {
protected:
    // An enemy of `id` standing still with its heading and facing both at `heading`.
    CEnemy& Still(int32_t id, float heading, float keepRange = 400.0f, uint32_t sizeClass = 4)
    {
        EnemyRecord& record = OwnRecord(id);
        record.ai.keepRange = keepRange;
        record.groupSize = sizeClass;
        CEnemy& e = Spawn(id, 9000.0f, 9000.0f);
        e.MoveHeading() = heading;
        e.Facing() = heading;
        e.speed = 0.0f;
        e.walkSpeed = kWalk;
        e.aiState = CEnemy::kAiKeepDistance;
        e.framesInState = 5;
        return e;
    }
};

TEST_F(SteeringTest, SteerTurnsHeadingAndFacingAndBrakesOnSharpTurns)
{
    struct Case {
        const char* what;
        float move; // the move target; heading and facing start at 0
        float moveRate;
        float face;
        float faceRate;
        float acceleration;
        float brake;
        float speed; // after the call, from 0 toward a target speed of 10
        float heading;
        float facing;
    } cases[] = {
        { "no brake: full speed", kPi / 2, 0.5f, -1.0f, 0.25f, 1.0f, 0.0f, 10.0f, kPi / 4, -0.25f },
        // The trial turn covers 0.3 x pi/2: the share 0.15 of pi is taken off.
        { "a quarter turn, brake 1", kPi / 2, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 8.5f, kPi / 4, 0.0f },
        { "the same turn, brake 0.5", kPi / 2, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 7.0f, kPi / 4, 0.0f },
        { "the brake never reverses", kPi / 2, 0.5f, 0.0f, 0.0f, 1.0f, 0.1f, 0.0f, kPi / 4, 0.0f },
        { "acceleration is the share of the way", kPi / 2, 0.5f, 0.0f, 0.0f, 0.25f, 1.0f, 2.125f, kPi / 4, 0.0f },
        { "straight ahead does not brake", 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 10.0f, 0.0f, 0.0f },
        // A negative rate turns away: the trial swings 0.3 pi toward the opposite side.
        { "turning away brakes on the way round", 0.0f, -0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 7.0f, kPi / 2, 0.0f },
        { "no acceleration keeps the speed", kPi / 2, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
    };
    OwnRecord(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Spawn(1, 9000.0f, 9000.0f);
        e.MoveHeading() = 0.0f;
        e.Facing() = 0.0f;
        e.speed = 0.0f;
        e.Steer(c.move, c.moveRate, c.face, c.faceRate, 10.0f, c.acceleration, c.brake);
        EXPECT_NEAR(e.speed, c.speed, 1e-4f);
        EXPECT_NEAR(std::fabs(e.MoveHeading()), c.heading, 1e-5f);
        EXPECT_NEAR(e.Facing(), c.facing, 1e-5f);
    }
}

TEST_F(SteeringTest, SteerTowardTurnsBothAndSteerFacingLetsTheHeadingFollowTheBody)
{
    OwnRecord(1);
    CEnemy& a = Spawn(1, 9000.0f, 9000.0f);
    a.MoveHeading() = 0.0f;
    a.Facing() = 0.4f;
    a.SteerToward(1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(a.MoveHeading(), 0.5f, 1e-6f);
    EXPECT_NEAR(a.Facing(), 0.7f, 1e-6f);

    CEnemy& b = Spawn(1, 9000.0f, 9000.0f);
    b.MoveHeading() = 0.0f;
    b.Facing() = 0.4f;
    b.SteerFacing(1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(b.MoveHeading(), 0.2f, 1e-6f) << "toward where the body faced before it turned";
    EXPECT_NEAR(b.Facing(), 0.7f, 1e-6f);
}

// One step of Circle from standing still, heading and facing straight away from a target at T =
// pi/2 (away = -pi/2): the move heading turns the share c x 0.2 x scale of the way to the circling
// heading, whose offset from the straight-away line the table gives.
TEST_F(SteeringTest, CirclingHeadingOffsetsByClosenessAndSide)
{
    constexpr float kAway = -kPi / 2;
    constexpr uint32_t kSeed = 77;
    struct Case {
        const char* what;
        float closeness;
        int16_t randomBits;
        float offset; // without the random part
        bool jitter; // plus RandomSigned(pi/10), negated with the rest
    } cases[] = {
        { "close: straight away", 0.9f, 0, 0.0f, false },
        { "close, other side: straight away", 0.9f, 2, 0.0f, false },
        { "0.8 is close", 0.8f, 2, 0.0f, false },
        { "halfway, bit 1 clear: 36 degrees one way", 0.5f, 0, -kPi / 5, false },
        { "halfway, bit 1 set: 36 degrees the other", 0.5f, 2, kPi / 5, false },
        { "only bit 1 picks the side", 0.5f, 0x7FFD, -kPi / 5, false },
        { "0.4 is halfway", 0.4f, 0, -0.4f * 2 * kPi / 5, false },
        { "near the keep range, bit 1 clear", 0.2f, 0, 0.8f * 2 * kPi / 5, true },
        { "near the keep range, bit 1 set", 0.2f, 2, -0.8f * 2 * kPi / 5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Still(1, kAway);
        e.headingToTarget = kPi / 2;
        e.closeness = c.closeness;
        e.randomBits = c.randomBits;
        SeedMtRandom(kSeed);
        const uint32_t firstDraw = MtRandom();
        float expected = c.offset;
        if (c.jitter) {
            const float u = DrawAfterSeed(kSeed, 0, kPi / 10);
            expected += c.offset < 0.0f ? -u : u;
        } else {
            SeedMtRandom(kSeed);
        }
        e.Circle(0, 1.0f);
        const float rate = c.closeness * 0.2f;
        EXPECT_NEAR(AngleWrap(e.MoveHeading() - kAway), rate * expected, 1e-5f);
        EXPECT_NEAR(AngleWrap(e.Facing() - kAway), 0.1f * expected, 1e-5f);
        if (!c.jitter) {
            EXPECT_EQ(MtRandom(), firstDraw) << "no draw when the offset has no random part";
        }
    }
}

TEST_F(SteeringTest, CirclingLongEnoughSettlesOnTheLineAndSpeed)
{
    struct Case {
        const char* what;
        float closeness;
        int16_t randomBits;
        int32_t mode;
        float heading; // where the move heading settles, T = pi/2
        float facing;
    } cases[] = {
        { "close: backs straight away", 0.9f, 0, 0, -kPi / 2, -kPi / 2 },
        { "halfway: 36 degrees off the line", 0.5f, 0, 0, -0.7f * kPi, -0.7f * kPi },
        { "halfway, other side", 0.5f, 2, 0, -0.3f * kPi, -0.3f * kPi },
        { "mode 1 faces the target", 0.5f, 0, 1, -0.7f * kPi, kPi / 2 },
        { "mode 2: the heading follows the body", 0.5f, 2, 2, -0.3f * kPi, -0.3f * kPi },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start off the line so the settling shows.
        CEnemy& e = Still(1, -kPi / 2 + 0.3f);
        e.headingToTarget = kPi / 2;
        e.Facing() = c.mode == 1 ? 1.0f : e.Facing();
        for (int i = 0; i < 600; ++i) {
            e.closeness = c.closeness;
            e.randomBits = c.randomBits;
            e.Circle(c.mode, 1.0f);
        }
        EXPECT_NEAR(e.MoveHeading(), c.heading, 1e-3f);
        EXPECT_NEAR(e.Facing(), c.facing, 1e-3f);
        EXPECT_NEAR(e.speed, kWalk * (1.0f + c.closeness * c.closeness), 1e-2f);
    }
}

// One step from standing still, already straight away from the target at closeness 0.9 (no turn,
// so no brake): the speed reaches the share c x 0.1 x scale of walk x (1 + c x c).
TEST_F(SteeringTest, ScaleComesFromTheSizeClassAndShrinksUnderTheMark)
{
    struct Case {
        const char* what;
        uint32_t groupSize; // the size class
        bool mark;
        float scale;
    } cases[] = {
        { "size class 1", 1, false, 0.4f },
        { "size class 3", 3, false, 0.8f },
        { "size class 4", 4, false, 1.0f },
        { "the mark word takes a third off", 3, true, 0.8f * 2 / 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Still(1, -kPi / 2, 400.0f, c.groupSize);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.9f;
        e.status.mark = c.mark ? 1 : 0;
        e.KeepDistance();
        EXPECT_NEAR(e.speed, kWalk * 1.81f * 0.09f * c.scale, 1e-5f);
    }
}

TEST_F(SteeringTest, ShortKeepRangeCountsAsCloseness08)
{
    for (float keep : { 50.0f, 99.0f, 100.0f }) {
        SCOPED_TRACE(keep);
        CEnemy& e = Still(1, -kPi / 2, keep);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.3f;
        SeedMtRandom(5);
        e.Circle(0, 1.0f);
        EXPECT_FLOAT_EQ(e.closeness, keep < 100.0f ? 0.8f : 0.3f);
    }
}

// Which circling the keep-distance state picks, seen from the first step with heading and facing
// 0.3 off the straight-away line (T = pi/2, closeness 0.5, bit 1 clear: the circling heading is
// 36 degrees below the line; size class 4: scale 1).
TEST_F(SteeringTest, KeepDistanceCirclesByTheTwoFlagBitsDrawnOnEntry)
{
    constexpr float kStart = -kPi / 2 + 0.3f;
    constexpr float kCircle = -0.7f * kPi;
    struct Case {
        const char* what;
        uint16_t flags;
        float heading;
        float facing;
    } cases[] = {
        { "0x80 clear: mode 0", CEnemy::kCircleModeB, Turned(kStart, kCircle, 0.1f), Turned(kStart, kCircle, 0.1f) },
        { "0x80 set, 0x100 clear: faces the target", CEnemy::kCircleModeA, Turned(kStart, kCircle, 0.1f),
          Turned(kStart, kPi / 2, 0.05f) },
        { "both set: the heading follows the body", CEnemy::kCircleModeA | CEnemy::kCircleModeB, kStart,
          Turned(kStart, kCircle, 0.05f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Still(1, kStart);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.5f;
        e.randomBits = 0;
        e.enemyFlags = c.flags;
        e.KeepDistance();
        EXPECT_NEAR(e.MoveHeading(), c.heading, 1e-5f);
        EXPECT_NEAR(e.Facing(), c.facing, 1e-5f);
        EXPECT_EQ(e.enemyFlags & (CEnemy::kCircleModeA | CEnemy::kCircleModeB), c.flags) << "kept after entry";
    }

    // On entry the two bits are drawn, 0x80 first.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        CEnemy& e = Still(1, kStart);
        SeedMtRandom(seed);
        const uint32_t first = MtRandom() & 1;
        const uint32_t second = MtRandom() & 1;
        SeedMtRandom(seed);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.5f;
        e.framesInState = 0;
        // Start from the opposite bits so the draw has to change them.
        e.enemyFlags = static_cast<uint16_t>((first != 0 ? 0 : CEnemy::kCircleModeA) | (second != 0 ? 0 : CEnemy::kCircleModeB));
        e.KeepDistance();
        EXPECT_EQ((e.enemyFlags & CEnemy::kCircleModeA) != 0, first != 0) << seed;
        EXPECT_EQ((e.enemyFlags & CEnemy::kCircleModeB) != 0, second != 0) << seed;
    }
}

TEST_F(SteeringTest, TimidVariantFleesFor60FramesThenAttacksOrBrakes)
{
    constexpr float kAway = -kPi / 2;
    // Close: straight away; the speed wobbles by u = RandomSigned(0.2), drawn first.
    {
        CEnemy& e = Still(0, kAway);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.9f;
        e.framesInState = 60;
        const float u = DrawAfterSeed(11, 0, 0.2f);
        e.KeepDistance();
        EXPECT_NEAR(e.speed, 0.9f * kWalk * (1.0f + 0.81f * (1.1f + u)), 1e-4f) << "acceleration is c";
        EXPECT_FLOAT_EQ(e.MoveHeading(), kAway);
        EXPECT_EQ(e.aiState, CEnemy::kAiKeepDistance);
    }
    // Near the keep range: the circling offset with its own draw after u; rates 0.2 and 0.5.
    {
        CEnemy& e = Still(0, kAway);
        e.headingToTarget = kPi / 2;
        e.closeness = 0.2f;
        e.randomBits = 2;
        const float jitter = DrawAfterSeed(12, 1, kPi / 10);
        const float offset = -(jitter + 0.8f * 2 * kPi / 5);
        e.Circle(2, 0.8f); // the base variant flees even when asked to circle
        EXPECT_NEAR(AngleWrap(e.MoveHeading() - kAway), 0.2f * offset, 1e-5f);
        EXPECT_NEAR(AngleWrap(e.Facing() - kAway), 0.5f * offset, 1e-5f);
    }
    // Frame 61: no attack to choose (the target far out of reach) brakes ...
    {
        CEnemy& e = Still(0, kAway);
        e.distanceToTarget = 5000.0f;
        e.framesInState = 61;
        e.KeepDistance();
        EXPECT_EQ(e.aiState, CEnemy::kAiBrake);
    }
    // ... one in reach attacks, turning toward the target and slowing down.
    {
        CPlayerUnit& player = AddPlayer(20100.0f, 20000.0f);
        OwnRecord(0).ai.keepRange = 400.0f;
        CEnemy& e = Spawn(0, 20000.0f, 20000.0f);
        ASSERT_TRUE(e.AcquireTarget(0));
        e.UpdateTargetGeometry();
        e.aiState = CEnemy::kAiKeepDistance;
        e.framesInState = 61;
        e.MoveHeading() = e.headingToTarget + 0.5f;
        e.speed = 10.0f;
        e.TimidKeepDistance();
        EXPECT_EQ(e.aiState, CEnemy::kAiAttack);
        EXPECT_EQ(e.attackTarget, &player);
        EXPECT_NEAR(e.MoveHeading(), e.headingToTarget + 0.35f, 1e-5f);
        EXPECT_NEAR(e.speed, 7.0f, 1e-5f);
    }
}

TEST_F(SteeringTest, WalkingEnemyTurnsInPlaceBeyondAQuarterOfPi)
{
    struct Case {
        const char* what;
        uint16_t mode;
        float heading; // facing 0, speed 10
        bool turns;
    } cases[] = {
        { "half pi off while walking", CEnemy::kMotionWalking, kPi / 2, true },
        { "the other way", CEnemy::kMotionWalking, -2.0f, true },
        { "exactly a quarter of pi", CEnemy::kMotionWalking, kPi / 4, false },
        { "standing", 0, kPi / 2, false },
        { "the special gait", CEnemy::kMotionSpecialGait, kPi / 2, false },
        { "both mode bits", CEnemy::kMotionModeMask, kPi / 2, false },
    };
    OwnRecord(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Spawn(1, 9000.0f, 9000.0f);
        e.enemyFlags = c.mode;
        e.MoveHeading() = c.heading;
        e.Facing() = 0.0f;
        e.speed = 10.0f;
        e.TurnInPlace();
        const float k = c.turns ? std::fabs(c.heading) * 0.07073553f : 0.0f;
        EXPECT_NEAR(e.speed, 10.0f * (1.0f - k), 1e-5f);
        EXPECT_NEAR(e.Facing(), k * c.heading, 1e-5f);
        EXPECT_FLOAT_EQ(e.MoveHeading(), c.heading);
    }
}

} // namespace
} // namespace enemy_test

// The movement step against a fixed collision scene, and the angle wrap.
#include "EnemyFixture.h"
#include "TestWall.h"

#include <cmath>

#include "app/Angle.h"
#include "model/Collision.h"
#include "model/CollisionMesh.h"

namespace enemy_test {
namespace {


TEST_F(EnemyTest, WalkingIntoAWallSlidesAlongIt)
{
    TestWall wall(5000.0f);
    OwnRecord(1);
    CEnemy& e = Spawn(1, 4700.0f, 3000.0f);
    // Heading 3/4 of a half turn: toward +x and +y, into the wall at an angle.
    e.MoveHeading() = 0.75f * kAnglePi;
    e.walkSpeed = 20.0f;
    const float startY = e.position[1];
    int32_t blocked = 0;
    for (int i = 0; i < 120; ++i) {
        e.speed = 20.0f;
        e.MoveStep();
        blocked = std::max(blocked, e.blockedFrames);
        ASSERT_LT(e.position[0], 5000.0f) << "frame " << i;
    }
    EXPECT_GT(blocked, 0) << "the wall blocked some probes";
    EXPECT_GT(e.position[1] - startY, 1000.0f) << "it slid along the wall";
    EXPECT_EQ(e.collider.radius, e.Record().collisionRadius) << "the probing collider is restored";
}

TEST_F(EnemyTest, FastEnemiesProbeWithALargerColliderOfAtMost600)
{
    struct Case {
        int32_t id; // 1: radius 70; 197: radius 200
        float speed;
        float wallAhead; // from the enemy's position
        bool blocked;
    } cases[] = {
        { 1, 29.0f, 150.0f, false }, // the candidate stands 121 off, beyond radius 70
        { 1, 40.0f, 150.0f, true }, // radius x (40/30 + 0.6) = 135 reaches the wall 110 off
        { 197, 300.0f, 1000.0f, false }, // 2120 capped at 600; the candidate is 700 off
        { 197, 300.0f, 850.0f, true }, // 550 off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.speed);
        TestWall wall(10000.0f + c.wallAhead);
        OwnRecord(c.id);
        CEnemy& e = Spawn(c.id, 10000.0f, 10000.0f);
        e.MoveHeading() = 0.5f * kAnglePi; // +x
        e.walkSpeed = c.speed;
        e.speed = c.speed;
        e.MoveStep();
        EXPECT_EQ(e.blockedFrames > 0, c.blocked);
        actors.actors.clear();
    }
}

TEST_F(EnemyTest, ACandidatePastTheRightEdgeIsProbedAtTheLeft)
{
    // A wall just inside the left edge blocks a step over the right edge, and nothing else does.
    for (const bool wallAtLeft : { false, true }) {
        SCOPED_TRACE(wallAtLeft);
        std::unique_ptr<TestWall> wall = wallAtLeft ? std::make_unique<TestWall>(40.0f) : nullptr;
        OwnRecord(1);
        CEnemy& e = Spawn(1, 47990.0f, 20000.0f);
        e.MoveHeading() = 0.5f * kAnglePi;
        e.speed = 20.0f;
        e.walkSpeed = 20.0f;
        e.MoveStep();
        EXPECT_EQ(e.blockedFrames > 0, wallAtLeft);
        if (!wallAtLeft) {
            EXPECT_NEAR(e.position[0], 48010.0f, 0.01f) << "the world position moves on; only the probe wraps";
        }
        actors.actors.clear();
    }
}

TEST(AngleWrap, CorrectsOnceEachWay)
{
    const struct {
        float in, out;
    } cases[] = {
        { 0.0f, 0.0f },
        { 4.0f * kAnglePi, 2.0f * kAnglePi },
        { 1.5f * kAnglePi, -0.5f * kAnglePi },
        { -1.5f * kAnglePi, 0.5f * kAnglePi },
        { kAnglePi, kAnglePi },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AngleWrap(c.in), c.out, 1e-5f) << c.in;
}

} // namespace
} // namespace enemy_test

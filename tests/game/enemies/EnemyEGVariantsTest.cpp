// Family EG's special variants: their set-up, their never-sleeping distance rule, faster recovery
// from ailments, the one-frame vanish, their transitions and the skirmish steering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "EnemyFixture.h"
#include "app/Angle.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

using enemy_test::EnemyTest;

// Brings the process-wide 16-bit generator back to state 0. Its step is a bijection and the
// process starts at 0, so 0 lies on the cycle the generator walks.
void ResetRandom16()
{
    // A bijection on 65536 states has cycles of at most 65536 members, so 65537 draws are enough
    // to meet 0 when it lies on the walked cycle. The loop stops right after that draw so the next
    // caller starts from the same point.
    for (int32_t i = 0; i <= 65536; ++i) {
        if (NextRandom16() == 0) {
            return;
        }
    }
    // FAIL records a fatal failure but only returns from this helper; the calling test goes on
    // with whatever state the generator reached.
    FAIL() << "state 0 not reached";
}

class EGVariantTest : public EnemyTest {
protected:
    // Fills in the group (extra[2]) and source, builds the enemy from the given record or the
    // table's record for id, and gives it the next enemy id byte and the active flag. It registers
    // the enemy as a unit so IsLiveUnit and unit searches can see it, then adds it to the actor
    // list.
    CEnemyEG& SpawnEG(int32_t id, float x, float y, int32_t group = 0, const EnemyRecord* record = nullptr,
        int32_t source = 0)
    {
        ActorSpawnRecord spawn = SpawnAt(id, x, y);
        // The group changes the set-up: for id 137, group 5 gives pattern 1 and jitter 1, while
        // group 2 gives 0 and 0.
        spawn.extra[2] = group;
        spawn.source = source;
        // Passing a record lets a test use a copy from RangedRecord with changed ranges. Otherwise
        // the shared table record for the id is used.
        auto* enemy = new CEnemyEG(record != nullptr ? *record : *GetEnemyRecord(id), spawn);
        // Post-increment, so each enemy spawned in one test gets a distinct id byte.
        enemy->idByte = actors.nextEnemyId++;
        enemy->flags |= CActor::kFlagActive;
        RegisterUnit(enemy);
        actors.actors.emplace_back(enemy);
        return *enemy;
    }

    // A copy of the table's record with ranges the test can reason about.
    EnemyRecord& RangedRecord(int32_t id)
    {
        auto record = std::make_unique<EnemyRecord>(*GetEnemyRecord(id));
        record->ai.territoryRadius = 100000.0f;
        record->ai.homeRadius = 100.0f;
        record->ai.sightRange = 5000.0f;
        // The ranges nest: keep 300 < chase 400 < engage 1000 < sight 5000. The transition cases
        // place the player at 200, 700 and 2000 so that each one falls between two of them.
        record->ai.keepRange = 300.0f;
        record->ai.chaseRange = 400.0f;
        record->ai.engageRange = 1000.0f;
        record->ai.targetMode = 0;
        ownRecords.push_back(std::move(record));
        return *ownRecords.back();
    }

    // Masks and shifts the vanish phase out of specialFlags. The tests expect 0 once a vanish has
    // run its course, and 1 right after a roaming sub-kind is staggered.
    static int32_t Phase(const CEnemyEG& e)
    {
        return (e.specialFlags & CEnemyEG::kVanishPhaseMask) >> CEnemyEG::kVanishPhaseShift;
    }
};

// The expected set-up for one id and group. a and b are the expected speedPercentA and
// speedPercentB.
struct SetUpCase {
    int32_t id;
    int32_t group;
    int16_t subKind;
    int16_t tier;
    int16_t pattern;
    int16_t jitter;
    int16_t a;
    int16_t b;
};

// From generator state 0 the draws are -20810, 27021 and 19688 (as signed 16-bit numbers).
TEST_F(EGVariantTest, SetUpFollowsSubKindTierGroupAndDraws)
{
    // Pattern and jitter vary with the group within one id, while a and b depend only on the id.
    // For example, 138 with group 5, 4 and -1 gives patterns 2, 1 and -1 but always 180 and 201.
    // Sub-kinds 1 and 2 keep a equal to b.
    const SetUpCase cases[] = {
        { 133, 5, 1, 1, 0, 0, 80, 80 },
        { 134, 5, 1, 2, 0, 0, 80, 80 },
        { 156, 5, 1, 5, 0, 0, 80, 80 },
        { 135, 5, 2, 1, 1, 1, 120, 120 },
        { 136, 5, 2, 2, 2, 1, 150, 150 },
        { 143, 5, 2, 3, 2, 1, 150, 150 },
        { 150, 5, 2, 4, 2, 1, 160, 160 },
        { 157, 5, 2, 5, 2, 1, 140, 140 },
        { 137, 5, 3, 1, 1, 1, 160, 181 },
        { 137, 2, 3, 1, 0, 0, 160, 181 },
        { 138, 5, 3, 2, 2, 1, 180, 201 },
        { 138, 4, 3, 2, 1, 0, 180, 201 },
        { 138, -1, 3, 2, -1, 1, 180, 201 },
        { 144, 5, 3, 3, 1, 2, 181, 168 },
        { 144, 2, 3, 3, 1, 1, 181, 168 },
        { 151, 5, 3, 4, -2, 2, 191, 178 },
        { 158, 5, 3, 5, 1, 2, 191, 178 },
        { 139, 5, 4, 1, 1, 1, 180, 211 },
        { 140, 5, 4, 2, 2, 1, 200, 231 },
        { 145, 5, 4, 3, 1, 2, 201, 198 },
        { 152, 5, 4, 4, -2, 2, 211, 208 },
        { 159, 5, 4, 5, 1, 2, 211, 208 },
    };
    for (const SetUpCase& c : cases) {
        // The set-up draws from the shared generator. Resetting before every spawn makes each case
        // see the same three draws, whatever earlier cases consumed.
        ResetRandom16();
        const CEnemyEG& e = SpawnEG(c.id, 1000.0f, 1000.0f, c.group);
        SCOPED_TRACE(testing::Message() << "id " << c.id << " group " << c.group);
        EXPECT_TRUE(e.IsSpecial());
        EXPECT_EQ(e.subKind, c.subKind);
        EXPECT_EQ(e.tier, c.tier);
        EXPECT_EQ(e.pattern, c.pattern);
        EXPECT_EQ(e.jitter, c.jitter);
        EXPECT_EQ(e.speedPercentA, c.a);
        EXPECT_EQ(e.speedPercentB, c.b);
    }
    // These EG ids are not special. The generator is not reset because nothing drawn is checked
    // for them.
    for (int32_t id : { 131, 132, 141, 146, 148, 153, 155, 160, 168, 170 }) {
        EXPECT_FALSE(SpawnEG(id, 1000.0f, 1000.0f).IsSpecial()) << id;
    }
}

TEST_F(EGVariantTest, DistantSpecialsAreDeletedOnlyWithoutASourceAndOtherwiseStayAwake)
{
    // The player is placed far from the spawn point at 1000, 1000.
    AddPlayer(30000.0f, 30000.0f);
    struct Case {
        int32_t id;
        int32_t source;
        bool deleted;
        bool sleeps;
    };
    // A special with source -1 is deleted within one frame. With source 0 or 1 it stays and stays
    // awake. Non-special 132 stays but takes the ordinary sleep.
    const Case cases[] = {
        { 137, -1, true, false }, { 137, 0, false, false }, { 156, 1, false, false },
        { 132, -1, false, true }, // not special: the ordinary sleep
    };
    for (const Case& c : cases) {
        CEnemyEG& e = SpawnEG(c.id, 1000.0f, 1000.0f, 0, nullptr, c.source);
        e.SetDistant(true);
        SCOPED_TRACE(testing::Message() << "id " << c.id << " source " << c.source);
        // The test reads Frames' result as whether the enemy was deleted during the frame.
        EXPECT_EQ(Frames(e, 1), c.deleted);
        EXPECT_EQ(IsLiveUnit(&e), !c.deleted);
        // The qualified call skips any override CEnemyEG may have and reads the base actor's
        // distant state. The expectation is true when the enemy was deleted or has gone to sleep.
        EXPECT_EQ(e.CActor::IsDistant(), c.deleted || c.sleeps);
    }
}

TEST_F(EGVariantTest, AilmentsRunDownFasterBySubKind)
{
    AddPlayer(1500.0f, 1000.0f);
    struct Case {
        int32_t id;
        int16_t start;
        int16_t left;
    };
    // One frame takes 1 off for non-special 132 and for sub-kind 1 (133), 3 for sub-kind 2 (135),
    // 4 for sub-kind 3 (137) and 5 for sub-kind 4 (139). A start of 3 with a step of 5 ends at 0,
    // not below it.
    const Case cases[] = {
        { 133, 100, 99 },
        { 135, 100, 97 },
        { 137, 100, 96 },
        { 139, 100, 95 },
        { 139, 3, 0 },
        { 132, 100, 99 },
    };
    for (const Case& c : cases) {
        CEnemyEG& e = SpawnEG(c.id, 1000.0f, 1000.0f);
        // All four ailments start equal, so one expected value checks each of them.
        e.status.ailmentA = e.status.ailmentB = e.status.ailmentC = e.status.ailmentD = c.start;
        Frames(e, 1);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(e.status.ailmentA, c.left);
        EXPECT_EQ(e.status.ailmentB, c.left);
        EXPECT_EQ(e.status.ailmentC, c.left);
        EXPECT_EQ(e.status.ailmentD, c.left);
    }
}

// Over five frames: a mark in frame 1 (with or without a hit); the enemy vanishes from every unit
// search for exactly one frame, during which the party counts as engaged.
TEST_F(EGVariantTest, AMarkStartsAOneFrameVanishBySubKind)
{
    CPlayerUnit& player = AddPlayer(3000.0f, 1000.0f);
    struct Case {
        int32_t id;
        bool hit;
        int32_t vanishFrame; // 0: never
    };
    // Sub-kind 1 never vanishes. Sub-kind 2 vanishes in frame 3 without a hit and in frame 2 with
    // one. Sub-kinds 3 and 4 vanish only after a hit, in frame 2.
    const Case cases[] = {
        { 133, false, 0 },
        { 133, true, 0 },
        { 135, false, 3 },
        { 135, true, 2 },
        { 137, false, 0 },
        { 137, true, 2 },
        { 139, true, 2 },
    };
    for (const Case& c : cases) {
        CEnemyEG& e = SpawnEG(c.id, 1000.0f, 1000.0f);
        if (c.hit) {
            // The damage event is applied before the mark is set, so the first frame sees both.
            e.ApplyEvent(&player, kEventDamage, 0);
        }
        e.status.mark = 1;
        for (int32_t frame = 1; frame <= 5; ++frame) {
            Frames(e, 1);
            const bool vanished = frame == c.vanishFrame;
            SCOPED_TRACE(testing::Message() << "id " << c.id << " hit " << c.hit << " frame " << frame);
            EXPECT_EQ(IsLiveUnit(&e), !vanished);
            // 2200 is the battle radius expected on every frame without a vanish.
            EXPECT_EQ(GetAreaModeCtrl().battleRadius, vanished ? -2.0f : 2200.0f);
        }
        // After five frames the phase is back to 0, so no vanish is left pending.
        EXPECT_EQ(Phase(e), 0);
    }
}

TEST_F(EGVariantTest, RoamingSubKindsVanishOncePushedFarFromWhereTheMarkReachedThem)
{
    AddPlayer(3000.0f, 1000.0f);
    for (int32_t id : { 137, 139 }) {
        CEnemyEG& e = SpawnEG(id, 1000.0f, 1000.0f);
        // Where the enemy stands at the start of frames 1..5 (y offset from 1000); marked throughout.
        const float shifts[] = { 0.0f, 400.0f, 600.0f, 600.0f, 600.0f };
        // Frame 2 is 400 and frame 3 is 600 from the marked spot, yet the enemy vanishes only in
        // frame 4, after holding 600 for a second frame. It is live again in frame 5.
        const bool live[] = { true, true, true, false, true };
        for (int32_t i = 0; i < 5; ++i) {
            // The position is forced before each frame and the mark is set again each time, so the
            // enemy stays marked throughout.
            e.position[1] = 1000.0f + shifts[i];
            e.status.mark = 1;
            Frames(e, 1);
            SCOPED_TRACE(testing::Message() << "id " << id << " frame " << i + 1);
            EXPECT_EQ(IsLiveUnit(&e), live[i]);
        }
        // The remembered point stays at the spot of frame 1, where the mark first reached the
        // enemy; the later pushes do not move it.
        EXPECT_FLOAT_EQ(e.rememberedPoint[1], 1000.0f);
        EXPECT_GT(e.markCounter, 1);
    }
}

TEST_F(EGVariantTest, TransitionsFollowTheirOwnTable)
{
    // The armed copy has an attack whose range of 5000 covers every distance used, with no SP
    // cost, no flags and a named motion.
    EnemyRecord& armed = RangedRecord(135);
    armed.attacks.entry0.range = 5000.0f;
    armed.attacks.entry0.spCost = 0;
    armed.attacks.entry0.flags = 0;
    armed.motionNames[0] = "ANM_test";
    EnemyRecord& unarmed = RangedRecord(135);
    // With the first six motion names blank the copy offers no attack, so "idle, ready, no attack"
    // stays at state 0 where the armed copy goes to 6.
    std::fill(unarmed.motionNames, unarmed.motionNames + 6, "");

    struct Case {
        const char* what;
        bool withAttack;
        int16_t state;
        int16_t frames;
        float playerDistance; // 0: no player within sight
        int16_t cooldown;
        bool marked;
        float speed;
        bool actionDone;
        int16_t expected;
    };
    // Traced against RangedRecord: at 200 the player is inside keep range 300, so idle goes to
    // state 1. At 700 and ready, idle goes to attack 6, but a cooldown of 40 sends it to 1
    // instead. At 2000 it goes to chase 3. Keep distance breaks off at 20 frames but not at 5, and
    // an attack ends after 301 frames.
    const Case cases[] = {
        { "idle, far target", true, 0, 5, 2000.0f, 0, false, 0.0f, false, 3 },
        { "idle, within keep range", true, 0, 5, 200.0f, 0, false, 0.0f, false, 1 },
        { "idle, cooling down", true, 0, 5, 700.0f, 40, false, 0.0f, false, 1 },
        { "idle, ready", true, 0, 5, 700.0f, 0, false, 0.0f, false, 6 },
        { "idle, ready, no attack", false, 0, 5, 700.0f, 0, false, 0.0f, false, 0 },
        { "idle, marked", true, 0, 5, 2000.0f, 0, true, 0.0f, false, 1 },
        { "keep distance, far, late", true, 1, 20, 2000.0f, 0, false, 5.0f, false, 5 },
        { "keep distance, far, early", true, 1, 5, 2000.0f, 0, false, 5.0f, false, 1 },
        { "keep distance, no target", true, 1, 5, 0.0f, 0, false, 5.0f, false, 5 },
        { "chase, arrived", true, 3, 5, 200.0f, 0, false, 5.0f, false, 0 },
        { "chase, no target", true, 3, 5, 0.0f, 0, false, 5.0f, false, 5 },
        { "return, home", true, 4, 5, 2000.0f, 0, false, 5.0f, false, 5 },
        { "brake, stopped", true, 5, 5, 2000.0f, 0, false, 0.5f, false, 0 },
        { "brake, moving", true, 5, 5, 2000.0f, 0, false, 5.0f, false, 5 },
        { "attack, done", true, 6, 10, 700.0f, 0, false, 0.0f, true, 0 },
        { "attack, timed out", true, 6, 301, 700.0f, 0, false, 0.0f, false, 0 },
        { "attack, under way", true, 6, 10, 700.0f, 0, false, 0.0f, false, 6 },
        { "attack, no target", true, 6, 10, 0.0f, 0, false, 0.0f, false, 0 },
        { "stagger, done", true, 7, 10, 700.0f, 0, false, 0.0f, true, 0 },
        { "stagger, under way", true, 7, 10, 700.0f, 0, false, 0.0f, false, 7 },
    };
    CPlayerUnit& player = AddPlayer(0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemyEG& e = SpawnEG(135, 10000.0f, 10000.0f, 0, c.withAttack ? &armed : &unarmed);
        // A distance of 0 stands for no target: the player is then put 20000 away, far past sight
        // range 5000.
        const float reach = c.playerDistance == 0.0f ? 20000.0f : c.playerDistance;
        player.position[0] = 10000.0f + reach + 45.0f + e.Record().collisionRadius;
        // The player shares the enemy's y, so the whole gap lies along x.
        player.position[1] = 10000.0f;
        // The case's values are written after Refresh, so they are the ones SpecialThink reads.
        Refresh(e);
        e.aiState = c.state;
        e.framesInState = c.frames;
        e.attackCooldown = c.cooldown;
        e.status.mark = c.marked ? 1 : 0;
        e.speed = c.speed;
        if (c.actionDone) {
            e.enemyFlags |= CEnemy::kActionDone;
        }
        e.SpecialThink();
        EXPECT_EQ(e.aiState, c.expected);
        // Any change of state must restart the frame count at 0.
        if (e.aiState != c.state) {
            EXPECT_EQ(e.framesInState, 0);
        }
    }
}

// Skirmishing heads away from the target, sidestepping by the pattern; the heading is taken when
// frames & 3 is 2.
TEST_F(EGVariantTest, SkirmishHeadingSpreadsByPattern)
{
    // With closeness c = 0.5 the sidestep bounds below scale by 1 - c = 0.5.
    const float c = 0.5f;
    struct Case {
        int16_t pattern;
        float least; // the widest deviation seen reaches at least this
        float most; // and never exceeds this
    };
    // Pattern 0 spreads at random within its bounds. Pattern 1 always turns aside by exactly (1 -
    // c) * pi / 10. Patterns 2 and -2 head straight away from the target.
    const Case cases[] = {
        { 0, (1.0f - c) * kAnglePi / 10.0f + 0.05f, (1.0f - c) * 0.9424779f },
        { 1, (1.0f - c) * kAnglePi / 10.0f, (1.0f - c) * kAnglePi / 10.0f },
        { 2, 0.0f, 0.0f },
        { -2, 0.0f, 0.0f },
    };
    for (const Case& k : cases) {
        CEnemyEG& e = SpawnEG(135, 1000.0f, 1000.0f);
        e.pattern = k.pattern;
        e.closeness = c;
        // With the target at heading 0, heading straight away is pi, so the loop below measures
        // deviation as |heading - pi|.
        e.headingToTarget = 0.0f;
        e.walkSpeed = 10.0f;
        // 0 & 3 is 0, so this call must leave the sentinel heading of 1.0 in place.
        e.framesInState = 0;
        e.moveTargetHeading = 1.0f;
        e.Skirmish(0.0f);
        EXPECT_EQ(e.moveTargetHeading, 1.0f) << "taken outside frames & 3 = 2";
        float widest = 0.0f;
        e.framesInState = 2;
        // Taking 64 headings gives pattern 0's random spread room to reach its lower bound.
        for (int32_t i = 0; i < 64; ++i) {
            e.Skirmish(0.0f);
            widest = std::max(widest, std::fabs(e.moveTargetHeading - kAnglePi));
        }
        SCOPED_TRACE(k.pattern);
        EXPECT_GE(widest, k.least - 1e-5f);
        EXPECT_LE(widest, k.most + 1e-5f);
    }
}

// The move rate is taken when frames & 3 is 1: with jitter the enemy swerves hard near its target
// and barely beyond 1200; a mark quarters the swerve.
TEST_F(EGVariantTest, SkirmishRateByJitterDistanceAndMark)
{
    struct Case {
        int16_t jitter;
        float c;
        float distance;
        bool marked;
        float lowest; // every rate lies in [lowest, highest]
        float highest;
        float reached; // and the widest |rate| reaches at least this
    };
    // Jitter 0 with c 1 never swerves, while c 0.5 swerves both ways up to 0.15. Jitter 1 or 2 at
    // 500 swerves only negative, down to -0.2. At 1500 that bound shrinks tenfold to -0.02. With a
    // mark the bounds become a quarter: 0.2 becomes 0.05 and 0.15 becomes 0.0375.
    const Case cases[] = {
        { 0, 1.0f, 500.0f, false, 0.0f, 0.0f, 0.0f },
        { 0, 0.5f, 500.0f, false, -0.15f, 0.15f, 0.1f },
        { 1, 0.0f, 500.0f, false, -0.2f, 0.0f, 0.15f },
        { 1, 0.0f, 1500.0f, false, -0.02f, 0.0f, 0.015f },
        { 1, 0.0f, 500.0f, true, -0.05f, 0.0f, 0.0375f },
        { 2, 0.0f, 500.0f, false, -0.2f, 0.0f, 0.15f },
    };
    for (const Case& k : cases) {
        CEnemyEG& e = SpawnEG(135, 1000.0f, 1000.0f);
        e.jitter = k.jitter;
        e.closeness = k.c;
        e.distanceToTarget = k.distance;
        e.status.mark = k.marked ? 1 : 0;
        e.walkSpeed = 10.0f;
        e.framesInState = 3;
        // The rate 9.0 is a sentinel. At frame 3, where 3 & 3 is 3, the call must leave it
        // untouched.
        e.moveRate = 9.0f;
        e.Skirmish(0.0f);
        EXPECT_EQ(e.moveRate, 9.0f) << "taken outside frames & 3 = 1";
        e.framesInState = 1;
        float widest = 0.0f;
        SCOPED_TRACE(
            testing::Message() << "jitter " << k.jitter << " c " << k.c << " distance " << k.distance);
        for (int32_t i = 0; i < 64; ++i) {
            e.Skirmish(0.0f);
            // Every draw is checked, not just the widest, so a single rate outside the range fails
            // the case.
            EXPECT_GE(e.moveRate, k.lowest - 1e-6f);
            EXPECT_LE(e.moveRate, k.highest + 1e-6f);
            widest = std::max(widest, std::fabs(e.moveRate));
        }
        EXPECT_GE(widest, k.reached);
    }
}

// Records each steering call reported through the global probe. The test checks only the first
// call of each case.
class SteerRecorder : public IEnemySteerProbe {
public:
    void OnSteer(const CEnemy&, const EnemySteerCall& call) override { calls.push_back(call); }
    std::vector<EnemySteerCall> calls;
};

// The steering call of each state outside the skirmish, walk 10, heading to target 0.5, heading
// home -1, move heading 0.25, stored target speed 7 and acceleration 0.4; and the motion mode.
TEST_F(EGVariantTest, StatesSteerAndSetTheirMotionMode)
{
    using Op = EnemySteerCall::Op;
    struct Case {
        const char* what;
        int32_t id;
        int16_t state;
        int16_t motion;
        bool target;
        bool marked;
        int32_t calls;
        Op op;
        std::vector<float> values;
        uint16_t mode;
    };
    const uint16_t walking = CEnemy::kMotionWalking;
    const uint16_t gait = CEnemy::kMotionSpecialGait;
    // The recorded values show which inputs each state uses. Return steers toward heading home -1
    // with the stored speed 7 and acceleration 0.4. Attack steers toward the move target heading
    // 2.0 at rate 0.1, but with speed 9 and acceleration 0.25, which match sub-kind 2's attack
    // case in the next test. Chase without a target makes no call at all.
    const Case cases[] = {
        { "idle", 135, 0, 6, true, false, 1, Op::kToward, { 0.5f, 0.125f, 0.0f, 0.2f, 1.0f }, 0 },
        { "idle alone", 135, 0, 6, false, false, 1, Op::kDecelerate, { 0.3f }, 0 },
        { "wander", 135, 2, 7, false, false, 1, Op::kToward, { 0.5f, 0.05f, 5.0f, 0.02f, 1.0f }, walking },
        { "chase", 135, 3, 7, true, false, 1, Op::kToward, { 0.5f, 0.0625f, 10.0f, 0.03f, 1.0f }, walking },
        { "chase alone", 135, 3, 7, false, false, 0, Op::kToward, {}, walking },
        { "return", 135, 4, 7, false, false, 1, Op::kSteer, { -1.0f, 0.05f, 0.25f, 0.2f, 7.0f, 0.4f, 1.0f },
            walking },
        { "brake", 135, 5, 6, true, false, 1, Op::kToward, { 0.5f, 0.125f, 0.0f, 0.05f, 1.0f }, 0 },
        { "brake alone", 135, 5, 6, false, false, 1, Op::kDecelerate, { 0.3f }, 0 },
        { "attack", 135, 6, 0, true, false, 1, Op::kSteer, { 2.0f, 0.1f, 0.25f, 0.2f, 9.0f, 0.25f, 1.0f },
            gait },
        { "sub-kind 1 staggered", 133, 7, 8, true, false, 1, Op::kDecelerate, { 0.5f }, 0 },
        { "sub-kind 2 staggered, marked", 135, 7, 8, true, true, 1, Op::kDecelerate, { 0.5f }, 0 },
        { "dying", 135, 8, 10, true, false, 1, Op::kDecelerate, { 0.5f }, 0 },
    };
    SteerRecorder recorder;
    // The probe points at a local recorder, so it is cleared after the loop; otherwise later code
    // would report into a destroyed object.
    g_pEnemySteerProbe = &recorder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemyEG& e = SpawnEG(c.id, 1000.0f, 1000.0f);
        e.aiState = c.state;
        e.framesInState = 3;
        e.currentMotion = c.motion;
        if (c.target) {
            e.enemyFlags |= CEnemy::kHasTarget;
        }
        e.status.mark = c.marked ? 1 : 0;
        e.closeness = 0.5f;
        e.walkSpeed = 10.0f;
        e.headingToTarget = 0.5f;
        e.SetHeadingToHome(-1.0f);
        e.MoveHeading() = 0.25f;
        e.moveTargetHeading = 2.0f;
        e.moveRate = 0.1f;
        e.targetSpeed = 7.0f;
        e.acceleration = 0.4f;
        recorder.calls.clear();
        e.SpecialAct();
        EXPECT_EQ(e.enemyFlags & CEnemy::kMotionModeMask, c.mode);
        EXPECT_EQ(static_cast<int32_t>(recorder.calls.size()), c.calls);
        // With no recorded call there is nothing to compare, and indexing calls[0] would be out of
        // range.
        if (recorder.calls.empty() || c.calls == 0) {
            continue;
        }
        EXPECT_EQ(recorder.calls[0].op, c.op);
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_FLOAT_EQ(recorder.calls[0].values[i], c.values[i]) << "value " << i;
        }
    }
    g_pEnemySteerProbe = nullptr;
}

// What each state asks of the skirmish: the target speed and acceleration it leaves, walk 10.
TEST_F(EGVariantTest, StatesSkirmishAtTheirOwnSpeeds)
{
    struct Case {
        const char* what;
        int32_t id;
        int16_t state;
        bool marked;
        float c;
        float speed;
        float acceleration;
    };
    // Each label names the percent terms its state combines. The expected speed and acceleration
    // are checked at walk 10 and the case's closeness.
    const Case cases[] = {
        { "sub-kind 1 keeps distance, A 80", 133, 1, false, 0.5f, 14.0f, 0.05f },
        { "sub-kind 1 attacks: 0.8 - 1.6", 133, 6, false, 0.5f, 5.2f, 0.05f },
        { "sub-kind 2 keeps distance, A 120", 135, 1, false, 0.5f, 13.0f, 0.25f },
        { "sub-kind 2 marked: 1.2 - 2.5", 135, 1, true, 0.5f, 6.75f, 0.25f },
        { "sub-kind 2 attacks: 1.2 - 1.6", 135, 6, false, 0.5f, 9.0f, 0.25f },
        { "sub-kind 2 staggered: -0.8", 135, 7, false, 0.5f, 8.0f, 0.25f },
        { "sub-kind 4 attacks: min(A, 1.6) - 1.6", 139, 6, false, 0.8f, 10.0f, 0.64f },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEnemyEG& e = SpawnEG(k.id, 1000.0f, 1000.0f);
        e.aiState = k.state;
        e.framesInState = 3;
        e.status.mark = k.marked ? 1 : 0;
        e.closeness = k.c;
        e.walkSpeed = 10.0f;
        e.SpecialAct();
        EXPECT_FLOAT_EQ(e.targetSpeed, k.speed);
        EXPECT_FLOAT_EQ(e.acceleration, k.acceleration);
    }
}

TEST_F(EGVariantTest, RoamingSubKindsStaggeredVanishAndMarkedRetreatStaysFinite)
{
    AddPlayer(1400.0f, 1000.0f);
    CEnemyEG& staggered = SpawnEG(137, 1000.0f, 1000.0f);
    Refresh(staggered);
    staggered.aiState = CEnemy::kAiStagger;
    staggered.framesInState = 0;
    staggered.walkSpeed = 10.0f;
    staggered.SpecialAct();
    // Starting a stagger in a roaming sub-kind begins the vanish at phase 1 and sets closeness to
    // 0.8.
    EXPECT_EQ(Phase(staggered), 1);
    EXPECT_FLOAT_EQ(staggered.closeness, 0.8f);

    // A hit under a mark can start the retreat before the mark counter has been raised.
    CEnemyEG& marked = SpawnEG(139, 1000.0f, 1000.0f);
    marked.aiState = CEnemy::kAiKeepDistance;
    marked.framesInState = 3;
    marked.status.mark = 1;
    marked.markCounter = 0;
    marked.walkSpeed = 10.0f;
    // Distances 0, 300 and 900 with a zero mark counter are the edge inputs. The target speed must
    // stay finite and closeness must stay in [0.6, 1.1) for each of them.
    for (float distance : { 0.0f, 300.0f, 900.0f }) {
        marked.distanceToTarget = distance;
        marked.SpecialAct();
        EXPECT_TRUE(std::isfinite(marked.targetSpeed)) << distance;
        EXPECT_GE(marked.closeness, 0.6f);
        EXPECT_LT(marked.closeness, 1.1f);
    }
}

} // namespace

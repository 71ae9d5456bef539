// One enemy frame on a flat world: waking, armour, the hold rule, dying and being taken, crowding,
// sleeping while distant, boxes, move-time reports and the hit frames of the enemy models.
#include "EnemyFixture.h"

#include <fstream>
#include <sstream>

#include "game/enemies/EnemyFamilies.h"
#include "game/skills/ActionRecord.h"
#include "model/ModelFile.h"
#include "qms/Qms.h"
#include "support/BuildPaths.h"

namespace enemy_test {
namespace {

// The control code the sender is expected to record, once, for a released child's wake notice.
constexpr uint16_t kEnemyControl = 0x7017;

// Keeps every object record handed to the viewer mirror, so a test can read the bytes back. It is
// installed through g_pViewerObjectMirror and must be uninstalled before it goes out of scope.
class RecordingMirror : public IViewerObjectMirror {
public:
    void AppendObjectRecord(const std::vector<uint8_t>& record) override { records.push_back(record); }
    std::vector<std::vector<uint8_t>> records;
};

// Reads four bytes at `at` as a little-endian value, so bytes 01 02 00 00 give 0x0201. The caller
// must keep at + 3 inside the buffer. The top byte is widened to uint32_t before the shift by 24,
// because shifting a promoted int that far could overflow.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// For each case this spawns the parent, releases its child and checks that the child waits with
// one mirror record. It then checks that the child stays idle for wait - 1 frames, wakes on frame
// wait, and sends its notice exactly once.
TEST_F(EnemyTest, ReleasedChildWaitsMarkedThenWakesWithOneNotice)
{
    // The id spawned, the id its released child must have, and the frames the child waits before
    // it wakes.
    struct Case {
        int32_t parent;
        int32_t child;
        int16_t wait;
    } cases[] = {
        { 1, 0, 60 }, // the family's base variant
        { 209, 207, 30 }, // 207 to 210 share 207, which is not its family's base
        { 180, 178, 30 }, // a linked enemy's link, not a base variant
    };
    // The mirror and a viewer in its slot are both set up so that a release produces an object
    // record the test can inspect.
    RecordingMirror mirror;
    g_pViewerObjectMirror = &mirror;
    CPlayer viewer(3, 0, 0x0304, nullptr);
    clients->ViewerSlot().viewer = &viewer;
    clients->ViewerSlot().state = 2;
    // Beyond the engage range, within sight: an awake enemy would chase after 30 frames.
    AddPlayer(10000.0f, 11000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        // Both logs are cleared for each case, so the counts and contents checked below belong to
        // this case alone.
        sender.bytes.clear();
        mirror.records.clear();
        // Both records are owned before spawning, so the child's record is already there when
        // ReleaseChild needs it.
        for (int32_t id : { c.parent, c.child })
            OwnRecord(id);
        CEnemy& parent = Spawn(c.parent, 10000.0f, 10000.0f);
        CEnemy* child = parent.ReleaseChild();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->enemyId, c.child);
        EXPECT_EQ(child->state, CEnemy::kStateWaiting);
        // The child comes in as a spawn group of one.
        EXPECT_EQ(actors.groups.back().second, 1);

        // A release writes exactly one object record, of the full record size.
        ASSERT_EQ(mirror.records.size(), 1u);
        const std::vector<uint8_t>& r = mirror.records[0];
        ASSERT_EQ(r.size(), kViewerObjectRecordBytes);
        EXPECT_EQ(U32At(r, 0), child->Kind());
        EXPECT_EQ(U32At(r, 4), child->idByte);
        // Bytes 46 and 47 hold the child's type as a little-endian 16-bit value.
        EXPECT_EQ(r[46] | (r[47] << 8), c.child) << "the block's type";

        // Frames 1 to wait - 1 must leave the child waiting and idle. With wait 60, that is 59
        // frames, and the 60th frame (the step below) turns it normal.
        for (int16_t f = 1; f < c.wait; ++f) {
            Frames(*child, 1);
            ASSERT_EQ(child->state, CEnemy::kStateWaiting) << f;
            ASSERT_EQ(child->aiState, CEnemy::kAiIdle) << "marked, it does not chase; frame " << f;
        }
        // Nothing is sent while the child waits, even though the player is in sight.
        EXPECT_TRUE(sender.bytes.empty());
        Frames(*child, 1);
        EXPECT_EQ(child->state, CEnemy::kStateNormal);
        // Forty more frames carry the enemy past the 30-frame chase delay noted above. The notice
        // must still appear only once in that span.
        Frames(*child, 40);
        const std::vector<SentByte> once = { { kEnemyControl, 552, static_cast<int8_t>(child->idByte) } };
        EXPECT_EQ(sender.bytes, once);
        EXPECT_EQ(child->aiState, CEnemy::kAiChase) << "awake, it goes for the player";
    }
    // The globals are reset so later tests never reach the local mirror or viewer after they are
    // destroyed.
    clients->ViewerSlot().viewer = nullptr;
    g_pViewerObjectMirror = nullptr;
}

// Armoured id 169 loses 9 of a 95 hit. Repeated or huge hits stop at half the hit points.
// Unarmoured ids lose the full amount, and a negative amount is ignored.
TEST_F(EnemyTest, ArmourTakesATenthAndHoldsHalfTheHitPoints)
{
    struct Case {
        int32_t id;
        int16_t kind;
        int16_t damage;
        int32_t hits;
        int32_t expectedLoss; // -1: down to half
    } cases[] = {
        { 169, kEventDamage, 95, 1, 9 },
        { 169, kEventSkillDamage, 95, 1, 9 },
        { 169, kEventDamage, 30000, 3, -1 },
        { 169, kEventSkillDamage, 95, 10000, -1 },
        { 170, kEventDamage, 95, 1, 95 }, // linked, but it never staggers: no armour
        { 1, kEventDamage, 5, 1, 5 },
        { 1, kEventDamage, -4, 1, 0 }, // a negative amount changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind << " x" << c.hits);
        OwnRecord(c.id);
        CEnemy& e = Spawn(c.id, 5000.0f, 5000.0f);
        // Of the ids in this table, only 169 carries the armoured flag.
        ASSERT_EQ((e.enemyFlags & CEnemy::kArmoured) != 0, c.id == 169);
        const int16_t full = e.hp;
        ASSERT_EQ(full, e.maxHp);
        for (int32_t i = 0; i < c.hits; ++i)
            e.ApplyEvent(nullptr, c.kind, c.damage);
        // For a half cap the loss is full - full / 2, which rounds in the enemy's favour: 101 hit
        // points lose 51 and keep 50. Any other expected loss is capped at the full hit points.
        const int32_t expected = c.expectedLoss < 0 ? full - full / 2 : std::min<int32_t>(c.expectedLoss, full);
        EXPECT_EQ(full - e.hp, expected);
        EXPECT_GE(e.hp, 0);
    }
}

// The hold lasts 150 frames. The 151st frame both ends it and starts dying, leaving the enemy
// down.
TEST_F(EnemyTest, HeldEnemyStartsDyingAtFrame151)
{
    OwnRecord(1);
    CEnemy& e = Spawn(1, 5000.0f, 5000.0f);
    e.SetHold(true);
    Frames(e, 150);
    EXPECT_LT(e.aiState, CEnemy::kAiDying);
    Frames(e, 1);
    EXPECT_EQ(e.aiState, CEnemy::kAiDying);
    EXPECT_FALSE(e.IsHeld());
    EXPECT_EQ(e.state, CEnemy::kStateDown);
}

// A kill must take 120 to 126 frames before deletion, count the defeat once, report it once and
// give experience. A take must ask for deletion on the first frame and count the defeat without
// reporting it or giving experience.
TEST_F(EnemyTest, DyingCountsOnceWithExperienceWhileTakingCountsWithout)
{
    CCharacterStore store;
    g_pCharacterStore = &store;
    struct Case {
        bool taken;
        int32_t framesLo, framesHi; // the frame that asks for deletion
        bool defeatReported;
        bool expGained;
    } cases[] = {
        { false, 120, 126, true, true },
        { true, 1, 1, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken ? "taken" : "killed");
        // The report list is emptied per case, so the count of the enemy's id below is this case's
        // count.
        entry->unitIds.clear();
        CPlayerUnit& player = AddPlayer(9000.0f, 5000.0f);
        player.PlayerRecord()->level = 1;
        OwnRecord(101); // level 31
        CEnemy& e = Spawn(101, 5000.0f, 5000.0f);
        // Registering the player as an attacker is what lets a kill credit it with experience.
        e.AddAttacker(&player);
        const uint8_t before = store.DefeatCounts()[101];
        const int16_t expBefore = player.PlayerRecord()->exp;
        const uint16_t levelBefore = player.PlayerRecord()->level;
        if (c.taken) {
            ASSERT_TRUE(e.ApplyEvent(&player, kEventTakeItem));
            e.SetTaken();
        } else {
            e.ApplyEvent(nullptr, kEventDamage, 30000);
        }
        // Frames returns true on the frame that asks for deletion. The bound of 400 stops the loop
        // if that never comes. The increment after the loop turns the zero-based index into a
        // count of frames run, so a deletion on the first frame gives 1.
        int32_t frame = 0;
        while (frame < 400 && !Frames(e, 1))
            ++frame;
        ++frame;
        EXPECT_GE(frame, c.framesLo);
        EXPECT_LE(frame, c.framesHi);
        EXPECT_EQ(store.DefeatCounts()[101], before + 1);
        const bool reported = std::count(entry->unitIds.begin(), entry->unitIds.end(), e.idByte) == 1;
        EXPECT_EQ(reported, c.defeatReported);
        // Either an experience change or a level change counts as a gain, since a level-up may
        // alter the stored experience in any way.
        const bool gained = player.PlayerRecord()->exp != expBefore || player.PlayerRecord()->level != levelBefore;
        EXPECT_EQ(gained, c.expGained);
        EXPECT_TRUE(e.RetiredFlag() != 0);
        EXPECT_FALSE(IsLiveUnit(&e));
        // The player is unregistered so the next case's AddPlayer starts from a fresh unit.
        UnregisterUnit(&player);
    }
    g_pCharacterStore = nullptr;
}

// The other enemies stand about 100 from the player. The enemy under test sits at `distance` along
// x. The table puts the limit's change between 4950 and 4951.
TEST_F(EnemyTest, CrowdingLimitIsFiveWithinFiveThousandAndEightBeyond)
{
    struct Case {
        float distance; // of the enemy under test from the player
        int32_t others; // enemies close to the player
        bool crowded;
    } cases[] = {
        { 1000.0f, 4, false }, { 1000.0f, 5, true },  { 4950.0f, 5, true },
        { 4951.0f, 5, false }, { 4951.0f, 7, false }, { 4951.0f, 8, true },
    };
    AddPlayer(20000.0f, 20000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " with " << c.others);
        // Earlier cases' enemies are cleared so they do not add to the crowd.
        actors.actors.clear();
        OwnRecord(1);
        for (int32_t i = 0; i < c.others; ++i)
            Spawn(1, 20000.0f + 10.0f * static_cast<float>(i), 20100.0f);
        CEnemy& e = Spawn(1, 20000.0f + c.distance, 20000.0f);
        Frames(e, 1);
        EXPECT_EQ((e.enemyFlags & CEnemy::kCrowded) != 0, c.crowded);
    }
}

TEST_F(EnemyTest, DistantEnemySleepsStandingUntilRetiredForGood)
{
    AddPlayer(5000.0f, 5400.0f);
    OwnRecord(1);
    CEnemy& e = Spawn(1, 5000.0f, 5000.0f);
    // The player is 400 away, and three frames let the enemy take it as its target.
    Frames(e, 3);
    ASSERT_TRUE(e.HasTarget());
    // A nonzero speed lets the test see that going distant zeroes it.
    e.speed = 4.0f;
    e.SetDistant(true);
    // Being distant alone does not ask for deletion. The enemy drops its target and stands idle.
    EXPECT_FALSE(Frames(e, 1));
    EXPECT_FALSE(e.HasTarget());
    EXPECT_EQ(e.aiState, CEnemy::kAiIdle);
    EXPECT_EQ(e.speed, 0.0f);
    EXPECT_EQ(e.currentMotion, CEnemy::kMotionStand);
    EXPECT_EQ(e.previousMotion, 0) << "the stand motion is bound again on waking";
    // A retire with 0 still keeps it. Only being down while distant makes Frames return true.
    e.Retire(0);
    EXPECT_FALSE(Frames(e, 1)) << "retired for a while, it stays";
    e.state = CEnemy::kStateDown;
    EXPECT_TRUE(Frames(e, 1)) << "a fallen enemy far away goes";
}

// Over 40 seeds, the boxes dropped must match a prediction from a second generator seeded alike.
// Fields 1 and 13 and a zero parameter never drop one.
TEST_F(EnemyTest, GoneEnemyLeavesABoxOneTimeInFourOutsideTheBossFields)
{
    struct Case {
        int32_t field;
        int32_t parameter;
        bool boxes;
    } cases[] = { { 20, 1, true }, { 20, 0, false }, { 1, 1, false }, { 13, 1, false }, { 14, 1, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " parameter " << c.parameter);
        modes->field = c.field;
        int32_t expected = 0;
        int32_t made = 0;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            actors.spawned.clear();
            entry->objectStates.clear();
            OwnRecord(1);
            ActorSpawnRecord record = SpawnAt(1, 7000.0f, 7000.0f);
            // The parameter goes into extra[1] of the spawn record, which a zero turns off.
            record.extra[1] = c.parameter;
            auto* e = static_cast<CEnemy*>(actors.SpawnGroup(record, 1));
            e->state = CEnemy::kStateGone;
            // The game's generator and the model are seeded alike. A box is expected when the low
            // two bits of the first draw are zero, one seed in four, and its type is the low bit
            // of the second draw.
            SeedMtRandom(seed);
            CMtGenerator model;
            model.Seed(seed);
            const bool box = c.boxes && (model.Next() & 3) == 0;
            const int32_t type = box ? static_cast<int32_t>(model.Next() & 1) : -1;
            // Updating a gone enemy always asks for deletion, box or not.
            ASSERT_TRUE(e->Update());
            expected += box ? 1 : 0;
            if (actors.spawned.empty()) {
                EXPECT_FALSE(box) << seed;
                continue;
            }
            ++made;
            const ActorSpawnRecord& b = actors.spawned.back();
            EXPECT_EQ(b.kind, kSpawnKindPlacedObject);
            EXPECT_EQ(b.type, type);
            EXPECT_EQ(b.source, 1);
            EXPECT_EQ(b.groundSnap, -1);
            EXPECT_EQ(b.extra[0], -1);
            EXPECT_EQ(b.extra[2], -1);
            ASSERT_EQ(entry->objectStates.size(), 1u);
            EXPECT_EQ(entry->objectStates[0].kind, kSpawnKindPlacedObject);
            EXPECT_EQ(entry->objectStates[0].id, type);
        }
        // A box appears exactly when the model predicted one.
        EXPECT_EQ(made, expected);
        if (c.boxes) {
            EXPECT_GT(made, 0) << "some of 40 seeds drop a box";
        }
    }
}

// The timer starts at 1000. At 1201 it reports 201 and restarts. At 1350 stopping reports the 149
// since then. From 0xFFFFFFF0 to 0x10 is 32 ms, reported as 0x1F.
TEST_F(EnemyTest, MoveTimeIsReportedPastTwoHundredMsAcrossTheWrapAndOnStopping)
{
    OwnRecord(1);
    CEnemy& e = Spawn(1, 5000.0f, 5000.0f);
    struct Step {
        uint32_t now;
        float speed;
        int32_t reported; // -1 none
    } steps[] = {
        { 1000, 5.0f, -1 }, // starts the timer
        { 1150, 5.0f, -1 },
        { 1201, 5.0f, 201 },
        { 1300, 5.0f, -1 },
        { 1350, 0.0f, 149 }, // stops
        { 1400, 0.0f, -1 },
        { 0xFFFFFFF0u, 5.0f, -1 },
        { 0x00000010u, 0.0f, 0x1F }, // 32 ms across the wrap, counted one short
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        // Values are cleared per step so each step's report, or its absence, stands alone.
        entry->unitValues.clear();
        clock.Set(s.now);
        e.speed = s.speed;
        e.ReportMoveTime();
        if (s.reported < 0) {
            EXPECT_TRUE(entry->unitValues.empty());
        } else {
            ASSERT_EQ(entry->unitValues.size(), 1u);
            EXPECT_EQ(entry->unitValues[0].unit, e.idByte);
            EXPECT_EQ(entry->unitValues[0].value, s.reported);
        }
    }
}

// The enemy models as the data set builds them, from the one shared description.
std::unique_ptr<CModelFile> LoadEnemyModel(const std::string& code, std::vector<uint8_t>& bytes)
{
    // The shared description is read whole from the source tree.
    std::ifstream in(std::string(SourceDir()) + "/data-src/models/enemy.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string description = text.str();
    // Every "$NAME" and "$CODE" is replaced by the model code. The 5 is the length of both keys.
    for (const char* key : { "$NAME", "$CODE" }) {
        for (size_t at; (at = description.find(key)) != std::string::npos;)
            description.replace(at, 5, code);
    }
    std::string error;
    // The model's stream is set over the caller's buffer, which is why the bytes come back through
    // a parameter the caller keeps alive beside the model.
    EXPECT_TRUE(qms::WriteQms(description, bytes, error)) << error;
    auto file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes.data(), bytes.size());
    file->Parse();
    return file;
}

// Counts damage events reaching the player. It is reset before each case, and the handler always
// returns false.
int32_t g_hitsTaken = 0;
bool CountHits(CUnit& unit)
{
    if (unit.lastEvent.kind == kEventDamage)
        ++g_hitsTaken;
    return false;
}

TEST_F(EnemyTest, AttackMotionsLandTheirHitAndPayTheirCostOnTheModelsEvents)
{
    struct Case {
        int32_t id;
        const char* code;
        bool onlySpecial; // only attack entry 4 ("ski0": cost at 0x8003, hit at 0x8005)
        int16_t cost;
    } cases[] = { { 1, "e1x1", false, 0 }, { 14, "e2x1", true, 7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<uint8_t> bytes;
        auto model = LoadEnemyModel(c.code, bytes);
        EnemyRecord& record = OwnRecord(c.id);
        // Every attack but entry 4 is turned off, so the special attack is the only choice, and
        // its cost is set.
        if (c.onlySpecial) {
            record.attacks.entry0.flags = kAbsentAttackFlags;
            record.attacks.entry1.flags = kAbsentAttackFlags;
            record.attacks.entry5.flags = kAbsentAttackFlags;
            record.attacks.skill2 = 0;
            record.attacks.skill3 = 0;
            ASSERT_TRUE(IsAttackEntryPresent(record.attacks.entry4));
            record.attacks.entry4.spCost = c.cost;
        }
        // The player is 150 in front of the enemy, which is within reach.
        CPlayerUnit& player = AddPlayer(6000.0f, 6150.0f);
        player.eventHandler = &CountHits;
        g_hitsTaken = 0;
        CEnemy& e = Spawn(c.id, 6000.0f, 6000.0f);
        ASSERT_NE(e.modelInstance, nullptr);
        // A zero cooldown lets the attack begin on the first possible frame.
        e.attackCooldown = 0;
        const int16_t spBefore = e.sp;
        int32_t frames = 0;
        // The loop runs up to 80 frames until the first damage event lands.
        while (frames < 80 && g_hitsTaken == 0) {
            Frames(e, 1);
            ++frames;
        }
        EXPECT_EQ(e.aiState, CEnemy::kAiAttack);
        EXPECT_EQ(g_hitsTaken, 1) << "one hit from the attack motion";
        EXPECT_LT(frames, 60) << "the hit comes from the motion, well before the attack times out";
        EXPECT_EQ(spBefore - e.sp, c.cost);
        ASSERT_FALSE(entry->enemyActions.empty()) << "the attack's action record was queued";
        const ActionRecord queued = ReadActionRecord(entry->enemyActions.back().record);
        EXPECT_EQ(queued.targetType, kTargetTypePlayer);
        EXPECT_EQ(queued.targetCount, 1);
        // The target id is 0x101 plus the newest player's index, kept to eight bits. With one
        // player that is 0x01.
        EXPECT_EQ(queued.targetIds[0], static_cast<uint8_t>(0x101 + players.size() - 1));
        actors.actors.clear();
        UnregisterUnit(&player);
    }
}

TEST_F(EnemyTest, RangedEnemiesLeaveTheirAttackWhenTheMotionEnds)
{
    // Frames of each attack entry's motion in the shared enemy model (atc0, atc1, mag0 twice, ski0, ski1).
    constexpr int32_t kMotionFrames[6] = { 40, 48, 60, 60, 60, 60 };
    struct Case {
        int32_t id;
        const char* code;
    } cases[] = { { 23, "e3x1" }, { 222, "epx1" }, { 283, "ewx1" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Only enemies with a positive keep range fit this test.
        ASSERT_GT(GetEnemyRecord(c.id)->ai.keepRange, 0.0f) << "an enemy that keeps its distance";
        std::vector<uint8_t> bytes;
        auto model = LoadEnemyModel(c.code, bytes);
        // Within the keep range, where these enemies shoot from.
        CPlayerUnit& player = AddPlayer(6000.0f, 7100.0f, 1000);
        CEnemy& e = Spawn(c.id, 6000.0f, 6000.0f);
        ASSERT_NE(e.modelInstance, nullptr);
        int32_t attacks = 0, ranged = 0, began = -1;
        // The loop runs until four attacks have ended, or 600 frames have passed.
        for (int32_t frame = 0; frame < 600 && attacks < 4; ++frame) {
            // Hit points are refilled every frame so the player never dies and the attacks keep
            // coming.
            player.hp = 1000;
            // An attack's length is counted from the frame the attack state begins to the frame it
            // ends. That length must equal the frame count of its entry's motion. Entries 2 and up
            // count as ranged.
            const bool wasAttacking = e.aiState == CEnemy::kAiAttack;
            Frames(e, 1);
            const bool attacking = e.aiState == CEnemy::kAiAttack;
            if (attacking && !wasAttacking)
                began = frame;
            if (wasAttacking && !attacking && began >= 0) {
                ASSERT_GE(e.attackSlot, 0);
                ASSERT_LT(e.attackSlot, 6);
                EXPECT_EQ(frame - began, kMotionFrames[e.attackSlot]) << "attack entry " << e.attackSlot;
                ranged += e.attackSlot >= 2 ? 1 : 0;
                ++attacks;
                began = -1;
            }
        }
        EXPECT_EQ(attacks, 4) << "each attack ends with its motion, long before the state's time limit";
        EXPECT_GT(ranged, 0) << "a spell or special attack among them";
        // Enemies and the player are removed so the next enemy id starts alone.
        actors.actors.clear();
        UnregisterUnit(&player);
    }
}

} // namespace
} // namespace enemy_test

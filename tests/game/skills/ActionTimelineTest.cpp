// The party skill's timeline: the events built from the step tables, their firing, its ends and
// the party's stats during a hit.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GameFixture.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/skills/ActionTimeline.h"
#include "game/units/DamageParts.h"
#include "game/units/PlayerUnit.h"

namespace {

using game_test::GameTest;

// Snapshot taken when a hit is applied: the working skill values, whether a hit is in progress,
// and the initiator's combat stats at that moment.
struct SeenHit {
    int32_t frame;
    CUnit* initiator;
    uint32_t flags;
    int16_t power;
    std::array<int16_t, 6> values;
    uint8_t inHit;
    std::array<int16_t, 14> attackStats;
};

// Stands in for a skill instance with target id 9; that id comes back as markerValue 9 on step and
// long markers.
class FakeInstance : public ITimelinePlayer {
public:
    explicit FakeInstance(int32_t id) : skillId(id)
    {
        action.targetCount = 1;
        action.targetIds[0] = 9;
        action.skillId = static_cast<uint16_t>(id);
    }
    int32_t TimelineSkillId() const override { return skillId; }
    int32_t TimelineFrame() const override { return frame; }
    ActionRecord& TimelineAction() override { return action; }
    // Counts each call, so a test can check that the timeline finished exactly once.
    void FinishTimeline() override { ++finished; }
    void ApplyTimelineHit(CUnit& initiator, const SkillRecord& working) override
    {
        SeenHit hit{frame, &initiator, working.flags, working.power, {}, IsTimelineHitActive(), {}};
        std::copy(std::begin(working.values), std::end(working.values), hit.values.begin());
        const int16_t* stats = damage::CombatStats(initiator);
        std::copy(stats, stats + 14, hit.attackStats.begin());
        hits.push_back(hit);
    }

    int32_t skillId;
    int32_t frame = 0;
    ActionRecord action;
    int32_t finished = 0;
    std::vector<SeenHit> hits;
};

class ActionTimelineTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The timeline state must exist before any update, and each test removes it in TearDown.
        CreateTimelineState();
        for (int i = 0; i < 3; ++i) {
            records[i].unitKind = 7;
            units[i].SetPlayerRecord(records[i]);
            // Unit i gets stat k = (i + 1) * 10 + k; for stat 0 the three units hold 10, 20 and
            // 30, summing to 60.
            for (int k = 0; k < 16; ++k)
                records[i].effectiveStats[k] = static_cast<int16_t>((i + 1) * 10 + k);
        }
    }
    void TearDown() override
    {
        // Clears each player's pointer to this fixture's units so that no player keeps a pointer
        // to a unit once the fixture is destroyed.
        for (CPlayer* member : members) {
            if (member != nullptr)
                member->unit = nullptr;
        }
        ClearTimelineEvents();
        DeleteTimelineState();
        GameTest::TearDown();
    }
    void Join(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Players join with ids 21, 22 and 23, which become the marker values of spell
            // markers.
            int32_t slot = clients->AddPlayer(-1, static_cast<uint16_t>(i + 21));
            members[i] = clients->GetConnectedPlayerBySlot(slot);
            clients->ActivatePlayer(members[i]);
            members[i]->unit = &units[i];
        }
        // The leader becomes the hit initiator, which is why hits report units[0].
        clients->leader = members[0];
    }
    // Steps the instance from its current frame up to `last` or until it finishes.
    void RunTo(FakeInstance& instance, int32_t last)
    {
        // Frames run in order from the current one; the frame still increases after the call that
        // finishes, so an end event at 563 leaves frame at 564.
        for (; instance.frame <= last && instance.finished == 0; ++instance.frame)
            UpdateActionTimeline(instance);
    }

    std::array<CPlayer*, 3> members{};
    std::array<CharacterRecord, 3> records;
    std::array<CPlayerUnit, 3> units;
};

TEST_F(ActionTimelineTest, WeaponStepsBuildMarkersHitsAndTheEnd)
{
    Join(3);
    FakeInstance instance(304);
    RunTo(instance, 0);
    const std::vector<TimelineEvent>& events = GetTimelineEvents();
    ASSERT_EQ(GetTimelineStartFrame(), 343);
    // 304: 13:2 power 8 at -20, 12:2 power 1 at 30, 14:2 power 8 at 70; length 140.
    struct Expected {
        int32_t frame, kind, flags, power;
    };
    // The start is 343. Step 13 at -20 gives a marker at 323, with hits at 358 and 378. Step 12 at
    // +30 gives a marker at 373, with nine hits from 408 to 448 five frames apart. Step 14 at +70
    // gives a marker at 413, with hits at 443 and 453. The end is 343 + 140 + 80 = 563.
    std::vector<Expected> expected{{323, 13, 2, -1}, {358, '$', 6, 8}, {378, '$', 6, 8}, {373, 12, 2, -1}};
    for (int i = 0; i < 9; ++i)
        expected.push_back({373 + 35 + 5 * i, '$', 6, 1});
    expected.insert(expected.end(), {{413, 14, 2, -1}, {443, '$', 6, 8}, {453, '$', 6, 8}, {563, '-', -1, -1}});
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, expected[i].frame);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].flags, expected[i].flags);
        EXPECT_EQ(events[i].power, expected[i].power);
        if (events[i].kind == 12 || events[i].kind == 13 || events[i].kind == 14) {
            EXPECT_EQ(events[i].mode, 2);
            EXPECT_EQ(events[i].markerClass, 2);
            EXPECT_EQ(events[i].markerValue, 9);
        }
    }
}

TEST_F(ActionTimelineTest, SpellStepMarkersNameThePlayersAndTheLongOnesTheTarget)
{
    Join(3);
    struct Case {
        int32_t skill;
        size_t markers;
        std::vector<int32_t> longFrames;
    };
    // Skill 314 has only the three player markers. Skill 332 adds three long markers aimed at the
    // target.
    for (const Case& c : {Case{314, 3, {}}, Case{332, 6, {343, 423, 583}}}) {
        SCOPED_TRACE(c.skill);
        FakeInstance instance(c.skill);
        RunTo(instance, 0);
        const std::vector<TimelineEvent>& events = GetTimelineEvents();
        ASSERT_GE(events.size(), c.markers);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(events[s].kind, 2);
            EXPECT_EQ(events[s].frame, 343);
            EXPECT_EQ(events[s].markerClass, 1);
            EXPECT_EQ(events[s].markerValue, 21 + s);
        }
        std::vector<int32_t> longFrames;
        for (const TimelineEvent& event : events) {
            if (event.kind == 16) {
                EXPECT_EQ(event.markerValue, 9);
                longFrames.push_back(event.frame);
            }
        }
        EXPECT_EQ(longFrames, c.longFrames);
        ClearTimelineEvents();
    }
}

TEST_F(ActionTimelineTest, TwoPlayersStartSixtyFramesEarlier)
{
    Join(2);
    FakeInstance instance(304);
    RunTo(instance, 0);
    // 343 - 60; the first marker is 20 frames earlier and the end comes 140 + 80 frames after the
    // start.
    EXPECT_EQ(GetTimelineStartFrame(), 283);
    EXPECT_EQ(GetTimelineEvents().front().frame, 263);
    EXPECT_EQ(GetTimelineEvents().back().frame, 283 + 140 + 80);
}

TEST_F(ActionTimelineTest, HitsUseThePartySumsAndTheEndComesAtLengthPlusEighty)
{
    Join(3);
    FakeInstance instance(304);
    RunTo(instance, 357);
    // Markers have come and gone; none dealt a hit.
    EXPECT_TRUE(instance.hits.empty());
    // Of the 17 events only the marker at 323 has fired and been removed by frame 357, leaving 16.
    EXPECT_EQ(GetTimelineEvents().size(), 16u);
    RunTo(instance, 1000);
    EXPECT_EQ(instance.finished, 1);
    EXPECT_EQ(instance.frame, 564);
    EXPECT_TRUE(GetTimelineEvents().empty());
    // Two hits each from steps 13 and 14 plus nine from step 12 make 13.
    ASSERT_EQ(instance.hits.size(), 13u);
    const SeenHit& first = instance.hits.front();
    EXPECT_EQ(first.frame, 358);
    EXPECT_EQ(first.initiator, &units[0]);
    EXPECT_EQ(first.flags, 6u);
    EXPECT_EQ(first.power, 8);
    EXPECT_EQ(first.inHit, 1);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(first.attackStats[k], 10 + 20 + 30 + 3 * k) << k;
    // Slot 0 of the modifiers is the record's own for element bit 0x4; the rest are 0.
    EXPECT_EQ(first.values[0], GetSkillRecord(304)->values[0]);
    for (int k = 1; k < 6; ++k)
        EXPECT_EQ(first.values[k], 0);
    // Outside a hit the player's own stats count again.
    EXPECT_EQ(IsTimelineHitActive(), 0);
    EXPECT_EQ(damage::CombatStats(units[0])[0], 10);
}

TEST_F(ActionTimelineTest, AnAbortOrAPendingPartyMoveEndsItAtTheNextStep)
{
    Join(3);
    for (bool byMove : {false, true}) {
        SCOPED_TRACE(byMove);
        FakeInstance instance(304);
        clients->partyFamily = -1;
        // Frame 360 falls after the first hit at 358 and before the second at 378; the abort or
        // party move must stop the timeline before 378.
        RunTo(instance, 360);
        ASSERT_EQ(instance.hits.size(), 1u);
        if (byMove)
            clients->partyFamily = 0x7018;
        else
            SetTimelineAbort(1);
        RunTo(instance, 361);
        EXPECT_EQ(instance.finished, 1);
        EXPECT_EQ(instance.hits.size(), 1u);
        EXPECT_TRUE(GetTimelineEvents().empty());
        EXPECT_EQ(GetTimelineState()->working.has_value(), false);
    }
}

TEST_F(ActionTimelineTest, WithoutAnInitiatorHitsAreConsumedWithoutEffect)
{
    Join(3);
    // With no leader there is no initiator, so every hit event is dropped while the timeline still
    // runs to its end.
    clients->leader = nullptr;
    FakeInstance instance(304);
    RunTo(instance, 1000);
    EXPECT_TRUE(instance.hits.empty());
    EXPECT_EQ(instance.finished, 1);
}

TEST_F(ActionTimelineTest, TheTableHoldsOneHundredTwentyEightEvents)
{
    for (int i = 0; i < kTimelineEventCapacity; ++i)
        ASSERT_NE(AddTimelineEvent(i, '$', -1), nullptr);
    // Once the table holds 128 events, adding a plain or step event returns null and leaves the
    // table unchanged.
    EXPECT_EQ(AddTimelineEvent(500, '-', -1), nullptr);
    EXPECT_EQ(AddTimelineStepEvent(500, 12, 2, 2), nullptr);
    EXPECT_EQ(GetTimelineEvents().size(), 128u);
    EXPECT_EQ(GetTimelineEvents().back().frame, 127);
}

TEST_F(ActionTimelineTest, StepModifiersTakeOnlyTheElementSlot)
{
    const SkillRecord* record = GetSkillRecord(330);
    for (int slot = 0; slot < 6; ++slot) {
        // The element bit 0x4 << slot keeps only that slot's record value; bit 0x2 lies below the
        // range, so every slot is 0.
        std::array<int32_t, 6> values = GetStepModifiers(330, 0x4 << slot);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(values[k], k == slot ? record->values[k] : 0) << slot << " " << k;
    }
    EXPECT_EQ(GetStepModifiers(330, 0x2), (std::array<int32_t, 6>{}));
}

} // namespace

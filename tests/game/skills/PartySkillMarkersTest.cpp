// A party skill played through a real skill instance: the timeline's step markers leave every
// unit as it was, while the hits of the same timeline strike the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/skills/ActionTimeline.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "platform/ByteReader.h"
#include "units/CombatFixture.h"

namespace {

using units_test::CombatTest;
using units_test::KeepEvent;

constexpr int32_t kFrameLimit = 2000;

// Everything a hit, a status or a cost could change on a unit. The hold mark is left out: the
// instance puts it on its target every frame of the skill, markers or not.
std::vector<uint8_t> UnitState(CUnit& unit)
{
    plat::ByteWriter out;
    const int16_t mark = unit.status.mark;
    unit.status.mark = 0;
    unit.CopyStatusSnapshot(out);
    unit.status.mark = mark;
    out.PutI32(unit.word0); // the events the unit took
    out.PutI16(unit.statusNumber);
    out.PutI16(unit.lastEvent.kind);
    return out.Bytes();
}

// The target loses what a damage event carries, as an enemy's own handler would have it.
bool TakeDamage(CUnit& unit)
{
    ++unit.word0;
    if (unit.lastEvent.kind == kEventDamage)
        unit.hp = static_cast<int16_t>(std::max(unit.hp - unit.lastEvent.values[0], 0));
    return true;
}

bool IsHit(const TimelineEvent& event)
{
    return event.kind == kTimelineHit;
}

class PartySkillMarkersTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        member.member.clientId = 1;
        ActivatePlayer();
        for (int i = 0; i < 2; ++i) {
            mateRecords[i].unitKind = 7;
            mateRecords[i].level = 10;
            mateRecords[i].maxHp = 400;
            mateRecords[i].maxSp = 90;
            mates[i].SetPlayerRecord(mateRecords[i]);
            mates[i].idByte = static_cast<uint8_t>(2 + i);
            mates[i].eventHandler = KeepEvent;
            RegisterUnit(&mates[i]);
            mateMembers[i].unit = &mates[i];
            clients->ActivatePlayer(&mateMembers[i]);
        }
        clients->leader = &member;
        CreateTimelineState();
        enemyRecord.maxHp = 30000;
        BindEnemy();
        enemy.eventHandler = TakeDamage;
    }
    void TearDown() override
    {
        DeleteAllSkillInstances();
        ClearTimelineEvents();
        DeleteTimelineState();
        for (CPlayerUnit& mate : mates)
            UnregisterUnit(&mate);
        CombatTest::TearDown();
    }
    std::array<CUnit*, 4> Units() { return { &player, &mates[0], &mates[1], &enemy }; }
    void Refill()
    {
        for (CUnit* unit : Units()) {
            unit->hp = unit->maxHp;
            unit->sp = unit->maxSp;
        }
    }
    std::array<std::vector<uint8_t>, 4> States()
    {
        std::array<std::vector<uint8_t>, 4> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = UnitState(*Units()[i]);
        return out;
    }
    // The party skill replayed for the party (no cost) by the leader on the enemy.
    CSkillInstance* Start(int32_t id)
    {
        const uint16_t ids[] = { 7 };
        ActionRecord record;
        BuildActionRecord(kTargetTypeEnemy, 1, ids, kTargetTypePlayer, 1, id, kSkillModeRelayed, 4321, record);
        FillActionRandomStates(record);
        return StartSkillFromAction(record);
    }
    // Keeps only the events that are not hits; answers how many markers remain.
    static int32_t DropHits()
    {
        std::vector<TimelineEvent> kept;
        for (const TimelineEvent& event : GetTimelineEvents())
            if (!IsHit(event))
                kept.push_back(event);
        ClearTimelineEvents();
        int32_t markers = 0;
        for (const TimelineEvent& event : kept) {
            TimelineEvent* copy = AddTimelineEvent(event.frame, event.kind, event.value);
            *copy = event;
            markers += event.kind != kTimelineEnd && event.kind != kTimelineControl;
        }
        return markers;
    }
    // Steps the instance to its end; answers the frames stepped.
    static int32_t RunOut(CSkillInstance& instance)
    {
        int32_t frames = 1;
        while (frames < kFrameLimit && instance.Step() == kSkillRunning)
            ++frames;
        return frames;
    }

    std::array<CharacterRecord, 2> mateRecords;
    std::array<CPlayerUnit, 2> mates;
    std::array<CPlayer, 2> mateMembers { CPlayer { 1, 0, 0x0202, nullptr }, CPlayer { 2, 0, 0x0303, nullptr } };
};

TEST_F(PartySkillMarkersTest, MarkersChangeNoUnitWhileTheSameTimelinesHitsStrikeTheTarget)
{
    for (int32_t id = 314; id <= 339; ++id) {
        SCOPED_TRACE(id);
        // Markers only: the built hits are taken out after the first step.
        Refill();
        CSkillInstance* instance = Start(id);
        ASSERT_NE(instance, nullptr);
        const auto before = States();
        ASSERT_EQ(instance->Step(), kSkillRunning);
        ASSERT_EQ(States(), before) << "the first step itself";
        ASSERT_GT(DropHits(), 0);
        EXPECT_LT(RunOut(*instance), kFrameLimit);
        EXPECT_TRUE(GetTimelineEvents().empty()) << "every marker came due";
        EXPECT_EQ(States(), before);
        DeleteAllSkillInstances();

        // The same timeline with its hits.
        Refill();
        instance = Start(id);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Step(), kSkillRunning);
        const auto hits = std::count_if(GetTimelineEvents().begin(), GetTimelineEvents().end(), IsHit);
        // 330's step list holds spell steps only, which the weapon-step builder gives no hit frames.
        ASSERT_EQ(hits == 0, id == 330);
        const int32_t events = enemy.word0;
        RunOut(*instance);
        EXPECT_EQ(enemy.word0 - events, static_cast<int32_t>(hits)) << "one event per hit";
        EXPECT_EQ(enemy.hp < enemy.maxHp, hits > 0);
        DeleteAllSkillInstances();
    }
}

} // namespace

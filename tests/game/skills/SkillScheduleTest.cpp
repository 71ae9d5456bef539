// When the attack spells, heals and basic attacks act, at no delay and at a delay of 30 frames.
#include <gtest/gtest.h>

#include <vector>

#include "game/skills/SkillSchedule.h"

namespace {

struct ScheduleCase {
    int32_t id;
    int32_t delay;
    std::vector<int32_t> hits;
    int32_t freeFrame;
    int32_t endFrame;
};

TEST(SkillSchedule, AttackSpellFamilies)
{
    const std::vector<ScheduleCase> cases = {
        // Volleys: free at once, `level` hits spaced 0/20/17/15, end after frame 100.
        { 193, 0, { 45 }, 0, 100 },
        { 194, 0, { 45, 65 }, 0, 100 },
        { 276, 0, { 45, 60, 75, 90 }, 0, 100 },
        { 195, 30, { 26, 43, 60 }, 0, 100 },
        // Streams: nine hits five frames apart from 6 + the level extra once the delay reaches 30.
        { 197, 0, { 35, 40, 45, 50, 55, 60, 65, 70, 75 }, -1, 75 },
        { 197, 30, { 6, 11, 16, 21, 26, 31, 36, 41, 46 }, -1, 46 },
        { 199, 30, { 16, 21, 26, 31, 36, 41, 46, 51, 56 }, -1, 56 },
        { 264, 30, { 31, 36, 41, 46, 51, 56, 61, 66, 71 }, -1, 71 },
        // Bursts: all hits in one frame.
        { 201, 0, { 52 }, -1, 74 },
        { 204, 0, { 112, 112, 112, 112 }, -1, 134 },
        { 220, 0, { 91, 91, 91, 91 }, -1, 113 },
        { 283, 0, { 101, 101, 101 }, -1, 123 },
        { 203, 30, { 70, 70, 70 }, -1, 92 },
        // Blasts.
        { 205, 0, { 52 }, 60, 62 },
        { 207, 0, { 135 }, 100, 145 },
        { 208, 30, { 126 }, 71, 136 },
        { 224, 0, { 130 }, 100, 140 },
        { 255, 0, { 215 }, 100, 225 },
        { 272, 0, { 215 }, 100, 225 },
        { 287, 0, { 150 }, 100, 160 },
        { 288, 30, { 251 }, 71, 261 },
        { 289, 0, { 150 }, 100, 190 },
        { 290, 30, { 86 }, 71, 96 },
        { 293, 0, { 135 }, 100, 145 },
        // Strikes: hit {35, 45, 50, 100}[level] after the aim, end two frames later.
        { 213, 0, { 55 }, -1, 57 },
        { 216, 30, { 101 }, -1, 103 },
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skill " << c.id << " delay " << c.delay);
        SkillSchedule schedule;
        ASSERT_TRUE(GetSpellSchedule(c.id, c.delay, schedule));
        EXPECT_EQ(schedule.hits, c.hits);
        EXPECT_EQ(schedule.freeFrame, c.freeFrame);
        EXPECT_EQ(schedule.endFrame, c.endFrame);
    }
    SkillSchedule none;
    EXPECT_FALSE(GetSpellSchedule(150, 0, none));
    EXPECT_FALSE(GetSpellSchedule(304, 0, none));
}

TEST(SkillSchedule, StrikeAimsBeforeItHits)
{
    SkillSchedule schedule;
    ASSERT_TRUE(GetSpellSchedule(214, 0, schedule));
    EXPECT_EQ(schedule.aimFrame, 20);
    ASSERT_TRUE(GetSpellSchedule(214, 30, schedule));
    EXPECT_EQ(schedule.aimFrame, 1);
}

TEST(SkillSchedule, HealsAndBasicAttacks)
{
    EXPECT_EQ(GetHealFrame(0), 75);
    EXPECT_EQ(GetHealFrame(30), 45);
    EXPECT_EQ(GetHealFrame(90), 1);
    struct Attack {
        int32_t weaponClass, variant, delay, frame;
    };
    const Attack attacks[] = {
        { 0, 0, 0, 7 }, { 0, 1, 0, 8 }, { 1, 1, 0, 16 }, { 2, 0, 0, 22 }, { 3, 1, 0, 22 },
        { 4, 0, 0, 12 }, { 5, 1, 0, 27 }, { 5, 15, 0, 13 }, { 2, 1, 30, 1 }, { 5, 1, 20, 7 },
    };
    for (const Attack& a : attacks)
        EXPECT_EQ(GetBasicAttackFrame(a.weaponClass, a.variant, a.delay), a.frame)
            << "class " << a.weaponClass << " variant " << a.variant << " delay " << a.delay;
}

} // namespace

/*
 * Checks CPlayerUnit's action permission table, its starting values and its regeneration rule.
 * CanAct runs through parameterised cases that set actionId, subAction and the action state, then
 * ask about one action number.
 */
#include <gtest/gtest.h>

#include "game/units/PlayerUnit.h"

namespace {

struct CanActCase {
    int32_t action;
    int16_t actionId;
    int16_t subAction;
    int16_t state;
    bool allowed;
};

class CanActTest : public ::testing::TestWithParam<CanActCase> { };

TEST_P(CanActTest, FollowsTheActionTable)
{
    const CanActCase& c = GetParam();
    CPlayerUnit unit;
    unit.actionId = c.actionId;
    unit.subAction = c.subAction;
    unit.SetActionState(c.state);
    EXPECT_EQ(unit.CanAct(c.action), c.allowed)
        << "action " << c.action << " id " << c.actionId << " sub " << c.subAction << " state " << c.state;
}

// In these cases a free action id is 0 or 1, and idle means subAction 0. The value -1, which a new
// unit starts with, does not count as idle. Each action number has its own allowed states, and 8
// and -1 are refused.
INSTANTIATE_TEST_SUITE_P(Actions, CanActTest,
    ::testing::Values(
        // 0: a free action id or an idle sub-action, below state 7.
        CanActCase { 0, 5, 0, 6, true }, CanActCase { 0, 1, 3, 6, true }, CanActCase { 0, 5, 3, 0, false },
        CanActCase { 0, 0, 0, 7, false },
        // 1: free and idle below state 5.
        CanActCase { 1, 1, 0, 4, true }, CanActCase { 1, 1, 0, 5, false }, CanActCase { 1, 2, 0, 0, false },
        CanActCase { 1, 0, -1, 0, false },
        // 2: any state but 7, 8, 9, 15 and 16, whatever the action.
        CanActCase { 2, 9, 9, 6, true }, CanActCase { 2, 9, 9, 10, true }, CanActCase { 2, 0, 0, 8, false },
        CanActCase { 2, 0, 0, 15, false }, CanActCase { 2, 0, 0, 16, false },
        // 3: free, and either state 15/16 or idle below 7.
        CanActCase { 3, 1, 4, 15, true }, CanActCase { 3, 0, 0, 6, true }, CanActCase { 3, 0, 4, 6, false },
        CanActCase { 3, 2, 0, 15, false }, CanActCase { 3, 0, 0, 7, false },
        // 4: free and idle in state 5 or 6 only.
        CanActCase { 4, 0, 0, 5, true }, CanActCase { 4, 1, 0, 6, true }, CanActCase { 4, 0, 0, 4, false },
        CanActCase { 4, 0, 1, 5, false },
        // 5: state 0 only.
        CanActCase { 5, 9, 9, 0, true }, CanActCase { 5, 0, 0, 1, false },
        // 6 and 7: free, and either state 15/16 or idle below 9.
        CanActCase { 6, 0, 0, 8, true }, CanActCase { 6, 0, 0, 9, false }, CanActCase { 7, 1, 2, 16, true },
        CanActCase { 7, 3, 0, 0, false },
        // Others: never.
        CanActCase { 8, 0, 0, 0, false }, CanActCase { -1, 0, 0, 0, false }));

// A new unit starts with subAction -1, so actions that require an idle unit are refused until it
// changes. randomSeed is only checked to lie between 0 and 32767 >> 3.
TEST(PlayerUnitTest, StartsWithItsInitialValues)
{
    CPlayerUnit unit;
    EXPECT_EQ(unit.flagByte, 0x12);
    EXPECT_EQ(unit.subAction, -1);
    EXPECT_EQ(unit.period, 30);
    EXPECT_EQ(unit.idByte, 0xFF);
    EXPECT_EQ(unit.statusIcon, -1);
    EXPECT_FLOAT_EQ(unit.status.speedFactor, 1.2f);
    EXPECT_GE(unit.randomSeed, 0);
    EXPECT_LE(unit.randomSeed, 32767 >> 3);
}

// 0x1A differs from the default 0x12 only in bit 0x08, and that bit blocks regeneration. 0x80
// without that bit still allows it, and an actionId of 1 blocks it.
TEST(PlayerUnitTest, RegeneratesOnlyWithoutASkillAndWithoutTheSlowFlag)
{
    struct Case {
        uint8_t flags;
        int16_t actionId;
        bool expected;
    };
    for (const Case& c : { Case { 0x12, 0, true }, Case { 0x1A, 0, false }, Case { 0x12, 1, false },
             Case { 0x80, 0, true } }) {
        CPlayerUnit unit;
        unit.flagByte = c.flags;
        unit.actionId = c.actionId;
        EXPECT_EQ(unit.CanRegenerate(), c.expected) << int(c.flags) << " " << c.actionId;
    }
}

} // namespace

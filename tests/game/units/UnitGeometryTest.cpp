/*
 * Checks the wrap-around geometry units use in a world whose x and y both run from 0 to 48000 in
 * the fixture. The tests cover wrapping a position back inside, taking the shorter offset between
 * two points, adding an offset on the unit's side, and working from the nearest player. Each
 * computed four-float vector comes back with its last entry set to 1.
 */
#include <gtest/gtest.h>

#include <array>

#include "UnitsFixture.h"
#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::UnitsTest;
using Vec = std::array<float, 4>;

struct WrapCase {
    Vec in;
    Vec out;
    bool moved;
};

TEST_F(UnitsTest, WrapWorldPositionBringsPointsBackInside)
{
    // 48000 counts as inside and is left alone. -10 and 48010 move by one world width to 47990 and
    // 10, z is copied, and w is set to 1.
    for (const WrapCase& c : { WrapCase { { -10, 100, 5, 0 }, { 47990, 100, 5, 1 }, true },
             WrapCase { { 48010, 48010, 0, 0 }, { 10, 10, 0, 1 }, true },
             WrapCase { { 100, -1, 7, 3 }, { 100, 47999, 7, 1 }, true },
             WrapCase { { 0, 48000, 2, 0 }, { 0, 48000, 2, 1 }, false } }) {
        Vec out {};
        EXPECT_EQ(WrapWorldPosition(out.data(), c.in.data()), c.moved);
        EXPECT_EQ(out, c.out) << c.in[0] << "," << c.in[1];
    }
}

TEST_F(UnitsTest, WithoutAWorldNothingWraps)
{
    // Without the world rect the point is only copied, w is set to 1, and false is returned.
    g_pUnitWorldRect = nullptr; // and no area controller either
    Vec out {};
    Vec in { -10, -20, 1, 0 };
    EXPECT_FALSE(WrapWorldPosition(out.data(), in.data()));
    EXPECT_EQ(out, (Vec { -10, -20, 1, 1 }));
}

struct OffsetCase {
    float unitX;
    float unitY;
    Vec point;
    Vec offset;
    bool corrected;
};

TEST_F(UnitsTest, WrappedOffsetsTakeTheNearerWayRound)
{
    // The offset is the point minus the unit, corrected by 48000 when it spans more than half the
    // world. For example, 10 - 47990 = -47980 becomes 20.
    for (const OffsetCase& c : {
             // Max x - 10 to min x + 10 is 20.
             OffsetCase { 47990, 100, { 10, 100, 9, 0 }, { 20, 0, 9, 1 }, true },
             OffsetCase { 10, 47990, { 47990, 10, 0, 0 }, { -20, 20, 0, 1 }, true },
             OffsetCase { 100, 100, { 200, 400, 1, 0 }, { 100, 300, 1, 1 }, false },
             // Exactly half the world is not corrected.
             OffsetCase { 0, 0, { 24000, 0, 0, 0 }, { 24000, 0, 0, 1 }, false },
         }) {
        CUnit unit;
        unit.position[0] = c.unitX;
        unit.position[1] = c.unitY;
        Vec out {};
        EXPECT_EQ(unit.GetWrappedOffset(out.data(), c.point.data()), c.corrected);
        EXPECT_EQ(out, c.offset) << c.unitX << "," << c.unitY;
    }
    // GetWrappedDistance uses the same corrected offset, so two points 47980 apart in raw x are 20
    // apart.
    CUnit unit;
    unit.position[0] = 47990;
    Vec point { 10, 0, 0, 0 };
    EXPECT_FLOAT_EQ(unit.GetWrappedDistance(point.data()), 20.0f);
}

TEST_F(UnitsTest, AddingAnOffsetWrapsOnlyTowardTheUnitsSide)
{
    struct Case {
        float unitX;
        float offsetX;
        float resultX;
    };
    // The sum moves only when it lands in the other half from the unit. 47990 - 47980 = 10 is
    // raised to 48010, and 10 + 47980 = 47990 is lowered to -10. 10 - 47980 = -47970 is already on
    // the unit's low side and stays outside the world. A unit at 24000 counts as high, so -1
    // becomes 47999.
    for (const Case& c : { Case { 47990, -47980, 48010 }, Case { 10, 47980, -10 }, Case { 10, -47980, -47970 },
             Case { 24000, -24001, 47999 }, Case { 30000, 100, 30100 } }) {
        CUnit unit;
        unit.position[0] = c.unitX;
        unit.position[1] = 100;
        Vec offset { c.offsetX, 5, 3, 0 };
        Vec out {};
        unit.AddWrappedOffset(out.data(), offset.data());
        EXPECT_EQ(out, (Vec { c.resultX, 105, 3, 1 })) << c.unitX << " + " << c.offsetX;
    }
}

// The player is a kind-0x01 unit near the top edge at x 47990, while the actor sits near the
// bottom at 30, so every answer crosses the edge. Only the tests that need the player register it.
class ReferencePlayerTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        record.unitKind = 0x01;
        player.SetPlayerRecord(record);
        player.position[0] = 47990;
        player.position[1] = 100;
        actor.position[0] = 30;
        actor.position[1] = 100;
    }
    CharacterRecord record;
    CUnit player;
    CUnit actor;
};

TEST_F(ReferencePlayerTest, WithoutAPlayerTheInputIsCopied)
{
    Vec point { 5, 6, 7, 8 };
    Vec out {};
    // With no player registered, each call returns false, copies the input unchanged including w,
    // and leaves referencePlayer null.
    EXPECT_FALSE(actor.GetOffsetFromNearestPlayer(out.data(), point.data()));
    EXPECT_EQ(out, point);
    EXPECT_FALSE(actor.GetPointFromNearestPlayer(out.data(), point.data()));
    EXPECT_EQ(out, point);
    EXPECT_FALSE(actor.GetNearestImage(out.data(), point.data()));
    EXPECT_EQ(out, point);
    EXPECT_EQ(actor.referencePlayer, nullptr);
}

TEST_F(ReferencePlayerTest, OffsetsAndPointsAreTakenFromTheNearestPlayer)
{
    RegisterUnit(&player);
    Vec point { 10, 100, 0, 0 };
    Vec out {};
    // The offset is measured from the player, not the actor, so 10 - 47990 wraps to 20. Adding 20
    // back gives 48010, which is not brought inside the world. The image of 47995 nearest the
    // actor at 30 is 47995 - 48000 = -5.
    EXPECT_TRUE(actor.GetOffsetFromNearestPlayer(out.data(), point.data()));
    EXPECT_EQ(actor.referencePlayer, &player);
    EXPECT_EQ(out, (Vec { 20, 0, 0, 1 }));
    Vec offset { 20, 0, 0, 0 };
    actor.GetPointFromNearestPlayer(out.data(), offset.data());
    EXPECT_EQ(out, (Vec { 48010, 100, 0, 1 }));
    // The copy of a point nearest to the actor itself.
    Vec far { 47995, 100, 0, 0 };
    actor.GetNearestImage(out.data(), far.data());
    EXPECT_EQ(out, (Vec { -5, 100, 0, 1 }));
    UnregisterUnit(&player);
}

TEST_F(ReferencePlayerTest, AReferencePlayerThatLeftIsReplaced)
{
    CharacterRecord otherRecord;
    otherRecord.unitKind = 0x02;
    CUnit other;
    other.SetPlayerRecord(otherRecord);
    other.position[0] = 1000;
    RegisterUnit(&player);
    // A reference player that has been unregistered is dropped. The nearest registered player,
    // here the kind-0x02 unit at 1000, is taken instead.
    actor.referencePlayer = &player;
    UnregisterUnit(&player);
    RegisterUnit(&other);
    Vec point { 1000, 0, 0, 0 };
    Vec out {};
    actor.GetOffsetFromNearestPlayer(out.data(), point.data());
    EXPECT_EQ(actor.referencePlayer, &other);
    EXPECT_EQ(out, (Vec { 0, 0, 0, 1 }));
    UnregisterUnit(&other);
}

TEST_F(ReferencePlayerTest, OnlyPlayersOfTheFirstTwoBitsAreReferences)
{
    // A registered player of kind 0x04 is not taken as a reference, so the call fails as if none
    // were registered.
    CharacterRecord thirdRecord;
    thirdRecord.unitKind = 0x04;
    CUnit third;
    third.SetPlayerRecord(thirdRecord);
    RegisterUnit(&third);
    Vec point { 1, 2, 3, 4 };
    Vec out {};
    EXPECT_FALSE(actor.GetOffsetFromNearestPlayer(out.data(), point.data()));
    EXPECT_EQ(actor.referencePlayer, nullptr);
    UnregisterUnit(&third);
}

} // namespace

/*
 * Exercises the unit registry: registering and unlinking units, the per-kind lists chosen by a
 * mask, and the proximity searches over registered units. UnitRegistryTest keeps each unit with
 * its type record in a heap-allocated Placed, so the addresses the registry stores stay valid
 * while the vector grows, and it clears them before the base fixture tears down. The searches take
 * a searcher, a kind mask, a state mode and a radius. The tests pin down that the radius is
 * exclusive, that ties in distance go to the later unit, that a negative radius means any
 * distance, and that distances wrap across the world rect's x edge.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "UnitsFixture.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::UnitsTest;

// A unit of any kind at a ground position: bound to a type record that carries only the kind.
struct Placed {
    // Declared before unit, so the record is constructed first and destroyed last, and the unit
    // never outlives the row it is bound to.
    ObjectTypeRow record {};
    CUnit unit;
    Placed(uint32_t kind, float x, float y, uint8_t id = 0)
    {
        record.unitKind = kind;
        // The kind is set before binding. Changing record.unitKind afterwards takes a second
        // SetTypeRecord call, as the kind-change test does.
        unit.SetTypeRecord(record);
        unit.position[0] = x;
        unit.position[1] = y;
        unit.idByte = id;
    }
};

class UnitRegistryTest : public UnitsTest {
protected:
    // Each Placed lives on the heap behind a unique_ptr, so reallocating the vector moves only
    // pointers, and the unit registered here keeps its address.
    CUnit* Add(uint32_t kind, float x, float y, uint8_t id = 0)
    {
        placed.push_back(std::make_unique<Placed>(kind, x, y, id));
        RegisterUnit(&placed.back()->unit);
        return &placed.back()->unit;
    }
    void TearDown() override
    {
        // Destroying the units first makes each one leave the registry, as the destroyed-units
        // test shows, before the shared fixture's teardown runs.
        placed.clear();
        UnitsTest::TearDown();
    }
    std::vector<std::unique_ptr<Placed>> placed;
};

// Registering an already registered unit must not link it a second time. Unlinking a unit that is
// not listed, or a null pointer, has no effect.
TEST_F(UnitRegistryTest, RegisteringTwiceOrUnregisteringTwiceChangesNothing)
{
    CUnit* a = Add(0x01, 0, 0, 7);
    RegisterUnit(a);
    UnregisterUnit(a);
    EXPECT_FALSE(IsLiveUnit(a)); // one unlink was enough: it was in the list once
    UnregisterUnit(a);
    EXPECT_FALSE(IsLiveUnit(a));
    EXPECT_FALSE(IsLiveUnit(nullptr));
    // Mask 0x07 holds the unit's kind 0x01, so this also shows the unit is gone from its list
    // after the double unregister.
    EXPECT_EQ(FindRegisteredUnit(0x07, 7), nullptr);
}

// FindRegisteredUnit returns the first match in list order, which is registration order, so each
// result shows which unit is the head after an unlink.
TEST_F(UnitRegistryTest, UnlinkingKeepsHeadAndTailRight)
{
    CUnit* a = Add(0x20, 0, 0, 3);
    CUnit* b = Add(0x40, 0, 0, 3);
    CUnit* c = Add(0x80, 0, 0, 3);
    EXPECT_EQ(FindRegisteredUnit(0xE0, 3), a);
    UnregisterUnit(a); // the head
    EXPECT_EQ(FindRegisteredUnit(0xE0, 3), b);
    UnregisterUnit(c); // the tail
    CUnit* d = Add(0x20, 0, 0, 3); // appended after b, not after the unlinked c
    UnregisterUnit(b);
    EXPECT_EQ(FindRegisteredUnit(0xE0, 3), d);
    EXPECT_TRUE(IsLiveUnit(d));
    EXPECT_FALSE(IsLiveUnit(c));
}

// The inner Placed goes out of scope while it is still registered; its destructor has to unlink
// it, or the search below would reach a dead unit.
TEST_F(UnitRegistryTest, DestroyedUnitsLeaveTheRegistry)
{
    CUnit* kept = Add(0x8000, 0, 0, 1);
    {
        Placed gone(0x8000, 0, 0, 2);
        RegisterUnit(&gone.unit);
        EXPECT_EQ(FindRegisteredUnit(0x8000, 2), &gone.unit);
    }
    EXPECT_EQ(FindRegisteredUnit(0x8000, 2), nullptr);
    EXPECT_EQ(FindRegisteredUnit(0x8000, 1), kept);
}

// A mask answers only for the kinds it contains: 0x60 misses the 0x80 unit that 0xE0 finds, and
// 0x8000 misses the 0x10000 unit that kUnitKindObjects reaches.
TEST_F(UnitRegistryTest, MasksSelectListsAndKinds)
{
    Add(0x80, 0, 0, 1);
    Add(0x10000, 0, 0, 1);
    struct Case {
        uint32_t mask;
        bool any;
    };
    for (const Case& c : { Case { 0x80, true }, Case { 0x60, false }, Case { 0x07, false }, Case { 0xE0, true },
             Case { 0x10000, true }, Case { 0x8000, false }, Case { kUnitKindObjects, true } }) {
        EXPECT_EQ(AnyUnitOfKind(c.mask), c.any) << std::hex << c.mask;
    }
    EXPECT_EQ(FindRegisteredUnit(0x60, 1), nullptr); // the boss has the id but not the kind
    EXPECT_NE(FindRegisteredUnit(0x80, 1), nullptr);
    // Id 2 was never used, so a matching kind alone is not enough.
    EXPECT_EQ(FindRegisteredUnit(0x80, 2), nullptr);
}

// The unit joins the list for its kind at registration and stays there when SetTypeRecord later
// changes its kind. The entry's stored kind follows the change, so searches within that list see
// the new kind, while a search aimed at another list does not find the unit.
TEST_F(UnitRegistryTest, KindSearchesFollowARegisteredUnitsNewKindInTheListItJoined)
{
    Placed p(0x8000, 0, 0, 1);
    RegisterUnit(&p.unit); // the object list
    struct Step {
        uint32_t kind;
        bool objects8000, objects10000, boss;
    };
    // Turned boss, it stays among the objects, where a boss search does not look.
    for (const Step& s : { Step { 0x10000, false, true, false }, Step { 0x80, false, false, false },
             Step { 0x8000, true, false, false } }) {
        p.record.unitKind = s.kind;
        p.unit.SetTypeRecord(p.record);
        EXPECT_EQ(AnyUnitOfKind(0x8000), s.objects8000) << std::hex << s.kind;
        EXPECT_EQ(AnyUnitOfKind(0x10000), s.objects10000) << std::hex << s.kind;
        EXPECT_EQ(AnyUnitOfKind(0x80), s.boss) << std::hex << s.kind;
        // ASSERT rather than EXPECT, because indexing [0] below would be out of range if the entry
        // had left the list.
        ASSERT_EQ(RegisteredUnits(kUnitKindObjects).size(), 1u);
        EXPECT_EQ(RegisteredUnits(kUnitKindObjects)[0].kind, s.kind);
    }
    p.record.unitKind = 0x10000;
    p.unit.SetTypeRecord(p.record);
    // Unregistering after a kind change still removes the entry and leaves the object list empty.
    UnregisterUnit(&p.unit);
    EXPECT_FALSE(IsLiveUnit(&p.unit));
    EXPECT_FALSE(AnyUnitOfKind(kUnitKindObjects));
    // Rebinding an unregistered unit counts nothing.
    p.unit.SetTypeRecord(p.record);
    EXPECT_FALSE(AnyUnitOfKind(kUnitKindObjects));
}

TEST_F(UnitRegistryTest, ManyUnitsJoinAndLeaveInAnyOrder)
{
    // Enough units that the members' table grows several times, unlinked in a shuffled order with
    // some joining again: liveness and the side-by-side list agree with the linked list throughout.
    std::vector<CUnit*> units;
    // Kinds cycle through 0x01, 0x20 and 0x8000, so each of the three masks checked below has 200
    // members at the start.
    for (int32_t k = 0; k < 600; ++k)
        units.push_back(Add(k % 3 == 0 ? 0x01u : (k % 3 == 1 ? 0x20u : 0x8000u), 0, 0, uint8_t(k)));
    // A fixed seed keeps the shuffled order, and so any failure, reproducible.
    std::mt19937 random(36);
    std::vector<CUnit*> shuffled = units;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::set<CUnit*> live(units.begin(), units.end());
    auto check = [&] {
        for (CUnit* u : units)
            ASSERT_EQ(IsLiveUnit(u), live.count(u) != 0);
        for (uint32_t mask : { 0x07u, 0xE0u, static_cast<uint32_t>(kUnitKindObjects) }) {
            std::vector<const CUnit*> walked, listed;
            // Walks the registryNext chain from the list head; both views must list the same units
            // in the same order.
            for (CUnit* u = FirstRegisteredUnit(mask); u != nullptr; u = u->registryNext)
                walked.push_back(u);
            for (const RegisteredUnit& r : RegisteredUnits(mask)) {
                listed.push_back(r.unit);
                // The kind cached in each entry must match the unit's own kind.
                ASSERT_EQ(r.kind, r.unit->Kind());
            }
            ASSERT_EQ(listed, walked) << std::hex << mask;
        }
    };
    for (size_t k = 0; k < shuffled.size(); ++k) {
        UnregisterUnit(shuffled[k]);
        live.erase(shuffled[k]);
        // Every fifth step re-registers shuffled[k / 2], an index no greater than k, so a unit
        // that was already unlinked joins again. At k = 10 this is shuffled[5], removed at step 5;
        // at k = 0 it is the unit just removed.
        if (k % 5 == 0) {
            RegisterUnit(shuffled[k / 2]);
            live.insert(shuffled[k / 2]);
        }
        // Checking every 50 steps keeps the full 600-unit scan from running at every step.
        if (k % 50 == 0)
            check();
    }
    check();
}

// self is at (1000, 1000); first and second are both exactly 100 away, and the state-1 unit is 50
// away.
TEST_F(UnitRegistryTest, NearestTakesTheLaterOfEqualDistancesAndExcludesTheRadius)
{
    CUnit* self = Add(0x01, 1000, 1000);
    CUnit* first = Add(0x20, 1100, 1000);
    CUnit* second = Add(0x20, 1000, 1100);
    Add(0x20, 1000, 1050)->state = 1; // nearer, but not in state 0
    // The distances are equal, so the later-registered second wins. The nearer unit is skipped
    // because kSearchStateNormal accepts only state 0.
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchStateNormal, 200.0f), second);
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchStateNormal, 100.0f), nullptr); // exactly at the radius
    // kSearchAnyState admits the state-1 unit, the nearest at 50.
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchAnyState, 200.0f)->position[1], 1050.0f);
    UnregisterUnit(second);
    // With second gone, first, also 100 away, is the only match left.
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchStateNormal, 200.0f), first);
}

// Candidates sit at 10, 20 and 30 in states 0, 2 and 5. kSearchStateNormal accepts only state 0,
// kSearchStateTwo only state 2, and kSearchAnyState every state. The plain modes 1 and 3 accept
// none of the three.
TEST_F(UnitRegistryTest, StateModesFilterCandidates)
{
    CUnit* self = Add(0x01, 0, 0);
    Add(0x02, 10, 0)->state = 0;
    Add(0x02, 20, 0)->state = 2;
    Add(0x02, 30, 0)->state = 5;
    struct Case {
        int32_t mode;
        int32_t count;
    };
    for (const Case& c : { Case { kSearchStateNormal, 1 }, Case { kSearchStateTwo, 1 }, Case { kSearchAnyState, 3 },
             Case { 1, 0 }, Case { 3, 0 } }) {
        EXPECT_EQ(CountUnitsNear(self, 0x07, 100.0f, c.mode), c.count) << "mode " << c.mode;
    }
    EXPECT_EQ(CountUnitsNear(self, 0x07, 20.0f, kSearchAnyState), 1); // 20 is at the radius, not inside
}

// The searcher's kind 0x20 is outside mask 0x07, and the only other unit is 5000 away. With
// ailmentB or ailmentC set, the 100 search therefore answers the searcher itself instead of null.
TEST_F(UnitRegistryTest, AUnitUnderAilmentBOrCFindsItselfWhenAloneInRange)
{
    CUnit* self = Add(0x20, 0, 0);
    Add(0x01, 5000, 0);
    struct Case {
        int16_t ailmentB;
        int16_t ailmentC;
        bool self;
    };
    for (const Case& c : { Case { 0, 0, false }, Case { 30, 0, true }, Case { 0, 30, true } }) {
        self->status.ailmentB = c.ailmentB;
        self->status.ailmentC = c.ailmentC;
        EXPECT_EQ(FindNearestUnit(self, 0x07, kSearchStateNormal, 100.0f), c.self ? self : nullptr);
        // A unit in range is still found first.
        EXPECT_NE(FindNearestUnit(self, 0x07, kSearchStateNormal, 6000.0f), self);
    }
}

// The 0x40 unit is about 28284 away. It is found only by a state mode that admits its state 2, and
// only when the radius is negative.
TEST_F(UnitRegistryTest, ANegativeRadiusFindsAnyDistance)
{
    CUnit* self = Add(0x01, 0, 0);
    EXPECT_FALSE(AnyUnitNear(self, 0xE0, kSearchStateNormal, -1.0f)); // self is never a candidate
    Add(0x40, 20000, 20000)->state = 2;
    EXPECT_FALSE(AnyUnitNear(self, 0xE0, kSearchStateNormal, -1.0f));
    EXPECT_TRUE(AnyUnitNear(self, 0xE0, kSearchStateTwo, -1.0f));
    EXPECT_FALSE(AnyUnitNear(self, 0xE0, kSearchStateTwo, 1000.0f));
    EXPECT_EQ(CountUnitsNear(self, 0xE0, -1.0f, kSearchStateTwo), 0); // counting has no "any distance"
}

TEST_F(UnitRegistryTest, SearchesMeasureAcrossTheWorldsEdge)
{
    // Max x - 10 and min x + 10 are 20 apart through the edge.
    CUnit* self = Add(0x01, rect.maxX - 10.0f, 100.0f);
    // Measured straight, the two are maxX - minX - 20 apart; only the wrapped distance of 20 lets
    // a radius of 21 or 20.5 reach them.
    CUnit* across = Add(0x20, rect.minX + 10.0f, 100.0f);
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchStateNormal, 21.0f), across);
    // A radius of exactly 20 excludes the unit, as it does at any other distance.
    EXPECT_EQ(FindNearestUnit(self, 0x20, kSearchStateNormal, 20.0f), nullptr);
    EXPECT_TRUE(AnyUnitNear(self, 0x20, kSearchStateNormal, 20.5f));
}

} // namespace

/*
 * Tests the area controller's rules against the fixture's recording game. The rules covered are:
 * which definition block answers for an area number or a world; whether the current definition
 * carries an event; the dungeon kind, element, field mode and food chosen from world type,
 * sub-kind, variant and location; the dungeon scale table and the static definitions; the move
 * requested on entering a world; and the room-set flag picked from the party's last town and the
 * world type. Tests that point game.paramsHere at a local block clear it again before it goes out
 * of scope.
 */
#include <gtest/gtest.h>

#include "AreaCtrlFixture.h"
#include "area/WorldData.h"

namespace areactl_test {
namespace {

// Builds a definition block for one area number with the given variant. The spawn class, both
// offsets, the field type and the sub-kind words are set to kKeepValue, and every other word keeps
// AreaDefinition's default. For example, Params(19, 3) is a block for area 19 with variant 3.
AreaDefinition Params(int32_t number, int32_t variant)
{
    AreaDefinition d;
    d.word[kDefNumber] = number;
    for (int32_t w : {kDefSpawnClass, kDefOffset1, kDefOffset2, kDefFieldType, kDefSubKind})
        d.word[w] = kKeepValue;
    d.word[kDefVariant] = variant;
    return d;
}

TEST_F(AreaCtrlTest, DefinitionPrecedence)
{
    // With no group block set, number 5 is answered from the static table, and the same pointer
    // comes back rather than a copy.
    const AreaDefinition* fixed = ctrl->GetAreaDefinition(5);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed, GetStaticAreaDefinition(5)) << "static definitions are returned in place";
    EXPECT_EQ(fixed->word[kDefStage], 1);
    EXPECT_EQ(fixed->word[kDefVariant], 3);
    EXPECT_EQ(fixed->word[kDefFieldType], 10);
    EXPECT_EQ(fixed->text[0], nullptr);
    // None of these numbers has a static definition, including the negative and far out-of-range
    // ones, so each lookup must give nullptr.
    for (int32_t n : {0, 14, 15, 19, 20, 21, -1, 99})
        EXPECT_EQ(ctrl->GetAreaDefinition(n), nullptr) << n;

    // A group's block for the number wins over the static one and is copied.
    AreaDefinition here = Params(5, 2);
    // Word 14 is not one of the words Params sets, so finding 7 in the result shows the whole
    // block was carried over.
    here.word[14] = 7;
    game.paramsHere = &here;
    const AreaDefinition* d = ctrl->GetAreaDefinition(5);
    ASSERT_NE(d, nullptr);
    // The result must not be the caller's block: the controller answers with its own copy, so the
    // local `here` can die afterwards.
    EXPECT_NE(d, &here);
    EXPECT_EQ(d->word[kDefVariant], 2);
    EXPECT_EQ(d->word[14], 7);
    // A block for another number does not answer.
    EXPECT_EQ(ctrl->GetAreaDefinition(6), GetStaticAreaDefinition(6));
    // 19 is not in the static table and the group block is for 5, so nothing answers.
    EXPECT_EQ(ctrl->GetAreaDefinition(19), nullptr);
    // Cleared before `here` leaves scope so no later lookup reads a dangling block.
    game.paramsHere = nullptr;

    // For a world: the group at the world first, else the area number's definition.
    game.paramsAt[{1, 2, 3}] = Params(19, 3);
    const AreaDefinition* atWorld = &game.paramsAt[{1, 2, 3}];
    // Unlike the area-number path, the world path hands back the stored block itself, at the same
    // address as the map entry.
    EXPECT_EQ(ctrl->GetAreaDefinitionForWorld(1, 2, 3), atWorld);
    // No block is stored at (1, 2, 4), and the fallback by the current area number finds no
    // definition either.
    EXPECT_EQ(ctrl->GetAreaDefinitionForWorld(1, 2, 4), nullptr);
    EXPECT_FALSE(ctrl->HasAreaEvent()) << "area number 0 has no event";
}

TEST_F(AreaCtrlTest, HasAreaEventReadsWord14OfTheCurrentDefinition)
{
    CWorldData* world = Area().AddWorld(0, 132, 26);
    ASSERT_TRUE(world && world->IsPlayable());
    ctrl->SelectWorld(0, 132, 26, true);
    // A world record alone, with no group block, gives no event.
    EXPECT_FALSE(ctrl->HasAreaEvent());
    AreaDefinition here = Params(19, 3);
    // A nonzero word 14 in the block that answers for the current place turns the event on.
    here.word[14] = 1;
    game.paramsHere = &here;
    EXPECT_TRUE(ctrl->HasAreaEvent());
    game.paramsHere = nullptr;
}


TEST_F(AreaCtrlTest, DungeonKindsByTypeAndVariant)
{
    struct Row {
        // Per world type: the expected kinds for dungeon slots 0 and 1 without variant 3, then
        // with it. For example, type 4 gives 8 and 2 normally, and 9 and 6 with variant 3.
        int32_t type, normal0, normal1, variant0, variant1;
    } rows[] = {{0, 2, 0, 6, 0},   {1, 1, 0, 5, 0},  {2, 3, 0, 7, 0},  {3, 3, 0, 7, 0},
                {4, 8, 2, 9, 6},   {5, 1, 0, 5, 0},  {6, 1, 0, 5, 0},  {7, 0, 0, 4, 0},
                {8, 3, 0, 7, 0},   {9, 2, 0, 6, 0},  {10, 0, 0, 4, 0}, {11, 10, 0, 11, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        UseFieldType(r.type);
        // Variant 2 must give the same kinds as having no block at all; only variant 3 switches to
        // the other columns.
        for (int32_t variant : {0, 2, 3}) {
            // 0: no definition at all; 2 and 3: a group's block at the world with that variant.
            game.paramsAt.clear();
            if (variant)
                game.paramsAt[{1, 2, 3}] = Params(19, variant);
            ctrl.reset();
            // A fresh controller for each case, so SelectWorld runs on a new object every time.
            ctrl = std::make_unique<CAreaCtrl>();
            ctrl->SelectWorld(1, 2, 3, true);
            // The block's field type holds kKeepValue, so the world type must still come from
            // UseFieldType.
            ASSERT_EQ(ctrl->GetWorldType(), r.type);
            EXPECT_EQ(ctrl->GetDungeonKindOf(0), variant == 3 ? r.variant0 : r.normal0) << "variant " << variant;
            EXPECT_EQ(ctrl->GetDungeonKindOf(1), variant == 3 ? r.variant1 : r.normal1) << "variant " << variant;
        }
    }
}

TEST(AreaRules, ElementFieldModeAndFood)
{
    struct Element {
        int32_t type, sub, element;
    } elements[] = {{0, 0, 2}, {3, 3, 2}, {4, 5, 3}, {4, 6, 4}, {5, 0, 1}, {6, 9, 1}, {7, 7, 0}, {8, 5, 5},
                    {8, 6, 4}, {9, 3, 3}, {9, 4, 1}, {9, 5, 1}, {9, 6, 4}, {10, 3, 3}, {10, 4, 5}, {10, 5, 5},
                    {10, 6, 4}, {11, 0, 4}, {12, 0, 2}};
    // Pairs of world type and sub-kind, each with the element expected for it; the free function
    // needs no controller.
    for (const Element& e : elements)
        EXPECT_EQ(WorldElementFor(e.type, e.sub), e.element) << e.type << "/" << e.sub;

    struct Mode {
        int32_t type, sub, mode;
    } modes[] = {{0, 3, 1}, {0, 2, 0}, {3, 3, 1}, {11, 3, 1}, {11, 4, 0}, {4, 3, 1}, {4, 4, 2}, {7, 5, 2},
                 {8, 6, 3}, {10, 7, 3}, {9, 8, 0}, {9, 0, 0}, {5, 0, 4}, {5, 3, 4}, {6, 4, 5}, {6, 9, 5}};
    for (const Mode& m : modes)
        EXPECT_EQ(FieldModeFor(m.type, m.sub), m.mode) << m.type << "/" << m.sub;

    // Food for location kind 1, indexed by world type; types 10 and 11 share 32.
    const int32_t fieldFood[12] = {23, 24, 25, 26, 33, 27, 28, 29, 30, 31, 32, 32};
    for (int32_t t = 0; t < 12; ++t)
        EXPECT_EQ(FoodTypeFor(1, t, 0), fieldFood[t]) << t;
    // For location kind 2 the index is the dungeon kind and the world type is ignored. For
    // example, kind 2 gives 36, which is what the type-9 world below yields in its dungeon.
    const int32_t dungeonFood[12] = {34, 35, 36, 37, 34, 35, 36, 37, 33, 33, 34, 34};
    for (int32_t k = 0; k < 12; ++k)
        EXPECT_EQ(FoodTypeFor(2, 5, k), dungeonFood[k]) << k;
    // Location kind 0, and a world type past the twelve in the table, both fall back to 23.
    EXPECT_EQ(FoodTypeFor(0, 5, 3), 23);
    EXPECT_EQ(FoodTypeFor(1, 40, 3), 23);
}

TEST_F(AreaCtrlTest, FoodAndElementOfTheCurrentPlace)
{
    UseFieldType(9);
    ctrl->SelectWorld(1, 2, 3, true);
    ctrl->SetLocation({1, 0, -1, -1});
    // Type 9 on the field: fieldFood[9] is 31.
    EXPECT_EQ(ctrl->GetAreaFoodType(), 31);
    ctrl->SetLocation({2, 0, 0, 0});
    EXPECT_EQ(ctrl->GetAreaFoodType(), 36) << "dungeon kind 2 of a type-9 world";
    ctrl->SetLocation({0, 1, -1, -1});
    // Location kind 0 gives 23, the same fallback as FoodTypeFor(0, ...).
    EXPECT_EQ(ctrl->GetAreaFoodType(), 23);
    EXPECT_EQ(ctrl->GetWorldElement(), WorldElementFor(9, ctrl->GetSubKind()));
    EXPECT_EQ(ctrl->GetFieldMode(), FieldModeFor(9, ctrl->GetSubKind()));
}

TEST_F(AreaCtrlTest, ScaleTableAndStaticDefinitions)
{
    const int32_t floors[21] = {2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};
    const int32_t rooms[21] = {5, 5, 7, 7, 9, 7, 9, 11, 7, 9, 11, 5, 7, 7, 9, 7, 9, 7, 11, 9, 11};
    // Each of the 21 scale rows gives a floor count and a room budget. For example, row 7 gives 4
    // floors and a budget of 11.
    for (int32_t s = 0; s < 21; ++s) {
        EXPECT_EQ(GetDungeonScaleRow(s).floors, floors[s]) << s;
        EXPECT_EQ(GetDungeonScaleRow(s).roomBudget, rooms[s]) << s;
    }
    EXPECT_STREQ(GetDungeonScaleRow(0).label, "");
    // An index one past the table still answers with a row, and that row has 2 floors.
    EXPECT_EQ(GetDungeonScaleRow(21).floors, 2);
    for (int32_t n = 1; n <= 13; ++n) {
        const AreaDefinition* d = GetStaticAreaDefinition(n);
        ASSERT_NE(d, nullptr);
        for (int32_t w = 1; w < 21; ++w) {
            // Every static definition from 1 to 13 has stage 1, variant 3 and field type 10, and
            // zeros in every other word from 1 to 20; word 0 is not checked.
            const int32_t want = w == kDefStage ? 1 : w == kDefVariant ? 3 : w == kDefFieldType ? 10 : 0;
            EXPECT_EQ(d->word[w], want) << n << " word " << w;
        }
    }
}

struct EnterCase {
    const char* name;
    int32_t type;
    bool record;        // the area holds the world
    // Whether the fake game reports that a group answered the entry.
    bool groupAnswers;
    const char* move;   // the request made, or "" for none
    // The definition variant the controller must hold after entering.
    int32_t variant;
};

TEST_F(AreaCtrlTest, EnterWorldMovesByTypeAndAreaNumber)
{
    // A world record changes the request's third argument from 0 to 19; type 4 makes a request of
    // another shape; and when a group answers, no move is requested.
    const EnterCase cases[] = {
        {"generated world", 5, false, false, "ChangeArea(1,-2,0,-1,-1,-1)", 2},
        {"world record", 5, true, false, "ChangeArea(1,-2,19,-1,-1,-1)", 2},
        {"type 4, generated", 4, false, false, "ChangeArea(2,-2,-2,0,0,0)", 2},
        {"type 4, world record", 4, true, false, "ChangeArea(2,-2,19,0,0,0)", 2},
        {"a group answered", 5, false, true, "", 2},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseFieldType(c.type);
        if (c.record) {
            // The record is removed at the end of the case, so the next case starts without it.
            ASSERT_TRUE(Area().AddWorld(1, 2, 3)->IsPlayable());
        }
        game.moves.clear();
        game.createdGroups.clear();
        // The logs are emptied and the group answer is set per case, so each expectation sees only
        // this entry.
        game.groupAnswers = c.groupAnswers;
        ctrl->EnterWorld(1, 2, 3);
        if (*c.move) {
            EXPECT_EQ(game.moves, Log{c.move});
        } else {
            EXPECT_TRUE(game.moves.empty());
        }
        EXPECT_EQ(ctrl->GetWordId(0), 1);
        EXPECT_EQ(ctrl->GetDefinitionVariant(), c.variant);
        EXPECT_STREQ(ctrl->GetWordText(1), "b");
        // Every case must create at least two groups, and the last one created has id 1.
        ASSERT_GE(game.createdGroups.size(), 2u);
        EXPECT_EQ(game.createdGroups.back(), 1);
        if (c.record)
            Area().DeleteWorld(Area().FindWorld(1, 2, 3));
    }
    // The variant of the world's group is kept for the build.
    game.paramsAt[{1, 2, 3}] = Params(19, 3);
    ctrl->EnterWorld(1, 2, 3);
    EXPECT_EQ(ctrl->GetDefinitionVariant(), 3);
    // The session reset returns the variant to 2 and the area number to 0.
    ctrl->ResetForSession();
    EXPECT_EQ(ctrl->GetDefinitionVariant(), 2);
    EXPECT_EQ(ctrl->GetAreaNumber(), 0);
}

TEST_F(AreaCtrlTest, RoomSetListByLastTownAndType)
{
    struct Row {
        // Town and type pairs with the expected flag. Only the listed matches give 1, for example
        // town 4 with type 1; town 0 with types 2, 4 or 9 gives 0, as do towns 5 and -1.
        int32_t town, type, flag;
    } rows[] = {{0, 0, 1}, {4, 1, 1}, {2, 8, 1}, {3, 10, 1}, {1, 11, 1}, {5, 0, 0}, {-1, 0, 0},
                {0, 2, 0}, {0, 4, 0}, {0, 9, 0}};
    for (const Row& r : rows) {
        UseFieldType(r.type);
        ctrl->SelectWorld(1, 2, 3, true);
        game.party.lastTown = r.town;
        ctrl->ChooseRoomSetList();
        EXPECT_EQ(ctrl->GetAltRoomSetFlag(), r.flag) << r.town << "/" << r.type;
    }
}

} // namespace
} // namespace areactl_test

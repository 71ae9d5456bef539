// The loot roll against a model of the program's shared generator (plat::rand, the one the network
// hub seeds): the test seeds it, replays the draws the rules describe with its own arithmetic, then
// seeds again and runs the roll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "PartyFixture.h"
#include "app/Random.h"
#include "data/LevelTables.h"
#include "game/actors/LootRoll.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"

namespace {

// The three drop ids written into the test enemy record; the model picks among them by index. The
// high 16 bits are the category and the low 16 bits the index, as the first test checks them.
constexpr uint32_t kDrops[3] = { 0x00010001, 0x00020002, 0x00030003 };

// What the rules draw for one item-taking action, modelled apart from the code under test.
struct ModelRoll {
    // One item per source, in the order the sources are drawn.
    std::vector<uint32_t> items;
    // 255 stands for no side effect; the first test checks the roll only when this differs.
    int effect = 255;
    // Set only when a side effect is drawn, to a draw in 0..1000.
    int roll = 0;
};

// Draws in a fixed order: one draw per source, then two side-effect draws, then a column and a
// roll only if a side effect fires. For the first source the draw is raised by 60 for kinds 4 and
// up, otherwise by half the gauge. Later sources map the raised draw the other way round. With
// gauge 24, a first-source draw of 40 gives r = 52 and kDrops[1]; a second-source draw of 90 gives
// r = 102 and kDrops[0].
ModelRoll Model(unsigned seed, int kind, int gauge, int sources)
{
    plat::srand(seed);
    ModelRoll m;
    for (int i = 0; i < sources; ++i) {
        int r = plat::rand() % 100;
        if (i == 0) {
            // With kind 4 or more r is 60..159, so r < 50 cannot happen and kDrops[0] never comes;
            // the second test relies on this.
            r += kind >= 4 ? 60 : gauge / 2;
            m.items.push_back(r < 50 ? kDrops[0] : (r < 96 ? kDrops[1] : kDrops[2]));
        } else {
            r += gauge / 2;
            m.items.push_back(r >= 96 ? kDrops[0] : (r >= 50 ? kDrops[1] : kDrops[2]));
        }
    }
    int r1 = plat::rand() % 100, r2 = plat::rand() % 100;
    // The test is <=, so even with gauge 0 a draw of exactly 0 fires a side effect; with gauge 100
    // any draw up to 50 does.
    if (r1 <= gauge / 2 || r2 <= gauge / 2) {
        static const int row0[16] = { 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 23 };
        static const int row4[16] = { 0, 14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 27, 28, 28, 29, 29 };
        int column = plat::rand() % 16;
        // gauge / 25 is 4 only for a gauge of 100 to 124; gauges 0 and 24 give 0 and use row 0.
        m.effect = gauge / 25 == 4 ? row4[column] : row0[column];
        m.roll = plat::rand() % 1001;
    }
    return m;
}

// Installs a fresh character store as the global one and registers three enemies. Each enemy is
// built from a copy of enemy record 0 carrying the known drops and level 5, with its own stat
// block. TearDown unregisters them and clears the global before the store is freed with the
// fixture.
class LootTest : public game_test::PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        store = std::make_unique<CCharacterStore>();
        g_pCharacterStore = store.get();
        // This is a copy, so setting its drops and level changes only this fixture's record.
        enemyRecord = *GetEnemyRecord(0);
        for (int i = 0; i < 3; ++i)
            enemyRecord.drops[i] = kDrops[i];
        enemyRecord.level = 5;
        for (auto& e : enemies) {
            e = std::make_unique<CActor>();
            // &e - enemies.data() is the enemy's own index 0..2, so each enemy gets the stat block
            // of the same index.
            e->SetEnemyRecord(enemyRecord, blocks[&e - enemies.data()]);
            RegisterUnit(e.get());
        }
    }
    void TearDown() override
    {
        for (auto& e : enemies)
            UnregisterUnit(e.get());
        g_pCharacterStore = nullptr;
        PartyTest::TearDown();
    }
    // The roll is for slot 0, played by member 0, with the first `sources` enemies as sources
    // numbered 10, 11 and 12. `sources` may be at most 3, the number of enemies.
    CLootRoll RollFor(int kind, int sources)
    {
        CLootRoll roll;
        roll.slot = 0;
        roll.kind = static_cast<int16_t>(kind);
        roll.player = members[0];
        for (int i = 0; i < sources; ++i)
            roll.AddSource(static_cast<uint16_t>(10 + i), enemies[i].get());
        return roll;
    }
    // Returns a reference into the store, so a test can set member 0's gauge before a roll and
    // read the value the roll leaves.
    int16_t& Gauge() { return store->CharacterGauges()[0]; }

    std::unique_ptr<CCharacterStore> store;
    EnemyRecord enemyRecord;
    std::array<StatBlock, 3> blocks;
    std::array<std::unique_ptr<CActor>, 3> enemies;
};

TEST_F(LootTest, ItemsAndSideEffectsFollowTheDrawsOfEachGaugeAndKind)
{
    struct Case { int kind; int gauge; int sources; };
    // Kind 0 leaves the gauge as it is, so the model's gauge is the roll's; rows 0 and 4 only.
    const Case cases[] = { { 0, 0, 1 }, { 0, 24, 3 }, { 0, 100, 2 }, { 0, 100, 3 } };
    for (const Case& c : cases) {
        // Each seed gives a new draw sequence, replayed by both the model and the roll.
        for (unsigned seed = 1; seed <= 150; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " gauge " << c.gauge << " seed " << seed);
            // Keep the players standing with full points: the side effect must not end the run.
            records[0].exp = 900;
            Gauge() = static_cast<int16_t>(c.gauge);
            // State 0 is restored on each seed so that an earlier seed's side effect cannot carry
            // over into the next.
            for (auto& u : units)
                u.state = 0;
            CLootRoll roll = RollFor(c.kind, c.sources);
            // The model must run before the reseed below, since it seeds and consumes the same
            // generator.
            ModelRoll m = Model(seed, c.kind, c.gauge, c.sources);
            plat::srand(seed);
            roll.RollEventLoot();
            // Every enemy source gives exactly one item.
            ASSERT_EQ(roll.itemCount, c.sources);
            for (int i = 0; i < c.sources; ++i) {
                EXPECT_EQ(roll.items[i], m.items[i]);
                EXPECT_EQ(roll.entries[i].sourceId, 10 + i);
                EXPECT_EQ(roll.entries[i].category, m.items[i] >> 16);
                EXPECT_EQ(roll.entries[i].index, static_cast<int16_t>(m.items[i] & 0xFFFF));
            }
            // The item list ends with 0xFFFFFFFF right after the last item.
            EXPECT_EQ(roll.items[c.sources], 0xFFFFFFFFu);
            EXPECT_EQ(roll.header.sideEffect, m.effect);
            // With no side effect drawn the model's roll stays 0 and is not compared.
            if (m.effect != 255) {
                EXPECT_EQ(roll.header.sideEffectRoll, m.roll);
            }
        }
    }
}

TEST_F(LootTest, HighKindsRaiseTheGaugeAndNeverGiveTheFirstDrop)
{
    int thirdDrops = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Gauge() = 0;
        records[0].exp = 900;
        CLootRoll roll = RollFor(4, 1);
        plat::srand(seed);
        roll.RollEventLoot();
        // Same level: weight 11, times 1.5.
        EXPECT_EQ(Gauge(), 16);
        EXPECT_NE(roll.items[0], kDrops[0]);
        // The model with the raised gauge: its first draw decides the item.
        ModelRoll m = Model(seed, 4, 16, 1);
        EXPECT_EQ(roll.items[0], m.items[0]);
        // The bool counts as 1 for each third drop.
        thirdDrops += roll.items[0] == kDrops[2];
    }
    // r = 60..159: drop 3 for r >= 96, about two thirds.
    EXPECT_GT(thirdDrops, 150);
    EXPECT_LT(thirdDrops, 250);

    // Starting from 90, the gauge is expected to end at exactly 100, its upper limit.
    Gauge() = 90;
    CLootRoll capped = RollFor(5, 1);
    // There is no reseed here: only the gauge is checked, so the draws do not matter.
    capped.RollEventLoot();
    EXPECT_EQ(Gauge(), 100);
}

TEST_F(LootTest, NoActivePlayerAndNonCombatSourcesGiveNothing)
{
    // With no player the roll returns true and records no entry and no item.
    CLootRoll gone = RollFor(2, 1);
    gone.player = nullptr;
    EXPECT_TRUE(gone.RollEventLoot());
    EXPECT_TRUE(gone.entries.empty());
    EXPECT_EQ(gone.itemCount, 0);

    // A bare actor with no enemy record still gets an entry, but of the no-item category, with no
    // item and no gauge change.
    CActor object;
    CLootRoll roll = RollFor(2, 0);
    roll.AddSource(7, &object);
    roll.RollEventLoot();
    ASSERT_EQ(roll.entries.size(), 1u);
    EXPECT_EQ(roll.entries[0].category, kNoItemCategory);
    EXPECT_EQ(roll.itemCount, 0);
    EXPECT_EQ(Gauge(), 0);
}

TEST_F(LootTest, SideEffectsOnThePlayerAndTheParty)
{
    CLootRoll roll = RollFor(2, 0);
    // Restores both units and records to full, unaffected values before each effect. Player 1's
    // resistance in stat 15 is raised so that a party effect can miss that player.
    auto reset = [&] {
        for (int i = 0; i < 2; ++i) {
            units[i].state = 0;
            units[i].status = StatusBlock {};
            units[i].hp = 101;
            units[i].sp = 31;
            units[i].statusIcon = -1;
            records[i].statModifiers[2] = 0;
            records[i].effectiveStats[14] = 300;
            records[i].effectiveStats[15] = 300;
        }
        records[1].effectiveStats[15] = 700;
    };
    reset();
    roll.ApplySideEffect(3, 0);
    EXPECT_EQ(records[0].statModifiers[2], -20);
    EXPECT_EQ(records[0].modifierTimers[2], 749);
    EXPECT_EQ(units[0].statusIcon, 9);

    reset();
    roll.ApplySideEffect(7, 299); // resistance B 300 above the roll
    EXPECT_EQ(units[0].status.poisonTimer, 0);
    // A roll equal to the resistance lands: the check passes at roll >= 300.
    roll.ApplySideEffect(7, 300);
    EXPECT_EQ(units[0].status.poisonTimer, 4499);
    EXPECT_EQ(units[0].statusIcon, 0);

    reset();
    roll.ApplySideEffect(16, 500); // slow on the party; the second player resists
    EXPECT_EQ(units[0].status.speedTimer, 749);
    EXPECT_FLOAT_EQ(units[0].status.speedFactor, 0.6f);
    EXPECT_EQ(units[1].status.speedTimer, 0);

    reset();
    units[1].state = 2; // a fallen player is not part of the party effects
    // HP 101 falls to 51 for the standing player; the fallen player keeps 101.
    roll.ApplySideEffect(21, 0);
    EXPECT_EQ(units[0].hp, 51);
    EXPECT_EQ(units[1].hp, 101);
    // Effect 0 restores HP to the maximum.
    roll.ApplySideEffect(0, 0);
    EXPECT_EQ(units[0].hp, units[0].maxHp);

    reset();
    units[0].state = 1; // effects 1-13 need a standing player
    // Even a roll of 1000 has no effect on a player in state 1.
    roll.ApplySideEffect(12, 1000);
    EXPECT_EQ(units[0].status.ailmentA, 0);
    records[0].exp = 100;
    records[0].level = 5;
    roll.ApplySideEffect(23, 0); // 200 EXP: a level lost, in any state
    // levelLost reports the level taken, and the record steps down from 5 to 4.
    EXPECT_EQ(roll.levelLost, 1);
    EXPECT_EQ(records[0].level, 4);
}

TEST_F(LootTest, ItemLossSkipsKeyItems)
{
    CLootRoll roll = RollFor(2, 0);
    // This is member 0's page inside the store, so changes made by the effect show here.
    ItemSlot* page = store->GetItemPage(members[0]->slotIndex);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (int i = 0; i < kItemPageSlots; ++i)
            page[i] = ItemSlot {};
        // The second field is the category and the third the count, as the checks below read them.
        page[2] = ItemSlot { 4, 10, 1 };
        page[25] = ItemSlot { 1, kKeyItemCategory, 1 };
        page[35] = ItemSlot { 5, 11, 1 };
        plat::srand(seed);
        // Reads the start the effect will draw from the same seed, for the failure message only;
        // the seed is set again so the effect draws that start anew.
        int start = plat::rand() % 20;
        plat::srand(seed);
        roll.ApplySideEffect(29, 0);
        // Any start reaches slot 2 itself or the key item, which falls back to slot 2.
        EXPECT_TRUE(page[2].IsEmpty()) << start;
        EXPECT_EQ(page[25].category, kKeyItemCategory);
        EXPECT_EQ(page[35].count, 1);
    }
    // The page holds key items only, so effect 29 has nothing it may take and every count stays 1.
    for (int i = 0; i < kItemPageSlots; ++i)
        page[i] = ItemSlot { static_cast<int16_t>(i), kKeyItemCategory, 1 };
    roll.ApplySideEffect(29, 0);
    for (int i = 0; i < kItemPageSlots; ++i)
        EXPECT_EQ(page[i].count, 1);
}

// An object's kind bits, its spawn type, and the touch counter (23..48) the touch should raise.
struct TouchCase {
    uint32_t kindBits;
    int32_t type;
    int counter; // touch kind, 0 none
};

TEST_F(LootTest, TouchesDeliverTheUseEventAndCountUpToTheCap)
{
    // Kinds 0x100000 and 0x400000 deliver the event but raise no counter. Kind 0x1000000 with
    // spawn type 24 raises counter 28.
    const TouchCase cases[] = {
        { 0x8000, 0, 23 }, { 0x10000, 0, 23 }, { 0x40000, 0, 24 }, { 0x80000, 0, 25 },
        { 0x100000, 0, 0 }, { 0x1000000, 24, 28 }, { 0x400000, 0, 0 },
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.kindBits);
        ObjectTypeRow row {};
        row.unitKind = c.kindBits;
        CActor object;
        object.SetTypeRecord(row);
        object.spawn.type = c.type;
        RegisterUnit(&object);
        // Each case must start from zero counters, since the check below expects every counter but
        // one to be 0.
        store->Init(false);
        CLootRoll roll;
        // Toucher id 1 is units[0]: toucher ids count from 1.
        roll.OnObjectTouched(1, &object);
        EXPECT_TRUE(object.TakeEvent());
        EXPECT_EQ(object.EventKind(), kEventTouch);
        EXPECT_EQ(object.EventSource(), &units[0]);
        // Counters are stored from index 0 for touch kind 23, so kind k sits at k - 23; all 26
        // counters are checked.
        for (int k = 23; k < 49; ++k)
            EXPECT_EQ(store->TouchCounters()[k - 23], k == c.counter ? 1 : 0) << k;
        if (c.counter != 0) {
            // At the cap, a further touch leaves the counter at the cap.
            store->TouchCounters()[c.counter - 23] = kTouchCounterCap;
            roll.OnObjectTouched(2, &object);
            EXPECT_EQ(store->TouchCounters()[c.counter - 23], kTouchCounterCap);
        }
        UnregisterUnit(&object);
    }
}

TEST_F(LootTest, ATouchByNoActivePlayerOrOfAnotherKindDoesNothing)
{
    ObjectTypeRow row {};
    row.unitKind = 0x8000;
    CActor object;
    object.SetTypeRecord(row);
    RegisterUnit(&object);
    CLootRoll roll;
    // Toucher id 9 names no active player, so nothing is delivered.
    roll.OnObjectTouched(9, &object);
    EXPECT_FALSE(object.TakeEvent());
    // Kind 0x2 is not a touched kind: it gets no event and no count.
    row.unitKind = 0x2;
    CActor other;
    other.SetTypeRecord(row);
    RegisterUnit(&other);
    roll.OnObjectTouched(1, &other);
    EXPECT_FALSE(other.TakeEvent());
    for (int k = 0; k < CCharacterStore::kTouchCounterCount; ++k)
        EXPECT_EQ(store->TouchCounters()[k], 0);
    UnregisterUnit(&object);
    UnregisterUnit(&other);
}

TEST_F(LootTest, AnIdolGivesThreeItemsAndCounts)
{
    // The tables are shared by every test, so a copy is kept and written back at the end.
    LoadedLevelTables saved = GetLoadedLevelTables();
    LoadedLevelTables& t = GetLoadedLevelTables();
    for (int l = 0; l < 650; ++l) {
        // Every level gives a category 0x0D item from idolSub and a category 0x07 item from idol,
        // so an item's category shows which table it came from.
        t.idolSub[l] = 0x000D0000 | l;
        for (int e = 0; e < 6; ++e)
            t.idol[e][l] = 0x00070000 | l;
    }
    ObjectTypeRow row {};
    row.unitKind = 0x200000;
    CActor idol;
    idol.SetTypeRecord(row);
    idol.spawn.extra[0] = 0x00080004; // contents: a fixed item
    RegisterUnit(&idol);
    CLootRoll roll;
    roll.OnObjectTouched(1, &idol);
    // The first item is the fixed contents from spawn.extra[0]. The other two are category 0x0D,
    // so they come from idolSub, and touch counter 46 is raised.
    EXPECT_EQ(roll.itemCount, 3);
    EXPECT_EQ(roll.items[0], 0x00080004u);
    EXPECT_EQ(roll.items[1] >> 16, 0x0Du);
    EXPECT_EQ(roll.items[2] >> 16, 0x0Du);
    EXPECT_EQ(store->TouchCounters()[46 - 23], 1);
    UnregisterUnit(&idol);
    GetLoadedLevelTables() = saved;
}

TEST_F(LootTest, ConversionStepsThroughTheListOrGivesThreeItems)
{
    // Without an area: level band 0 (5 entries; category 2 band 5, 11 entries), sub-kind 0 steps
    // weapons +2 and armour -1.
    int32_t count = 0;
    // count is overwritten by each call; only the list pointers are kept.
    const int16_t* weapons = GetConversionList(0, &count);
    const int16_t* body = GetConversionList(7, &count);
    const int16_t* cat2 = GetConversionList(2, &count);
    ASSERT_TRUE(weapons && body && cat2);
    struct Case { uint32_t item; std::vector<uint32_t> expected; };
    // Sub-kind 0 moves a weapon two entries on and a body item one entry back, held to the list's
    // ends. An item with no list, or one outside the band, comes back unchanged followed by two
    // more items.
    const Case cases[] = {
        { uint32_t(weapons[1]), { uint32_t(weapons[3]) } },
        { uint32_t(weapons[4]), { uint32_t(weapons[5]) } },          // clamped to n
        { 0x70000u | uint16_t(body[0]), { 0x70000u | uint16_t(body[0]) } }, // clamped to 0
        { 0x20000u | uint16_t(cat2[9]), { 0x20000u | uint16_t(cat2[11]) } },
        { 0x0C0001u, { 0x0C0001u, 0x3003Cu, 0x3003Du } },            // no list
        { 0x000000u | 0x7FFFu, { 0x7FFFu, 0x3003Cu, 0x3003Du } },     // not in the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CLootRoll roll;
        roll.ConvertItem(0, c.item);
        ASSERT_EQ(roll.itemCount, static_cast<int32_t>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(roll.items[i], c.expected[i]);
    }
    CLootRoll fixed;
    // Sub-kind 2 turns this item into one fixed item.
    fixed.ConvertItem(2, 0x10001);
    EXPECT_EQ(fixed.itemCount, 1);
    EXPECT_EQ(fixed.items[0], 0x3003Du);
}

TEST(RandomItemPick, ThresholdThenTriesAroundTheLevel)
{
    LoadedLevelTables saved = GetLoadedLevelTables();
    LoadedLevelTables& t = GetLoadedLevelTables();
    // Kind 4 holds head pieces (6) at even levels only, weapons (0) elsewhere; kind 6 marks 0x0B.
    for (int e = 0; e < 6; ++e)
        for (int l = 0; l < 650; ++l) {
            t.idol[e][l] = (l % 2 == 0 ? 0x00060000u : 0x00000000u) | uint32_t(l);
            t.special[e][l] = 0x000B0000u | uint32_t(l);
        }
    // A null world yields 0.
    EXPECT_EQ(RandomItemPick(0, static_cast<const ItemPickWorld*>(nullptr), 0, 0, 1), 0);

    ItemPickWorld world;
    world.levelByte = 99;
    world.levelValue = 10;
    world.offset2 = 3;
    // base = trunc(180 * 1 + 10) = 190; bonus 50: 95 + 3 + floor 2.
    EXPECT_EQ(ItemPickLevel(world, 50, 2), 100);
    // Levels are held to 649, the last of the 650 table rows.
    EXPECT_EQ(ItemPickLevel(world, 500, 1000), 649);
    for (int level : { 1, 99 }) {
        int special = 0;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SeedMtRandom(seed);
            // Computes the same first draw RandomItemPick makes, as a value in 0..999.
            int r = std::abs(static_cast<int32_t>(MtRandom()) % 1000);
            // The threshold falls as the level rises. Level 1 gives trunc(35.36) = 35, times 2.2 =
            // 77; level 99 gives trunc(5.96) = 5, times 2.2 = 11. A draw below 77 or 11 therefore
            // picks from the special table.
            int threshold = static_cast<int>(static_cast<int>(((101 * (1.0f / 650.0f)) - level * 0.01) * 30.0 + 31.0) * 2.2);
            SeedMtRandom(seed);
            int32_t item = RandomItemPick(1, &world, 50, 2, level);
            // Both outcomes use level 100, the value of ItemPickLevel(world, 50, 2).
            if (threshold > r) {
                EXPECT_EQ(item, 0x000B0000 | 100);
                ++special;
            } else {
                EXPECT_EQ(item, 0x00060000 | 100); // level 100 is even: found at once
            }
        }
        // At level 1 about 77 draws in 1000 pick the special item, so some of the 200 seeds must
        // do so; at level 99 none is required.
        if (level == 1) {
            EXPECT_GT(special, 0);
        }
    }
    // Odd level: L, L, L + 1 finds the head piece on the third try.
    SeedMtRandom(7);
    for (int i = 0; i < 200; ++i) {
        // Floor 3 makes the level 101, which is odd, so the head piece is found at 102; the
        // special item sits at 101.
        int32_t item = RandomItemPick(1, &world, 50, 3, 99);
        EXPECT_TRUE(item == (0x00060000 | 102) || item == (0x000B0000 | 101)) << std::hex << item;
    }
    // No group anywhere: the last of 80 tries (L - 39).
    for (int e = 0; e < 6; ++e)
        for (int l = 0; l < 650; ++l)
            t.idol[e][l] = uint32_t(l);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SeedMtRandom(seed);
        int32_t item = RandomItemPick(2, &world, 50, 2, 99);
        // Level 100 minus 39 is 61, where the last try lands when no group is found.
        EXPECT_TRUE(item == 100 - 39 || item == (0x000B0000 | 100)) << item;
    }
    GetLoadedLevelTables() = saved;
}

} // namespace

/*
 * Checks the rules CCharacterStore keeps for item pages, skills granted by equipment, spawn masks,
 * the remembered ring, room keys, enemy defeats and gauges. The helpers copy a page or a skill
 * list out of the store so whole results can be compared. The store also reads and writes the area
 * mode controller through g_pAreaModeCtrl: its field picks a spawn mask, its lastTown tags
 * remembered values, and its killTally grows with each defeat. For that reason the fixture points
 * the global at its own controller for each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/flow/AreaModeCtrl.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"

namespace {

class StoreRulesTest : public ::testing::Test {
protected:
    // This has to run before any store call that reaches the controller; TearDown clears the
    // global so it never points at a member of a destroyed fixture.
    void SetUp() override { g_pAreaModeCtrl = &modes; }
    void TearDown() override { g_pAreaModeCtrl = nullptr; }

    std::vector<ItemSlot> Page(int n)
    {
        ItemSlot* page = store.GetItemPage(n);
        return std::vector<ItemSlot>(page, page + kItemPageSlots);
    }
    // A skill list ends at its first -1 or after kSkillListSize entries, whichever comes first.
    std::vector<int16_t> Skills(int n)
    {
        int16_t* list = store.GetSkillList(n);
        std::vector<int16_t> out;
        for (int i = 0; i < kSkillListSize && list[i] != -1; ++i)
            out.push_back(list[i]);
        return out;
    }

    CAreaModeCtrl modes;
    CCharacterStore store;
};

TEST_F(StoreRulesTest, AddingJoinsASlotUpToNinetyNineAndAFullPageStaysAsItWas)
{
    // ItemSlot holds index, category and count in that order. 60 and 60 make 120 in one slot,
    // which is capped at 99; the 21 over the cap do not open a second slot.
    ASSERT_TRUE(store.AddItem(1, 10, 3, 60));
    ASSERT_TRUE(store.AddItem(1, 10, 3, 60));
    EXPECT_EQ(Page(1)[0], (ItemSlot { 3, 10, 99 }));
    EXPECT_TRUE(Page(1)[1].IsEmpty());

    std::vector<ItemSlot> full(kItemPageSlots);
    for (int i = 0; i < kItemPageSlots; ++i)
        full[i] = ItemSlot { static_cast<int16_t>(i), 6, 1 };
    ASSERT_TRUE(store.FillItemPage(2, full.data(), kItemPageSlots));
    // On a full page the add still reports success, but the page stays exactly as it was.
    EXPECT_TRUE(store.AddItem(2, 7, 0, 1));
    EXPECT_EQ(Page(2), full);
}

TEST_F(StoreRulesTest, EveryAddPutsThePageInCategoryOrderAndDropsForeignKeyItems)
{
    // Worked order: categories come out as 10, 12, 11, 13, 0, 6, and within a category by
    // ascending index, so {0,6} now comes before {5,6}. The category 14 slot is gone, and the rest
    // of the page is left empty.
    const ItemSlot mixed[] = { { 5, 6, 1 }, { 1, 0, 2 }, { 2, 14, 1 }, { 4, 11, 3 }, { 0, 10, 1 }, { 0, 6, 1 },
        { 1, 12, 1 }, { 70, 0, 1 } };
    ASSERT_TRUE(store.FillItemPage(3, mixed, static_cast<int>(std::size(mixed))));
    ASSERT_TRUE(store.AddItem(3, 13, 2, 1));
    const std::vector<ItemSlot> expected = { { 0, 10, 1 }, { 1, 12, 1 }, { 4, 11, 3 }, { 2, 13, 1 }, { 1, 0, 2 },
        { 70, 0, 1 }, { 0, 6, 1 }, { 5, 6, 1 } };
    std::vector<ItemSlot> page = Page(3);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), page.begin()));
    EXPECT_TRUE(std::all_of(page.begin() + static_cast<long>(expected.size()), page.end(), [](const ItemSlot& s) { return s.IsEmpty(); }));
}

TEST_F(StoreRulesTest, KeyItemsAreCountedForCharacterZeroOnly)
{
    // Character 0's key items are counted in KeyItemCounts by item index instead of going on the
    // page. 70 and 70 cap at 99, and removing 120 from 99 stops at 0.
    ASSERT_TRUE(store.AddItem(0, kKeyItemCategory, 300, 70));
    ASSERT_TRUE(store.AddItem(0, kKeyItemCategory, 300, 70));
    EXPECT_EQ(store.KeyItemCounts()[300], 99);
    EXPECT_TRUE(Page(0)[0].IsEmpty());
    ASSERT_TRUE(store.RemoveItem(0, kKeyItemCategory, 300, 120));
    EXPECT_EQ(store.KeyItemCounts()[300], 0);
    // On another character's page a key item does not stay.
    ASSERT_TRUE(store.AddItem(1, kKeyItemCategory, 3, 1));
    EXPECT_TRUE(Page(1)[0].IsEmpty());
}

TEST_F(StoreRulesTest, RemovingLowersOrEmptiesTheFirstMatchingSlot)
{
    const ItemSlot items[] = { { 2, 11, 5 }, { 1, 10, 5 } };
    ASSERT_TRUE(store.FillItemPage(1, items, 2));
    // 5 minus 3 leaves 2; removing 9 from those 2 then empties the slot.
    ASSERT_TRUE(store.RemoveItem(1, 11, 2, 3));
    EXPECT_EQ(Page(1)[0], (ItemSlot { 2, 11, 2 }));
    ASSERT_TRUE(store.RemoveItem(1, 11, 2, 9));
    EXPECT_TRUE(Page(1)[0].IsEmpty());
    EXPECT_EQ(Page(1)[1], (ItemSlot { 1, 10, 5 })); // not re-sorted
}

TEST_F(StoreRulesTest, ItemsNoTableHoldsAreRefusedAndChangeNothing)
{
    struct Case {
        int n, category, index;
    };
    // Each row lies outside what its table holds: category 15 or -1, index 24 in category 10, 82
    // in category 0, -1 in category 6, key item 320, and characters 21 and -1. Both adding and
    // removing must refuse every one.
    const Case refused[] = {
        { 1, 15, 0 }, { 1, -1, 0 }, { 1, 10, 24 }, { 1, 0, 82 }, { 1, 6, -1 }, { 0, kKeyItemCategory, 320 },
        { 21, 10, 0 }, { -1, 10, 0 },
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(store.AddItem(c.n, c.category, c.index, 1)) << c.n << " " << c.category << " " << c.index;
        EXPECT_FALSE(store.RemoveItem(c.n, c.category, c.index, 1)) << c.n << " " << c.category << " " << c.index;
    }
    EXPECT_TRUE(Page(1)[0].IsEmpty());
    EXPECT_FALSE(store.Equip(1, 10, 0)); // no equipment slot
    EXPECT_FALSE(store.Equip(1, -1, 0));
    EXPECT_FALSE(store.Equip(1, 6, 64)); // past the head table
}

TEST_F(StoreRulesTest, EquipGrantsSkillsOnceAndDropsThoseNoOtherItemHolds)
{
    // A live reference into the store, so the weapon class and the equipment set here are what
    // Equip works from.
    CharacterRecord& record = *store.GetCharacterRecord(1);
    record.weaponClass = 4;
    record.equipment[kEquipWeapon] = 0;
    for (int w : { kEquipHead, kEquipBody, kEquipArm, kEquipLeg })
        record.equipment[w] = -1;
    // Spear 10 grants skills 3 and 4, which are one skill: 2.
    ASSERT_TRUE(store.Equip(1, 4, 10));
    EXPECT_EQ(record.equipment[kEquipWeapon], 10);
    EXPECT_EQ(Skills(1), (std::vector<int16_t> { 2 }));
    // Helm 0 grants 304; helm 1 grants nothing, so 304 goes, and 2 stays with the spear.
    ASSERT_TRUE(store.Equip(1, 6, 0));
    EXPECT_EQ(Skills(1), (std::vector<int16_t> { 2, 304 }));
    ASSERT_TRUE(store.Equip(1, 6, 1));
    EXPECT_EQ(record.equipment[kEquipHead], 1);
    EXPECT_EQ(Skills(1), (std::vector<int16_t> { 2 }));
    // Putting the spear away takes its skill with it.
    ASSERT_TRUE(store.Equip(1, 4, 0));
    EXPECT_EQ(Skills(1), (std::vector<int16_t> {}));
    // -1 keeps the item and grants its skills again.
    record.equipment[kEquipWeapon] = 10;
    ASSERT_TRUE(store.Equip(1, 4, -1));
    EXPECT_EQ(Skills(1), (std::vector<int16_t> { 2 }));
}

TEST(AddSkillTest, KeepsTheListAscendingWithoutRepeats)
{
    int16_t list[kSkillListSize];
    std::fill(std::begin(list), std::end(list), int16_t { -1 });
    for (int id : { 40, 5, 7, 2, 340, 0, 40, -3 })
        CCharacterStore::AddSkill(list, id);
    const int16_t expected[] = { 0, 2, 7, 40, -1 };
    // Only the first five entries are compared, and after 40 the list must hold -1.
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), list));
}

TEST(ItemIdFromCodeTest, FindsTheCodeInItsCategorysTable)
{
    // The letter picks the category (H gives 6, 5 gives 4, D gives 11) and the number picks the
    // index; a letter with no category gives 0.
    EXPECT_EQ(ItemIdFromCode(MakeItemCode('H', 1)), MakeItemId(6, 1));
    EXPECT_EQ(ItemIdFromCode(MakeItemCode('5', 10)), MakeItemId(4, 10));
    EXPECT_EQ(ItemIdFromCode(MakeItemCode('D', 1)), MakeItemId(11, 1));
    EXPECT_EQ(ItemIdFromCode(MakeItemCode('Z', 1)), 0u);
    // A code no record holds names no item.
    uint32_t unknown = MakeItemCode('H', 999);
    // An unknown number in a known category still gives that category in the top bits, with the
    // code's low 24 bits as the rest.
    EXPECT_EQ(ItemIdFromCode(unknown), (6u << 16) | (unknown & 0xFFFFFFu));
}

TEST_F(StoreRulesTest, SpawnMasksCountOnlyInsideTheFieldsAndBits)
{
    struct Case {
        int field, bit;
        bool counts;
    };
    // Only fields 1 to 160 and bits 0 to 191 count. Any other field or bit is never available, and
    // marking it does not make it so.
    for (const Case& c : { Case { 1, 0, true }, Case { 160, 191, true }, Case { 0, 0, false }, Case { 161, 0, false },
             Case { 5, 192, false }, Case { 5, -1, false } }) {
        modes.field = c.field;
        EXPECT_EQ(store.IsSpawnAvailable(c.bit), c.counts) << c.field << " " << c.bit;
        store.MarkSpawnUsed(c.bit);
        EXPECT_FALSE(store.IsSpawnAvailable(c.bit)) << c.field << " " << c.bit;
    }
    modes.field = 160;
    // A mask starts with all bits set, and marking clears one. Bit 191 is the top bit of word 5,
    // which leaves 0x7FFFFFFF, while bit 190 stays available.
    EXPECT_EQ(store.SpawnMask(160)[5], 0x7FFFFFFFu);
    EXPECT_TRUE(store.IsSpawnAvailable(190));
}

TEST_F(StoreRulesTest, TheRingRemembersPerTownAndWrapsAtAHundred)
{
    modes.lastTown = 0;
    EXPECT_FALSE(store.IsRemembered(0)); // no entry starts as town 0's value 0
    modes.lastTown = 2;
    // Values 0 to 99 fill all hundred entries, each tagged with town 2 in bits 29 and up, and the
    // position wraps back to 0.
    for (uint32_t v = 0; v < 100; ++v)
        store.Remember(v);
    store.Remember(5); // present: nothing changes
    EXPECT_EQ(store.RingPosition(), 0);
    int at = -1;
    ASSERT_TRUE(store.IsRemembered(7, &at));
    EXPECT_EQ(at, 7);
    EXPECT_EQ(store.RememberedKeys()[7], 7u | (2u << 29));
    modes.lastTown = 1;
    // A match also needs the same town, so town 1's 7 counts as new and overwrites entry 0.
    EXPECT_FALSE(store.IsRemembered(7));
    store.Remember(7);
    EXPECT_EQ(store.RememberedKeys()[0], 7u | (1u << 29));
    EXPECT_EQ(store.RingPosition(), 1);
}

TEST_F(StoreRulesTest, KeysDefeatsAndGauges)
{
    int at = -1;
    // An unused key reads as four -1s, so asking for -1s matches the first key.
    EXPECT_TRUE(store.FindKey(-1, -1, -1, -1, &at)); // the empty keys
    EXPECT_EQ(at, 0);
    EXPECT_FALSE(store.FindKey(1, 2, 3, 4));
    // Room records: only what a key holds, and never through the empty keys' -1.
    EXPECT_FALSE(store.SetKey(32, 1, 2, 3, 4));
    EXPECT_FALSE(store.SetKey(-1, 1, 2, 3, 4));
    ASSERT_TRUE(store.SetKey(7, 19, 1, 2, 9));
    EXPECT_TRUE(store.FindKey(19, 1, 2, 9, &at));
    EXPECT_EQ(at, 7);
    EXPECT_TRUE(store.HasRoomRecord(19, 1, 2, 9));
    EXPECT_FALSE(store.HasRoomRecord(-1, -1, -1, -1));
    EXPECT_FALSE(store.HasRoomRecord(19 + 256, 1, 2, 9)) << "no wrap into a byte";
    EXPECT_FALSE(store.HasRoomRecord(19, 1, 2, 255)) << "255 would read as an empty key's -1";
    store.Init(true);
    EXPECT_FALSE(store.HasRoomRecord(19, 1, 2, 9)) << "Init empties the keys";

    const EnemyRecord* enemy = GetEnemyRecord(1);
    ASSERT_NE(enemy, nullptr);
    // The count caps at 99 after 101 defeats. killTally still gains 5 minus the enemy's groupSize
    // for each of the 101.
    for (int i = 0; i < 101; ++i)
        store.RecordEnemyDefeat(1);
    EXPECT_EQ(store.DefeatCounts()[1], 99);
    EXPECT_EQ(modes.killTally, 101 * (5 - static_cast<int32_t>(enemy->groupSize)));
    // An id past the enemy records neither counts nor adds to the tally.
    store.RecordEnemyDefeat(kEnemyRecordCount); // no such enemy
    EXPECT_EQ(modes.killTally, 101 * (5 - static_cast<int32_t>(enemy->groupSize)));

    store.RaiseCharacterGauge(0, -9, 1.5f); // step -5: weight 7, 10.5 -> 10
    EXPECT_EQ(store.CharacterGauges()[0], 10);
    store.RaiseCharacterGauge(0, 40, 5.0f); // step 10: weight 20, capped at 100
    EXPECT_EQ(store.CharacterGauges()[0], 100);
    store.RaiseCharacterGauge(3, 0, 1.0f); // no such slot
}

} // namespace

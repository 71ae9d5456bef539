/*
 * Checks the fixed 88-byte character block against a block written out by hand. The record is read
 * field by field and written back byte for byte, and the tests also cover filler bytes, a short
 * input and the four bytes of an item slot. The rest checks where CCharacterStore keeps its data:
 * characters 18 to 20 live in the extension that g_pCharacterStoreExtension points to, which
 * FreeExtension releases. It also checks the bounds every accessor keeps, what Init empties, what
 * LoadDefaults fills, and the defeat place kept for each enemy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/players/CharacterStore.h"

namespace {

// A character block written out by hand, little-endian, in the block's field order.
std::vector<uint8_t> HandMadeBlock()
{
    // The fields before the stats take 28 bytes. The unit kind takes 4; character, level, EXP and
    // filler take 2 each; carried value, size and radius take 4 each; max HP and SP take 2 each.
    std::vector<uint8_t> b = {
        0x07, 0x00, 0x00, 0x00, // unit kind 7
        0x03, 0x00,             // character 3
        0x2A, 0x00,             // level 42
        0xE7, 0x03,             // EXP 999
        0x00, 0x00,             // filler
        0x70, 0x17, 0x00, 0x00, // carried value 6000
        0x00, 0x00, 0x20, 0x43, // size 160.0
        0x00, 0x00, 0x34, 0x42, // collision radius 45.0
        0x0F, 0x27,             // max HP 9999
        0xE7, 0x03,             // max SP 999
    };
    // 16 stats of 2 bytes each bring the block to 60 bytes.
    for (int i = 0; i < 16; ++i) { // base stats 100 + i
        b.push_back(static_cast<uint8_t>(100 + i));
        b.push_back(0);
    }
    // Six 2-byte little-endian equipment words bring the total to 72 bytes: FF FF reads as -1 and
    // 05 01 as 0x105.
    const uint8_t equipment[] = { 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x00 };
    b.insert(b.end(), std::begin(equipment), std::end(equipment));
    // 16 more bytes make 88, so the flag sits at offset 86 and the last filler at 87.
    const uint8_t tail[] = {
        0x00, 0x00, 0xDC, 0x41, // float 27.5
        0x04, 0x00,             // weapon class 4
        0x0B, 0x00, 0x16, 0x00, 0xF6, 0xFF, // client words 11, 22, -10
        0x34, 0x12,             // last word 0x1234
        0x01,                   // limited-growth flag
        0x00,                   // filler
    };
    b.insert(b.end(), std::begin(tail), std::end(tail));
    return b;
}

TEST(CharacterBlockTest, HandMadeBlockReadsFieldByFieldAndWritesBackTheSameBytes)
{
    std::vector<uint8_t> block = HandMadeBlock();
    // The layout written by hand must match the size constant, or every offset below would be
    // wrong.
    ASSERT_EQ(block.size(), kCharacterBlockBytes);

    CharacterRecord record;
    record.effectiveStats[0] = 77; // not carried: must survive the read
    uint8_t flag = 0;
    plat::ByteReader reader(block);
    ASSERT_TRUE(ReadCharacterBlock(reader, record, &flag));
    // The read consumes exactly one block, no more and no less.
    EXPECT_EQ(reader.Position(), kCharacterBlockBytes);
    EXPECT_EQ(record.unitKind, 7u);
    EXPECT_EQ(record.number, 3);
    EXPECT_EQ(record.level, 42);
    EXPECT_EQ(record.exp, 999);
    EXPECT_EQ(record.carriedValue, 6000);
    EXPECT_FLOAT_EQ(record.size, 160.0f);
    EXPECT_FLOAT_EQ(record.collisionRadius, 45.0f);
    EXPECT_EQ(record.maxHp, 9999);
    EXPECT_EQ(record.maxSp, 999);
    EXPECT_EQ(record.baseStats[0], 100);
    EXPECT_EQ(record.baseStats[15], 115);
    EXPECT_EQ(record.equipment[kEquipHead], 1);
    EXPECT_EQ(record.equipment[kEquipLeg], -1);
    EXPECT_EQ(record.equipment[kEquipWeapon], 0x105);
    EXPECT_FLOAT_EQ(record.equipmentFloat, 27.5f);
    EXPECT_EQ(record.weaponClass, 4);
    EXPECT_EQ(record.clientWords[2], -10);
    EXPECT_EQ(record.lastWord, 0x1234);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(record.effectiveStats[0], 77);

    plat::ByteWriter writer;
    // Written back with the same flag, the record gives the original bytes, with the fillers as
    // zero.
    WriteCharacterBlock(writer, record, flag);
    EXPECT_EQ(writer.Bytes(), block);
}

TEST(CharacterBlockTest, FillerBytesAreNeverTakenAndAlwaysWrittenZero)
{
    std::vector<uint8_t> block = HandMadeBlock();
    // Offset 10 is the filler after EXP (4 + 2 + 2 + 2), and 87 is the last byte; neither one
    // reaches the record.
    block[10] = 0xAA;
    block[87] = 0xBB;
    CharacterRecord record;
    plat::ByteReader reader(block);
    ASSERT_TRUE(ReadCharacterBlock(reader, record));
    plat::ByteWriter writer;
    WriteCharacterBlock(writer, record);
    ASSERT_EQ(writer.Bytes().size(), kCharacterBlockBytes);
    EXPECT_EQ(writer.Bytes()[10], 0);
    EXPECT_EQ(writer.Bytes()[86], 0); // no flag given
    EXPECT_EQ(writer.Bytes()[87], 0);
}

TEST(CharacterBlockTest, ShortBlockIsRefusedAndLeavesTheRecord)
{
    std::vector<uint8_t> block = HandMadeBlock();
    // With one byte short the read fails and the reader reports it. The record keeps its level of
    // 5.
    block.pop_back();
    CharacterRecord record;
    record.level = 5;
    plat::ByteReader reader(block);
    EXPECT_FALSE(ReadCharacterBlock(reader, record));
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(record.level, 5);
}

TEST(CharacterBlockTest, ItemSlotIsIndexLowByteFirstThenCategoryAndCount)
{
    plat::ByteWriter writer;
    // Four bytes: the 16-bit index with its low byte first, then one byte for category and one for
    // count. Reading them back gives the same slot.
    WriteItemSlot(writer, ItemSlot { 0x0102, 6, 99 });
    EXPECT_EQ(writer.Bytes(), (std::vector<uint8_t> { 0x02, 0x01, 6, 99 }));
    plat::ByteReader reader(writer.Bytes());
    EXPECT_EQ(ReadItemSlot(reader), (ItemSlot { 0x0102, 6, 99 }));
}

class CharacterStoreTest : public ::testing::Test {
protected:
    CCharacterStore store;
};

TEST_F(CharacterStoreTest, ExtensionCharactersAreReachedByNumber)
{
    ASSERT_EQ(g_pCharacterStoreExtension != nullptr, true);
    // Characters 18 to 20 map to entry n - 18 of each extension array. So character 19's byte is
    // characterBytes[1], and character 20's word B is wordsB[2].
    for (int n = 18; n <= 20; ++n) {
        EXPECT_EQ(store.GetCharacterRecord(n), &g_pCharacterStoreExtension->characters[n - 18]) << n;
        EXPECT_EQ(store.GetItemPage(n), g_pCharacterStoreExtension->itemPages[n - 18].data()) << n;
        EXPECT_EQ(store.GetSkillList(n), g_pCharacterStoreExtension->skillLists[n - 18].data()) << n;
    }
    ASSERT_TRUE(store.SetCharacterByte(19, 9));
    EXPECT_EQ(g_pCharacterStoreExtension->characterBytes[1], 9);
    ASSERT_TRUE(store.SetCharacterWordB(20, -4));
    EXPECT_EQ(g_pCharacterStoreExtension->wordsB[2], -4);
    // Every character has a place of its own.
    for (int a = 0; a < kCharacterCount; ++a)
        for (int b = a + 1; b < kCharacterCount; ++b)
            ASSERT_NE(store.GetItemPage(a), store.GetItemPage(b));

    // After FreeExtension the global is null and character 18 and above are refused, while
    // character 17 is still reached.
    store.FreeExtension();
    EXPECT_EQ(g_pCharacterStoreExtension, nullptr);
    EXPECT_EQ(store.GetCharacterRecord(18), nullptr);
    EXPECT_FALSE(store.ClearSlotItems(20));
    EXPECT_NE(store.GetCharacterRecord(17), nullptr);
}

TEST_F(CharacterStoreTest, BadNumbersAndCountsAreRefused)
{
    // Any number below 0 or above 20 is refused by every accessor.
    for (int n : { -1, 21, 1000 }) {
        EXPECT_EQ(store.GetCharacterRecord(n), nullptr) << n;
        EXPECT_EQ(store.GetItemPage(n), nullptr) << n;
        EXPECT_EQ(store.GetSkillList(n), nullptr) << n;
        EXPECT_FALSE(store.SetCharacterByte(n, 1)) << n;
        EXPECT_FALSE(store.SetCharacterWordA(n, 1)) << n;
        EXPECT_FALSE(store.ClearSlotItems(n)) << n;
    }
    // A fill takes up to 40 slots. A fill of 41 or of -1 is refused and leaves the earlier 2-slot
    // fill in place.
    std::vector<ItemSlot> items(41, ItemSlot { 3, 10, 1 });
    ASSERT_TRUE(store.FillItemPage(2, items.data(), 2));
    EXPECT_FALSE(store.FillItemPage(2, items.data(), 41));
    EXPECT_FALSE(store.FillItemPage(2, items.data(), -1));
    EXPECT_EQ(store.GetItemPage(2)[1], (ItemSlot { 3, 10, 1 })); // the refused fills left the page
    EXPECT_TRUE(store.GetItemPage(2)[2].IsEmpty());

    ItemSlot slot;
    // Storage slots run from 0 to 98.
    EXPECT_TRUE(store.SetStorageSlot(98, ItemSlot { 1, 2, 3 }));
    EXPECT_FALSE(store.SetStorageSlot(99, ItemSlot {}));
    EXPECT_FALSE(store.GetStorageSlot(-1, slot));
    // Only fields 1 to 160 have a mask, and word 5 of field 160 starts with all 32 bits set.
    EXPECT_EQ(store.SpawnMask(0), nullptr);
    EXPECT_EQ(store.SpawnMask(161), nullptr);
    ASSERT_NE(store.SpawnMask(160), nullptr);
    EXPECT_EQ(store.SpawnMask(160)[5], 0xFFFFFFFFu);
}

TEST_F(CharacterStoreTest, InitEmptiesPagesAndSkillsButKeepsTheLastCharactersWords)
{
    std::vector<ItemSlot> items(40, ItemSlot { 7, 1, 2 });
    for (int n = 0; n < kCharacterCount; ++n) {
        ASSERT_TRUE(store.FillItemPage(n, items.data(), 40));
        store.GetSkillList(n)[0] = 12;
        store.SetCharacterByte(n, 3);
        store.SetCharacterWordA(n, 5);
    }
    ASSERT_TRUE(store.SetStorageSlot(0, ItemSlot { 1, 1, 1 }));
    // The extension's session block is marked here so that Init can be seen clearing it.
    g_pCharacterStoreExtension->sessionBlock[255] = 1;
    store.Init(true);
    for (int n = 0; n < kCharacterCount; ++n) {
        EXPECT_TRUE(store.GetItemPage(n)[39].IsEmpty()) << n;
        EXPECT_EQ(store.GetSkillList(n)[0], -1) << n;
        uint8_t byte = 1;
        ASSERT_TRUE(store.GetCharacterByte(n, byte));
        EXPECT_EQ(byte, 0) << n;
        int32_t a = 0;
        ASSERT_TRUE(store.GetCharacterWordA(n, a));
        // Init(true) zeroes each character's byte and word A, except character 20's word A, which
        // keeps 5.
        EXPECT_EQ(a, n == 20 ? 5 : 0) << n;
    }
    ItemSlot slot;
    ASSERT_TRUE(store.GetStorageSlot(0, slot));
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(g_pCharacterStoreExtension->sessionBlock[255], 0);
}

TEST_F(CharacterStoreTest, DefaultsFillEveryRecordWithNamesInTheProgramsBuffers)
{
    // effectiveStats lies outside the defaults, so the 41 set here must survive LoadDefaults,
    // while flag word 1 is overwritten.
    store.GetCharacterRecord(5)->effectiveStats[3] = 41; // not in the defaults: kept
    store.FlagWords()[1] = 1;
    store.LoadDefaults();
    for (int n = 0; n < kCharacterCount; ++n) {
        const CharacterRecord* r = store.GetCharacterRecord(n);
        EXPECT_EQ(r->unitKind, 7u) << n;
        EXPECT_EQ(r->number, n);
        EXPECT_GE(r->level, 1);
        EXPECT_LE(r->level, 99);
        ASSERT_NE(r->name, nullptr);
        ASSERT_NE(r->title, nullptr);
        EXPECT_LE(std::strlen(r->name), 20u);
    }
    // A name is a pointer into the store's own buffers, not a copy: character 0's name is
    // NameBuffer0.
    EXPECT_EQ(store.GetCharacterRecord(0)->name, store.NameBuffer0());
    EXPECT_EQ(store.GetCharacterRecord(0)->carriedValue, 6000);
    EXPECT_STREQ(store.GetCharacterRecord(20)->title, ""); // no default title
    const CharacterRecord* caps = store.GetCharacterRecord(17);
    EXPECT_EQ(caps->level, 99);
    EXPECT_EQ(caps->carriedValue, 9'999'999);
    EXPECT_EQ(caps->maxHp, 9999);
    EXPECT_EQ(caps->maxSp, 999);
    EXPECT_EQ(caps->baseStats[9], 990);
    EXPECT_EQ(store.GetCharacterRecord(5)->effectiveStats[3], 41);
    EXPECT_EQ(store.FlagWords()[1], 0x00010001);
    EXPECT_EQ(static_cast<uint32_t>(store.FlagWords()[5]), 0xDFFF1FFEu);
    EXPECT_EQ(store.FlagWords()[10], 0);
}

} // namespace

namespace {

TEST(CharacterStoreDefeatPlaceTest, PlacesAreKeptPerEnemyIdAndIdsOutsideAreRefused)
{
    CCharacterStore store;
    // One four-value place is kept per enemy id, and an id that was never set reads as all zeros.
    const std::array<int16_t, 4> place { 3, 120, -7, 41 };
    ASSERT_TRUE(store.SetDefeatPlace(306, place));
    EXPECT_EQ(store.DefeatPlace(306), place);
    EXPECT_EQ(store.DefeatPlace(305), (std::array<int16_t, 4> {}));
    // Ids run from 0 up to kDefeatPlaces - 1. Outside that range a set is refused and a read gives
    // zeros.
    for (int id : { -1, CCharacterStore::kDefeatPlaces }) {
        EXPECT_FALSE(store.SetDefeatPlace(id, place)) << id;
        EXPECT_EQ(store.DefeatPlace(id), (std::array<int16_t, 4> {})) << id;
    }
}

} // namespace

/*
 * Checks the enemy item codec: the item event's exact bytes, and the result message against a hand
 * table. Every cut-short, padded or wrong-code body must be refused, and a refusal must leave the
 * output as it was.
 */
#include <gtest/gtest.h>

#include "client/EnemyItemCodec.h"

namespace peers {
namespace {

TEST(EnemyItemCodecTest, ItemEventBytes)
{
    const Bytes expected = {
        0x01, 0x8D,             // 397
        0x02,                   // key
        0x00, 0x05, 0x01, 0x2C, // kind 5, level 300
        0x03,                   // three ids
        0x00, 0x21, 0xFF, 0xFE, 0x01, 0x00,
    };
    // After a count of three, ids 33, -2 and 256 go out as 16-bit big-endian values 0x0021, 0xFFFE
    // and 0x0100.
    EXPECT_EQ(EncodeEnemyItemEvent(2, 5, 300, { 33, -2, 256 }), expected);
}

// 398 for key 1, kind 4, side effect 7 rolled 0x01020304, two entries, outcome 1.
Bytes HandResult()
{
    // The layout is the code, key 1, kind 4 as 16 bits, side effect 7, its roll 0x01020304, an
    // entry count of 2, the entries, and outcome 1 last.
    return {
        0x01, 0x8E, 0x01, 0x00, 0x04, 0x07, 0x01, 0x02, 0x03, 0x04, 0x02,
        0x00, 0x21, 0x00, 0x40, 0x03, 0x01, 0x02, // source 33, child 64, category 3, index 258
        0x00, 0x22, 0x00, 0x41, 0x09, 0x00, 0x07, // source 34, child 65, category 9, index 7
        0x01,
    };
}

TEST(EnemyItemCodecTest, ResultDecodesAndEveryCutOrPaddedBodyIsRefused)
{
    EnemyItemResult result;
    ASSERT_TRUE(DecodeEnemyItemResult(HandResult(), result));
    EXPECT_EQ(result.key, 1);
    EXPECT_EQ(result.lootKind, 4);
    EXPECT_EQ(result.sideEffect, 7);
    EXPECT_EQ(result.sideEffectValue, 0x01020304u);
    const std::vector<EnemyItemEntry> entries = { { 33, 64, 3, 258 }, { 34, 65, 9, 7 } };
    EXPECT_EQ(result.entries, entries);
    EXPECT_EQ(result.sideEffectOutcome, 1);

    const Bytes whole = HandResult();
    for (size_t size = 0; size < whole.size(); ++size) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        EnemyItemResult untouched;
        // Key 99 is a marker: a refused body must not write into the result.
        untouched.key = 99;
        EXPECT_FALSE(DecodeEnemyItemResult(cut, untouched)) << size;
        EXPECT_EQ(untouched.key, 99) << size;
    }
    Bytes padded = HandResult();
    padded.push_back(0);
    EXPECT_FALSE(DecodeEnemyItemResult(padded, result));
    Bytes wrongCode = HandResult();
    // 0x018D is the item event's code, so the result decoder must refuse it.
    wrongCode[1] = 0x8D;
    EXPECT_FALSE(DecodeEnemyItemResult(wrongCode, result));
}

TEST(EnemyItemCodecTest, FailureAndWakeDecode)
{
    EXPECT_TRUE(IsEnemyItemFailed({ 0x01, 0xEC }));
    // The failure message is a bare code, so one extra byte is refused.
    EXPECT_FALSE(IsEnemyItemFailed({ 0x01, 0xEC, 0x00 }));
    EXPECT_FALSE(IsEnemyItemFailed({ 0x01, 0x8E }));

    uint8_t id = 0;
    ASSERT_TRUE(DecodeEnemyWoke({ 0x02, 0x28, 0x41 }, id));
    EXPECT_EQ(id, 0x41);
    // Neither refusal below may change id.
    id = 7;
    EXPECT_FALSE(DecodeEnemyWoke({ 0x02, 0x28 }, id));
    EXPECT_FALSE(DecodeEnemyWoke({ 0x02, 0x27, 0x41 }, id));
    EXPECT_EQ(id, 7);
}

} // namespace
} // namespace peers

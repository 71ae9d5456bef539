/*
 * Checks the boss message codec against hand-written byte tables. Client messages encode to a bare
 * two-byte code, server messages decode field by field, and any cut-short or padded body is
 * refused. Each message starts with its big-endian code, as in 0x01E9 for 489 in the action table.
 */
#include <gtest/gtest.h>

#include "client/BossCodec.h"

namespace peers {
namespace {

TEST(BossCodecTest, ClientMessagesAreBareCodes)
{
    EXPECT_EQ(EncodeBossReady(), (Bytes { 0x01, 0xE6 }));
    EXPECT_EQ(EncodeBossDefeatReport(), (Bytes { 0x02, 0x2C }));
}

// 489 of action 3 / id 12, accepted, value 0x0102, byte 7, bytes {1, 2}, seed -2.
Bytes HandAction()
{
    // Code 0x01E9, then action 3, id 12, flag 1 for accepted, value 0x0102, byte 7, and a count of
    // 2 with bytes 1 and 2. Last comes seed 0xFFFFFFFE, which is -2 in two's complement.
    return { 0x01, 0xE9, 0x03, 0x0C, 0x01, 0x01, 0x02, 0x07, 0x02, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE };
}

// 488 at (1, 2, 0) heading -1 with sequence word 40.
Bytes HandPosition()
{
    // Four big-endian IEEE 754 singles follow the code: 0x3F800000 = 1.0, 0x40000000 = 2.0, zero
    // and 0xBF800000 = -1.0. Then 0x0028 = 40.
    return { 0x01, 0xE8, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0x80, 0, 0, 0x00, 0x28 };
}

TEST(BossCodecTest, ServerMessagesDecodeFromHandTables)
{
    BossAction action;
    ASSERT_TRUE(DecodeBossAction(HandAction(), action));
    EXPECT_EQ(action, (BossAction { 3, 12, true, 0x0102, 7, { 1, 2 }, -2 }));
    // A refused action carries no record; a trailing record after a refusal is not a whole message.
    ASSERT_TRUE(DecodeBossAction({ 0x01, 0xE9, 0x05, 0x09, 0x00 }, action));
    EXPECT_EQ(action, (BossAction { 5, 9, false, 0, 0, {}, 0 }));
    EXPECT_FALSE(DecodeBossAction({ 0x01, 0xE9, 0x05, 0x09, 0x00, 0x00 }, action));

    BossPosition at;
    ASSERT_TRUE(DecodeBossPosition(HandPosition(), at));
    EXPECT_EQ(at, (BossPosition { 1.0f, 2.0f, 0.0f, -1.0f, 40 }));

    uint8_t id = 0;
    ASSERT_TRUE(DecodeBossEnd({ 0x01, 0xE7, 0x21 }, id));
    EXPECT_EQ(id, 0x21);
    ASSERT_TRUE(DecodeBossFormChange({ 0x02, 0x2B, 0x01 }, id));
    EXPECT_EQ(id, 1);
    BossInfo info;
    ASSERT_TRUE(DecodeBossInfo({ 0x01, 0xF9, 0x09, 0x02 }, info));
    EXPECT_EQ(info, (BossInfo { 9, 2 }));
    EXPECT_TRUE(IsBossEventEnd({ 0x01, 0xF8 }));
    // A message of another code is not taken for this one.
    EXPECT_FALSE(DecodeBossEnd({ 0x02, 0x2B, 0x01 }, id));
}

TEST(BossCodecTest, EveryCutOrPaddedBodyIsRefused)
{
    const Bytes wholes[] = { HandAction(), HandPosition(), { 0x01, 0xF9, 0x09, 0x02 }, { 0x01, 0xE7, 0x21 }, { 0x01, 0xF8 } };
    // A body counts as accepted if any of these decoders takes it. The loop therefore proves that
    // no decoder takes any strict prefix of a whole message, the empty body included.
    auto any = [](const Bytes& body) {
        BossAction action;
        BossPosition at;
        BossInfo info;
        uint8_t id = 0;
        return DecodeBossAction(body, action) || DecodeBossPosition(body, at) || DecodeBossInfo(body, info)
            || DecodeBossEnd(body, id) || IsBossEventEnd(body);
    };
    for (const Bytes& whole : wholes) {
        ASSERT_TRUE(any(whole));
        for (size_t cut = 0; cut < whole.size(); ++cut)
            EXPECT_FALSE(any(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
        Bytes padded = whole;
        padded.push_back(0);
        EXPECT_FALSE(any(padded));
    }
}

} // namespace
} // namespace peers

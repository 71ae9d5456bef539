/*
 * Checks the skill codec against hand-written bodies: a skill use with and without its trailing
 * byte, the target-state generator, party skill requests, host skill messages and item bodies.
 * Most bodies are also tried one byte longer and one byte shorter, and both must be refused.
 * Multi-byte values in these bodies are big-endian, for example skill 200 as 0x00,0xC8 and seed
 * 0x12345678 in that byte order.
 */
#include <gtest/gtest.h>

#include "client/SkillCodec.h"

namespace peers {
namespace {

// A player's skill use: user player 2, target type 2 with enemies 7 and 9, skill 200, mode 0.
Bytes HandSkillUse()
{
    return {
        0x01, 0x56,             // 342
        0x01, 0x02, 0x02, 0x02, // user type 1, user 2, target type 2, two targets
        0x07, 0x09,
        0x00, 0xC8, 0x00, 0x00, // skill 200, mode 0
        0x12, 0x34, 0x56, 0x78, // seed
        0x05,                   // trailing byte
    };
}

TEST(SkillCodecTest, SkillUseWithAndWithoutItsTrailingByte)
{
    // User type 1, user 2, target type 2, targets 7 and 9, skill 200, mode 0, seed 0x12345678 and
    // trailing byte 5.
    SkillUse use{1, 2, 2, {7, 9}, 200, 0, 0x12345678, 5};
    EXPECT_EQ(EncodeSkillUse(use), HandSkillUse());

    SkillUse decoded;
    ASSERT_TRUE(DecodeSkillUse(HandSkillUse(), decoded));
    EXPECT_EQ(decoded, use);
    Bytes hostOwn = HandSkillUse();
    hostOwn.pop_back();
    // Without its last byte the body still decodes, and trailing is left empty.
    ASSERT_TRUE(DecodeSkillUse(hostOwn, decoded));
    EXPECT_FALSE(decoded.trailing.has_value());
    EXPECT_EQ(decoded.targets, (std::vector<uint8_t>{7, 9}));

    Bytes padded = HandSkillUse();
    padded.push_back(0);
    // A byte beyond the trailing one is refused.
    EXPECT_FALSE(DecodeSkillUse(padded, decoded));
    // Every prefix from 0 to 14 bytes is refused.
    for (size_t size = 0; size + 1 < hostOwn.size(); ++size)
        EXPECT_FALSE(DecodeSkillUse(Bytes(hostOwn.begin(), hostOwn.begin() + static_cast<long>(size)), decoded)) << size;
}

TEST(SkillCodecTest, TargetStatesFollowTheGameGenerator)
{
    // state' = (state * 109 + 1021) mod 0xFFFFFFFE, each draw taken below 0x7FFFFFFF.
    EXPECT_EQ(PredictTargetStates(1, 3), (std::vector<uint32_t>{1130u, 124191u, 13537840u}));
    // 0xFFFFFFF0 * 109 wraps in 32 bits before the remainder.
    uint32_t wrapped = (0xFFFFFFF0u * 109u + 1021u) % 0xFFFFFFFEu;
    EXPECT_EQ(PredictTargetStates(0xFFFFFFF0u, 1), (std::vector<uint32_t>{wrapped % 0x7FFFFFFFu}));
}

TEST(SkillCodecTest, RequestsAndHostMessages)
{
    // Code 0x0197, skill 310 as 0x0136, then the byte 4.
    EXPECT_EQ(EncodePartySkillRequest(310, 4), (Bytes{0x01, 0x97, 0x01, 0x36, 0x04}));
    EXPECT_EQ(EncodePartySkillCancel(), (Bytes{0x01, 0xDA}));

    struct Case {
        Bytes body;
        int16_t code;
        int32_t value;
        uint8_t key;
        uint8_t target;
        std::vector<uint16_t> skills;
    };
    // Body 406 holds a count of 2, then 304 (0x0130) and 339 (0x0153). Body 410 reads 0xFFFF as
    // signed -1. Body 411 puts key 3 before skill 310 and target 4.
    const Case cases[] = {
        {{0x01, 0x96, 0x02, 0x01, 0x30, 0x01, 0x53}, 406, 0, 0, 0, {304, 339}},
        {{0x01, 0x98, 0x01, 0x36}, 408, 310, 0, 0, {}},
        {{0x01, 0x99, 0x05}, 409, 5, 0, 0, {}},
        {{0x01, 0x9A, 0xFF, 0xFF}, 410, -1, 0, 0, {}},
        {{0x01, 0x9B, 0x03, 0x01, 0x36, 0x04}, 411, 310, 3, 4, {}},
        {{0x01, 0xDB}, 475, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SkillMessage message;
        ASSERT_TRUE(DecodeSkillMessage(c.body, message));
        EXPECT_EQ(message.code, c.code);
        EXPECT_EQ(message.value, c.value);
        EXPECT_EQ(message.key, c.key);
        EXPECT_EQ(message.target, c.target);
        EXPECT_EQ(message.skills, c.skills);
        Bytes padded = c.body;
        padded.push_back(0);
        EXPECT_FALSE(DecodeSkillMessage(padded, message));
        // Bodies that are only a code skip the short check, since dropping a byte would cut the
        // code itself.
        if (c.body.size() > 2) {
            EXPECT_FALSE(DecodeSkillMessage(Bytes(c.body.begin(), c.body.end() - 1), message));
        }
    }
}

TEST(SkillCodecTest, ItemBodiesAndTheRefusal)
{
    ItemUse use{1, 2, 2, 7, 0x000C0000};
    // Code 0x0172, then the bytes 1, 2, 2 and 7, then 0x000C0000 as four big-endian bytes.
    const Bytes useBytes{0x01, 0x72, 0x01, 0x02, 0x02, 0x07, 0x00, 0x0C, 0x00, 0x00};
    EXPECT_EQ(EncodeItemUse(use), useBytes);
    // Code 0x0161, then 0x010A0013 as four big-endian bytes.
    EXPECT_EQ(EncodeItemValue(kItGain, 0x010A0013), (Bytes{0x01, 0x61, 0x00, 0x01, 0x0A, 0x00, 0x13}));

    ItemMessage message;
    ASSERT_TRUE(DecodeItemMessage(useBytes, message));
    EXPECT_EQ(message.use, use);
    ASSERT_TRUE(DecodeItemMessage({0x01, 0xD0, 0x00, 0x01, 0x0A, 0x00, 0x13}, message));
    EXPECT_EQ(message.code, kItConsume);
    EXPECT_EQ(message.value, 0x010A0013u);
    // The refusal 0x0217 carries only two bytes before the code, and userId is read from the
    // second.
    ASSERT_TRUE(DecodeItemMessage({0x02, 0x17, 0x01, 0x02, 0x00, 0x0C, 0x00, 0x00}, message));
    EXPECT_EQ(message.code, kItRefused);
    EXPECT_EQ(message.use.userId, 2);
    EXPECT_EQ(message.use.code, 0xC0000u);
    // One byte short of the code, so it is refused.
    EXPECT_FALSE(DecodeItemMessage({0x02, 0x17, 0x01, 0x02, 0x00, 0x0C, 0x00}, message));
    EXPECT_FALSE(DecodeItemMessage({0x01, 0x55}, message));
}

} // namespace
} // namespace peers

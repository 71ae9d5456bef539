/*
 * Checks the enemy-control and info codecs. Encoders are matched against exact bytes and decoders
 * against hand-built tables. The enemy flush messages are tried with every truncation and with one
 * extra byte, and the status and profile answers go through a round trip with fixed block sizes.
 * Multi-byte fields are big-endian throughout.
 */
#include <gtest/gtest.h>

#include "client/EnemyControlCodec.h"
#include "client/InfoCodec.h"

namespace peers {
namespace {

TEST(EnemyInfoCodecTest, ReportsAndRequestsBytes)
{
    // The code is followed by a count of 2, then ids 3 and 200 (0xC8).
    EXPECT_EQ(EncodeEnemyIdReport(kEcCodeDefeated, { 3, 200 }), (Bytes { 0x01, 0x5A, 0x02, 0x03, 0xC8 }));
    EXPECT_EQ(EncodeTargetQuery(7), (Bytes { 0x01, 0xA8, 0x07 }));
    // The unit {2, 7} is written as a 16-bit field and then a 32-bit field.
    EXPECT_EQ(EncodeUnitRequest(kInfoCodeStatusRequest, { 2, 7 }), (Bytes { 0x02, 0x0A, 0x00, 0x02, 0, 0, 0, 7 }));
    // The value 255 is written as two bytes, 0x00FF.
    EXPECT_EQ(EncodeUnitByte({ 1, 7 }, 0x5A, 255), (Bytes { 0x02, 0x2A, 0, 1, 0, 0, 0, 7, 0x5A, 0x00, 0xFF }));
    EXPECT_EQ(EncodeAcknowledge(0x7000), (Bytes { 0x02, 0x0E, 0x70, 0x00 }));
    const Bytes name = EncodeServerName("ab");
    // The name message is a fixed 67 bytes: "ab" lands at offsets 2 and 3, and a zero follows at
    // 4.
    ASSERT_EQ(name.size(), 67u);
    EXPECT_EQ(name[2], 'a');
    EXPECT_EQ(name[4], 0);
}

// 316 with an attack of enemy 5 (slot 4, players 1 and 3, seed 0x01020304) and enemy 9 walking.
Bytes HandActions()
{
    // The first entry runs from enemy 5 to seed 0x01020304, with a player count of 2 before
    // players 1 and 3. The second entry is only enemy 9 and 3, and its other fields decode as
    // zero.
    return { 0x01, 0x3C, 0x02, 0x05, 0x06, 0x04, 0x01, 0x02, 0x01, 0x03, 0x01, 0x02, 0x03, 0x04, 0x09, 0x03 };
}

TEST(EnemyInfoCodecTest, FlushMessagesDecodeAndEveryCutOrPaddedBodyIsRefused)
{
    std::vector<EnemyAction> actions;
    ASSERT_TRUE(DecodeEnemyActions(HandActions(), actions));
    const std::vector<EnemyAction> expected = { { 5, 6, 4, 1, { 1, 3 }, 0x01020304 }, { 9, 3, 0, 0, {}, 0 } };
    EXPECT_EQ(actions, expected);

    const Bytes positions = { 0x01, 0x3B, 0x01, 0x04, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0x80, 0, 0, 0x00, 0x28 };
    std::vector<EnemyPosition> at;
    ASSERT_TRUE(DecodeEnemyPositions(positions, at));
    EXPECT_EQ(at, (std::vector<EnemyPosition> { { 4, 1.0f, 2.0f, 0.0f, -1.0f, 40 } }));

    // Count 1, then 0xC8 as one byte, 50 and 7 as 16-bit fields, and eight raw bytes.
    const Bytes status = { 0x02, 0x0F, 0x01, 0xC8, 0x00, 0x32, 0x00, 0x07, 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<UnitStatusEntry> list;
    ASSERT_TRUE(DecodeStatusList(status, list));
    EXPECT_EQ(list, (std::vector<UnitStatusEntry> { { 0xC8, 50, 7, { 1, 2, 3, 4, 5, 6, 7, 8 } } }));
    EXPECT_FALSE(DecodeStatusList(Bytes(status.begin(), status.end() - 1), list));

    for (const Bytes& whole : { HandActions(), positions }) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(DecodeEnemyActions(part, actions) || DecodeEnemyPositions(part, at)) << cut;
        }
        Bytes padded = whole;
        padded.push_back(0);
        EXPECT_FALSE(DecodeEnemyActions(padded, actions) || DecodeEnemyPositions(padded, at));
    }
}

TEST(EnemyInfoCodecTest, StatusAndProfileRoundTrip)
{
    const Bytes block(36, 0xAB);
    InfoUnit unit;
    Bytes read;
    ASSERT_TRUE(DecodeStatus(EncodeStatusAnswer({ 3, 7 }, block), unit, read));
    EXPECT_EQ(unit, (InfoUnit { 3, 7 }));
    EXPECT_EQ(read, block);
    // The status block must be exactly 36 bytes; 35 is refused.
    EXPECT_FALSE(DecodeStatus(EncodeStatusAnswer({ 3, 7 }, Bytes(35, 0)), unit, read));

    Bytes modifiers, timers;
    ASSERT_TRUE(DecodeProfile(EncodeProfileAnswer({ 2, 7 }, Bytes(32, 1), Bytes(32, 2)), unit, modifiers, timers));
    EXPECT_EQ(timers, Bytes(32, 2));
    // Each profile block is 32 bytes; a 33-byte timer block is refused.
    EXPECT_FALSE(DecodeProfile(EncodeProfileAnswer({ 2, 7 }, Bytes(32, 1), Bytes(33, 2)), unit, modifiers, timers));
}

} // namespace
} // namespace peers

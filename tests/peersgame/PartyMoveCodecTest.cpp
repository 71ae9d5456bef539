/*
 * Checks the party-move codec byte by byte: the bodies the client encodes, the host bodies it
 * decodes, and the refusal of bodies that are cut short or carry other codes.
 */
#include <gtest/gtest.h>

#include "client/PartyMoveCodec.h"

namespace peers {
namespace {

TEST(PartyMoveCodecTest, ClientBodies)
{
    // Without a mode only the code 0x016F goes out. With one, the mode byte follows the code.
    EXPECT_EQ(EncodeReady(std::nullopt), (Bytes { 0x01, 0x6F }));
    EXPECT_EQ(EncodeReady(2), (Bytes { 0x01, 0x6F, 0x02 }));
    // Two big-endian floats: 1.0 as 3F 80 00 00 and -2.0 as C0 00 00 00.
    EXPECT_EQ(EncodeExitRequest(1.0f, -2.0f), (Bytes { 0x01, 0x43, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0 }));
    EXPECT_EQ(EncodeAffect({ { 1, 1, 2, 1, 0x0102, { 3, 4, 0xFFFF } } }),
        (Bytes { 0x01, 0x54, 1, 1, 1, 2, 1, 0x01, 0x02, 0, 3, 0, 4, 0xFF, 0xFF }));
}

TEST(PartyMoveCodecTest, HostMessagesAndCutBodies)
{
    // One ranking entry: name length 2 with no terminator, "Ab", then the bytes 99, 5 and 7.
    auto ranking = DecodePartyMove({ 0x01, 0xAC, 1, 2, 'A', 'b', 99, 5, 7 });
    ASSERT_TRUE(ranking);
    ASSERT_EQ(ranking->ranking.size(), 1u);
    EXPECT_EQ(ranking->ranking[0], (RankingWireEntry { "Ab", { 99, 5, 7 } }));
    auto relay = DecodeAffect({ 0x01, 0x55, 1, 1, 1, 2, 1, 0, 5, 0, 1, 0, 2, 0, 3 });
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->affect, (AffectWireEntry { 1, 1, 2, 1, 5, { 1, 2, 3 } }));
    // Cut short, or a code the host does not send.
    const Bytes bad[]
        = { { 0x01, 0xAC, 1, 2, 'A' }, { 0x01, 0x4F, 1 }, { 0x01, 0x40, 0, 1, 0 }, { 0x01, 0x3D }, { 0x01 } };
    // None of these bodies may decode, including the lone byte that is too short to hold a code.
    for (const Bytes& body : bad)
        EXPECT_FALSE(DecodePartyMove(body)) << body.size();
    EXPECT_FALSE(DecodeAffect({ 0x01, 0x55, 1, 1, 1, 2 }));
}

} // namespace
} // namespace peers

/*
 * Checks the game codec against bodies written out byte by byte. One hand-built character block is
 * encoded inside a character report, and it is also decoded from inside party rosters and a joiner
 * announcement. Area info and join info bodies are decoded the same way. Message codes and roster
 * positions are big-endian, while the block, item indexes and area ids are little-endian. The
 * tests also require that a body cut at any point, or sent under another code, is refused, and
 * that a refused roster decode leaves the caller's vector as it was.
 */
#include <gtest/gtest.h>

#include "client/GameCodec.h"

namespace peers {
namespace {

// The block of a level-42 character 3, little-endian, written out byte by byte.
Bytes HandBlock(uint8_t limitedGrowth = 0)
{
    // The 28 bytes before the stats are: unit kind 7 in four bytes, then number, level and EXP as
    // 16-bit words (level 42 is 0x2A, 999 is 0x03E7). After two filler bytes come 6000 as 0x1770,
    // 160.0f as 0x43200000 and 45.0f as 0x42340000, then HP 9999 as 0x270F and SP 999.
    Bytes b = {
        0x07, 0x00, 0x00, 0x00, // unit kind
        0x03, 0x00, 0x2A, 0x00, 0xE7, 0x03, // number 3, level 42, EXP 999
        0x00, 0x00,             // filler
        0x70, 0x17, 0x00, 0x00, // carried value 6000
        0x00, 0x00, 0x20, 0x43, // size 160.0
        0x00, 0x00, 0x34, 0x42, // radius 45.0
        0x0F, 0x27, 0xE7, 0x03, // HP 9999, SP 999
    };
    // Sixteen stats, 100 to 115, each as a little-endian int16 whose high byte is zero.
    for (int i = 0; i < 16; ++i) {
        b.push_back(static_cast<uint8_t>(100 + i));
        b.push_back(0);
    }
    // Equipment is six int16 values. -1 becomes 0xFF,0xFF and 0x105 becomes 0x05,0x01. The float
    // is 27.5 as 0x41DC0000.
    const uint8_t rest[] = {
        0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x00, // equipment
        0x00, 0x00, 0xDC, 0x41, // 27.5
        0x04, 0x00,             // weapon class
        0x0B, 0x00, 0x16, 0x00, 0xF6, 0xFF, // client words
        0x34, 0x12,             // last word
    };
    b.insert(b.end(), std::begin(rest), std::end(rest));
    // The block ends with the limitedGrowth byte and one zero byte, 88 bytes in all.
    b.push_back(limitedGrowth);
    b.push_back(0);
    return b;
}

// Unit kind, size, radius and the 27.5 float are left unset here. Since CharacterReportBytes still
// expects HandBlock's bytes for them, the block's defaults or the encoder must supply those
// values.
PeerCharacterBlock HandBlockFields()
{
    PeerCharacterBlock b;
    b.number = 3;
    b.level = 42;
    b.exp = 999;
    b.carriedValue = 6000;
    b.maxHp = 9999;
    b.maxSp = 999;
    for (int i = 0; i < 16; ++i)
        b.stats[i] = static_cast<int16_t>(100 + i);
    const int16_t equipment[] = { 1, 2, 3, -1, 0x105, 0 };
    std::copy(std::begin(equipment), std::end(equipment), b.equipment);
    b.weaponClass = 4;
    b.clientWords[0] = 11;
    b.clientWords[1] = 22;
    b.clientWords[2] = -10;
    b.lastWord = 0x1234;
    return b;
}

void Append(Bytes& to, const Bytes& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

TEST(GameCodecTest, CharacterReportBytes)
{
    PeerCharacter c;
    c.name = "Ab";
    c.title = "T";
    c.block = HandBlockFields();
    // This puts a 1 in the second-to-last byte of the block, matching HandBlock(1) in the expected
    // bytes.
    c.block.limitedGrowth = 1;
    c.items = { PeerItem { 0x0102, 6, 3 }, PeerItem { -1, 255, 0 } };

    // The report starts with code 0x012D. Name and title lengths (2 and 1) count no terminator
    // here, unlike roster strings, whose length byte includes the NUL.
    Bytes expected = { 0x01, 0x2D, 0x02, 'A', 'b', 0x01, 'T' };
    Append(expected, HandBlock(1));
    // Item count 2, then each item as a little-endian index, a category byte and a count byte.
    // 0x0102 is written as 0x02,0x01, and -1 as 0xFF,0xFF followed by 255 and 0.
    Append(expected, { 0x02, 0x02, 0x01, 0x06, 0x03, 0xFF, 0xFF, 0xFF, 0x00 });
    EXPECT_EQ(EncodeCharacterReport(c), expected);
}

// A 300 of two members: the first with no items, the second with one.
Bytes HandRoster()
{
    // Code 0x012C followed by a member count of 2.
    Bytes body = { 0x01, 0x2C, 0x02 };
    // First member: client id 5 and party position 0, then four big-endian floats: 1.0
    // (0x3F800000), 2.0 (0x40000000), -3.0 (0xC0400000) and heading 0.5. Name length 4 covers
    // "Ann" plus its NUL. Title length 1 holds only the NUL, which decodes as an empty title.
    Append(body, { 0x05, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x40, 0x00, 0x00,
                     0x3F, 0x00, 0x00, 0x00, 0x04, 'A', 'n', 'n', 0x00, 0x01, 0x00 });
    Append(body, HandBlock());
    // A zero item count ends the first member.
    body.push_back(0x00);
    // Second member: id 7, position 1, sixteen zero bytes for the four floats, then "Bo" and "Sr"
    // each with length 3 including the NUL.
    Append(body, { 0x07, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 'B', 'o', 0x00, 0x03,
                     'S', 'r', 0x00 });
    Append(body, HandBlock(1));
    // One item: index 0x0010 little-endian, category 10, count 2.
    Append(body, { 0x01, 0x10, 0x00, 0x0A, 0x02 });
    return body;
}

TEST(GameCodecTest, RosterDecodes)
{
    std::vector<PartyMember> members;
    ASSERT_TRUE(DecodePartyRoster(HandRoster(), members));
    ASSERT_EQ(members.size(), 2u);
    const PartyMember& a = members[0];
    EXPECT_EQ(a.clientId, 5);
    EXPECT_EQ(a.partyPosition, 0);
    EXPECT_FLOAT_EQ(a.position[0], 1.0f);
    EXPECT_FLOAT_EQ(a.position[1], 2.0f);
    EXPECT_FLOAT_EQ(a.position[2], -3.0f);
    EXPECT_FLOAT_EQ(a.heading, 0.5f);
    EXPECT_EQ(a.character.name, "Ann");
    EXPECT_EQ(a.character.title, "");
    EXPECT_EQ(a.character.block.level, 42);
    EXPECT_EQ(a.character.block.equipment[3], -1);
    EXPECT_EQ(a.character.block.lastWord, 0x1234);
    EXPECT_FLOAT_EQ(a.character.block.equipmentFloat, 27.5f);
    EXPECT_TRUE(a.character.items.empty());
    const PartyMember& b = members[1];
    EXPECT_EQ(b.clientId, 7);
    EXPECT_EQ(b.character.name, "Bo");
    EXPECT_EQ(b.character.title, "Sr");
    EXPECT_EQ(b.character.block.limitedGrowth, 1);
    ASSERT_EQ(b.character.items.size(), 1u);
    EXPECT_EQ(b.character.items[0].index, 0x10);
    EXPECT_EQ(b.character.items[0].category, 10);
    EXPECT_EQ(b.character.items[0].count, 2);
    // The block read back encodes to the same bytes.
    EXPECT_EQ(EncodeCharacterBlock(a.character.block), HandBlock());
}

TEST(GameCodecTest, EveryTruncatedRosterIsRefusedAndLeavesTheLastOne)
{
    Bytes body = HandRoster();
    // The vector is pre-filled with one "kept" entry, so the checks below show that every refused
    // decode leaves it untouched.
    std::vector<PartyMember> members(1);
    members[0].character.name = "kept";
    // Every prefix is tried, from empty up to one byte short of the whole body.
    for (size_t size = 0; size < body.size(); ++size) {
        Bytes cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_FALSE(DecodePartyRoster(cut, members)) << size;
    }
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].character.name, "kept");
    Bytes wrongCode = body;
    // 0x012B is the joiner announcement code, so a complete roster body sent under that code must
    // still be refused.
    wrongCode[1] = 0x2B;
    EXPECT_FALSE(DecodePartyRoster(wrongCode, members));
}

TEST(GameCodecTest, EmptyRosterDecodes)
{
    // Two members are present beforehand, which shows that a count of zero clears the vector
    // rather than leaving stale entries.
    std::vector<PartyMember> members(2);
    ASSERT_TRUE(DecodePartyRoster({ 0x01, 0x2C, 0x00 }, members));
    EXPECT_TRUE(members.empty());
}

TEST(GameCodecTest, AreaInfoDecodes)
{
    // Code 0x01A4, then the name and the comment, each ended by a NUL.
    Bytes body = { 0x01, 0xA4, 'T', 'o', 'w', 'n', 0x00, 'H', 'i', 0x00 };
    // The server name is a fixed 64-byte field, and the decoded name stops at its first NUL.
    Bytes server(64, 0);
    server[0] = 's';
    server[1] = 'r';
    server[2] = 'v';
    server[63] = 'x'; // after the NUL: not part of the name
    Append(body, server);
    // Two 32-bit little-endian area ids: 01 00 00 00 reads as 1, and 00 00 00 80 reads as
    // 0x80000000.
    Append(body, { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80 });
    AreaInfo info;
    ASSERT_TRUE(DecodeAreaInfo(body, info));
    EXPECT_EQ(info.name, "Town");
    EXPECT_EQ(info.comment, "Hi");
    EXPECT_EQ(info.serverName, "srv");
    EXPECT_EQ(info.areaId[0], 1u);
    EXPECT_EQ(info.areaId[1], 0x80000000u);
    // With the last byte of the second id missing, the body is refused.
    body.pop_back();
    EXPECT_FALSE(DecodeAreaInfo(body, info));
}

TEST(GameCodecTest, AnnouncementAndJoinInfoDecode)
{
    // Code 0x012B, client id 9, party position 2, then the name and an empty title. No position
    // floats follow, unlike a roster member.
    Bytes body = { 0x01, 0x2B, 0x09, 0x02, 0x03, 'C', 'y', 0x00, 0x01, 0x00 };
    Append(body, HandBlock());
    Append(body, { 0x00 });
    PartyMember joiner;
    ASSERT_TRUE(DecodeJoinerAnnouncement(body, joiner));
    EXPECT_EQ(joiner.clientId, 9);
    EXPECT_EQ(joiner.partyPosition, 2);
    EXPECT_EQ(joiner.character.name, "Cy");
    EXPECT_EQ(joiner.character.block.number, 3);

    JoinInfo info;
    // Client id, party position, town and event kind, then one more 0xFF. That byte is not
    // checked, but the line below shows the body is refused without it.
    ASSERT_TRUE(DecodeJoinInfo({ 0x01, 0x2A, 0x04, 0x01, 0x00, 0xFF, 0xFF }, info));
    EXPECT_EQ(info.clientId, 4);
    EXPECT_EQ(info.partyPosition, 1);
    EXPECT_EQ(info.town, 0);
    EXPECT_EQ(info.eventKind, 255);
    EXPECT_FALSE(DecodeJoinInfo({ 0x01, 0x2A, 0x04, 0x01, 0x00, 0xFF }, info));
}

} // namespace
} // namespace peers

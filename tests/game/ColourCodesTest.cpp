/*
 * Checks the two '#'-code filters and the Shift-JIS lead-byte test they rely on. StripColourCodes,
 * for names, drops #B, #G, #R, #W and #Y and turns ## into one #. It also drops a lead byte that
 * has no trail and cuts its output to kStrippedNameMax bytes without splitting a character.
 * StripMessageCodes drops # followed by a digit, drops the colour letters only when asked, and
 * keeps ## together with the byte after it. Both stop at a NUL and never read a trail byte as '#'.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/text/ColourCodes.h"

namespace {

// "\x82\x23" is a two-byte Shift-JIS character whose trail byte is '#'.
const std::string kSjisHashTrail = "\x82\x23";

// what labels a failure; in goes to the filter and out is the expected result.
struct Case {
    const char* what;
    std::string in;
    std::string out;
};

TEST(ColourCodesTest, NameFilter)
{
    const Case cases[] = {
        { "plain", "Aria", "Aria" },
        { "colour letters drop, a doubled hash halves", "#Rred##x", "red#x" },
        { "every colour letter", "#B#G#R#W#Yz", "z" },
        { "digit codes are no name codes", "#0#1", "#0#1" },
        { "other hash stays, next handled normally", "#x#", "#x#" },
        { "hash then a colour pair", "##R", "#R" },
        { "trail byte hash is not a code", kSjisHashTrail + "R", kSjisHashTrail + "R" },
        { "lone lead byte at the end is dropped", "ab\x82", "ab" },
        { "lead byte cut off by the NUL is dropped", std::string("ab\x82\0x", 5), "ab" },
        { "ends at NUL", std::string("ab\0#R", 5), "ab" },
        { "lower-case letters are no codes", "#r", "#r" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripColourCodes(c.in), c.out) << c.what;
}

TEST(ColourCodesTest, NameFilterKeepsToTheBufferWithoutSplittingACharacter)
{
    // Longer input is cut to exactly kStrippedNameMax bytes.
    EXPECT_EQ(StripColourCodes(std::string(40, 'a')), std::string(kStrippedNameMax, 'a'));
    // 26 bytes then a two-byte character: it does not fit whole, so it is left out.
    std::string in = std::string(26, 'a') + "\x82\xA0" + "b";
    EXPECT_EQ(StripColourCodes(in), std::string(26, 'a'));
}

TEST(ColourCodesTest, MessageFilter)
{
    struct MessageCase {
        const char* what;
        std::string in;
        bool removeLetters;
        std::string out;
    };
    // Unlike the name filter, this one keeps a lone lead byte at the end.
    const MessageCase cases[] = {
        { "digit codes drop", "a#0b#1c", false, "abc" },
        { "colour letters kept when removal is off", "#Rred", false, "#Rred" },
        { "colour letters drop when removal is on", "#Rred#Y!", true, "red!" },
        { "doubled hash stays whole", "##0", false, "##0" },
        { "doubled hash stays whole with removal", "##R", true, "##R" },
        { "other hash stays", "#x #", true, "#x #" },
        { "hash at the end stays", "end#", true, "end#" },
        { "trail byte hash then digit is no code", kSjisHashTrail + "0", true, kSjisHashTrail + "0" },
        { "lone lead byte at the end", "x\xE0", true, "x\xE0" },
        { "ends at NUL", std::string("a\0#0", 4), true, "a" },
        { "empty", "", true, "" },
    };
    for (const MessageCase& c : cases)
        EXPECT_EQ(StripMessageCodes(c.in, c.removeLetters), c.out) << c.what;
}

TEST(ColourCodesTest, LeadByteRanges)
{
    // The leads are the ends of 0x81–0x9F, 0xE0–0xEF and 0xFA–0xFC. The others sit just outside
    // those ranges or are plain bytes.
    const int leads[] = { 0x81, 0x9F, 0xE0, 0xEF, 0xFA, 0xFC };
    const int others[] = { 0x00, 0x23, 0x80, 0xA0, 0xDF, 0xF0, 0xF9, 0xFD, 0xFF };
    for (int b : leads)
        EXPECT_TRUE(IsShiftJisLeadByte(static_cast<uint8_t>(b))) << b;
    for (int b : others)
        EXPECT_FALSE(IsShiftJisLeadByte(static_cast<uint8_t>(b))) << b;
}

} // namespace

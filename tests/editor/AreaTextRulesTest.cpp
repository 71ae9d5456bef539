// The rules of the area's name, comment and free text, with their order of report.
#include "data/NGWordList.h"
#include "editor/AreaTextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AreaTextRules : public ::testing::Test {
protected:
    void SetUp() override { GetNGWordList().LoadText("1\r\nbadword\r\n", 12); }
    void TearDown() override { GetNGWordList().LoadText("0\r\n", 3); }
};

// Three full-width spaces; a double-byte code just below the second extension range; both ends of
// the extension ranges.
const std::string kWideBlank = "\x81\x40\x81\x40\x81\x40";
const std::string kBelowRange = "a\xFA\x5B";
const std::string kFirstExtension = "a\xED\x40";
const std::string kLastExtension = "a\xFC\x4B";

TEST_F(AreaTextRules, NewAreaReportsTheFirstFailingCheckInOrder)
{
    struct Case {
        std::string name, comment;
        int32_t expected;
    };
    const Case cases[] = {
        { "", "", 393 },
        { kWideBlank, "c", 394 },
        { " \x81\x40 ", "c", 394 },
        { "a b", "c", 0 },
        { "x#Ry", "c", 395 },
        { "#r", "c", 0 },
        { "#2", "c", 0 },
        { "##R", "c", 0 },
        { "a badword", "c", 396 },
        // The comment's checks come only after every name check except the extension characters.
        { kFirstExtension, "", 397 },
        { "name", kWideBlank, 398 },
        { "name", "#G", 399 },
        { "name", "badword", 400 },
        { kFirstExtension, kLastExtension, 401 },
        { "name", kLastExtension, 402 },
        { kBelowRange, "c", 0 },
        // A double-byte character hides a '#' second byte from the colour test.
        { "\x81#R", "c", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNewAreaTexts(c.name.c_str(), c.comment.c_str()), c.expected) << c.name << " / " << c.comment;
}

TEST_F(AreaTextRules, RenameAndFreeTextChecks)
{
    EXPECT_EQ(CheckAreaNameText(""), 393);
    EXPECT_EQ(CheckAreaNameText(kWideBlank.c_str()), 394);
    EXPECT_EQ(CheckAreaNameText("#W"), 395);
    EXPECT_EQ(CheckAreaNameText("badword"), 396);
    EXPECT_EQ(CheckAreaNameText(kLastExtension.c_str()), 401);
    EXPECT_EQ(CheckAreaNameText("fine name"), 0);

    // Empty passes, blank passes; extension before colour code before NG word.
    EXPECT_EQ(CheckFreeText(""), 0);
    EXPECT_EQ(CheckFreeText("   "), 0);
    EXPECT_EQ(CheckFreeText((kFirstExtension + "#R badword").c_str()), 162);
    EXPECT_EQ(CheckFreeText("#R badword"), 583);
    EXPECT_EQ(CheckFreeText("badword"), 163);
    EXPECT_EQ(CheckFreeText("welcome"), 0);
}

} // namespace

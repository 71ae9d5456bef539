// The word rules the editor and its dialogs share: element classes, cleaning a typed word and the
// bounded sub-kind rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/AreaWordRules.h"

TEST(AreaWordRules, ElementClassByFieldTypeAndSubKind)
{
    const struct {
        int32_t type, subKind, element;
    } cases[] = {
        { 0, 3, 1 },  { 0, 4, 0 },  { 11, 3, 1 }, { 4, 3, 1 },  { 4, 5, 2 },  { 7, 6, 3 },  { 10, 7, 3 },
        { 9, 0, 0 },  { 8, 9, 0 },  { 5, 0, 4 },  { 6, 3, 4 },  { 5, 4, 5 },  { 12, 2, 4 }, { 40, 9, 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetElementClass(c.type, c.subKind), c.element) << c.type << "/" << c.subKind;
    EXPECT_STREQ(GetElementName(6), "");
    EXPECT_STREQ(GetTableKindName(-1), "");
}

TEST(AreaWordRules, CleaningDropsSpacesAndControlBytesButKeepsDoubleByteCharacters)
{
    const struct {
        std::string typed, cleaned;
    } cases[] = {
        { "a b", "ab" },
        { "\x81\x40 \t", "" },
        // The trail byte 0x40 of a kanji is no space, and 0x20 as a trail byte stays in its character.
        { "\x95\x40x\x81\x20", "\x95\x40x\x81\x20" },
        { "ab\x95", "ab" },
        { "a\x81\x40" "b\x7f", "ab\x7f" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanWordText(c.typed), c.cleaned) << c.typed;
}

TEST(AreaWordRules, SubKindRowsAreCutToTheirBuffers)
{
    char rows[10][6];
    std::memset(rows, 'z', sizeof rows);
    // "a" then a double-byte character that would cross the end of a row.
    FormatSubKindRows(rows[0], sizeof rows[0], 255, "abcd\x95\x73", "%s/%s");
    for (const auto& row : rows)
        EXPECT_STREQ(row, "abcd");
}

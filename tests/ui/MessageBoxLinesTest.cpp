// The line split of a multi-line message box: at most four lines of at most 64 bytes, broken at
// line feeds and full lines, never inside a double-byte character.
#include "ui/boxes/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxLines, SplitTable)
{
    const std::string a63(63, 'a'), b70(70, 'b');
    const std::string kanji = "\x88\x9f"; // one double-byte character
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "empty text", "", { "" } },
        { "one short line", "abc", { "abc" } },
        { "a 70-byte line breaks at 64", b70, { std::string(64, 'b'), std::string(6, 'b') } },
        { "line feeds split and are dropped", "ab\ncd\nef", { "ab", "cd", "ef" } },
        { "a trailing line feed adds no line", "ab\ncd\n", { "ab", "cd" } },
        { "an empty line in the middle stays", "ab\n\ncd", { "ab", "", "cd" } },
        { "six lines keep the first four", "1\n2\n3\n4\n5\n6", { "1", "2", "3", "4" } },
        { "a full fourth line drops the rest", std::string(300, 'c'),
          { std::string(64, 'c'), std::string(64, 'c'), std::string(64, 'c'), std::string(64, 'c') } },
        { "a double-byte character at byte 63 moves whole", a63 + kanji + "z", { a63, kanji + "z" } },
        { "a double-byte character at byte 62 still fits", a63.substr(1) + kanji, { a63.substr(1) + kanji } },
        { "a lead byte at the very end ends the text", "ab\x88", { "ab" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitMessageLines(c.text.c_str()), c.lines);
    }
    EXPECT_EQ(SplitMessageLines(nullptr), std::vector<std::string> { "" });
}

} // namespace

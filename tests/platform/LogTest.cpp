// A message is laid out in lines the console's log window shows whole: its parts on one line when
// they fit, else each part from a line of its own, broken at spaces, at a path's slashes or where the
// line is full, never inside a double-byte character.
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

TEST(Log, AMessageIsLaidOutInLinesTheLogWindowShowsWhole)
{
    const std::string width(plat::kLogShownBytes, 'w');
    // A double-byte character (code page 932) that would end one byte past the line.
    const std::string wide = "\x82\xa0";
    const std::string beforeWide(plat::kLogShownBytes - 1, 'a');
    struct Row {
        const char* what;
        std::vector<std::string> parts;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        { "parts that fit share a line", { "Could not save x:", "reason" }, { "Could not save x: reason" } },
        { "exactly the width", { width }, { width } },
        { "empty parts leave no line", { "", "one", "" }, { "one" } },
        { "nothing", {}, {} },
        { "parts too long together start lines", { "first part of twenty", width },
            { "first part of twenty", width } },
        { "a long part breaks at its last space that fits",
            { "the server that took the connection may not be the lobby" },
            { "the server that took the connection may not be", "the lobby" } },
        { "a word too long breaks after its last slash that fits",
            { "/folder/" + std::string(40, 'w') + "/file.dat" },
            { "/folder/", std::string(40, 'w') + "/", "file.dat" } },
        { "a word with no break point is cut where the line is full", { width + "xyz" }, { width, "xyz" } },
        { "a double-byte character is never cut", { beforeWide + wide + "b" }, { beforeWide, wide + "b" } },
        { "spaces at a break are dropped", { width + "   next" }, { width, "next" } },
        { "a long part's leading spaces start no line", { "   " + width }, { width } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Missing parts are empty ones, which leave no line.
        std::array<std::string, 3> parts;
        std::copy(row.parts.begin(), row.parts.end(), parts.begin());
        EXPECT_EQ(plat::LogLinesOf({ parts[0], parts[1], parts[2] }), row.lines);
    }
}

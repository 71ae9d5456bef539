#include "app/Wildcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(MatchWildcard, Table)
{
    const struct {
        const char* text;
        const char* pattern;
        int32_t expected;
    } cases[] = {
        {"ABC", "", 1},      {"", "", 1},         {"ABC", "A*", 1},     {"ABC", "*C", 1},
        {"ABCBC", "*BC", 0}, // the first BC is taken and does not end the text
        {"ABC", "A?C", 1},   {"AB", "AB?", 0},    {"ABC", "ABC", 1},    {"ABCD", "ABC", 0},
        {"AB", "ABC", 0},    {"EXTRA", "EXT*", 1}, {"EX", "EXT*", 0},   {"xabc", "*abc", 1},
        {"abcx", "*abc", 0}, {"", "*", 1},        {"", "?", 0},         {"ABC", "**", 1},
        {"ABC", "A**C", 1},  {"ABC", "*B*", 1},   {"ABC", "*D*", 0},    {"AXBXC", "A*B*C", 1},
        {"abc", "ABC", 0},   {"A?C", "A?C", 1},   {"ABC", "?*", 1},     {"A", "*?", 1},
        {"ABC", "*?", 0}, // '?' takes the first character, which does not end the text
        {"ABCC", "*C", 0},   {"ABC", "B*", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.expected) << "'" << c.text << "' vs '" << c.pattern << "'";
}

TEST(MatchWildcard, NeverReadsPastTheText)
{
    // Texts in buffers of exact size: the sanitizer build reports any read beyond them.
    for (const char* source : {"AB", "A", ""}) {
        const size_t size = std::strlen(source) + 1;
        std::unique_ptr<char[]> text(new char[size]);
        std::memcpy(text.get(), source, size);
        EXPECT_EQ(MatchWildcard(text.get(), "A??"), 0);
        EXPECT_EQ(MatchWildcard(text.get(), "*BCD"), 0);
        EXPECT_EQ(MatchWildcard(text.get(), "*?*?*?"), 0);
    }
}

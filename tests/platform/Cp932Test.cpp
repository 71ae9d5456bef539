#include "platform/Cp932.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// An exact-size heap copy, so the sanitizer build reports any read past the terminator.
std::unique_ptr<char[]> HeapText(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

} // namespace

TEST(Cp932, ConversionBothWays)
{
    const struct {
        const char* cp932;
        const char* utf8;
        const char* back; // what the UTF-8 converts back to
    } cases[] = {
        {"abc", "abc", "abc"},
        {"\x82\xA0", "\xE3\x81\x82", "\x82\xA0"},          // hiragana a
        {"\x83\x41", "\xE3\x82\xA2", "\x83\x41"},          // katakana a
        {"\xB1", "\xEF\xBD\xB1", "\xB1"},                  // half-width katakana a
        {"\x81\x60", "\xEF\xBD\x9E", "\x81\x60"},          // wave dash: iconv gives the full-width tilde
        {"\xED\x40", "\xE7\xBA\x8A", "\xFA\x5C"},          // NEC-selected row: comes back as the IBM code
        {"\x87\x40", "\xE2\x91\xA0", "\x87\x40"},          // circled digit one
        {"x\x82\xA0y", "x\xE3\x81\x82y", "x\x82\xA0y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(plat::FromUtf8(c.utf8), c.back);
    }
    // The wave dash proper maps to the same code.
    EXPECT_EQ(plat::FromUtf8("\xE3\x80\x9C"), "\x81\x60");

    // What cannot be converted becomes '?', one per character.
    EXPECT_EQ(plat::ToUtf8("a\x82"), "a?");                // lone lead byte at the end
    EXPECT_EQ(plat::ToUtf8("\x82 a\x82\nb"), "? a?\nb");    // a lead byte does not swallow a space or line break
    EXPECT_EQ(plat::ToUtf8("\x85\x40x"), "?x");            // an unassigned code is one character
    EXPECT_EQ(plat::FromUtf8("a\xFF" "b"), "a?b");         // invalid UTF-8
    EXPECT_EQ(plat::FromUtf8("\xF0\x9F\x98\x80!"), "?!");  // no counterpart in code page 932
}

TEST(Cp932, LoneLeadByteAtTheEndIsWalkedSafely)
{
    auto text = HeapText("a\x82\xA0" "b\x82");
    const char* p = text.get();
    int steps = 0;
    while (*p != '\0') {
        p = plat::NextChar(p);
        ++steps;
    }
    EXPECT_EQ(steps, 4); // a, the double-byte character, b, the lone lead byte
    EXPECT_EQ(p, text.get() + 5);
    EXPECT_EQ(plat::NextChar(p), p);

    EXPECT_EQ(plat::FindSubstring(text.get(), "b\x82"), text.get() + 3);
    EXPECT_EQ(plat::FindSubstring(text.get(), "\x82\xA0"), text.get() + 1);
    EXPECT_EQ(plat::FindSubstring(text.get(), "b\x82\x40"), nullptr);
    EXPECT_EQ(plat::FindSubstring(text.get(), ""), text.get());

    auto lone = HeapText("\x82");
    EXPECT_EQ(plat::NextChar(lone.get()), lone.get() + 1);
    EXPECT_EQ(plat::FindSubstring(lone.get(), "x"), nullptr);
}

TEST(Cp932, MatchesOnlyOnCharacterBoundaries)
{
    // 0x83 0x41 is katakana a; its trail byte is the letter A.
    auto text = HeapText("\x83\x41" "A");
    EXPECT_EQ(plat::FindSubstring(text.get(), "A"), text.get() + 2);
    auto only = HeapText("\x83\x41");
    EXPECT_EQ(plat::FindSubstring(only.get(), "A"), nullptr);

    EXPECT_EQ(plat::CharLength("\x82\xA0", 2), 2u);
    EXPECT_EQ(plat::CharLength("\x82", 1), 1u);
    EXPECT_EQ(plat::CharLength("a", 0), 0u);
    EXPECT_EQ(plat::FitOnCharBoundary("\x82\xA0\x82\xA2", 3), 2u);
    EXPECT_EQ(plat::FitOnCharBoundary("a\x82\xA0", 2), 1u);
    EXPECT_EQ(plat::FitOnCharBoundary("ab", 5), 2u);
}

/*
 * Checks CTokenizer, which splits a writable string in place at any character from a delimiter set
 * and hands out pointers into that string, one token per call to Next.
 */
#include "app/Tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the tokenizer over an exact-size heap copy of `text` and collects the tokens.
std::vector<std::string> Tokens(const char* text, const char* delimiters, int32_t* length = nullptr)
{
    // The exact-size copy puts any read past the terminator outside the allocation, and each token
    // pointer is also checked to lie inside it.
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> data(new char[size]);
    std::memcpy(data.get(), text, size);
    CTokenizer tokenizer;
    const int32_t n = tokenizer.Init(data.get(), delimiters);
    if (length)
        *length = n;
    std::vector<std::string> tokens;
    while (const char* token = tokenizer.Next()) {
        EXPECT_GE(token, data.get());
        EXPECT_LT(token, data.get() + size);
        tokens.push_back(token);
        // Caps the loop, so a tokenizer that never returns null fails the test instead of hanging.
        if (tokens.size() > 100)
            break;
    }
    // Once at the end it stays there.
    EXPECT_EQ(tokenizer.Next(), nullptr);
    return tokens;
}

using V = std::vector<std::string>;

} // namespace

TEST(CTokenizer, SplitsOnAnyDelimiter)
{
    int32_t length = 0;
    EXPECT_EQ(Tokens("a,,b,", ",", &length), (V{"a", "b"}));
    // Init returns the text's length, 5 for "a,,b,", not the number of tokens.
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Tokens("ab", ","), (V{"ab"}));   // a token that runs to the end is still returned
    EXPECT_EQ(Tokens(",,x", ","), (V{"x"}));
    EXPECT_EQ(Tokens("", ","), V{});
    EXPECT_EQ(Tokens(",,,", ","), V{});
    EXPECT_EQ(Tokens("one two\tthree", " \t"), (V{"one", "two", "three"}));
    // With an empty delimiter set, the whole text comes back as one token.
    EXPECT_EQ(Tokens("a b", ""), (V{"a b"}));
}

TEST(CTokenizer, OverwritesDelimitersInPlace)
{
    char data[] = "k=v;x";
    CTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Init(data, "=;"), 5);
    // Each delimiter is overwritten with '\0', and that is what ends each returned token.
    EXPECT_EQ(std::memcmp(data, "k\0v\0x", 6), 0);
    EXPECT_EQ(tokenizer.IsDelimiter('='), 1);
    EXPECT_EQ(tokenizer.IsDelimiter(';'), 1);
    EXPECT_EQ(tokenizer.IsDelimiter('k'), 0);
    // The terminator is not counted as a delimiter, even though every token ends on one.
    EXPECT_EQ(tokenizer.IsDelimiter('\0'), 0);
}

TEST(CTokenizer, NextBeforeInitGivesNothing)
{
    CTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Next(), nullptr);
}

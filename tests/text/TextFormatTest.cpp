// Checks the text table source against the list of format texts: the program formats these texts
// with fixed arguments, so a conversion too many, too few or of the wrong type would read garbage.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "support/BuildPaths.h"

namespace {

const std::string kTextDir = std::string(SourceDir()) + "/data-src/text/";

struct NumberedLine {
    int number = -1;
    std::string text;
    int lineNo = 0;
};

// Reads NUMBER<TAB>TEXT lines, skipping comments and empty lines; malformed lines are reported.
std::vector<NumberedLine> ReadNumbered(const std::string& path) {
    std::vector<NumberedLine> out;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        const std::string num = line.substr(0, tab);
        if (tab == std::string::npos || num.empty() ||
            num.find_first_not_of("0123456789") != std::string::npos || num.size() > 6) {
            ADD_FAILURE() << path << ":" << lineNo << ": not NUMBER<TAB>TEXT";
            continue;
        }
        out.push_back({std::stoi(num), line.substr(tab + 1), lineNo});
    }
    return out;
}

// Undoes the \n, \t and \\ escapes of texts.txt; any other escape is a data error.
std::string Unescape(const std::string& s, int lineNo) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (next == 'n') out += '\n';
        else if (next == 't') out += '\t';
        else if (next == '\\') out += '\\';
        else ADD_FAILURE() << "texts.txt:" << lineNo << ": unknown escape";
        ++i;
    }
    return out;
}

// The conversion letters of a printf format in order ("%%" is none). Flags, width, precision and
// the length modifiers h, hh, l, ll are skipped. A malformed or unknown conversion yields "?".
std::string Conversions(const std::string& format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string("-+ #0").find(format[i]) != std::string::npos) ++i;
        while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l')) ++i;
        const char c = i < format.size() ? format[i] : '\0';
        if (!out.empty()) out += ' ';
        out += std::string("diouxXcsfeEgGp").find(c) != std::string::npos && c != '\0' ? c : '?';
    }
    return out;
}

std::map<int, std::string> LoadTexts() {
    std::map<int, std::string> texts;
    for (const NumberedLine& l : ReadNumbered(kTextDir + "texts.txt")) texts[l.number] = Unescape(l.text, l.lineNo);
    return texts;
}

TEST(TextFormatTest, ConversionParserSkipsFlagsWidthPrecisionAndLength) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", ""},          {"100%% done", ""},         {"%d/%d", "d d"},
        {"%-04.2ld%s", "d s"},  {"%lld%hhu%%%3s", "d u s"}, {"%02d:%02d:%02d", "d d d"},
        {"ends with %", "?"},   {"%y", "?"},
    };
    for (const auto& [format, expected] : cases) EXPECT_EQ(Conversions(format), expected) << format;
}

TEST(TextFormatTest, NumbersAscendWithoutDuplicates) {
    for (const char* file : {"texts.txt", "formats.txt"}) {
        int previous = -1;
        for (const NumberedLine& l : ReadNumbered(kTextDir + file)) {
            EXPECT_GT(l.number, previous) << file << ":" << l.lineNo;
            previous = l.number;
        }
    }
}

TEST(TextFormatTest, EveryTextConvertsToCodePage932) {
    for (const auto& [number, text] : LoadTexts()) {
        const std::string sjis = plat::FromUtf8(text);
        EXPECT_EQ(plat::ToUtf8(sjis), text) << "text " << number;
    }
}

// Every listed text exists and carries exactly the listed conversions; every other text carries none,
// so that a stray '%' cannot reach a formatter unnoticed.
TEST(TextFormatTest, FormatTextsHaveExactlyTheCallersConversions) {
    const std::map<int, std::string> texts = LoadTexts();
    ASSERT_FALSE(texts.empty());
    std::map<int, std::string> expected;
    for (const NumberedLine& l : ReadNumbered(kTextDir + "formats.txt")) {
        EXPECT_TRUE(texts.count(l.number)) << "formats.txt lists text " << l.number << " which does not exist";
        expected[l.number] = l.text == "-" ? "" : l.text;
    }
    ASSERT_FALSE(expected.empty());
    for (const auto& [number, text] : texts) {
        const auto it = expected.find(number);
        EXPECT_EQ(Conversions(text), it == expected.end() ? "" : it->second) << "text " << number << ": " << text;
    }
}

} // namespace

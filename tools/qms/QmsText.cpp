/*
 * Breaks the description text into numbered token lines and converts single tokens to and from
 * numbers. SplitLines splits on newlines, skips spaces, tabs and carriage returns, ends a line at
 * ';', reads double-quoted tokens with backslash escapes and marks each token as quoted or bare.
 * QuoteToken and FormatF32 produce text that SplitLines, ParseU32 and ParseF32 read back
 * unchanged.
 */
#include "qms/QmsText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qms {

std::vector<Line> SplitLines(const std::string& text, std::string& error)
{
    std::vector<Line> lines;
    int number = 0;
    size_t pos = 0;
    // Runs once more than there are newlines, so text ending in a newline gives a last empty line,
    // which is dropped below; the break once the end of text is reached stops the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        Line line;
        line.number = number;
        size_t i = 0;
        while (i < raw.size()) {
            char c = raw[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == ';') {
                break;
            } else if (c == '"') {
                std::string tok;
                ++i;
                while (i < raw.size() && raw[i] != '"') {
                    // A backslash takes the next character as is, so a quoted a\"b reads as a"b; a
                    // backslash last on the line is kept and the quote then counts as
                    // unterminated.
                    if (raw[i] == '\\' && i + 1 < raw.size())
                        ++i;
                    tok += raw[i++];
                }
                if (i >= raw.size()) {
                    error = "line " + std::to_string(number) + ": unterminated quote";
                    return {};
                }
                ++i;
                line.tokens.push_back(tok);
                line.quoted.push_back(true);
            } else {
                size_t start = i;
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r' && raw[i] != ';')
                    ++i;
                line.tokens.push_back(raw.substr(start, i - start));
                line.quoted.push_back(false);
            }
        }
        // Lines with no tokens are dropped, but their numbers still count, so line numbers in
        // errors match the text.
        if (!line.tokens.empty())
            lines.push_back(line);
        if (end == text.size())
            break;
    }
    return lines;
}

bool ParseU32(const std::string& token, uint32_t& out)
{
    if (token.empty())
        return false;
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    bool negative = s[0] == '-';
    if (negative) {
        // Base 0 lets strtoll and strtoull read 0x hex and leading-zero octal; negatives down to
        // INT32_MIN are stored in two's complement, so -1 becomes 0xFFFFFFFF.
        long long v = std::strtoll(s, &end, 0);
        if (*end || errno || v < INT32_MIN)
            return false;
        out = uint32_t(int32_t(v));
        return true;
    }
    unsigned long long v = std::strtoull(s, &end, 0);
    if (*end || errno || v > UINT32_MAX)
        return false;
    out = uint32_t(v);
    return true;
}

bool ParseF32(const std::string& token, float& out)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(token.c_str(), &end);
    return *end == 0;
}

std::string QuoteToken(const std::string& token)
{
    // Empty tokens, '-' and tokens starting with '@' or a quote are quoted, because bare they
    // would read as nothing, a null reference, a number or a quoted string.
    bool plain = !token.empty() && token != "-" && token[0] != '@' && token[0] != '"';
    for (char c : token)
        if (c == ' ' || c == '\t' || c == ';' || c == '"' || c == '\\' || uint8_t(c) < 0x20)
            plain = false;
    if (plain)
        return token;
    std::string q = "\"";
    for (char c : token) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string FormatF32(float v)
{
    char buf[48];
    // Nine significant digits are enough to bring any float back to the same value through strtof.
    std::snprintf(buf, sizeof(buf), "%.9g", double(v));
    return buf;
}

} // namespace qms

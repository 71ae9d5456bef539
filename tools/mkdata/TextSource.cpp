/*
 * Reads and writes the text-table source format and converts between UTF-8 and code page 932.
 * ParseTextSource walks the source one line at a time, undoes escapes with Unescape, converts each
 * text with ConvertToCp932, and stores it at its number. FormatTextSource goes the other way: it
 * converts back to UTF-8 and re-escapes, so its output parses back to the same table. A conversion
 * counts as lossy when it produces more '?' than the input already held.
 */
#include "TextSource.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

bool ConvertToCp932(const std::string& utf8, std::string& cp932)
{
    // The converter puts '?' where a character has no counterpart: more '?' out than in means loss.
    cp932 = plat::FromUtf8(utf8);
    // '?' characters already in the input appear on both sides, so they do not count as loss. For
    // example, "a?" converts to "a?" and passes.
    return std::count(cp932.begin(), cp932.end(), '?') == std::count(utf8.begin(), utf8.end(), '?');
}

namespace {

bool Unescape(const std::string& text, std::string& out, std::string& reason)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) {
            reason = "a backslash ends the text (write \\\\ for one backslash)";
            return false;
        }
        char e = text[++i];
        if (e == 'n')
            out.push_back('\n');
        else if (e == 't')
            out.push_back('\t');
        else if (e == '\\')
            out.push_back('\\');
        else {
            reason = std::string("unknown escape \\") + e;
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseTextSource(const std::string& utf8Source, const std::string& fileName,
    std::vector<std::string>& cp932Texts, std::string& error)
{
    cp932Texts.clear();
    // Starting at -1 lets the first number be 0 and still pass the strictly-ascending check.
    long last = -1;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < utf8Source.size()) {
        size_t end = utf8Source.find('\n', at);
        if (end == std::string::npos)
            end = utf8Source.size();
        std::string line = utf8Source.substr(at, end - at);
        // After the last line, end + 1 reaches at least the string's size, so the loop stops. A
        // file without a final line feed still has its last line read.
        at = end + 1;
        ++lineNumber;
        // Dropping a trailing CR lets files with CRLF line endings parse the same as files with
        // LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The lambda captures lineNumber by reference, so an error reports the 1-based line
        // currently being read.
        auto fail = [&](const std::string& reason) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return fail("expected NUMBER<TAB>TEXT");
        std::string number = line.substr(0, tab);
        // Allowing at most six digits keeps n at 999999 or below. That fits strtol, and the resize
        // below stays bounded.
        if (number.empty() || number.size() > 6 || !std::all_of(number.begin(), number.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            return fail("the number \"" + number + "\" is not a decimal number below 1000000");
        long n = std::strtol(number.c_str(), nullptr, 10);
        if (n <= last)
            return fail(
                "number " + number + " does not follow " + std::to_string(last) + " (numbers must ascend)");
        std::string text, reason;
        if (!Unescape(line.substr(tab + 1), text, reason))
            return fail(reason);
        std::string converted;
        if (!ConvertToCp932(text, converted))
            return fail("text " + number + " has a character without a code page 932 form");
        // Numbers ascend, so this resize only ever grows the table. Skipped numbers stay empty
        // strings. For example, the numbers 0 and 2 give three entries, with entry 1 empty.
        cp932Texts.resize(static_cast<size_t>(n) + 1);
        cp932Texts[static_cast<size_t>(n)] = std::move(converted);
        last = n;
    }
    return true;
}

std::string FormatTextSource(const std::vector<std::string>& cp932Texts)
{
    std::string out;
    for (size_t i = 0; i < cp932Texts.size(); ++i) {
        // Empty entries are left out, except the last one, which keeps the table's count.
        if (cp932Texts[i].empty() && i + 1 != cp932Texts.size())
            continue;
        out += std::to_string(i);
        out.push_back('\t');
        for (char c : plat::ToUtf8(cp932Texts[i])) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\\')
                out += "\\\\";
            else
                out.push_back(c);
        }
        out.push_back('\n');
    }
    return out;
}

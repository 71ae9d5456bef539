/*
 * Reads the authored CSV record files into rows that keep their file name and physical line
 * number, and turns field text into checked values for the generators. The values are integers and
 * hex in a range, floats, space-separated integer lists, code page 932 strings with a byte limit,
 * and rows reordered by id. Every failed check goes through Fail, which prints the file and line
 * and exits, so callers never receive a bad value. FloatText turns a float into C++ source text.
 */
#include "Source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Cp932.h"

namespace gamerecords {

void Fail(const std::string& file, int line, const std::string& what)
{
    std::fprintf(stderr, "gamerecords: %s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

void Fail(const Row& row, const std::string& what) { Fail(row.file, row.line, what); }

namespace {

// Quote characters are dropped, not kept: they only switch commas between separator and text, so
// a,"b,c" gives the two fields a and b,c. An odd number of quotes on a line is fatal.
std::vector<std::string> SplitFields(const std::string& file, int number, const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else
            field += c;
    }
    if (quoted)
        Fail(file, number, "unterminated quote");
    fields.push_back(field);
    return fields;
}

} // namespace

std::vector<Row> ReadRows(const std::string& dir, const std::string& name, size_t fields)
{
    const std::string path = dir + "/" + name;
    // Opened in binary, so a CRLF file leaves '\r' at the end of each line, which is stripped
    // below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(name, 0, "cannot open " + path);
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // The counter advances for every physical line, skipped ones included, so reported numbers
        // match the file as an editor shows it.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        Row row{name, number, SplitFields(name, number, line)};
        if (row.fields.size() != fields)
            Fail(row, std::to_string(fields) + " fields expected, found " + std::to_string(row.fields.size()));
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

long Parse(const Row& row, const std::string& text, int base, long min, long max)
{
    long v = 0;
    try {
        size_t used = 0;
        // std::stol throws when there are no digits or on overflow. Text with trailing characters
        // such as "12x" stops at used = 2, and throw 0 turns that into the same failure. Leading
        // spaces are accepted, and in base 16 so is an optional 0x prefix.
        v = std::stol(text, &used, base);
        if (used != text.size())
            throw 0;
    } catch (...) {
        Fail(row, "not a number: '" + text + "'");
    }
    // Reached only after a successful parse, since Fail never returns; both bounds are inclusive.
    if (v < min || v > max)
        Fail(row, "'" + text + "' outside " + std::to_string(min) + ".." + std::to_string(max));
    return v;
}

} // namespace

long ToInt(const Row& row, const std::string& text, long min, long max) { return Parse(row, text, 10, min, max); }
long ToHex(const Row& row, const std::string& text, long min, long max) { return Parse(row, text, 16, min, max); }

float ToFloat(const Row& row, const std::string& text)
{
    try {
        size_t used = 0;
        float v = std::stof(text, &used);
        if (used != text.size())
            throw 0;
        return v;
    } catch (...) {
        Fail(row, "not a number: '" + text + "'");
    }
}


std::vector<long> ToInts(const Row& row, const std::string& text, long min, long max)
{
    std::vector<long> out;
    for (const auto& s : SplitSpaces(text))
        out.push_back(ToInt(row, s, min, max));
    return out;
}

std::string ToCp932(const Row& row, const std::string& utf8, size_t maxBytes, const char* what)
{
    // The converter puts '?' where a character has no counterpart: more '?' out than in means loss.
    std::string out = plat::FromUtf8(utf8);
    if (std::count(out.begin(), out.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
        Fail(row, std::string(what) + " '" + utf8 + "' has no code page 932 form");
    // The limit applies to the converted bytes, so each double-byte character counts as two.
    if (out.size() > maxBytes)
        Fail(row, std::string(what) + " '" + utf8 + "' is longer than " + std::to_string(maxBytes) + " bytes");
    return out;
}

std::vector<Row> InIdOrder(const std::vector<Row>& rows, int32_t count, const std::string& file)
{
    std::map<long, const Row*> byId;
    for (const Row& r : rows) {
        // Ids outside 0..count-1 fail here, so the map holds only ids that the loop below looks
        // for.
        long id = ToInt(r, r.fields[0], 0, count - 1);
        auto [it, added] = byId.emplace(id, &r);
        if (!added)
            Fail(r, "id " + std::to_string(id) + " given twice (first on line " + std::to_string(it->second->line) + ")");
    }
    std::vector<Row> out;
    for (long id = 0; id < count; ++id) {
        auto it = byId.find(id);
        if (it == byId.end()) {
            // Point at the row that follows the gap, or the file's last row.
            auto next = byId.upper_bound(id);
            // For ids 0, 1 and 3 with count 4, id 2 is reported at id 3's line; for ids 0..2 of 4,
            // id 3 is reported at the file's last row.
            int line = next != byId.end() ? next->second->line : (rows.empty() ? 0 : rows.back().line);
            Fail(file, line, "id " + std::to_string(id) + " missing");
        }
        out.push_back(*it->second);
    }
    return out;
}


std::string FloatText(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    std::string s = buf;
    // Nine significant digits give back the same float. A result such as "2" gets ".0", so 2.0f
    // becomes "2.0f" instead of "2f", while "1e+10" is kept as it is.
    if (s.find_first_of(".en") == std::string::npos)
        s += ".0";
    return s + "f";
}

} // namespace gamerecords

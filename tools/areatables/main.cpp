// areatables <data-src/area folder> <output .cpp>: reads the authored area tables (UTF-8 CSV),
// checks them against the shapes the program relies on, and writes them as C++ tables. Word texts
// are converted to code page 932, the program's text encoding. The output is byte-for-byte the same
// for the same input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "area/WorldSettings.h"
#include "common/CppSource.h"
#include "platform/Cp932.h"

namespace {

using gen::Literal;
using gen::SplitSpaces;

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what)
{
    std::fprintf(stderr, "areatables: %s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

struct Row {
    int line;
    std::vector<std::string> fields;
};

// Comma-separated fields; a field in double quotes keeps its commas and spaces.
std::vector<Row> ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(path, 0, "cannot open");
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        Row row{number, {}};
        std::string field;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                row.fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (quoted)
            Fail(path, number, "unterminated quote");
        row.fields.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

long ToInt(const std::string& file, int line, const std::string& text)
{
    try {
        size_t used = 0;
        long v = std::stol(text, &used);
        if (used != text.size())
            throw 0;
        return v;
    } catch (...) {
        Fail(file, line, "not a number: '" + text + "'");
    }
}



void EmitWords(const std::string& dir, std::ostream& out)
{
    std::string file = dir + "/words.csv";
    auto rows = ReadCsv(file);
    if (rows.size() != 24)
        Fail(file, 0, "24 built-in words expected");
    std::set<std::string> seen;
    int perList[4] = {};
    out << "const WordText kBuiltInWordTexts[24] = {\n";
    for (auto& r : rows) {
        if (r.fields.size() != 3)
            Fail(file, r.line, "list,id,text expected");
        long list = ToInt(file, r.line, r.fields[0]);
        long id = ToInt(file, r.line, r.fields[1]);
        if (list < 1 || list > 3 || id < 0 || id > 899)
            Fail(file, r.line, "list 1-3 and id 0-899 expected");
        if (r.fields[2].empty() || !seen.insert(r.fields[2]).second)
            Fail(file, r.line, "word texts must be distinct and not empty");
        ++perList[list];
        std::string cp932 = plat::FromUtf8(r.fields[2]);
        if (cp932.size() > 255)
            Fail(file, r.line, "text too long");
        out << "    {" << list << ", " << id << ", " << Literal(cp932) << "},\n";
    }
    if (perList[1] != 8 || perList[2] != 8 || perList[3] != 8)
        Fail(file, 0, "8 words per list expected");
    out << "};\n\n";
}

void EmitEnemyLevels(const std::string& dir, std::ostream& out)
{
    std::string file = dir + "/enemy_levels.csv";
    auto rows = ReadCsv(file);
    std::vector<std::vector<long>> tables(7);
    for (auto& r : rows) {
        if (r.fields.size() != 4)
            Fail(file, r.line, "kind,first,last,ids expected");
        long kind = ToInt(file, r.line, r.fields[0]);
        long first = ToInt(file, r.line, r.fields[1]);
        long last = ToInt(file, r.line, r.fields[2]);
        if (kind < 0 || kind > 6)
            Fail(file, r.line, "kind 0-6 expected");
        auto& t = tables[kind];
        if (first != static_cast<long>(t.size()) || last < first || last > 649)
            Fail(file, r.line, "bands must follow each other from 0 to 649");
        std::vector<long> ids;
        for (auto& s : SplitSpaces(r.fields[3])) {
            long id = ToInt(file, r.line, s);
            if (id < 1 || id > (kind == 6 ? 305 : 303))
                Fail(file, r.line, "enemy id outside the kind's range");
            ids.push_back(id);
        }
        if (ids.empty())
            Fail(file, r.line, "a band needs enemy ids");
        for (long i = first; i <= last; ++i)
            t.push_back(ids[(i - first) % ids.size()]);
    }
    out << "const int32_t kBuiltInEnemyLevels[7][650] = {\n";
    for (int k = 0; k < 7; ++k) {
        if (tables[k].size() != 650)
            Fail(file, 0, "kind " + std::to_string(k) + " does not cover 650 entries");
        out << "    {";
        for (size_t i = 0; i < 650; ++i)
            out << (i % 20 == 0 ? "\n        " : " ") << tables[k][i] << ",";
        out << "\n    },\n";
    }
    out << "};\n\n";
}

void EmitSkillSteps(const std::string& dir, std::ostream& out)
{
    std::string file = dir + "/skill_steps.csv";
    auto rows = ReadCsv(file);
    if (rows.size() != 36)
        Fail(file, 0, "36 skills expected");
    std::ostringstream steps, first, count, length;
    int total = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        auto& r = rows[k];
        if (r.fields.size() != 3)
            Fail(file, r.line, "skill,length,steps expected");
        if (ToInt(file, r.line, r.fields[0]) != 304 + static_cast<long>(k))
            Fail(file, r.line, "skills 304-339 in order expected");
        long len = ToInt(file, r.line, r.fields[1]);
        if (len < 47 || len > 480)
            Fail(file, r.line, "length 47-480 expected");
        auto items = SplitSpaces(r.fields[2]);
        if (items.size() < 3 || items.size() > 5)
            Fail(file, r.line, "3 to 5 steps expected");
        first << total << ", ";
        count << items.size() << ", ";
        length << len << ", ";
        for (auto& item : items) {
            std::vector<long> v;
            std::string part;
            std::istringstream in(item);
            while (std::getline(in, part, ':'))
                v.push_back(ToInt(file, r.line, part));
            if (v.size() != 4)
                Fail(file, r.line, "kind:index:value:offset expected");
            if (v[0] != 2 && (v[0] < 12 || v[0] > 15))
                Fail(file, r.line, "step kind 2 or 12-15 expected");
            if (v[1] < 2 || v[1] > 7 || v[2] < 0 || v[2] > 65535 || v[3] < -32768 || v[3] > 32767)
                Fail(file, r.line, "index 2-7, value u16 and offset i16 expected");
            steps << "    {" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << "},\n";
            ++total;
        }
    }
    out << "const SkillStep kSkillSteps[] = {\n" << steps.str() << "};\n";
    out << "const uint16_t kSkillStepFirst[36] = {" << first.str() << "};\n";
    out << "const uint16_t kSkillStepCount[36] = {" << count.str() << "};\n";
    out << "const uint16_t kSkillLength[36] = {" << length.str() << "};\n\n";
}

// Number of definitions per object type slot (0, 1, 2, 3, 4, 7) and world type.
int ExpectedDefs(int slot, int worldType)
{
    switch (slot) {
    case 0: return 1;
    case 1: return 2;
    case 2: return worldType == kFieldDesert ? 4 : worldType == kFieldCanyon ? 9 : 7;
    case 3: return worldType == kFieldDesert ? 6 : 3;
    case 4: return worldType == kFieldRuins ? 5 : worldType == kFieldCanyon ? 2 : 3;
    default:
        switch (worldType) {
        case kFieldForest: case kFieldMarsh: case kFieldCanyon: case kFieldCoast: case kFieldWasteland: return 1;
        default: return 2;
        }
    }
}

void EmitFieldObjects(const std::string& dir, std::ostream& out)
{
    std::string file = dir + "/field_objects.csv";
    auto rows = ReadCsv(file);
    std::map<std::pair<int, int>, std::vector<std::string>> lists;
    for (auto& r : rows) {
        if (r.fields.size() != 10)
            Fail(file, r.line, "10 fields expected");
        long wt = ToInt(file, r.line, r.fields[0]);
        long ot = ToInt(file, r.line, r.fields[1]);
        long index = ToInt(file, r.line, r.fields[2]);
        int slot = ot == 7 ? 5 : (ot >= 0 && ot <= 4 ? static_cast<int>(ot) : -1);
        if (!IsFieldType(static_cast<int32_t>(wt)) || slot < 0)
            Fail(file, r.line, "world type 0-11 and object type 0-4 or 7 expected");
        auto& list = lists[{slot, static_cast<int>(wt)}];
        if (index != static_cast<long>(list.size()))
            Fail(file, r.line, "indices must count up from 0");
        long category = ToInt(file, r.line, r.fields[5]);
        long sx = ToInt(file, r.line, r.fields[6]);
        long sz = ToInt(file, r.line, r.fields[7]);
        long value = ToInt(file, r.line, r.fields[8]);
        long flags = ToInt(file, r.line, r.fields[9]);
        if (category < 0 || category > 3 || value < 0 || value > 2 || (flags & ~14L) != 0)
            Fail(file, r.line, "category 0-3, value 0-2 and flags of 2, 4, 8 expected");
        if (sx < 1 || sx > 3 || sz < 1 || sz > 3 || r.fields[4].empty())
            Fail(file, r.line, "a model name and an extent of 1-3 cells expected");
        std::ostringstream rec;
        rec << "{" << Literal(r.fields[3]) << ", " << Literal(r.fields[4]) << ", " << category << ", " << sx << ", "
            << sz << ", " << value << ", " << flags << "}";
        list.push_back(rec.str());
    }
    int total = 0;
    for (int slot = 0; slot < 6; ++slot)
        for (int wt = 0; wt < kFieldTypeCount; ++wt) {
            auto& list = lists[{slot, wt}];
            if (static_cast<int>(list.size()) != ExpectedDefs(slot, wt))
                Fail(file, 0, "slot " + std::to_string(slot) + " world type " + std::to_string(wt) +
                                  ": wrong number of definitions");
            out << "const FieldObjectDef kDefs" << slot << "_" << wt << "[] = {\n";
            for (auto& rec : list)
                out << "    " << rec << ",\n";
            out << "};\n";
            total += static_cast<int>(list.size());
        }
    if (total != 214)
        Fail(file, 0, "214 definitions expected");
    out << "\nconst FieldObjectDefList kFieldObjectDefs[6][" << kFieldTypeCount << "] = {\n";
    for (int slot = 0; slot < 6; ++slot) {
        out << "    {";
        for (int wt = 0; wt < kFieldTypeCount; ++wt)
            out << "{kDefs" << slot << "_" << wt << ", " << ExpectedDefs(slot, wt) << "}, ";
        out << "},\n";
    }
    out << "};\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: areatables <data-src/area> <output.cpp>\n");
        return 2;
    }
    std::string dir = argv[1];
    std::ostringstream out;
    out << "// Generated by tools/areatables from data-src/area. Do not edit.\n"
        << "#include \"area/AreaTables.h\"\n\nnamespace areatables {\n\n";
    EmitWords(dir, out);
    EmitEnemyLevels(dir, out);
    EmitSkillSteps(dir, out);
    EmitFieldObjects(dir, out);
    out << "} // namespace areatables\n";
    std::string text = out.str();
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
        std::fprintf(stderr, "areatables: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

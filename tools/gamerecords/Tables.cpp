// The level-indexed item tables of kinds 0-2, the conversion lists, the object types and the
// growth tables.
#include <map>
#include <ostream>

#include "Catalogue.h"

namespace gamerecords {

namespace {

// Every level table covers levels 0..649, with one entry per level.
constexpr int kLevels = 650;

// Writes the values as a braced initializer, twelve per line, each with a u suffix and a trailing
// comma; 650 values take 55 lines.
void EmitTable(std::ostream& out, const std::vector<uint32_t>& t)
{
    out << "{";
    for (size_t i = 0; i < t.size(); ++i)
        out << (i % 12 == 0 ? "\n        " : " ") << t[i] << "u,";
    out << "\n    }";
}

// Kind 2 holds category 12 items only; kinds 0 and 1 any item.
void CheckKindItem(const Row& r, long kind, uint32_t item)
{
    // The category is taken from the value's bits above the low 16.
    if (kind == 2 && (item >> 16) != 12)
        Fail(r, "kind 2 tables hold category 12 items");
}

// Reads ten conversion lists, one row per category 0..9 with its entries as space-separated
// integers. It writes them as kConversion0..9 plus a pointer table and a count table. Each entry
// must lie below that category's kFixedItemCounts; category 2 needs 74 entries and the rest need
// 56.
void EmitConversion(const std::string& dir, std::ostream& out)
{
    std::vector<std::vector<long>> lists(10);
    for (const Row& r : ReadRows(dir, "conversion.csv", 2)) {
        const long c = ToInt(r, r.fields[0], 0, 9);
        // An empty list means the category has not been read yet. Accepted lists always hold 56 or
        // 74 entries, so this check catches a repeated category.
        if (!lists[static_cast<size_t>(c)].empty())
            Fail(r, "category " + std::to_string(c) + " given twice");
        auto list = ToInts(r, r.fields[1], 0, kFixedItemCounts[c] - 1);
        if (list.size() != (c == 2 ? 74u : 56u))
            Fail(r, c == 2 ? "74 entries expected" : "56 entries expected");
        lists[static_cast<size_t>(c)] = list;
    }
    for (size_t c = 0; c < 10; ++c) {
        if (lists[c].empty())
            Fail("conversion.csv", 0, "category " + std::to_string(c) + " missing");
        out << "const int16_t kConversion" << c << "[] = {";
        for (long v : lists[c])
            out << v << ", ";
        out << "};\n";
    }
    out << "const int16_t* const kConversionLists[10] = {";
    for (int c = 0; c < 10; ++c)
        out << "kConversion" << c << ", ";
    out << "};\nconst int32_t kConversionCounts[10] = {";
    for (size_t c = 0; c < 10; ++c)
        out << lists[c].size() << ", ";
    out << "};\n\n";
}

} // namespace

void EmitLevelTables(const std::string& dir, std::ostream& out)
{
    // tables[kind][element]: kinds 0 and 1 per element, kind 2 one table.
    std::map<std::pair<long, long>, std::vector<uint32_t>> tables;
    // Each row is one band: kind, element, first and last level, and the items that fill it.
    for (const Row& r : ReadRows(dir, "level_items.csv", 5)) {
        const long kind = ToInt(r, r.fields[0], 0, 2);
        const long element = ToInt(r, r.fields[1], 0, kind == 2 ? 0 : 5);
        const long first = ToInt(r, r.fields[2], 0, kLevels - 1);
        // Passing first as the minimum makes a band whose last level comes before its first fail.
        const long last = ToInt(r, r.fields[3], first, kLevels - 1);
        auto& t = tables[{kind, element}];
        // Bands of one table must come in file order with no gaps: a band starting at 100 is
        // accepted only when the table already holds levels 0..99.
        if (first != static_cast<long>(t.size()))
            Fail(r, "bands must follow each other from 0 to 649");
        std::vector<uint32_t> items;
        for (const auto& text : SplitSpaces(r.fields[4])) {
            items.push_back(ParseItemId(r, text));
            CheckKindItem(r, kind, items.back());
        }
        if (items.empty())
            Fail(r, "a band needs items");
        // Items repeat in turn across the band: levels 10..14 with items A B give A B A B A.
        for (long i = first; i <= last; ++i)
            t.push_back(items[static_cast<size_t>(i - first) % items.size()]);
    }
    // Kinds 0 and 1 are written as [6][650] arrays with one braced table per element; kind 2 is
    // written as a single [650] table.
    for (long kind = 0; kind < 3; ++kind) {
        const long elements = kind == 2 ? 1 : 6;
        out << "const uint32_t kLevelItemsKind" << kind << (kind == 2 ? "" : "[6]") << "[650] = ";
        if (kind != 2)
            out << "{\n    ";
        for (long e = 0; e < elements; ++e) {
            // operator[] yields an empty table for an element with no rows, which then fails the
            // size check. A table cannot exceed 650 entries, because bands end at 649 and must
            // follow each other.
            const auto& t = tables[{kind, e}];
            if (t.size() != kLevels)
                Fail("level_items.csv", 0, "kind " + std::to_string(kind) + " element " + std::to_string(e) +
                                               " does not cover 650 levels");
            EmitTable(out, t);
            out << (kind == 2 ? "" : ",\n    ");
        }
        out << (kind == 2 ? ";\n" : "};\n");
    }
    out << "\n";
    EmitConversion(dir, out);
}

void EmitObjectTypes(const std::string& dir, std::ostream& out)
{
    // Rows come back in id order 0..45, so each array index equals the row's id.
    const auto rows = InIdOrder(ReadRows(dir, "object_types.csv", 9), 46, "object_types.csv");
    out << "const ObjectTypeRow kObjectTypes[46] = {\n";
    for (const Row& r : rows) {
        const long load = ToInt(r, r.fields[7], 0, 255);
        if (load != 12 && load != 15)
            Fail(r, "load kind 12 or 15 expected");
        // The output order differs from the file's. It is name, key, field 3 as hex, the id text
        // as written (already checked by InIdOrder), the two floats, a constant 1, effect code,
        // load kind and model file. Byte limits apply to the code page 932 form.
        out << "    {" << Literal(ToCp932(r, r.fields[1], 31, "name")) << ", "
            << Literal(ToCp932(r, r.fields[2], 31, "key")) << ", " << ToHex(r, r.fields[3], 0, 0x7FFFFFFF) << "u, "
            << r.fields[0] << ", " << FloatText(ToFloat(r, r.fields[4])) << ", " << FloatText(ToFloat(r, r.fields[5]))
            << ", 1, " << Literal(ToCp932(r, r.fields[6], 15, "effect code")) << ", " << load << ", "
            << Literal(ToCp932(r, r.fields[8], 31, "model file")) << "},\n";
    }
    out << "};\n\n";
}

void EmitGrowth(const std::string& dir, std::ostream& out)
{
    std::map<std::string, std::map<long, std::vector<long>>> tables;
    // For each table: the number of rows and the number of values per row; form is 6 by 10, growth
    // 12 by 12, temperament 5 by 12 and affinity 6 by 6.
    const std::map<std::string, std::pair<long, size_t>> shape = {
        {"form", {6, 10}}, {"growth", {12, 12}}, {"temperament", {5, 12}}, {"affinity", {6, 6}}};
    for (const Row& r : ReadRows(dir, "growth.csv", 3)) {
        auto s = shape.find(r.fields[0]);
        if (s == shape.end())
            Fail(r, "table form, growth, temperament or affinity expected");
        // Row numbers are range-checked here and duplicates are rejected below, so a row count
        // equal to the table's total means every row is present.
        const long row = ToInt(r, r.fields[1], 0, s->second.first - 1);
        auto values = ToInts(r, r.fields[2], -999, 999);
        if (values.size() != s->second.second)
            Fail(r, std::to_string(s->second.second) + " values expected");
        // The inner maps are ordered by row number, so tables are written in row order whatever
        // the order in the file.
        if (!tables[r.fields[0]].emplace(row, values).second)
            Fail(r, "row given twice");
    }
    for (const auto& [name, dims] : shape)
        if (static_cast<long>(tables[name].size()) != dims.first)
            Fail("growth.csv", 0, "table " + name + " needs " + std::to_string(dims.first) + " rows");
    // Growth rows are HP, SP and ten stats: the stats get braces of their own.
    auto rowsOf = [&](const std::string& name, const char* open, const char* close) {
        // For growth and temperament rows, a brace opens before the third value and closes after
        // the last, giving {hp, sp, {ten stats, }}.
        const bool growth = name == "growth" || name == "temperament";
        for (const auto& [row, values] : tables[name]) {
            out << "    " << open;
            for (size_t i = 0; i < values.size(); ++i)
                out << (growth && i == 2 ? "{" : "") << values[i] << ", ";
            out << (growth ? "}" : "") << close << "\n";
        }
    };
    // Form rows have no braces of their own: six rows of ten fill the flat 60-entry array.
    out << "const int16_t kFormTable[60] = {\n";
    rowsOf("form", "", "");
    out << "};\nconst GrowthRow kGrowthRows[12] = {\n";
    rowsOf("growth", "{", "},");
    out << "};\nconst GrowthRow kTemperamentRows[5] = {\n";
    rowsOf("temperament", "{", "},");
    out << "};\nconst int16_t kAffinityRows[6][6] = {\n";
    rowsOf("affinity", "{", "},");
    out << "};\n\n";
}

} // namespace gamerecords

namespace gamerecords {

void EmitCharacters(const std::string& dir, std::ostream& out)
{
    // 21 rows in id order, ten fields each.
    const auto rows = InIdOrder(ReadRows(dir, "characters.csv", 10), 21, "characters.csv");
    out << "const DefaultCharacterRow kDefaultCharacters[21] = {\n";
    for (const Row& r : rows) {
        // An empty title becomes nullptr in the output rather than an empty string literal.
        const std::string title = r.fields[2].empty() ? "nullptr" : Literal(ToCp932(r, r.fields[2], 31, "title"));
        out << "    {" << Literal(ToCp932(r, r.fields[1], 19, "name")) << ", " << title << ", "
            << ToInt(r, r.fields[3], 1, 99) << ", " << ToInt(r, r.fields[4], 0, 9999999) << ", "
            << ToInt(r, r.fields[5], 1, 9999) << ", " << ToInt(r, r.fields[6], 0, 999) << ", {";
        // The 16 stats come from the last field but are written before fields 7 and 8, which close
        // each entry.
        const auto stats = ToInts(r, r.fields[9], 0, 999);
        if (stats.size() != 16)
            Fail(r, "16 stats expected");
        for (long v : stats)
            out << v << ", ";
        out << "}, " << ToInt(r, r.fields[7], 0, 5) << ", " << FloatText(ToFloat(r, r.fields[8])) << "},\n";
    }
    out << "};\n\n";
}

} // namespace gamerecords

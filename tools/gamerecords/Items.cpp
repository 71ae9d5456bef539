// Equipment and usable items. A row gives the code (category letter and index), name, level and
// granted skills; stats and price follow the category's weights and the level (README.md).
#include <cstring>
#include <map>
#include <ostream>

#include "Catalogue.h"

namespace gamerecords {

// Reads "C:I" as a decimal category and index: "3:12" gives 3 << 16 | 12 = 196620. The category
// must be below 15 and the index below that category's fixed count.
uint32_t ParseItemId(const Row& row, const std::string& text)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        Fail(row, "item 'category:index' expected, not '" + text + "'");
    // The wide 0-9999 range lets the next check produce the "names no item record" message for any
    // category that is too large.
    const long c = ToInt(row, text.substr(0, colon), 0, 9999);
    const long i = ToInt(row, text.substr(colon + 1), 0, 65535);
    if (c >= kCategories || i >= kFixedItemCounts[c])
        Fail(row, "item " + text + " names no item record");
    return static_cast<uint32_t>(c << 16 | i);
}

namespace {

// Holds the per-category equipment rules: 16 stat weights, 5 chances and a price factor.
// Categories 10-14 leave them empty.
struct Category {
    std::vector<long> weights;
    std::vector<long> chances;
    long priceFactor = 0;
};

std::vector<Category> ReadCategories(const std::string& dir)
{
    std::vector<Category> categories;
    for (const Row& r : ReadRows(dir, "item_categories.csv", 6)) {
        const long c = ToInt(r, r.fields[0], 0, kCategories - 1);
        // Rows must run 0-14 in order, and column 1 must be that category's letter from
        // kCategoryLetters, so the vector index is the category number.
        if (c != static_cast<long>(categories.size()) || r.fields[1] != std::string(1, kCategoryLetters[c]))
            Fail(r, "categories 0-14 in order with their letters expected");
        // Column 2 restates the fixed record count and must match it.
        if (ToInt(r, r.fields[2], 0, 999) != kFixedItemCounts[c])
            Fail(r, "category " + std::to_string(c) + " holds " + std::to_string(kFixedItemCounts[c]) + " records");
        Category cat;
        if (c < 10) {
            cat.weights = ToInts(r, r.fields[3], 0, 100);
            cat.chances = ToInts(r, r.fields[4], 0, 100);
            cat.priceFactor = ToInt(r, r.fields[5], 1, 1000);
            if (cat.weights.size() != 16 || cat.chances.size() != 5)
                Fail(r, "16 stat weights and 5 chances expected");
        }
        categories.push_back(cat);
    }
    if (categories.size() != kCategories)
        Fail("item_categories.csv", 0, "15 categories expected");
    return categories;
}

// Splits "H012" into category 6 and index 12.
std::pair<int, long> ParseCode(const Row& r)
{
    const std::string& code = r.fields[0];
    // The code's first character is looked up in kCategoryLetters. The letters include the digits
    // 1-6, so "1005" is category 0, index 5.
    const char* letter = code.empty() ? nullptr : std::strchr(kCategoryLetters, code[0]);
    // strchr also matches the terminating null, so a leading null character is refused by the
    // !*letter test.
    if (code.size() != 4 || !letter || !*letter)
        Fail(r, "item code of a category letter and three digits expected, not '" + code + "'");
    // The letter's position is the category: "H" follows "123456", so it gives 6.
    const int c = static_cast<int>(letter - kCategoryLetters);
    const long i = ToInt(r, code.substr(1), 0, 999);
    if (i >= kFixedItemCounts[c])
        Fail(r, "code " + code + " beyond its category's " + std::to_string(kFixedItemCounts[c]) + " records");
    return {c, i};
}

// Groups rows by category and checks each category holds every index once.
std::map<int, std::vector<Row>> ByCategory(const std::vector<Row>& rows, int first, int last, const std::string& file)
{
    std::map<int, std::vector<Row>> byCategory;
    for (const Row& r : rows) {
        auto [c, i] = ParseCode(r);
        if (c < first || c > last)
            Fail(r, "category " + std::to_string(c) + " does not belong in this file");
        // The copy's column 0 is replaced by the bare index. InIdOrder can then order the
        // category's rows by it, and EmitItems reads it back with std::stol.
        Row indexed = r;
        indexed.fields[0] = std::to_string(i);
        byCategory[c].push_back(indexed);
    }
    // Every category from first to last goes through InIdOrder with its fixed count, including
    // categories no row named.
    for (int c = first; c <= last; ++c)
        byCategory[c] = InIdOrder(byCategory[c], kFixedItemCounts[c], file);
    return byCategory;
}

std::string LevelText(const Row& r, long level)
{
    // Builds "Ｌｖ" followed by the level in full-width digits. Each full-width digit takes 3 bytes
    // in UTF-8, so digit d is the 3 bytes at offset d * 3: level 42 gives "Ｌｖ４２".
    std::string utf8 = "Ｌｖ";
    for (char d : std::to_string(level))
        utf8 += std::string("０１２３４５６７８９").substr(static_cast<size_t>(d - '0') * 3, 3);
    return Literal(ToCp932(r, utf8, 15, "level text"));
}

std::string EquipmentLiteral(const Row& r, int c, long index, const Category& cat)
{
    const long level = ToInt(r, r.fields[2], 1, 99);
    auto skills = ToInts(r, r.fields[3], 0, 9999);
    if (skills.size() > 7)
        Fail(r, "at most seven granted skills");
    std::string s = "{" + Literal(ToCp932(r, r.fields[1], 31, "name")) + ", {";
    // Each stat is weight * level / 4, plus 1 when the weight is nonzero: weight 8 at level 10
    // gives 21, and weight 0 stays 0.
    for (long w : cat.weights)
        s += std::to_string(w * level / 4 + (w ? 1 : 0)) + ", ";
    s += "}, {";
    // A nonzero chance gains level/20, so 5 at level 45 becomes 7. A zero chance stays 0.
    for (long ch : cat.chances)
        s += std::to_string(ch ? ch + level / 20 : 0) + ", ";
    // Category 5 gets 0 in this field; every other category gets 1.
    s += "}, MakeItemCode('" + std::string(1, kCategoryLetters[c]) + "', " + std::to_string(index) + "), " +
         (c == 5 ? "0" : "1") + ", {";
    // There are always seven skill slots, and unused ones are -1.
    for (size_t k = 0; k < 7; ++k)
        s += std::to_string(k < skills.size() ? CheckSkillId(r, skills[k]) : -1) + ", ";
    // Price is 10 + level * level * priceFactor: level 10 with factor 3 gives 310.
    return s + "}, " + std::to_string(10 + level * level * cat.priceFactor) + ", " + LevelText(r, level) + "}";
}

std::string UsableLiteral(const Row& r, int c, long index)
{
    // An effect of -1 means none. Any other value must be a valid skill id.
    const long effect = ToInt(r, r.fields[2], -1, 9999);
    if (effect >= 0)
        CheckSkillId(r, effect);
    return "{" + Literal(ToCp932(r, r.fields[1], 31, "name")) + ", MakeItemCode('" + std::string(1, kCategoryLetters[c]) +
           "', " + std::to_string(index) + "), " + std::to_string(effect) + ", " +
           std::to_string(ToInt(r, r.fields[3], -32768, 32767)) + ", " + std::to_string(ToInt(r, r.fields[4], 0, 32767)) +
           ", 0, " + Literal(ToCp932(r, r.fields[5], 63, "description")) + "}";
}

} // namespace

// Each equipment category 0-9 and usable category 10-14 becomes its own array named by category
// number. The pointer tables and counts indexed by category follow.
void EmitItems(const std::string& dir, std::ostream& out)
{
    const auto categories = ReadCategories(dir);
    const auto equipment = ByCategory(ReadRows(dir, "equipment.csv", 4), 0, 9, "equipment.csv");
    for (const auto& [c, rows] : equipment) {
        out << "const EquipmentRecord kEquipment" << c << "[" << rows.size() << "] = {\n";
        for (const Row& r : rows)
            out << "    " << EquipmentLiteral(r, c, std::stol(r.fields[0]), categories[static_cast<size_t>(c)]) << ",\n";
        out << "};\n";
    }
    const auto usable = ByCategory(ReadRows(dir, "usable.csv", 6), 10, 14, "usable.csv");
    for (const auto& [c, rows] : usable) {
        out << "const UsableItemRecord kUsable" << c << "[" << rows.size() << "] = {\n";
        for (const Row& r : rows)
            out << "    " << UsableLiteral(r, c, std::stol(r.fields[0])) << ",\n";
        out << "};\n";
    }
    // These tables name kEquipment0-9 and kUsable10-14 by number, so each of those arrays must
    // already have been emitted above.
    out << "const EquipmentRecord* const kEquipment[10] = {";
    for (int c = 0; c < 10; ++c)
        out << "kEquipment" << c << ", ";
    out << "};\nconst UsableItemRecord* const kUsable[5] = {";
    for (int c = 10; c < 15; ++c)
        out << "kUsable" << c << ", ";
    out << "};\nconst int32_t kItemCounts[15] = {";
    for (int c = 0; c < kCategories; ++c)
        out << kFixedItemCounts[c] << ", ";
    out << "};\n\n";
}

} // namespace gamerecords

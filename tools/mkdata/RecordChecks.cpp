/*
 * Checks every id in the pack's item and enemy lists, and in the built-in enemy level tables,
 * against the game records. CheckListsAgainstRecords picks the entries kLists names, reads each as
 * host-order int32 values and passes each value to CheckValue with that list's rule. Where turns a
 * value's position into a table and level for the message. The first fault found ends the check.
 */
#include "RecordChecks.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "area/StaticTables.h"
#include "game/records/GameRecords.h"

namespace {

constexpr int kLevels = kItemTableLevels;

// The lists the start-up reads, with the categories each may hold (-1: any item category).
struct ListRule {
    bool enemies;
    int32_t category;
};

// Entries match by exact name. Only Enemy.lst holds enemy ids, ItemIdolSub.lst may hold only
// category 13 items, and the other lists may hold any item category.
const std::map<std::string, ListRule> kLists = {
    {"ItemBreakObject.lst", {false, -1}}, {"ItemIdolSub.lst", {false, 13}}, {"ItemIdol.lst", {false, -1}},
    {"ItemSpecial.lst", {false, -1}},     {"Enemy.lst", {true, -1}},
};

std::string Where(const std::string& name, size_t i)
{
    // A list is stored table after table, kLevels values each, so value i falls in table i /
    // kLevels at level i % kLevels.
    return name + ": table " + std::to_string(i / kLevels) + " level " + std::to_string(i % kLevels) + ": ";
}

bool CheckValue(const std::string& name, const ListRule& rule, size_t i, int32_t v, std::string& error)
{
    // The result is read back from error, so error must arrive empty; a message is written only at
    // a fault.
    if (rule.enemies) {
        if (!GetEnemyRecord(v))
            error = Where(name, i) + "enemy " + std::to_string(v) + " has no record";
        return error.empty();
    }
    const uint32_t item = static_cast<uint32_t>(v);
    const int32_t category = ItemCategory(item);
    // A nonzero top byte, which every negative value has, names no item, whatever its category and
    // index.
    if ((item >> 24) != 0 || ItemIndex(item) >= GetItemRecordCount(category))
        error = Where(name, i) + "item " + std::to_string(v) + " has no record";
    else if (rule.category >= 0 && category != rule.category)
        error = Where(name, i) + "item " + std::to_string(v) + " is not of category " + std::to_string(rule.category);
    return error.empty();
}

} // namespace

bool CheckListsAgainstRecords(const std::vector<PackSource>& entries, std::string& error)
{
    for (const PackSource& entry : entries) {
        auto rule = kLists.find(entry.name);
        if (rule == kLists.end())
            continue;
        // Trailing bytes short of a whole int32 are left unchecked.
        const size_t count = entry.data.size() / sizeof(int32_t);
        for (size_t i = 0; i < count; ++i) {
            int32_t v = 0;
            std::memcpy(&v, entry.data.data() + i * sizeof v, sizeof v);   // little-endian like the host
            if (!CheckValue(entry.name, rule->second, i, v, error))
                return false;
        }
    }
    // The built-in enemy tables are the area's own; they name enemies too.
    for (int32_t kind = 0; kind < kEnemyLevelTableKinds; ++kind) {
        // Only the table for second argument 0 is checked for each kind; a kind with no table is
        // skipped.
        const int32_t* table = GetEnemyLevelTable(kind, 0);
        for (int32_t l = 0; table && l < kEnemyLevelEntries; ++l)
            if (!GetEnemyRecord(table[l])) {
                error = "built-in enemy level table " + std::to_string(kind) + " level " + std::to_string(l) +
                        ": enemy " + std::to_string(table[l]) + " has no record";
                return false;
            }
    }
    return true;
}

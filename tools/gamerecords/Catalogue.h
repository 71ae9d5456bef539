#pragma once
// What the record files may name in each other: item counts per category, skill ids, and the
// checks of an item id or skill id against them.
#include <cstdint>
#include <sstream>
#include <string>

#include "Source.h"

namespace gamerecords {

constexpr int kCategories = 15;
// Records per item category: the clients' tables have exactly these.
constexpr int32_t kFixedItemCounts[kCategories] = {82, 76, 97, 76, 74, 77, 64, 63, 62, 63, 24, 72, 3, 14, 62};
constexpr char kCategoryLetters[kCategories + 1] = "123456HAGBRDXTE";
constexpr int32_t kSkills = 340;
constexpr int32_t kBossAttacks = 84;

// "C:I" -> category << 16 | index; refused when no record has that id.
uint32_t ParseItemId(const Row& row, const std::string& text);
// A skill id 0-339.
int32_t CheckSkillId(const Row& row, long id);

// The fields of a skill record or an enemy's attack entry.
struct SkillFields {
    std::string name;        // code page 932; empty: none
    std::string animation;   // empty: none
    long power = 0, second = 0;
    long values[6] = {};
    float range = 0.0f, radius = 0.0f;
    unsigned long targets = 0;
    long cost = 0;
    unsigned long flags = 0;
    long hits = 0, percent = 0;
};
std::string SkillLiteral(const SkillFields& s);

// The generated source, section by section.
void EmitEnemies(const std::string& dir, std::ostream& out);
void EmitBosses(const std::string& dir, std::ostream& out);
void EmitSkills(const std::string& dir, std::ostream& out);
void EmitBossAttacks(const std::string& dir, std::ostream& out);
void EmitItems(const std::string& dir, std::ostream& out);
void EmitLevelTables(const std::string& dir, std::ostream& out);
void EmitObjectTypes(const std::string& dir, std::ostream& out);
void EmitGrowth(const std::string& dir, std::ostream& out);
void EmitCharacters(const std::string& dir, std::ostream& out);

} // namespace gamerecords

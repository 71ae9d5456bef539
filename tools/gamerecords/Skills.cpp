// Skill records: each row names a template (targets, flags, range, hits, percent) and adds its own
// power, cost, radius, animation and extra flags.
#include <algorithm>
#include <map>
#include <ostream>

#include "Catalogue.h"

namespace gamerecords {

// Emits the fields as a brace initializer in declaration order. An empty name or animation becomes
// nullptr, and the unsigned fields get a u suffix.
std::string SkillLiteral(const SkillFields& s)
{
    std::string out = "{" + (s.name.empty() ? std::string("nullptr") : Literal(s.name)) + ", " +
                      (s.animation.empty() ? std::string("nullptr") : Literal(s.animation)) + ", " +
                      std::to_string(s.power) + ", " + std::to_string(s.second) + ", {";
    for (long v : s.values)
        out += std::to_string(v) + ", ";
    out += "}, " + FloatText(s.range) + ", " + FloatText(s.radius) + ", " + std::to_string(s.targets) + "u, " +
           std::to_string(s.cost) + ", " + std::to_string(s.flags) + "u, " + std::to_string(s.hits) + ", " +
           std::to_string(s.percent) + "}";
    return out;
}

// Returns the id unchanged once it is within 0-339, so a caller can check and emit it in one
// expression.
int32_t CheckSkillId(const Row& row, long id)
{
    if (id < 0 || id >= kSkills)
        Fail(row, "skill " + std::to_string(id) + " names no skill record");
    return static_cast<int32_t>(id);
}

namespace {

std::map<std::string, SkillFields> ReadTemplates(const std::string& dir)
{
    std::map<std::string, SkillFields> templates;
    for (const Row& r : ReadRows(dir, "skill_templates.csv", 6)) {
        SkillFields s;
        s.targets = static_cast<unsigned long>(ToHex(r, r.fields[1], 0, 0xFFFF));
        s.flags = static_cast<unsigned long>(ToHex(r, r.fields[2], 0, 0x7FFFF));
        s.range = ToFloat(r, r.fields[3]);
        // Template hits and percent may be 0, unlike enemy attack entries and boss attacks, which
        // require 1-4 and 1-100.
        s.hits = ToInt(r, r.fields[4], 0, 4);
        s.percent = ToInt(r, r.fields[5], 0, 100);
        if (!templates.emplace(r.fields[0], s).second)
            Fail(r, "skill template '" + r.fields[0] + "' given twice");
    }
    return templates;
}

} // namespace

void EmitSkills(const std::string& dir, std::ostream& out)
{
    const auto templates = ReadTemplates(dir);
    const auto rows = InIdOrder(ReadRows(dir, "skills.csv", 10), kSkills, "skills.csv");
    out << "const SkillRecord kSkills[" << kSkills << "] = {\n";
    for (const Row& r : rows) {
        auto it = templates.find(r.fields[2]);
        if (it == templates.end())
            Fail(r, "template '" + r.fields[2] + "' names no skill template");
        // Starts from a copy of the template, so targets, range, hits and percent come from it and
        // the row sets the rest.
        SkillFields s = it->second;
        s.name = ToCp932(r, r.fields[1], 31, "name");
        // The row's flags are ORed onto the template's, so a row can add flags but never clear
        // one.
        s.flags |= static_cast<unsigned long>(ToHex(r, r.fields[3], 0, 0x7FFFF));
        s.power = ToInt(r, r.fields[4], -32768, 32767);
        s.second = ToInt(r, r.fields[5], -32768, 32767);
        s.cost = ToInt(r, r.fields[6], 0, 999);
        s.radius = ToFloat(r, r.fields[7]);
        if (s.radius < 0.0f)
            Fail(r, "a radius of 0 or more expected");
        s.animation = ToCp932(r, r.fields[8], 25, "animation name");
        auto values = ToInts(r, r.fields[9], -32768, 32767);
        // Column 9 holds six values or is empty; when it is empty, all six stay 0.
        if (!values.empty() && values.size() != 6)
            Fail(r, "six values or none expected");
        for (size_t i = 0; i < values.size(); ++i)
            s.values[i] = values[i];
        out << "    " << SkillLiteral(s) << ",\n";
    }
    out << "};\n\n";
}

// Boss attacks: skill-shaped records by attack id, only for the ids a boss uses; the others stay
// empty (null). A radius below 0 reaches every listed target.
void EmitBossAttacks(const std::string& dir, std::ostream& out)
{
    // A map keyed by attack id keeps the rows sorted by id, which the pointer table below depends
    // on.
    std::map<long, std::string> rows;
    for (const Row& r : ReadRows(dir, "boss_attacks.csv", 10)) {
        const long id = ToInt(r, r.fields[0], 0, kBossAttacks - 1);
        SkillFields s;
        s.name = ToCp932(r, r.fields[1], 31, "name");
        s.range = ToFloat(r, r.fields[2]);
        s.radius = ToFloat(r, r.fields[3]);
        s.targets = static_cast<unsigned long>(ToHex(r, r.fields[4], 0, 0xFFFF));
        s.cost = ToInt(r, r.fields[5], 0, 999);
        s.flags = static_cast<unsigned long>(ToHex(r, r.fields[6], 0, 0x7FFFF));
        s.power = ToInt(r, r.fields[7], 0, 32767);
        s.hits = ToInt(r, r.fields[8], 1, 4);
        s.percent = ToInt(r, r.fields[9], 1, 100);
        if (!rows.emplace(id, SkillLiteral(s)).second)
            Fail(r, "boss attack " + std::to_string(id) + " given twice");
    }
    // The array is given at least one element even when no boss attack is listed.
    out << "namespace {\n\nconst SkillRecord kBossAttackRows[" << std::max<size_t>(rows.size(), 1) << "] = {\n";
    for (const auto& row : rows)
        out << "    " << row.second << ",\n";
    out << "};\n\n} // namespace\n\nconst SkillRecord* const kBossAttacks[" << kBossAttacks << "] = {\n";
    // next counts the listed ids met so far. Because both loops run in ascending id order, that
    // count is each row's position in kBossAttackRows. Ids without a row get nullptr.
    size_t next = 0;
    for (long id = 0; id < kBossAttacks; ++id)
        out << "    " << (rows.count(id) ? "&kBossAttackRows[" + std::to_string(next++) + "]" : std::string("nullptr"))
            << ",\n";
    out << "};\n\n";
}

} // namespace gamerecords

// Enemy and boss records: each enemy row names its level, group size, stagger, immunity and drops;
// the rest comes from its family's defaults and the stat rule below (see data-src/game/README.md).
#include <algorithm>
#include <map>
#include <ostream>

#include "Catalogue.h"

namespace gamerecords {

namespace {

// Enemy ids run 0-306. ReadFamilies requires the families to cover exactly this range.
constexpr int32_t kEnemies = 307;
constexpr int32_t kBosses = 52;
// This is the number of slots in each enemy's motion name list. ReadMotions pads sets of 11
// suffixes up to this count.
constexpr int kMotions = 13;

// Holds one row of enemy_families.csv: the model code shared by ids first to first+count-1, the
// collision size, and the behaviour, attack set and motion set names used when an enemy row leaves
// those columns blank.
struct Family {
    std::string code;
    long first = 0, count = 0;
    float height = 0, radius = 0;
    std::string ai, attacks, motions;
};

// Template names to their C++ text.
using Named = std::map<std::string, std::string>;

// Finds a template's C++ text by name. An unknown name is reported against the row, and what names
// the kind of template in the message.
const std::string& Lookup(const Named& named, const Row& row, const std::string& name, const char* what)
{
    auto it = named.find(name);
    if (it == named.end())
        Fail(row, std::string(what) + " '" + name + "' names no " + what + " template");
    return it->second;
}

std::vector<Family> ReadFamilies(const std::string& dir)
{
    std::vector<Family> families;
    // next is where the following family must start, which keeps families contiguous with no gaps:
    // if family 0 starts at 0 with count 14, family 1 must start at 14.
    long next = 0;
    for (const Row& r : ReadRows(dir, "enemy_families.csv", 9)) {
        // Column 0 must count 0, 1, 2 ... in file order, so a family's vector index is its family
        // number, which EmitEnemies uses for the element bias.
        if (ToInt(r, r.fields[0], 0, 21) != static_cast<long>(families.size()))
            Fail(r, "families 0-21 in order expected");
        Family f;
        // Letters "ab" give the model code "eabx1".
        f.code = "e" + r.fields[1] + "x1";
        if (r.fields[1].empty() || r.fields[1].size() > 2)
            Fail(r, "family letters of 1 or 2 characters expected");
        f.first = ToInt(r, r.fields[2], 0, kEnemies - 1);
        f.count = ToInt(r, r.fields[3], 1, kEnemies);
        if (f.first != next)
            Fail(r, "a family must begin where the one before ends (" + std::to_string(next) + ")");
        next = f.first + f.count;
        f.height = ToFloat(r, r.fields[4]);
        f.radius = ToFloat(r, r.fields[5]);
        if (f.height < 200 || f.height > 500 || f.radius < 60 || f.radius > 200)
            Fail(r, "collision height 200-500 and radius 60-200 expected");
        f.ai = r.fields[6];
        f.attacks = r.fields[7];
        f.motions = r.fields[8];
        families.push_back(f);
    }
    // Together with the contiguity check, this proves the 22 families cover ids 0-306 exactly.
    // EmitEnemies relies on that when it walks the families alongside ascending enemy ids.
    if (families.size() != 22 || next != kEnemies)
        Fail("enemy_families.csv", 0, "22 families covering ids 0-306 expected");
    return families;
}

Named ReadAi(const std::string& dir)
{
    Named named;
    for (const Row& r : ReadRows(dir, "enemy_ai.csv", 11)) {
        // Builds a brace initializer from the columns in order: six floats, an integer 0-32767,
        // two floats, then an integer 0-2.
        std::string s = "{";
        for (int i = 1; i <= 6; ++i)
            s += FloatText(ToFloat(r, r.fields[i])) + ", ";
        s += std::to_string(ToInt(r, r.fields[7], 0, 32767)) + ", ";
        s += FloatText(ToFloat(r, r.fields[8])) + ", " + FloatText(ToFloat(r, r.fields[9])) + ", ";
        s += std::to_string(ToInt(r, r.fields[10], 0, 2)) + "}";
        if (!named.emplace(r.fields[0], s).second)
            Fail(r, "behaviour '" + r.fields[0] + "' given twice");
    }
    return named;
}

Named ReadAttackEntries(const std::string& dir)
{
    Named named;
    // The "-" entry stands for an empty attack slot: every field is zero except flags, which are
    // all set.
    SkillFields absent;
    absent.flags = 0xFFFFFFFFul;
    named["-"] = SkillLiteral(absent);
    for (const Row& r : ReadRows(dir, "enemy_attacks.csv", 9)) {
        SkillFields s;
        s.range = ToFloat(r, r.fields[1]);
        s.radius = ToFloat(r, r.fields[2]);
        s.targets = static_cast<unsigned long>(ToHex(r, r.fields[3], 0, 0xFFFF));
        s.cost = ToInt(r, r.fields[4], 0, 999);
        s.flags = static_cast<unsigned long>(ToHex(r, r.fields[5], 0, 0x7FFFF));
        s.power = ToInt(r, r.fields[6], 0, 32767);
        s.hits = ToInt(r, r.fields[7], 1, 4);
        s.percent = ToInt(r, r.fields[8], 1, 100);
        if (!named.emplace(r.fields[0], SkillLiteral(s)).second)
            Fail(r, "attack '" + r.fields[0] + "' given twice");
    }
    return named;
}

Named ReadAttackSets(const std::string& dir)
{
    // Attack sets refer to attack entries by name, so the entries must be read first.
    const Named entries = ReadAttackEntries(dir);
    Named named;
    for (const Row& r : ReadRows(dir, "enemy_attack_sets.csv", 7)) {
        // An attack set has six values: two attack entries, two checked skill ids, then two more
        // attack entries. Each attack is named from enemy_attacks.csv or given as "-".
        std::string s = "{" + Lookup(entries, r, r.fields[1], "attack") + ", " + Lookup(entries, r, r.fields[2], "attack");
        for (int i = 3; i <= 4; ++i)
            s += ", " + std::to_string(CheckSkillId(r, ToInt(r, r.fields[i], 0, kSkills - 1)));
        s += ", " + Lookup(entries, r, r.fields[5], "attack") + ", " + Lookup(entries, r, r.fields[6], "attack") + "}";
        if (!named.emplace(r.fields[0], s).second)
            Fail(r, "attack set '" + r.fields[0] + "' given twice");
    }
    return named;
}

// Motion sets keep their suffixes; an enemy's names are "ANM_" + its model code + suffix.
std::map<std::string, std::vector<std::string>> ReadMotions(const std::string& dir)
{
    std::map<std::string, std::vector<std::string>> sets;
    for (const Row& r : ReadRows(dir, "enemy_motions.csv", 2)) {
        auto suffixes = SplitSpaces(r.fields[1]);
        if (suffixes.size() != 11 && suffixes.size() != kMotions)
            Fail(r, "11 or 13 motion suffixes expected");
        // Pads an 11-suffix set with "-" so that every set has kMotions entries.
        suffixes.resize(kMotions, "-");
        if (!sets.emplace(r.fields[0], suffixes).second)
            Fail(r, "motion set '" + r.fields[0] + "' given twice");
    }
    return sets;
}

std::string MotionNames(const Row& row, const std::vector<std::string>& suffixes, const std::string& code)
{
    std::string s = "{";
    for (const auto& suffix : suffixes) {
        // A "-" suffix gives an empty name. Otherwise model code "eabx1" with suffix "01" gives
        // "ANM_eabx101".
        std::string name = suffix == "-" ? "" : "ANM_" + code + suffix;
        s += Literal(ToCp932(row, name, 29, "motion name")) + ", ";
    }
    return s + "}";
}

} // namespace

// Stats follow the level: the rule keeps enemies of one level comparable, and the element values
// favour one element per family so each family has a dominant element.
std::string CombatLiteral(const Row& r, const std::string& name, const std::string& code, uint32_t kind, long id,
                          long level, long link, float height, float radius, long hp, long sp, long stagger,
                          long immunity, const std::string& drops, long bias)
{
    // These are the multipliers for the eight level-derived stats.
    static const int kWeights[8] = {12, 10, 8, 8, 9, 8, 8, 8};
    std::string s = "{" + Literal(ToCp932(r, name, 31, "name")) + ", " + Literal(code) + ", " +
                    std::to_string(kind) + "u, " + std::to_string(id) + ", " + std::to_string(level) + ", " +
                    std::to_string(link) + ", " + FloatText(height) + ", " + FloatText(radius) + ", " +
                    std::to_string(hp) + ", " + std::to_string(sp) + ", {";
    // Each stat is 5 + level * weight / 4 with integer division: at level 10, weights 12, 10, 9
    // and 8 give 35, 30, 27 and 25.
    for (int i = 0; i < 8; ++i)
        s += std::to_string(5 + level * kWeights[i] / 4) + ", ";
    // Six element values of 10 + level/2. The one at index bias gets the same amount added again,
    // so at level 10 five values are 15 and the favoured one is 30.
    for (int e = 0; e < 6; ++e)
        s += std::to_string(10 + level / 2 + (e == bias ? 10 + level / 2 : 0)) + ", ";
    // At level 10 this emits 7 and 7, then the group {0, 0, 3, 2, 5}, then stagger, 30 and 25.
    s += std::to_string(5 + level / 4) + ", " + std::to_string(5 + level / 4) + "}, {0, 0, " +
         std::to_string(3 + level / 20) + ", " + std::to_string(2 + level / 25) + ", 5}, " + std::to_string(stagger) +
         ", " + std::to_string(10 + 2 * level) + ", " + std::to_string(5 + 2 * level) + ", {";
    auto items = SplitSpaces(drops);
    // Drops must be exactly three space-separated "category:index" ids, each checked by
    // ParseItemId.
    if (items.size() != 3)
        Fail(r, "three drop items expected");
    for (const auto& item : items)
        s += std::to_string(ParseItemId(r, item)) + "u, ";
    return s + "}, " + std::to_string(immunity) + "}";
}

void EmitEnemies(const std::string& dir, std::ostream& out)
{
    const auto families = ReadFamilies(dir);
    const Named ai = ReadAi(dir);
    const Named attacks = ReadAttackSets(dir);
    const auto motions = ReadMotions(dir);
    const auto rows = InIdOrder(ReadRows(dir, "enemies.csv", 12), kEnemies, "enemies.csv");
    // Kinds are gathered for every row first, because a kind 40 enemy's link check reads the kind
    // of another enemy that may come later.
    std::vector<long> kinds;
    for (const Row& r : rows)
        kinds.push_back(ToHex(r, r.fields[2], 0x20, 0x40));
    out << "const EnemyRecord kEnemies[" << kEnemies << "] = {\n";
    // f walks the families in step with the ascending ids. The while loop moves it past each
    // family whose range the current id has left.
    size_t f = 0;
    for (const Row& r : rows) {
        const long id = ToInt(r, r.fields[0], 0, kEnemies - 1);
        while (id >= families[f].first + families[f].count)
            ++f;
        const Family& fam = families[f];
        const long kind = kinds[static_cast<size_t>(id)];
        // ToHex accepts anything from 0x20 to 0x40, so the values in between must still be refused
        // here.
        if (kind != 0x20 && kind != 0x40)
            Fail(r, "kind 20 or 40 expected");
        const long link = ToInt(r, r.fields[3], 0, kEnemies - 1);
        if (kind == 0x20 && link != 0)
            Fail(r, "only a kind 40 enemy is linked: link 0 expected");
        // A kind 40 enemy must link to a different enemy whose kind is 20.
        if (kind == 0x40 && (link == id || kinds[static_cast<size_t>(link)] != 0x20))
            Fail(r, "bad link: a kind 40 enemy links another enemy of kind 20");
        const long level = ToInt(r, r.fields[4], 1, 99);
        const long group = ToInt(r, r.fields[5], 1, 4);
        if (group == 2)
            Fail(r, "group size 1, 3 or 4 expected");
        // HP grows with the square of the level: level 10 gives 20 + 10 * 20 = 220, and level 99
        // gives 10811.
        const long hp = std::min(32000L, 20 + level * (level + 10));
        // Columns 9-11 may be left blank to use the family's default behaviour, attack set and
        // motion set.
        auto pick = [&](size_t i, const std::string& fallback) { return r.fields[i].empty() ? fallback : r.fields[i]; };
        auto motion = motions.find(pick(11, fam.motions));
        if (motion == motions.end())
            Fail(r, "motions '" + pick(11, fam.motions) + "' names no motion template");
        // SP is 10 + 3 * level. The family index mod 6 picks the favoured element, so neighbouring
        // families favour different elements.
        out << "    {" << CombatLiteral(r, r.fields[1], fam.code, static_cast<uint32_t>(kind), id, level, link, fam.height,
                                        fam.radius, hp, 10 + 3 * level, ToInt(r, r.fields[6], -32768, 32767),
                                        ToHex(r, r.fields[7], 0, 0x1FF), r.fields[8], static_cast<long>(f % 6))
            << ",\n     " << group << "u, " << MotionNames(r, motion->second, fam.code) << ", 13u,\n     "
            << Lookup(ai, r, pick(9, fam.ai), "behaviour") << ",\n     " << Lookup(attacks, r, pick(10, fam.attacks), "attack set")
            << "},\n";
    }
    out << "};\n\n";
}

void EmitBosses(const std::string& dir, std::ostream& out)
{
    const auto rows = InIdOrder(ReadRows(dir, "bosses.csv", 8), kBosses, "bosses.csv");
    out << "const BossRecord kBosses[" << kBosses << "] = {\n";
    for (const Row& r : rows) {
        const long id = ToInt(r, r.fields[0], 0, kBosses - 1);
        const std::string code = ToCp932(r, r.fields[2], 15, "model code");
        // Bosses use kind 0x80, level 99, link 0 and a fixed 400 by 200 collision size. Their HP
        // and SP come from columns 3 and 4, and the boss id mod 6 picks the favoured element.
        out << "    {" << CombatLiteral(r, r.fields[1], code, 0x80, id, 99, 0, 400.0f, 200.0f,
                                        ToInt(r, r.fields[3], 1, 32767), ToInt(r, r.fields[4], 0, 32767),
                                        ToInt(r, r.fields[5], -32768, 32767), ToHex(r, r.fields[6], 0, 0x1FF), r.fields[7],
                                        id % 6)
            << "},\n";
    }
    out << "};\n\n";
}

} // namespace gamerecords

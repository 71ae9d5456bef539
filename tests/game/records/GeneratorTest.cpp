// The record tables are generated from data-src/game at build time: the same data gives the same
// file, and a damaged row stops the build with its file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

struct DataCopy {
    fs::path path;
    DataCopy()
    {
        // The process id and the test name keep concurrent runs from sharing a directory.
        path = fs::temp_directory_path() / ("gamerecords_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run that stopped midway are removed before the copy.
        fs::remove_all(path);
        fs::create_directories(path / "game");
        fs::copy(fs::path(SourceDir()) / "data-src" / "game", path / "game");
    }
    ~DataCopy() { fs::remove_all(path); }

    // Rewrites one file line by line; `edit` may change or drop (return false) a line.
    void Edit(const std::string& file, const std::function<bool(std::string&)>& edit) const
    {
        std::istringstream in(ReadFile(path / "game" / file));
        std::string out, line;
        // getline strips line endings, and each kept line is written back with a single "\n", so
        // the last line always ends with one.
        while (std::getline(in, line))
            if (edit(line))
                out += line + "\n";
        // Binary mode writes "\n" as it is, with no translation of line endings.
        std::ofstream(path / "game" / file, std::ios::binary | std::ios::trunc) << out;
    }

    int Run(std::string* errors = nullptr) const
    {
        // Each path is quoted, and the generator's standard error goes to err.txt for the test to
        // read.
        const std::string cmd = std::string("\"") + GAMERECORDS_EXE + "\" \"" + (path / "game").string() + "\" \"" +
                                (path / "out.cpp").string() + "\" 2>\"" + (path / "err.txt").string() + "\"";
        const int status = std::system(cmd.c_str());
        if (errors)
            *errors = ReadFile(path / "err.txt");
        // The raw status from std::system is returned; the tests only check whether it is zero.
        return status;
    }
};

// The row whose first field is `id`.
bool IsRow(const std::string& line, const std::string& id) { return line.rfind(id + ",", 0) == 0; }

// Replaces field `field` of the row `id`.
std::function<bool(std::string&)> SetField(const std::string& id, size_t field, const std::string& value)
{
    // Captured by value, so id, field and value outlive the call that made the lambda.
    return [=](std::string& line) {
        if (!IsRow(line, id))
            return true;
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, ',');)
            fields.push_back(f);
        // getline yields no empty last field after a trailing comma, so one is added: "a,b," keeps
        // its 3 fields.
        if (line.back() == ',')
            fields.emplace_back();
        // at() throws on a row with fewer fields than `field`, rather than writing past the end.
        fields.at(field) = value;
        line.clear();
        for (size_t i = 0; i < fields.size(); ++i)
            line += (i ? "," : "") + fields[i];
        return true;
    };
}

} // namespace

TEST(GameRecordsGenerator, RegeneratingGivesTheCompiledFile)
{
    DataCopy data;
    ASSERT_EQ(data.Run(), 0);
    // The generator run on the untouched copy must reproduce, byte for byte, the file the build
    // compiled.
    EXPECT_EQ(ReadFile(data.path / "out.cpp"), ReadFile(GAMERECORDS_GEN));
}

TEST(GameRecordsGenerator, DamagedRowsFailWithFileAndLine)
{
    // Rows of enemies.csv sit on line id + 2 (one comment line first).
    struct Case {
        const char* what;
        const char* file;
        std::function<bool(std::string&)> edit;
        const char* message;   // "file:line: reason" begins with this
    };
    const Case cases[] = {
        {"id twice", "enemies.csv", SetField("5", 0, "4"), "enemies.csv:7: id 4 given twice (first on line 6)"},
        {"id missing", "enemies.csv", [](std::string& l) { return !IsRow(l, "5"); }, "enemies.csv:7: id 5 missing"},
        {"id past the table", "bosses.csv", SetField("51", 0, "52"), "bosses.csv:53: '52' outside 0..51"},
        {"link to a linked enemy", "enemies.csv", SetField("169", 3, "170"), "enemies.csv:171: bad link"},
        {"link on a plain enemy", "enemies.csv", SetField("12", 3, "3"), "enemies.csv:14: only a kind 40"},
        {"drop naming no item", "enemies.csv", SetField("30", 8, "11:0 4:74 3:1"),
         "enemies.csv:32: item 4:74 names no item record"},
        {"skill naming no record", "enemy_attack_sets.csv", SetField("heal", 3, "340"), "enemy_attack_sets.csv:8: '340' outside"},
        {"granted skill naming no record", "equipment.csv", SetField("H003", 3, "400"),
         "equipment.csv:487: skill 400 names no skill record"},
        {"unknown template", "enemies.csv", SetField("40", 9, "sleepy"), "enemies.csv:42: behaviour 'sleepy' names no"},
        {"text without a code page 932 form", "enemies.csv", SetField("7", 1, "Gnawer \xF0\x9F\x98\x80"),
         "enemies.csv:9: name 'Gnawer \xF0\x9F\x98\x80' has no code page 932 form"},
        {"name too long", "skills.csv", SetField("200", 1, std::string(32, 'x')), "skills.csv:202: name '"},
        {"level table gap", "level_items.csv", [](std::string& l) { return l.rfind("0,0,26,", 0) != 0; },
         "level_items.csv:3: bands must follow"},
        {"code beyond its category", "usable.csv", SetField("X002", 0, "X003"), "usable.csv:100: code X003 beyond"},
    };
    for (const Case& c : cases) {
        DataCopy data;
        data.Edit(c.file, c.edit);
        std::string errors;
        EXPECT_NE(data.Run(&errors), 0) << c.what;
        // rfind at position 0 is a prefix test, so the error output must begin with "gamerecords:
        // " followed by the case's text.
        EXPECT_EQ(errors.rfind(std::string("gamerecords: ") + c.message, 0), 0u) << c.what << ": " << errors;
    }
}

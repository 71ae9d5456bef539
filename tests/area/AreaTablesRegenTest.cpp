// The area tables are generated from data-src/area at build time; the generator must give the same
// file for the same data, and refuse data of the wrong shape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "area/AreaTables.h"
#include "area/FieldObjectDef.h"
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a private copy of data-src/area under the temp directory, named by process id
// and test name so that separate runs and tests do not collide; the destructor removes it again.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("areatables_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run before the copy is made.
        fs::remove_all(path);
        fs::create_directories(path / "area");
        fs::copy(fs::path(SourceDir()) / "data-src" / "area", path / "area");
    }
    ~TempDir() { fs::remove_all(path); }
    // Runs the generator on the copy and writes out.cpp next to it; stderr is discarded so the
    // expected refusals print nothing, and a zero exit status gives 0.
    int Run() const
    {
        std::string cmd = "\"" AREATABLES_EXE "\" \"";
        cmd += (path / "area").string();
        cmd += "\" \"";
        cmd += (path / "out.cpp").string();
        cmd += "\" 2>/dev/null";
        return std::system(cmd.c_str());
    }
};

TEST(AreaTables, RegeneratingGivesTheCompiledFile)
{
    TempDir dir;
    ASSERT_EQ(dir.Run(), 0);
    // The generated output must match, byte for byte, the table file the build compiled.
    EXPECT_EQ(ReadFile(dir.path / "out.cpp"), ReadFile(AREATABLES_GEN));
}

TEST(AreaTables, GeneratorRefusesMisshapenData)
{
    struct Case {
        const char* file;
        const char* append;
    } cases[] = {
        {"field_objects.csv", "0,2,7,,CMP_sfa3xxx1,1,1,1,0,0\n"},  // an eighth sub-object
        {"field_objects.csv", "#\n"},                               // harmless comment: accepted below
        {"enemy_levels.csv", "0,650,651,5\n"},                      // past the table
        {"skill_steps.csv", "340,60,2:2:1:0 2:2:1:0 2:2:1:0\n"},    // a 37th skill
        {"words.csv", "3,900,\"Extra\"\n"},                         // a 25th word
    };
    // Each case starts from a fresh copy, so its single appended line is the only difference from
    // the good data.
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.path / "area" / c.file, std::ios::app) << c.append;
        // The comment line must still be accepted, which shows that the refusals come from the
        // shape checks and not from appending as such.
        if (std::string(c.append) == "#\n")
            EXPECT_EQ(dir.Run(), 0);
        else
            EXPECT_NE(dir.Run(), 0) << c.file;
    }
    TempDir dir;
    std::string text = ReadFile(dir.path / "area" / "field_objects.csv");
    // Replaces the first ",3,3,3,2,2", ten characters long, with ",3,3,3,2,16", so only the last
    // value changes.
    text.replace(text.find(",3,3,3,2,2"), 10, ",3,3,3,2,16");  // an unknown flag bit
    std::ofstream(dir.path / "area" / "field_objects.csv", std::ios::binary | std::ios::trunc) << text;
    EXPECT_NE(dir.Run(), 0);
}

TEST(AreaTables, DefinitionListsHaveTheirShapes)
{
    int32_t total = 0;
    // Every type in this set must have a list for each of the 12 worlds, and the lists hold 214
    // entries together.
    for (int32_t type : {0, 1, 2, 3, 4, 7})
        for (int32_t world = 0; world < 12; ++world) {
            int32_t count = 0;
            const FieldObjectDef* defs = GetFieldObjectDefs(type, world, &count);
            ASSERT_NE(defs, nullptr);
            total += count;
            for (int32_t i = 0; i < count; ++i) {
                EXPECT_GE(defs[i].sizeX, 1);
                EXPECT_LE(defs[i].sizeX, 3);
            }
        }
    EXPECT_EQ(total, 214);
    int32_t count = 0;
    const FieldObjectDef* main = GetFieldObjectDefs(0, 0, &count);
    EXPECT_STREQ(main->animName, "ANM_sfa1mag1");
    EXPECT_STREQ(main->clumpName, "CMP_sfa1sto1");
    EXPECT_EQ(main->category, 3);
    EXPECT_EQ(main->sizeX, 3);
    EXPECT_EQ(main->value, 2);
    EXPECT_EQ(main->flags, 2);
    const FieldObjectDef* lake = GetFieldObjectDefs(7, 8, &count);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(lake->animName, "ANM_sfk4lak1a");
    EXPECT_STREQ(lake->clumpName, "CMP_sfk4lak1");
    EXPECT_EQ(lake->flags, 4);
    const FieldObjectDef* walls = GetFieldObjectDefs(4, 1, &count);
    ASSERT_EQ(count, 5);
    const char* wallNames[5] = {"CMP_sfb4wal1", "CMP_sfb4wal2", "CMP_sfb4wac1", "CMP_sfb4wac2", "CMP_sfb4war1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(walls[i].clumpName, wallNames[i]);
    const FieldObjectDef* rocks = GetFieldObjectDefs(3, 0, &count);
    EXPECT_EQ(rocks[2].sizeX, 2);
    // A type with no lists gives null and sets count to 0.
    EXPECT_EQ(GetFieldObjectDefs(5, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    // World 12 is past the last world, so it also gives null.
    EXPECT_EQ(GetFieldObjectDefs(0, 12, &count), nullptr);
    const int widths[9] = {5, 5, 5, 4, 4, 4, 3, 3, 3};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetTreeTemplate(i)->partCount, widths[i]);
    // Templates 0 to 8 exist, and index 9 is out of range.
    EXPECT_EQ(GetTreeTemplate(9), nullptr);
    // The built-in word texts were authored for the built-in ids, in order.
    EXPECT_EQ(areatables::kBuiltInWordTexts[0].id, 0);
    EXPECT_EQ(areatables::kBuiltInWordTexts[23].id, 286);
}

} // namespace

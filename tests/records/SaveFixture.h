/*
 * SaveFixture makes a "save" subfolder inside a fresh TempDir and points the global save directory
 * and system settings there. It then saves settings that carry a server name, so every test starts
 * from a written settings file. TearDown clears any fault hook and puts back the save folder
 * "save" and an empty settings directory. MakeVisitor and FillArea build test records whose
 * details follow the given type or variant.
 */
#pragma once
// A save folder and system settings of their own for each test, and a filled area record.
#include "support/TempDir.h"

#include "data/SystemSettings.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/SaveFiles.h"

#include <gtest/gtest.h>

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("save"));
        SetSaveDirectory(dir.File("save"));
        CSystemSettings& settings = GetSystemSettings();
        settings.Reset();
        settings.SetDirectory(dir.Path());
        settings.SetServerName("test server");
        // The assertion stops the test when the settings cannot be saved.
        ASSERT_EQ(settings.Save(), 1);
    }
    void TearDown() override
    {
        // The hook is cleared so one test's fault hook cannot make saves in later tests fail.
        SetSaveFaultHook(nullptr);
        SetSaveDirectory("save");
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
    }

    TempDir dir;
};

inline VisitorInfo MakeVisitor(const char* name, uint8_t type)
{
    VisitorInfo v;
    v.SetName(name);
    v.typeByte = type;
    for (int i = 0; i < 20; ++i)
        v.identity[i] = static_cast<uint8_t>(i * type);
    return v;
}

// A record with a bit of everything the save files hold; `variant` changes the details.
inline void FillArea(CAreaData& area, int variant)
{
    area.Reset();
    area.MakeIdentifier();
    // The variant is XORed into the second identifier word, so different variants get different
    // identifiers; variant 0 leaves it as made.
    area.identifier[1] ^= static_cast<uint32_t>(variant);
    area.SetName(variant % 2 ? "\x83\x65\x83\x58\x83\x67 area" : "Test area");
    area.SetComment("A comment");
    area.SetGreeting("Welcome!");
    area.SetOptionByte(static_cast<uint8_t>(variant % 5));
    // Only variants divisible by 3 get the password and flag 1.
    area.SetEntryPassword(variant % 3 ? "" : "secret");
    area.flags = variant % 3 ? 0 : 1;
    area.AddPlayResult(1000u + static_cast<uint32_t>(variant));
    area.level[variant % 12] = 40;
    area.experience[3] = 123;
    const int32_t first[3] = { 0, 118, 131 };
    const int32_t second[3] = { 13, 132, 296 };
    const int32_t third[3] = { 26, 146, 159 };
    // There are 1 + variant % 3 worlds. Variant 4, for example, adds (0, 132, 26) and (118, 296,
    // 146).
    for (int i = 0; i < 1 + variant % 3; ++i)
        area.AddWorld(first[i], second[(i + variant) % 3], third[i]);
    auto* board = new CRankingBoard(132, 26);
    const int32_t words[5] = { 1, 2, 3, 4, variant };
    board->Insert("runner", words, 60000);
    board->Insert("walker", words, 90000);
    area.Rankings().Add(board);
    ServerDateTime t;
    t.year = 2026;
    t.month = 4;
    // A day of 1 + variant % 28 always stays within 1..28.
    t.day = 1 + variant % 28;
    t.hour = 10;
    area.VisitorLog1().AddVisit(MakeVisitor("alice", 1), t);
    area.VisitorLog2().AddVisit(MakeVisitor("bob", 2), t);
    area.Milestones().AddVisitor(MakeVisitor("alice", 1), t, 1);
}

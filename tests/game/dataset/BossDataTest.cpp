// The boss's data: the records the fight reads and the boss pack's models, loaded from the built
// data set through the loader as an area queues them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/AnimationStream.h"
#include "model/ModelFile.h"
#include "model/ModelRecords.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace boss_data_test {
namespace {

// Each lookup returns a record pointer or null for an id without a record, so every pointer is
// asserted non-null before its fields are read.
TEST(BossRecords, TheFightFindsItsRecords)
{
    const BossRecord* first = GetBossRecord(16);
    const BossRecord* second = GetBossRecord(51);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->maxHp, 30000);
    EXPECT_EQ(second->maxHp, 9999);
    EXPECT_EQ(second->level, 99);
    EXPECT_GT(second->staggerMax, 0);

    // Each attack id is paired with the radius its record must hold exactly; two of the ids are
    // expected to carry a negative radius, compared as is.
    struct Attack {
        int32_t id;
        float radius;
    };
    for (const Attack& a : {Attack{13, 900.0f}, {79, 500.0f}, {80, 500.0f}, {81, 300.0f}, {82, -100.0f}, {83, -100.0f}}) {
        SCOPED_TRACE(a.id);
        const SkillRecord* attack = GetBossAttackRecord(a.id);
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->radius, a.radius);
        EXPECT_GT(attack->power, 0);
        // targetKinds is a bit mask, so the check only needs some bit of kUnitKindPlayers to be
        // set; other kinds may be set as well.
        EXPECT_NE(attack->targetKinds & kUnitKindPlayers, 0u);
    }
    // The lookup returns null for an id with no record (12), for a negative id, and for
    // kBossAttackRecordCount itself, so valid ids lie below that count.
    EXPECT_EQ(GetBossAttackRecord(12), nullptr);
    EXPECT_EQ(GetBossAttackRecord(-1), nullptr);
    EXPECT_EQ(GetBossAttackRecord(kBossAttackRecordCount), nullptr);

    const EnemyRecord* remnant = GetEnemyRecord(197);
    ASSERT_NE(remnant, nullptr);
    // The model code is compared by content and is lower case, the form FindModelFile uses for
    // "ELX1.QMS".
    EXPECT_STREQ(remnant->modelCode, "elx1");
    for (int32_t skill : {151, 160, 162, 169, 196, 200, 204}) {
        SCOPED_TRACE(skill);
        ASSERT_NE(GetSkillRecord(skill), nullptr);
        EXPECT_NE(GetSkillRecord(skill)->name, nullptr);
    }
}

// Every name the boss model table can queue, by load kind.
struct Queued {
    // The load kind is passed unchanged to AddLoadEntryByName.
    int32_t kind;
    const char* file;
};
// All of these names go into one load list and one loader run, so a single name that fails to load
// makes the whole SetUp report failure.
const Queued kQueued[] = {
    {14, "X11.QMS"}, {14, "X21.QMS"}, {14, "X31.QMS"}, {14, "X41.QMS"},    {14, "X51.QMS"},     {14, "X61.QMS"},
    {14, "X71.QMS"}, {14, "X81.QMS"}, {14, "X01.QMS"}, {14, "X02.QMS"},    {14, "X03.QMS"},     {14, "X04.QMS"},
    {14, "E6B1.QMS"}, {14, "E5B1BODY.QMS"}, {14, "XEFFECT.QMS"}, {14, "E6BX.QMS"}, {13, "ELX1.QMS"},
    {18, "SE4_3.QMS"}, // the stage of the boss's field
};

// Cuts at the first dot and lower-cases the rest, so "E5B1BODY.QMS" gives "e5b1body"; without a
// dot, find returns npos and the whole name is kept.
std::string BaseName(const char* file)
{
    std::string s = file;
    s = s.substr(0, s.find('.'));
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class BossModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The loader runs with the build directory as working directory, and the old one is
        // restored after the join so later tests start where they did.
        const fs::path old = fs::current_path();
        fs::current_path(BinaryDir());
        // The loaded tables and the list are emptied before anything is queued, so entries from an
        // earlier test cannot mix into this load.
        SetLoaderRunning(1);
        ClearLoadedObjectTables();
        ResetLoadList();
        for (const Queued& q : kQueued)
            AddLoadEntryByName(q.kind, q.file);
        plat::Thread master;
        // LoaderMasterThread runs on its own thread with a null argument; Join waits until it
        // returns, and its return value becomes the exit code.
        master.Start([] { return LoaderMasterThread(nullptr); });
        master.Join();
        fs::current_path(old);
        // Only exit code 1 counts as success; the result is kept and asserted in the test body
        // rather than here.
        loaded = master.ExitCode() == 1u;
    }
    void TearDown() override
    {
        // Frees everything the load made and empties the list, so the next fixture's SetUp starts
        // from empty tables.
        FreeLoadedObjects();
        ResetLoadList();
    }

    bool loaded = false;
};

TEST_F(BossModels, EveryQueuedNameLoadsAndTheBossFindsItsParts)
{
    ASSERT_TRUE(loaded);
    for (const Queued& q : kQueued) {
        SCOPED_TRACE(q.file);
        // Each file is looked up by its lower-case base name, e.g. "SE4_3.QMS" as "se4_3".
        EXPECT_NE(FindModelFile(BaseName(q.file).c_str()), nullptr);
    }

    CModelFile* boss = FindModelFile("e6b1");
    ASSERT_NE(boss, nullptr);
    // FindObject gives a base pointer; dynamic_cast yields null both when the object is absent and
    // when it has another record type.
    EXPECT_NE(dynamic_cast<ClumpRecord*>(boss->FindObject("CMP_trall")), nullptr);
    for (const char* motion : {"ANM_e6b1nut0", "ANM_e6b1dmg0", "ANM_e6b1dmg1", "ANM_e6b1mag0", "ANM_e6b1mov0",
                               "ANM_e6b1dwn0", "ANM_e6b1ski0", "ANM_e6b1ski1", "ANM_e6b1atc0"}) {
        SCOPED_TRACE(motion);
        EXPECT_NE(dynamic_cast<AnimationRecord*>(boss->FindObject(motion)), nullptr);
    }
    // The wave strikes at motion frame 59 of mag0.
    auto* magic = dynamic_cast<AnimationRecord*>(boss->FindObject("ANM_e6b1mag0"));
    ASSERT_NE(magic, nullptr);
    // More than 60 frames means frame 59, where the wave strikes, lies inside the motion.
    EXPECT_GT(magic->frameCount, 60u);

    CModelFile* effects = FindModelFile("xeffect");
    ASSERT_NE(effects, nullptr);
    EXPECT_NE(dynamic_cast<AnimationRecord*>(effects->FindObject("ANM_xx11wave")), nullptr);

    CModelFile* stage = FindModelFile("se4_3");
    ASSERT_NE(stage, nullptr);
    // The stage file must hold a placement record under this name, not just any object.
    EXPECT_NE(dynamic_cast<PlacementRecord*>(stage->FindObject("DMY_center01")), nullptr);
}

} // namespace
} // namespace boss_data_test

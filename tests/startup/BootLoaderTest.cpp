// The boot loader in temporary run folders: the settings file, the data files and the save-file
// digests, then the save-slot passes of the game and the hall of fame.
#include "../app/FakeServices.h"
#include "support/TempDir.h"

#include "app/ServerCore.h"
#include "app/startup/BootScreen.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/HallOfFame.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "data/CheckedFile.h"
#include "data/DataFileTables.h"
#include "data/SaveFailures.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "game/flow/GameServices.h"
#include "platform/CRand.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run folder with the built data set and an empty save folder; the program works inside it.
class BootLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests change the process's working directory, so the previous one is kept for
        // TearDown.
        m_previous = fs::current_path();
        fs::create_directories(dir.File("data"));
        fs::create_directories(dir.File("save"));
        // Every built data file is copied in, so tests can damage the copies and leave the build
        // untouched.
        for (const auto& entry : fs::directory_iterator(BinaryDir() + "/data"))
            fs::copy_file(entry.path(), dir.File("data/") + entry.path().filename().string());
        fs::current_path(dir.Path());
        ASSERT_EQ(texts.Load(dir.File("data/text.bin")), 1);
        core.SetDirectory(dir.Path());
        // Settings and saves are pointed at the run folder. With no game services, the loader runs
        // without a game unless a test installs one.
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory(dir.Path());
        SetSaveDirectory(dir.File("save"));
        g_pGameServices = nullptr;
    }
    void TearDown() override
    {
        // Puts back the default settings folder, the default save folder and the working
        // directory.
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
        SetSaveDirectory("save");
        fs::current_path(m_previous);
    }
    // Runs the loader on a boot screen that is not on any list.
    void Load()
    {
        // A fresh boot screen for each run. The loader runs on the calling thread and must report
        // loaderDone as 1 when it returns.
        task = std::make_unique<CTaskBootScreen>();
        BootLoaderThread(task.get());
        ASSERT_EQ(task->loaderDone.load(), 1);
    }

    TempDir dir;
    CTextTable texts;
    CServerCore core;
    std::unique_ptr<CTaskBootScreen> task;

private:
    fs::path m_previous;
};

// One check scenario: a step that damages the run folder, the three flags the loader should
// report, and the expected first failure text.
struct OutcomeCase {
    const char* what;
    std::function<void(BootLoaderTest&, TempDir&)> prepare;
    int32_t settingsOk, dataFilesOk, saveDigestFailed;
    // The first failure text, from the text table with the path where it takes one; empty: none.
    std::function<std::string(TempDir&)> message;
};

TEST_F(BootLoaderTest, OutcomesOfTheChecks)
{
    auto text = [](int32_t n) { return std::string(GetText(n)); };
    // Puts the path in place of the first "%s" in the numbered text.
    auto withPath = [text](int32_t n, const std::string& path) {
        std::string t = text(n);
        return t.replace(t.find("%s"), 2, path);
    };
    const OutcomeCase cases[] = {
        { "no system.dat: both settings files are written", [](BootLoaderTest&, TempDir&) {}, 1, 1, 0,
          [](TempDir&) { return std::string(); } },
        { "a damaged system.dat",
          [](BootLoaderTest&, TempDir& d) {
              // Saves first so a system.dat exists, then flips bit 0x20 of byte 40. Settings fail
              // with text 18 while the data files still pass.
              ASSERT_EQ(GetSystemSettings().Save(), 1);
              std::string bytes = Slurp(d.File("system.dat"));
              bytes[40] = static_cast<char>(bytes[40] ^ 0x20);
              d.Write("system.dat", bytes);
          },
          0, 1, 0, [text](TempDir&) { return text(18); } },
        { "a folder where system.dat cannot be made",
          [](BootLoaderTest&, TempDir& d) {
              // "blocked" is a file, so the settings cannot be written beneath it: text 19.
              d.Write("blocked", "a file, not a folder");
              GetSystemSettings().SetDirectory(d.File("blocked"));
          },
          0, 1, 0, [text](TempDir&) { return text(19); } },
        { "town.bin missing", [](BootLoaderTest&, TempDir& d) { fs::remove(d.File("data/town.bin")); }, 1, 0, 0,
          [withPath](TempDir& d) { return withPath(16, d.File("data/town.bin")); } },
        { "one changed byte in a checked pack",
          [](BootLoaderTest&, TempDir& d) {
              std::string bytes = Slurp(d.File("data/cmn.bin"));
              // Flips the low bit of the middle byte, which is enough to fail that pack's digest.
              bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
              d.Write("data/cmn.bin", bytes);
          },
          1, 0, 0, [withPath](TempDir& d) { return withPath(17, d.File("data/cmn.bin")); } },
        { "a save file failing its digest",
          [](BootLoaderTest&, TempDir& d) {
              // Writes a valid 13-byte checked save, then flips a bit at byte 20. Only
              // saveDigestFailed changes; settings and data still pass.
              CCheckedFile file;
              ASSERT_EQ(file.Open(d.File("save/AreaData07.dat"), 1), 1);
              file.Write("AREA-and-more", 13);
              ASSERT_EQ(file.Close(), 1);
              std::string bytes = Slurp(d.File("save/AreaData07.dat"));
              bytes[20] = static_cast<char>(bytes[20] ^ 4);
              d.Write("save/AreaData07.dat", bytes);
          },
          1, 1, 1, [](TempDir&) { return std::string(); } },
    };
    size_t digestCount = 0;
    GetDataFileDigests(&digestCount);
    // Every case depends on the program's table of data-file digests having the expected length.
    ASSERT_EQ(digestCount, kCheckedDataFileCount) << "the program's data-file digests are linked in";
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder copied from the fixture's data, so one case's damage never
        // reaches the next.
        TempDir run;
        fs::create_directories(run.File("data"));
        fs::create_directories(run.File("save"));
        for (const auto& entry : fs::directory_iterator(dir.File("data")))
            fs::copy_file(entry.path(), run.File("data/") + entry.path().filename().string());
        fs::current_path(run.Path());
        core.SetDirectory(run.Path());
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory(run.Path());
        c.prepare(*this, run);
        // Cleared after prepare, so whatever prepare saved reaches the loader only through the
        // files on disk.
        GetSystemSettings().Reset();
        // The core is shared by all cases, so its count is zeroed before each run.
        core.saveDigestFailed = 0;
        Load();
        EXPECT_EQ(task->settingsOk.load(), c.settingsOk);
        EXPECT_EQ(task->started.load(), 1);
        EXPECT_EQ(task->dataFilesOk.load(), c.dataFilesOk);
        EXPECT_EQ(core.saveDigestFailed.load(), c.saveDigestFailed);
        // Only settings and data files decide this. The failing save digest in the last case still
        // passes.
        EXPECT_EQ(task->AllChecksPassed(), c.settingsOk && c.dataFilesOk);
        EXPECT_EQ(task->GetMessage(), c.message(run));
        if (c.settingsOk) {
            EXPECT_TRUE(fs::exists(run.File("system.dat")));
            EXPECT_TRUE(fs::exists(run.File("gamekif.dat")));
            EXPECT_EQ(IsSystemDataValid(), 1);
        }
        // Leaves the run folder before its TempDir is destroyed at the end of the iteration.
        fs::current_path(dir.Path());
    }
}

// Save slots made through the area record, with worlds of a field type and an event flag.
class SlotPassTest : public BootLoaderTest {
protected:
    void SetUp() override
    {
        BootLoaderTest::SetUp();
        // A saved system.dat lets every start in these tests pass the settings check.
        ASSERT_EQ(GetSystemSettings().Save(), 1);
    }
    // Saves slot `slot` named `name`; with `type11Event` one world of field type 11 holds an event.
    void SaveSlot(int32_t slot, const char* name, bool type11Event, uint32_t plays)
    {
        // Builds slot data by hand. identifier[1] is offset by the slot so each slot differs.
        // Field words 10 (type 0) and 21 (type 11) are added, along with words 201 and 202 in
        // lists 1 and 2. Worlds are then added on words 10 and 21, and the second one may carry
        // the event flag.
        CAreaData area;
        area.Reset();
        area.MakeIdentifier();
        area.identifier[1] += static_cast<uint32_t>(slot);
        area.SetName(name);
        area.Words().Clear();
        for (int32_t type : { 0, 11 }) {
            AreaWord w;
            w.id = 10 + type;
            w.sortValue = static_cast<uint32_t>(w.id);
            w.text = "t" + std::to_string(type);
            w.fieldType = type;
            area.Words().AddWord(0, new AreaWord(w));
        }
        for (int32_t list : { 1, 2 }) {
            AreaWord w;
            w.id = 200 + list;
            w.sortValue = static_cast<uint32_t>(w.id);
            w.text = "w";
            area.Words().AddWord(list, new AreaWord(w));
        }
        area.AddWorld(10, 201, 202);
        CWorldData* world = area.AddWorld(21, 201, 202);
        ASSERT_NE(world, nullptr);
        if (type11Event)
            world->SetEventFlag(1);
        for (uint32_t i = 0; i < plays; ++i)
            area.AddPlayResult(10);
        // On failure, the message adds the area's load-failure text.
        ASSERT_EQ(area.SaveAreaData(slot), 1) << area.GetLoadFailure();
    }
    // The event flag of the slot's type-11 world (its last).
    bool HasType11Event(int32_t slot)
    {
        CAreaData area;
        EXPECT_EQ(area.LoadAreaData(slot), 1);
        // Reads the last world, since SaveSlot adds the type-11 world last.
        return !area.Worlds().empty() && area.Worlds().back()->EventFlag() != 0;
    }
};

TEST_F(SlotPassTest, MigrationRewritesOnlyChangedWritableWholeSlots)
{
    CGameServices game;
    // Slot 1 should be migrated. Slot 2 is write-protected, slot 3's visitor file is damaged, and
    // slot 4 has no event; all three must stay byte for byte.
    SaveSlot(1, "changed", true, 3);
    SaveSlot(2, "protected", true, 1);
    SaveSlot(3, "partial", true, 1);
    SaveSlot(4, "unchanged", false, 9);
    // Slot 3's visitor file is damaged: the slot loads only in part.
    std::string kif = Slurp(GetAreakifPath(3));
    // Flips bit 0x10 of the visitor file's last byte.
    kif[kif.size() - 1] = static_cast<char>(kif.back() ^ 0x10);
    dir.Write("save/Areakif03.dat", kif);
    ASSERT_TRUE(HasType11Event(1));
    fs::permissions(GetAreaDataPath(2), fs::perms::owner_write, fs::perm_options::remove);
    const std::string before2 = Slurp(GetAreaDataPath(2)), before3 = Slurp(GetAreaDataPath(3)),
                      before4 = Slurp(GetAreaDataPath(4));
    // Cleared so that a holder can only come from the loader's rebuild. Slot 4, with 9 plays, is
    // the most played.
    GetAreaHallOfFame()->Reset();
    GetSystemSettings().Reset();
    Load();
    EXPECT_TRUE(task->AllChecksPassed()) << task->GetMessage();
    fs::permissions(GetAreaDataPath(2), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(HasType11Event(1));
    EXPECT_EQ(Slurp(GetAreaDataPath(2)), before2);
    EXPECT_EQ(Slurp(GetAreaDataPath(3)), before3);
    EXPECT_EQ(Slurp(GetAreaDataPath(4)), before4);
    // The hall of fame was rebuilt from the slots: the most played area holds category 3.
    EXPECT_EQ(GetAreaHallOfFame()->Holder(3).name, "unchanged");
}

// Records the passes the loader asks for.
class PassRecorder : public FakeGame {
public:
    using FakeGame::FakeGame;
    // Migration saves only at slot migrateChanges. The other passes save from moveSavesFrom
    // upward, report slot 5 as changed but unsaved, and leave the rest unchanged.
    BootSlotResult ApplyBootSlotPass(int32_t slot, BootSlotPass pass) override
    {
        calls.push_back({ slot, pass });
        if (pass == BootSlotPass::kMigrateType11Events)
            return slot == migrateChanges ? BootSlotResult::kSaved : BootSlotResult::kUnchanged;
        return slot >= moveSavesFrom ? BootSlotResult::kSaved
                                     : slot == 5 ? BootSlotResult::kChanged : BootSlotResult::kUnchanged;
    }
    void RebuildHallOfFame() override { ++rebuilds; }
    int32_t Moves() const
    {
        return static_cast<int32_t>(std::count_if(calls.begin(), calls.end(),
            [](const auto& c) { return c.second == BootSlotPass::kMoveRandomWorldEvent; }));
    }
    std::vector<std::pair<int32_t, BootSlotPass>> calls;
    int32_t migrateChanges = -1;
    int32_t moveSavesFrom = 8;
    int rebuilds = 0;
};

// A clock reading whose seed gives a first draw of the one-in-a-hundred kind (or not).
uint32_t SeedWhere(bool move)
{
    // Tries seeds from 1 upward until the first draw after seeding falls below 100 out of 10000
    // exactly when move is true.
    for (uint32_t s = 1;; ++s) {
        plat::srand(s);
        if ((plat::rand() % 10000 < 100) == move)
            return s;
    }
}

TEST_F(SlotPassTest, OneStartInAHundredMovesAnEventInTheFirstSlotThatSaves)
{
    struct Case {
        const char* what;
        bool moveSeed;
        int32_t migrateChanges;
        int32_t moves;
    };
    const Case cases[] = {
        { "a moving seed: slots 0-8 are tried, 5 changes but does not save, 8 saves", true, -1, 9 },
        { "a seed that does not move", false, -1, 0 },
        { "a moving seed after a migration changed a slot", true, 42, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallJournal journal;
        PassRecorder game(&journal);
        game.migrateChanges = c.migrateChanges;
        g_pGameServices = &game;
        // The test clock supplies the seed the loader draws from. The scoped clock installs it
        // only for this case.
        plat::TestClock clock(SeedWhere(c.moveSeed));
        plat::ScopedClock scoped(&clock);
        Load();
        g_pGameServices = nullptr;
        // Every case expects 100 calls besides the move passes. The moving seed tries slots 0–8
        // until slot 8 saves; slot 5 changes without saving.
        EXPECT_EQ(game.calls.size(), 100u + static_cast<size_t>(c.moves));
        EXPECT_EQ(game.Moves(), c.moves);
        // The hall of fame is rebuilt exactly once per start in every case.
        EXPECT_EQ(game.rebuilds, 1);
    }
}

// The start's migration of a slot writes the slot's set of files or none of them: a write-protected
// slot file keeps the slot as it is, with no line and nothing counted unsaved (the start saves what
// it may write); a write-protected gamekif.dat holds nothing back, is named and counted, and the
// migrated slot is not written again at the next start.
TEST_F(SlotPassTest, TheStartsMigrationOverAWriteProtectedFileWritesWhatItMay)
{
    enum File { kData, kVisitors, kSystem, kKif, kFileCount };
    const std::string paths[kFileCount]
        = { GetAreaDataPath(1), GetAreakifPath(1), dir.File("system.dat"), dir.File("gamekif.dat") };
    struct Row {
        File kept;
        std::set<File> written;
        std::vector<std::string> said;
    };
    // Protecting the slot's data file writes nothing and logs nothing. Protecting gamekif.dat
    // still writes the data, visitor and settings files, and logs two lines.
    const Row rows[] = {
        { kData, {}, {} },
        { kKif, { kData, kVisitors, kSystem },
            { "Could not save gamekif.dat:", "the file is write-protected" } },
    };
    // No start of this test is the one in a hundred that moves a world event.
    plat::TestClock clock(SeedWhere(false));
    plat::ScopedClock scoped(&clock);
    for (const Row& row : rows) {
        SCOPED_TRACE(paths[row.kept]);
        SaveSlot(1, "migrated", true, 3);
        CGameServices game;
        fs::permissions(paths[row.kept], fs::perms::owner_write, fs::perm_options::remove);
        std::vector<std::string> lines;
        plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
        // Clears the unsaved list left by earlier starts, so only this row's starts are counted.
        ForgetUnsavedFiles();
        for (const bool again : { false, true }) {
            SCOPED_TRACE(again ? "the next start" : "the first start");
            // A new inode shows the file was replaced. Files not written must also keep their
            // bytes.
            ino_t before[kFileCount];
            std::string bytes[kFileCount];
            for (int f = 0; f < kFileCount; ++f) {
                before[f] = InodeOf(paths[f]);
                bytes[f] = Slurp(paths[f]);
            }
            lines.clear();
            GetSystemSettings().Reset();
            Load();
            EXPECT_TRUE(task->AllChecksPassed()) << task->GetMessage();
            for (int f = 0; f < kFileCount; ++f) {
                // The next start writes nothing, because the slot was already migrated on the
                // first start.
                const bool written = !again && row.written.count(static_cast<File>(f)) != 0;
                EXPECT_EQ(InodeOf(paths[f]) != before[f], written) << paths[f];
                if (!written) {
                    EXPECT_EQ(Slurp(paths[f]), bytes[f]) << paths[f];
                }
            }
            EXPECT_EQ(lines, again ? std::vector<std::string> {} : row.said);
        }
        plat::SetLogSink({});
        // The protected path counts as unsaved only in the row that logs lines.
        const std::vector<std::string> unsaved
            = row.said.empty() ? std::vector<std::string> {} : std::vector<std::string> { paths[row.kept] };
        EXPECT_EQ(GetUnsavedFiles(), unsaved);
        ForgetUnsavedFiles();
        // Write permission comes back so the next row's SaveSlot can write the slot again.
        fs::permissions(paths[row.kept], fs::perms::owner_write, fs::perm_options::add);
    }
}

} // namespace

#include "app/GameCalls.h"
#include "app/ServerCore.h"
#include "data/LevelTables.h"
#include "data/Md5.h"
#include "data/PackArchive.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"

#include "FakeServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

std::vector<uint8_t> Ints(size_t count, int32_t first)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) {
        int32_t v = first + static_cast<int32_t>(i);
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    }
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A run folder with profile.ini, data/text.bin and a complete data/pack.bin; a test then removes or
// spoils what it wants to see fail.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.File("data"));
        SetPort("20000");
        std::vector<std::string> texts;
        for (int i = 0; i < 80; ++i)
            texts.push_back("T" + std::to_string(i));
        texts[16] = "missing %s!";
        texts[17] = "changed %s!";
        ASSERT_EQ(WriteTextTable(dir.File("data/text.bin"), texts), 1);
        entries = {
            { "ItemBreakObject.lst", Ints(3900, 1000) },
            { "ItemIdolSub.lst", Ints(650, 2000) },
            { "ItemIdol.lst", Ints(3900, 3000) },
            { "ItemSpecial.lst", Ints(3900, 4000) },
            { "Enemy.lst", Ints(3900, 5000) },
            { "NGWordList.txt", Bytes("1\r\nbad\r\n") },
        };
    }
    void SetPort(const std::string& port)
    {
        WriteWholeFile(dir.File("profile.ini"), Bytes("[VELDRAN]\nPORT=" + port + "\n"));
    }
    void WritePack() { ASSERT_EQ(WritePackArchive(dir.File("data/pack.bin"), entries), 1); }
    void Drop(const std::string& name)
    {
        std::erase_if(entries, [&](const PackSource& e) { return e.name == name; });
    }
    // Starts a headless core in the fixture folder; the core is shut down by the fixture.
    int32_t StartHeadless()
    {
        core = std::make_unique<CServerCore>();
        core->SetDirectory(dir.Path());
        core->SetShutDownPause(0);
        return core->StartHeadless(5);
    }
    void TearDown() override
    {
        if (core) {
            core->StopMainLoop();
            core->ShutDown();
            core.reset();
        }
    }

    TempDir dir;
    std::vector<PackSource> entries;
    std::unique_ptr<CServerCore> core;
};

TEST_F(CoreFixture, PortRange)
{
    WritePack();
    struct Case {
        const char* port;
        bool passes;
    };
    for (const Case& c : { Case { "19999", false }, Case { "20101", false }, Case { "20100", true },
             Case { "20000", true } }) {
        SetPort(c.port);
        int32_t result = StartHeadless();
        EXPECT_EQ(result, c.passes ? 1 : 0) << c.port;
        if (!c.passes) {
            EXPECT_EQ(core->GetErrorText(), "T0") << c.port;
            EXPECT_EQ(core->IsErrorSet(), 1);
        } else {
            EXPECT_EQ(core->GetPort(), static_cast<uint16_t>(std::stoi(c.port)));
        }
        TearDown();
    }
}

TEST_F(CoreFixture, PackOpenFailures)
{
    // No pack at all: text 4.
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T4");
    TearDown();

    // One that stands there but cannot be opened (a link to itself, which not even the superuser
    // opens): named with the system's reason.
    std::filesystem::create_symlink("pack.bin", dir.File("data/pack.bin"));
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "Could not read " + dir.File("data/pack.bin") + ": Too many levels of symbolic links");
    TearDown();
    std::filesystem::remove(dir.File("data/pack.bin"));

    // A damaged body: text 5.
    WritePack();
    std::vector<uint8_t> bytes = ReadWholeFile(dir.File("data/pack.bin"));
    bytes[40] ^= 0x5A;
    WriteWholeFile(dir.File("data/pack.bin"), bytes);
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T5");
    TearDown();

    // A checked file that is not a pack: text 6.
    CCheckedFile file;
    ASSERT_EQ(file.Open(dir.File("data/pack.bin"), 1), 1);
    file.Write("NOPE\0\0\0\0", 8);
    ASSERT_EQ(file.Close(), 1);
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T6");
}

TEST_F(CoreFixture, MissingListsAfterEarlierTablesWereReplaced)
{
    LoadedLevelTables& tables = GetLoadedLevelTables();
    tables.breakObject[5][649] = -1;
    tables.idolSub[0] = -1;
    tables.idol[0][0] = -1;
    Drop("ItemIdol.lst");
    WritePack();
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T7");
    EXPECT_EQ(tables.breakObject[0][0], 1000);
    EXPECT_EQ(tables.breakObject[5][649], 1000 + 3899);
    EXPECT_EQ(tables.idolSub[0], 2000);
    EXPECT_EQ(tables.idol[0][0], -1) << "the missing table is left as it was";
}

TEST_F(CoreFixture, ShortListCountsAsMissing)
{
    entries[1].data.resize(2596); // ItemIdolSub.lst one value short
    WritePack();
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T7");
}

TEST_F(CoreFixture, MissingEnemyListAndNgWords)
{
    Drop("Enemy.lst");
    WritePack();
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T8");
    TearDown();

    SetUp();
    Drop("NGWordList.txt");
    WritePack();
    EXPECT_EQ(StartHeadless(), 0);
    EXPECT_EQ(core->GetErrorText(), "T9");
}

TEST_F(CoreFixture, MissingTextTableStillGivesAClearMessage)
{
    // The headless host's log is all its operator sees: without its texts it does not start, and
    // the built-in words name the file; one that stands there but cannot be opened (a link to
    // itself: not even the superuser opens it) is not missing, and the reason comes with it.
    const std::string path = dir.File("data/text.bin");
    for (const bool missing : { true, false }) {
        SCOPED_TRACE(missing ? "missing" : "cannot be opened");
        std::filesystem::remove(path);
        if (!missing)
            std::filesystem::create_symlink("text.bin", path);
        EXPECT_EQ(StartHeadless(), 0);
        EXPECT_EQ(core->GetErrorText(),
            missing ? "a data file is missing: " + path : "Could not read " + path + ": Too many levels of symbolic links");
        TearDown();
    }
}

TEST_F(CoreFixture, HeadlessStartRunsTheGameThreadAndStops)
{
    WritePack();
    InstalledFakes fakes;
    ASSERT_EQ(StartHeadless(), 1);
    EXPECT_EQ(core->IsCommandLineAreaGiven(), 1);
    EXPECT_EQ(core->GetCommandLineArea(), 5);
    EXPECT_EQ(GetLoadedLevelTables().enemy[5][649], 5000 + 3899);
    ASSERT_NE(g_pGameCallQueue.load(), nullptr);
    ASSERT_NE(g_pUiCallQueue.load(), nullptr);
    ASSERT_NE(g_pFrameCallQueue.load(), nullptr);

    // A game-queue call runs on the game thread within a few frames.
    PostPingClients();
    for (int i = 0; i < 6000 && fakes.journal.calls.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fakes.journal.Take(), (std::vector<std::string> { "PingClients()" }));
    EXPECT_TRUE(core->IsGameThreadRunning());

    core->StopMainLoop();
    EXPECT_FALSE(core->IsGameThreadRunning());
    EXPECT_TRUE(core->IsStopRequested());
    core->ShutDown();
    EXPECT_EQ(g_pGameCallQueue.load(), nullptr);
    EXPECT_EQ(g_pGameTaskList, nullptr);
    EXPECT_EQ(g_pRenderTaskList, nullptr);
}

// Tasks made on the game thread by a game-queue call, ending into a shared journal.
std::mutex g_endLock;
std::vector<std::string> g_ends;

class EndingTask : public CTask {
public:
    explicit EndingTask(uint16_t taskId)
    {
        id = taskId;
        order = taskId;
        stateFunction = TaskNoop;
    }
    void OnDelete() override
    {
        std::lock_guard<std::mutex> guard(g_endLock);
        g_ends.push_back(std::to_string(id));
    }
};

void AddAreaTasks(CallRecord*)
{
    for (uint16_t id : { 10007, 10000, 10016, 10016, 10016, 10009, 10006, 10005 })
        g_pGameTaskList->AddTask(new EndingTask(id));
}

TEST_F(CoreFixture, GameThreadStopsTheTasksInOrderThenPausesBeforeDeletingTheRest)
{
    WritePack();
    ASSERT_EQ(StartHeadless(), 1);
    core->SetShutDownPause(60);
    ASSERT_TRUE(g_pGameCallQueue.load()->Post(AddAreaTasks, nullptr, 0));
    for (int i = 0; i < 6000 && g_pGameTaskList->FindTask(10005) == nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto start = std::chrono::steady_clock::now();
    core->StopMainLoop();
    auto took = std::chrono::steady_clock::now() - start;
    // The three players, the game control, the lobby login, then the socket and the main task, one
    // group a frame; the keep-alive (10006) is left to the final deletion after the pause.
    EXPECT_EQ(g_ends,
        (std::vector<std::string> {
            "10016", "10016", "10016", "10009", "10005", "10000", "10007", "10006" }));
    EXPECT_GE(took, std::chrono::milliseconds(60));
}

// Without a window system there is no display to set a mode on: the start ends with text 1.
TEST_F(CoreFixture, OperatorRoadWithoutWindowSystemFailsWithText1)
{
    WritePack();
    core = std::make_unique<CServerCore>();
    core->SetDirectory(dir.Path());
    EXPECT_EQ(core->Start(), 0);
    EXPECT_EQ(core->IsErrorSet(), 1);
    EXPECT_EQ(core->GetErrorText(), core->GetTextOrNumber(TEXT_NO_DISPLAY_MODE));
    EXPECT_EQ(core->IsCommandLineAreaGiven(), 0);
    EXPECT_EQ(core->GetCommandLineArea(), -1);
}

DataFileDigest DigestOf(const char* name, const std::string& contents)
{
    DataFileDigest entry { name, {} };
    CMd5::Compute(contents.data(), contents.size(), entry.digest);
    return entry;
}

TEST_F(CoreFixture, DataFileCheck)
{
    const DataFileDigest table[] = {
        DigestOf("field.bin", "field data"),
        DigestOf("gcmn.bin", "gcmn data"),
        DigestOf("town.bin", "town data"),
    };
    WriteWholeFile(dir.File("data/field.bin"), Bytes("field data"));
    // gcmn.bin and town.bin are both missing: the first one is reported and the check stops there.
    core = std::make_unique<CServerCore>();
    core->SetDirectory(dir.Path());
    WritePack();
    ASSERT_EQ(core->StartHeadless(1), 1);
    EXPECT_EQ(core->CheckDataFiles(table, 3), 0);
    EXPECT_EQ(core->GetDataFileText(), "missing " + dir.Path() + "/data/gcmn.bin!");

    WriteWholeFile(dir.File("data/gcmn.bin"), Bytes("gcmn data"));
    WriteWholeFile(dir.File("data/town.bin"), Bytes("town data, changed"));
    EXPECT_EQ(core->CheckDataFiles(table, 3), 0);
    EXPECT_EQ(core->GetDataFileText(), "changed " + dir.Path() + "/data/town.bin!");

    // One that stands there but cannot be opened is named with the system's reason, not as missing.
    std::filesystem::remove(dir.File("data/town.bin"));
    std::filesystem::create_symlink("town.bin", dir.File("data/town.bin"));
    EXPECT_EQ(core->CheckDataFiles(table, 3), 0);
    EXPECT_EQ(core->GetDataFileText(),
        "Could not read " + dir.Path() + "/data/town.bin: Too many levels of symbolic links");

    std::filesystem::remove(dir.File("data/town.bin"));
    WriteWholeFile(dir.File("data/town.bin"), Bytes("town data"));
    EXPECT_EQ(core->CheckDataFiles(table, 3), 1);
    EXPECT_EQ(core->IsErrorSet(), 0) << "the data-file check never touches the start-up error";
}

// Counts the boot's save-slot passes and notes how many migrations came before the hall of fame.
class SlotPassCounter : public FakeGame {
public:
    using FakeGame::FakeGame;
    BootSlotResult ApplyBootSlotPass(int32_t, BootSlotPass pass) override
    {
        ++(pass == BootSlotPass::kMigrateType11Events ? migrations : moves);
        return BootSlotResult::kAbsent;
    }
    void RebuildHallOfFame() override { migrationsBeforeHall.push_back(migrations); }
    int migrations = 0;
    int moves = 0;
    std::vector<int> migrationsBeforeHall;
};

// Every file below `root` with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const std::string& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadWholeFile(entry.path().string());
    return files;
}

// The headless start runs the boot's checks in its order (settings file, save digests, data files)
// and stops at the first failure before the slot passes; when all pass, every slot is migrated and
// then the hall of fame is rebuilt.
TEST_F(CoreFixture, HeadlessStartRunsTheBootsChecksInItsOrder)
{
    WritePack();
    // The save slots' paths are relative, as in the program's run folder; the working folder, the
    // digest table and the settings are put back however the test ends.
    struct Restore {
        std::filesystem::path folder = std::filesystem::current_path();
        size_t count = 0;
        const DataFileDigest* table = GetDataFileDigests(&count);
        ~Restore()
        {
            std::filesystem::current_path(folder);
            InstallDataFileDigests(table, count);
            GetSystemSettings().Reset();
            GetSystemSettings().SetDirectory("");
        }
    } restore;
    static const DataFileDigest kTable[] = { DigestOf("one.bin", "one data") };
    InstallDataFileDigests(kTable, 1);
    std::filesystem::current_path(dir.Path());

    auto soundSettings = [this] {
        CSystemSettings& settings = GetSystemSettings();
        settings.Reset();
        settings.SetDirectory(dir.Path());
        ASSERT_EQ(settings.Save(), 1);
    };
    auto damageSettings = [this, soundSettings] {
        soundSettings();
        std::vector<uint8_t> bytes = ReadWholeFile(dir.File("system.dat"));
        bytes[40] ^= 0x20;
        WriteWholeFile(dir.File("system.dat"), bytes);
    };
    auto removeDataFile = [this] { std::filesystem::remove(dir.File("data/one.bin")); };
    auto changeSave = [this] {
        CCheckedFile file;
        ASSERT_EQ(file.Open(dir.File("save/AreaData07.dat"), 1), 1);
        file.Write("AREA-and-more", 13);
        ASSERT_EQ(file.Close(), 1);
        std::vector<uint8_t> bytes = ReadWholeFile(dir.File("save/AreaData07.dat"));
        bytes[20] ^= 4;
        WriteWholeFile(dir.File("save/AreaData07.dat"), bytes);
    };
    const std::string settingsLine = "T18 (" + dir.File("system.dat") + ")";
    const std::string dataLine = "missing " + dir.File("data/one.bin") + "!";
    struct Case {
        const char* what;
        std::vector<std::function<void()>> prepare;
        const std::string* error; // null: the host starts
        int32_t saveDigestFailed;
    };
    const Case cases[] = {
        { "no system.dat: it is made with gamekif.dat", {}, nullptr, 0 },
        { "a save changed outside the program", { changeSave }, nullptr, 1 },
        { "a damaged system.dat", { damageSettings }, &settingsLine, 0 },
        { "a damaged system.dat before a missing data file", { damageSettings, removeDataFile }, &settingsLine, 0 },
        { "a missing data file", { soundSettings, removeDataFile }, &dataLine, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : { "system.dat", "gamekif.dat", "save" })
            std::filesystem::remove_all(dir.File(name));
        std::filesystem::create_directories(dir.File("save"));
        WriteWholeFile(dir.File("data/one.bin"), Bytes("one data"));
        for (const auto& step : c.prepare)
            step();
        GetSystemSettings().Reset();
        const auto before = FolderBytes(dir.Path());
        InstalledFakes fakes;
        SlotPassCounter game(&fakes.journal);
        g_pGameServices = &game;
        const int32_t started = StartHeadless();
        EXPECT_EQ(core->saveDigestFailed.load(), c.saveDigestFailed);
        const std::string error = core->GetErrorText();
        TearDown();
        g_pGameServices = &fakes.game;
        if (c.error != nullptr) {
            EXPECT_EQ(started, 0);
            EXPECT_EQ(error, *c.error);
            EXPECT_EQ(FolderBytes(dir.Path()), before) << "a refused start writes nothing";
            EXPECT_EQ(game.migrations + game.moves, 0);
            EXPECT_TRUE(game.migrationsBeforeHall.empty());
        } else {
            EXPECT_EQ(started, 1);
            EXPECT_EQ(IsSystemDataValid(), 1);
            EXPECT_TRUE(std::filesystem::exists(dir.File("gamekif.dat")));
            EXPECT_EQ(game.migrations, 100);
            EXPECT_EQ(game.migrationsBeforeHall, std::vector<int> { 100 });
        }
    }
}

TEST(DescribeText, FallsBackToABuiltInLine)
{
    EXPECT_NE(DescribeText(70).find("message 70"), std::string::npos);
    CTextTable table;
    ASSERT_EQ(table.LoadBody(reinterpret_cast<const uint8_t*>("\x01\x00\x00\x00\x02\x00\x00\x00hi"), 10), 1);
    EXPECT_EQ(DescribeText(0), "hi");
    EXPECT_NE(DescribeText(1).find("message 1"), std::string::npos);
}

} // namespace

// The background loader: the rules of its lists, and whole loads through its threads from packs and
// loose files written by the test, with a stand-in model library (FakeLoaderBackend.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "FakeLoaderBackend.h"
#include "GzipTestSupport.h"
#include "app/CallQueue.h"
#include "app/GameCalls.h"
#include "loader/LoadList.h"
#include "loader/Loader.h"
#include "loader/LoaderState.h"
#include "model/LoaderStatus.h"
#include "platform/Time.h"
#include "support/WaitUntil.h"

using fakeloader::FakeBackend;
using fakeloader::MakeImage;

namespace {

// Copies the entry's name array into a std::string so EXPECT_EQ compares text rather than
// pointers.
std::string Name(const LoadListEntry& e) { return e.name; }

// Gives each test its own temporary directory, named by pid and test name, containing an empty
// data folder, and makes it the working directory. Every pack type gets an empty directory, and
// the compiled-in tables are put back in TearDown.
class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldDir = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() /
                ("veldran_loader_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        std::filesystem::current_path(m_dir);
        for (int32_t i = 0; i < kModelPackCount; ++i)
            m_packs[i] = {ModelPackPath(i), nullptr, 0};
        // Keeps the tables that were in use before, so TearDown can restore them.
        m_programPacks = InstallModelDirectories(m_packs);
        ResetLoadList();
        ClearLoadedObjectTables();
        SetLoaderRunning(1);
        // Resets the restart budget so the per-process limit checked by the stall tests starts
        // from zero in every test.
        ResetLoaderRestartBudget();
    }
    void TearDown() override
    {
        // Models are freed through the same backend before the list is cleared. Running is set
        // again because some tests stop the loader.
        FreeLoadedObjects(backend);
        ResetLoadList();
        SetLoaderRunning(1);
        InstallModelDirectories(m_programPacks);
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }

    struct Model {
        Model(std::string n, bool c, std::string p = "") : name(std::move(n)), compressed(c), payload(std::move(p)) {}
        std::string name;
        bool compressed;
        std::string payload;  // defaults to the name
    };

    // Writes a pack of the given type with its models at 2048-byte steps and installs its directory.
    void WritePack(int32_t type, const std::vector<Model>& models, uint32_t cutBytes = 0)
    {
        std::vector<uint8_t> pack;
        auto& records = m_records[type];
        records.clear();
        for (const Model& m : models) {
            // Rounds the pack up to the next multiple of 2048; a pack 2100 bytes long grows to
            // 4096 before the next model is placed. The first model starts at 0.
            pack.resize((pack.size() + 2047) & ~size_t(2047));
            const auto image = MakeImage(m.payload.empty() ? m.name : m.payload);
            // Compressed models are stored as zlib-made gzip members. An unpackedSize of 0 marks a
            // record as stored plain.
            const auto stored = m.compressed ? gztest::ZlibGzip(image) : image;
            ModelDirectoryRecord r{};
            std::snprintf(r.name, sizeof r.name, "%s", m.name.c_str());
            r.offset = uint32_t(pack.size());
            r.storedSize = uint32_t(stored.size());
            r.unpackedSize = m.compressed ? uint32_t(image.size()) : 0;
            records.push_back(r);
            pack.insert(pack.end(), stored.begin(), stored.end());
        }
        // Cuts bytes from the end after the records are made, so the last record reaches past the
        // file's end.
        pack.resize(pack.size() - cutBytes);
        // The pack path past its first two characters is written relative to the fixture's
        // directory.
        WriteFile(std::string(ModelPackPath(type)).substr(2), pack);
        // The records live in m_records[type], so the directory's pointer stays valid until this
        // type is rewritten.
        m_packs[type].records = records.data();
        m_packs[type].count = uint32_t(records.size());
    }
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // The payload of the model at the load-list entry named `name`, or "" when none.
    static std::string LoadedPayload(const std::string& name)
    {
        // loaded[i] and objects[i] run in parallel. Entries whose object is null are skipped, and
        // a missing name gives an empty string.
        const LoaderTables& t = GetLoaderTables();
        for (uint32_t i = 0; i < t.loadedCount; ++i)
            if (Name(t.loaded[i]) == name && t.objects[i]) {
                const std::vector<uint8_t>& payload = fakeloader::Model(t.objects[i]).payload;
                return std::string(payload.begin(), payload.end());
            }
        return "";
    }
    static CModelFile* LoadedObject(const std::string& name)
    {
        const LoaderTables& t = GetLoaderTables();
        for (uint32_t i = 0; i < t.loadedCount; ++i)
            if (Name(t.loaded[i]) == name)
                return t.objects[i];
        return nullptr;
    }

    FakeBackend backend;
    ModelPackDirectory m_packs[kModelPackCount];
    const ModelPackDirectory* m_programPacks = nullptr; // the compiled-in tables, put back after each test
    std::vector<ModelDirectoryRecord> m_records[kModelPackCount];
    std::filesystem::path m_dir;
    std::filesystem::path m_oldDir;
};

// Steps the program clock quickly while a frozen run holds a producer, so its stall is seen in a few
// milliseconds. The clock stands still otherwise: a run that goes through is never timed out just
// because its threads were kept from running on a busy machine.
class ClockRunner {
public:
    // Makes a TestClock the program clock for the runner's lifetime. A thread steps that clock by
    // 100 ms about every millisecond, but only while some producer is held, so the fake stream's
    // 5000 ms limit is passed after 51 steps.
    explicit ClockRunner(const std::atomic<int>& held) : m_scoped(&m_clock), m_thread([this, &held] {
        while (!m_stop.load()) {
            if (held.load() > 0)
                m_clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    // Joining is required before the members go, because destroying a joinable std::thread
    // terminates the program.
    ~ClockRunner()
    {
        m_stop.store(true);
        m_thread.join();
    }

private:
    // Declared before the thread so the clock is installed before the thread starts and is removed
    // only after it has stopped.
    plat::TestClock m_clock;
    plat::ScopedClock m_scoped;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST_F(LoaderFixture, NamesAreUpperCasedGetTheExtensionAndAreListedOnce)
{
    AddLoadEntryByName(8, "ctu0ski2");
    AddLoadEntryByName(8, "Model.bin");
    AddLoadEntryByName(8, "CTU0SKI2.qms");            // the same name with its extension
    AddLoadEntryByName(12, "ctu0ski2");               // the same name with another type
    const LoadRequest skip = {-1, "OTHER"};
    AddLoadEntry(&skip);
    const LoadRequest list[] = {{3, "desk"}, {4, "TOP"}, {-1, "after the end"}, {5, "never"}};
    AddLoadEntries(list);
    AddLoadEntryByName(3, "a_name_much_too_long_for_an_entry");

    const LoaderTables& t = GetLoaderTables();
    // Four entries remain. The repeat with an extension and the repeat with another type are
    // dropped, the type -1 request is skipped, AddLoadEntries stops at its -1 entry, and the
    // over-long name is refused.
    ASSERT_EQ(t.loadCount, 4u);
    EXPECT_EQ(Name(t.load[0]), "CTU0SKI2.QMS");
    EXPECT_EQ(Name(t.load[1]), "MODEL.BIN");
    EXPECT_EQ(Name(t.load[2]), "DESK.QMS");
    EXPECT_EQ(t.load[3].type, 4);
    // The slot after the last entry holds the terminator: type -1 and the name "NULL".
    EXPECT_EQ(t.load[4].type, -1);
    EXPECT_EQ(Name(t.load[4]), "NULL");
    const LoadRequest asked = {0, "desk.qms"};
    // The match is by name only. The request asks for type 0 in lower case with the extension,
    // while DESK was listed as type 3.
    EXPECT_EQ(IsLoadListed(&asked), 1);
    const LoadRequest notAsked = {0, "never"};
    EXPECT_EQ(IsLoadListed(&notAsked), 0);
}

TEST_F(LoaderFixture, TheListHolds127RequestsAnd16LooseFiles)
{
    // Of 140 requests only the first 127 fit, and slot 127 holds the terminator.
    for (int i = 0; i < 140; ++i)
        AddLoadEntryByName(9, ("M" + std::to_string(i)).c_str());
    const LoaderTables& t = GetLoaderTables();
    EXPECT_EQ(t.loadCount, 127u);
    EXPECT_EQ(Name(t.load[126]), "M126.QMS");
    EXPECT_EQ(t.load[127].type, -1);

    ResetLoadList();
    for (int i = 0; i < 17; ++i) {
        const std::string name = "loose" + std::to_string(i) + ".qms";
        const LoadRequest r = {kLooseFileType, name.c_str()};
        AddLoadEntry(&r);
    }
    // The seventeenth loose file is refused, so the main list stops at 16 although it has room.
    EXPECT_EQ(t.loadCount, 16u);
    EXPECT_EQ(t.looseCount, 16u);
    const LoadRequest seventeenth = {kLooseFileType, "loose16.qms"};
    EXPECT_EQ(IsLoadListed(&seventeenth), 0);
    // Loose records keep the name as given by AddLoadEntry, and the whole file as their size.
    EXPECT_STREQ(t.loose[0].name, "loose0.qms");
    EXPECT_EQ(t.loose[0].storedSize, UINT32_MAX);
    // Once the loose table is full, even a new short name is refused.
    AddLoadEntryByName(kLooseFileType, "x");
    EXPECT_EQ(t.loadCount, 16u);
}

TEST_F(LoaderFixture, RecordsAreFoundByNameAndTheListIsSortedByTypeAndOffset)
{
    WritePack(8, {{"S1.QMS", true}, {"S2.QMS", true}, {"S3.QMS", false}});
    WritePack(0, {{"C1.QMS", false}, {"C2.QMS", true}});
    AddLoadEntryByName(8, "s3");
    AddLoadEntryByName(kLooseFileType, "Extra.qms.gz");
    AddLoadEntryByName(0, "c2");
    AddLoadEntryByName(8, "s1");
    AddLoadEntryByName(0, "c1");
    const LoaderTables& t = GetLoaderTables();
    // The offsets are S1 at 0, S2 rounded up to 2048, and S3 at 4096, since each image is far
    // under 2048 bytes.
    EXPECT_EQ(FindModelTableEntry(&t.load[0])->offset, 4096u);
    // A loose request resolves to a loose record rather than to a pack record.
    EXPECT_EQ(FindModelTableEntry(&t.load[1]), &t.loose[0]);
    const LoadListEntry other = {kLooseFileType, "EXTRA.BIN"};  // the same stem finds the record
    EXPECT_EQ(FindModelTableEntry(&other), &t.loose[0]);
    const LoadListEntry missing = {8, "S9.QMS"};
    EXPECT_EQ(FindModelTableEntry(&missing), nullptr);

    // Entries are ordered by type, then by offset within the type, with the loose file after the
    // type-8 models.
    ASSERT_TRUE(SortLoadList());
    std::vector<std::string> order;
    for (uint32_t i = 0; i < t.loadCount; ++i)
        order.push_back(Name(t.load[i]));
    EXPECT_EQ(order, (std::vector<std::string>{"C1.QMS", "C2.QMS", "S1.QMS", "S3.QMS", "EXTRA.QMS.GZ"}));
}

TEST_F(LoaderFixture, ALoadReadsPacksAndLooseFilesThroughTheThreads)
{
    // The 100000- and 70000-byte payloads span several 32 KB stream blocks, so hand-offs between
    // the threads are exercised.
    WritePack(0, {{"FRAMEBUF.QMS", false}, {"CMN2.QMS", true, std::string(100000, 'c')}});
    WritePack(8, {{"SD1.QMS", true}, {"SD2.QMS", true, std::string(70000, 's')}, {"SD3.QMS", false}});
    WriteFile("data/EXTRA.QMS.GZ", gztest::ZlibGzip(MakeImage("loose and packed")));
    WriteFile("data/PLAIN.QMS", MakeImage("loose"));

    // An empty list still succeeds.
    EXPECT_EQ(RunLoaderMaster(backend), 1u) << "empty list";
    AddLoadEntryByName(8, "sd3");
    AddLoadEntryByName(0, "framebuf");
    AddLoadEntryByName(kLooseFileType, "extra.qms.gz");
    AddLoadEntryByName(8, "sd1");
    AddLoadEntryByName(0, "cmn2");
    AddLoadEntryByName(kLooseFileType, "plain");
    AddLoadEntryByName(8, "sd2");
    ASSERT_EQ(RunLoaderMaster(backend), 1u);
    EXPECT_EQ(GetLoaderError(), 0);
    const LoaderTables& t = GetLoaderTables();
    EXPECT_EQ(t.loadedCount, 7u);
    EXPECT_EQ(LoadedPayload("FRAMEBUF.QMS"), "FRAMEBUF.QMS");
    EXPECT_EQ(LoadedPayload("CMN2.QMS"), std::string(100000, 'c'));
    EXPECT_EQ(LoadedPayload("SD1.QMS"), "SD1.QMS");
    EXPECT_EQ(LoadedPayload("SD2.QMS"), std::string(70000, 's'));
    EXPECT_EQ(LoadedPayload("SD3.QMS"), "SD3.QMS");
    EXPECT_EQ(LoadedPayload("EXTRA.QMS.GZ"), "loose and packed");
    EXPECT_EQ(LoadedPayload("PLAIN.QMS"), "loose");
    EXPECT_STREQ(t.loose[0].name, "EXTRA.QMS");  // the suffix is cut once the image is known compressed
    // The backend holds all seven models after a successful run.
    EXPECT_EQ(backend.live.size(), 7u);
}

TEST_F(LoaderFixture, ASecondLoadReadsOnlyNewModelsAndHandsKeptOnesOverByName)
{
    WritePack(0, {{"C1.QMS", false}, {"C2.QMS", true}});
    WritePack(8, {{"S1.QMS", true}, {"S2.QMS", true}, {"S3.QMS", true}});
    for (const char* n : {"c1", "c2", "s1", "s2"})
        AddLoadEntryByName(n[0] == 'c' ? 0 : 8, n);
    ASSERT_EQ(RunLoaderMaster(backend), 1u);
    CModelFile* c1 = LoadedObject("C1.QMS");
    CModelFile* s2 = LoadedObject("S2.QMS");
    CModelFile* s1 = LoadedObject("S1.QMS");
    EXPECT_EQ(backend.parses.load(), 4);

    // The next list leaves out S1 and, against the rule, the common C2; it adds S3.
    ResetLoadList();
    for (const char* n : {"s3", "c1", "s2"})
        AddLoadEntryByName(n[0] == 'c' ? 0 : 8, n);
    // Only S1 goes. C2, though left off the list, stays loaded, as its payload check below shows,
    // and is not read again.
    UnloadUnwantedObjects(backend, true);
    EXPECT_EQ(backend.live.count(s1), 0u) << "dropped models go before reading starts";
    EXPECT_EQ(backend.unloads, 1);
    ASSERT_EQ(RunLoaderMaster(backend), 1u);
    // The four parses of the first run plus S3.
    EXPECT_EQ(backend.parses.load(), 5);
    EXPECT_EQ(LoadedObject("C1.QMS"), c1);
    EXPECT_EQ(LoadedObject("S2.QMS"), s2);
    // Every model sits at its own entry: kept ones are not shifted by the one that was dropped.
    for (const char* n : {"C1.QMS", "C2.QMS", "S2.QMS", "S3.QMS"})
        EXPECT_EQ(LoadedPayload(n), n);
    EXPECT_EQ(backend.live.size(), 4u);

    // Unloads every remaining model and empties the loaded table.
    FreeLoadedObjects(backend);
    EXPECT_TRUE(backend.live.empty());
    EXPECT_EQ(GetLoaderTables().loadedCount, 0u);
}

TEST_F(LoaderFixture, DamagedRequestsFailTheLoadWithTheirCodes)
{
    WritePack(8, {{"S1.QMS", true}, {"S2.QMS", true}});
    // A member whose trailer does not match its data, stored in pack 12.
    WritePack(12, {{"G1.QMS", true}, {"G2.QMS", true}});
    {
        // A gzip member ends with its CRC-32 and then its length. Flipping bit 0x40 in the byte
        // eight from the end changes the CRC while the data stays intact.
        const ModelDirectoryRecord& g2 = m_records[12][1];
        std::fstream f("data/gimmick.bin", std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(g2.offset + g2.storedSize - 8);
        const int crc = f.get();
        f.seekp(g2.offset + g2.storedSize - 8);
        f.put(char(crc ^ 0x40));
    }
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"missing from the directory", [] { AddLoadEntryByName(8, "s9"); }, kLoaderNotInDirectory},
        {"pack file missing", [&] { AddLoadEntryByName(8, "s1"); std::filesystem::rename("data/skill.bin", "data/x"); },
         kLoaderPackOpenFailed},
        {"loose file missing", [] { AddLoadEntryByName(kLooseFileType, "nothere"); }, kLoaderLooseOpenFailed},
        {"file shorter than its record", [&] { WritePack(8, {{"S1.QMS", false}, {"S2.QMS", false}}, 5);
                                               // Cutting 5 bytes leaves S1 whole, but S2, the last
                                               // record, ends past the file.
                                               AddLoadEntryByName(8, "s1");
                                               AddLoadEntryByName(8, "s2"); },
         kLoaderFileTruncated},
        {"corrupt member", [] { AddLoadEntryByName(8, "s1"); AddLoadEntryByName(12, "g2"); }, kLoaderGzipTrailer},
    };
    // Each case rewrites pack 8 because earlier cases rename or truncate it, and it resets the
    // list and the running flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePack(8, {{"S1.QMS", true}, {"S2.QMS", true}});
        ResetLoadList();
        SetLoaderRunning(1);
        c.setUp();
        // In the corrupt-member case S1 is read before G2 fails, and it must still be unloaded.
        EXPECT_EQ(RunLoaderMaster(backend), 0u);
        EXPECT_EQ(GetLoaderError(), c.code);
        EXPECT_TRUE(backend.live.empty()) << "models read by a failed run are unloaded";
        EXPECT_EQ(GetLoaderTables().loadedCount, 0u);
    }
}

TEST_F(LoaderFixture, AStalledLoadIsRetriedWithinItsBudgets)
{
    WritePack(8, {{"S1.QMS", true}, {"S2.QMS", false}});
    AddLoadEntryByName(8, "s1");
    AddLoadEntryByName(8, "s2");
    // Time moves only while a frozen producer waits, so a frozen run stalls quickly and a good run
    // never times out.
    ClockRunner clock(backend.heldByFreeze);
    backend.freezeRuns = 2;  // the first two runs stall, the third goes through
    EXPECT_EQ(RunLoaderMaster(backend), 1u);
    // Each run makes two streams, so runs one and two are frozen; restarts counts those two
    // retries.
    EXPECT_EQ(GetLoaderTables().restarts, 2u);
    EXPECT_EQ(LoadedPayload("S1.QMS"), "S1.QMS");
    EXPECT_EQ(backend.live.size(), 2u);
}

TEST_F(LoaderFixture, StallsStopAfterThreeRestartsPerLoadAndNinePerProcess)
{
    WritePack(8, {{"S1.QMS", true}});
    ClockRunner clock(backend.heldByFreeze);
    backend.freezeRuns = 1000;
    // Each load may restart three times until nine restarts in total; the fourth load gets no
    // retry and the count stays at 9.
    const uint32_t expected[4] = {3, 6, 9, 9};
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE(load);
        ResetLoadList();
        SetLoaderRunning(1);
        AddLoadEntryByName(8, "s1");
        EXPECT_EQ(RunLoaderMaster(backend), 0u);
        // The error after the last allowed restart counts as a time-out.
        EXPECT_TRUE(IsLoaderTimeout(GetLoaderError()));
        EXPECT_EQ(GetLoaderTables().restarts, expected[load]);
        EXPECT_TRUE(backend.live.empty());
    }
}

TEST_F(LoaderFixture, StoppingTheLoaderEndsTheLoadWithoutRetry)
{
    WritePack(8, {{"S1.QMS", true}});
    AddLoadEntryByName(8, "s1");
    backend.freezeRuns = 1;
    plat::TestClock clock;  // never stepped: no time-out can happen
    plat::ScopedClock scoped(&clock);
    plat::Thread master;
    master.Start([this] { return RunLoaderMaster(backend); });
    // The frozen producer checks for a stall again and again on the still clock and waits on.
    EXPECT_TRUE(WaitUntil([this] { return backend.freezeChecks.load() >= 100; }));
    EXPECT_FALSE(master.HasEnded());
    // With running cleared, the waiting producer gives up with kLoaderStopped, and the master
    // returns 0 with no restart.
    SetLoaderRunning(0);
    ASSERT_TRUE(master.Join(kWaitMs));
    EXPECT_EQ(master.ExitCode(), 0u);
    EXPECT_EQ(GetLoaderError(), kLoaderStopped);
    EXPECT_EQ(GetLoaderTables().restarts, 0u);
    EXPECT_TRUE(backend.live.empty());

    // The next load needs the loader running again, and then goes through.
    SetLoaderRunning(1);
    EXPECT_EQ(RunLoaderMaster(backend), 1u);
    EXPECT_EQ(LoadedPayload("S1.QMS"), "S1.QMS");
}

TEST(LoaderStop, TheStopAreaCallCancelsALoad)
{
    // The core reaches the loader through its loader services, as in the program.
    InstallLoaderServices();
    SetLoaderRunning(1);
    CGameCallQueue game;
    // Posting only queues the call; the running flag changes when Drain runs the call on the game
    // side.
    ASSERT_TRUE(PostStopArea());
    EXPECT_EQ(IsLoaderRunning(), 1) << "only when the game thread takes the call";
    game.Drain();
    EXPECT_EQ(IsLoaderRunning(), 0);
    // Running is set back on so later tests start with the loader running.
    SetLoaderRunning(1);
}

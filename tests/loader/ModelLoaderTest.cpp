// The loader over the real block streams and model reader: model files written by the model-file
// writer, stored raw and compressed in packs, loaded by the loader threads while a game thread runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GzipTestSupport.h"
#include "loader/LoadList.h"
#include "loader/Loader.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/LoaderStatus.h"
#include "model/ModelFile.h"
#include "platform/Thread.h"
#include "platform/Time.h"
#include "qms/Qms.h"
#include "support/WaitUntil.h"

namespace {

// The real block stream, with a producer side that can be held back: a stalled file read as the
// stream's own waits see it. Each stall check the held producer passes is counted in `checks`.
class HeldStream : public ILoaderStream {
public:
    HeldStream(std::atomic<bool>* held, std::atomic<uint32_t>* checks) : m_held(held), m_checks(checks)
    {
        m_stream.Init(nullptr, 32768, 4);
    }
    CBlockStream& Stream() { return m_stream; }
    uint32_t BeginRead(const uint8_t** data) override { return m_stream.BeginRead(data); }
    void AdvanceRead(uint32_t n) override { m_stream.AdvanceRead(n); }
    void WaitReadable() override { m_stream.WaitReadable(); }
    void ReleaseRead() override { m_stream.ReleaseRead(); }
    uint32_t BeginWrite(uint8_t** data) override
    {
        // Held after the first block: the stream's last progress stamp is then that block's.
        while (m_started && m_held && m_held->load()) {
            m_stream.WaitStep();
            m_checks->fetch_add(1);
        }
        m_started = true;
        return m_stream.BeginWrite(data);
    }
    void AdvanceWrite(uint32_t n) override { m_stream.AdvanceWrite(n); }
    void CommitWrite() override { m_stream.CommitWrite(); }
    bool IsReaderWaiting() override { return m_stream.IsReaderWaiting(); }

private:
    std::atomic<bool>* m_held;
    std::atomic<uint32_t>* m_checks;
    bool m_started = false;
    CBlockStream m_stream;
};

// Model files over held streams: the runs below `heldRuns` stall.
class HeldBackend : public ILoaderBackend {
public:
    std::unique_ptr<ILoaderStream> MakeStream() override
    {
        return std::make_unique<HeldStream>(m_made++ / 2 < heldRuns ? &held : nullptr, &heldChecks);
    }
    CModelFile* NewModel(ILoaderStream& input) override
    {
        return new CModelFile(&static_cast<HeldStream&>(input).Stream());
    }
    void Parse(CModelFile* model) override { model->Parse(); }
    void Unload(CModelFile* model, bool) override { delete model; }

    // Whether the run in progress is still one of the held ones (each run makes two streams).
    bool Holding() const { return m_made.load() <= 2 * heldRuns; }

    uint32_t heldRuns = 0;
    std::atomic<bool> held{true};
    std::atomic<uint32_t> heldChecks{0};  // stall checks passed by held producers

private:
    std::atomic<uint32_t> m_made{0};
};

std::vector<uint8_t> Qms(const std::string& name, int points)
{
    std::string text = "file \"" + name + "\"\n";
    for (int i = 0; i < points; ++i)
        text += "point P" + std::to_string(i) + " " + std::to_string(i) + " 2 3\n";
    text += "end\n";
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(qms::WriteQms(text, out, error)) << error;
    return out;
}

CModelFile* Registered(const char* name)
{
    for (CModelFile* f = CModelFile::RegistryHead(); f; f = f->NextFile())
        if (std::strcmp(f->Name(), name) == 0)
            return f;
    return nullptr;
}

class ModelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldDir = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() / ("veldran_model_loader_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        std::filesystem::current_path(m_dir);
        for (int32_t i = 0; i < kModelPackCount; ++i)
            m_packs[i] = {ModelPackPath(i), nullptr, 0};
        m_programPacks = InstallModelDirectories(m_packs);
        ResetLoadList();
        ClearLoadedObjectTables();
        SetLoaderRunning(1);
    }
    void TearDown() override
    {
        FreeLoadedObjects();
        ResetLoadList();
        InstallModelDirectories(m_programPacks);
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }
    struct Image {
        std::string name;
        std::vector<uint8_t> bytes;
        bool compressed;
    };
    void WritePack(int32_t type, const std::vector<Image>& images)
    {
        std::vector<uint8_t> pack;
        auto& records = m_records[type];
        records.clear();
        for (const Image& im : images) {
            pack.resize((pack.size() + 2047) & ~size_t(2047));
            const auto stored = im.compressed ? gztest::ZlibGzip(im.bytes, {.level = 9}) : im.bytes;
            ModelDirectoryRecord r{};
            std::snprintf(r.name, sizeof r.name, "%s", im.name.c_str());
            r.offset = uint32_t(pack.size());
            r.storedSize = uint32_t(stored.size());
            r.unpackedSize = im.compressed ? uint32_t(im.bytes.size()) : 0;
            records.push_back(r);
            pack.insert(pack.end(), stored.begin(), stored.end());
        }
        std::ofstream(std::string(ModelPackPath(type)).substr(2), std::ios::binary)
            .write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
        m_packs[type] = {ModelPackPath(type), records.data(), uint32_t(records.size())};
    }

    // Starts the master on its own thread and runs 1 ms game frames until it ends.
    uint32_t LoadWhileFramesRun(uint32_t* frames)
    {
        plat::Thread master;
        master.Start([] { return LoaderMasterThread(nullptr); });
        *frames = 0;
        while (!master.HasEnded()) {
            ++*frames;
            plat::Sleep(1);
        }
        master.Join();
        return master.ExitCode();
    }

    ModelPackDirectory m_packs[kModelPackCount];
    const ModelPackDirectory* m_programPacks = nullptr; // the compiled-in tables, put back after each test
    std::vector<ModelDirectoryRecord> m_records[kModelPackCount];
    std::filesystem::path m_dir, m_oldDir;
};

} // namespace

TEST_F(ModelLoaderTest, ModelsComeFromPacksThroughTheLoaderThreadsWhileFramesRun)
{
    // A big model spans several stream blocks; trailing bytes after an image's end chunk are skipped.
    std::vector<uint8_t> padded = Qms("SD2.QMS", 3);
    padded.resize(padded.size() + 200000, 0xAB);
    WritePack(0, {{"FRAMEBUF.QMS", Qms("FRAMEBUF.QMS", 1), false}, {"CMN1.QMS", Qms("CMN1.QMS", 4000), true}});
    WritePack(8, {{"SD1.QMS", Qms("SD1.QMS", 2), true}, {"SD2.QMS", padded, true}, {"SD3.QMS", Qms("SD3.QMS", 5), false}});
    for (const char* n : {"sd2", "sd1", "sd3"})
        AddLoadEntryByName(8, n);
    AddLoadEntryByName(0, "framebuf");
    AddLoadEntryByName(0, "cmn1");

    uint32_t frames = 0;
    ASSERT_EQ(LoadWhileFramesRun(&frames), 1u) << "error " << GetLoaderError();
    EXPECT_GE(frames, 1u);
    for (const char* n : {"FRAMEBUF.QMS", "CMN1.QMS", "SD1.QMS", "SD2.QMS", "SD3.QMS"})
        EXPECT_NE(Registered(n), nullptr) << n;
    ASSERT_NE(Registered("CMN1.QMS"), nullptr);
    EXPECT_NE(Registered("CMN1.QMS")->FindObject("P3999"), nullptr);
    EXPECT_NE(Registered("SD3.QMS")->FindObject("P4"), nullptr);

    // The next load keeps the common models and SD3, drops SD1 and SD2 and reads a new one.
    CModelFile* kept = Registered("SD3.QMS");
    WritePack(12, {{"G1.QMS", Qms("G1.QMS", 1), true}});
    ResetLoadList();
    for (const char* n : {"framebuf", "cmn1"})
        AddLoadEntryByName(0, n);
    AddLoadEntryByName(12, "g1");
    AddLoadEntryByName(8, "sd3");
    UnloadUnwantedObjects(true);
    EXPECT_EQ(Registered("SD1.QMS"), nullptr);
    EXPECT_EQ(Registered("SD2.QMS"), nullptr);
    ASSERT_EQ(LoadWhileFramesRun(&frames), 1u);
    EXPECT_EQ(Registered("SD3.QMS"), kept);
    EXPECT_NE(Registered("G1.QMS"), nullptr);

    FreeLoadedObjects();
    EXPECT_EQ(Registered("FRAMEBUF.QMS"), nullptr);
    EXPECT_EQ(Registered("G1.QMS"), nullptr);
}

TEST_F(ModelLoaderTest, AModelThatBreaksItsFormatFailsTheLoad)
{
    std::vector<uint8_t> broken = Qms("BAD.QMS", 2);
    broken.resize(broken.size() / 2);
    WritePack(8, {{"OK.QMS", Qms("OK.QMS", 1), true}, {"BAD.QMS", broken, true}});
    AddLoadEntryByName(8, "ok");
    AddLoadEntryByName(8, "bad");
    uint32_t frames = 0;
    EXPECT_EQ(LoadWhileFramesRun(&frames), 0u);
    EXPECT_EQ(GetLoaderError(), kLoaderBadModel);
    EXPECT_EQ(Registered("OK.QMS"), nullptr) << "what the failed run read is unloaded";
    EXPECT_EQ(Registered("BAD.QMS"), nullptr);
}

TEST_F(ModelLoaderTest, TheBlockStreamsSeeAStallOnTheTestClockAndTheLoadIsRetried)
{
    // Both images take more than one stream block.
    WritePack(8, {{"S1.QMS", Qms("S1.QMS", 5000), true}, {"S2.QMS", Qms("S2.QMS", 5000), false}});
    InstallLoaderStatusForStreams();
    ResetLoaderRestartBudget();
    plat::TestClock clock;
    plat::ScopedClock scoped(&clock);
    HeldBackend backend;
    backend.heldRuns = 2;
    AddLoadEntryByName(8, "s1");
    AddLoadEntryByName(8, "s2");
    plat::Thread master;
    master.Start([&] { return RunLoaderMaster(backend); });
    // Nothing happens while the clock stands still: the held producer checks for a stall again and
    // again and waits on. Each 5,001 ms step then ends one stalled run. The run that is not held sees
    // the clock move no faster than real time, so a slow machine cannot make it look stalled.
    EXPECT_TRUE(WaitUntil([&] { return backend.heldChecks.load() >= 100; }));
    EXPECT_FALSE(master.HasEnded());
    while (!master.HasEnded()) {
        clock.Advance(backend.Holding() ? 100 : 1);
        plat::Sleep(1);
    }
    master.Join();
    EXPECT_EQ(master.ExitCode(), 1u);
    EXPECT_EQ(GetLoaderTables().restarts, 2u);
    EXPECT_NE(Registered("S1.QMS"), nullptr);
    FreeLoadedObjects(backend);

    // Stopping a held load ends it at once with code 10 and no retry.
    ResetLoadList();
    SetLoaderRunning(1);
    HeldBackend stopped;
    stopped.heldRuns = 1;
    AddLoadEntryByName(8, "s1");
    master.Start([&] { return RunLoaderMaster(stopped); });
    EXPECT_TRUE(WaitUntil([&] { return stopped.heldChecks.load() > 0; }));
    SetLoaderRunning(0);
    ASSERT_TRUE(master.Join(kWaitMs));
    EXPECT_EQ(master.ExitCode(), 0u);
    EXPECT_EQ(GetLoaderError(), kLoaderStopped);
    EXPECT_EQ(GetLoaderTables().restarts, 2u);
    SetLoaderRunning(1);
}

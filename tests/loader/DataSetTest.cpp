// The model data packs of the build (data/*.bin written by mkdata) with the directories and digests
// compiled into the program: the data-file check passes on them, and the area flow's fixed models
// load from them through the loader threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/ServerCore.h"
#include "data/DataFileTables.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/ModelFile.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

// These fifteen names are queued as type 8. Together with XASC00, XNOTE and STR8000E they make the
// 18 new registry entries the flow test expects.
const char* const kSkillModels[] = {"ctu0ski2", "ctu0ski3", "ctu0ski4", "cbu0ski2", "cbu0ski3",
                                    "cbu0ski4", "cha0ski2", "cha0ski3", "cha0ski4", "cla0ski2",
                                    "cla0ski3", "cla0ski4", "chb0ski2", "chb0ski3", "chb0ski4"};

// Walks the model-file registry from RegistryHead through NextFile and counts every node, so loads
// can be measured as a change in count.
int RegisteredCount()
{
    int n = 0;
    for (CModelFile* f = CModelFile::RegistryHead(); f; f = f->NextFile())
        ++n;
    return n;
}

// Linear scan of the same list that compares each file's Name(); the flow test asks for lower-case
// stems such as "xasc00".
bool InRegistry(const std::string& name)
{
    for (CModelFile* f = CModelFile::RegistryHead(); f; f = f->NextFile())
        if (name == f->Name())
            return true;
    return false;
}

} // namespace

// Checks that the digest table lists exactly the checked names in order. The built packs must pass
// CheckDataFiles (1), and a copy with one changed byte must fail it (0).
TEST(DataSet, TheCompiledDigestsMatchTheBuiltPacksAndCatchAChange)
{
    size_t count = 0;
    const DataFileDigest* table = GetDataFileDigests(&count);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, kCheckedDataFileCount);
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(table[i].name, kCheckedDataFileNames[i]);

    CServerCore core;
    core.SetDirectory(BinaryDir());
    // On failure the core's data-file text is printed, naming the pack that did not match.
    EXPECT_EQ(core.CheckDataFiles(table, count), 1) << core.GetDataFileText();

    // A copy with one byte of the skill pack changed fails the check on that pack.
    const fs::path copy = fs::temp_directory_path() / ("veldran_dataset_" + std::to_string(::getpid()));
    // Clearing any leftover directory from an earlier run with the same pid keeps the copy from
    // meeting existing files.
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(fs::path(BinaryDir()) / "data", copy / "data");
    {
        // Opening in and out mode without truncation overwrites only byte 100 and keeps the size.
        // The inner scope closes the stream so the write is on disk before the check reads it.
        std::fstream f(copy / "data/skill.bin", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('!');
    }
    core.SetDirectory(copy.string());
    EXPECT_EQ(core.CheckDataFiles(table, count), 0);
    EXPECT_NE(core.GetDataFileText().find("skill.bin"), std::string::npos);
    fs::remove_all(copy);
}

TEST(DataSet, EveryPackDirectoryDescribesItsPack)
{
    for (int32_t type = 0; type < kModelPackCount; ++type) {
        const ModelPackDirectory& dir = GetModelDirectory(type);
        SCOPED_TRACE(dir.path);
        // The directory's path past its first seven characters is joined under BinaryDir()/data.
        const std::string path = std::string(BinaryDir()) + "/data/" + (dir.path + 7);
        ASSERT_TRUE(fs::exists(path));
        const uint64_t size = fs::file_size(path);
        uint32_t previousEnd = 0;
        for (uint32_t i = 0; i < dir.count; ++i) {
            const ModelDirectoryRecord& r = dir.records[i];
            // Each record starts on a 2048-byte boundary, no earlier than the previous record's
            // end, and ends inside the file. For example, a record at 4096 with 3000 stored bytes
            // ends at 7096, so the next may start at 8192 at the earliest.
            EXPECT_EQ(r.offset % 2048, 0u);
            EXPECT_GE(r.offset, previousEnd);
            EXPECT_LE(uint64_t(r.offset) + r.storedSize, size);
            EXPECT_NE(r.unpackedSize, 0u) << "every model is stored compressed";
            previousEnd = r.offset + r.storedSize;
        }
        // Reads records[count], one past the last counted record, which must be the empty-name
        // terminator.
        EXPECT_EQ(dir.records[dir.count].name[0], '\0') << "the table ends with an empty record";
    }
}

// Queues the area flow's fixed models, runs the real master thread while polling it like a game
// frame would, and checks the registry count after each of two loads and after freeing.
TEST(DataSet, TheFlowsFixedModelsLoadFromThePacksWhileFramesRun)
{
    const fs::path old = fs::current_path();
    // Pack paths are resolved against the working directory, so the test runs from the build
    // directory and restores the old one at the end.
    fs::current_path(BinaryDir());
    const int before = RegisteredCount();
    // The loader is marked running and its tables and list are emptied first, so the run sees only
    // this test's requests.
    SetLoaderRunning(1);
    ClearLoadedObjectTables();
    ResetLoadList();
    AddLoadEntryByName(0, "XASC00.QMS");
    AddLoadEntryByName(0, "XNOTE.QMS");
    for (const char* n : kSkillModels)
        AddLoadEntryByName(8, n);
    AddLoadEntryByName(1, "STR8000E.QMS");

    // Runs LoaderMasterThread on its own thread, polls HasEnded once per millisecond, and returns
    // the thread's exit code, which is 1 on success.
    auto load = [] {
        plat::Thread master;
        master.Start([] { return LoaderMasterThread(nullptr); });
        uint32_t frames = 0;
        while (!master.HasEnded()) {
            ++frames;  // one game frame: the flow polls the loader without waiting
            plat::Sleep(1);
        }
        master.Join();
        // The loop checks HasEnded before counting, so at least one frame means the master was
        // still working at the first poll.
        EXPECT_GE(frames, 1u);
        return master.ExitCode();
    };
    ASSERT_EQ(load(), 1u) << "loader error " << GetLoaderError();
    // 18 is 2 type-0 models, plus 15 skill models, plus 1 type-1 model.
    EXPECT_EQ(RegisteredCount(), before + 18);
    EXPECT_TRUE(InRegistry("xasc00"));
    EXPECT_TRUE(InRegistry("chb0ski4"));
    EXPECT_TRUE(InRegistry("str8000e"));

    // A field flow queues the same and the other type-1 model: only that one is read.
    ResetLoadList();
    AddLoadEntryByName(0, "XASC00.QMS");
    AddLoadEntryByName(0, "XNOTE.QMS");
    for (const char* n : kSkillModels)
        AddLoadEntryByName(8, n);
    AddLoadEntryByName(1, "STR8000E.QMS");
    AddLoadEntryByName(1, "STR8001E.QMS");
    UnloadUnwantedObjects(true);
    ASSERT_EQ(load(), 1u);
    EXPECT_EQ(RegisteredCount(), before + 19);

    // Freeing removes every model both runs registered, bringing the count back to its starting
    // value.
    FreeLoadedObjects();
    EXPECT_EQ(RegisteredCount(), before);
    ResetLoadList();
    fs::current_path(old);
}

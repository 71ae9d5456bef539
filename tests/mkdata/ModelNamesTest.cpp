// The names the models of the data set store, read back as a user would: each pack image inflated
// with zlib and its header read by hand, then the same packs loaded through the real loader, looked up
// by the bare names the game code asks for and unloaded at an area change.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataFileTables.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelDirectory.h"
#include "model/ModelFile.h"
#include "loader/ModelLoader.h"
#include "platform/Thread.h"
#include "support/TempDir.h"
#include "RunMkdata.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

const char* const kSkillModels[]
    = { "ctu0ski2", "ctu0ski3", "ctu0ski4", "cbu0ski2", "cbu0ski3", "cbu0ski4", "cha0ski2", "cha0ski3",
          "cha0ski4", "cla0ski2", "cla0ski3", "cla0ski4", "chb0ski2", "chb0ski3", "chb0ski4" };

struct ManifestLine {
    std::string pack; // "cmn"
    std::string model; // "XNOTE.QMS"
};

std::vector<ManifestLine> ReadManifest()
{
    std::ifstream in(std::string(SourceDir()) + "/data-src/models/manifest.txt");
    std::vector<ManifestLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ManifestLine m;
        if ((fields >> m.pack) && m.pack[0] != '#' && (fields >> m.model))
            lines.push_back(m);
    }
    return lines;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The gzip member stored for a directory record, inflated.
std::vector<uint8_t> Inflate(const std::string& packPath, const ModelDirectoryRecord& r)
{
    std::ifstream in(packPath, std::ios::binary);
    std::vector<uint8_t> stored(r.storedSize);
    in.seekg(r.offset);
    in.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    std::vector<uint8_t> out(r.unpackedSize);
    z_stream s {};
    if (!in || inflateInit2(&s, 15 + 16) != Z_OK)
        return {};
    s.next_in = stored.data();
    s.avail_in = static_cast<uInt>(stored.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    return rc == Z_STREAM_END ? out : std::vector<uint8_t>();
}

int32_t PackTypeOf(const std::string& base)
{
    for (int32_t t = 0; t < kModelPackCount; ++t)
        if (std::string(GetModelDirectory(t).path) == "./data/" + base + ".bin")
            return t;
    return -1;
}

uint32_t Load()
{
    plat::Thread master;
    master.Start([] { return LoaderMasterThread(nullptr); });
    master.Join();
    return master.ExitCode();
}

// The lists the area flow queues: the common and skill models, then its type-1 models.
void QueueFlowModels(std::initializer_list<const char*> typeOne)
{
    ResetLoadList();
    AddLoadEntryByName(0, "XASC00.QMS");
    AddLoadEntryByName(0, "XNOTE.QMS");
    for (const char* n : kSkillModels)
        AddLoadEntryByName(8, n);
    for (const char* n : typeOne)
        AddLoadEntryByName(1, n);
}


} // namespace

TEST(ModelNames, EveryPackedModelStoresItsBareManifestName)
{
    const std::vector<ManifestLine> manifest = ReadManifest();
    ASSERT_FALSE(manifest.empty());
    size_t records = 0;
    for (int32_t t = 0; t < kModelPackCount; ++t)
        records += GetModelDirectory(t).count;
    EXPECT_EQ(records, manifest.size()) << "every packed model has its manifest line";

    for (const ManifestLine& m : manifest) {
        SCOPED_TRACE(m.pack + " " + m.model);
        const int32_t type = PackTypeOf(m.pack);
        ASSERT_GE(type, 0);
        const ModelPackDirectory& dir = GetModelDirectory(type);
        const ModelDirectoryRecord* record = nullptr;
        for (uint32_t i = 0; i < dir.count; ++i)
            if (m.model == dir.records[i].name)
                record = &dir.records[i];
        ASSERT_NE(record, nullptr) << "the pack's directory lists the model by its manifest name";
        const std::vector<uint8_t> image
            = Inflate(std::string(BinaryDir()) + "/data/" + m.pack + ".bin", *record);
        // Three leading words, then the header's 32-byte name.
        ASSERT_GE(image.size(), 44u);
        const std::string stored(reinterpret_cast<const char*>(image.data() + 12),
            strnlen(reinterpret_cast<const char*>(image.data() + 12), 32));
        EXPECT_EQ(stored.find('.'), std::string::npos) << stored;
        ASSERT_GT(m.model.size(), 4u);
        EXPECT_EQ(m.model.substr(m.model.size() - 4), ".QMS");
        EXPECT_EQ(stored, Lower(m.model.substr(0, m.model.size() - 4)));
    }
}

TEST(ModelNames, TheFlowsModelsAreFoundByNameAndUnloadedAtAnAreaChange)
{
    const fs::path old = fs::current_path();
    fs::current_path(BinaryDir());
    SetLoaderRunning(1);
    ClearLoadedObjectTables();
    QueueFlowModels({ "STR8000E.QMS" });
    ASSERT_EQ(Load(), 1u) << "loader error " << GetLoaderError();

    // The names the game code looks the common, skill and flow models up by.
    for (const char* name : { "xasc00", "xnote", "str8000e" })
        EXPECT_NE(FindModelFile(name), nullptr) << name;
    for (const char* name : kSkillModels)
        EXPECT_NE(FindModelFile(name), nullptr) << name;
    // The loader matches a model to its request by the stored name with ".QMS", in upper case.
    const LoaderTables& t = GetLoaderTables();
    ASSERT_EQ(t.loadedCount, 18u);
    for (uint32_t i = 0; i < t.loadedCount; ++i) {
        ASSERT_NE(t.objects[i], nullptr) << i;
        EXPECT_EQ(Upper(t.objects[i]->Name()) + ".QMS", t.loaded[i].name);
    }
    CModelFile* const note = FindModelFile("xnote");

    // An area change whose list drops the town's type-1 model for the field's: the town's goes.
    QueueFlowModels({ "STR8001E.QMS" });
    UnloadUnwantedObjects(true);
    EXPECT_EQ(FindModelFile("str8000e"), nullptr) << "dropped before the load starts";
    ASSERT_EQ(Load(), 1u) << "loader error " << GetLoaderError();
    EXPECT_EQ(FindModelFile("str8000e"), nullptr);
    CModelFile* const field = FindModelFile("str8001e");
    EXPECT_NE(field, nullptr);
    EXPECT_EQ(FindModelFile("xnote"), note) << "a common model is kept, not read again";

    // A change that keeps it keeps the same model.
    QueueFlowModels({ "STR8001E.QMS" });
    UnloadUnwantedObjects(true);
    ASSERT_EQ(Load(), 1u) << "loader error " << GetLoaderError();
    EXPECT_EQ(FindModelFile("str8001e"), field);

    FreeLoadedObjects();
    EXPECT_EQ(FindModelFile("xnote"), nullptr);
    EXPECT_EQ(FindModelFile("str8001e"), nullptr);
    ResetLoadList();
    fs::current_path(old);
}

TEST(ModelNames, MkdataRefusesAModelThatStoresAnotherName)
{
    struct Case {
        const char* what;
        const char* model; // the manifest's name
        const char* stored; // the description's file line
        const char* complaint; // empty when the packs build
    } cases[] = {
        { "the bare name through $NAME", "XNOTE.QMS", "$NAME", "" },
        { "the bare name spelled out", "XNOTE.QMS", "xnote", "" },
        { "the pack name with its extension", "XNOTE.QMS", "XNOTE.QMS", "must store \"xnote\"" },
        { "a lower-case extension", "XNOTE.QMS", "xnote.qms", "must store \"xnote\"" },
        { "upper case", "XNOTE.QMS", "XNOTE", "must store \"xnote\"" },
        { "another model's name", "XNOTE.QMS", "xasc00", "must store \"xnote\"" },
        { "a manifest name without .QMS", "XNOTE", "$NAME", "ends in .QMS" },
        { "a manifest name with another extension", "XNOTE.BIN", "$NAME", "ends in .QMS" },
        { "a manifest name with two extensions", "XNOTE.QMS.QMS", "$NAME", "ends in .QMS" },
        // $CODE is the stored name's first four characters: the whole name of a four-character model.
        { "a four-character name through $CODE", "E1X1.QMS", "$CODE", "" },
        { "a longer name through $CODE", "XNOTE.QMS", "$CODE", "must store \"xnote\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("models/manifest.txt", std::string("# one model\ncmn ") + c.model + " m.txt\n");
        dir.Write("models/m.txt", std::string("file \"") + c.stored + "\"\npoint ORIGIN 0 0 0\nend\n");
        std::string out;
        const int code = RunMkdata(
            "models " + dir.File("models") + " " + dir.File("out") + " " + dir.File("out/Tables.cpp"), out);
        if (*c.complaint == '\0') {
            EXPECT_EQ(code, 0) << out;
        } else {
            EXPECT_EQ(code, 1) << out;
            EXPECT_NE(out.find("manifest.txt:2:"), std::string::npos) << out;
            EXPECT_NE(out.find(c.complaint), std::string::npos) << out;
        }
    }
}

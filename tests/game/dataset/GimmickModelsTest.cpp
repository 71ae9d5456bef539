// The placed objects' model pack: every type's model file loads from gimmick.bin through the loader
// and is found by its lower-case base name, and the fountain binds its spring from its model.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ObjectsFixture.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/objects/PlacedMarker.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace {

using objects_test::ObjectGame;
using objects_test::ObjectRecord;

// Same as the boss test's helper: cuts at the first dot and lower-cases, so a name without a dot
// is kept whole.
std::string BaseName(const char* modelFile)
{
    std::string s = modelFile;
    s = s.substr(0, s.find('.'));
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

class GimmickModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path old = fs::current_path();
        fs::current_path(BinaryDir());
        SetLoaderRunning(1);
        ClearLoadedObjectTables();
        ResetLoadList();
        // insert().second is false for a file already seen, so a model shared by several types is
        // queued only once.
        std::set<std::string> queued;
        for (int32_t type = 0; type < kObjectTypeCount; ++type) {
            const ObjectTypeRecord* row = GetObjectTypeRecord(type);
            // The flag's model is queued by nothing.
            if (row->factory != nullptr && queued.insert(row->modelFile).second) {
                AddLoadEntryByName(static_cast<int32_t>(row->loadKind), row->modelFile);
            }
        }
        plat::Thread master;
        master.Start([] { return LoaderMasterThread(nullptr); });
        master.Join();
        fs::current_path(old);
        // The loader's exit code 1 is the only success; the test bodies assert the stored result.
        loaded = master.ExitCode() == 1u;
    }
    void TearDown() override
    {
        FreeLoadedObjects();
        ResetLoadList();
    }

    bool loaded = false;
};

TEST_F(GimmickModels, EveryTypeWithAFactoryFindsItsModel)
{
    ASSERT_TRUE(loaded);
    std::set<std::string> files;
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* row = GetObjectTypeRecord(type);
        if (row->factory == nullptr) {
            continue;
        }
        SCOPED_TRACE(row->modelFile);
        // The set counts distinct model files among the types with factories, so duplicates shared
        // by several types count once toward the 37.
        files.insert(row->modelFile);
        CModelFile* file = FindModelFile(BaseName(row->modelFile).c_str());
        ASSERT_NE(file, nullptr);
        // The loaded file's Name() must equal the lower-case base name it was found by.
        EXPECT_EQ(BaseName(row->modelFile), file->Name());
    }
    EXPECT_EQ(files.size(), 37u);
    // The flag's file was never queued, so FindModelFile returns null for it: only loaded files
    // are found.
    EXPECT_EQ(FindModelFile("xp_flag"), nullptr);
}

TEST_F(GimmickModels, TheFountainBindsItsFirstSpringBelowLevel17)
{
    ASSERT_TRUE(loaded);
    ObjectGame game;
    // The area store is emptied and reset before the controller is made, so the controller starts
    // at an area level of 16 or less.
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    CAreaCtrl ctrl;
    ASSERT_LE(ctrl.GetAreaLevel(), 16.0f);
    CModelFile* model = FindModelFile("xgwater0");
    ASSERT_NE(model, nullptr);
    // ObjectRecord(20) builds the spawn record for type 20, which this test treats as the
    // fountain.
    const ActorSpawnRecord record = ObjectRecord(20);
    PlacedObjectRequest request;
    request.record = &record;
    request.model = model;
    // unique_ptr owns the created actor, so it is deleted when the test ends.
    std::unique_ptr<CActor> actor(CreatePlacedObject(request));
    auto* fountain = dynamic_cast<CPlacedMarker*>(actor.get());
    ASSERT_NE(fountain, nullptr);
    EXPECT_EQ(fountain->ModelFile(), model);
    ASSERT_NE(fountain->Clump(), nullptr);
    ASSERT_NE(fountain->Instance(), nullptr);
    EXPECT_TRUE(fountain->Instance()->IsBound());
    EXPECT_NE(fountain->Instance()->FindNode("OBJ_trall1"), nullptr);
    // Creating the fountain registers it with the area controller.
    EXPECT_EQ(ctrl.fountainActor, actor.get());
}

TEST_F(GimmickModels, AFountainWithoutItsModelStillStands)
{
    ObjectGame game;
    const ActorSpawnRecord record = ObjectRecord(20);
    PlacedObjectRequest request;
    request.record = &record;
    // Another type's model is handed in, so the fountain cannot find its spring; creation must
    // still succeed, with no clump and no instance.
    request.model = FindModelFile("xgbbox0");
    std::unique_ptr<CActor> actor(CreatePlacedObject(request));
    auto* fountain = dynamic_cast<CPlacedMarker*>(actor.get());
    ASSERT_NE(fountain, nullptr);
    EXPECT_EQ(fountain->Clump(), nullptr);
    EXPECT_EQ(fountain->Instance(), nullptr);
}

} // namespace

// Through the area controller with the built packs: entering a dungeon or a field spawns its placed objects
// through the object-type table's factories, and the area store's snapshot lists show them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/ModelFile.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace {

using objects_test::ObjectGame;

// Takes its argument by value and lower-cases the copy.
std::string Lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The actor manager's part as far as placed objects go: each placed-object record makes its type's
// object with the model of the type's file.
class SpawningGame : public ObjectGame {
public:
    // Every request is recorded in spawned, placed or not, so ExpectObjectsShown can count how
    // many objects should exist; only placed-object records make an actor.
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override
    {
        spawned.push_back(record);
        if (record.kind != kSpawnKindPlacedObject) {
            return nullptr;
        }
        // An unknown type gives a null row; request.model then stays at its default and
        // CreatePlacedObject is still called.
        const ObjectTypeRecord* row = GetObjectTypeRecord(record.type);
        PlacedObjectRequest request;
        request.record = &record;
        if (row != nullptr) {
            const std::string file = row->modelFile;
            // The model is looked up by its lower-case base name, as the loader files it.
            request.model = FindModelFile(Lower(file.substr(0, file.find('.'))).c_str());
        }
        CActor* actor = CreatePlacedObject(request);
        if (actor != nullptr) {
            // idByte counts from 1 in order of creation, so the first made actor gets 1; the cast
            // to uint8_t wraps after 255.
            actor->idByte = static_cast<uint8_t>(made.size() + 1);
            // Made actors are kept in made, which the test and TearDown clear.
            made.emplace_back(actor);
        }
        return actor;
    }
};

bool LoadDungeonAndGimmickModels()
{
    // Each room-set name is upper-cased and given ".QMS", so "sd1a" is queued as "SD1A.QMS" with
    // load kind 17.
    static const char* const kRoomSets[] = { "sd1", "sd6", "sd1a", "sd6a", "sd2", "sd7", "sd2a", "sd7a",
        "sd3", "sd8", "sd3a", "sd8a", "sd5", "sda", "sd5a", "sdaa", "sd4", "sd9", "sd4a", "sdb", "sdba" };
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    fs::current_path(BinaryDir());
    SetLoaderRunning(1);
    ClearLoadedObjectTables();
    ResetLoadList();
    for (const char* s : kRoomSets) {
        std::string upper = s;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        AddLoadEntryByName(17, (upper + ".QMS").c_str());
    }
    // Unlike the gimmick fixture, a model shared by several types is queued once per type here.
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* row = GetObjectTypeRecord(type);
        if (row->factory != nullptr) {
            AddLoadEntryByName(static_cast<int32_t>(row->loadKind), row->modelFile);
        }
    }
    plat::Thread master;
    master.Start([] { return LoaderMasterThread(nullptr); });
    master.Join();
    fs::current_path(old);
    return master.ExitCode() == 1u;
}

class ObjectsInPlay : public ::testing::Test {
protected:
    // The packs are loaded once for the whole suite and freed in TearDownTestSuite, so each test
    // reuses the same loaded models.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadDungeonAndGimmickModels()); }
    static void TearDownTestSuite()
    {
        FreeLoadedObjects();
        ResetLoadList();
    }

    void SetUp() override
    {
        // The store is emptied, its snapshot lists cleared and the builders installed before the
        // controller is constructed.
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        GetAreaStore()->snapshots.Clear();
        InstallAreaBuilders();
        ctrl = std::make_unique<CAreaCtrl>();
    }
    void TearDown() override
    {
        // The controller goes first, then the made actors, then the builders, the reverse of
        // SetUp.
        ctrl.reset();
        game.made.clear();
        RemoveAreaBuilders();
        GetAreaStore()->ReleaseAreas();
        ResetLoadList();
    }

    // Three words are written with ids 1 to 3 and texts "a", "b", "c"; only the first carries the
    // wanted field type, the others kKeepValue.
    void UseFieldType(int32_t type)
    {
        CAreaWordData& words = GetAreaStore()->GetArea()->Words();
        words.Clear();
        for (int32_t i = 0; i < 3; ++i) {
            AreaWord w;
            w.id = i + 1;
            w.sortValue = static_cast<uint32_t>(i + 1);
            w.text = std::string(1, static_cast<char>('a' + i));
            w.fieldType = i == 0 ? type : kKeepValue;
            // Each word is added as a new heap copy of w.
            words.AddWord(i, new AreaWord(w));
        }
    }

    // One full area change in order: leave, queue the area's models, enter, centre the view,
    // start; the load list is reset after leaving and after queuing, and the models themselves
    // come from the suite's load.
    void Step()
    {
        // The kind is read from the party before leaving, so Step enters the kind the last change
        // set.
        const int32_t kind = game.party.kind;
        ctrl->LeaveArea(false);
        ResetLoadList();
        ctrl->LoadAreaModels(kind);
        ResetLoadList();
        ctrl->EnterArea(kind);
        ctrl->SetViewCentre(0, 0);
        ctrl->StartArea();
        ctrl->changeState = 0;
    }

    SpawningGame game;
    std::unique_ptr<CAreaCtrl> ctrl;
};

// Every placed-object record made its object, and exactly the made objects stand in the lists.
void ExpectObjectsShown(SpawningGame& game)
{
    // Counts the placed-object records whose type has a factory: that is how many actors
    // SpawnFromRecord should have made.
    size_t withFactory = 0;
    for (const ActorSpawnRecord& r : game.spawned) {
        const ObjectTypeRecord* row
            = r.kind == kSpawnKindPlacedObject ? GetObjectTypeRecord(r.type) : nullptr;
        withFactory += row != nullptr && row->factory != nullptr ? 1 : 0;
    }
    EXPECT_EQ(game.made.size(), withFactory);
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    // The lists stay locked while they are walked and are unlocked before the final count is
    // checked.
    lists.Lock();
    size_t shown = 0;
    // Only lists 0 and 2 are walked for placed objects.
    for (int32_t list : { 0, 2 }) {
        for (const CActorSnapshot* s : lists.List(list)) {
            ++shown;
            bool known = false;
            for (const auto& actor : game.made) {
                // A snapshot matches a made actor only on its type and on exactly equal x and y.
                known = known
                    || (actor->spawn.type == s->type && actor->position[0] == s->x
                        && actor->position[1] == s->y);
            }
            EXPECT_TRUE(known) << "snapshot of type " << s->type;
        }
    }
    lists.Unlock();
    // With every snapshot matching some made actor, an equal count means each made object is
    // shown.
    EXPECT_EQ(shown, game.made.size());
}

TEST_F(ObjectsInPlay, ADungeonsAndAFieldsPlacedObjectsStandInTheSnapshotLists)
{
    int32_t dungeonsWithObjects = 0, fieldsWithObjects = 0;
    // Field types 0 to 11 are tried in turn, each giving a dungeon visit (kind 2), a field visit
    // (kind 1) and a return with kind 0.
    for (int32_t type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        game.made.clear();
        game.spawned.clear();
        UseFieldType(type);
        // Entering the world and taking one step sets up the starting area before the changes.
        ctrl->EnterWorld(1, 2, 3);
        Step();
        game.ChangeAreaByKind(2, 0);
        Step();
        ExpectObjectsShown(game);
        dungeonsWithObjects += game.made.empty() ? 0 : 1;

        game.made.clear();
        game.spawned.clear();
        game.ChangeAreaByKind(1, 0);
        Step();
        ExpectObjectsShown(game);
        fieldsWithObjects += game.made.empty() ? 0 : 1;

        game.made.clear();
        // spawned is not cleared here; the next pass clears it before it is read again.
        game.ChangeAreaByKind(0, 0);
        Step();
    }
    // Some field type must give a dungeon with objects and some a field with objects, so the
    // checks above did not pass only on empty areas.
    EXPECT_GT(dungeonsWithObjects, 0);
    EXPECT_GT(fieldsWithObjects, 0);
}

} // namespace

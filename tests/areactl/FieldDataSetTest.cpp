// The fields' terrain models of the built packs: read through the loader threads, each holds every
// object of its world type and the two entry points, and through the controller with the program's
// own field maker a field of every world type is entered, populated and started on both roads.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "AreaCtrlFixture.h"
#include "area/AreaBuilderTable.h"
#include "area/FieldArea.h"
#include "area/FieldObjectDef.h"
#include "area/WorldData.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/Collision.h"
#include "model/ModelFile.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace areactl_test {
namespace {

namespace fs = std::filesystem;

// Pack type under which every terrain model is queued for the loader in SetUpTestSuite.
constexpr int32_t kFieldPackType = 16;
// The object types whose per-world-type definitions are checked against each terrain file; only
// these six are looked up.
const int32_t kObjectTypes[] = {0, 1, 2, 3, 4, 7};

// Loads every terrain model once for the whole suite, so the tests only look models up and never
// load them.
class FieldDataSet : public AreaCtrlTest {
protected:
    // Runs before any test: it switches to the binary directory so the pack paths resolve, marks
    // the loader running and clears earlier tables and entries. It queues each terrain model once,
    // runs the master loader thread to completion and records whether it succeeded. It then
    // restores the working directory, and the loaded models stay in memory until
    // TearDownTestSuite.
    static void SetUpTestSuite()
    {
        const fs::path old = fs::current_path();
        fs::current_path(BinaryDir());
        SetLoaderRunning(1);
        ClearLoadedObjectTables();
        ResetLoadList();
        std::set<std::string> names;
        // Both selectors are walked; TerrainModelName gives null for a world type without a field,
        // and the set keeps a name shared by the two selectors from being queued twice.
        for (int32_t selector : {2, 3})
            for (int32_t t = 0; t < kFieldTypeCount; ++t)
                if (const char* name = CFieldArea::TerrainModelName(selector, t))
                    names.insert(std::string(name) + ".QMS");
        for (const std::string& n : names)
            AddLoadEntryByName(kFieldPackType, n.c_str());
        // The thread is joined at once, so loading is finished before the first test body runs.
        plat::Thread master;
        master.Start([] { return LoaderMasterThread(nullptr); });
        master.Join();
        // Only an exit code of 1 counts as success; anything else leaves s_loaded false, and every
        // test then stops in SetUp with the loader's error.
        s_loaded = master.ExitCode() == 1u;
        // The load list is emptied so the suite's entries do not stay queued for the tests.
        ResetLoadList();
        fs::current_path(old);
    }
    static void TearDownTestSuite()
    {
        FreeLoadedObjects();
        ResetLoadList();
    }
    void SetUp() override
    {
        AreaCtrlTest::SetUp();
        // An ASSERT in SetUp ends the test before its body when the suite's load failed.
        ASSERT_TRUE(s_loaded) << "loader error " << GetLoaderError();
    }
    static bool s_loaded;
};
bool FieldDataSet::s_loaded = false;

TEST_F(FieldDataSet, EveryTerrainFileHoldsItsWorldTypesRowsAndTheEntryPoints)
{
    for (int32_t selector : {2, 3})
        for (int32_t t = 0; t < kFieldTypeCount; ++t) {
            const char* name = CFieldArea::TerrainModelName(selector, t);
            // Type 4 must have no terrain name under either selector, so it is checked and
            // skipped.
            if (t == 4) {
                EXPECT_EQ(name, nullptr) << "world type 4 has no field";
                continue;
            }
            CModelFile* file = FindModelFile(name);
            ASSERT_NE(file, nullptr) << name;
            // Gives the kind of a named object, or 0 when the file lacks it, so a missing object
            // fails the comparison instead of being dereferenced.
            auto kindOf = [&](const char* object) {
                QmsRecord* r = file->FindObject(object);
                return r ? r->entry->kind : uint16_t(0);
            };
            EXPECT_EQ(kindOf("DMY_inpoint0"), kKindPoint) << name;
            EXPECT_EQ(kindOf("DMY_inpoint1"), kKindPlacement) << name;
            for (int32_t type : kObjectTypes) {
                int32_t count = 0;
                const FieldObjectDef* defs = GetFieldObjectDefs(type, t, &count);
                for (int32_t i = 0; i < count; ++i) {
                    EXPECT_EQ(kindOf(defs[i].clumpName), kKindClump) << name << " " << defs[i].clumpName;
                    // A definition without an animation name, null or empty, has nothing more to
                    // check.
                    if (!defs[i].animName || !defs[i].animName[0])
                        continue;
                    auto* anim = static_cast<AnimationRecord*>(file->FindObject(defs[i].animName));
                    // This ASSERT ends the test before anim is used when the object is missing or
                    // is not an animation, so the cast above is only dereferenced after it passes.
                    ASSERT_EQ(kindOf(defs[i].animName), kKindAnimation) << name << " " << defs[i].animName;
                    EXPECT_GE(anim->channels.size(), 1u) << defs[i].animName;
                }
            }
        }
}

TEST_F(FieldDataSet, AFieldOfEveryWorldTypeIsEnteredPopulatedAndStarted)
{
    // The program's own area builders are installed here and removed at the end, with the
    // fixture's builder table put back.
    InstallAreaBuilders();
    for (int32_t type = 0; type < kFieldTypeCount; ++type) {
        if (type == 4)
            continue;
        // Each world type runs twice: once from the words alone and once with a world record of
        // those words added to the area first.
        for (bool withRecord : {false, true}) {
            SCOPED_TRACE("world type " + std::to_string(type) + (withRecord ? " with its record" : " generated"));
            // Releasing and resetting the store gives every pass a fresh area, so no record from
            // the previous pass is found.
            GetAreaStore()->ReleaseAreas();
            GetAreaStore()->Reset();
            // Only the first word carries the world type under test, and spawn class 0.
            AreaWord first = MakeWord(1, 1, "a");
            first.fieldType = type;
            first.spawnClass = 0;
            SetWords({{0, first}, {1, MakeWord(2, 2, "b")}, {2, MakeWord(3, 3, "c")}});
            if (withRecord) {
                ASSERT_NE(Area().AddWorld(1, 2, 3), nullptr);
            }
            game.spawned.clear();
            game.party = {};
            // The world is chosen while area 0 is entered, and area 0 is left before area 1 is
            // loaded and entered as the field.
            game.ChangeAreaByKind(0, 1);
            ctrl->LeaveArea(false);
            ctrl->EnterArea(0);
            ctrl->EnterWorld(1, 2, 3);
            ctrl->LeaveArea(false);
            // Emptying the load list first means only area 1's models are queued by
            // LoadAreaModels.
            ResetLoadList();
            ctrl->LoadAreaModels(1);
            auto* field = dynamic_cast<CFieldArea*>(ctrl->EnterArea(1));
            ASSERT_NE(field, nullptr);
            ctrl->SetViewCentre(0, 0);
            ctrl->StartArea();
            // After StartArea the controller's change state must have reached 2.
            EXPECT_EQ(ctrl->changeState, 2);

            const CFieldStructure* found = nullptr;
            for (int32_t i = 0; i < field->StructureCount(); ++i)
                if (field->Structure(i)->type == 0)
                    found = found ? found : field->Structure(i);
            ASSERT_NE(found, nullptr) << "no main structure";
            const CFieldStructure& main = *found;
            EXPECT_NE(main.Instance(), nullptr) << "the main structure is animated";
            for (int32_t i = 0; i < field->StructureCount(); ++i)
                EXPECT_NE(field->Structure(i)->Node(), nullptr) << "structure " << i << " has no model";
            EXPECT_GT(field->SceneryCount(), 0);
            // The main structure's box stands on the levelled ground: a ray from above meets its top.
            plat::Vec4 top{main.x + 100.0f, main.z + 100.0f, 2000.0f, 1.0f};
            plat::Vec4 bottom{main.x + 100.0f, main.z + 100.0f, -100.0f, 1.0f};
            // The segment runs from z 2000 down to z -100 above a point 100 units into the main
            // structure. A positive answer means it hit under mask 0x2, and the query moves bottom
            // to the hit point, which must lie at z 300.
            EXPECT_GT(SegmentQueryAny(top, bottom, 0x2), 0.0f);
            EXPECT_FLOAT_EQ(bottom.z, 300.0f);
            EXPECT_GE(ctrl->GetTerrainHeight(1000.0f, 1000.0f), 0.0f);

            // Placed objects of type 21 must number exactly two and those of type 15 at least one.
            int32_t entrances = 0, portals = 0;
            for (const ActorSpawnRecord& r : game.spawned) {
                entrances += r.type == 21 && r.kind == kSpawnKindPlacedObject;
                portals += r.type == 15 && r.kind == kSpawnKindPlacedObject;
            }
            EXPECT_EQ(entrances, 2);
            EXPECT_GT(portals, 0);
            // Leaving with true closes the field before the next pass releases the store.
            ctrl->LeaveArea(true);
        }
    }
    RemoveAreaBuilders();
    // Puts back the fixture's builder table that the installed builders replaced.
    g_pAreaBuilders = &builders;
}

} // namespace
} // namespace areactl_test

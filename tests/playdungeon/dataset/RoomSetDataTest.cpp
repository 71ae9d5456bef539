// The built room sets: every name the dungeon looks up resolves with the right record kind, and the
// stairs node lies inside its room for every rotation the tables use.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "RoomSetData.h"
#include "area/AreaModelLists.h"
#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/RoomAnimation.h"
#include "areactl/AreaCtrlDoubles.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/AnimationStream.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/ModelRecords.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

// A function-local static, built on the first call and shared by every caller.
const std::vector<std::string>& RoomSetNames()
{
    static const std::vector<std::string> names
        = { "sd1", "sd6", "sd1a", "sd6a", "sd2", "sd7", "sd2a", "sd7a", "sd3", "sd8", "sd3a", "sd8a", "sd5",
              "sda", "sd5a", "sdaa", "sd4", "sd9", "sd4a", "sdb", "sdba" };
    return names;
}

// Runs the loader with the build folder as working directory and puts the old one back before
// returning. Each stored name is upper-cased and given .QMS, so sd1a is queued as SD1A.QMS.
// Success means the master thread exited with code 1.
bool LoadRoomSetsFromPack(const std::vector<std::string>& stored)
{
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    fs::current_path(BinaryDir());
    // The loader is marked as running, and its object tables and load list are emptied before any
    // name is queued.
    SetLoaderRunning(1);
    ClearLoadedObjectTables();
    ResetLoadList();
    for (const std::string& s : stored) {
        std::string upper = s + ".QMS";
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        AddLoadEntryByName(17, upper.c_str());
    }
    plat::Thread master;
    // The master loader runs on its own thread and is joined, so all loading has finished before
    // the working directory is restored.
    master.Start([] { return LoaderMasterThread(nullptr); });
    master.Join();
    fs::current_path(old);
    return master.ExitCode() == 1u;
}

void FreeRoomSets()
{
    // Frees the loaded objects, then empties the load list for the next load.
    FreeLoadedObjects();
    ResetLoadList();
}

namespace {

// Maps a stored name to its family kind by its first three characters. For example, sd6a gives sd6
// and so 0, and sdaa gives sda and so 3; sdb, sdba and any other name give 10.
int32_t FamilyKind(const std::string& s)
{
    const std::string base = s.substr(0, 3);
    if (base == "sd1" || base == "sd6")
        return 0;
    if (base == "sd2" || base == "sd7")
        return 1;
    if (base == "sd3" || base == "sd8")
        return 2;
    if (base == "sd5" || base == "sda")
        return 3;
    if (base == "sd4" || base == "sd9")
        return 8;
    return 10;
}

// Gives the base file name of a family: 8 gives sd4, and any kind not listed gives sdb.
std::string Tag(int32_t kind)
{
    return kind == 0 ? "sd1"
        : kind == 1  ? "sd2"
        : kind == 2  ? "sd3"
        : kind == 3  ? "sd5"
        : kind == 8  ? "sd4"
                     : "sdb";
}

// Loads the room sets once for the suite and frees them after the last test.
class RoomSetData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadRoomSetsFromPack(RoomSetNames())); }
    static void TearDownTestSuite() { FreeRoomSets(); }
};

TEST_F(RoomSetData, EveryLookedUpNameResolvesWithItsRecordKind)
{
    for (const std::string& file : RoomSetNames()) {
        SCOPED_TRACE(file);
        // The file is found by its stored name, but the names below use the family's tag. So a
        // variant such as sd6a must hold the animations named after sd1.
        CModelFile* f = FindModelFile(file.c_str());
        ASSERT_TRUE(f);
        const int32_t kind = FamilyKind(file);
        std::vector<std::string> anims, clumps = { "CMP_o_block_m0_" };
        // Names come from both room-set tables, for all three sizes; the t check skips a missing
        // table.
        for (int32_t s = 0; s < 3; ++s)
            for (const RoomAnimationRecord* t :
                { GetPlayRoomSetsBySize(kind, s), GetRoomSetsBySize(kind, s) })
                for (int32_t i = 0; t && i < GetRoomSetCountBySize(kind, s); ++i)
                    for (int32_t k = 0; k < t[i].nameCount; ++k)
                        anims.push_back(t[i].names[k]);
        const std::string tag = Tag(kind);
        // Family 8 uses n80 where the other families use n90.
        anims.push_back(kind == 8 ? "ANM_sd4m0n80" : "ANM_" + tag + "m0n90");
        anims.push_back("ANM_" + tag + "af0_a");
        anims.push_back("ANM_" + tag + "ae0_a");
        // Only families 0 to 3 add the ag0 animation.
        if (kind <= 3)
            anims.push_back("ANM_" + tag + "ag0_a");
        if (kind == 3) {
            anims.push_back("ANM_sd5aw0_a");
            anims.push_back("ANM_sd5aw1_a");
        }
        // Family 8 adds eight clumps: statue and flower, each at l0 to l3.
        if (kind == 8)
            for (const char* n : { "statue", "flower" })
                for (int i = 0; i < 4; ++i)
                    clumps.push_back(std::string("CMP_o_") + n + "_l" + std::to_string(i) + "_");
        for (const std::string& a : anims)
            EXPECT_TRUE(dynamic_cast<AnimationRecord*>(f->FindObject(a.c_str()))) << a;
        for (const std::string& c : clumps)
            EXPECT_TRUE(dynamic_cast<ClumpRecord*>(f->FindObject(c.c_str()))) << c;
        // The floor gimmick carries the node whose mesh data each copy clones.
        CModelInstance gimmick;
        gimmick.SetAnimationByName(f, ("ANM_" + tag + "af0_a").c_str());
        EXPECT_TRUE(gimmick.FindNode("OBJ_f_8s40_"));
    }
}

TEST_F(RoomSetData, StairsLieInsideTheirRoomForEveryRotation)
{
    // Each family is checked through its base file only.
    for (int32_t kind : { 0, 1, 2, 3, 8, 10 }) {
        CModelFile* f = FindModelFile(Tag(kind).c_str());
        ASSERT_TRUE(f);
        for (int32_t s = 0; s < 3; ++s) {
            // Half a room's side: sizes 0, 1 and 2 span 4, 8 and 16 cells of 750, so size 1 gives
            // 8 * 750 / 2 = 3000.
            const float half = (s == 0 ? 4 : s == 1 ? 8 : 16) * 750.0f / 2.0f;
            for (const RoomAnimationRecord* t :
                { GetPlayRoomSetsBySize(kind, s), GetRoomSetsBySize(kind, s) })
                for (int32_t i = 0; t && i < GetRoomSetCountBySize(kind, s); ++i)
                    for (int32_t k = 0; k < t[i].nameCount; ++k) {
                        CModelInstance inst;
                        // The room is placed at 30000, 30000 and turned by the record's rotation,
                        // so after rotating, the stairs must stay within half a side of that
                        // point.
                        inst.SetTransformXYZ(
                            plat::Vec3 { 30000, 30000, 0 }, plat::Vec3 { 0, 0, t[i].rotation });
                        inst.SetAnimationByName(f, t[i].names[k]);
                        CSceneNode* n = inst.FindNode("OBJ_0ppp");
                        ASSERT_TRUE(n) << t[i].names[k];
                        // m[3][0] and m[3][1] hold the node's world translation.
                        const plat::Mat4& w = n->UpdateWorldMatrix();
                        EXPECT_LT(std::fabs(w.m[3][0] - 30000), half) << t[i].names[k];
                        EXPECT_LT(std::fabs(w.m[3][1] - 30000), half) << t[i].names[k];
                        // At most five spawn nodes a room.
                        int32_t spawns = 0;
                        AnimationRecord* a = inst.Animation();
                        for (const AnimationChannel& c : a->channels) {
                            // A channel without an entry counts as an unnamed node.
                            const std::string name = c.entry ? c.entry->name : "";
                            for (const char* prefix : { "OBJ_0ppi", "OBJ_0ppm", "OBJ_0ppg", "OBJ_o_fountain",
                                     "OBJ_0ps", "OBJ_0pr" })
                                if (name.rfind(prefix, 0) == 0)
                                    ++spawns;
                        }
                        EXPECT_LE(spawns, 5) << t[i].names[k];
                    }
        }
    }
}

TEST_F(RoomSetData, WaterFamilyPoolsShowAsWaterOnTheGroundMap)
{
    // Every room of the water family lays a pool on its floor: the ground map shows water (type 3)
    // inside each room's cells and floor (type 1) at its centre; the other families show no water.
    areactl_test::FakeGame game;
    // The global services pointer is set for the builds and cleared at the end.
    g_pAreaGameServices = &game;
    struct Case {
        int32_t kind, altList;
        bool water;
    };
    const Case cases[] = { { 3, 0, true }, { 7, 0, true }, { 3, 1, true }, { 7, 1, true }, { 0, 0, false },
        { 2, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " list " + std::to_string(c.altList));
        DungeonAreaSetup s;
        s.kind = c.kind;
        s.altRoomSet = c.altList;
        s.floorCount = 2;
        s.roomBudget = 9;
        s.location = AreaLocation { 2, 0, 0, 0 };
        // Each case gets a fixed seed offset by its kind.
        SeedAreaRandom(977u + uint32_t(c.kind));
        CDungeonArea d(s);
        d.Build();
        // Rooms are sampled one at a time until the call returns a non-zero result.
        while (d.SampleNextRoomGround() == 0) {
        }
        const uint8_t* g = d.GroundMap(0);
        int32_t rooms = 0;
        for (int32_t i = 0; i < d.TotalRows(); ++i) {
            const DungeonRoomRow& r = d.Row(i);
            // Only floor 0 rows are checked, because only floor 0's ground map is read.
            if (r.w[0] != 0)
                continue;
            SCOPED_TRACE("room " + std::to_string(r.w[1]));
            ASSERT_TRUE(d.Model(0, r.w[1]).hasModel);
            // Room size 0, 1 or 2 spans 4, 8 or 16 cells of 750 units, and the ground map has
            // 300-unit cells indexed x first. For w[5] of 1 and w[2] of 4, x runs from 3000 up to
            // 8700 in steps of 300, which is map columns 10 to 29, and the centre falls in column
            // 20.
            const int32_t span = r.w[5] == 0 ? 4 : r.w[5] == 1 ? 8 : 16;
            const int32_t x0 = r.w[2] * 750, y0 = r.w[3] * 750, size = span * 750;
            int32_t water = 0;
            for (int32_t x = x0; x < x0 + size; x += 300)
                for (int32_t y = y0; y < y0 + size; y += 300)
                    water += g[(x / 300) * kGroundMapSize + y / 300] == 3 ? 1 : 0;
            // A single water cell in the room's area counts as water; water families must have
            // some and the other families none.
            EXPECT_EQ(water > 0, c.water) << water << " water cells";
            EXPECT_EQ(g[((x0 + size / 2) / 300) * kGroundMapSize + (y0 + size / 2) / 300], 1);
            ++rooms;
        }
        // Every floor 0 row must be one of that floor's rooms.
        EXPECT_EQ(rooms, d.RoomCountOf(0));
    }
    g_pAreaGameServices = nullptr;
}

} // namespace

// Every town and every stage area through the area controller with the built model packs and the
// loader threads: the area's files are queued and loaded, the town or stage is built without a
// missing name, a unit stands on the floor heights its meshes give, and leaving frees every mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "areactl/AreaCtrlDoubles.h"
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"
#include "loader/ModelLoader.h"
#include "model/Collision.h"
#include "model/CollisionMesh.h"
#include "platform/Log.h"
#include "platform/Thread.h"
#include "support/BuildPaths.h"

namespace {

struct Visit {
    int32_t kind;    // 0 town, 1 stage field
    int32_t number;  // town number or area number
    float x, y;      // where a unit stands
    float height;    // the floor there
    bool hasFloor = true;
};

const Visit kVisits[] = {
    {0, 0, -2000, -2000, 10}, {0, 0, 2000, 0, 70},     {0, 1, 2000, -2000, 30}, {0, 2, 0, -2000, 20},
    {0, 2, 0, -1000, 25},     {0, 3, 2000, -2000, 30}, {0, 4, 0, 0, 10},        {0, 5, 0, 0, 0, false},
    {1, 1, -1500, -1500, 101}, {1, 2, -1500, -1500, 102}, {1, 3, -1500, -1500, 103}, {1, 4, -1500, -1500, 104},
    {1, 5, -1500, -1500, 105}, {1, 6, -1500, -1500, 106}, {1, 7, -1500, -1500, 107}, {1, 8, -1500, -1500, 108},
    {1, 13, -1500, -1500, 106}, {1, 9, 5000, -5000, 0},  {1, 10, 5000, -5000, 0}, {1, 11, 5000, -5000, 0},
    {1, 12, 5000, -5000, 0},  {1, 16, 0, 0, 30},       {1, 17, 0, 0, 20},       {1, 18, 0, 0, 50},
    {1, 21, 0, 0, 0, false},
};

bool LoadQueued()
{
    SetLoaderRunning(1);
    plat::Thread master;
    master.Start([] { return LoaderMasterThread(nullptr); });
    master.Join();
    return master.ExitCode() == 1u;
}

TEST(StageDataSet, EveryTownAndStageIsEnteredStoodOnAndLeft)
{
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    fs::current_path(BinaryDir());
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    areactl_test::FakeGame game;
    AreaDefinition stage;
    stage.word[kDefStage] = 1;
    stage.word[kDefVariant] = 3;
    game.paramsHere = &stage;
    g_pAreaGameServices = &game;
    InstallAreaBuilders();
    std::vector<std::string> log;
    plat::SetLogSink([&log](std::string_view line) { log.emplace_back(line); });
    {
        CAreaCtrl ctrl;
        for (const Visit& v : kVisits) {
            const std::string what = (v.kind ? "area " : "town ") + std::to_string(v.number);
            stage.word[kDefNumber] = v.number;
            game.ChangeAreaByKind(v.kind, v.number);
            ClearLoadedObjectTables();
            ResetLoadList();
            ctrl.LoadAreaModels(v.kind);
            ASSERT_TRUE(LoadQueued()) << what << ": loader error " << GetLoaderError();
            log.clear();
            IAreaBuilt* built = ctrl.EnterArea(v.kind);
            EXPECT_TRUE(built) << what;
            for (const std::string& line : log)
                EXPECT_EQ(line.find("missing"), std::string::npos) << what << ": " << line;
            // A unit 50 above the floor, off the squares' diagonals, lands on it; without a floor
            // it keeps its own height.
            plat::Vec4 at{v.x + 100, v.y - 300, v.height + 50, 1};
            const float expected = v.hasFloor ? v.height : v.height + 50;
            EXPECT_NEAR(GetGroundHeight(at, kSurfaceFloor), expected, 1e-3) << what;
            EXPECT_EQ(ctrl.GetTerrainHeight(v.x, v.y), 0.0f) << what << ": towns and stages are flat";
            ctrl.LeaveArea(true);
            EXPECT_EQ(CCollisionMesh::ListCount(), 0u) << what;
            FreeLoadedObjects();
        }
    }
    plat::SetLogSink({});
    RemoveAreaBuilders();
    g_pAreaGameServices = nullptr;
    GetAreaStore()->ReleaseAreas();
    ResetLoadList();
    fs::current_path(old);
}

} // namespace

// Spawns into a recording game double and the scenery of the room shown.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "PlayDungeonSupport.h"
#include "area/AreaRandom.h"
#include "model/Collision.h"
#include "model/CollisionMesh.h"
#include "model/ModelInstance.h"

namespace playdungeon_test {
namespace {

std::vector<RoomNode> FullNodes()
{
    std::vector<RoomNode> n = DefaultRoomNodes();
    n.push_back({ "OBJ_floor", 0, 0, 0, 0, "MDL_floor" });
    n.push_back({ "OBJ_0ppg", 0, 900, 0, 0 });
    n.push_back({ "OBJ_0ps001", 300, 0, 0, 0 });
    n.push_back({ "OBJ_0ps401", -300, 0, 0, 0 });
    n.push_back({ "OBJ_0pr201", 100, 100, 0, 0 });
    n.push_back({ "OBJ_0pr401", 200, 100, 0, 0 });
    n.push_back({ "OBJ_0pr501", 300, 100, 0, 0 });
    n.push_back({ "OBJ_0pr601", 400, 100, 0, 0 });
    n.push_back({ "OBJ_0pr701", 500, 100, 0, 0 });
    n.push_back({ "OBJ_0paf0_", 0, 0, 0, 0 });
    for (int i = 1; i <= 5; ++i)
        n.push_back({ "OBJ_0pae0_0" + std::to_string(i), float(i * 100), 1400, 0, 0 });
    for (int i = 1; i <= 11; ++i)
        n.push_back({ "OBJ_0pag0_" + std::to_string(10 + i), float(i * 50), -1400, 0, 0 });
    for (int i = 1; i <= 4; ++i)
        n.push_back({ "OBJ_w_0g10_0" + std::to_string(i), 1400.0f * (i % 2 ? 1 : -1), 0, 0, 0 });
    return n;
}

const char* kExtraObjects = R"(model MDL_floor meshes 1
hitmesh HIT_floor target MDL_floor
group 0x2
tri -1500 -1500 0 1500 -1500 0 1500 1500 0
tri -1500 -1500 0 1500 1500 0 -1500 1500 0
endmesh
object OBJ_f_8s40_
object OBJ_gate
object OBJ_wall
object OBJ_blk
clump CMP_o_block_m0_ children OBJ_blk
)";

std::string Piece(const char* name, const char* object)
{
    return std::string("animation ") + name + " frames 4\nkeys object " + object
        + "\ntranslation const 0 0 0\nendkeys\nframe 3\nstop\nendanim\n";
}

class SpawnAndScenery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string pieces = Piece("ANM_sd1af0_a", "OBJ_f_8s40_") + Piece("ANM_sd1ae0_a", "OBJ_gate")
            + Piece("ANM_sd1ag0_a", "OBJ_wall");
        LoadRoomSet("sd1", 0, FullNodes(), kExtraObjects, pieces);
        LoadRoomSet("sd2", 1, FullNodes(), kExtraObjects, "");
        std::string statues = kExtraObjects;
        for (const char* n : { "statue", "flower" })
            for (int i = 0; i < 4; ++i)
                statues += std::string("object OBJ_") + n + std::to_string(i) + "\nclump CMP_o_" + n + "_l"
                    + std::to_string(i) + "_ children OBJ_" + n + std::to_string(i) + "\n";
        LoadRoomSet("sd4", 8, FullNodes(), statues, "");
    }
    static void TearDownTestSuite() { UnloadRoomSets(); }
    GameScope scope;
};

std::unique_ptr<CDungeonArea> Generated(int32_t kind, uint32_t seed, int32_t element = 0, int32_t word131 = 0)
{
    DungeonAreaSetup s = GeneratedSetup(kind, 2, 6);
    s.element = element;
    s.word131 = word131;
    s.foodType = 25;
    SeedAreaRandom(seed);
    auto d = std::make_unique<CDungeonArea>(s);
    d->Build();
    return d;
}

TEST_F(SpawnAndScenery, ChestsAndCirclesSpawnAtTheirSpotsAsPlacedObjects)
{
    auto d = Generated(0, 31);
    std::vector<DungeonSpawnPoint> chests, circles;
    for (const DungeonSpawnPoint& s : d->SpawnPoints()) {
        if (s.type == 0)
            chests.push_back(s);
        if (s.type == 1)
            circles.push_back(s);
    }
    ASSERT_FALSE(chests.empty());
    // One circle spot per room: every room carries one node and the rule takes the first.
    EXPECT_EQ(circles.size(), size_t(d->TotalRows()));
    d->SpawnChests();
    d->SpawnMagicCircles();
    const auto& got = scope.game.spawned;
    ASSERT_EQ(got.size(), chests.size() + circles.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const ActorSpawnRecord& r = got[i];
        const DungeonSpawnPoint& s = i < chests.size() ? chests[i] : circles[i - chests.size()];
        EXPECT_EQ(r.kind, kSpawnKindPlacedObject);
        EXPECT_EQ(r.location[0], 2);
        EXPECT_EQ(r.location[2], s.floor);
        EXPECT_EQ(r.location[3], s.room);
        EXPECT_EQ(r.position[0], s.position[0]);
        EXPECT_EQ(r.position[1], s.position[1]);
        EXPECT_EQ(r.groundSnap, -1);
        if (i < chests.size()) {
            EXPECT_TRUE(r.type == 0 || r.type == 22 || r.type == 25) << r.type;
            EXPECT_EQ(r.source, -1);
        } else {
            EXPECT_EQ(r.type, 15);
        }
    }
    // Every spot was used once; floor 0's first room is shown again.
    EXPECT_EQ(d->TakeSpawnPoint(0), -1);
    EXPECT_EQ(d->TakeSpawnPoint(1), -1);
    EXPECT_TRUE(d->RoomInstance(0, 0));
}

TEST_F(SpawnAndScenery, IdolsFollowTheElementTheWordAndTheKind)
{
    struct Case {
        int32_t kind, element, word131, type;
    };
    const Case cases[] = { { 0, 0, 0, 42 }, { 0, 1, 0, 38 }, { 0, 2, 0, 39 }, { 0, 3, 0, 40 },
        { 0, 4, 0, 41 }, { 0, 5, 0, 43 }, { 0, 2, 1, 44 }, { 8, 2, 1, 20 } };
    for (const Case& c : cases) {
        scope.game.spawned.clear();
        auto d = Generated(c.kind, 7, c.element, c.word131);
        d->SpawnIdols();
        ASSERT_FALSE(scope.game.spawned.empty());
        for (const ActorSpawnRecord& r : scope.game.spawned)
            EXPECT_EQ(r.type, c.type) << "kind " << c.kind << " element " << c.element;
    }
}

TEST_F(SpawnAndScenery, BreakablesTakeTheKindsTypes)
{
    struct Case {
        int32_t kind;
        std::vector<int32_t> fixed; // pr4, pr5, pr6, pr7
        std::set<int32_t> random;
    };
    const Case cases[]
        = { { 0, { 8, 10, 7, 12 }, { 8, 10, 7, 12 } }, { 1, { 8, 9, 7, 12 }, { 8, 9, 7, 12 } } };
    for (const Case& c : cases) {
        scope.game.spawned.clear();
        auto d = Generated(c.kind, 11);
        d->PlaceRoomBreakables();
        ASSERT_EQ(scope.game.spawned.size(), 5u);
        EXPECT_TRUE(c.random.count(scope.game.spawned[0].type));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(scope.game.spawned[i + 1].type, c.fixed[i]);
        for (const ActorSpawnRecord& r : scope.game.spawned)
            EXPECT_EQ(r.source, 2);
    }
    scope.game.spawned.clear();
    Generated(8, 11)->PlaceRoomBreakables();
    EXPECT_TRUE(scope.game.spawned.empty());
}

TEST_F(SpawnAndScenery, RoomSceneryAndItsCollisionComeAndGoWithTheRoom)
{
    const uint32_t before = CCollisionMesh::ListCount();
    {
        auto d = Generated(0, 3);
        EXPECT_EQ(d->FloorGimmickCount(), 3);
        EXPECT_EQ(d->GateCount(), 4); // a fifth gate node is ignored
        EXPECT_EQ(d->WallGimmickCount(), 10); // an eleventh wall node is ignored
        EXPECT_EQ(d->WaterCount(), 0);
        EXPECT_GT(CCollisionMesh::ListCount(), before);
        // The ground under the room is its floor mesh.
        plat::Vec4 a { d->StartPos(0).v[0], d->StartPos(0).v[1], 1500, 1 };
        plat::Vec4 b { a.x, a.y, -500, 1 };
        EXPECT_GE(SegmentQueryAny(a, b, 0xFFFFFFFFu), 0.0f);
        d->ReleaseRoom(0, 0);
        EXPECT_EQ(CCollisionMesh::ListCount(), before);
        EXPECT_EQ(d->FloorGimmickCount() + d->GateCount() + d->WallGimmickCount(), 0);
        // Gates open when the room is clear: they rest on their last frame, else on the first.
        scope.game.busyRooms.insert({ 0, 0 });
        d->ShowFloorAtRoom(0, 0);
        EXPECT_EQ(d->GateCount(), 4);
    }
    EXPECT_EQ(CCollisionMesh::ListCount(), before);
    // Kinds without wall gimmicks or without the scenery records get none.
    auto other = Generated(1, 3);
    EXPECT_EQ(other->WallGimmickCount(), 0);
    EXPECT_EQ(other->FloorGimmickCount(), 0);
}

TEST_F(SpawnAndScenery, StatuesAndFlowersOnlyInKindsEightAndNine)
{
    // One statue at OBJ_0ps001 and one random piece at OBJ_0ps401.
    auto d = Generated(8, 3);
    EXPECT_EQ(d->SceneNodeCount(), 2);
    d->ReleaseAllRooms();
    EXPECT_EQ(d->SceneNodeCount(), 0);
    auto e = Generated(0, 3);
    EXPECT_EQ(e->SceneNodeCount(), 0);
}

TEST_F(SpawnAndScenery, GroundMapCoversEveryRoomOfTheFloor)
{
    auto d = Generated(0, 19);
    std::vector<uint8_t> published;
    int32_t steps = 0;
    while (d->SampleNextRoomGround() == 0) {
        ++steps;
        EXPECT_FALSE(d->CopyPublishedGround(0, published)); // nothing half done is published
    }
    EXPECT_EQ(steps, d->RoomCountOf(0));
    ASSERT_TRUE(d->CopyPublishedGround(0, published));
    EXPECT_EQ(0, std::memcmp(published.data(), d->GroundMap(0), published.size()));
    const uint8_t* g = d->GroundMap(0);
    for (int32_t i = 0; i < d->TotalRows(); ++i) {
        const DungeonRoomRow& r = d->Row(i);
        if (r.w[0] != 0)
            continue;
        const float cx = (r.w[2] + (r.w[5] == 0 ? 2 : r.w[5] == 1 ? 4 : 8)) * 750.0f;
        const float cy = (r.w[3] + (r.w[5] == 0 ? 2 : r.w[5] == 1 ? 4 : 8)) * 750.0f;
        // The centre of every room is floor of ground type 1 (its attribute holds no water bit).
        EXPECT_EQ(g[int32_t(cx / 300) * kGroundMapSize + int32_t(cy / 300)], 1) << "room " << r.w[1];
    }
}

} // namespace
} // namespace playdungeon_test

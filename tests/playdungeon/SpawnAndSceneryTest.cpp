// Spawns into a recording game double and the scenery of the room shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "PlayDungeonSupport.h"
#include "area/AreaData.h"
#include "area/AreaRandom.h"
#include "area/DungeonLayout.h"
#include "area/ItemLevelTables.h"
#include "area/WorldData.h"
#include "model/Collision.h"
#include "model/CollisionMesh.h"
#include "model/ModelInstance.h"
#include "platform/CRand.h"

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
    // One blocker place at each side, so that the nearest one is told apart for every room turn.
    const float sides[4][2] = { { 1400, 0 }, { -1400, 0 }, { 0, 1400 }, { 0, -1400 } };
    for (int i = 0; i < 4; ++i)
        n.push_back({ "OBJ_w_0g10_0" + std::to_string(i + 1), sides[i][0], sides[i][1], 0, 0 });
    return n;
}

// The same rooms without blocker places: the blocker falls back to the gate nodes.
std::vector<RoomNode> NodesWithoutBlockerPlaces()
{
    std::vector<RoomNode> n;
    for (const RoomNode& r : FullNodes())
        if (r.name.rfind("OBJ_w_0g10_", 0) != 0)
            n.push_back(r);
    return n;
}

// Rooms of the water family: a pool raised over the middle of the floor, and water nodes.
std::vector<RoomNode> WaterNodes(int first, int second)
{
    std::vector<RoomNode> n = FullNodes();
    n.push_back({ "OBJ_pool", 0, 0, 0, 0, "MDL_pool" });
    for (int i = 1; i <= first; ++i)
        n.push_back({ "OBJ_0paw0_" + std::to_string(10 + i), float(i * 100), 1200, 0, 0 });
    for (int i = 1; i <= second; ++i)
        n.push_back({ "OBJ_0paw1_" + std::to_string(10 + i), float(i * 100), -1200, 0, 0 });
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

// A pool of ground type 3 (water), one unit above the floor as the data set lays it.
const char* kWaterObjects = R"(model MDL_pool meshes 1
hitmesh HIT_pool target MDL_pool
group 0x20002
tri -600 -600 1 600 -600 1 600 600 1
tri -600 -600 1 600 600 1 -600 600 1
endmesh
object OBJ_water0
object OBJ_water1
)";

std::string Piece(const char* name, const char* object)
{
    return std::string("animation ") + name + " frames 4\nkeys object " + object
        + "\ntranslation const 0 0 0\nendkeys\nframe 3\nstop\nendanim\n";
}

// A gate that rises 300 units from its first frame (closed) to its last (open).
std::string GatePiece(const char* name)
{
    return std::string("animation ") + name
        + " frames 4\nkeys object OBJ_gate\ntranslation key 0 0 0 0 key 3 0 0 300\nendkeys\n"
          "frame 3\nstop\nendanim\n";
}

class SpawnAndScenery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string pieces = Piece("ANM_sd1af0_a", "OBJ_f_8s40_") + GatePiece("ANM_sd1ae0_a")
            + Piece("ANM_sd1ag0_a", "OBJ_wall");
        LoadRoomSet("sd1", 0, FullNodes(), kExtraObjects, pieces);
        LoadRoomSet("sd2", 1, FullNodes(), kExtraObjects, "");
        // The water family, and a kind of another family whose rooms carry the same water.
        const std::string water = Piece("ANM_sd5aw0_a", "OBJ_water0") + Piece("ANM_sd5aw1_a", "OBJ_water1");
        const std::string waterObjects = std::string(kExtraObjects) + kWaterObjects;
        LoadRoomSet("sd5", 3, WaterNodes(3, 2), waterObjects, water);
        LoadRoomSet("sda", 7, WaterNodes(7, 5), waterObjects, water);
        LoadRoomSet("sd6", 4, WaterNodes(3, 2), waterObjects, water);
        std::string statues = kExtraObjects;
        for (const char* n : { "statue", "flower" })
            for (int i = 0; i < 4; ++i)
                statues += std::string("object OBJ_") + n + std::to_string(i) + "\nclump CMP_o_" + n + "_l"
                    + std::to_string(i) + "_ children OBJ_" + n + std::to_string(i) + "\n";
        LoadRoomSet("sd4", 8, NodesWithoutBlockerPlaces(), statues, "");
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

TEST_F(SpawnAndScenery, WaterGimmicksStandAtTheWaterNodesOfTheWaterFamilyOnly)
{
    // Kinds 3 and 7 dress their water nodes (both names), ten at most; kind 4's rooms carry the same
    // nodes and records but belong to another family.
    struct Case {
        int32_t kind, water;
    };
    const Case cases[] = { { 3, 5 }, { 7, 10 }, { 4, 0 } };
    for (const Case& c : cases) {
        auto d = Generated(c.kind, 5);
        EXPECT_EQ(d->WaterCount(), c.water) << "kind " << c.kind;
        d->ReleaseAllRooms();
        EXPECT_EQ(d->WaterCount(), 0) << "kind " << c.kind;
    }
}

TEST_F(SpawnAndScenery, GatesRestOpenInAClearRoomAndClosedOtherwise)
{
    // A gate's stored frame: its last (open, raised) frame when the room is clear, else its first.
    auto d = Generated(0, 3);
    struct Case {
        bool busy;
        int32_t frame;
        float lift;
    };
    const Case cases[] = { { false, 3, 300.0f }, { true, 0, 0.0f }, { false, 3, 300.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy ? "busy room" : "clear room");
        scope.game.busyRooms.clear();
        if (c.busy)
            scope.game.busyRooms.insert({ 0, 0 });
        d->ShowGates(0, 0);
        ASSERT_EQ(d->GateCount(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            CModelInstance* gate = d->Gate(i);
            ASSERT_TRUE(gate);
            EXPECT_EQ(gate->Frame(), c.frame);
            CSceneNode* leaf = gate->FindNode("OBJ_gate");
            ASSERT_TRUE(leaf);
            const float base = gate->UpdateWorldMatrix().m[3][2];
            EXPECT_NEAR(leaf->UpdateWorldMatrix().m[3][2] - base, c.lift, 0.5f);
        }
    }
    // A room not shown gets no gates.
    d->ShowGates(1, 0);
    EXPECT_EQ(d->GateCount(), 0);
    scope.game.busyRooms.clear();
}

// The first generated world of the area whose first dungeon has the kind.
CWorldData* WorldWithDungeonKind(CAreaData& area, int32_t kind)
{
    for (int32_t id = 0; id < 300; ++id) {
        CWorldData* w = area.AddWorld(id, 7 * id % 50, 3);
        if (!w)
            return nullptr;
        if (w->Dungeon1() && w->Dungeon1()->Kind() == kind)
            return w;
        area.DeleteWorld(w);
    }
    return nullptr;
}

DungeonAreaSetup WorldDungeonSetup(CWorldData* w, int32_t partyField)
{
    DungeonAreaSetup s;
    s.world = w;
    s.layout = w->Dungeon1();
    s.kind = s.layout->Kind();
    s.floorCount = s.layout->FloorCount();
    s.roomBudget = w->RoomBudget();
    s.areaNumber = 19;
    s.partyField = partyField;
    s.location = AreaLocation { 2, 0, 0, 0 };
    return s;
}

// The neighbour behind the first or the last door of a row (doors in the order 1, 2, 4, 8).
int32_t Behind(const DungeonRoomRow& r, bool last)
{
    int32_t behind = kNoNeighbourRow;
    for (int32_t k = 0; k < 4; ++k)
        if (r.w[9] & (1 << k)) {
            behind = r.w[14 + k];
            if (!last)
                break;
        }
    return behind;
}

TEST_F(SpawnAndScenery, TheBlockerClosesTheWayIntoTheListedRoomAtTheNearestPlace)
{
    CAreaData area;
    area.Reset();
    struct Case {
        int32_t kind;
        const char* places;
    };
    const Case cases[] = {
        { 3, "OBJ_w_0g10_0" }, // rooms with blocker places
        { 8, "OBJ_0pae0_0" }, // rooms without them: the first four gate nodes stand in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        CWorldData* w = WorldWithDungeonKind(area, c.kind);
        ASSERT_TRUE(w);
        int32_t checked = 0;
        int32_t lastListed[3] = { -1, -1, -1 }; // floor, listed room, the room behind it
        {
            SeedAreaRandom(w->DungeonSeed1());
            CDungeonArea d(WorldDungeonSetup(w, 19));
            d.Build();
            ASSERT_TRUE(d.IsWorldRoad());
            for (const DungeonRoomRow& listed : d.ClientTables()->rooms) {
                const int32_t floor = listed.w[0], behind = Behind(listed, true);
                if (listed.w[4] > 15 || behind >= 15 || !d.Model(floor, behind).hasModel)
                    continue;
                SCOPED_TRACE("listed room " + std::to_string(floor) + "/" + std::to_string(listed.w[1]));
                scope.game.roomRecords = { { 19, 0, floor, listed.w[1] } };
                d.ShowFloorAtRoom(floor, behind);
                CSceneNode* blocker = d.Blocker();
                ASSERT_TRUE(blocker);
                const float half = listed.w[5] == 0 ? 2.0f : listed.w[5] == 1 ? 4.0f : 8.0f;
                const float centre[2]
                    = { (float(listed.w[2]) + half) * 750.0f, (float(listed.w[3]) + half) * 750.0f };
                float best = 1e30f, at[2] = { 0, 0 };
                for (int32_t i = 1; i <= 4; ++i) {
                    CSceneNode* place
                        = d.RoomInstance(floor, behind)->FindNode((c.places + std::to_string(i)).c_str());
                    ASSERT_TRUE(place);
                    const plat::Mat4& m = place->UpdateWorldMatrix();
                    const float dist = std::hypot(m.m[3][0] - centre[0], m.m[3][1] - centre[1]);
                    if (dist < best)
                        best = dist, at[0] = m.m[3][0], at[1] = m.m[3][1];
                }
                const plat::Mat4& b = blocker->UpdateWorldMatrix();
                EXPECT_NEAR(b.m[3][0], at[0], 0.5f);
                EXPECT_NEAR(b.m[3][1], at[1], 0.5f);
                // Only the room behind the last door is closed: not the listed room, nor the room
                // behind another of its doors.
                d.ShowFloorAtRoom(floor, listed.w[1]);
                EXPECT_FALSE(d.Blocker());
                const int32_t first = Behind(listed, false);
                if (first != behind && first < 15) {
                    d.ShowFloorAtRoom(floor, first);
                    EXPECT_FALSE(d.Blocker());
                }
                lastListed[0] = floor, lastListed[1] = listed.w[1], lastListed[2] = behind;
                ++checked;
            }
            EXPECT_GT(checked, 2);
        }
        ASSERT_GE(lastListed[0], 0);
        // Outside a numbered area nothing is closed.
        SeedAreaRandom(w->DungeonSeed1());
        CDungeonArea outside(WorldDungeonSetup(w, 0));
        outside.Build();
        scope.game.roomRecords = { { 19, 0, lastListed[0], lastListed[1] } };
        outside.ShowFloorAtRoom(lastListed[0], lastListed[2]);
        EXPECT_TRUE(outside.RoomInstance(lastListed[0], lastListed[2]));
        EXPECT_FALSE(outside.Blocker());
        scope.game.roomRecords.clear();
    }
}

TEST_F(SpawnAndScenery, GroundMapShowsWaterWhereTheRoomsHaveTheirPools)
{
    // Kind 3's rooms hold a pool over the middle of their floor (ground type 3) and plain floor
    // (type 1) around it, whichever way each room is turned.
    auto d = Generated(3, 19);
    while (d->SampleNextRoomGround() == 0) {
    }
    const uint8_t* g = d->GroundMap(0);
    auto at = [&](float x, float y) { return g[int32_t(x / 300) * kGroundMapSize + int32_t(y / 300)]; };
    int32_t rooms = 0;
    for (int32_t i = 0; i < d->TotalRows(); ++i) {
        const DungeonRoomRow& r = d->Row(i);
        if (r.w[0] != 0)
            continue;
        SCOPED_TRACE("room " + std::to_string(r.w[1]));
        const float half = r.w[5] == 0 ? 2.0f : r.w[5] == 1 ? 4.0f : 8.0f;
        const float cx = (float(r.w[2]) + half) * 750.0f, cy = (float(r.w[3]) + half) * 750.0f;
        EXPECT_EQ(at(cx, cy), 3);
        EXPECT_EQ(at(cx + 300, cy - 300), 3);
        const float around[4][2] = { { 1050, 0 }, { -1050, 0 }, { 0, 1050 }, { 0, -1050 } };
        for (const auto& off : around)
            EXPECT_EQ(at(cx + off[0], cy + off[1]), 1) << off[0] << " " << off[1];
        ++rooms;
    }
    EXPECT_EQ(rooms, d->RoomCountOf(0));
}

// Item tables whose entries name their list, the world's table kind and their index.
const uint32_t* CrystalTables(int32_t category, int32_t kind)
{
    static uint32_t tables[7][7][kItemLevelEntries];
    if (category < 0 || category > 6 || kind < 0 || kind > 6)
        return nullptr;
    for (int32_t i = 0; i < kItemLevelEntries; ++i)
        tables[category][kind][i] = 0x800000u | uint32_t(category) << 16 | uint32_t(kind) << 12 | uint32_t(i);
    return tables[category][kind];
}

const uint32_t* CrystalTablesWithoutList1(int32_t category, int32_t kind)
{
    return category == 1 ? nullptr : CrystalTables(category, kind);
}

TEST(CrystalItem, FloorAndWorldLevelWeighTheFourListsAndBoundTheIndex)
{
    CWorldData world(nullptr); // level byte 0: the level index is the first offset + 10
    world.Settings().fieldType = kFieldFloatingIsland; // table kind 4
    DungeonAreaSetup setup = GeneratedSetup(0, 1, 4);
    setup.world = &world;
    const CDungeonArea d(setup);
    // The lists are those of categories 0, 1, 3 and 4; the shares are the weights of each.
    struct Case {
        int32_t floor, offset1, top;
        double shares[4];
    };
    const Case cases[] = {
        { 0, 90, 100, { 96, 4, 0, 0 } },
        { 4, 90, 100, { 80, 12, 7, 1 } },
        { 9, -10, 0, { 60, 22, 18, 0 } },
        { 9, 490, 500, { 60, 22, 4, 14 } },
        { 9, 5000, 640, { 60, 22, 0, 18 } }, // the level index is held at 640
    };
    SetItemLevelTableLookup(CrystalTables);
    plat::srand(4711);
    constexpr int32_t kDraws = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor) + " level index " + std::to_string(c.top));
        world.Settings().offset1 = c.offset1;
        int32_t counts[4] = { 0, 0, 0, 0 }, top = -1;
        for (int32_t n = 0; n < kDraws; ++n) {
            const int32_t item = d.RollCrystalItem(c.floor);
            ASSERT_TRUE(item & 0x800000) << item;
            const int32_t category = (item >> 16) & 0x7F, kind = (item >> 12) & 0xF, index = item & 0xFFF;
            ASSERT_EQ(kind, 4);
            ASSERT_LE(index, c.top);
            ASSERT_TRUE(category == 0 || category == 1 || category == 3 || category == 4) << category;
            ++counts[category < 2 ? category : category - 1];
            top = std::max(top, index);
        }
        // At the limit the split of lists 3 and 4 hangs on the rounding of a product near a whole
        // number: only their sum is held there.
        const bool limit = c.top == 640;
        if (limit) {
            counts[3] += counts[2];
            counts[2] = 0;
        }
        for (int32_t b = 0; b < 4; ++b) {
            EXPECT_NEAR(100.0 * counts[b] / kDraws, c.shares[b], 1.5) << "list " << b;
            if (c.shares[b] == 0 && !limit) {
                EXPECT_EQ(counts[b], 0) << "list " << b;
            }
        }
        EXPECT_GE(top, c.top * 9 / 10);
    }
    // A list that is not there gives no item; so do a missing look-up and a missing world.
    world.Settings().offset1 = -10;
    SetItemLevelTableLookup(CrystalTablesWithoutList1);
    int32_t none = 0;
    for (int32_t n = 0; n < kDraws; ++n)
        none += d.RollCrystalItem(9) == 0 ? 1 : 0;
    EXPECT_NEAR(100.0 * none / kDraws, 22.0, 1.5);
    SetItemLevelTableLookup(nullptr);
    EXPECT_EQ(d.RollCrystalItem(3), 0);
    const CDungeonArea noWorld(GeneratedSetup(0, 1, 4));
    SetItemLevelTableLookup(CrystalTables);
    EXPECT_EQ(noWorld.RollCrystalItem(3), 0);
    SetItemLevelTableLookup(nullptr);
}

} // namespace
} // namespace playdungeon_test

#pragma once
// Fixtures of the play dungeon tests: room set model files written from descriptions (every room
// name a kind's tables use, each with the nodes a test asks for), a game double that records
// spawns and answers room queries, and a setup of the dungeon without an area controller.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../areactl/AreaCtrlDoubles.h"
#include "area/DungeonArea.h"
#include "model/ModelFile.h"

namespace playdungeon_test {

// One node of every room animation: its name and pose (translation, rotation in degrees about z).
struct RoomNode {
    RoomNode(std::string n, float px, float py, float pz, float turn, std::string m = "")
        : name(std::move(n))
        , x(px)
        , y(py)
        , z(pz)
        , turnZ(turn)
        , model(std::move(m))
    {
    }
    std::string name;
    float x = 0, y = 0, z = 0;
    float turnZ = 0;
    std::string model; // a model (with its hit mesh) the object carries, declared in the extras
};

// Nodes every room carries unless a test says otherwise: the stairs node, a chest spot and a
// magic-circle spot.
std::vector<RoomNode> DefaultRoomNodes();

// Writes and loads the room set file `fileName` holding every room name of kind `kind`'s play and
// world tables and its statue room, each animation with `nodes`; `extra` adds whole statements
// (scenery records). The file stays registered until Unload.
CModelFile* LoadRoomSet(const std::string& fileName, int32_t kind, const std::vector<RoomNode>& nodes,
    const std::string& extraObjects = "", const std::string& extraAnimations = "");
void UnloadRoomSets();

class DungeonGame : public areactl_test::FakeGame {
public:
    int32_t CountCirclesInRoom(int32_t floor, int32_t room) override;
    bool IsRoomClear(int32_t floor, int32_t room) override;
    CActor* FindPlacedObjectByKind(uint32_t mask, int16_t location[4]) override;
    bool HasRoomRecord(int32_t area, int32_t dungeon, int32_t floor, int32_t room) override;
    void SetPortalEnemyChoices(CActor* circle, const uint8_t* choices, int32_t count) override
    {
        (void)circle;
        portalChoices.emplace_back(choices, choices + count);
    }
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override
    {
        FakeGame::SpawnFromRecord(record);
        return reinterpret_cast<CActor*>(&spawned.back()); // a stand-in actor for the copy below
    }
    std::vector<std::vector<uint8_t>> portalChoices;

    std::map<std::pair<int32_t, int32_t>, int32_t> circlesIn;
    std::set<std::pair<int32_t, int32_t>> busyRooms;
    bool hasIdol = false;
    int16_t idolAt[4] = { 2, 0, 0, 0 };
    std::set<std::vector<int32_t>> roomRecords;
};

// Installs the game double for the lifetime of the object.
struct GameScope {
    GameScope();
    ~GameScope();
    DungeonGame game;
};

// A suite over the room sets of all twelve dungeon kinds, loaded once with the default nodes, with
// the game double installed for each test.
class AllRoomSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { UnloadRoomSets(); }
    GameScope scope;
};

DungeonAreaSetup GeneratedSetup(int32_t kind, int32_t floors, int32_t budget);

} // namespace playdungeon_test

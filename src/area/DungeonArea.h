#pragma once
// One dungeon of the current world in play: up to ten floors of an 80 x 80 cell grid, each holding
// at most 15 rooms joined by doors, built either from the world's dungeon layout (through its client
// tables) or by the dungeon's own generator drawing from AreaRandom. The party stands in exactly one
// room, the only one whose model is alive; exits lead to other rooms, floors or out. Game thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "area/AreaBuilders.h"
#include "area/DungeonClientTables.h"

class CDungeonLayout;
class CModelFile;
class CModelInstance;
class CSceneNode;
class CWorldData;
class CActor;
struct RoomAnimationRecord;

constexpr int32_t kPlayFloors = 10;
constexpr int32_t kPlayRoomsPerFloor = 15;
constexpr int32_t kPlayRoomSlots = kPlayFloors * kPlayRoomsPerFloor;
constexpr int32_t kPlayRoomRows = 225;
constexpr int32_t kSpawnPointCount = 750;
constexpr int32_t kPlayGrid = 80;
constexpr float kPlayCell = 750.0f;
constexpr float kPlayExtent = 60000.0f;
constexpr uint8_t kNoRoom = 15;
constexpr int32_t kGroundMapSize = 256;
constexpr int32_t kGroundMapUsed = 200;

// What the dungeon takes from the area controller and the party when it is made.
struct DungeonAreaSetup {
    int32_t index = 0;
    int32_t kind = 0;
    int32_t floorCount = 1; // the controller's floor count
    int32_t roomBudget = 4;
    int32_t areaNumber = 0;
    int32_t definitionVariant = 2;
    int32_t altRoomSet = 0;
    int32_t worldType = 0;
    int32_t element = 0;
    int32_t word131 = 0;
    int32_t foodType = 22;
    int32_t lastTown = 0;
    int32_t eventBossMode = -1;
    int32_t partyField = 0; // the party's field number (0 outside numbered areas)
    CWorldData* world = nullptr; // the current world record, or null
    CDungeonLayout* layout = nullptr; // the world's dungeon of this index, or null
    AreaLocation location;
};

// The setup of dungeon `index` from the installed area controller and game services.
DungeonAreaSetup DungeonSetupFromController(int32_t index, const AreaLocation& where);

struct DungeonSpawnPoint {
    float position[4] = { 0, 0, 0, 0 };
    float orientation[4] = { 0, 0, 0, 0 };
    uint8_t floor = 0;
    uint8_t room = 0;
    uint8_t type = 255; // 0 chest, 1 magic circle, 2 idol, 3-6 decoration, 255 free
};

// The model chosen for one room: where its node comes from and how it is turned.
struct DungeonRoomModel {
    bool hasModel = false; // a node to show exists
    bool hasRecord = false; // a table record was chosen
    uint8_t entry = 0; // record index in its table
    uint8_t variant = 0;
    uint8_t sizeClass = 0;
    const RoomAnimationRecord* table = nullptr;
    const char* node = nullptr;
    CModelFile* file = nullptr;
    float rotation = 0.0f;
    float centre[2] = { 0.0f, 0.0f };
    uint8_t shapeSize = 0;
    uint8_t shapeCode = 128;
    uint8_t sampled = 0;
};

class CDungeonArea final : public IAreaPlayDungeon {
public:
    explicit CDungeonArea(const DungeonAreaSetup& setup);
    ~CDungeonArea() override;
    CDungeonArea(const CDungeonArea&) = delete;
    CDungeonArea& operator=(const CDungeonArea&) = delete;

    // The controller's operations.
    void Build() override;
    AreaPos GetEntryPosition() override { return m_entry; }
    AreaPos GetGoalPosition(int32_t floor) override;
    int32_t GetGoalRoom(int32_t floor) override;
    void ReleaseAllRooms() override;
    void ShowFloorAtRoom(int32_t floor, int32_t room) override;
    int32_t StepFloorUp() override;
    int32_t GetFloorChange(const AreaPos& entry, const AreaPos& at) override;
    void SpawnWorldObjects() override;
    void SpawnWorldCircles() override;
    void SpawnWorldIdol() override;
    void SpawnChests() override;
    void SpawnMagicCircles() override;
    void SpawnIdols() override;
    int32_t ComputeDungeonValue() override;
    void SpawnWorldBreakables(CWorldData* world) override;
    void PlaceRoomBreakables() override;
    bool GetClientRows(const DungeonRoomSpawnRow** rooms, int32_t* roomCount,
        const DungeonObjectSpawnRow** objects, int32_t* objectCount) override;
    DungeonFloorRecords GetFloorRecords() const override;
    std::vector<DungeonEventObject>* EventObjects() override { return &m_eventObjects; }

    // Rooms in play.
    void EnterRoom(int32_t floor, int32_t room);
    void ReleaseRoom(int32_t floor, int32_t room);
    // The next room, 15 (way up or out), -1 (way down), -255 (special exit) or -100 (no exit); the
    // entry position is written to `entry`. The way down makes the next floor current and
    // publishes its map copy; the way up leaves that to StepFloorUp.
    int32_t UseExit(AreaPos& entry, const AreaPos& player);
    AreaPos GetStartPosition() const { return StartPos(0); }
    void SetViewCentre(float x, float y);
    uint8_t RoomAt(const AreaPos& p) const { return CellByte(m_currentFloor, p, 2, kNoRoom); }
    uint8_t NeighbourAt(const AreaPos& p) const { return CellByte(m_currentFloor, p, 1, kNoRoom); }
    uint8_t DoorBitsAt(const AreaPos& p) const { return CellByte(m_currentFloor, p, 0, 0); }
    const DungeonRoomRow* FindRow(int32_t floor, int32_t room) const;
    static const DungeonRoomRow* FindClientRow(
        const DungeonClientTables* tables, int32_t floor, int32_t room);
    static int32_t GetSpecialVariant(const DungeonClientTables* tables, int32_t floor, int32_t room);
    int32_t PathCost(int32_t floor, int32_t room, int32_t goal);
    // 0 while rooms of the current floor remain to be sampled, 1 when all are done.
    int32_t SampleNextRoomGround();
    void SampleRoomGround(int32_t room);
    // The map view's copy of a floor's ground map, published whole once every room of the floor
    // is sampled; any thread may read it. False while none is published for that floor.
    bool CopyPublishedGround(int32_t floor, std::vector<uint8_t>& out) const;
    // Completes the current floor's ground map when it is not yet published, then publishes the
    // console map's copy of the floor (DungeonMapCopy.h). Game thread.
    void PublishMapCopy();
    int32_t RollCrystalItem(int32_t floor) const;
    void ShowGates(int32_t floor, int32_t room);

    // Read access for the tests and the map view.
    int32_t FloorCount() const { return m_floorCount; }
    int32_t CurrentFloor() const { return m_currentFloor; }
    int32_t TotalRows() const { return m_totalRows; }
    int32_t RoomCountOf(int32_t floor) const;
    const DungeonRoomRow& Row(int32_t i) const { return m_rows[static_cast<size_t>(i)]; }
    const uint8_t* FloorMap(int32_t floor) const { return &m_maps[static_cast<size_t>(floor) * kMapBytes]; }
    const uint8_t* GroundMap(int32_t floor) const
    {
        return &m_ground[static_cast<size_t>(floor) * kGroundBytes];
    }
    int32_t StartRoom(int32_t floor) const { return m_startRoom[floor]; }
    int32_t GoalRoomOf(int32_t floor) const { return m_goalRoom[floor]; }
    AreaPos StartPos(int32_t floor) const { return m_startPos[floor]; }
    AreaPos GoalPos(int32_t floor) const { return m_goalPos[floor]; }
    const DungeonRoomModel& Model(int32_t floor, int32_t room) const { return m_models[Slot(floor, room)]; }
    const std::vector<DungeonSpawnPoint>& SpawnPoints() const { return m_spawns; }
    CModelInstance* RoomInstance(int32_t floor, int32_t room) const
    {
        return m_instances[Slot(floor, room)].get();
    }
    int32_t StatueFloor() const { return m_statueFloor; }
    int32_t StatueRoom() const { return m_statueRoom; }
    bool IsWorldRoad() const { return m_worldRoad; }
    const DungeonClientTables* ClientTables() const { return m_tables; }
    // Scenery of the room shown.
    int32_t FloorGimmickCount() const;
    int32_t GateCount() const { return m_gateCount; }
    CModelInstance* Gate(int32_t i) const
    {
        if (i < 0 || i >= static_cast<int32_t>(m_gates.size()))
            return nullptr;
        return m_gates[static_cast<size_t>(i)].get();
    }
    int32_t SceneNodeCount() const;
    int32_t WaterCount() const;
    int32_t WallGimmickCount() const;
    CSceneNode* Blocker() const { return m_blocker.get(); }

    // Spawn points (collected while rooms are built).
    int32_t AddSpawnPoint(const float position[4], const float orientation[4], int32_t room, uint8_t type);
    int32_t TakeSpawnPoint(uint8_t type);

    static constexpr size_t kMapBytes = kPlayGrid * kPlayGrid * 3;
    static constexpr size_t kGroundBytes = kGroundMapSize * kGroundMapSize;

private:
    struct GenRoom;
    static size_t Slot(int32_t floor, int32_t room)
    {
        return static_cast<size_t>(floor * kPlayRoomsPerFloor + room);
    }
    uint8_t* Cell(int32_t floor, int32_t row, int32_t col);
    const uint8_t* Cell(int32_t floor, int32_t row, int32_t col) const;
    uint8_t CellByte(int32_t floor, const AreaPos& p, int32_t byte, uint8_t none) const;
    bool IsWorldDataRoad() const;
    // Releases the room the party stands in, with its scenery.
    void ReleaseShown();

    // Build (DungeonAreaBuild.cpp).
    void TakeClientTables();
    void MapFloorFromRows(int32_t floor);
    void BuildFloor(int32_t floor);
    void BuildFloorFromRows(int32_t floor);
    void BuildFloorGenerated(int32_t floor);
    bool GrowFloor(int32_t floor, std::vector<GenRoom>& rooms);
    void ChooseGoal(int32_t floor, std::vector<GenRoom>& rooms);
    void FirstRoom(int32_t floor, std::vector<GenRoom>& rooms);
    void NewRoom(int32_t floor, std::vector<GenRoom>& rooms, int32_t row, int32_t col, uint8_t sizeClass,
        uint8_t entry);
    int32_t TryDoor(int32_t floor, GenRoom& room, uint8_t door, bool place);
    uint8_t LinkDoors(int32_t floor, int32_t row, int32_t col, int32_t span);
    void WriteGeneratedRows(int32_t floor, const std::vector<GenRoom>& rooms);
    bool IsLastFloor(int32_t floor) const { return floor == m_setup.floorCount - 1; }

    // Models (DungeonAreaModels.cpp).
    void ChooseRoomModel(int32_t floor, GenRoom& room);
    void ChooseRowModel(const DungeonRoomRow& row);
    void FinishRoomModel(int32_t floor, int32_t room, uint8_t pattern, bool startPositions);
    void SetSpecialNode(DungeonRoomModel& m, int32_t variant);
    bool IsStatueCandidate(int32_t floor, uint8_t pattern, int32_t linkedCount, uint8_t sizeClass) const;
    CModelInstance* MakeInstance(int32_t floor, int32_t room);
    void TakeRoomPositions(int32_t floor, int32_t room, uint8_t pattern, CModelInstance* inst);
    void CollectSpawnPoints(int32_t floor, int32_t room, CModelInstance* inst);
    bool CanPlaceChest(int32_t floor, int32_t room);
    bool CanPlaceCircle(int32_t floor, int32_t room) const;
    // The event mark of a room of the world's client tables; 0 for any other room.
    uint32_t EventMarkOf(int32_t floor, int32_t room) const;
    void LogMissing(const char* what, const char* name);

    // Spawns (DungeonAreaSpawns.cpp).
    CActor* SpawnPlaced(int32_t floor, int32_t room, const float pos[4], float heading, int32_t type,
        int32_t source, bool snap, const int32_t* extra = nullptr);
    void SpawnDecorations();
    // Shows floor 0 at the two-dungeon return room (or room 0) and clears the return flag.
    void ShowReturnRoom();
    int32_t IdolType() const;
    int32_t FloorPathCost(int32_t floor);

    // Scenery (DungeonAreaScenery.cpp).
    void PlaceFloorGimmick(int32_t floor, int32_t room);
    void PlaceStatuesAndWater(int32_t floor, int32_t room);
    void PlaceGates(int32_t floor, int32_t room);
    void PlaceBlocker(int32_t floor, int32_t room);
    void PlaceWallGimmicks(int32_t floor, int32_t room);
    void PlaceSceneNode(CSceneNode* node, int32_t floor, int32_t room, const char* name, int32_t index);
    void ReleaseScenery();
    CModelInstance* MakePiece(int32_t floor, int32_t room, CSceneNode* at, const char* name);

    DungeonAreaSetup m_setup;
    bool m_worldRoad = false;
    DungeonClientTables* m_tables = nullptr;
    int32_t m_totalRows = 0;
    std::vector<DungeonRoomRow> m_rows; // 225, floors one after the other
    std::vector<int32_t> m_visitStack;
    int32_t m_floorCount = 10;
    int32_t m_currentFloor = 0;
    int32_t m_roomCount = 0;
    bool m_statueFlag89 = false;
    bool m_statueFlag = false;
    int32_t m_statueFloor = -1;
    int32_t m_statueRoom = -1;
    std::array<std::unique_ptr<CModelInstance>, kPlayRoomSlots> m_instances;
    std::vector<uint8_t> m_maps;
    std::vector<DungeonRoomModel> m_models;
    std::vector<DungeonRoomRow> m_rowCopies; // the client tables' rows by slot
    std::vector<uint8_t> m_ground;
    std::vector<DungeonSpawnPoint> m_spawns;
    std::vector<DungeonEventObject> m_eventObjects;
    int32_t m_startRoom[kPlayFloors];
    int32_t m_goalRoom[kPlayFloors];
    AreaPos m_startPos[kPlayFloors];
    AreaPos m_goalPos[kPlayFloors];
    AreaPos m_entry;
    float m_viewCentre[2] = { 0.0f, 0.0f };
    CModelFile* m_roomSet = nullptr;
    bool m_spawnOverflowLogged = false;
    std::vector<const char*> m_loggedMissing;
    std::vector<DungeonRoomSpawnRow> m_spawnRoomRows;
    std::vector<DungeonObjectSpawnRow> m_spawnObjectRows;
    int32_t m_sampleCursor = 0;
    mutable std::mutex m_publishLock;
    int32_t m_publishedFloor = -1;
    std::vector<uint8_t> m_publishedGround;

    // Scenery of the room shown.
    std::array<std::unique_ptr<CModelInstance>, 3> m_floorGimmicks;
    std::array<std::unique_ptr<CSceneNode>, 10> m_sceneNodes;
    std::array<std::unique_ptr<CModelInstance>, 10> m_water;
    std::array<std::unique_ptr<CModelInstance>, 10> m_wallGimmicks;
    std::array<std::unique_ptr<CModelInstance>, 4> m_gates;
    int32_t m_gateCount = 0;
    std::unique_ptr<CSceneNode> m_blocker;
    int32_t m_shownFloor = -1;
    int32_t m_shownRoom = -1;
};

// Registers the dungeon maker in the program's area builder table.
class CAreaBuilderTable;
void RegisterDungeonMaker(CAreaBuilderTable& table);

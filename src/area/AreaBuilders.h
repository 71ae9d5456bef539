#pragma once
// The built kinds of an area as the area controller sees them: a town stage, the field area, a
// stage gimmick and the play dungeon, each with exactly the operations the controller calls, and
// the one table of makers through which the controller builds them. The builders install their
// makers at start-up; a kind without a maker is not built. Game thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "area/DungeonClientTables.h"

class CWorldData;
class CFieldLayout;

// Kind (0 town, 1 field, 2 dungeon), number, floor, room; -1 = none.
struct AreaLocation {
    int16_t kind = -1;
    int16_t number = -1;
    int16_t floor = -1;
    int16_t room = -1;
    bool operator==(const AreaLocation&) const = default;
};

// A world position (x, y on the ground, z up, then 1.0 or a heading).
struct AreaPos {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const AreaPos&) const = default;
};

// Every built kind is deleted through its own destructor.
class IAreaBuilt {
public:
    virtual ~IAreaBuilt() = default;
};

class IAreaTownStage : public IAreaBuilt {};

class IAreaStageGimmick : public IAreaBuilt {
public:
    // The two-state switch of the stage of area 16.
    virtual void SetSwitchState(int32_t state) = 0;
};

// One per placed structure or scenery object of a field, in placement order.
struct FieldPlacementRecord {
    int16_t tag[4] = {-1, -1, -1, -1};
    int32_t type = 0, variant = 0, anchorI = 0, anchorJ = 0;
    float x = 0.0f, z = 0.0f, height = 0.0f, scale = 1.0f;
    bool operator==(const FieldPlacementRecord&) const = default;
};

// A field's placement records with the field type their types and variants are read in.
struct FieldPlacementList {
    std::span<const FieldPlacementRecord> records;
    int32_t fieldType = 0;
};

class IAreaFieldArea : public IAreaBuilt {
public:
    virtual void SetTerrainSelector(int32_t selector) = 0;
    virtual void Build() = 0;
    virtual void PopulateFromWorld(CWorldData* world) = 0;
    virtual void PopulateDefault() = 0;
    virtual void SpawnFountainAndFood() = 0;
    virtual void SpawnLayoutPortals(CFieldLayout* layout) = 0;
    virtual void SpawnDefaultPortals() = 0;
    virtual void SpawnEntrancesAndSymbols() = 0;
    virtual float GetHeight(float x, float y) = 0;
    virtual void ResetObjectStates() = 0;
    virtual void SetViewCentre(float x, float y) = 0;
    // Read only; a field that places nothing has no records.
    virtual FieldPlacementList GetPlacementList() const = 0;
};

// One room row and one object row of the dungeon's client tables, as the spawn registration reads
// them.
struct DungeonRoomSpawnRow {
    int32_t floor, room, bossRole;
};
struct DungeonObjectSpawnRow {
    int32_t floor, room, type, parameter, direction, x, y;
};

// The room rows a dungeon's floors are described to the clients with. A dungeon built from its
// world's client tables hands out those tables' rows with their two leading values (the marker and
// the dungeon index they were built for); any other dungeon hands out its own rows.
struct DungeonFloorRecords {
    bool fromTables = false;
    int32_t first = 0, second = 0;
    std::span<const DungeonRoomRow> rooms; // every floor's rooms, floor after floor
};

// A marked object of a dungeon room that an event may use: the magic-circle places of a room whose
// row carries an event mark (such rooms take no circles of their own). Its position is the node's.
struct DungeonEventObject {
    int32_t floor = 0, room = 0;
    int32_t objectIndex = 0; // its place among the room's marked objects
    uint32_t mark = 0; // the room's mark: 1 tower spot, 2 high-field spot
    bool used = false;
    float position[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
};

class IAreaPlayDungeon : public IAreaBuilt {
public:
    virtual void Build() = 0;
    virtual AreaPos GetEntryPosition() = 0;
    virtual AreaPos GetGoalPosition(int32_t floor) = 0;
    virtual int32_t GetGoalRoom(int32_t floor) = 0;
    virtual void ReleaseAllRooms() = 0;
    virtual void ShowFloorAtRoom(int32_t floor, int32_t room) = 0;
    // Lowers the dungeon's current floor by one, publishes that floor's map copy and returns it.
    virtual int32_t StepFloorUp() = 0;
    // The floor change for an exit request at `at` seen from the entry position: 15 way up, -1 way
    // down, -255 special exit, -100 nothing, else a room of the same floor.
    virtual int32_t GetFloorChange(const AreaPos& entry, const AreaPos& at) = 0;
    virtual void SpawnWorldObjects() = 0;
    virtual void SpawnWorldCircles() = 0;
    virtual void SpawnWorldIdol() = 0;
    virtual void SpawnChests() = 0;
    virtual void SpawnMagicCircles() = 0;
    virtual void SpawnIdols() = 0;
    virtual int32_t ComputeDungeonValue() = 0;
    virtual void SpawnWorldBreakables(CWorldData* world) = 0;
    virtual void PlaceRoomBreakables() = 0;
    // False when the dungeon holds no client tables.
    virtual bool GetClientRows(const DungeonRoomSpawnRow** rooms, int32_t* roomCount,
                               const DungeonObjectSpawnRow** objects, int32_t* objectCount) = 0;
    // Read only; a dungeon that keeps no rows has none.
    virtual DungeonFloorRecords GetFloorRecords() const = 0;
    // The dungeon's event object list, filled while its floors are built; a dungeon that keeps none
    // answers null.
    virtual std::vector<DungeonEventObject>* EventObjects() = 0;
};

// Where the dungeon's placements go before the area is populated.
class IAreaSpawnSlots {
public:
    virtual ~IAreaSpawnSlots() = default;
    virtual void AddObjectSlot(int32_t floor, int32_t room, int32_t role) = 0;
    virtual void AddPositionSlot(int32_t floor, int32_t room, int32_t parameter, float heading,
                                 const AreaPos& position) = 0;
};

// The makers. Each answers null when its kind has no builder or cannot be made.
class IAreaBuilders {
public:
    virtual ~IAreaBuilders() = default;
    virtual IAreaTownStage* MakeTownStage(int32_t town, const AreaLocation& where) = 0;
    virtual IAreaFieldArea* MakeFieldArea(const AreaLocation& where) = 0;
    virtual IAreaStageGimmick* MakeStageGimmick(int32_t areaNumber, const AreaLocation& where) = 0;
    virtual IAreaPlayDungeon* MakePlayDungeon(int32_t index, const AreaLocation& where) = 0;
    virtual IAreaSpawnSlots* SpawnSlots() = 0;
};

inline IAreaBuilders* g_pAreaBuilders = nullptr;

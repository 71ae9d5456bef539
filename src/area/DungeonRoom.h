#pragma once
// A square room of a dungeon floor: its footprint on the grid, its exits and the neighbours behind
// them, its model (from the room animation tables) and attribute map, and its objects.
#include <cstdint>
#include <string>
#include <vector>

#include "area/RoomObject.h"
#include "area/ByteStream.h"

class CDungeonFloor;
class CDungeonGrid;
class CDungeonLayout;
class CRoomAttrMap;
class IDigestSink;
class IDungeonWorld;

constexpr uint8_t kNoNeighbourClass = 128;
// The largest model variant a stored room may carry. Name lists hold up to 16 names; the boss room
// carries 16, and the dungeon being played gives the variants up to 35 meanings of their own (event
// rooms), so those are kept. Model names never index past a list (see ApplyModel).
constexpr uint8_t kMaxRoomVariant = 35;

class CDungeonRoom {
public:
    CDungeonRoom(CDungeonFloor* floor, CDungeonGrid* grid);
    virtual ~CDungeonRoom();
    CDungeonRoom(const CDungeonRoom&) = delete;
    CDungeonRoom& operator=(const CDungeonRoom&) = delete;

    // Editor: a room of a catalogue model with the given pattern (0x10 start, 0x20 goal).
    void ConstructNamed(const char* modelName, uint8_t modelVariant, uint8_t sizeClass, uint8_t pattern,
                        float rotation);

    int32_t SetCell(int32_t cx, int32_t cy);
    void PlaceAt(int32_t cx, int32_t cy, uint8_t exitBits, uint8_t sizeClassValue);
    int32_t GetSpan() const;
    int32_t GetDoorOffset() const { return GetSpan() / 2 - 1; }
    uint8_t CountExits();
    uint8_t GetPattern() const;

    uint32_t Random(uint32_t n);
    void InitFirstRoom();
    uint8_t RollSizeClass();
    void RollExits(int32_t flag);
    void GetNeighbourCell(uint8_t exit, uint8_t neighbourClass, int32_t* nx, int32_t* ny) const;
    void CloseExit(uint8_t exit);

    void LinkNeighbours();
    void UpdateLinked();
    CDungeonRoom* GetNeighbour(uint8_t exit) const;
    void MarkReached();

    void ApplyModel(int32_t kind);
    // The model name by the tables, or null when no record matches.
    const char* GetModelName(int32_t kind) const;
    const char* GetModelName() const;
    void SetModelRotation(float rotation, const char* name);
    // The cached attribute map of the room's model; null when none was found or the cache has been
    // cleared since (the room then needs its model applied again).
    const CRoomAttrMap* GetAttrMap() const;
    void SetAttrMap(const CRoomAttrMap* map);

    void AddObject(CRoomObject* object) { objects.push_back(object); }
    void RemoveObject(CRoomObject* object);
    void DeleteObject(CRoomObject* object);
    void DeleteAllObjects();
    int32_t CanPlaceObject(const CRoomObject& object) const;
    CRoomObject* FindObjectAt(float px, float pz) const;

    int32_t CountPortals() const;
    int32_t CountItemObjects() const;
    int32_t CountIdleSpots() const;
    int32_t CountChargedObjects() const;
    int32_t CountChargedPortals() const;
    int32_t CountClientObjects() const;
    bool FindObjectType6(int32_t* index) const;

    void PlaceGimmicks(IDungeonWorld* world, const CDungeonLayout* layout, int32_t floorNumber);

    void Write(ByteWriter& out) const;
    // 0 when the block is cut short or a value lies outside the grid or the tables.
    int32_t Read(ByteReader& in);
    void FeedDigest(IDigestSink& sink) const;
    void FeedFullDigest(IDigestSink& sink) const;

    CDungeonFloor* floor;
    CDungeonGrid* grid;
    uint8_t number = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t exits = 0;
    uint8_t sizeClass = 0;
    uint8_t variant = 0;
    uint8_t mark = 0;
    uint8_t start = 0;
    uint8_t goal = 0;
    uint8_t gimmickLimit = 0;
    uint8_t gimmickCount = 0;
    std::vector<CRoomObject*> objects;
    std::string name;
    float centreX = 0.0f;
    float centreZ = 0.0f;
    uint8_t exitCount = 0;
    uint8_t neighbourClass[4] = {kNoNeighbourClass, kNoNeighbourClass, kNoNeighbourClass, kNoNeighbourClass};
    CDungeonRoom* neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t linked = 0;
    int32_t bossRole = 0;
    float modelRotation = 0.0f;
    float drawRotation = 0.0f;
    int32_t reached = 0;

private:
    const CRoomAttrMap* m_attrMap = nullptr;
    uint32_t m_attrGeneration = 0;

    void FeedHeader(IDigestSink& sink) const;
};

// Index 0-3 of an exit bit 1, 2, 4, 8; -1 for anything else.
int32_t ExitIndex(uint8_t exit);

#pragma once
// One floor of a dungeon: its rooms laid out on the layout's grid and joined through their exits,
// with the floor generator (normal and boss floors) that grows them from the world's generator.
#include <cstdint>
#include <vector>
#include "area/ByteStream.h"

class CDungeonLayout;
class CDungeonRoom;
class IDigestSink;
class IDungeonWorld;
struct RoomAnimationRecord;

// Rooms a floor may hold: the play dungeon keeps 15 room slots per floor.
constexpr int32_t kMaxRoomsPerFloor = 15;
constexpr uint8_t kFloorPortalBudget = 5;
constexpr uint8_t kFloorObjectBudget = 10;

class CDungeonFloor {
public:
    explicit CDungeonFloor(CDungeonLayout* layout);
    virtual ~CDungeonFloor();
    CDungeonFloor(const CDungeonFloor&) = delete;
    CDungeonFloor& operator=(const CDungeonFloor&) = delete;

    void Generate(uint8_t index);
    // A boss floor for the area controller's event boss mode (0: boss variant 5, 1: variant 16,
    // other values keep the drawn variant).
    void GenerateBossFloor(uint8_t index, int32_t bossMode);
    uint32_t Random(uint32_t n);

    void InsertRoom(CDungeonRoom* room, bool sorted);
    // Refused (false) when the floor already holds the 15 rooms the play dungeon can take.
    bool AddRoom(CDungeonRoom* room, bool sorted);
    void RemoveRoom(CDungeonRoom* room);
    void DeleteRoom(CDungeonRoom* room);
    int32_t DeleteRoomAt(int32_t x, int32_t y);
    void DeleteAllRooms();
    void RebuildGrid();
    void Relink();
    bool CheckConnected();
    int32_t IsRoomSpaceFree(const CDungeonRoom& room) const;
    CDungeonRoom* GetRoomAt(int32_t x, int32_t y) const;

    CDungeonRoom* FindStartRoom(int32_t* index) const;
    CDungeonRoom* FindGoalRoom(int32_t* index) const;
    bool FindStatueRoom(int32_t* index) const;
    bool FindPondRoom(int32_t* index) const;
    int32_t GetFloorNumber() const;
    bool IsLastFloor() const;

    void ChooseRoomModel(CDungeonRoom* room, const RoomAnimationRecord* table, int32_t count);
    void ApplyRoomModels();
    void PlaceAllGimmicks(IDungeonWorld* world);

    int32_t CountPortals() const;
    int32_t CountItemObjects() const;
    int32_t CountPlainRooms() const;
    bool HasObjectType6() const;
    void UpdateFreeObjectSlots();
    uint8_t UpdateFreePortalSlots();

    void Write(ByteWriter& out);
    // 0 when the block is cut short or holds a room the grid or the play arrays cannot take.
    int32_t Read(ByteReader& in, uint8_t index);
    void FeedDigest(IDigestSink& sink) const;
    void FeedFullDigest(IDigestSink& sink) const;

    CDungeonLayout* GetLayout() const { return m_layout; }
    uint8_t GetIndex() const { return m_index; }
    const std::vector<CDungeonRoom*>& Rooms() const { return m_rooms; }
    uint8_t GetRoomCount() const { return m_roomCount; }
    int32_t AllExitsLinked() const { return m_allLinked; }
    CDungeonRoom* StartRoom() const { return m_start; }
    CDungeonRoom* GoalRoom() const { return m_goal; }
    uint8_t FreePortalSlots() const { return m_freePortalSlots; }
    uint8_t FreeObjectSlots() const { return m_freeObjectSlots; }

private:
    // One attempt of steps 1-7; false when it must be abandoned.
    bool TryGrowRooms(int32_t target, int32_t deadEndsNeeded);
    void ChooseGoal();
    void ChooseAllModels();
    bool TryBossRooms(int32_t bossMode);

    CDungeonLayout* m_layout;
    uint8_t m_index = 0;
    std::vector<CDungeonRoom*> m_rooms;
    uint8_t m_roomCount = 0;
    int32_t m_allLinked = 0;
    CDungeonRoom* m_start = nullptr;
    CDungeonRoom* m_goal = nullptr;
    uint8_t m_freePortalSlots = kFloorPortalBudget;
    uint8_t m_freeObjectSlots = kFloorObjectBudget;
};

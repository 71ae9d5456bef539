#pragma once
// A dungeon of a world: its kind, up to 15 floors and the one grid they share in turn. Generated
// floor by floor from the owning world's generator, so its rooms follow from the world's seed, its
// kind, floor count and room budget; read from and written to the world block of the area file.
#include <array>
#include <cstdint>
#include <memory>

#include "area/DungeonGrid.h"
#include "area/ByteStream.h"

class CDungeonFloor;
class IDigestSink;
class IDungeonWorld;
struct DungeonClientTables;

constexpr int32_t kDungeonFloorSlots = 15;
// Floors the dungeon being played can hold; a stored dungeon with more cannot be played or read.
constexpr int32_t kPlayableFloors = 10;

class CDungeonLayout {
public:
    explicit CDungeonLayout(IDungeonWorld* owner);
    virtual ~CDungeonLayout();
    CDungeonLayout(const CDungeonLayout&) = delete;
    CDungeonLayout& operator=(const CDungeonLayout&) = delete;

    void Build();
    void Write(ByteWriter& out);
    // 0 when the block is cut short or names a floor count or a room the layout cannot hold.
    int32_t Read(ByteReader& in);
    void AssignRoomModels();

    bool HasSpecialRoom() const;
    bool HasRoomMarkFive() const;
    bool HasRoomObjectType6() const;
    int32_t GetFoodType() const;
    bool AreAllFloorsLinked() const;
    bool IsPlayable() const;
    void FeedDigest(IDigestSink& sink) const;
    void FeedFullDigest(IDigestSink& sink) const;

    IDungeonWorld* Owner() const { return m_owner; }
    int32_t Kind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    uint8_t FloorCount() const { return m_floorCount; }
    void SetFloorCount(uint8_t count) { m_floorCount = count; }
    uint8_t RoomBudget() const { return m_roomBudget; }
    void SetRoomBudget(uint8_t budget) { m_roomBudget = budget; }
    CDungeonFloor* Floor(int32_t index) const
    {
        return index >= 0 && index < kDungeonFloorSlots ? m_floors[index].get() : nullptr;
    }
    CDungeonGrid& Grid() { return m_grid; }
    const CDungeonGrid& Grid() const { return m_grid; }
    int32_t PortalCount() const { return m_portalCount; }

    // Client tables (built by the client table code).
    DungeonClientTables* clientTables = nullptr;
    int32_t roomRowCount = 0;
    int32_t objectRowCount = 0;

private:
    void DeleteFloors();

    IDungeonWorld* m_owner;
    int32_t m_kind = 0;
    std::array<std::unique_ptr<CDungeonFloor>, kDungeonFloorSlots> m_floors;
    int32_t m_portalCount = 0;
    uint8_t m_floorCount = 0;
    uint8_t m_roomBudget = 0;
    CDungeonGrid m_grid;
};

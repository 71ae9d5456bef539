/*
 * Owns a dungeon's floors and the grid they share, and generates, serialises and queries them.
 * Build and Read both drop every floor first. Build generates floors in slot order and places
 * their gimmicks; Read restores them and puts floor 0 back on the grid. Because generating a floor
 * clears the one grid, the grid afterwards reflects the last floor built, or floor 0 after Read.
 * The query methods skip empty slots.
 */
#include "area/DungeonLayout.h"

#include <memory>

#include "area/ByteStream.h"
#include "area/DungeonClientTables.h"
#include "area/DungeonFloor.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"

CDungeonLayout::CDungeonLayout(IDungeonWorld* owner) : m_owner(owner) {}

CDungeonLayout::~CDungeonLayout()
{
    // The client tables belong to the layout and are freed with it.
    delete clientTables;
    DeleteFloors();
}

void CDungeonLayout::DeleteFloors()
{
    for (auto& f : m_floors)
        f.reset();
}

void CDungeonLayout::Build()
{
    DeleteFloors();
    // The stored floor count may exceed the 15 slots; only the slots are built.
    const int32_t count = m_floorCount < kDungeonFloorSlots ? m_floorCount : kDungeonFloorSlots;
    for (int32_t i = 0; i < count; ++i) {
        m_floors[i] = std::make_unique<CDungeonFloor>(this);
        m_floors[i]->Generate(static_cast<uint8_t>(i));
        m_floors[i]->PlaceAllGimmicks(m_owner);
    }
}

// The order is kind, floor count, room budget, then each floor in turn; Read expects the same
// order.
void CDungeonLayout::Write(ByteWriter& out)
{
    out.PutI32(m_kind);
    out.PutU8(m_floorCount);
    out.PutU8(m_roomBudget);
    for (int32_t i = 0; i < m_floorCount && i < kDungeonFloorSlots; ++i) {
        if (m_floors[i]) {
            m_floors[i]->Write(out);
        } else {
            out.PutU8(0);  // a floor never built is stored empty
        }
    }
}

int32_t CDungeonLayout::Read(ByteReader& in)
{
    DeleteFloors();
    // The portal total is recomputed from the floors read, so it starts from 0.
    m_portalCount = 0;
    m_kind = in.GetI32();
    m_floorCount = in.GetU8();
    m_roomBudget = in.GetU8();
    if (!in.Ok())
        return 0;
    // The dungeon being played holds at most ten floors.
    if (m_floorCount < 1 || m_floorCount > kPlayableFloors) {
        m_floorCount = 0;
        return 0;
    }
    for (int32_t i = 0; i < m_floorCount; ++i) {
        m_floors[i] = std::make_unique<CDungeonFloor>(this);
        if (!m_floors[i]->Read(in, static_cast<uint8_t>(i)))
            return 0;
    }
    // Only floor 0's rooms are put back onto the shared grid.
    m_floors[0]->RebuildGrid();
    for (const auto& f : m_floors)
        if (f)
            m_portalCount += f->CountPortals();
    return 1;
}

void CDungeonLayout::AssignRoomModels()
{
    for (const auto& f : m_floors)
        if (f)
            f->ApplyRoomModels();
}

bool CDungeonLayout::HasSpecialRoom() const
{
    for (const auto& f : m_floors)
        if (f && f->FindStatueRoom(nullptr))
            return true;
    return false;
}

bool CDungeonLayout::HasRoomMarkFive() const
{
    for (const auto& f : m_floors)
        if (f && f->FindPondRoom(nullptr))
            return true;
    return false;
}

bool CDungeonLayout::HasRoomObjectType6() const
{
    for (const auto& f : m_floors)
        if (f && f->HasObjectType6())
            return true;
    return false;
}

int32_t CDungeonLayout::GetFoodType() const
{
    switch (m_kind) {
    case 1: case 5: return 35;
    case 2: case 6: return 36;
    case 3: case 7: return 37;
    case 8: case 9: return 33;
    default: return 34;
    }
}

bool CDungeonLayout::AreAllFloorsLinked() const
{
    for (const auto& f : m_floors)
        if (f && !f->AllExitsLinked())
            return false;
    return true;
}

bool CDungeonLayout::IsPlayable() const
{
    if (!AreAllFloorsLinked())
        return false;
    // Kind 8 dungeons check start and goal on floor 0 alone. Other kinds need a start on every
    // floor and a goal on every floor but the last, matching Generate, which gives the last floor
    // no goal.
    if (m_kind == 8)
        return m_floors[0] && m_floors[0]->FindStartRoom(nullptr) && m_floors[0]->FindGoalRoom(nullptr);
    for (int32_t i = 0; i < m_floorCount && i < kDungeonFloorSlots; ++i) {
        const CDungeonFloor* f = m_floors[i].get();
        if (!f || !f->FindStartRoom(nullptr))
            return false;
        if (i + 1 < m_floorCount && !f->FindGoalRoom(nullptr))
            return false;
    }
    return true;
}

void CDungeonLayout::FeedDigest(IDigestSink& sink) const
{
    for (const auto& f : m_floors)
        if (f)
            f->FeedDigest(sink);
}

void CDungeonLayout::FeedFullDigest(IDigestSink& sink) const
{
    for (const auto& f : m_floors)
        if (f)
            f->FeedFullDigest(sink);
}

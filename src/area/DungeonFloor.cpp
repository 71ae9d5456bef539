/*
 * Keeps one floor's rooms, which the floor deletes when they are deleted or when it is destroyed,
 * and ties them to the single grid its layout shares. Every change to the room list rebuilds that
 * grid from this floor's rooms alone and then relinks: rooms are renumbered by list position,
 * neighbours are linked again, and the floor is checked for connectivity before a map redraw is
 * requested. Read rebuilds the floor from a byte stream and Write stores it in the same room
 * order. The counting, slot-budget and digest helpers summarise the rooms in list order.
 */
#include "area/DungeonFloor.h"

#include <algorithm>

#include "area/ByteStream.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"
#include "area/FloorMapRedraw.h"
#include "area/RoomAnimation.h"

CDungeonFloor::CDungeonFloor(CDungeonLayout* layout) : m_layout(layout) {}

CDungeonFloor::~CDungeonFloor() { DeleteAllRooms(); }

uint32_t CDungeonFloor::Random(uint32_t n)
{
    // Returns 0 when there is no layout or owner world, so generation without a world always draws
    // 0.
    IDungeonWorld* world = m_layout ? m_layout->Owner() : nullptr;
    return world ? world->Random(n) : 0;
}

bool CDungeonFloor::IsLastFloor() const { return m_layout && m_index + 1 == m_layout->FloorCount(); }

int32_t CDungeonFloor::GetFloorNumber() const
{
    // Floors of a kind-8 layout all report 0; other floors count from 1, so index 2 gives 3.
    return m_layout && m_layout->Kind() == 8 ? 0 : m_index + 1;
}

void CDungeonFloor::InsertRoom(CDungeonRoom* room, bool sorted)
{
    // A start room always goes to the front, so Relink numbers it 0 and CheckConnected floods from
    // it. A sorted insert goes before the first room whose number is at least the new one;
    // otherwise the room is appended.
    if (room->start) {
        m_rooms.insert(m_rooms.begin(), room);
    } else if (sorted && !m_rooms.empty()) {
        auto it = std::find_if(m_rooms.begin(), m_rooms.end(),
                               [room](const CDungeonRoom* r) { return r->number >= room->number; });
        m_rooms.insert(it, room);
    } else {
        m_rooms.push_back(room);
    }
    if (room->grid)
        room->grid->MarkRoom(room);
}

bool CDungeonFloor::AddRoom(CDungeonRoom* room, bool sorted)
{
    // At kMaxRoomsPerFloor the room is refused and left untouched. Otherwise the floor takes it
    // over and deletes it together with its other rooms.
    if (static_cast<int32_t>(m_rooms.size()) >= kMaxRoomsPerFloor)
        return false;
    room->floor = this;
    room->grid = &m_layout->Grid();
    InsertRoom(room, sorted);
    RebuildGrid();
    Relink();
    return true;
}

void CDungeonFloor::RemoveRoom(CDungeonRoom* room)
{
    // The room is only unlinked, not deleted. The grid rebuild and relink run even if the room was
    // not on this floor.
    auto it = std::find(m_rooms.begin(), m_rooms.end(), room);
    if (it != m_rooms.end())
        m_rooms.erase(it);
    if (m_start == room)
        m_start = nullptr;
    if (m_goal == room)
        m_goal = nullptr;
    RebuildGrid();
    Relink();
}

void CDungeonFloor::DeleteRoom(CDungeonRoom* room)
{
    // A room that is not on this floor is left alone rather than deleted.
    if (std::find(m_rooms.begin(), m_rooms.end(), room) == m_rooms.end())
        return;
    RemoveRoom(room);
    delete room;
}

int32_t CDungeonFloor::DeleteRoomAt(int32_t x, int32_t y)
{
    CDungeonRoom* room = GetRoomAt(x, y);
    if (!room || std::find(m_rooms.begin(), m_rooms.end(), room) == m_rooms.end())
        return 0;
    RemoveRoom(room);
    delete room;
    return 1;
}

void CDungeonFloor::DeleteAllRooms()
{
    for (CDungeonRoom* r : m_rooms)
        delete r;
    m_rooms.clear();
    m_start = nullptr;
    m_goal = nullptr;
}

void CDungeonFloor::RebuildGrid()
{
    // The grid belongs to the layout, so after this it holds only this floor's rooms and any other
    // floor's marks are cleared.
    CDungeonGrid& grid = m_layout->Grid();
    grid.Clear();
    for (CDungeonRoom* r : m_rooms) {
        r->grid = &grid;
        grid.MarkRoom(r);
    }
    grid.LinkDoors();
}

void CDungeonFloor::Relink()
{
    m_roomCount = static_cast<uint8_t>(m_rooms.size());
    m_allLinked = 1;
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        CDungeonRoom* r = m_rooms[i];
        // Numbers follow list position and are truncated to a byte. The floor counts as fully
        // linked only if every room is linked and the whole floor is connected.
        r->number = static_cast<uint8_t>(i);
        r->LinkNeighbours();
        r->UpdateLinked();
        if (!r->linked)
            m_allLinked = 0;
    }
    if (!CheckConnected())
        m_allLinked = 0;
    RequestFloorMapRedraw();
}

bool CDungeonFloor::CheckConnected()
{
    // An empty floor counts as not connected. Otherwise the flood starts from room 0, and every
    // room must be reached.
    if (m_rooms.empty())
        return false;
    for (CDungeonRoom* r : m_rooms)
        r->reached = 0;
    m_rooms[0]->reached = 1;
    m_rooms[0]->MarkReached();
    return std::all_of(m_rooms.begin(), m_rooms.end(), [](const CDungeonRoom* r) { return r->reached != 0; });
}

int32_t CDungeonFloor::IsRoomSpaceFree(const CDungeonRoom& room) const
{
    return m_layout->Grid().IsAreaFree(room.x, room.y, room.sizeClass);
}

CDungeonRoom* CDungeonFloor::GetRoomAt(int32_t x, int32_t y) const { return m_layout->Grid().RoomAt(x, y); }

CDungeonRoom* CDungeonFloor::FindStartRoom(int32_t* index) const
{
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        if (m_rooms[i]->start) {
            if (index)
                *index = static_cast<int32_t>(i);
            return m_rooms[i];
        }
    }
    // When no room is found, the index is set to m_roomCount, one past the last room for an
    // up-to-date count.
    if (index)
        *index = m_roomCount;
    return nullptr;
}

CDungeonRoom* CDungeonFloor::FindGoalRoom(int32_t* index) const
{
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        if (m_rooms[i]->goal) {
            if (index)
                *index = static_cast<int32_t>(i);
            return m_rooms[i];
        }
    }
    if (index)
        *index = m_roomCount;
    return nullptr;
}

bool CDungeonFloor::FindStatueRoom(int32_t* index) const
{
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        const uint8_t m = m_rooms[i]->mark;
        // A mark of 1 to 4 or 6 counts as a statue room; FindPondRoom looks for mark 5 instead.
        if ((m >= 1 && m <= 4) || m == 6) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool CDungeonFloor::FindPondRoom(int32_t* index) const
{
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        if (m_rooms[i]->mark == 5) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

void CDungeonFloor::ApplyRoomModels()
{
    for (CDungeonRoom* r : m_rooms)
        r->ApplyModel(m_layout->Kind());
}

void CDungeonFloor::PlaceAllGimmicks(IDungeonWorld* world)
{
    const int32_t number = GetFloorNumber();
    for (CDungeonRoom* r : m_rooms)
        r->PlaceGimmicks(world, m_layout, number);
}

int32_t CDungeonFloor::CountPortals() const
{
    int32_t n = 0;
    for (const CDungeonRoom* r : m_rooms)
        n += r->CountPortals();
    return n;
}

int32_t CDungeonFloor::CountItemObjects() const
{
    int32_t n = 0;
    for (const CDungeonRoom* r : m_rooms)
        n += r->CountItemObjects();
    return n;
}

int32_t CDungeonFloor::CountPlainRooms() const
{
    return static_cast<int32_t>(std::count_if(m_rooms.begin(), m_rooms.end(), [](const CDungeonRoom* r) { return r->mark == 0; }));
}

bool CDungeonFloor::HasObjectType6() const
{
    return std::any_of(m_rooms.begin(), m_rooms.end(), [](const CDungeonRoom* r) { return r->FindObjectType6(nullptr); });
}

namespace {

// A budget less what is charged against it, kept within a byte: an overfull floor has 0 left.
uint8_t Remaining(int32_t budget, int32_t used)
{
    // For example, a budget of 10 with 12 used leaves 0, and any surplus above 255 is capped at
    // 255.
    return static_cast<uint8_t>(std::clamp(budget - used, 0, 255));
}

} // namespace

void CDungeonFloor::UpdateFreeObjectSlots()
{
    int32_t used = 0;
    for (const CDungeonRoom* r : m_rooms) {
        const int32_t b = r->CountChargedObjects();
        // A room with nothing charged adds nothing. Otherwise the room's idle spots are taken off
        // its charged count, which can lower the total.
        if (b > 0)
            used += b - r->CountIdleSpots();
    }
    m_freeObjectSlots = Remaining(kFloorObjectBudget, used);
}

uint8_t CDungeonFloor::UpdateFreePortalSlots()
{
    int32_t used = 0;
    for (const CDungeonRoom* r : m_rooms)
        used += r->CountChargedPortals();
    m_freePortalSlots = Remaining(kFloorPortalBudget, used);
    return m_freePortalSlots;
}

void CDungeonFloor::Write(ByteWriter& out)
{
    out.PutU8(static_cast<uint8_t>(m_rooms.size()));
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        // Renumbering before each room is written makes the stored numbers match the order the
        // rooms are read back in.
        m_rooms[i]->number = static_cast<uint8_t>(i);
        m_rooms[i]->Write(out);
    }
}

int32_t CDungeonFloor::Read(ByteReader& in, uint8_t index)
{
    m_index = index;
    DeleteAllRooms();
    const uint8_t count = in.GetU8();
    // A stream error, or a count above kMaxRoomsPerFloor, fails before any room is built. A room
    // that fails to read is deleted, but the rooms already read stay on the floor.
    if (!in.Ok() || count > kMaxRoomsPerFloor)
        return 0;
    m_roomCount = count;
    CDungeonGrid& grid = m_layout->Grid();
    grid.Clear();
    for (uint8_t i = 0; i < count; ++i) {
        auto* room = new CDungeonRoom(this, &grid);
        if (!room->Read(in)) {
            delete room;
            return 0;
        }
        m_rooms.push_back(room);
        grid.MarkRoom(room);
    }
    grid.LinkDoors();
    Relink();
    m_start = nullptr;
    m_goal = nullptr;
    // When several rooms carry the start or goal flag, the last one in the list wins.
    for (CDungeonRoom* r : m_rooms) {
        if (r->start)
            m_start = r;
        if (r->goal)
            m_goal = r;
    }
    for (CDungeonRoom* r : m_rooms)
        r->ApplyModel(m_layout->Kind());
    return 1;
}

void CDungeonFloor::FeedDigest(IDigestSink& sink) const
{
    // Both digests feed the two free-slot bytes first, portals then objects, and then each room in
    // list order.
    const uint8_t slots[2] = {m_freePortalSlots, m_freeObjectSlots};
    sink.Update(slots, 2);
    for (const CDungeonRoom* r : m_rooms)
        r->FeedDigest(sink);
}

void CDungeonFloor::FeedFullDigest(IDigestSink& sink) const
{
    const uint8_t slots[2] = {m_freePortalSlots, m_freeObjectSlots};
    sink.Update(slots, 2);
    for (const CDungeonRoom* r : m_rooms)
        r->FeedFullDigest(sink);
}

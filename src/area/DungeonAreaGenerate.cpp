// The generated road: a floor grown room by room from AreaRandom, for worlds without a record.
#include <cstring>

#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/RoomAnimation.h"

namespace {

// Draws from 100. Below 20 gives class 0 (span 4), 20..39 gives class 2 (span 16), and the rest
// gives class 1 (span 8). For example, 35 gives 2 and 70 gives 1.
uint8_t RollRoomSize()
{
    const uint32_t r = AreaRandom(100);
    return r < 20 ? 0 : r < 40 ? 2 : 1;
}

// Counts only the four door bits; higher bits such as kClosedDoor are ignored.
int32_t BitCount(uint8_t bits)
{
    int32_t n = 0;
    for (uint8_t b : kDoorBits)
        if (bits & b)
            ++n;
    return n;
}

} // namespace

// Repeats GrowFloor with fresh draws until it returns true, then makes room 0 the start and picks
// a goal on every floor but the last. Models are chosen after that and rows written last.
void CDungeonArea::BuildFloorGenerated(int32_t floor)
{
    std::vector<GenRoom> rooms;
    rooms.reserve(kPlayRoomsPerFloor);
    while (!GrowFloor(floor, rooms)) { }
    m_startRoom[floor] = 0;
    if (!IsLastFloor(floor))
        ChooseGoal(floor, rooms);
    for (GenRoom& r : rooms)
        ChooseRoomModel(floor, r);
    WriteGeneratedRows(floor, rooms);
}

// Clears this floor's map and starts again from room 0. Each pass visits the active rooms and
// closes any door whose target square does not fit. Every remaining door that fits then places a
// new room at its target and marks the room inactive, so later passes skip it. Rooms appended
// during a pass are visited in the same pass. A try fails after 2 * target passes.
bool CDungeonArea::GrowFloor(int32_t floor, std::vector<GenRoom>& rooms)
{
    uint8_t* map = &m_maps[static_cast<size_t>(floor) * kMapBytes];
    for (size_t i = 0; i < kMapBytes; i += 3) {
        map[i] = 0;
        map[i + 1] = kNoRoom;
        map[i + 2] = kNoRoom;
    }
    rooms.clear();
    FirstRoom(floor, rooms);
    const int32_t target = m_roomCount;
    for (int32_t pass = 1;; ++pass) {
        if (pass > 2 * target)
            return false;
        for (size_t i = 0; i < rooms.size(); ++i) {
            if (!rooms[i].active)
                continue;
            for (uint8_t bit : kDoorBits)
                if ((rooms[i].doors & bit) && !TryDoor(floor, rooms[i], bit, false)) {
                    // The door is closed both in the mask and in its class, so TryDoor rejects it
                    // from then on.
                    rooms[i].doorClass[DoorIndexOf(bit)] = kClosedDoor;
                    rooms[i].doors = static_cast<uint8_t>(rooms[i].doors & ~bit);
                }
            for (int32_t k = 0; k < 4; ++k) {
                const uint8_t bit = kDoorBits[k];
                if (!(rooms[i].doors & bit) || !TryDoor(floor, rooms[i], bit, true))
                    continue;
                rooms[i].active = 0;
                const int32_t row = rooms[i].targetRow[k], col = rooms[i].targetCol[k];
                NewRoom(floor, rooms, row, col, rooms[i].doorClass[k], OppositeDoor(bit));
                // Growth stops as soon as the target is reached. Room 0 always counts as a dead
                // end because FirstRoom sets its onward to 1, so success needs at least one more
                // room with a single onward door.
                if (static_cast<int32_t>(rooms.size()) >= target) {
                    int32_t deadEnds = 0;
                    for (const GenRoom& r : rooms)
                        if (r.onward == 1)
                            ++deadEnds;
                    return deadEnds > 1;
                }
            }
        }
    }
}

// Places room 0 in the middle of the 80-cell grid, at row and column 40 - span / 2 (36 for span 8,
// 32 for span 16). Its only door is on side 2. When lastTown is 2 or more, a class-2 roll becomes
// class 1 unless AreaRandom(100) is 30 or less.
void CDungeonArea::FirstRoom(int32_t floor, std::vector<GenRoom>& rooms)
{
    GenRoom r;
    r.floor = floor;
    r.index = 0;
    AreaRandom(1000); // drawn and discarded, as the layout has always done
    r.sizeClass = RollRoomSize();
    if (m_setup.lastTown >= 2 && r.sizeClass == 2 && AreaRandom(100) > 30)
        r.sizeClass = 1;
    const int32_t span = PlaySpan(r.sizeClass);
    r.row = r.col = 40 - span / 2;
    r.onward = 1;
    // Door bit 2 has index 1, so doorClass[1] is the size class of the room this door will lead
    // to.
    r.doors = 2;
    r.doorClass[1] = RollRoomSize();
    // The centre is the middle cell times kPlayCell; row 36 with span 8 gives 40 * kPlayCell.
    r.centre[0] = static_cast<float>(r.row + span / 2) * kPlayCell;
    r.centre[1] = static_cast<float>(r.col + span / 2) * kPlayCell;
    for (int32_t a = 0; a < span; ++a)
        for (int32_t b = 0; b < span; ++b)
            Cell(floor, r.row + a, r.col + b)[2] = 0;
    int32_t door[2][2], across[2][2];
    PlayDoorCells(r.row, r.col, span, 2, door, across);
    for (auto& d : door)
        Cell(floor, d[0], d[1])[0] = 2;
    rooms.push_back(r);
}

// Claims the square at (row, col) for the next index and records its centre. It then rolls a door
// count, raised to 1 when zero, and picks that many distinct sides for the doors, each with a
// rolled size class for the room beyond.
void CDungeonArea::NewRoom(
    int32_t floor, std::vector<GenRoom>& rooms, int32_t row, int32_t col, uint8_t sizeClass, uint8_t entry)
{
    GenRoom r;
    r.floor = floor;
    r.index = static_cast<int32_t>(rooms.size());
    r.row = row;
    r.col = col;
    r.sizeClass = sizeClass;
    r.entry = entry;
    const int32_t span = PlaySpan(sizeClass);
    for (int32_t a = 0; a < span; ++a)
        for (int32_t b = 0; b < span; ++b)
            Cell(floor, row + a, col + b)[2] = static_cast<uint8_t>(r.index);
    r.centre[0] = static_cast<float>(row + span / 2) * kPlayCell;
    r.centre[1] = static_cast<float>(col + span / 2) * kPlayCell;
    for (;;) {
        int32_t n = static_cast<int32_t>(AreaRandom(4000) / 1000);
        if (n == 0)
            n = 1;
        r.doors = 0;
        for (uint8_t& c : r.doorClass)
            c = kClosedDoor;
        for (int32_t k = 0; k < n; ++k) {
            uint8_t bit;
            do {
                uint32_t v;
                do {
                    v = AreaRandom(400);
                } while (v > 15);
                bit = kDoorBits[v / 4];
            } while (r.doors & bit);
            r.doors |= bit;
            r.doorClass[DoorIndexOf(bit)] = RollRoomSize();
        }
        // The side the room was entered by is not an onward door. If it was rolled, it is dropped
        // and n reduced; if it was the only door, the whole roll is redone, so onward is at least
        // 1.
        if (r.doors & entry) {
            if (n == 1)
                continue;
            r.doors = static_cast<uint8_t>(r.doors & ~entry);
            r.doorClass[DoorIndexOf(entry)] = kClosedDoor;
            --n;
        }
        r.onward = n;
        break;
    }
    // On the last floor, every room reached through these doors is class 1.
    if (IsLastFloor(floor))
        for (int32_t k = 0; k < 4; ++k)
            if (r.doors & kDoorBits[k])
                r.doorClass[k] = 1;
    int32_t door[2][2], across[2][2];
    PlayDoorCells(row, col, span, entry, door, across);
    for (auto& d : door)
        Cell(floor, d[0], d[1])[0] = entry;
    rooms.push_back(r);
}

// Finds the square that a neighbour of class doorClass[k] would take beyond this side, with g = d
// - e lining up the two rooms' door cells. For example, a span-8 room at column 36 with a span-4
// neighbour on side 2 has d = 3, e = 1 and g = 2, giving a target of row + 2, column 44. The
// target is stored even when it is rejected.
int32_t CDungeonArea::TryDoor(int32_t floor, GenRoom& room, uint8_t door, bool place)
{
    const int32_t k = DoorIndexOf(door);
    if (k < 0 || !(room.doors & door) || room.doorClass[k] == kClosedDoor)
        return 0;
    const int32_t s = PlaySpan(room.sizeClass), d = s / 2 - 1;
    const int32_t b = PlaySpan(room.doorClass[k]), e = b / 2 - 1;
    const int32_t g = d - e;
    int32_t row = 0, col = 0;
    switch (door) {
    case 1:
        row = room.row + g, col = room.col - b;
        break;
    case 2:
        row = room.row + g, col = room.col + s;
        break;
    case 4:
        row = room.row - b, col = room.col + g;
        break;
    default:
        row = room.row + s, col = room.col + g;
        break;
    }
    room.targetRow[k] = row;
    room.targetCol[k] = col;
    // InsideGrid checks only the top-left corner, and the sums check the far edge; row 76 with b =
    // 8 reaches 84, beyond the 80-cell grid.
    if (!InsideGrid(row, col) || row + b > kPlayGrid || col + b > kPlayGrid)
        return 0;
    for (int32_t a = 0; a < b; ++a)
        for (int32_t c = 0; c < b; ++c)
            if (Cell(floor, row + a, col + c)[2] != kNoRoom)
                return 0;
    if (place) {
        int32_t cells[2][2], across[2][2];
        PlayDoorCells(room.row, room.col, s, door, cells, across);
        for (auto& cell : cells)
            Cell(floor, cell[0], cell[1])[0] = door;
    }
    return 1;
}

// A side counts only when its across cells lie on the grid, the first door cell has a door, and
// both across cells have one too. The across cells' room numbers are then written into byte 1 of
// the door cells, which WriteGeneratedRows later reads.
uint8_t CDungeonArea::LinkDoors(int32_t floor, int32_t row, int32_t col, int32_t span)
{
    uint8_t linked = 0;
    for (uint8_t bit : kDoorBits) {
        int32_t door[2][2], across[2][2];
        PlayDoorCells(row, col, span, bit, door, across);
        if (!InsideGrid(across[0][0], across[0][1]) || !InsideGrid(across[1][0], across[1][1]))
            continue;
        if (!InsideGrid(door[0][0], door[0][1]) || !Cell(floor, door[0][0], door[0][1])[0])
            continue;
        const uint8_t* a0 = Cell(floor, across[0][0], across[0][1]);
        const uint8_t* a1 = Cell(floor, across[1][0], across[1][1]);
        if (!a0[0] || !a1[0])
            continue;
        Cell(floor, door[0][0], door[0][1])[1] = a0[2];
        Cell(floor, door[1][0], door[1][1])[1] = a1[2];
        linked |= bit;
    }
    return linked;
}

// Each sweep relinks every room and keeps the last room, other than the start, that has exactly
// one linked side and a draw above 90. Sweeps repeat until a room is picked.
void CDungeonArea::ChooseGoal(int32_t floor, std::vector<GenRoom>& rooms)
{
    for (;;) {
        int32_t chosen = -1;
        for (GenRoom& r : rooms) {
            const uint8_t linked = LinkDoors(floor, r.row, r.col, PlaySpan(r.sizeClass));
            if (BitCount(linked) == 1 && r.index != m_startRoom[floor] && AreaRandom(100) > 90)
                chosen = r.index;
        }
        if (chosen >= 0) {
            m_goalRoom[floor] = chosen;
            return;
        }
    }
}

// Appends one row per room until m_rows is full. A side set in r.pattern takes its neighbour from
// byte 1 of its first door cell; every other side keeps kNoNeighbourRow.
void CDungeonArea::WriteGeneratedRows(int32_t floor, const std::vector<GenRoom>& rooms)
{
    for (const GenRoom& r : rooms) {
        if (m_totalRows >= kPlayRoomRows)
            return;
        DungeonRoomRow& row = m_rows[static_cast<size_t>(m_totalRows++)];
        row = DungeonRoomRow {};
        row.w[0] = floor;
        row.w[1] = r.index;
        row.w[2] = r.row;
        row.w[3] = r.col;
        row.w[4] = r.variant;
        row.w[5] = r.sizeClass;
        row.w[9] = r.pattern;
        const int32_t span = PlaySpan(r.sizeClass);
        for (int32_t k = 0; k < 4; ++k) {
            row.w[14 + k] = kNoNeighbourRow;
            if (!(r.pattern & kDoorBits[k]))
                continue;
            int32_t door[2][2], across[2][2];
            PlayDoorCells(r.row, r.col, span, kDoorBits[k], door, across);
            row.w[14 + k] = Cell(floor, door[0][0], door[0][1])[1];
        }
    }
}

// Counts only the rows written, which can be fewer than the rooms generated once m_rows is full.
int32_t CDungeonArea::RoomCountOf(int32_t floor) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_totalRows; ++i)
        if (m_rows[static_cast<size_t>(i)].w[0] == floor)
            ++n;
    return n;
}

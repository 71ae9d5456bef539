/*
 * Keeps the occupancy grid of a floor. MarkRoom stamps a room's footprint and its door cells,
 * IsAreaFree tests a footprint before a room is grown, and Link joins each door cell to the room
 * on the far side. Cells are stored at x * 80 + y. Each exit has two door cells in the middle of
 * its edge, which DoorCells computes for all callers. The grid is shared by the floors, so Clear
 * runs before a floor is grown on it.
 */
#include "area/DungeonGrid.h"

#include "area/DungeonRoom.h"

int32_t GetRoomSpan(int32_t sizeClass)
{
    switch (sizeClass) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 16;
    default: return 0;
    }
}

uint8_t OppositeExit(uint8_t exit)
{
    switch (exit) {
    case 1: return 2;
    case 2: return 1;
    case 4: return 8;
    case 8: return 4;
    default: return 0;
    }
}

void CDungeonGrid::Clear()
{
    for (Cell& c : m_cells)
        c = Cell{};
}

CDungeonGrid::Cell* CDungeonGrid::At(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kDungeonGridSize || y >= kDungeonGridSize)
        return nullptr;
    // Storage is by x first; coordinates off the grid return null above, so callers can safely ask
    // about cells beyond the edge.
    return &m_cells[x * kDungeonGridSize + y];
}

const CDungeonGrid::Cell* CDungeonGrid::At(int32_t x, int32_t y) const
{
    return const_cast<CDungeonGrid*>(this)->At(x, y);
}

CDungeonRoom* CDungeonGrid::RoomAt(int32_t x, int32_t y) const
{
    const Cell* c = At(x, y);
    return c ? c->room : nullptr;
}

bool CDungeonGrid::DoorCells(int32_t x, int32_t y, int32_t span, uint8_t exit, int32_t door[2][2],
                             int32_t outside[2][2])
{
    // d puts the two door cells in the middle of the edge. For span 8 it is 3, so exit 1 of a room
    // at (x, y) uses (x+3, y) and (x+4, y), with outside cells (x+3, y-1) and (x+4, y-1).
    const int32_t d = span / 2 - 1;
    int32_t dx = 0, dy = 0;  // step from a door cell to the cell outside it
    switch (exit) {
    case 1:
        door[0][0] = x + d, door[0][1] = y, door[1][0] = x + d + 1, door[1][1] = y, dy = -1;
        break;
    case 2:
        door[0][0] = x + d, door[0][1] = y + span - 1, door[1][0] = x + d + 1, door[1][1] = y + span - 1, dy = 1;
        break;
    case 4:
        door[0][0] = x, door[0][1] = y + d, door[1][0] = x, door[1][1] = y + d + 1, dx = -1;
        break;
    case 8:
        door[0][0] = x + span - 1, door[0][1] = y + d, door[1][0] = x + span - 1, door[1][1] = y + d + 1, dx = 1;
        break;
    default:
        return false;
    }
    for (int k = 0; k < 2; ++k) {
        outside[k][0] = door[k][0] + dx;
        outside[k][1] = door[k][1] + dy;
    }
    return true;
}

void CDungeonGrid::MarkRoom(CDungeonRoom* room)
{
    const int32_t span = room->GetSpan();
    // Cells off the grid are skipped by At, so a room lying partly off the grid is stamped only
    // where it fits.
    for (int32_t i = 0; i < span; ++i)
        for (int32_t j = 0; j < span; ++j)
            if (Cell* c = At(room->x + i, room->y + j))
                c->room = room;
    // Each open exit marks its two door cells with its own bit, which Link later reads back.
    for (uint8_t exit : {uint8_t{1}, uint8_t{2}, uint8_t{4}, uint8_t{8}}) {
        if (!(room->exits & exit))
            continue;
        int32_t door[2][2], outside[2][2];
        DoorCells(room->x, room->y, span, exit, door, outside);
        for (auto& d : door)
            if (Cell* c = At(d[0], d[1]))
                c->door = exit;
    }
}

int32_t CDungeonGrid::IsAreaFree(int32_t x, int32_t y, int32_t sizeClass) const
{
    const int32_t span = GetRoomSpan(sizeClass);
    // Example: a large room (span 16) at x = 70 would reach 86 > 80, so it is refused before any
    // cell is read.
    if (x < 0 || y < 0 || x + span > kDungeonGridSize || y + span > kDungeonGridSize)
        return 0;
    for (int32_t i = 0; i < span; ++i)
        for (int32_t j = 0; j < span; ++j)
            if (m_cells[(x + i) * kDungeonGridSize + y + j].room)
                return 0;
    return 1;
}

void CDungeonGrid::Link(bool closing)
{
    for (int32_t y = 0; y < kDungeonGridSize; ++y) {
        for (int32_t x = 0; x < kDungeonGridSize; ++x) {
            Cell& cell = m_cells[x * kDungeonGridSize + y];
            const uint8_t exit = cell.door;
            CDungeonRoom* room = cell.room;
            // Cells that are not doors are skipped. Each exit is met twice, once per door cell,
            // and DoorCells rebuilds both of its cells from the room's origin.
            if (!room || ExitIndex(exit) < 0)
                continue;
            int32_t door[2][2], outside[2][2];
            DoorCells(room->x, room->y, room->GetSpan(), exit, door, outside);
            Cell* out0 = At(outside[0][0], outside[0][1]);
            Cell* out1 = At(outside[1][0], outside[1][1]);
            // A door links only when both facing cells are doors, whatever room they belong to;
            // each door cell records the room behind its own facing cell.
            if (out0 && out1 && out0->door && out1->door) {
                if (Cell* d0 = At(door[0][0], door[0][1]))
                    d0->link = out0->room;
                if (Cell* d1 = At(door[1][0], door[1][1]))
                    d1->link = out1->room;
            } else if (closing) {
                // Closing clears both door cells, so when the scan reaches the exit's second cell
                // it reads 0 and is skipped.
                room->CloseExit(exit);
                for (auto& d : door)
                    if (Cell* c = At(d[0], d[1]))
                        c->door = 0;
            }
        }
    }
}

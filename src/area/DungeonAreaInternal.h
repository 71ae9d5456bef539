#pragma once
// Pieces shared by the play dungeon's source files: the room geometry on the 80 x 80 grid, the check
// of world-data rows, and the room being generated.
#include <cmath>
#include <cstdint>
#include <string>

#include "area/AreaBuilders.h"
#include "area/DungeonArea.h"

constexpr uint8_t kDoorBits[4] = { 1, 2, 4, 8 };
constexpr uint8_t kClosedDoor = 128;
constexpr float kPlayPi = 3.1415927f;

// Span in cells by size class 0, 1, 2 (4, 8, 16); 0 for any other class.
inline int32_t PlaySpan(int32_t sizeClass)
{
    return sizeClass == 0 ? 4 : sizeClass == 1 ? 8 : sizeClass == 2 ? 16 : 0;
}

inline int32_t DoorIndexOf(uint8_t bit)
{
    return bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : bit == 8 ? 3 : -1;
}

inline uint8_t OppositeDoor(uint8_t bit)
{
    return bit == 1 ? 2 : bit == 2 ? 1 : bit == 4 ? 8 : bit == 8 ? 4 : 0;
}

// The two door cells of a side (row, column) and the two cells across the edge. Side 1 is the
// left edge (the room's column), 2 the right, 4 the top (the room's row), 8 the bottom.
inline void PlayDoorCells(
    int32_t row, int32_t col, int32_t span, uint8_t bit, int32_t door[2][2], int32_t across[2][2])
{
    const int32_t d = span / 2 - 1;
    for (int32_t k = 0; k < 2; ++k) {
        switch (bit) {
        case 1:
            door[k][0] = row + d + k, door[k][1] = col, across[k][0] = row + d + k, across[k][1] = col - 1;
            break;
        case 2:
            door[k][0] = row + d + k, door[k][1] = col + span - 1, across[k][0] = row + d + k,
            across[k][1] = col + span;
            break;
        case 4:
            door[k][0] = row, door[k][1] = col + d + k, across[k][0] = row - 1, across[k][1] = col + d + k;
            break;
        default:
            door[k][0] = row + span - 1, door[k][1] = col + d + k, across[k][0] = row + span,
            across[k][1] = col + d + k;
            break;
        }
    }
}

inline bool InsideGrid(int32_t row, int32_t col)
{
    return row >= 0 && row < kPlayGrid && col >= 0 && col < kPlayGrid;
}

// The cell under a position; false for a non-finite position or one outside 0..60000.
inline bool CellOfPosition(const AreaPos& p, int32_t* row, int32_t* col)
{
    const float x = p.v[0], y = p.v[1];
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f || x >= kPlayExtent
        || y >= kPlayExtent)
        return false;
    *row = static_cast<int32_t>(x / kPlayCell);
    *col = static_cast<int32_t>(y / kPlayCell);
    return InsideGrid(*row, *col);
}

// The span of a world-data room: 16 for a special variant (above 15), else by size class.
int32_t RowSpan(const DungeonRoomRow& row, const DungeonClientTables* tables, int32_t floor, int32_t room);

// Whether a room row read from a world's dungeon can be played; `why` names the fault.
bool CheckWorldRow(const DungeonRoomRow& row, int32_t kind, std::string* why);

// The heading that faces back out of a room turned by `rotation`: 0 -> pi, pi -> 0, and so on.
float TurnedByPi(float rotation);

// A room while its floor is generated.
struct CDungeonArea::GenRoom {
    int32_t floor = 0;
    int32_t index = 0;
    int32_t row = 0;
    int32_t col = 0;
    int32_t variant = 0;
    uint8_t doors = 0;
    uint8_t active = 1;
    uint8_t sizeClass = 0;
    uint8_t doorClass[4] = { kClosedDoor, kClosedDoor, kClosedDoor, kClosedDoor };
    int32_t onward = 0;
    int32_t targetRow[4] = { 0, 0, 0, 0 };
    int32_t targetCol[4] = { 0, 0, 0, 0 };
    float centre[2] = { 0.0f, 0.0f };
    uint8_t entry = 0;
    uint8_t pattern = 0;
};

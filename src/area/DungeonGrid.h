#pragma once
// The 80 x 80 occupancy grid of a dungeon floor: which room covers each cell, which cells are doors
// and which room lies behind each door cell. One grid serves all floors of a layout in turn.
#include <cstdint>

class CDungeonRoom;

constexpr int32_t kDungeonGridSize = 80;
constexpr float kDungeonCellUnits = 750.0f;

// Span in cells of a size class: 4, 8, 16; 0 for any other class.
int32_t GetRoomSpan(int32_t sizeClass);
// The exit facing the given one (1 <-> 2, 4 <-> 8); 0 for anything else.
uint8_t OppositeExit(uint8_t exit);

class CDungeonGrid {
public:
    struct Cell {
        uint8_t door = 0;               // the exit bit whose door lies in this cell, or 0
        CDungeonRoom* room = nullptr;   // the room covering the cell
        CDungeonRoom* link = nullptr;   // the room behind this door cell
    };

    CDungeonGrid() = default;
    virtual ~CDungeonGrid() = default;
    CDungeonGrid(const CDungeonGrid&) = delete;
    CDungeonGrid& operator=(const CDungeonGrid&) = delete;

    void Clear();
    void MarkRoom(CDungeonRoom* room);
    // 1 when the footprint lies on the grid and no cell of it holds a room.
    int32_t IsAreaFree(int32_t x, int32_t y, int32_t sizeClass) const;
    // Links every door whose facing cells carry doors; the closing form closes the exits whose
    // doors face nothing.
    void LinkDoors() { Link(false); }
    void LinkDoorsClosing() { Link(true); }

    // Null for a cell outside the grid.
    Cell* At(int32_t x, int32_t y);
    const Cell* At(int32_t x, int32_t y) const;
    CDungeonRoom* RoomAt(int32_t x, int32_t y) const;

    // The two door cells of an exit of a room at (x, y) with the given span, and the two cells just
    // outside them. False for a value other than 1, 2, 4, 8.
    static bool DoorCells(int32_t x, int32_t y, int32_t span, uint8_t exit, int32_t door[2][2], int32_t outside[2][2]);

private:
    void Link(bool closing);

    Cell m_cells[kDungeonGridSize * kDungeonGridSize];
};

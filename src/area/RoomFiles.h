#pragma once
// The two room files of a room model in the pack archive: "%s.att", the attribute map (u32 cell
// count, then x, y, attribute bytes per cell on the 80 x 80 grid of 150-unit cells), and "%s.gim",
// the gimmick sections (each a u16 count and that many {x, y, z, angle} float records). The
// readers bound every count and cell by the entry's size and the grid; the writers are the data
// tool's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kRoomAttrGridSize = 80;
constexpr float kRoomAttrCellUnits = 150.0f;
constexpr int32_t kGimmickSections = 13;
// Attribute bits of the room files: a wall, a floor cell on which objects may stand, a doorway,
// water.
constexpr uint8_t kAttrWall = 0x01;
constexpr uint8_t kAttrFloor = 0x02;
constexpr uint8_t kAttrDoor = 0x04;
constexpr uint8_t kAttrWater = 0x08;

struct RoomAttrCell {
    uint8_t x;          // 0-79, against the room's z axis
    uint8_t y;          // 0-79, along the room's x axis
    uint8_t attribute;
};

struct GimmickSpot {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;   // radians about the vertical axis
};

using GimmickSections = std::array<std::vector<GimmickSpot>, kGimmickSections>;

// False when the entry is shorter than its count says or a cell lies off the grid.
bool ParseRoomAttrFile(const uint8_t* data, size_t size, std::vector<RoomAttrCell>& cells);
std::vector<uint8_t> EncodeRoomAttrFile(const std::vector<RoomAttrCell>& cells);

// False when a section's records reach past the entry, a count is cut short, or a coordinate is
// not a finite value within the room's 12000-unit square. An entry may end after any whole
// section; the sections after it are empty.
bool ParseGimmickFile(const uint8_t* data, size_t size, GimmickSections& sections);
std::vector<uint8_t> EncodeGimmickFile(const GimmickSections& sections);

// Where the room files come from: the program's pack archive, or a table in tests and tools.
class IRoomFileSource {
public:
    virtual ~IRoomFileSource() = default;
    // The whole entry of that name (compared without regard to ASCII case); false when absent.
    virtual bool ReadEntry(const std::string& name, std::vector<uint8_t>& out) const = 0;
};

// The source the rooms read from; with none installed they read the pack the start-up opened
// (GetPackArchive), and without that there are no room files.
void SetRoomFileSource(const IRoomFileSource* source);
bool ReadRoomFile(const std::string& name, std::vector<uint8_t>& out);

#pragma once
// A readable room description: one per room set and size class, in data-src/rooms. It says how the
// rooms of that set and size are built (wall thickness, extra blocks for some model variants) and
// where their gimmicks stand, for which kinds of room.
#include <cstdint>
#include <string>
#include <vector>

// Which rooms a spot or block applies to.
enum RoomClassBit : uint32_t {
    kRoomPlain = 1,      // dead ends, aisles, corners, T-junctions, crossings
    kRoomStart = 2,
    kRoomGoal = 4,
    kRoomSpecial = 8,    // the statue room or pond of the set
};

struct RoomSpotDesc {
    int32_t section;     // 1-13
    float x, z;          // room-local units
    float angleDegrees;
    uint32_t rooms;      // RoomClassBit mask
};

struct RoomBlockDesc {
    std::string variant; // the two digits after 'n' of the model name, e.g. "30"
    float x0, z0, x1, z1; // room-local rectangle
    uint8_t attribute;
};

struct RoomDescription {
    std::string set;       // "sd1"
    char sizeLetter = 0;   // 's', 'm' or 'l'
    int32_t wall = 1;      // wall thickness in attribute cells
    std::vector<RoomSpotDesc> spots;
    std::vector<RoomBlockDesc> blocks;
};

// Parses one description; false with a message naming the line on error.
bool ParseRoomDescription(const std::string& text, RoomDescription& out, std::string& error);
// The section number of a section word ("chest" 1 ... "object3" 13), or 0.
int32_t RoomSectionByName(const std::string& word);

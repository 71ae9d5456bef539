#pragma once
// Builds the room files of the data set: for every model name of the world and special room tables
// (the same code tables the program reads, so names cannot drift), "<name>.att" and "<name>.gim"
// from the description of its room set and size class.
//
// The shared frame of a room and its room-set model: origin at the room's centre, room-local +x
// towards exit 8 and +z towards exit 2 of the unturned model (the record with rotation 0), 150-unit
// attribute cells; cell (x, y) of the attribute file covers local x from y * 150 - 6000 and local z
// down from 6000 - x * 150. A room of span s dungeon cells is s * 750 units, s * 5 attribute cells.
#include <cstdint>
#include <string>
#include <vector>

#include "RoomDescription.h"

struct RoomFileEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// The attribute grid of one model, g[x * 80 + y] with x against local z and y along local x.
bool BuildRoomAttrGrid(const char* modelName, const RoomDescription& desc, std::vector<uint8_t>& grid,
                       std::string& error);
// Both files of one model; false when a spot does not stand wholly on floor cells.
bool BuildRoomModelFiles(const char* modelName, const RoomDescription& desc, std::vector<uint8_t>& att,
                         std::vector<uint8_t>& gim, std::string& error);
// Every room file, ".att" then ".gim" per model in table order, from the descriptions in `dir`
// (one file "<set>_<size>.room" per set and size class).
bool BuildRoomFiles(const std::string& dir, std::vector<RoomFileEntry>& out, std::string& error);

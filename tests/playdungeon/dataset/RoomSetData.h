#pragma once
// Loads the built dungeon pack's room sets through the loader threads, from the build folder.
#include <string>
#include <vector>

// The 21 stored names of the room sets ("sd1", "sd6", ...).
const std::vector<std::string>& RoomSetNames();
// Loads the given models (upper-case names ending in .QMS, dungeon pack); false on a loader error.
bool LoadRoomSetsFromPack(const std::vector<std::string>& stored);
void FreeRoomSets();

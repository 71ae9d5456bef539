#pragma once
// The room-set models of the dungeon pack, written as model descriptions from the program's own
// room tables and the room descriptions of data-src/rooms, so that the models, the .att and the
// .gim files of a room agree.
#include <string>

// The dungeon kind whose rooms a room-set file holds (its family), or -1 for another name.
int RoomSetFamilyKind(const std::string& storedName);

// The description of room-set file `storedName` ("sd1", "sd6a", ...); false with a message when
// the name is no room set or a room description cannot be read.
bool DescribeRoomSet(
    const std::string& storedName, const std::string& roomsDir, std::string& description, std::string& error);

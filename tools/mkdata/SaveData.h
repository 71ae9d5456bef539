#pragma once
// The save files of the data set, written through the program's own area code: a demo area in save
// slot 0 with the system files that name the server, and the online-event worlds. Also a text dump
// of any save file (AreaData, Areakif, OnlineEvent, system.dat, gamekif.dat).
#include <cstdint>
#include <string>

class CWorldData;

// The worlds are generated with the room files of the pack archive at `packPath` (the one the same
// build wrote), so their dungeon rooms hold the objects of their gimmick files; a room whose gimmick
// file is missing or damaged fails the command. The objects of each world are drawn from the C
// runtime's rand seeded with WorldGimmickSeed of its word ids, so a world can be generated again
// alone and give the same bytes.
uint32_t WorldGimmickSeed(int32_t id1, int32_t id2, int32_t id3);
// Adds 24 breakables (frail skeletons) to the entry room of the world's first dungeon, besides
// what its gimmick file placed, marked generated as those are; the demo area's first world holds
// them. False when the world has no such room or its floor has no room for them.
bool AddEntryRoomBreakables(CWorldData& world);
// Both writers generate their worlds as the program does, with the game records' look-ups installed
// (InstallGameRecordLookups): enemy groups are sized by the enemy records.
// Writes OUT_DIR/system.dat, OUT_DIR/gamekif.dat and OUT_DIR/save/AreaData00.dat + Areakif00.dat.
// Returns 0 on success, else prints the reason and returns 1.
int WriteDemoArea(const std::string& outDir, const std::string& packPath);
// Writes the online-event file at `path` with the words and worlds of `sourcePath`
// (data-src/events/online_events.txt); fails when a world lacks a spot its event needs.
int WriteOnlineEvents(const std::string& path, const std::string& packPath, const std::string& sourcePath);
// Prints a checked save file as text to `out` (stdout when empty).
int DumpSaveFile(const std::string& path, const std::string& out);

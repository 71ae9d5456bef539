#pragma once
// The save files of the data set, written through the program's own area code: a demo area in save
// slot 0 with the system files that name the server, and the online-event worlds. Also a text dump
// of any save file (AreaData, Areakif, OnlineEvent, system.dat, gamekif.dat).
#include <string>

// Writes OUT_DIR/system.dat, OUT_DIR/gamekif.dat and OUT_DIR/save/AreaData00.dat + Areakif00.dat.
// Returns 0 on success, else prints the reason and returns 1.
int WriteDemoArea(const std::string& outDir);
// Writes the online-event file at `path`.
int WriteOnlineEvents(const std::string& path);
// Prints a checked save file as text to `out` (stdout when empty).
int DumpSaveFile(const std::string& path, const std::string& out);

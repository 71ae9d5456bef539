#pragma once
// The source of the online-event worlds (data-src/events/online_events.txt): the words that name
// them and, per world, the spots its event needs.
#include <cstdint>
#include <string>
#include <vector>

#include "area/AreaWord.h"

class CWorldData;

struct EventWorldSpot {
    bool special = false;   // the first dungeon has a special room
    int32_t dungeon = 0, floor = 0, room = 0;
};

struct EventWorldSource {
    struct Word {
        int32_t list;   // 0-2
        AreaWord word;  // text in code page 932
    };
    struct World {
        int32_t id[3];
        std::vector<EventWorldSpot> needs;
    };
    std::vector<Word> words;
    std::vector<World> worlds;
};

// False with the line and the reason in `error` when the file cannot be read or a line is malformed.
bool ReadEventWorldSource(const std::string& path, EventWorldSource& out, std::string& error);
// The spots the world lacks, one per line; empty when it has them all.
std::string MissingEventSpots(const CWorldData& world, const std::vector<EventWorldSpot>& needs);

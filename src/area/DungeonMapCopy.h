#pragma once
// What the console's dungeon map draws of the current floor, copied by the game thread once the
// floor's ground map is complete and published under a lock: the map view reads the copy from the
// interface thread and never touches the live dungeon, whose ground map changes while it is sampled.
#include <cstdint>
#include <vector>

struct DungeonMapCopy {
    bool valid = false;      // false while no dungeon floor is published
    uint32_t version = 0;    // changes with every publication
    const void* owner = nullptr;
    int32_t kind = 0;        // the dungeon's kind
    int32_t floor = -1;
    // The floor's 256 x 256 ground map (byte j * 256 + i for the cell j along x, i along y); left
    // empty when the reader asked for the header only.
    std::vector<uint8_t> ground;
    // The floor's two marked points (the way up and the way down) and their rooms; room 15 = none.
    float pointA[2] = { 0.0f, 0.0f };
    float pointB[2] = { 0.0f, 0.0f };
    int32_t roomA = 15, roomB = 15;
};

// Replaces the published copy (game thread).
void PublishDungeonMapCopy(DungeonMapCopy copy);
// Empties the copy when `owner` published it (the dungeon is gone).
void ClearDungeonMapCopy(const void* owner);
// A copy of the published copy, with or without the ground map (any thread).
DungeonMapCopy GetDungeonMapCopy(bool withGround);

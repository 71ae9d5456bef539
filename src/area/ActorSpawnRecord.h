#pragma once
// The description of one spawn that the area builders hand to the actor manager: where (location tag
// and position), what (an enemy or a placed object of a type) and a few type-dependent words.
#include <cstdint>

struct ActorSpawnRecord {
    // Area kind (0 town, 1 field, 2 dungeon), area number, floor, room.
    uint16_t location[4];
    float position[4];
    // The third value holds a heading where one is given.
    float orientation[4];
    int32_t kind;      // 0 enemy, 1 placed object
    int32_t type;      // enemy id (-1: a random enemy of the area pool) or object type
    int32_t cellX;     // height-grid cell (position / 600), set for portals
    int32_t cellZ;
    int32_t source;    // 0 a placed spawn, 1-3 pooled, -1 none
    int32_t groundSnap;  // -1 snap to the ground, 0 keep the height
    int32_t maskBit;   // spawn-mask bit index, -1 none
    // Chests: content item id, trap kind, group word. Portals: enemy kind, enemy type, group count.
    // Idols and symbols: the used mark in the second; symbols: the effect id in the third.
    int32_t extra[3];
};

enum : int32_t { kSpawnKindEnemy = 0, kSpawnKindPlacedObject = 1 };

// Every byte 0xFF, then kind 0, type 0, position (0, 0, 0, 1) and orientation (0, 0, 0, 1).
void InitSpawnRecord(ActorSpawnRecord& record);
void CopySpawnRecord(ActorSpawnRecord& to, const ActorSpawnRecord& from);

#pragma once
// The room animation tables: which room model a dungeon room is drawn with, chosen by room set, size
// class and exit pattern, plus the statue-room (or pond) table of each set. The data tool takes its
// list of room files from these same tables, so model names cannot drift between the two.
#include <cstdint>
#include <vector>

// Exit pattern bits beyond the four exits.
constexpr uint8_t kPatternStart = 0x10;
constexpr uint8_t kPatternGoal = 0x20;

constexpr float kRotationZero = 0.0f;
constexpr float kRotationHalfPi = 1.5707964f;
constexpr float kRotationPi = 3.1415927f;

struct RoomAnimationRecord {
    const char* const* names;
    int32_t nameCount;   // 1-16
    uint8_t pattern;
    float rotation;      // radians
};

constexpr int32_t kRoomTableRecords = 23;
constexpr int32_t kSpecialTableRecords = 4;

// World tables by dungeon kind: 0/4 sd1, 1/5 sd2, 2/6 sd3, 3/7 sd5, 8/9 sd4, 10/11 sdb; null and 0
// for any other kind.
const RoomAnimationRecord* GetSmallRoomSets(int32_t kind);
const RoomAnimationRecord* GetMediumRoomSets(int32_t kind);
const RoomAnimationRecord* GetLargeRoomSets(int32_t kind);
int32_t GetSmallRoomSetCount(int32_t kind);
int32_t GetMediumRoomSetCount(int32_t kind);
int32_t GetLargeRoomSetCount(int32_t kind);
// The table of a size class 0-2 (null for any other class).
const RoomAnimationRecord* GetRoomSetsBySize(int32_t kind, int32_t sizeClass);
int32_t GetRoomSetCountBySize(int32_t kind, int32_t sizeClass);

// Special (statue room or pond) tables: kinds 0, 1, 2, 3, 8 and 10 only.
const RoomAnimationRecord* GetSpecialRoomSets(int32_t kind);
int32_t GetSpecialRoomSetCount(int32_t kind);

// The play tables, reached by the dungeon being played: kinds 0, 1, 2, 3, 10 have tables of their
// own; kinds 4-7 and 11 use the world tables of their set, 8 and 9 the sd4 world tables.
const RoomAnimationRecord* GetPlayRoomSetsBySize(int32_t kind, int32_t sizeClass);

// The first record of a table whose pattern equals `pattern`, or null.
const RoomAnimationRecord* FindRoomRecord(const RoomAnimationRecord* table, int32_t count, uint8_t pattern);

// One model of the statue rooms and the pond, by room mark 1-6.
struct SpecialRoomAnimation {
    const char* name;
    int32_t variant;
    uint8_t sizeClass;
    uint8_t mark;
};
// The record of room mark 1-6, or null for any other value.
const SpecialRoomAnimation* FindDungeonRoomAnimation(int32_t mark);

// The statue-room mark of a dungeon kind's last floor: 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 4,
// 10 -> 6; 0 when the kind defines none (8 has the pond, mark 5, instead).
int32_t GetStatueMark(int32_t kind);

// Every model name of the world tables (small, medium, large of sd1, sd2, sd3, sd5, sd4, sdb) and
// of the six special records, each once, in table order.
std::vector<const char*> ListWorldRoomModelNames();

// What a model name is in its own frame: the exit pattern of the unturned record (rotation 0) it
// appears in, and its size class. False for a name no world or special table holds.
bool GetRoomModelShape(const char* name, uint8_t* pattern, uint8_t* sizeClass);

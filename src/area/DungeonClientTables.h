#pragma once
// The dungeon as its clients receive it: one 76-byte row per room and one 40-byte row per visible
// room object, for every floor, in the clients' frame (the grid mirrored along x, exits 4 and 8
// swapped). The play dungeon copies the room rows too. Built on the game thread.
#include <cstdint>
#include <vector>

class CDungeonLayout;
class CDungeonFloor;
class CDungeonRoom;
class CRoomObject;

constexpr int32_t kRoomRowWords = 19;
constexpr int32_t kRoomRowBytes = 76;
constexpr int32_t kObjectRowBytes = 40;
// The neighbour word of a side without a room behind it.
constexpr int32_t kNoNeighbourRow = 20;

// Words: 0 floor, 1 room, 2-3 cell x and y, 4 variant, 5 size class, 8 boss role, 9 pattern,
// 14-17 the rooms behind the doors 1, 2, 4, 8 (20 = none).
struct DungeonRoomRow {
    int32_t w[kRoomRowWords] = {};
};

struct DungeonObjectRow {
    int32_t floor = 0;
    int32_t room = 0;
    int32_t x = 0;
    int32_t z = 0;
    int32_t type = 0;
    int32_t parameter = 0;
    int32_t itemId = 0;
    int32_t direction = 0;
    uint8_t choiceCount = 0;
    uint8_t choices[4] = { 0, 0, 0, 0 };
};

struct DungeonClientTables {
    int32_t marker = -1;
    int32_t argument = 0;
    std::vector<DungeonRoomRow> rooms;
    std::vector<DungeonObjectRow> objects;
};

// What the client tables ask of the game around them.
struct ClientTableContext {
    int32_t eventBossMode = -1;
    // The area kind and number of the announcement keys.
    int32_t areaKind = 2;
    int32_t areaNumber = 0;
};

// Builds the layout's tables once (a second call keeps them) and returns them; null without a
// layout. With an event boss mode other than -1 (and a kind other than 8) the last floor is a boss
// floor drawn for the occasion; the layout's grid is rebuilt from its stored last floor afterwards.
DungeonClientTables* BuildClientTables(
    CDungeonLayout* layout, int32_t argument, const ClientTableContext& context);
void FreeClientTables(CDungeonLayout* layout);

// One table each; `replacement` stands in for the floor of the last slot when given.
void BuildRoomRows(const CDungeonLayout& layout, const CDungeonFloor* replacement,
    const ClientTableContext& context, std::vector<DungeonRoomRow>& out);
void BuildObjectRows(
    const CDungeonLayout& layout, const CDungeonFloor* replacement, std::vector<DungeonObjectRow>& out);
int32_t GetObjectItemId(const CDungeonLayout& layout, const CRoomObject& object);

// The rows' wire form, field by field, little-endian.
void StoreRoomRow(const DungeonRoomRow& row, uint8_t out[kRoomRowBytes]);
void StoreObjectRow(const DungeonObjectRow& row, uint8_t out[kObjectRowBytes]);

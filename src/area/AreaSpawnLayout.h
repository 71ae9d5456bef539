#pragma once
// The area's spawn layout: which enemies, bosses and portals the area asks for and where they stand.
// The game keeps one record, resets it before each area and fills it while the area is prepared; the
// area controller fills its slots from a dungeon's client tables through IAreaSpawnSlots. After the
// area is built the layout is spawned entry by entry, each entry emptied once it has been made.
#include <cstdint>
#include <vector>

#include "area/AreaBuilders.h"

class CActor;
class CUnit;
class CAreaCtrl;
class CWorldData;
struct AreaDefinition;

constexpr int32_t kSpawnLayoutSize = 16;
// Slot coordinates at or above this mark an offset from the party leader's position.
constexpr int16_t kLeaderRelative = 9999;

// Enemy entries: kinds 5 and 6 are enemy groups, 7 a boss. Portal entries: kind 0 carries an enemy
// type, kind 1 an object type.
enum : int16_t {
    kLayoutEmpty = -1,
    kLayoutPortalEnemy = 0,
    kLayoutPortalObject = 1,
    kLayoutEnemyGroup = 5,
    kLayoutEnemyGroupOnly = 6,
    kLayoutBoss = 7,
};

struct SpawnLayoutEntry {
    int16_t kind = -1, type = -1, positionId = -1, count = 0;
};
struct SpawnPositionSlot {
    int16_t a = -1, b = -1;
    int32_t id = -1; // negative: free
    float heading = 0.0f;
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
struct SpawnObjectSlot {
    int16_t a = -1, b = -1;
    int32_t value = -1; // negative: free
};
struct SpawnPair {
    int16_t first = -1, second = -1;
};

class CAreaSpawnLayout final : public IAreaSpawnSlots {
public:
    CAreaSpawnLayout() { Reset(); }

    void Reset();
    // The thirteen marks and their word.
    void ResetMarks();
    // The range is bits 19-28 when high, else bits 0-17. all: every bit of the range but `bit`;
    // else a bit >= 0 alone; else the whole range.
    void SetMaskBits(int32_t bit, bool all, bool high);
    // Full tables ignore further additions.
    void AddPositionSlot(int16_t a, int16_t b, int32_t id, float heading, const AreaPos& position);
    void AddObjectSlot(int16_t a, int16_t b, int32_t value);

    // The controller's dungeon registration.
    void AddObjectSlot(int32_t floor, int32_t room, int32_t role) override;
    void AddPositionSlot(int32_t floor, int32_t room, int32_t parameter, float heading,
                         const AreaPos& position) override;

    // The first position slot whose id matches, or null.
    const SpawnPositionSlot* FindPositionSlot(int32_t id) const;

    int32_t word0 = -1, word1 = 0;
    int32_t bossType = -1; // boss index of the last boss battle started from the layout
    int32_t word3 = -1;
    int32_t words4[4] = {};
    SpawnPair pairs1[kSpawnLayoutSize];
    SpawnLayoutEntry enemies[kSpawnLayoutSize];
    SpawnLayoutEntry portals[kSpawnLayoutSize];
    SpawnPair pairs2[kSpawnLayoutSize];
    SpawnPositionSlot positions[kSpawnLayoutSize];
    SpawnObjectSlot objects[kSpawnLayoutSize];
    int16_t marks[13] = {};
    int32_t markWord = 0;
    uint32_t spawnMask = 0;
    int16_t tail16[4] = {};
    int32_t tailWords[2] = {};
    int32_t tailMinus = -1, tailZero = 0;
    int32_t lastWord = 0;
    CUnit* bossUnit = nullptr; // the boss unit of the last boss battle started from the layout
    int32_t finalWord = 0;
};

// The program's layout, registered with the area controller as its spawn slots.
CAreaSpawnLayout& TheAreaSpawnLayout();
// Enemy ids the seasonal event groups leave for the next area preparation, which takes them instead
// of the world's enemies and empties the list.
std::vector<int32_t>& PendingAreaEnemies();

// The boss index a numbered stage field (1-13) starts, or -1.
int32_t StageFieldBossIndex(int32_t field);

// Spawns the layout's enemies, bosses and portals when an area starts.
void PopulateFromSpawnLayout(CAreaSpawnLayout& layout, CAreaCtrl& ctrl);
// Registers the enemy families, bosses and object types the area needs before it loads.
void PreloadAreaObjectTypes(CAreaSpawnLayout& layout, CAreaCtrl& ctrl, bool objectsOnly);
// The highest level of a world's three enemies, 0 when it has none.
int32_t GetWorldTopEnemyLevel(const CWorldData* world);
// The same for the current world (the area record's enemies when it has no world record), the
// definition's variant choosing the loaded set; the game answers GetAreaTopEnemyLevel with it.
int32_t ComputeAreaTopEnemyLevel(const CAreaCtrl& ctrl, const AreaDefinition* definition);

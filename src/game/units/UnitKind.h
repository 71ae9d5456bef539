#pragma once
// The UnitKind word every unit's type record carries: which family the unit belongs to, tested by
// masks. The registry keeps one list per group (players, enemies with the boss, placed objects).
#include <cstdint>

#include "game/records/GameRecords.h"

enum : uint32_t {
    kUnitKindPlayers = 0x07, // the three party members
    kUnitKindPlayerC = 0x04,
    kUnitKindEnemies = 0x60, // both enemy classes; the boss is kUnitKindBoss
    kUnitKindEnemiesAndBoss = 0xE0,
    kUnitKindObjects = 0xFFFFFF18, // every other bit: the placed-object kinds
    // What the network's target types 1 (players) and 7 (placed objects) select.
    kUnitKindTargetPlayers = 0x0E00000F,
    kUnitKindTargetObjects = 0x017F8000,
};

// Network target types.
enum : int32_t {
    kTargetTypePlayer = 1,
    kTargetTypeEnemy = 2,
    kTargetTypeObject = 7,
};

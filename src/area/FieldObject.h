#pragma once
// The objects placed on a field layout's 40 x 40 grid.
#include <cstdint>
#include <vector>

constexpr int32_t kSpawnChoiceLimit = 4;

class CFieldObject {
public:
    CFieldObject(uint8_t type, uint8_t variant, uint8_t x, uint8_t z, uint8_t extentX, uint8_t extentZ, uint8_t flags);
    virtual ~CFieldObject() = default;

    uint8_t type;
    uint8_t variant;   // index of its definition
    uint8_t x, z;      // anchor cell
    uint8_t extentX, extentZ;
    uint8_t flags;     // copied from the definition
    float worldX, worldZ;  // centre of the footprint
    float height = 0.0f;
    float scale = 1.0f;
};

// Main structures, large objects, sub-objects and features (types 0, 1, 2, 7).
class CFieldSubObject : public CFieldObject {
public:
    using CFieldObject::CFieldObject;
};

// Rocks, trees and walls (types 3, 4).
class CFieldBaseObject : public CFieldObject {
public:
    using CFieldObject::CFieldObject;
};

// An enemy spawn point (type 8) with the world enemies (0-2) its group is made of.
class CFieldSpawnPoint : public CFieldObject {
public:
    CFieldSpawnPoint(uint8_t variant, uint8_t x, uint8_t z);

    // Appends a choice; a point holds at most four.
    bool AddEnemyChoice(int32_t index);
    // Draws 2-4 picks with the runtime's rand and keeps those that fit a total weight of 4.0.
    void RollEnemyGroup(const int32_t enemyIds[3]);

    std::vector<int32_t> choices;
};

// How much an enemy of a size class weighs in a group: 1 (large) 4.0, 3 1.5, 4 (small) 1.0. Any
// other class weighs 4.0, so an unknown enemy comes alone.
float EnemyGroupWeight(int32_t sizeClass);

// The size class of an enemy id, from the game's enemy table. The game installs the look-up at
// start-up; until then every enemy reports class 0 (which weighs as a large one).
using EnemySizeClassFn = int32_t (*)(int32_t enemyId);
void SetEnemySizeClassLookup(EnemySizeClassFn fn);
int32_t GetEnemySizeClass(int32_t enemyId);

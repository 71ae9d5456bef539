#pragma once
// The single place that says which unit objects exist right now: three intrusive lists (players,
// enemies with the boss, placed objects) in insertion order. Every stored unit pointer is tested
// with IsLiveUnit before use, and the searches by kind, id and distance walk these lists.
// Game thread only.
#include <cstdint>
#include <vector>

class CUnit;

// State modes of the searches.
enum : int32_t {
    kSearchStateNormal = 0, // state word 0
    kSearchStateTwo = 2, // state word 2
    kSearchAnyState = 6,
};

// Appends the unit to its kind's list; nothing when it is already there.
void RegisterUnit(CUnit* unit);
// Unlinks the unit; nothing when it is not registered.
void UnregisterUnit(CUnit* unit);
bool IsLiveUnit(const CUnit* unit);
// The unit's kind becomes `kind` (a registered unit stays in its list); the owner tells the
// registry before the change, so that kind searches stay exact.
void NoteUnitKind(const CUnit* unit, uint32_t kind);
// Some registered unit in the lists the mask selects has a kind bit in the mask.
bool AnyUnitOfKind(uint32_t mask);
// The first registered unit of the mask whose id byte is `id`; null when none.
CUnit* FindRegisteredUnit(uint32_t mask, int32_t id);
// The nearest unit strictly inside the radius (among equal distances the later one); with none,
// `self` when it is under ailment B or C, else null.
CUnit* FindNearestUnit(CUnit* self, uint32_t mask, int32_t mode, float radius);
// A unit strictly inside the radius exists (any distance when the radius is negative).
bool AnyUnitNear(CUnit* self, uint32_t mask, int32_t mode, float radius);
int32_t CountUnitsNear(CUnit* self, uint32_t mask, float radius, int32_t mode);
// The enemy's engagement byte ANDed with its kind has bit 0x20 or 0x40. The byte is the enemies'
// own; the actor manager installs the way to read it (while none is installed, no enemy is engaged).
bool IsEnemyEngaged(const CUnit& enemy);
inline uint8_t (*g_pEnemyEngagementByte)(const CUnit& enemy) = nullptr;
// The head of the first list the mask selects (players, enemies with the boss, placed objects);
// walk on through registryNext. Null when that list is empty.
CUnit* FirstRegisteredUnit(uint32_t mask);
// The units of that list in list order, each with its kind as it is now.
struct RegisteredUnit {
    const CUnit* unit;
    uint32_t kind;
};
const std::vector<RegisteredUnit>& RegisteredUnits(uint32_t mask);

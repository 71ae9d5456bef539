#pragma once
// Finding units from the ids the network carries, the target-type and kind conversions, the
// dominant element of a unit, and taking the whole party out of play.
#include <cstdint>

class CUnit;
class CPlayerUnit;

// Type 2: a registered enemy or the boss by id byte; type 7: a placed object of the current
// location; type 1: the player unit of the active player whose key is `id`. Null otherwise.
CUnit* FindUnitByTargetType(int32_t id, int32_t type);
uint32_t TargetTypeToKindMask(int32_t type);
int32_t KindToTargetType(uint32_t kind);
// By kind bits: an enemy, the boss, a player (by key) or a placed object; null when none.
CUnit* FindUnitByKind(uint32_t kind, int32_t id);
// The player unit of the active player holding the key; null when there is none.
CPlayerUnit* FindActivePlayerUnit(int32_t key);

// The element (2..7) with the largest value among a unit's six element stats, -1 on a tie for the
// largest or for a unit without elements. With `opposite` the opposing element.
int32_t GetDominantElement(const CUnit* unit, bool opposite);

// Every active player leaves the registry out of play with its status cleared (its state stays).
void TakePartyOutOfPlay();

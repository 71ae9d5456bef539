/*
 * Builds a character's built-in record from its authored row plus the values shared by every
 * character.
 */
#include "game/players/CharacterStore.h"

#include <algorithm>

#include "game/records/GameRecords.h"

// The authored rows (data-src/game/characters.csv) give what differs between characters; the rest
// is the same for all.
DefaultCharacter GetDefaultCharacter(int n)
{
    DefaultCharacter d {};
    const DefaultCharacterRow* row = GetDefaultCharacterRow(n);
    // The row is fetched before the range check; a number outside 0..20, or one without a row,
    // gives the zero-initialized default with null name and title.
    if (n < 0 || n >= kCharacterCount || !row)
        return d;
    CharacterRecord& r = d.record;
    r.unitKind = 7;
    r.number = static_cast<uint16_t>(n);
    r.size = 160.0f;
    r.collisionRadius = 45.0f;
    // Head, body, arm and leg are empty (-1) and the weapon index is 0; the spare equipment word,
    // EXP and client words stay 0.
    r.equipment[kEquipHead] = r.equipment[kEquipBody] = r.equipment[kEquipArm] = r.equipment[kEquipLeg] = -1;
    r.equipment[kEquipWeapon] = 0;
    r.weaponClass = row->weaponClass;
    r.equipmentFloat = row->equipmentFloat;
    r.level = static_cast<uint16_t>(row->level);
    r.carriedValue = row->carriedValue;
    r.maxHp = row->maxHp;
    r.maxSp = row->maxSp;
    std::copy(std::begin(row->stats), std::end(row->stats), std::begin(r.baseStats));
    d.name = row->name;
    d.title = row->title;
    return d;
}

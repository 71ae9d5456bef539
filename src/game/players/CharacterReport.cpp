/*
 * Clamps a client-reported character record into the ranges the game tables accept before any rule
 * indexes with it.
 */
#include <algorithm>

#include "game/players/CharacterRecord.h"
#include "game/records/GameRecords.h"

namespace {

template <typename T>
T ClampTo(T value, int low, int high)
{
    // Clamping happens in int, so an unsigned level of 0 becomes 1 and 150 becomes 99, and a
    // negative EXP becomes 0.
    return static_cast<T>(std::clamp<int>(value, low, high));
}

void ClampIndex(int16_t& index, int category)
{
    // -1 (no item) passes; any other index outside the category's record count becomes -1.
    if (index != -1 && (index < 0 || index >= GetItemRecordCount(category)))
        index = -1;
}

} // namespace

void ClampReportedCharacter(CharacterRecord& record)
{
    record.weaponClass = ClampTo(record.weaponClass, 0, kWeaponCategories - 1);
    record.level = ClampTo(record.level, 1, 99);
    record.exp = ClampTo(record.exp, 0, 999);
    record.clientWords[0] = ClampTo(record.clientWords[0], 0, 9); // form
    record.clientWords[1] = ClampTo(record.clientWords[1], 0, 8); // temperament
    record.clientWords[2] = ClampTo(record.clientWords[2], 0, 5); // affinity
    ClampIndex(record.equipment[kEquipHead], 6);
    ClampIndex(record.equipment[kEquipBody], 7);
    ClampIndex(record.equipment[kEquipArm], 8);
    ClampIndex(record.equipment[kEquipLeg], 9);
    // The weapon index is checked in the category of the weapon class, which is why the class is
    // clamped first.
    ClampIndex(record.equipment[kEquipWeapon], record.weaponClass);
}

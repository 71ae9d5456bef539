/*
 * Answers the record look-ups declared in GameRecords.h from the generated arrays of
 * RecordTables.h and from the level tables loaded at start-up. Each look-up checks its id against
 * a count constant, or against kItemCounts for item rows, before indexing, and answers null or 0
 * outside. The item picks chain: PickItemForAreaContext derives a level, and PickItemByLevel
 * clamps it and reads the table GetLevelItemTable selects by kind and element.
 */
#include <algorithm>

#include "data/LevelTables.h"
#include "game/records/tables/RecordTables.h"
#include "platform/CRand.h"

using namespace gamerecords;

const EnemyRecord* GetEnemyRecord(int32_t id)
{
    return id >= 0 && id < kEnemyRecordCount ? &kEnemies[id] : nullptr;
}

const BossRecord* GetBossRecord(int32_t index)
{
    return index >= 0 && index < kBossRecordCount ? &kBosses[index] : nullptr;
}

const ObjectTypeRow* GetObjectTypeRow(int32_t type)
{
    return type >= 0 && type < kObjectTypeRowCount ? &kObjectTypes[type] : nullptr;
}

const SkillRecord* GetSkillRecord(int32_t id)
{
    return id >= 0 && id < kSkillRecordCount ? &kSkills[id] : nullptr;
}

const SkillRecord* GetBossAttackRecord(int32_t id)
{
    // kBossAttacks holds pointers, so an id inside 0-83 that no boss uses still yields null.
    return id >= 0 && id < kBossAttackRecordCount ? kBossAttacks[id] : nullptr;
}

int32_t GetItemRecordCount(int32_t category)
{
    return category >= 0 && category < kEquipmentCategories + kUsableCategories ? kItemCounts[category] : 0;
}

const EquipmentRecord* GetEquipmentRecord(int32_t category, int32_t index)
{
    if (category < 0 || category >= kEquipmentCategories || index < 0 || index >= kItemCounts[category])
        return nullptr;
    return &kEquipment[category][index];
}

const EquipmentRecord* GetEquipmentRecordById(uint32_t item)
{
    // Only the category's own bits: an id may carry a count above them.
    return GetEquipmentRecord(ItemCategory(item), ItemIndex(item));
}

const EquipmentRecord* GetWeaponRecord(int32_t weaponCategory, int32_t index)
{
    return weaponCategory >= 0 && weaponCategory < kWeaponCategories ? GetEquipmentRecord(weaponCategory, index) : nullptr;
}

const UsableItemRecord* GetUsableItemRecord(uint32_t item)
{
    // The category comes from bits 16-23 and the index from bits 0-15, so the index is never
    // negative and only its upper bound needs a check. Categories 10-14 map to kUsable rows 0-4.
    const int32_t category = ItemCategory(item);
    const int32_t index = ItemIndex(item);
    if (category < kFirstUsableCategory || category >= kFirstUsableCategory + kUsableCategories ||
        index >= kItemCounts[category])
        return nullptr;
    return &kUsable[category - kFirstUsableCategory][index];
}

int32_t ParseLevelText(const char* text)
{
    if (!text)
        return 0;
    // Stops on a NUL inside the four-byte prefix, so a short text is never read past its end.
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0')
            return 0;
    int32_t level = 0;
    // A full-width digit is the byte 0x82 and a byte 0x4F..0x58. Nine digits cannot overflow.
    const auto* p = reinterpret_cast<const unsigned char*>(text + 4);
    // p[1] is read only after p[0] matched 0x82, so the terminator ends the loop. Example: the
    // prefix, then 0x82 0x50 and 0x82 0x51, gives 1 and then 12.
    for (int digits = 0; digits < 9 && p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58; ++digits, p += 2)
        level = level * 10 + (p[1] - 0x4F);
    return level;
}

const int16_t* GetFormTable() { return kFormTable; }

const GrowthRow* GetGrowthRow(int32_t row)
{
    return row >= 0 && row < kGrowthRowCount ? &kGrowthRows[row] : nullptr;
}

const GrowthRow* GetTemperamentRow(int32_t row)
{
    return row >= 0 && row < kTemperamentRowCount ? &kTemperamentRows[row] : nullptr;
}

const int16_t* GetAffinityRow(int32_t row)
{
    return row >= 0 && row < kAffinityRowCount ? kAffinityRows[row] : nullptr;
}

const DefaultCharacterRow* GetDefaultCharacterRow(int32_t number)
{
    return number >= 0 && number < kDefaultCharacterCount ? &kDefaultCharacters[number] : nullptr;
}

namespace {

const uint32_t* AsItems(const int32_t* loaded) { return reinterpret_cast<const uint32_t*>(loaded); }

} // namespace

const uint32_t* GetLevelItemTable(int32_t kind, int32_t element)
{
    // The element is checked before the kind, so kinds 2 and 5, which ignore it, also give null
    // for an element outside 0-5.
    if (element < 0 || element >= kWorldElements)
        return nullptr;
    // Kinds 3-6 are what the start-up loaded from the pack's item lists.
    const LoadedLevelTables& loaded = GetLoadedLevelTables();
    switch (kind) {
    case 0: return kLevelItemsKind0[element];
    case 1: return kLevelItemsKind1[element];
    case 2: return kLevelItemsKind2;
    case 3: return AsItems(loaded.breakObject[element]);
    case 4: return AsItems(loaded.idol[element]);
    case 5: return AsItems(loaded.idolSub);
    case 6: return AsItems(loaded.special[element]);
    default: return nullptr;
    }
}

int32_t PickItemByLevel(int32_t item, int32_t kind, int32_t level, int32_t element)
{
    if (item >= 0)
        return item;
    const uint32_t* table = GetLevelItemTable(kind, element);
    if (!table)
        return 0;
    // Level 700 reads entry 649 and level -3 reads entry 0. A null table, from either source, gave
    // item 0 above.
    return static_cast<int32_t>(table[std::clamp(level, 0, kItemTableLevels - 1)]);
}

int32_t PickItemForAreaContext(int32_t item, int32_t kind, const AreaItemContext& context)
{
    int32_t level = context.definitionItemLevel;
    // 255 marks a definition without its own item level. Example: level value 3 and factor 1.5
    // give (60 - 20) * 1.5 = 60. Adding 10 gives 70, and an offset2 of -2 gives 68.
    if (level == 255) {
        const float base = static_cast<float>(context.levelValue * 20 - 20) * context.levelFactor;
        level = static_cast<int32_t>(static_cast<double>(base) + 10.0) + context.offset2;
    }
    // With floor 2 and a draw whose remainder mod 5 is 3, the 68 becomes 74. Only the top is
    // capped here; PickItemByLevel clamps a negative level. The draw is taken even when the item
    // is non-negative and comes back unchanged.
    level = std::min(level + 1 + plat::rand() % 5 + context.floorNumber, kItemTableLevels - 1);
    return PickItemByLevel(item, kind, level, context.element);
}

const int16_t* GetConversionList(int32_t category, int32_t* count)
{
    const bool inRange = category >= 0 && category < kEquipmentCategories;
    // The count is written on both paths, as 0 for a category outside 0-9.
    if (count)
        *count = inRange ? kConversionCounts[category] : 0;
    return inRange ? kConversionLists[category] : nullptr;
}

#pragma once
// A character's type and stat record, the item slot that every item list is made of, and the
// 88-byte character block in which the game packets carry a record (little-endian, field by field).
#include <cstddef>
#include <cstdint>

#include "platform/ByteReader.h"

// One slot of an item list; {-1, 255, 0} is empty.
struct ItemSlot {
    int16_t index = -1;
    uint8_t category = 255;
    uint8_t count = 0;

    bool IsEmpty() const { return index == -1 && category == 255 && count == 0; }
    bool operator==(const ItemSlot&) const = default;
};

inline constexpr size_t kItemSlotBytes = 4;
// Index (little-endian), category, count.
void WriteItemSlot(plat::ByteWriter& writer, const ItemSlot& slot);
ItemSlot ReadItemSlot(plat::ByteReader& reader);

inline constexpr int kStatCount = 16;
// Equipment words: head, body, arm, leg, weapon index, and the word after them.
inline constexpr int kEquipmentWords = 6;
enum EquipmentWord : int { kEquipHead = 0, kEquipBody, kEquipArm, kEquipLeg, kEquipWeapon, kEquipSpare };

struct CharacterRecord {
    // Buffers owned elsewhere: the store's default names or the player's own texts.
    const char* name = nullptr;
    const char* title = nullptr;
    uint32_t unitKind = 0; // 7 for every character: the three player bits
    uint16_t number = 0;
    uint16_t level = 0;
    int16_t exp = 0; // toward the next level, 0..999
    int32_t carriedValue = 0; // kept for the clients, never changed by the host's rules
    float size = 0.0f;
    float collisionRadius = 0.0f;
    uint16_t spareWords[2] = {};
    int16_t maxHp = 0;
    int16_t maxSp = 0;
    int16_t baseStats[kStatCount] = {};
    int16_t effectiveStats[kStatCount] = {};
    int16_t equipmentSums[kStatCount] = {};
    int16_t statModifiers[kStatCount] = {};
    int16_t modifierTimers[kStatCount] = {};
    int16_t equipment[kEquipmentWords] = {};
    float equipmentFloat = 0.0f;
    int16_t weaponClass = 0; // 0..5
    int16_t clientWords[3] = {}; // reported by the client
    int16_t lastWord = 0;
};

inline constexpr size_t kCharacterBlockBytes = 88;

// The block of `record`: the filler bytes are 0 and the limited-growth flag is `limitedGrowth`
// (no record field holds either).
void WriteCharacterBlock(plat::ByteWriter& writer, const CharacterRecord& record, uint8_t limitedGrowth = 0);
// Reads one block into `record` (every carried field; pointers, spare words and the unit rules'
// tables stay) and its limited-growth flag into `limitedGrowth` when given. A short block leaves the
// record unchanged, fails the reader and answers false.
bool ReadCharacterBlock(plat::ByteReader& reader, CharacterRecord& record, uint8_t* limitedGrowth = nullptr);

// A character block reported by a client, made safe before any rule indexes a table with it:
// weapon class 0..5, level 1..99, EXP 0..999, form 0..9, temperament 0..8 and affinity 0..5 are
// clamped into their ranges; an equipment index no table holds becomes -1.
void ClampReportedCharacter(CharacterRecord& record);

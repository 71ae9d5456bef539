#pragma once
// The constant records the game rules read: one per enemy, boss, placed-object type, skill,
// equipment piece and usable item, the growth tables of the characters and the item tables by level.
// The rows are authored in data-src/game and compiled into the program; nothing here changes at run
// time. Per-id live state (in-use flags, factories, model handles) belongs to the code that spawns.
//
// Every look-up checks its bounds: ids reach here from save files, pack lists and clients, so an id
// no table holds gives null (or item 0) and callers skip it.
#include <cstdint>

// Item ids: category in bits 16 and up, index in bits 0-15; with a count, the count sits in bits
// 24-31 and the category in bits 16-23.
inline constexpr int32_t kEquipmentCategories = 10;   // 0-5 weapons, 6 head, 7 body, 8 arm, 9 leg
inline constexpr int32_t kWeaponCategories = 6;
inline constexpr int32_t kFirstUsableCategory = 10;   // 10-14
inline constexpr int32_t kUsableCategories = 5;
inline constexpr int32_t kBossTargetCategory = 99;

constexpr int32_t ItemCategory(uint32_t item) { return static_cast<int32_t>((item >> 16) & 0xFF); }
constexpr int32_t ItemIndex(uint32_t item) { return static_cast<int32_t>(item & 0xFFFF); }
constexpr uint32_t MakeItemId(int32_t category, int32_t index)
{
    return (static_cast<uint32_t>(category) << 16) | (static_cast<uint32_t>(index) & 0xFFFF);
}

inline constexpr int32_t kEnemyRecordCount = 307;
inline constexpr int32_t kBossRecordCount = 52;
inline constexpr int32_t kObjectTypeRowCount = 46;
inline constexpr int32_t kSkillRecordCount = 340;
inline constexpr int32_t kBossAttackRecordCount = 84;   // ids 0-83; only the ones a boss uses exist
inline constexpr int32_t kRecordStatCount = 16;
inline constexpr int32_t kSpecialChanceCount = 5;   // HP leech, SP leech, critical, heavy blow, guard
inline constexpr int32_t kEnemyMotionCount = 13;
inline constexpr int32_t kMotionNameBytes = 30;     // names are at most 29 bytes
inline constexpr int32_t kEnemyLoadKind = 13;

// Unit kinds the records carry.
inline constexpr uint32_t kUnitKindEnemy = 0x20;
inline constexpr uint32_t kUnitKindLinkedEnemy = 0x40;
inline constexpr uint32_t kUnitKindBoss = 0x80;

// Immunity flags of enemy and boss records.
inline constexpr uint16_t kImmunePhysical = 0x01;
inline constexpr uint16_t kImmuneMagic = 0x02;
inline constexpr uint16_t kImmuneElementFirst = 0x04;   // 0x04..0x80 the six elements
inline constexpr uint16_t kImmuneNone = 0x100;

// Skill flags.
inline constexpr uint32_t kSkillPhysical = 0x1;
inline constexpr uint32_t kSkillMagic = 0x2;
inline constexpr uint32_t kSkillElementMask = 0xFC;
inline constexpr uint32_t kSkillSupport = 0x200;
inline constexpr uint32_t kSkillTimedMask = 0x1C00;
inline constexpr uint32_t kSkillKeepsRunning = 0x4000;
inline constexpr uint32_t kSkillHalfSecondary = 0x8000;
inline constexpr uint32_t kSkillBuff = 0x10000;
inline constexpr uint32_t kSkillDebuff = 0x20000;
inline constexpr uint32_t kSkillHeal = 0x40000;

struct SkillRecord {
    const char* name;
    const char* animation;       // effect animation name without "ANM_"; null when none
    int16_t power;
    int16_t secondValue;
    int16_t values[6];           // status modifiers of some skills; party-skill modifiers
    float range;
    float radius;                // 0: a single target
    uint32_t targetKinds;        // UnitKind bits the skill may target
    int32_t spCost;
    uint32_t flags;
    int16_t hits;
    int16_t percent;
    // Not 0: the hit draws no special chances. The tables leave it 0; working copies may set it.
    uint32_t specialsOff = 0;
};

// An enemy's attack entry has the layout of a skill record; its flags are all ones when absent.
inline constexpr uint32_t kAbsentAttackFlags = 0xFFFFFFFFu;
inline bool IsAttackEntryPresent(const SkillRecord& entry) { return entry.flags != kAbsentAttackFlags; }

// How an enemy moves and picks its target.
struct EnemyAiBlock {
    float territoryRadius;   // return home beyond it
    float homeRadius;        // stop returning within it
    float sightRange;
    float keepRange;         // preferred distance to the target; 0 none
    float chaseRange;
    float engageRange;
    int16_t cooldownBase;    // frames between attacks
    float walkSpeed;         // units per frame
    float motionSpeed;       // 1.0 plays animations at their own rate
    int32_t targetMode;      // 0 nearest, 1 weakest, 2 lowest level
};

// Slots 0, 1, 4 and 5 are attack entries; 2 and 3 skill ids (0 none).
struct EnemyAttackBlock {
    SkillRecord entry0;
    SkillRecord entry1;
    int32_t skill2;
    int32_t skill3;
    SkillRecord entry4;
    SkillRecord entry5;
};

// What enemy and boss records share.
struct CombatRecord {
    const char* displayName;
    const char* modelCode;         // e.g. "e1x1"
    uint32_t unitKind;
    int16_t id;
    int16_t level;
    int16_t linkedEnemyId;         // kind 0x40 only; 0 elsewhere
    float collisionHeight;         // a collider takes half of it
    float collisionRadius;
    int16_t maxHp;
    int16_t maxSp;
    int16_t stats[kRecordStatCount];
    int16_t chances[kSpecialChanceCount];
    int16_t staggerMax;            // negative: never staggers
    int16_t physicalStaggerDefence;
    int16_t magicStaggerDefence;
    uint32_t drops[3];
    uint16_t immunity;
};

struct EnemyRecord : CombatRecord {
    uint32_t groupSize;                              // 1, 3 or 4: the size class
    const char* motionNames[kEnemyMotionCount];      // "" where the enemy lacks the motion
    uint32_t loadKind;                               // 13
    EnemyAiBlock ai;
    EnemyAttackBlock attacks;
};

struct BossRecord : CombatRecord {
};

// A placed-object type: what the spawning and touch rules select by.
struct ObjectTypeRow {
    const char* displayName;
    const char* key;               // e.g. "ITEM_T_BOX"
    uint32_t unitKind;
    int16_t index;
    float collisionHeight;
    float collisionRadius;
    int32_t spawnCount;
    const char* effectCode;        // "" for most types
    int32_t loadKind;              // 12, or 15 for the flag
    const char* modelFile;
};

inline constexpr int32_t kEquipmentGrantedSkills = 7;

struct EquipmentRecord {
    const char* name;
    int16_t stats[kRecordStatCount];
    int16_t chances[kSpecialChanceCount];
    uint32_t code;                 // letter in the top byte, then three digit characters
    int16_t firstValue;
    // Granted skill ids, -1 none. Some readers take six from the second on; the first is the
    // second word of the pair before them.
    int16_t skills[kEquipmentGrantedSkills];
    int32_t price;
    const char* levelText;         // "Ｌｖ" and full-width digits, code page 932
};

struct UsableItemRecord {
    const char* name;
    uint32_t code;
    int16_t effectId;              // skill or effect id, -1 none
    int16_t value;
    int16_t price;
    int16_t extra;
    const char* description;
};

// One row of per-level gains: HP, SP, stats 0-7, stats 14 and 15.
struct GrowthRow {
    int16_t hp;
    int16_t sp;
    int16_t stats[10];
};

// The four-character item code as the records hold it.
constexpr uint32_t MakeItemCode(char letter, int32_t number)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(letter)) << 24) |
           (static_cast<uint32_t>('0' + number / 100 % 10) << 16) | (static_cast<uint32_t>('0' + number / 10 % 10) << 8) |
           static_cast<uint32_t>('0' + number % 10);
}

const EnemyRecord* GetEnemyRecord(int32_t id);
const BossRecord* GetBossRecord(int32_t index);
const ObjectTypeRow* GetObjectTypeRow(int32_t type);
const SkillRecord* GetSkillRecord(int32_t id);
// A boss attack has the layout of a skill record; null for an id no boss uses.
const SkillRecord* GetBossAttackRecord(int32_t id);
const EquipmentRecord* GetEquipmentRecord(int32_t category, int32_t index);
const EquipmentRecord* GetEquipmentRecordById(uint32_t item);
const EquipmentRecord* GetWeaponRecord(int32_t weaponCategory, int32_t index);
const UsableItemRecord* GetUsableItemRecord(uint32_t item);
// Records in a category (0-14); 0 for any other.
int32_t GetItemRecordCount(int32_t category);

// The required level of a level text: the full-width digits after the four-byte prefix, up to the
// first byte pair that is no full-width digit; 0 for null or a text without digits.
int32_t ParseLevelText(const char* text);

// Growth tables. Form table: 60 values, [weapon category * 10 + form]; rows by index, null outside.
inline constexpr int32_t kFormTableSize = 60;
inline constexpr int32_t kGrowthRowCount = 12;
inline constexpr int32_t kTemperamentRowCount = 5;
inline constexpr int32_t kAffinityRowCount = 6;
const int16_t* GetFormTable();
const GrowthRow* GetGrowthRow(int32_t row);
const GrowthRow* GetTemperamentRow(int32_t row);
const int16_t* GetAffinityRow(int32_t row);   // six values: the gains of stats 8 to 13

// Item tables by level: kinds 0-6; kinds 2 and 5 have one table, the others one per world element
// (0-5). Kinds 0-2 are authored; 3-6 come from the pack's item lists loaded at start-up.
inline constexpr int32_t kItemTableKinds = 7;
inline constexpr int32_t kItemTableLevels = 650;
inline constexpr int32_t kWorldElements = 6;
const uint32_t* GetLevelItemTable(int32_t kind, int32_t element);
// A non-negative item comes back unchanged; otherwise the table's entry at the level clamped to
// 0..649. A kind outside 0-6 or an element outside 0-5 gives 0.
int32_t PickItemByLevel(int32_t item, int32_t kind, int32_t level, int32_t element);

// What the area pick reads from the open area.
struct AreaItemContext {
    int32_t definitionItemLevel = 255;   // 255: none
    int32_t levelValue = 1;              // the world's level value, 1-32
    int32_t offset2 = 0;                 // the world's second offset, -9..10
    float levelFactor = 0.0f;
    int32_t floorNumber = 0;
    int32_t element = 0;
};
// PickItemByLevel at the area's item level plus 1 + rand() mod 5 + the floor, at most 649.
int32_t PickItemForAreaContext(int32_t item, int32_t kind, const AreaItemContext& context);
// The same with the context of the open area (the area controller and the area mode controller).
int32_t PickItemForArea(int32_t item, int32_t kind);

// Item indices per equipment category (0-9) ordered by level: 74 entries for category 2, 56 for the
// others. Null outside.
const int16_t* GetConversionList(int32_t category, int32_t* count);

// The built-in characters 0-20 a new store starts from; 17 carries every cap. Size 160, collision
// radius 45, no armour (-1) and the weapon of index 0 in every row.
inline constexpr int32_t kDefaultCharacterCount = 21;
struct DefaultCharacterRow {
    const char* name;
    const char* title;                 // null where a character has none
    int16_t level;
    int32_t carriedValue;              // kept for the clients
    int16_t maxHp;
    int16_t maxSp;
    int16_t stats[kRecordStatCount];
    int16_t weaponClass;
    float equipmentFloat;
};
const DefaultCharacterRow* GetDefaultCharacterRow(int32_t number);

// Makes the area code read these tables: the item tables by level and the enemies' size classes.
void InstallGameRecordLookups();

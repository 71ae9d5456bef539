#pragma once
// The store of the game-progress data of an open area: 21 character records with their item pages
// and skill lists, the storage list, key-item counts, spawn masks, defeat counters, remembered keys,
// the character gauges and the play time. Characters 0..17 live in the store, 18..20 in an
// extension block of their own; every accessor takes the character number and picks the place.
// Items, equipment and skills follow the rules below; experience and levels are the combat rules'.
#include <array>
#include <cstdint>
#include <memory>

#include "game/players/CharacterRecord.h"

inline constexpr int kCharacterCount = 21;
inline constexpr int kInnerCharacterCount = 18;
inline constexpr int kExtensionCharacterCount = kCharacterCount - kInnerCharacterCount;
inline constexpr int kItemPageSlots = 40;
inline constexpr int kStorageSlots = 99;
inline constexpr int kSkillListSize = 20;

using ItemPage = std::array<ItemSlot, kItemPageSlots>;
using SkillList = std::array<int16_t, kSkillListSize>; // ascending ids, -1 entries at the end

// The records of characters 18..20 and what belongs to them.
struct CharacterStoreExtension {
    ItemPage itemPages[kExtensionCharacterCount];
    SkillList skillLists[kExtensionCharacterCount];
    uint8_t characterBytes[kExtensionCharacterCount] = {};
    int32_t wordsA[kExtensionCharacterCount] = {};
    int32_t wordsB[kExtensionCharacterCount] = {};
    CharacterRecord characters[kExtensionCharacterCount];
    uint8_t sessionBlock[256] = {}; // cleared by every Init
};

class CCharacterStore {
public:
    // Makes the extension (reachable through g_pCharacterStoreExtension), zeroes the store and runs
    // Init(false). The game flow then sets g_pCharacterStore, runs Init(true) and LoadDefaults.
    CCharacterStore();
    ~CCharacterStore();
    CCharacterStore(const CCharacterStore&) = delete;
    CCharacterStore& operator=(const CCharacterStore&) = delete;

    // The initial values of every table; without keepFlags also the words set only at construction.
    void Init(bool keepFlags);
    // The built-in default of every character, its name and title in buffers of the program, then
    // the default flag bits.
    void LoadDefaults();
    // Frees the extension; characters 18..20 are refused from then on.
    void FreeExtension();
    bool HasExtension() const { return m_extension != nullptr; }

    // Characters 0..20; any other number, or 18..20 without the extension, gives null or false.
    CharacterRecord* GetCharacterRecord(int n);
    ItemSlot* GetItemPage(int n);
    int16_t* GetSkillList(int n);
    bool SetCharacterByte(int n, uint8_t v);
    bool SetCharacterWordA(int n, int32_t v);
    bool SetCharacterWordB(int n, int32_t v);
    bool GetCharacterByte(int n, uint8_t& v) const;
    bool GetCharacterWordA(int n, int32_t& v) const;
    bool GetCharacterWordB(int n, int32_t& v) const;

    // Empties the item page and sets the skill list to -1 (a player left).
    bool ClearSlotItems(int n);
    // Empties the page and fills it from `count` slots in order; more than 40 is refused and leaves
    // the page as it was.
    bool FillItemPage(int n, const ItemSlot* items, int count);

    // Adds `count` of an item to character n: character 0's key items (category 14) are counted
    // apart; everything else joins or fills a slot of the page, which is then put in the category
    // order. False for a character, category or index no table holds (the page stays as it was).
    bool AddItem(int n, int category, int index, int count);
    // Takes `count` of an item away; more than a slot holds empties it. The page is not re-sorted.
    bool RemoveItem(int n, int category, int index, int count);
    // Puts item `index` of `category` into its equipment slot (-1 keeps the current item) and brings
    // the skill list in line with what the equipment grants.
    bool Equip(int n, int category, int index);
    // Adds a skill id to an ascending list of kSkillListSize ids: 2..5 are one skill (2), a present
    // id changes nothing, ids outside 0..339 fall off the end.
    static void AddSkill(int16_t* list, int id);

    // One bit of the current field's spawn mask: set while that spawn point is available. Fields
    // 1..160 and bits below 192 only; any other answers false / changes nothing.
    bool IsSpawnAvailable(int bit);
    void MarkSpawnUsed(int bit);
    // The ring of remembered values, each tagged with the last town number in its top three bits.
    bool IsRemembered(uint32_t value, int* position = nullptr) const;
    void Remember(uint32_t value);
    // The first of the 32 keys equal to the four bytes.
    bool FindKey(int8_t b0, int8_t b1, int8_t b2, int8_t b3, int* position = nullptr) const;
    // Key `position` (0..31) becomes the four bytes; another position is refused. The keys are the
    // room records {area number, dungeon index, floor, room} that close a room with a blocker.
    bool SetKey(int position, int8_t b0, int8_t b1, int8_t b2, int8_t b3);
    // Whether that room stands in the keys. Only values 0..127 can stand there, so any other never
    // matches (a -1 would find the empty keys).
    bool HasRoomRecord(int32_t areaNumber, int32_t dungeon, int32_t floor, int32_t room) const;
    // Not 0: the town models come from the second list. 0 after every Init; no rule changes it.
    uint8_t AlternativeTownByte() const { return m_alternativeTown; }
    // An enemy of that id was defeated: the area's defeat score and the enemy's count (up to 99).
    void RecordEnemyDefeat(int enemyId);
    // Where that kind of enemy was last defeated: the town number, then the three word ids of the
    // world. An id outside the records is refused; an unwritten place is all zero.
    bool SetDefeatPlace(int enemyId, const std::array<int16_t, 4>& place);
    std::array<int16_t, 4> DefeatPlace(int enemyId) const;
    // The gauge of party slot 0..2 grows by a weight picked by `step` (-5..10) times `factor`, up to
    // 100.
    void RaiseCharacterGauge(int slot, int step, float factor);
    // The loot level the character's client sent with its last item taking that found a source;
    // 0 until then and after every Init. Characters 0..20; any other number is refused (false, 0).
    bool SetLootLevel(int n, int32_t level);
    int32_t LootLevel(int n) const;

    ItemSlot* Storage() { return m_storage.data(); }
    // One slot of the storage list, 0..98; others are refused.
    bool GetStorageSlot(int index, ItemSlot& slot) const;
    bool SetStorageSlot(int index, const ItemSlot& slot);

    uint8_t* KeyItemCounts() { return m_keyItemCounts.data(); }
    uint32_t* SpawnMask(int field); // fields 1..160, six words each; else null
    int32_t* FlagWords() { return m_flagWords.data(); }
    int16_t* CharacterGauges() { return m_characterGauges.data(); }
    uint8_t* DefeatCounts() { return m_defeatCounts.data(); }
    int16_t* TouchCounters() { return m_touchCounters.data(); }
    uint32_t* RememberedKeys() { return m_rememberedKeys.data(); }
    int16_t& RingPosition() { return m_ringPosition; }
    int32_t& PlayTime() { return m_playTime; }
    char* NameBuffer0() { return m_nameBuffer0; }

    static constexpr int kSpawnFields = 160;
    static constexpr int kSpawnMaskWords = 6;
    static constexpr int kFlagWordCount = 15;
    static constexpr int kRememberedKeyCount = 100;
    static constexpr int kDefeatIds = 318;
    static constexpr int kDefeatPlaces = 316;
    static constexpr int kTouchCounterCount = 26;
    static constexpr int kKeyItemCount = 320;
    static constexpr int kKeyListSize = 32;

private:
    void ResetTables();

    std::unique_ptr<CharacterStoreExtension> m_extension;

    char m_nameBuffer0[24] = {};
    char m_text[24] = {};
    ItemPage m_itemPages[kInnerCharacterCount];
    std::array<ItemSlot, kStorageSlots> m_storage;
    std::array<uint8_t, kKeyItemCount> m_keyItemCounts {};
    SkillList m_skillLists[kInnerCharacterCount];
    uint8_t m_characterBytes[kInnerCharacterCount] = {};
    int32_t m_wordsAfterBytes[2] = {};
    int32_t m_wordsPair[2] = {};
    int16_t m_wordOne = 0;
    int32_t m_fiveWords[5] = {};
    std::array<uint8_t, 512> m_byteTable {};
    std::array<int16_t, 512> m_shortTable {};
    std::array<uint8_t, 128> m_smallBlock {};
    std::array<uint8_t, 6144> m_largeBlock {};
    std::array<std::array<uint32_t, kSpawnMaskWords>, kSpawnFields> m_spawnMasks {};
    int32_t m_gridTables[2][5][5] = {};
    std::array<int32_t, 100> m_hundredTable {};
    std::array<int32_t, kFlagWordCount> m_flagWords {};
    std::array<int32_t, 160> m_fieldTable {};
    std::array<int32_t, 512> m_wordTable {};
    std::array<int32_t, 20> m_twentyTable {};
    std::array<std::array<uint8_t, 4>, kKeyListSize> m_keyList {};
    uint8_t m_alternativeTown = 0;
    std::array<int32_t, 32> m_keyTable {};
    std::array<uint32_t, kRememberedKeyCount> m_rememberedKeys {};
    int16_t m_ringPosition = 0;
    std::array<int16_t, 3> m_characterGauges {};
    std::array<int32_t, kCharacterCount> m_lootLevels {};
    uint8_t m_fourBytes[4] = {};
    uint8_t m_byteFF = 255;
    uint8_t m_eightKeys[8][4] = {};
    uint8_t m_byteBeforeWords = 0;
    int16_t m_sixWords[6] = {};
    std::array<uint8_t, kDefeatIds> m_defeatCounts {};
    std::array<std::array<int16_t, 4>, kDefeatPlaces> m_defeatPlaces {};
    int32_t m_characterWordsA[kInnerCharacterCount] = {};
    int32_t m_characterWordsB[kInnerCharacterCount] = {};
    std::array<int16_t, kTouchCounterCount> m_touchCounters {};
    int32_t m_tailWords[4] = {};
    int16_t m_tailShort = 0;
    CharacterRecord m_characters[kInnerCharacterCount];
    int32_t m_playTime = 0;
    int16_t m_constructionWords[2] = {};
    uint8_t m_endBytes[9] = {};
};

// The store of the open area and its extension block; set and cleared by the game flow.
inline CCharacterStore* g_pCharacterStore = nullptr;
inline CharacterStoreExtension* g_pCharacterStoreExtension = nullptr;

// The game flow's deletion frees the extension of the current store.
void FreeCharacterStoreExtension();

// The item id of a four-character item code (letter in the top byte): (category << 16) | position
// in its table; 0 for a letter no category has; (category << 16) | the low 24 bits of the code when
// the table does not hold it.
uint32_t ItemIdFromCode(uint32_t code);
// Records in an item category, 320 for the key items (category 14) of character 0's counts.
inline constexpr int kItemCategoryCount = 15;
inline constexpr int kKeyItemCategory = 14;

// The built-in default record of character n (0..20) with its name and title texts.
struct DefaultCharacter {
    CharacterRecord record;
    const char* name;
    const char* title;
};
DefaultCharacter GetDefaultCharacter(int n);

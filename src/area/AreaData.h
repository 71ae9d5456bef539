#pragma once
// The area record: for now the parts that worlds are generated from (the word lists and the level
// per field type) and the worlds themselves. Identity, statistics, rankings, visitor data and the
// save files join it with the area save code.
#include <cstdint>
#include <vector>

#include "area/AreaWord.h"
#include "area/WorldSettings.h"

class CDungeonLayout;
class CWorldData;

constexpr int32_t kFieldTypeCount = 12;

class CAreaData {
public:
    CAreaData() = default;
    virtual ~CAreaData();
    CAreaData(const CAreaData&) = delete;
    CAreaData& operator=(const CAreaData&) = delete;

    // A new record: the built-in words, every level 1, no experience, no worlds.
    void Reset();
    // Frees every word and every world (with its layouts).
    void Clear();

    CWorldData* AddWorld(int32_t id1, int32_t id2, int32_t id3);
    CWorldData* FindWorld(int32_t id1, int32_t id2, int32_t id3, int32_t* index = nullptr) const;
    bool HasWorld(int32_t id1, int32_t id2, int32_t id3) const { return FindWorld(id1, id2, id3) != nullptr; }
    void DeleteWorld(CWorldData* world);
    // The world that owns the dungeon as its first or second dungeon; false when none does.
    bool FindWorldByDungeon(const CDungeonLayout* dungeon, int32_t* index) const;

    // The enemy level index for a world: (level * 20 - 20) * (typeLevel * 0.01010101) + offset 1 +
    // extra + 10 as a single-precision float, kept within 0-647; the three ids are the entries from
    // that index on in the table of `tableKind`.
    static int32_t GetEnemyLevelIndex(int32_t ids[3], uint8_t typeLevel, const WorldSettings& settings,
                                      int32_t tableKind, uint8_t extra, int32_t loaded);
    int32_t GetEnemyIdsForWorld(int32_t ids[3], const WorldSettings& settings, int32_t tableKind, uint8_t extra,
                                int32_t loaded) const;

    // Chooses the item table of a category (a category above 6 counts as 3; 2 and 5 are single
    // tables, the others follow the table kind) and returns the item level index,
    // trunc((typeLevel * 0.01010101) * (level * 20 - 20) + offset 2 + extra + 10) + 4 within 0-649.
    // The table is null while the game has not installed its item tables.
    static int32_t GetItemTable(const uint32_t** table, int32_t itemCategory, uint8_t typeLevel,
                                const WorldSettings& settings, int32_t tableKind, uint8_t extra);

    // The level of a field type 0-11; 1 for any other type.
    uint8_t LevelOf(int32_t fieldType) const;

    CAreaWordData& Words() { return m_words; }
    const CAreaWordData& Words() const { return m_words; }
    const std::vector<CWorldData*>& Worlds() const { return m_worlds; }
    uint8_t level[kFieldTypeCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t experience[kFieldTypeCount] = {};

private:
    CAreaWordData m_words;
    std::vector<CWorldData*> m_worlds;
};

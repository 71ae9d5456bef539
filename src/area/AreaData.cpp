#include "area/AreaData.h"

#include <algorithm>

#include "area/ItemLevelTables.h"
#include "area/StaticTables.h"
#include "area/WorldData.h"

CAreaData::~CAreaData() { Clear(); }

void CAreaData::Reset()
{
    m_words.ResetToBuiltIn();
    std::fill(std::begin(level), std::end(level), uint8_t{1});
    std::fill(std::begin(experience), std::end(experience), 0u);
}

void CAreaData::Clear()
{
    m_words.Clear();
    for (CWorldData* w : m_worlds) {
        w->Release();
        delete w;
    }
    m_worlds.clear();
}

CWorldData* CAreaData::AddWorld(int32_t id1, int32_t id2, int32_t id3)
{
    auto* world = new CWorldData(this);
    world->Generate(id1, id2, id3);
    m_worlds.push_back(world);
    return world;
}

CWorldData* CAreaData::FindWorld(int32_t id1, int32_t id2, int32_t id3, int32_t* index) const
{
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        CWorldData* w = m_worlds[i];
        if (w->Id1() == id1 && w->Id2() == id2 && w->Id3() == id3) {
            if (index)
                *index = static_cast<int32_t>(i);
            return w;
        }
    }
    return nullptr;
}

void CAreaData::DeleteWorld(CWorldData* world)
{
    auto it = std::find(m_worlds.begin(), m_worlds.end(), world);
    if (it == m_worlds.end())
        return;
    m_worlds.erase(it);
    world->Release();
    delete world;
}

bool CAreaData::FindWorldByDungeon(const CDungeonLayout* dungeon, int32_t* index) const
{
    for (size_t i = 0; i < m_worlds.size(); ++i) {
        if (dungeon && (m_worlds[i]->Dungeon1() == dungeon || m_worlds[i]->Dungeon2() == dungeon)) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

uint8_t CAreaData::LevelOf(int32_t fieldType) const
{
    return fieldType >= 0 && fieldType < kFieldTypeCount ? level[fieldType] : uint8_t{1};
}

int32_t CAreaData::GetEnemyLevelIndex(int32_t ids[3], uint8_t typeLevel, const WorldSettings& settings,
                                      int32_t tableKind, uint8_t extra, int32_t loaded)
{
    const double x = (static_cast<double>(settings.level) * 20.0 - 20.0) * (static_cast<double>(typeLevel) * 0.01010101) +
                     static_cast<double>(settings.offset1) + static_cast<double>(extra) + 10.0;
    float value = static_cast<float>(x);
    if (value > 647.0f)
        value = 647.0f;
    // Overrides read from a file can push the index below the table; it starts at the first entry.
    if (value < 0.0f)
        value = 0.0f;
    const int32_t index = static_cast<int32_t>(value);
    const int32_t* table = GetEnemyLevelTable(tableKind, loaded);
    for (int32_t k = 0; k < 3; ++k)
        ids[k] = table ? table[index + k] : 0;
    return index;
}

int32_t CAreaData::GetEnemyIdsForWorld(int32_t ids[3], const WorldSettings& settings, int32_t tableKind, uint8_t extra,
                                       int32_t loaded) const
{
    return GetEnemyLevelIndex(ids, LevelOf(settings.fieldType), settings, tableKind, extra, loaded);
}

int32_t CAreaData::GetItemTable(const uint32_t** table, int32_t itemCategory, uint8_t typeLevel,
                                const WorldSettings& settings, int32_t tableKind, uint8_t extra)
{
    if (itemCategory < 0 || itemCategory > 6)
        itemCategory = 3;
    const bool single = itemCategory == 2 || itemCategory == 5;
    if (table)
        *table = GetItemLevelTable(itemCategory, single ? 0 : tableKind);
    const double x = (static_cast<double>(typeLevel) * 0.01010101) * (static_cast<double>(settings.level) * 20.0 - 20.0) +
                     static_cast<double>(settings.offset2) + static_cast<double>(extra) + 10.0;
    // Overrides read from a file can push the index out of the table either way; it stays inside.
    if (x >= 645.0)
        return 649;
    if (x <= -4.0)
        return 0;
    return static_cast<int32_t>(x) + 4;
}

#pragma once
// A world of an area: named by three word ids, one from each word list, and generated from them: the
// ids give a seed, the seed drives the world's own generator, the generator draws the settings and
// the words' overrides are laid over them. The field and the dungeons follow from the same state, so
// a world is the same wherever it is generated.
#include <cstdint>
#include <memory>

#include "area/ByteStream.h"
#include "area/DungeonWorld.h"
#include "area/WorldSettings.h"
#include "area/WorldSource.h"

class CCheckedFile;
class CDungeonLayout;
class CFieldLayout;

// Floors and room budget of a dungeon, by the settings' size.
struct WorldSizeRow {
    int32_t floors;
    int32_t roomBudget;
};
// Rows 0-20 of the dungeon size table (up to 10 floors); any other size takes row 1, as the area
// controller turns an out-of-range size into 1.
WorldSizeRow GetWorldSizeRow(int32_t size);

// The enemy table of a world with these settings.
int32_t EnemyTableKindFor(const WorldSettings& settings);

// The sub-kind that a field type allows for a drawn or overridden value.
int32_t FixSubKind(int32_t fieldType, int32_t value);

class CWorldData : public IDungeonWorld {
public:
    // The source gives the words and the level when the world is generated; it may be null (no
    // overrides, level 1) and must outlive the world's calls to Generate.
    explicit CWorldData(const IWorldSource* source);
    // The field and the dungeons go with the world.
    ~CWorldData() override;
    CWorldData(const CWorldData&) = delete;
    CWorldData& operator=(const CWorldData&) = delete;

    void Generate(int32_t id1, int32_t id2, int32_t id3);
    uint32_t Random(uint32_t n) override;
    void SetDungeonKind();
    void Release();

    int32_t Write(ByteWriter& out) const;
    // 0 when the block is cut short, names no field type, or a part fails to read.
    int32_t Read(ByteReader& in);
    // The same block in a checked file, at its position.
    int32_t Write(CCheckedFile& file) const;
    int32_t Read(CCheckedFile& file);

    void SetEventFlag(uint32_t value);
    int32_t GetTableKind() const override;
    void GetEnemyIds(int32_t ids[3], int32_t extra, int32_t loaded) const override;
    // The item table of a category for this world and its item level index.
    int32_t GetItemTable(const uint32_t** table, int32_t itemCategory, int32_t extra) const override;
    bool IsPlayable() const;

    // Field, then the dungeons (when present).
    void FeedContentDigest(IDigestSink& sink) const;
    void FeedFullDigest(IDigestSink& sink) const;
    // The content digest is stored after a read and compared to tell whether the editor changed the
    // world; the full digest (with the field message) is stamped when an area starts.
    void StoreContentDigest();
    bool IsContentChanged() const;
    void StampFullDigest();
    bool VerifyFullDigest() const;

    int32_t Id1() const override { return m_id1; }
    int32_t Id2() const { return m_id2; }
    int32_t Id3() const { return m_id3; }
    const WorldSettings& Settings() const { return m_settings; }
    WorldSettings& Settings() { return m_settings; }
    uint8_t Level() const { return m_level; }
    uint32_t Seed() const { return m_seed; }
    uint32_t GeneratorState() const { return m_state; }
    void SetGeneratorState(uint32_t state) { m_state = state; }
    uint32_t DungeonSeed1() const { return m_dungeonSeed1; }
    uint32_t DungeonSeed2() const { return m_dungeonSeed2; }
    int32_t DungeonKind1() const { return m_dungeonKind1; }
    int32_t DungeonKind2() const { return m_dungeonKind2; }
    int32_t FloorCount() const { return m_floorCount; }
    int32_t RoomBudget() const { return m_roomBudget; }
    uint32_t EventFlag() const { return m_eventFlag; }
    const uint8_t* EventBlock() const { return m_eventBlock; }
    uint8_t* EventBlock() { return m_eventBlock; }
    CFieldLayout* Field() const { return m_field.get(); }
    CDungeonLayout* Dungeon1() const { return m_dungeon1.get(); }
    CDungeonLayout* Dungeon2() const { return m_dungeon2.get(); }

private:
    void BuildDungeons();
    std::unique_ptr<CDungeonLayout> BuildDungeon(int32_t floors, int32_t kind, uint32_t seed);

    int32_t m_id1 = 0, m_id2 = 0, m_id3 = 0;
    WorldSettings m_settings;
    uint8_t m_level = 0;
    uint8_t m_eventBlock[32] = {};
    uint32_t m_eventFlag = 0;
    std::unique_ptr<CFieldLayout> m_field;
    std::unique_ptr<CDungeonLayout> m_dungeon1;
    std::unique_ptr<CDungeonLayout> m_dungeon2;
    int32_t m_dungeonKind1 = 0, m_dungeonKind2 = 0;
    int32_t m_floorCount = 0;
    int32_t m_roomBudget = 0;
    const IWorldSource* m_source;
    uint32_t m_seed = 0;
    uint32_t m_state = 0;
    uint32_t m_dungeonSeed1 = 0, m_dungeonSeed2 = 0;
    uint8_t m_contentDigest[16] = {};
    uint8_t m_fullDigest[16] = {};
};

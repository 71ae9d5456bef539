/*
 * Builds and stores one world. Generate turns the three word ids into a seed, draws the settings,
 * and lays the found words' overrides over them. It then builds the field (except for a labyrinth)
 * and the dungeons, each layout being given this world. The generator state m_state is left by the
 * settings draws for the field, and it is set to each dungeon's own seed, drawn up front, just
 * before that dungeon is built. Write and Read carry the ids, settings, seed, event data and
 * whichever parts exist. Read rebuilds the parts from the block instead of regenerating them, then
 * stores the content digest that IsContentChanged compares against.
 */
#include "area/WorldData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "area/AreaDefinition.h"
#include "area/AreaWord.h"
#include "area/CheckedBlock.h"
#include "area/DungeonLayout.h"
#include "area/FieldLayout.h"
#include "area/WorldLevels.h"
#include "area/WorldRandom.h"

WorldSizeRow GetWorldSizeRow(int32_t size)
{
    // The generator and the editor's size list read one table.
    const DungeonScaleRow& row = GetDungeonScaleRow(size);
    return {row.floors, row.roomBudget};
}

// The first group allows sub-kinds 0-3, and volcano and glacier additionally map 8 to 4 and 9 to
// 5. The desert group allows 0-7. Other out-of-range values become 0, and unlisted types pass the
// value through. For example, glacier with 9 gives 5, and with 6 gives 0.
int32_t FixSubKind(int32_t t, int32_t v)
{
    switch (t) {
    case kFieldGrassland: case kFieldRuins: case kFieldForest: case kFieldMarsh: case kFieldLabyrinth:
    case kFieldFloatingIsland:
        return v <= 3 ? v : 0;
    case kFieldVolcano: case kFieldGlacier:
        if (v == 8)
            return 4;
        if (v == 9)
            return 5;
        return v <= 3 ? v : 0;
    case kFieldDesert: case kFieldCanyon: case kFieldCoast: case kFieldWasteland:
        return v <= 7 ? v : 0;
    default:
        return v;
    }
}

CWorldData::CWorldData(const IWorldSource* source) : m_source(source) {}

CWorldData::~CWorldData() { Release(); }

uint32_t CWorldData::Random(uint32_t n) { return StepRandom109(m_state, n); }

void CWorldData::SetDungeonKind()
{
    // Only the listed types set a kind here. Generate zeroes both kinds first, so unlisted types
    // keep 0 and only a labyrinth gets a second kind.
    switch (m_settings.fieldType) {
    case kFieldGrassland: case kFieldCoast: m_dungeonKind1 = 2; break;
    case kFieldRuins: case kFieldVolcano: case kFieldGlacier: m_dungeonKind1 = 1; break;
    case kFieldForest: case kFieldMarsh: case kFieldCanyon: m_dungeonKind1 = 3; break;
    case kFieldLabyrinth:
        m_dungeonKind1 = 8;
        m_dungeonKind2 = 2;
        break;
    case kFieldFloatingIsland: m_dungeonKind1 = 10; break;
    case kFieldDesert: case kFieldWasteland: m_dungeonKind1 = 0; break;
    default: break;
    }
}

void CWorldData::Release()
{
    m_field.reset();
    m_dungeon1.reset();
    m_dungeon2.reset();
}

void CWorldData::Generate(int32_t id1, int32_t id2, int32_t id3)
{
    Release();
    m_id1 = id1;
    m_id2 = id2;
    m_id3 = id3;
    const AreaWord* words[3] = {nullptr, nullptr, nullptr};
    if (m_source) {
        words[0] = m_source->FindWorldWord(0, id1);
        words[1] = m_source->FindWorldWord(1, id2);
        words[2] = m_source->FindWorldWord(2, id3);
    }

    // Unsigned arithmetic, so the seed wraps modulo 2^32; ids 1, 2, 3 give 1002003.
    m_seed = static_cast<uint32_t>(id3) + 1000u * static_cast<uint32_t>(id2) + 1000000u * static_cast<uint32_t>(id1);
    m_state = m_seed;
    // These draws happen in a fixed order: one discarded, the two dungeon seeds, one more
    // discarded, then the settings. Adding, removing or reordering any draw changes every world
    // generated from the same ids.
    Random(0xFFFFFFFEu);
    m_dungeonSeed1 = Random(0xFFFFFFFEu);
    m_dungeonSeed2 = Random(0xFFFFFFFEu);
    Random(0xFFFFFFFEu);

    // A word the lists do not hold overrides nothing.
    std::vector<const AreaWord*> sorted;
    for (const AreaWord* w : words)
        if (w)
            sorted.push_back(w);
    // stable_sort keeps list order 0, 1, 2 among words with equal sortValue, so the merge order,
    // and with it the result, is fixed.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AreaWord* a, const AreaWord* b) { return a->sortValue < b->sortValue; });

    WorldSettings s;
    s.fieldType = static_cast<int32_t>(Random(kFieldTypeCount));
    s.subKind = FixSubKind(s.fieldType, static_cast<int32_t>(Random(10)));
    s.size = static_cast<int32_t>(Random(10)) + 1;
    s.hills = static_cast<int32_t>(Random(3));
    s.density = static_cast<int32_t>(Random(3));
    s.level = static_cast<int32_t>(Random(32)) + 1;
    s.offset1 = static_cast<int32_t>(Random(20)) - 9;
    s.offset2 = static_cast<int32_t>(Random(20)) - 9;
    s.spawnClass = static_cast<int32_t>(Random(3));

    if (!sorted.empty()) {
        // The attributes of the word with the lowest sortValue start the merge, and each later
        // word is merged into them. The merged set is then laid over the drawn settings in one
        // step.
        WorldSettings merged = sorted[0]->Attributes();
        for (size_t i = 1; i < sorted.size(); ++i)
            MergeWordAttributes(merged, sorted[i]->Attributes());
        // Overrides that would index a table out of range keep the drawn value.
        if (merged.fieldType != kKeepValue && !IsFieldType(merged.fieldType))
            merged.fieldType = kKeepValue;
        if (merged.level != kKeepValue && (merged.level < 1 || merged.level > 32))
            merged.level = kKeepValue;
        MergeWordAttributes(s, merged);
    }
    // This runs again because an override may change the field type or the sub-kind. For example,
    // a drawn desert sub-kind 6 under a volcano override becomes 0.
    s.subKind = FixSubKind(s.fieldType, s.subKind);
    m_settings = s;

    // This level comes from the source by field type, or is 1 without a source; it is separate
    // from settings.level.
    m_level = m_source ? m_source->LevelOf(s.fieldType) : uint8_t{1};
    m_dungeonKind1 = 0;
    m_dungeonKind2 = 0;
    SetDungeonKind();
    const WorldSizeRow row = GetWorldSizeRow(s.size);
    m_floorCount = row.floors;
    m_roomBudget = row.roomBudget;

    if (s.fieldType != kFieldLabyrinth) {
        m_field = std::make_unique<CFieldLayout>(this);
        m_field->Generate();
    }
    BuildDungeons();
    // A new world starts with event flag 0, which also zeroes the event block.
    SetEventFlag(0);
}

std::unique_ptr<CDungeonLayout> CWorldData::BuildDungeon(int32_t floors, int32_t kind, uint32_t seed)
{
    // Kind, floor count and room budget are set before m_state takes the seed and Build runs, so
    // earlier draws cannot affect the layout.
    auto layout = std::make_unique<CDungeonLayout>(this);
    layout->SetKind(kind);
    layout->SetFloorCount(static_cast<uint8_t>(floors));
    layout->SetRoomBudget(static_cast<uint8_t>(m_roomBudget));
    m_state = seed;
    layout->Build();
    return layout;
}

void CWorldData::BuildDungeons()
{
    // Each dungeon is drawn from its own seed: a labyrinth has a one-floor dungeon from the first
    // seed and a second dungeon from the second; every other field type one dungeon from the first.
    if (m_settings.fieldType == kFieldLabyrinth) {
        m_dungeon1 = BuildDungeon(1, m_dungeonKind1, m_dungeonSeed1);
        m_dungeon2 = BuildDungeon(m_floorCount, m_dungeonKind2, m_dungeonSeed2);
    } else {
        m_dungeon1 = BuildDungeon(m_floorCount, m_dungeonKind1, m_dungeonSeed1);
    }
}

void CWorldData::SetEventFlag(uint32_t value)
{
    m_eventFlag = value;
    if (value == 0)
        std::memset(m_eventBlock, 0, sizeof m_eventBlock);
}

int32_t CWorldData::GetTableKind() const
{
    return EnemyTableKindFor(m_settings);
}

int32_t EnemyTableKindFor(const WorldSettings& settings)
{
    const int32_t s = settings.subKind;
    switch (settings.fieldType) {
    // The sub-kind splits some types. Coast with 2 gives 3, with 4 or 5 gives 1, and with 6 gives
    // 4. Canyon with 5 gives 5, and with 6 gives 4.
    case kFieldLabyrinth: return s <= 5 ? 3 : 4;
    case kFieldVolcano: case kFieldGlacier: return 1;
    case kFieldDesert: return 0;
    case kFieldCanyon: return s <= 5 ? 5 : 4;
    case kFieldCoast: return s <= 3 ? 3 : (s == 4 || s == 5) ? 1 : 4;
    case kFieldWasteland: return s <= 3 ? 3 : (s == 4 || s == 5) ? 5 : 4;
    case kFieldFloatingIsland: return 4;
    default: return 2;
    }
}

void CWorldData::GetEnemyIds(int32_t ids[3], int32_t extra, int32_t loaded) const
{
    ComputeEnemyLevelIndex(ids, m_level, m_settings, GetTableKind(), static_cast<uint8_t>(extra), loaded);
}

int32_t CWorldData::GetItemTable(const uint32_t** table, int32_t itemCategory, int32_t extra) const
{
    return ComputeItemLevelIndex(table, itemCategory, m_level, m_settings, GetTableKind(), static_cast<uint8_t>(extra));
}

bool CWorldData::IsPlayable() const
{
    // A part that does not exist counts as playable, so a labyrinth without a field can still
    // pass.
    return (!m_field || m_field->IsPlayable()) && (!m_dungeon1 || m_dungeon1->IsPlayable()) &&
           (!m_dungeon2 || m_dungeon2->IsPlayable());
}

void CWorldData::FeedContentDigest(IDigestSink& sink) const
{
    // The feed order (field, dungeon 1, dungeon 2) is part of the digest, so a stored digest
    // matches only while that order is kept.
    if (m_field)
        m_field->FeedContentDigest(sink);
    if (m_dungeon1)
        m_dungeon1->FeedDigest(sink);
    if (m_dungeon2)
        m_dungeon2->FeedDigest(sink);
}

void CWorldData::FeedFullDigest(IDigestSink& sink) const
{
    if (m_field)
        m_field->FeedFullDigest(sink);
    if (m_dungeon1)
        m_dungeon1->FeedFullDigest(sink);
    if (m_dungeon2)
        m_dungeon2->FeedFullDigest(sink);
}

int32_t CWorldData::Write(ByteWriter& out) const
{
    // The block order is: ids, level, unused words, nine settings in this order, seed, event flag
    // and block, three presence bytes, then the parts. Read reads it in the same order.
    out.PutI32(m_id1);
    out.PutI32(m_id2);
    out.PutI32(m_id3);
    out.PutU8(m_level);
    for (uint32_t v : m_settings.unused)
        out.PutU32(v);
    for (int32_t v : {m_settings.fieldType, m_settings.size, m_settings.subKind, m_settings.hills, m_settings.density,
                      m_settings.level, m_settings.offset1, m_settings.offset2, m_settings.spawnClass})
        out.PutI32(v);
    out.PutU32(m_seed);
    out.PutU32(m_eventFlag);
    out.PutBytes(m_eventBlock, sizeof m_eventBlock);
    out.PutU8(m_field ? 1 : 0);
    out.PutU8(m_dungeon1 ? 1 : 0);
    out.PutU8(m_dungeon2 ? 1 : 0);
    // Only the field's write result is checked; on failure 0 is returned with the earlier bytes
    // already in out.
    if (m_field && !m_field->Write(out))
        return 0;
    if (m_dungeon1)
        m_dungeon1->Write(out);
    if (m_dungeon2)
        m_dungeon2->Write(out);
    return 1;
}

int32_t CWorldData::Read(ByteReader& in)
{
    Release();
    m_id1 = in.GetI32();
    m_id2 = in.GetI32();
    m_id3 = in.GetI32();
    m_level = in.GetU8();
    WorldSettings s;
    for (uint32_t& v : s.unused)
        v = in.GetU32();
    std::fill(std::begin(s.unused), std::end(s.unused), 0u);  // never used; not kept
    for (int32_t* v : {&s.fieldType, &s.size, &s.subKind, &s.hills, &s.density, &s.level, &s.offset1, &s.offset2,
                       &s.spawnClass})
        *v = in.GetI32();
    m_seed = in.GetU32();
    m_eventFlag = in.GetU32();
    in.GetBytes(m_eventBlock, sizeof m_eventBlock);
    const uint8_t hasField = in.GetU8();
    const uint8_t hasDungeon1 = in.GetU8();
    const uint8_t hasDungeon2 = in.GetU8();
    if (!in.Ok())
        return 0;
    // The field type picks object lists and tables; a block with any other value is damaged.
    if (!IsFieldType(s.fieldType))
        return 0;
    m_settings = s;
    // m_state is reset to the stored seed, as at the start of Generate, before the parts are read.
    m_state = m_seed;
    // Any nonzero presence byte means that the part follows in the block.
    if (hasField) {
        m_field = std::make_unique<CFieldLayout>(this);
        if (!m_field->Read(in))
            return 0;
    }
    auto readDungeon = [this, &in](std::unique_ptr<CDungeonLayout>& dungeon) {
        dungeon = std::make_unique<CDungeonLayout>(this);
        return dungeon->Read(in) != 0;
    };
    if (hasDungeon1 && !readDungeon(m_dungeon1))
        return 0;
    if (hasDungeon2 && !readDungeon(m_dungeon2))
        return 0;
    // The digest is taken from the parts just read, so IsContentChanged reports only edits made
    // after this point.
    StoreContentDigest();
    return 1;
}

int32_t CWorldData::Write(CCheckedFile& file) const
{
    ByteWriter out;
    // The block is built in memory first, so a failed serialisation writes nothing to the file.
    if (!Write(out))
        return 0;
    return WriteCheckedBlock(file, out) ? 1 : 0;
}

int32_t CWorldData::Read(CCheckedFile& file)
{
    return ReadCheckedBlock(file, [this](ByteReader& in) { return Read(in); });
}

void CWorldData::StoreContentDigest()
{
    // ComputeFeedDigest fills the 16 bytes from what the feed function passes to the sink.
    ComputeFeedDigest([this](IDigestSink& sink) { FeedContentDigest(sink); }, m_contentDigest);
}

bool CWorldData::IsContentChanged() const
{
    uint8_t digest[16];
    ComputeFeedDigest([this](IDigestSink& sink) { FeedContentDigest(sink); }, digest);
    return !std::equal(digest, digest + 16, m_contentDigest);
}

void CWorldData::StampFullDigest()
{
    ComputeFeedDigest([this](IDigestSink& sink) { FeedFullDigest(sink); }, m_fullDigest);
}

bool CWorldData::VerifyFullDigest() const
{
    uint8_t digest[16];
    ComputeFeedDigest([this](IDigestSink& sink) { FeedFullDigest(sink); }, digest);
    return std::equal(digest, digest + 16, m_fullDigest);
}

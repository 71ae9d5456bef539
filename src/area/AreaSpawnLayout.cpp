/*
 * Resets and fills the spawn layout record, provides the program's single layout and pending-enemy
 * list, and spawns what the layout holds. A slot is free while its id or value is negative, and
 * additions take the first free slot. An entry's positionId is matched to a position slot's id to
 * find where it stands. PopulateFromSpawnLayout walks the enemy entries, then the portal entries,
 * spawning each through the game services and emptying it. It then starts the stage field's boss.
 */
#include "area/AreaSpawnLayout.h"

#include "area/ActorSpawnRecord.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaObjectTypes.h"
#include "area/DungeonArea.h"
#include "area/StageAreas.h"
#include "area/WorldData.h"

void CAreaSpawnLayout::Reset()
{
    // These values match the member initializers, so a reset record looks like a freshly built
    // one.
    word0 = -1;
    word1 = 0;
    bossType = -1;
    word3 = -1;
    for (int32_t& w : words4)
        w = 0;
    for (int32_t i = 0; i < kSpawnLayoutSize; ++i) {
        pairs1[i] = SpawnPair{};
        pairs2[i] = SpawnPair{};
        // The count of an entry is left as it was; an empty kind is what marks it free.
        enemies[i].kind = enemies[i].type = enemies[i].positionId = -1;
        portals[i].kind = portals[i].type = portals[i].positionId = -1;
        positions[i].a = positions[i].b = -1;
        positions[i].id = -1;
        // A reset object slot has value -1, which marks it free.
        objects[i] = SpawnObjectSlot{};
    }
    ResetMarks();
    spawnMask = 0;
    for (int16_t& v : tail16)
        v = -1;
    tailWords[0] = tailWords[1] = 0;
    tailMinus = -1;
    tailZero = 0;
    lastWord = 0;
    bossUnit = nullptr;
    finalWord = 0;
}

void CAreaSpawnLayout::ResetMarks()
{
    for (int16_t& m : marks)
        m = -1;
    markWord = 0;
}

void CAreaSpawnLayout::SetMaskBits(int32_t bit, bool all, bool high)
{
    // With high the range is bits 19 through 28, otherwise bits 0 through 17; bit 18 belongs to
    // neither range.
    const int32_t first = high ? 19 : 0;
    const int32_t last = high ? 28 : 17;
    // A single bit of 32 or more is ignored. A negative bit with all unset falls through to the
    // loop and sets the whole range.
    if (!all && bit >= 0) {
        if (bit < 32)
            spawnMask |= 1u << bit;
        return;
    }
    // With all, only `bit` is skipped: bit 3 in the low range sets bits 0-2 and 4-17. A bit
    // outside the range leaves the whole range set.
    for (int32_t b = first; b <= last; ++b)
        if (!all || b != bit)
            spawnMask |= 1u << b;
}

void CAreaSpawnLayout::AddPositionSlot(int16_t a, int16_t b, int32_t id, float heading, const AreaPos& position)
{
    // The first slot with a negative id is filled; once all 16 are taken, further positions are
    // dropped.
    for (SpawnPositionSlot& slot : positions) {
        if (slot.id >= 0)
            continue;
        slot.a = a;
        slot.b = b;
        slot.id = id;
        slot.heading = heading;
        slot.position[0] = position.v[0];
        slot.position[1] = position.v[1];
        slot.position[2] = position.v[2];
        slot.position[3] = 1.0f;
        return;
    }
}

void CAreaSpawnLayout::AddObjectSlot(int16_t a, int16_t b, int32_t value)
{
    for (SpawnObjectSlot& slot : objects) {
        // The first slot with a negative value is filled; a full table drops the addition.
        if (slot.value >= 0)
            continue;
        slot.a = a;
        slot.b = b;
        slot.value = value;
        return;
    }
}

void CAreaSpawnLayout::AddObjectSlot(int32_t floor, int32_t room, int32_t role)
{
    // Floor and room are narrowed to 16 bits, and the role becomes the slot value, so a negative
    // role leaves the slot free.
    AddObjectSlot(static_cast<int16_t>(floor), static_cast<int16_t>(room), role);
}

void CAreaSpawnLayout::AddPositionSlot(int32_t floor, int32_t room, int32_t parameter, float heading,
                                       const AreaPos& position)
{
    // The parameter becomes the slot id that entries' positionId values are matched against.
    AddPositionSlot(static_cast<int16_t>(floor), static_cast<int16_t>(room), parameter, heading, position);
}

const SpawnPositionSlot* CAreaSpawnLayout::FindPositionSlot(int32_t id) const
{
    // When ids repeat, the earliest slot wins.
    for (const SpawnPositionSlot& slot : positions)
        if (slot.id == id)
            return &slot;
    return nullptr;
}

CAreaSpawnLayout& TheAreaSpawnLayout()
{
    static CAreaSpawnLayout layout;
    return layout;
}

std::vector<int32_t>& PendingAreaEnemies()
{
    static std::vector<int32_t> pending;
    return pending;
}

int32_t StageFieldBossIndex(int32_t field)
{
    // Fields 1-8 give bosses 0-7 and fields 9-13 give 12-16; field 10 gives 13. Indices 8-11 are
    // never produced here.
    if (field >= 1 && field <= 8)
        return field - 1;
    if (field >= 9 && field <= 13)
        return field + 3;
    return -1;
}

namespace {

// World units per cell when a portal's position is turned into cell coordinates.
constexpr float kCellSize = 600.0f;

// Location, position and orientation of an entry's spawn; in a dungeon the gates of the floor and
// room are rebuilt first so that the spawn finds them standing.
ActorSpawnRecord PlaceEntry(const CAreaSpawnLayout& layout, CAreaCtrl& ctrl, const SpawnLayoutEntry& entry)
{
    ActorSpawnRecord rec;
    InitSpawnRecord(rec);
    const PartyLocation party = AreaGame().GetPartyLocation();
    // The location words are narrowed to 16 bits; the second word is the dungeon index in a
    // dungeon and the field otherwise.
    rec.location[0] = static_cast<uint16_t>(party.kind);
    rec.location[1] = static_cast<uint16_t>(party.kind == 2 ? party.dungeon : party.field);
    rec.location[2] = static_cast<uint16_t>(party.floor);
    rec.location[3] = static_cast<uint16_t>(party.room);
    if (party.kind == 2) {
        // Gates are shown only when the dungeon is a CDungeonArea.
        if (auto* dungeon = dynamic_cast<CDungeonArea*>(ctrl.GetDungeon(party.dungeon)))
            dungeon->ShowGates(party.floor, party.room);
    }
    const SpawnPositionSlot* slot = layout.FindPositionSlot(entry.positionId);
    // With no slot matching positionId, the spawn goes to the origin with an all-zero orientation.
    if (!slot) {
        rec.position[0] = rec.position[1] = rec.position[2] = 0.0f;
        rec.orientation[0] = rec.orientation[1] = rec.orientation[2] = rec.orientation[3] = 0.0f;
        return rec;
    }
    float reference[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only when both a and b are at or above 9999 is the slot position an offset: offset (100, 0,
    // 50) from a leader at (1000, 0, 2000) gives (1100, 0, 2050).
    if (slot->a >= kLeaderRelative && slot->b >= kLeaderRelative)
        AreaGame().GetLeaderPosition(reference);
    for (int32_t i = 0; i < 3; ++i)
        rec.position[i] = slot->position[i] + reference[i];
    rec.position[3] = 1.0f;
    // The heading goes in the third orientation component, with 1 in the fourth.
    rec.orientation[0] = rec.orientation[1] = 0.0f;
    rec.orientation[2] = slot->heading;
    rec.orientation[3] = 1.0f;
    return rec;
}

// False when no boss class answers the index: nothing started, and the layout keeps no boss.
bool StartLayoutBoss(CAreaSpawnLayout& layout, int32_t index)
{
    CUnit* boss = AreaGame().StartBossBattle(index);
    if (!boss)
        return false;
    layout.bossUnit = boss;
    layout.bossType = index;
    return true;
}

void PopulateEnemies(CAreaSpawnLayout& layout, CAreaCtrl& ctrl)
{
    // Entries that spawn or start a boss are emptied; entries of any other kind stay as they were.
    for (SpawnLayoutEntry& entry : layout.enemies) {
        if (entry.kind == kLayoutEnemyGroup || entry.kind == kLayoutEnemyGroupOnly) {
            ActorSpawnRecord rec = PlaceEntry(layout, ctrl, entry);
            rec.kind = kSpawnKindEnemy;
            rec.type = entry.type;
            rec.source = 0;
            // A count of 0 or 1 spawns a single enemy.
            AreaGame().SpawnGroup(rec, entry.count <= 1 ? 1 : entry.count);
        } else if (entry.kind == kLayoutBoss) {
            // The boss entry is emptied even when no boss battle starts.
            StartLayoutBoss(layout, entry.type);
        } else {
            continue;
        }
        entry.kind = entry.type = entry.positionId = -1;
    }
}

void PopulatePortals(CAreaSpawnLayout& layout, CAreaCtrl& ctrl)
{
    for (SpawnLayoutEntry& entry : layout.portals) {
        if (entry.kind != kLayoutPortalEnemy && entry.kind != kLayoutPortalObject)
            continue;
        ActorSpawnRecord rec = PlaceEntry(layout, ctrl, entry);
        rec.kind = kSpawnKindPlacedObject;
        // Every portal spawns as a magic circle; the entry's kind, type and count travel in extra.
        rec.type = objtype::kMagicCircle;
        // cellX comes from position[0] and cellZ from position[1], truncating toward zero: 1500
        // gives 2 and -300 gives 0.
        rec.cellX = static_cast<int32_t>(rec.position[0] / kCellSize);
        rec.cellZ = static_cast<int32_t>(rec.position[1] / kCellSize);
        rec.maskBit = -1;
        rec.source = 0;
        rec.extra[0] = entry.kind;
        rec.extra[1] = entry.type;
        rec.extra[2] = entry.count == 0 ? 1 : entry.count;
        // The entry is emptied even when the spawn returns null.
        if (CActor* portal = AreaGame().SpawnFromRecord(rec))
            AreaGame().AddSpawnedActor(portal);
        entry.kind = entry.type = entry.positionId = -1;
    }
}

} // namespace

void PopulateFromSpawnLayout(CAreaSpawnLayout& layout, CAreaCtrl& ctrl)
{
    const int32_t field = AreaGame().GetPartyLocation().field;
    // Stage field 21 spawns nothing, just as preloading registers nothing for it.
    if (field == kStageField21)
        return;
    PopulateEnemies(layout, ctrl);
    PopulatePortals(layout, ctrl);
    const int32_t boss = StageFieldBossIndex(field);
    if (boss < 0)
        return;
    // The party is held in battle only when there is a boss to fight.
    if (StartLayoutBoss(layout, boss))
        AreaGame().SetBossStartValue(-1.0f);
    // Bit 14 is set whenever the field has a boss index, whether or not the battle started.
    layout.SetMaskBits(14, false, false);
}

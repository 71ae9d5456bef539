/*
 * Registers with the game services the object types, enemy families and boss models an area needs
 * before it loads. The inputs are the party's location, the controller's world settings and the
 * spawn layout. PreloadAreaObjectTypes resets the pools and stops at stage field 21. Otherwise it
 * adds the world's enemies, then the object types of the area kind, then the layout's enemies,
 * portals and stage boss. Enemy ids come from the current world record, or else from the stored
 * area record; the level helpers reuse that lookup.
 */
#include "area/AreaSpawnLayout.h"

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaGameServices.h"
#include "area/AreaObjectTypes.h"
#include "area/AreaStore.h"
#include "area/StageAreas.h"
#include "area/WorldData.h"

namespace {

// A definition variant of this value makes CurrentEnemyIds ask for the loaded enemy set.
constexpr int32_t kVariantLoaded = 3;

void AddTypes(std::initializer_list<int32_t> types)
{
    for (int32_t t : types)
        AreaGame().AddObjectTypeToArea(t);
}

// Food by world type; world type 4 has none.
int32_t FieldFoodType(int32_t worldType)
{
    // A -1 entry means no food type; world types 10 and 11 share type 32.
    static constexpr int32_t kFood[12] = {23, 24, 25, 26, -1, 27, 28, 29, 30, 31, 32, 32};
    return (worldType >= 0 && worldType < 12) ? kFood[worldType] : -1;
}

void AddDungeonKindTypes(int32_t dungeonKind)
{
    // Kinds are handled in pairs or groups: 1/5, 2/6, 3/7, 8/9 and 0/4/10/11. Any other kind adds
    // nothing.
    switch (dungeonKind) {
    case 1: case 5: AddTypes({35, 7, 8, 9, 12}); break;
    case 2: case 6: AddTypes({36, 9, 10, 11, 12}); break;
    case 3: case 7: AddTypes({37, 11, 12, 13, 14}); break;
    case 8: case 9: AddTypes({33}); break;
    case 0: case 4: case 10: case 11: AddTypes({34, 7, 8, 10, 12}); break;
    default: break;
    }
}

// The idol of the world: the time idol for a world carrying word 131, else by element.
int32_t DungeonIdolType(const CAreaCtrl& ctrl)
{
    // The word-131 flag is checked before the element. An element outside 0-5 gives -1, so no idol
    // is added.
    if (ctrl.GetWord131Flag() != 0)
        return objtype::kIdolTime;
    static constexpr int32_t kIdol[6] = {42, 38, 39, 40, 41, 43};
    const int32_t element = ctrl.GetWorldElement();
    return (element >= 0 && element < 6) ? kIdol[element] : -1;
}

void AddAreaObjectTypes(const CAreaCtrl& ctrl, int32_t areaKind)
{
    // Kind 0 adds only the chaos gate, kind 1 a fixed set plus its food, and kind 2 a fixed set
    // plus the dungeon kind's types, the idol and, in world type 4, the fountain. Any other kind
    // adds nothing.
    if (areaKind == 0) {
        AreaGame().AddObjectTypeToArea(objtype::kChaosGate);
    } else if (areaKind == 1) {
        AddTypes({0, 1, 6, objtype::kMagicCircle, 18, objtype::kFountain, 21});
        const int32_t food = FieldFoodType(ctrl.GetWorldType());
        if (food >= 0)
            AreaGame().AddObjectTypeToArea(food);
    } else if (areaKind == 2) {
        AddTypes({0, 1, 2, 3, 4, 5, 6, objtype::kMagicCircle, 17, 19, 22});
        AddDungeonKindTypes(ctrl.GetDungeonKind());
        const int32_t idol = DungeonIdolType(ctrl);
        if (idol >= 0)
            AreaGame().AddObjectTypeToArea(idol);
        if (ctrl.GetWorldType() == 4)
            AreaGame().AddObjectTypeToArea(objtype::kFountain);
    }
}

bool HasEnemyEntryOfKind(const CAreaSpawnLayout& layout, int16_t kind)
{
    for (const SpawnLayoutEntry& e : layout.enemies)
        if (e.kind == kind)
            return true;
    return false;
}

// The current world's three enemies, from its world record or, without one, from the hosted area
// record with the controller's settings; all -1 when neither exists.
void CurrentEnemyIds(const CAreaCtrl& ctrl, int32_t ids[3], int32_t bonus, bool variant)
{
    // Cleared first, so finding neither a world record nor an area record leaves all three ids at
    // -1.
    ids[0] = ids[1] = ids[2] = -1;
    if (const CWorldData* world = ctrl.GetCurrentWorld()) {
        world->GetEnemyIds(ids, bonus, variant ? 1 : 0);
        return;
    }
    CAreaStore* store = GetAreaStore();
    const CAreaData* area = store ? store->GetArea() : nullptr;
    if (!area)
        return;
    const WorldSettings& settings = ctrl.GetSettings();
    // The area-record path derives its enemy table kind from the controller's settings, and the
    // bonus is narrowed to 8 bits.
    area->GetEnemyIdsForWorld(ids, settings, EnemyTableKindFor(settings), static_cast<uint8_t>(bonus),
                              variant ? 1 : 0);
}

int32_t TopLevelOf(const int32_t ids[3])
{
    // Starting at 0 means three -1 ids, or levels at or below zero, all give 0.
    int32_t top = 0;
    for (int32_t i = 0; i < 3; ++i) {
        if (ids[i] == -1)
            continue;
        const int32_t level = AreaGame().GetEnemyLevel(ids[i]);
        if (level > top)
            top = level;
    }
    return top;
}

void AddWorldEnemies(const CAreaCtrl& ctrl, const PartyLocation& party)
{
    // Pending ids replace the world's enemies for one preparation only; clearing the list sends
    // the next area back to its world's enemies.
    std::vector<int32_t>& pending = PendingAreaEnemies();
    if (!pending.empty()) {
        for (int32_t id : pending)
            AreaGame().AddEnemyToAreaPool(id);
        pending.clear();
        return;
    }
    // Only kind 1 (field) and kind 2 (dungeon) draw world enemies.
    if (party.kind != 1 && party.kind != 2)
        return;
    int32_t bonus = 0;
    if (party.kind == 2) {
        const int32_t kind = ctrl.GetDungeonKind();
        // In a dungeon the bonus is the floor plus one, so floor 2 gives 3. Kinds 8 and 9 keep 0.
        bonus = (kind == 8 || kind == 9) ? 0 : party.floor + 1;
    }
    int32_t ids[3] = {-1, -1, -1};
    CurrentEnemyIds(ctrl, ids, bonus, ctrl.GetDefinitionVariant() == kVariantLoaded);
    for (int32_t id : ids)
        if (id != -1)
            AreaGame().AddEnemyToAreaPool(id);
}

void AddLayoutModels(const CAreaSpawnLayout& layout, int32_t field)
{
    for (const SpawnLayoutEntry& e : layout.enemies) {
        // A group entry's type is an enemy id, and a boss entry's type is a boss index whose
        // models are queued.
        if (e.kind == kLayoutEnemyGroup || e.kind == kLayoutEnemyGroupOnly)
            AreaGame().AddEnemyToAreaPool(e.type);
        else if (e.kind == kLayoutBoss)
            AreaGame().QueueBossModels(e.type);
    }
    for (const SpawnLayoutEntry& e : layout.portals) {
        if (e.kind == kLayoutPortalEnemy)
            AreaGame().AddEnemyToAreaPool(e.type);
        else if (e.kind == kLayoutPortalObject)
            AreaGame().AddObjectTypeToArea(e.type);
    }
    // The stage field's boss models are queued even without a boss entry, matching the battle
    // PopulateFromSpawnLayout starts.
    const int32_t boss = StageFieldBossIndex(field);
    if (boss >= 0)
        AreaGame().QueueBossModels(boss);
}

} // namespace

void PreloadAreaObjectTypes(CAreaSpawnLayout& layout, CAreaCtrl& ctrl, bool objectsOnly)
{
    // The pools are reset before the early return, so stage field 21 is left with empty pools.
    AreaGame().ResetAreaPools();
    const PartyLocation party = AreaGame().GetPartyLocation();
    if (party.field == kStageField21)
        return;
    if (!objectsOnly) {
        // Fields 1-13 and 17 draw no world enemies, and neither does a layout that holds a
        // group-only entry.
        const bool stageField = (party.field >= 1 && party.field <= 13) || party.field == 17;
        if (!stageField && !HasEnemyEntryOfKind(layout, kLayoutEnemyGroupOnly))
            AddWorldEnemies(ctrl, party);
    }
    AddAreaObjectTypes(ctrl, party.kind);
    // With objectsOnly, only the area kind's object types are registered.
    if (!objectsOnly)
        AddLayoutModels(layout, party.field);
}

int32_t GetWorldTopEnemyLevel(const CWorldData* world)
{
    if (!world)
        return 0;
    int32_t ids[3] = {-1, -1, -1};
    // Always asks with bonus 0 and variant 0.
    world->GetEnemyIds(ids, 0, 0);
    return TopLevelOf(ids);
}

int32_t ComputeAreaTopEnemyLevel(const CAreaCtrl& ctrl, const AreaDefinition* definition)
{
    int32_t ids[3];
    // A null definition selects variant 0. `ids` needs no initialization because CurrentEnemyIds
    // fills it first.
    CurrentEnemyIds(ctrl, ids, 0, definition && definition->word[kDefVariant] == kVariantLoaded);
    return TopLevelOf(ids);
}

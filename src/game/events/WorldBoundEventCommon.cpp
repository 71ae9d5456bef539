/*
 * Helpers shared by the tower and high field groups, plus their two creators. Both creators take
 * the area controller's current world and refuse it when a group of their kind is already active
 * there, when the tower is recorded as finished there, or when the world's event flag is clear.
 * The worlds are then split by their top enemy level at 48. FillSpecialParams builds the group's
 * parameter block from the world, while MarkEventSpots and the area values make the keys that the
 * manager's triggers hold.
 */
#include <cstring>

#include "area/AreaCtrl.h"
#include "area/AreaSpawnLayout.h"
#include "area/WorldData.h"
#include "game/events/EventCreators.h"
#include "game/events/EventManager.h"
#include "game/events/WorldBoundEvents.h"
#include "game/flow/AreaModeCtrl.h"
#include "platform/ByteOrder.h"

namespace {

// False without an area controller; in that case the key is left untouched.
bool CurrentWorldKey(EventWorldKey& key)
{
    const CAreaCtrl* ctrl = g_pAreaCtrl;
    if (!ctrl)
        return false;
    for (int32_t i = 0; i < 3; ++i)
        key.id[i] = ctrl->GetWordId(i);
    return true;
}

// Null when the manager already runs or finished this kind at the current world, or no current
// world carries an event.
CWorldData* EventWorldFor(uint8_t kind)
{
    EventWorldKey key;
    if (!CurrentWorldKey(key))
        return nullptr;
    const CEventGrpManager& manager = *g_pEventGrpManager;
    if (manager.FindActive(kind, key.id[0], key.id[1], key.id[2]))
        return nullptr;
    // Both creators ask after the tower's record.
    if (manager.HasFinished(kEventKindTower, key.id[0], key.id[1], key.id[2]))
        return nullptr;
    CWorldData* world = g_pAreaCtrl->GetCurrentWorld();
    return world && world->EventFlag() != 0 ? world : nullptr;
}

} // namespace

void FillSpecialParams(CEventGrp& group, const CWorldData* world, int32_t number, int32_t stage, int32_t subKindWord)
{
    AreaDefinition& p = group.params;
    // The block is reset first, so any word not set below starts at its default.
    p = AreaDefinition {};
    p.word[0] = number;
    p.word[kDefTown] = AreaOptionByte();
    p.word[kDefSpawnClass] = p.word[kDefOffset1] = p.word[kDefOffset2] = 255;
    p.word[kDefStage] = stage;
    p.word[kDefVariant] = 3;
    // With a null world the key and the event words are left unset.
    if (world) {
        group.key.id[0] = world->Id1();
        group.key.id[1] = world->Id2();
        group.key.id[2] = world->Id3();
        const WorldSettings& s = world->Settings();
        p.word[kDefFieldType] = s.fieldType;
        // A negative subKindWord falls back to the world's setting, except that field type 4 gives
        // 0; the tower passes -1, so a world of type 4 gets 0.
        p.word[kDefSubKind] = subKindWord >= 0 ? subKindWord : (s.fieldType == 4 ? 0 : s.subKind);
        // Copies eight little-endian 32-bit words from byte offsets 0, 4, …, 28 of the world's
        // event block.
        for (int32_t i = 0; i < 8; ++i)
            p.word[kDefEventBlock + i] = static_cast<int32_t>(plat::LoadLe32(world->EventBlock() + 4 * i));
    }
    group.flags |= kEventParamsValid;
}

bool IsCurrentEventWorld(const CEventGrp& group)
{
    EventWorldKey here;
    return CurrentWorldKey(here) && here == group.key;
}

int32_t CurrentAreaValue()
{
    const AreaLocation where = g_pAreaCtrl ? g_pAreaCtrl->GetLocation() : AreaLocation {};
    return EventAreaPair(where.kind, where.number);
}

int32_t CurrentSpotValue()
{
    const AreaLocation where = g_pAreaCtrl ? g_pAreaCtrl->GetLocation() : AreaLocation {};
    return EventAreaPair(where.floor, where.room);
}

int32_t MarkEventSpots(CEventGrp& group, uint32_t mark)
{
    const CAreaSpawnLayout& layout = TheAreaSpawnLayout();
    const CAreaModeCtrl& modes = GetAreaModeCtrl();
    const int32_t area = CurrentAreaValue();
    int32_t found = -1;
    // Every slot with a positive value gets a trigger, whatever its mark; the trigger key ends up
    // as the last one added. The answer is the first slot with the mark at the party's floor and
    // room; for example, with mark 2 at slot 7 that is 7, or -1 if there is none.
    for (int32_t i = 0; i < kSpawnLayoutSize; ++i) {
        const SpawnObjectSlot& spot = layout.objects[i];
        if (spot.value <= 0)
            continue;
        const int32_t at = EventAreaPair(spot.a, spot.b);
        g_pEventGrpManager->AddTrigger(&group, area, at, -1);
        group.triggerKey[0] = area;
        group.triggerKey[1] = at;
        if (found < 0 && static_cast<uint32_t>(spot.value) == mark && spot.a == modes.floor && spot.b == modes.room)
            found = i;
    }
    return found;
}

CEventGrp* CreateTowerGroup(uint32_t)
{
    CWorldData* world = EventWorldFor(kEventKindTower);
    // A world with top level 47 gets a tower; at 48 or more, the high field needs field type 5 or
    // 6, so type 4 gets no group at all.
    if (!world || GetWorldTopEnemyLevel(world) >= kTowerTopLevelLimit)
        return nullptr;
    return new CTowerEventGrp(world);
}

CEventGrp* CreateHighFieldGroup(uint32_t)
{
    CWorldData* world = EventWorldFor(kEventKindHighField);
    if (!world || GetWorldTopEnemyLevel(world) < kTowerTopLevelLimit)
        return nullptr;
    const int32_t type = world->Settings().fieldType;
    return type == 5 || type == 6 ? new CHighFieldEventGrp(world) : nullptr;
}

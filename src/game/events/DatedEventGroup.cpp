/*
 * Shared machinery of the dated event groups. The constructor reads the row's kind and world key,
 * copies world settings into parameter words when the online-event world is found, and counts the
 * group with the manager; the destructor undoes the count and the area words. Update filters codes
 * through Accepts, runs OnAreaChange on area changes and then hands the code to the class's Step.
 * Triggers are keyed by area pairs built with EventAreaPair; Arm and RemoveRememberedTrigger share
 * triggerKey, while Confirm removes the trigger at the current area.
 */
#include "game/events/DatedEventGroup.h"

#include <algorithm>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaSpawnLayout.h"
#include "area/AreaStore.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "game/events/DatedEventTable.h"
#include "game/events/EventHooks.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"

namespace {

constexpr int32_t kConfirmedRequest = 495;

// The online-event area's world with the key, or null.
const CWorldData* FindEventWorld(const EventWorldKey& key)
{
    CAreaStore* store = GetAreaStore();
    const COnlineEventArea* online = store ? store->GetOnlineEventArea() : nullptr;
    return online ? online->FindWorld(key.id[0], key.id[1], key.id[2]) : nullptr;
}

// The current world's three enemies at the depth; -1 where none.
void WorldEnemyIds(int32_t ids[3], int32_t depth)
{
    // Starting all three at -1 means a missing controller, world or area leaves no enemies.
    ids[0] = ids[1] = ids[2] = -1;
    const CAreaCtrl* ctrl = g_pAreaCtrl;
    if (!ctrl)
        return;
    // Definition variant 2 reads the enemy table with loaded 0, and every other variant with 1.
    const int32_t loaded = ctrl->GetDefinitionVariant() != 2 ? 1 : 0;
    // The current world answers first; without one, the stored area's tables are read by the
    // controller's settings.
    if (const CWorldData* world = ctrl->GetCurrentWorld()) {
        world->GetEnemyIds(ids, depth, loaded);
        return;
    }
    CAreaStore* store = GetAreaStore();
    const CAreaData* area = store ? store->GetArea() : nullptr;
    if (area)
        area->GetEnemyIdsForWorld(ids, ctrl->GetSettings(), EnemyTableKindFor(ctrl->GetSettings()),
                                  static_cast<uint8_t>(depth), loaded);
}

} // namespace

DateEventPlace CurrentEventPlace()
{
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    return DateEventPlace {mode.kind, mode.dungeon, mode.floor, mode.room};
}

bool FindEventSpecialRoom(int32_t dungeon, int32_t& floor, int32_t& room)
{
    const CWorldData* world = g_pAreaCtrl ? g_pAreaCtrl->GetCurrentWorld() : nullptr;
    // Only dungeons 0 and 1 have layouts here; any other dungeon finds no room.
    const CDungeonLayout* layout = !world ? nullptr : dungeon == 0 ? world->Dungeon1()
                                                   : dungeon == 1  ? world->Dungeon2() : nullptr;
    // The first floor with a statue room wins; floor and room are written only when one is found.
    for (int32_t f = 0; layout && f < kDungeonFloorSlots; ++f) {
        const CDungeonFloor* fl = layout->Floor(f);
        int32_t index = -1;
        if (fl && fl->FindStatueRoom(&index)) {
            floor = f;
            room = fl->Rooms()[static_cast<size_t>(index)]->number;
            return true;
        }
    }
    return false;
}

int32_t CurrentEventAreaA()
{
    // Without a controller, a default location is used.
    const AreaLocation at = g_pAreaCtrl ? g_pAreaCtrl->GetLocation() : AreaLocation {};
    return EventAreaPair(at.kind, at.number);
}

int32_t CurrentEventAreaB()
{
    const AreaLocation at = g_pAreaCtrl ? g_pAreaCtrl->GetLocation() : AreaLocation {};
    return EventAreaPair(at.floor, at.room);
}

CDateEventGrp::CDateEventGrp(int32_t dateRow)
    : rowIndex(dateRow)
{
    const DateEventRow* r = GetDateEventRow(dateRow);
    row = dateRow;
    state = 0;
    // A row outside the table leaves the kind as none.
    kind = r ? static_cast<uint8_t>(r->kind) : kEventKindNone;
    flags |= kEventDated;
    codeMask = kEventMaskDated;
    key = GetDateEventKey(dateRow);
    if (const CWorldData* world = FindEventWorld(key)) {
        const WorldSettings& s = world->Settings();
        params.word[kDefSpawnClass] = s.spawnClass;
        params.word[kDefOffset1] = s.offset1;
        // Offset 2 is set to 255 rather than taken from the world.
        params.word[kDefOffset2] = 255;
        params.word[kDefFieldType] = s.fieldType;
        params.word[kDefSubKind] = s.subKind;
        flags |= kEventParamsValid;
    }
    ++g_pEventGrpManager->dateGroupCount;
    ApplyEventWords(this);
    g_dateGroupRunning = 1;
}

CDateEventGrp::~CDateEventGrp()
{
    CEventGrpManager& manager = *g_pEventGrpManager;
    // The count is kept from going below 0.
    manager.dateGroupCount = std::max(0, manager.dateGroupCount - 1);
    RestoreAreaWords();
    g_dateGroupRunning = 0;
    // Clears bit 0 of the manager's flags, which OnAreaChange sets outside town.
    manager.flags &= static_cast<uint8_t>(~1u);
    playerKeys.clear();
}

const char* CDateEventGrp::Name() const
{
    const DateEventRow* r = GetDateEventRow(rowIndex);
    return r ? r->name : CEventGrp::Name();
}

bool CDateEventGrp::IsToday() const { return IsDateRowToday(rowIndex); }

bool CDateEventGrp::Accepts(uint32_t code)
{
    // Closed groups refuse every code.
    if (Has(kEventClosed))
        return false;
    // Outside town the dated flag is dropped, and a code passes only in the area whose three word
    // ids match the group's key.
    if (CurrentEventPlace().kind != 0) {
        flags &= static_cast<uint8_t>(~kEventDated);
        return g_pAreaCtrl && key.Is(g_pAreaCtrl->GetWordId(0), g_pAreaCtrl->GetWordId(1), g_pAreaCtrl->GetWordId(2));
    }
    // The boss-start state stands for the controller's event mode: no town step while it is set.
    if (code != kEventFrame || (g_pAreaCtrl && g_pAreaCtrl->bossState != 0))
        return false;
    // A group still flagged dated runs unless it has finished (state 1 or 2). One that lost the
    // flag by leaving town is closed in state 2 on its next town frame.
    if (Has(kEventDated))
        return state != 1 && state != 2;
    state = 2;
    flags &= static_cast<uint8_t>(~(kEventInProgress | kEventParamsValid));
    flags |= kEventClosed;
    return false;
}

void CDateEventGrp::AddEventEnemies(bool special)
{
    std::vector<int32_t>& pending = PendingAreaEnemies();
    if (special) {
        // A special spot adds its one enemy and nothing else.
        pending.push_back(kSpecialSpotEnemy);
        return;
    }
    int32_t depth = 0;
    // levelBase 0 (list B) keeps depth 0. Otherwise dungeon floors outside kinds 8 and 9 add floor
    // + 1: floor 2 with levelBase 1 gives depth 4.
    if (levelBase != 0) {
        const DateEventPlace to = CurrentEventPlace();
        const int32_t dungeonKind = g_pAreaCtrl ? g_pAreaCtrl->GetDungeonKind() : 0;
        if (to.InDungeon() && dungeonKind != 8 && dungeonKind != 9)
            depth = std::max(to.floor + 1, 0);
        depth += levelBase;
    }
    int32_t worldIds[3];
    const int32_t* list = enemyList;
    int32_t n = listTop;
    // Without a class list, the world's three enemies for the depth are taken from index 0.
    if (!list) {
        WorldEnemyIds(worldIds, depth);
        list = worldIds;
        n = 3;
        depth = 0;
    } else if (n <= 0) {
        return;
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Indices clamp to 0..n; with top 9 and depth 8 the picks are entries 8, 9 and 9.
        const int32_t id = list[std::min(n, std::max(depth + k, 0))];
        // A world without an enemy in a place answers -1: no record stands before the table.
        if (id >= 0 && id <= kLastEventEnemyId)
            pending.push_back(id);
    }
}

bool CDateEventGrp::OnAreaChange()
{
    const DateEventPlace to = CurrentEventPlace();
    // In town, a group that is not for today returns true; a finished group in state 1 moves to 2
    // and loses its parameters.
    if (to.kind == 0) {
        if (!IsToday())
            return true;
        if (state == 1) {
            state = 2;
            flags &= static_cast<uint8_t>(~kEventParamsValid);
            return true;
        }
        return false;
    }
    g_pEventGrpManager->flags |= 1;
    const EnemyLists lists = Lists();
    // A class that keeps list A stops switching to list B once its gift has been touched.
    const bool listB = lists.listB && to.At(lists.floorB, lists.roomB) && !(KeepsListA() && (giftFlags & 1));
    if (listB) {
        enemyList = lists.listB;
        // List B has three entries, so its top is 2.
        listTop = 2;
        levelBase = 0;
    } else {
        enemyList = lists.listA;
        listTop = lists.listA ? lists.topA : 0;
        // Classes without a list go deeper at their list-B spot.
        levelBase = !lists.listA && to.At(lists.floorB, lists.roomB) ? 10 : 1;
    }
    AddEventEnemies(IsSpecialSpot(to));
    return false;
}

bool CDateEventGrp::Update(uint32_t code)
{
    if (!Accepts(code))
        return false;
    if (code == kEventAreaChange) {
        // In town the area-change result ends the update; elsewhere enemies are set up and Step
        // still sees the code.
        if (CurrentEventPlace().kind == 0)
            return OnAreaChange();
        OnAreaChange();
    }
    return Step(code);
}

int32_t CDateEventGrp::AddTriggerAt(int32_t floor, int32_t room, int32_t value)
{
    // The floor and room pair is returned so the caller can remove the trigger later.
    const int32_t b = EventAreaPair(floor, room);
    g_pEventGrpManager->AddTrigger(this, CurrentEventAreaA(), b, value);
    return b;
}

void CDateEventGrp::Arm(int32_t floor, int32_t room, int32_t value)
{
    // Both halves of the key are remembered for RemoveRememberedTrigger, and the group waits in
    // state 255.
    triggerKey[1] = AddTriggerAt(floor, room, value);
    triggerKey[0] = CurrentEventAreaA();
    state = 255;
}

void CDateEventGrp::RemoveRememberedTrigger()
{
    g_pEventGrpManager->RemoveTrigger(this, triggerKey[0], triggerKey[1]);
}

bool CDateEventGrp::Confirm(int32_t state1, int32_t state2)
{
    // StateHook runs first, so the state can move by the class table even when the replies are not
    // yet complete.
    StateHook();
    IEventGroupHooks* hooks = g_pEventGroupHooks;
    if (!hooks || !hooks->EventRepliesComplete(kind, state1, state2, kConfirmedRequest))
        return false;
    hooks->SendEventGroupState();
    // On success the group's state is sent and the trigger at the current area is removed.
    g_pEventGrpManager->RemoveTrigger(this, CurrentEventAreaA(), CurrentEventAreaB());
    return true;
}

bool CDateEventGrp::IsSpecialRoom(const DateEventPlace& at) const
{
    int32_t floor = -1, room = -1;
    // True inside a dungeon, at the floor and room of its statue room.
    return at.InDungeon() && FindEventSpecialRoom(at.dungeon, floor, room) && at.At(floor, room);
}

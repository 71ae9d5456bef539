// The tower: offered in the world, played in field 16, confirmed, and on the way back it marks the
// next area's event spots and puts enemy 117 there; back in town the world's event ends.
#include "area/AreaCtrl.h"
#include "area/AreaBuilders.h"
#include "area/AreaData.h"
#include "area/AreaGameServices.h"
#include "area/ActorSpawnRecord.h"
#include "area/AreaSpawnLayout.h"
#include "area/AreaStore.h"
#include "area/WorldData.h"
#include "game/events/EventHooks.h"
#include "game/events/EventManager.h"
#include "game/events/WorldBoundEvents.h"
#include "game/flow/AreaModeCtrl.h"

namespace {

// Goes to parameter word 0 with stage 1, while the sub-kind is taken from the world.
constexpr int32_t kTowerNumber = 16;
// Turns a position into a grid cell by truncating division; for example x 1250 gives cell 2.
constexpr float kGridCell = 600.0f;

bool InTown() { return GetAreaModeCtrl().kind == 0; }

// Zeroes the eight parameter words that FillSpecialParams copies from the world's event block.
void ClearEventWords(AreaDefinition& p)
{
    for (int32_t i = kDefEventBlock; i < kDefEventBlock + 8; ++i)
        p.word[i] = 0;
}

} // namespace

CTowerEventGrp::CTowerEventGrp(const CWorldData* world)
{
    kind = kEventKindTower;
    state = 0;
    codeMask = kEventMaskTower;
    FillSpecialParams(*this, world, kTowerNumber, 1, -1);
}

const char* CTowerEventGrp::Name() const { return "\x93\x83\x82\xcc\x83\x43\x83\x78\x83\x93\x83\x67"; }

// States 0 to 2 answer 0; later states answer -1.
int32_t CTowerEventGrp::ReplyCode() const { return state <= 2 ? 0 : -1; }

// In town, states 3 and 6 take codes even when the current world key differs from the group's.
bool CTowerEventGrp::Accepts(uint32_t)
{
    if (InTown() && (state == 3 || state == 6))
        return true;
    return IsCurrentEventWorld(*this);
}

// In town every trigger of the group is dropped before the step runs.
bool CTowerEventGrp::Update(uint32_t code)
{
    if (!Accepts(code))
        return false;
    if (InTown())
        g_pEventGrpManager->RemoveTriggersOf(this);
    return Step(code);
}

bool CTowerEventGrp::Step(uint32_t code)
{
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    switch (state) {
    case 0:
        // On entering the world, the party is sent to field 16, the event words are cleared, and a
        // trigger with value 1 is set for the current area at floor and room 1; the state itself
        // stays 0.
        if (code == kEventWorldEntered) {
            modes.ChangeArea(1, -2, kTowerField, -1, -1, -1);
            flags &= static_cast<uint8_t>(~kEventInProgress);
            ClearEventWords(params);
            triggerKey[0] = CurrentAreaValue();
            triggerKey[1] = EventAreaPair(modes.floor, 1);
            g_pEventGrpManager->AddTrigger(this, triggerKey[0], triggerKey[1], 1);
            return true;
        }
        // An area setup in room 1 counts as acted on, but the state stays the same.
        return code == kEventAreaSetUp && modes.room == 1;
    case 1:
        if (code != kEventAreaSetUp)
            return false;
        state = 2;
        return true;
    case 2:
        return StepConfirmed(code);
    case 3:
        return StepBackInTown(code);
    case 4:
        return StepNextArea(code);
    case 5:
        return StepLeftBehind(code);
    case 6:
        if (!InTown())
            return false;
        // While in town, a mode-change code clears the world's event flag but does not count as
        // acting.
        if (code == kEventModeChangeArea) {
            if (CWorldData* world = g_pAreaCtrl ? g_pAreaCtrl->GetCurrentWorld() : nullptr)
                world->SetEventFlag(0);
            return false;
        }
        if (code != kEventAreaSetUp)
            return false;
        state = 7;
        // State 7 is final: the in-progress flag is cleared and the finished flag is set.
        flags = static_cast<uint8_t>((flags & ~kEventInProgress) | kEventFinished);
        return true;
    default:
        return false;
    }
}

bool CTowerEventGrp::StepConfirmed(uint32_t code)
{
    // The confirmation is remembered before the reply check, so a later area setup counts as
    // confirmed even if the replies were still incomplete at that moment.
    if (code == kEventConfirmed) {
        confirmationSeen = 1;
        IEventGroupHooks* hooks = g_pEventGroupHooks;
        if (!hooks || !hooks->EventRepliesComplete(kEventKindTower, 2, 3, kEventConfirmCode))
            return false;
        hooks->SendEventGroupState();
        g_pEventGrpManager->RemoveTrigger(this, triggerKey[0], triggerKey[1]);
        state = 3;
        return true;
    }
    if (code != kEventAreaSetUp)
        return false;
    // The party left field 16 without confirming: the offer stands again.
    if (!confirmationSeen) {
        state = 0;
    } else {
        g_pEventGrpManager->RemoveTrigger(this, triggerKey[0], triggerKey[1]);
        state = 3;
    }
    return true;
}

bool CTowerEventGrp::StepBackInTown(uint32_t code)
{
    // Only an area change that lands in town leads on to state 4.
    if (code != kEventAreaChange || !InTown())
        return false;
    state = 4;
    flags &= static_cast<uint8_t>(~kEventInProgress);
    RebuildParamsFromArea();
    return true;
}

// Looks the world up again by the group's key in the area store and refills the parameters as
// number 19, stage 0; if no world is found, the parameters are left unchanged.
void CTowerEventGrp::RebuildParamsFromArea()
{
    CAreaStore* store = GetAreaStore();
    const CAreaData* area = store ? store->GetArea() : nullptr;
    const CWorldData* world = area ? area->FindWorld(key.id[0], key.id[1], key.id[2]) : nullptr;
    if (!world)
        return;
    // FillSpecialParams overwrites the key from the world, so the group's own key is saved first
    // and restored afterwards.
    const EventWorldKey kept = key;
    FillSpecialParams(*this, world, 19, 0, -1);
    key = kept;
    ClearEventWords(params);
}

bool CTowerEventGrp::StepNextArea(uint32_t code)
{
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    // During a dungeon build step (mode kind 2), enemies are spawned at the tower-marked objects;
    // this answers false, so it does not count as acting.
    if (code == kEventAreaBuildStep && modes.kind == 2) {
        IAreaPlayDungeon* dungeon = g_pAreaCtrl ? g_pAreaCtrl->GetCurrentDungeon() : nullptr;
        if (std::vector<DungeonEventObject>* objects = dungeon ? dungeon->EventObjects() : nullptr)
            SpawnTowerEnemies(*objects, g_pAreaCtrl->GetLocation().number);
        return false;
    }
    if (code != kEventAreaChange || InTown())
        return false;
    if (g_pAreaCtrl)
        g_pAreaCtrl->eventBossMode = 0;
    // The party must stand on a spot with mark 1 at its floor and room; only that spot's trigger
    // is dropped, and one enemy 117 is queued for the area.
    const int32_t spot = MarkEventSpots(*this, kTowerSpotMark);
    if (spot < 0)
        return false;
    const SpawnObjectSlot& at = TheAreaSpawnLayout().objects[spot];
    g_pEventGrpManager->RemoveTrigger(this, CurrentAreaValue(), EventAreaPair(at.a, at.b));
    PendingAreaEnemies().assign(1, kTowerEnemy);
    modes.battleRadius = -1.0f;
    state = 5;
    flags &= static_cast<uint8_t>(~kEventInProgress);
    return true;
}

bool CTowerEventGrp::StepLeftBehind(uint32_t code)
{
    const CAreaModeCtrl& modes = GetAreaModeCtrl();
    if (InTown())
        return false;
    // Back in a field (mode kind 1), the group falls back to state 4 and drops its triggers even
    // when the code is not handled.
    if (modes.kind == 1) {
        state = 4;
        g_pEventGrpManager->RemoveTriggersOf(this);
    }
    if (code == kEventCtrlFlagCheck) {
        state = 4;
        flags &= static_cast<uint8_t>(~kEventInProgress);
        return true;
    }
    if (code == kEventCtrlFlagPlayer) {
        if (g_pAreaCtrl)
            g_pAreaCtrl->flags |= 0x02;
        state = 6;
        return true;
    }
    return false;
}

int32_t SpawnTowerEnemies(std::vector<DungeonEventObject>& objects, int32_t dungeon)
{
    int32_t made = 0;
    for (DungeonEventObject& o : objects) {
        if (o.mark != kTowerSpotMark || o.used)
            continue;
        ActorSpawnRecord record;
        InitSpawnRecord(record);
        record.kind = kSpawnKindEnemy;
        record.type = kTowerEnemy;
        // Each record is located as kind 2, the given dungeon, and the object's floor and room.
        const int32_t location[4] = { 2, dungeon, o.floor, o.room };
        for (int i = 0; i < 4; ++i)
            record.location[i] = static_cast<uint16_t>(location[i]);
        for (int i = 0; i < 4; ++i)
            record.position[i] = o.position[i];
        record.cellX = static_cast<int32_t>(o.position[0] / kGridCell);
        record.cellZ = static_cast<int32_t>(o.position[1] / kGridCell);
        record.source = 2;
        // The object's node gives the height already.
        record.groundSnap = 0;
        // One enemy, not a group of the record's size.
        if (AreaGame().SpawnGroup(record, 1) != nullptr)
            ++made;
        // The object is marked used even when the spawn fails, so it is never tried again.
        o.used = true;
    }
    return made;
}

/*
 * Gathers into the entry task's lists, frame by frame, what the simulation reports for the
 * clients, keeping one entry per unit or actor where a list requires it. It also counts the active
 * players' arrivals, so the task stays frozen until all of them are in. The constructor registers
 * the task as the global entry task and as the units' notice sink, and the destructor withdraws
 * each registration only if it still holds it. OnCreate prepares the actor manager's area and
 * resets arrivals and removal notices. OnDelete empties the actor lists and, except when staying
 * on the same place during an area change, clears the area's actor snapshots under their lock.
 */
#include "game/flow/EntryTask.h"

#include <algorithm>

#include "app/TaskList.h"
#include "game/actors/ActorManager.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"

CTaskEntry* g_pTaskEntry = nullptr;
bool g_entryKeepList = false;

namespace {

constexpr uint8_t kReleaseModeEnemy = 2;
constexpr uint8_t kReleaseModeObject = 6;
constexpr int32_t kPhaseAreaChange = 5;

// Compares only kind, id and actorId, so references that differ in other fields count as the same
// actor.
bool SameActor(const ActorReference& a, const ActorReference& b)
{
    return a.kind == b.kind && a.id == b.id && a.actorId == b.actorId;
}

// Linear search using operator==; for EntryUnit, that compares id and kindBits.
template <typename T>
void AppendOnce(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

EntryUnit UnitOf(const CUnit& unit)
{
    return { unit.idByte, static_cast<int32_t>(unit.Kind()) };
}

void StepEntry(CTask* task)
{
    static_cast<CTaskEntry*>(task)->Step();
}

} // namespace

CTaskEntry::CTaskEntry()
{
    g_pTaskEntry = this;
    g_pUnitEntryNotices = this;
}

CTaskEntry::~CTaskEntry()
{
    if (g_pTaskEntry == this)
        g_pTaskEntry = nullptr;
    if (g_pUnitEntryNotices == this)
        g_pUnitEntryNotices = nullptr;
}

void CTaskEntry::OnCreate()
{
    name = "ENTRY";
    // The actor manager enters the current place; its spawns fill the batches.
    if (g_entryKeepList)
        g_entryKeepList = false;
    else
        recordItems.clear();
    SetFps(30);
    TheActorManager().PrepareArea();
    ResetArrivals();
    removalNotices.clear();
}

void CTaskEntry::OnDelete()
{
    ++deleteCalls;
    recordItems.clear();
    spawnedActors.clear();
    objectStates.clear();
    enemyPool.clear();
    CAreaModeCtrl* mode = &GetAreaModeCtrl();
    // Staying on the same place during an area change keeps the actors but those the actor manager
    // marked for removal; any other change removes every actor, empties the viewer's mirrored
    // lists and then the actor snapshots.
    TheActorManager().ClearOnAreaChange();
    // ClearOnAreaChange has already run, so even a stay on the same place drops the actors marked
    // for removal.
    if (!mode->IsLocationChanged() && mode->phase == kPhaseAreaChange)
        return;
    CActorSnapshotLists& snapshots = GetAreaStore()->snapshots;
    snapshots.Lock();
    snapshots.Clear();
    snapshots.Unlock();
}

void CTaskEntry::ResetArrivals()
{
    // The expected count is taken now; a player activated later is not waited for. The client id
    // passed to OnArrival is not checked, so two reports from one client count as two arrivals.
    expectedArrivals = static_cast<uint8_t>(GetClientManager().ActiveCount());
    arrivals = 0;
    state = TASK_FROZEN;
}

void CTaskEntry::OnArrival(uint16_t)
{
    ++arrivals;
    // With no active players, expected is 0, and the task runs after the first report.
    if (arrivals >= expectedArrivals)
        state = TASK_RUN;
}

// One entry per id; a later call overwrites both values in place.
void CTaskEntry::PutKeyedValue(uint8_t id, uint8_t first, uint8_t second)
{
    for (EntryEnemyState& entry : enemyStates)
        if (entry.id == id) {
            entry.first = first;
            entry.second = second;
            return;
        }
    enemyStates.push_back({ id, first, second });
}

void CTaskEntry::AddUniqueByte(uint8_t id)
{
    AppendOnce(newEnemyIds, id);
}

void CTaskEntry::AddUnitIdOnce(uint8_t unit)
{
    AppendOnce(unitIds, unit);
}

void CTaskEntry::AddUnitValue(uint16_t unit, uint16_t value)
{
    unitValues.push_back({ unit, value });
}

void CTaskEntry::AddEnemyAction(uint16_t enemyId, const UnitActionRecord& record)
{
    enemyActions.push_back({ enemyId, record });
}

void CTaskEntry::AddEnemyAttackAction(uint16_t enemyId, const UnitActionRecord& record)
{
    enemyActions.push_back({ enemyId, record });
}

void CTaskEntry::AddHitUnit(const EntryUnit& unit)
{
    hitUnits.push_back(unit);
}

void CTaskEntry::AddStatusUnit(const EntryUnit& unit)
{
    statusUnits.push_back(unit);
}

void CTaskEntry::AddStatusReport(const EntryUnit& unit)
{
    AppendOnce(statusReports, unit);
}

void CTaskEntry::AddProfileReport(const EntryUnit& unit)
{
    AppendOnce(profileReports, unit);
}

void CTaskEntry::AddTargetUnit(const EntryUnit& unit)
{
    AppendOnce(targetUnits, unit);
}

void CTaskEntry::AddRemovalNotice(const EntryUnit& unit, int8_t countdown)
{
    AddActorNotice(unit.id, unit.kindBits, countdown);
}

// An existing notice for the same kind and id keeps its first countdown, and the new one is
// dropped.
void CTaskEntry::AddActorNotice(int32_t id, int32_t kindBits, int8_t countdown)
{
    for (const EntryRemovalNotice& notice : removalNotices)
        if (notice.kindBits == kindBits && notice.id == id)
            return;
    removalNotices.push_back({ kindBits, id, countdown });
}

void CTaskEntry::AddNotice499(const EntryUnit& unit)
{
    AppendOnce(notices499, unit);
}

void CTaskEntry::AddNotice500(const EntryUnit& unit)
{
    AppendOnce(notices500, unit);
}

void CTaskEntry::AddSpawnedActor(const ActorReference& actor)
{
    for (const ActorReference& listed : spawnedActors)
        if (SameActor(listed, actor))
            return;
    spawnedActors.push_back(actor);
}

void CTaskEntry::RemoveSpawnedActor(const ActorReference& actor)
{
    // Removes every matching reference, not just the first.
    std::erase_if(spawnedActors, [&](const ActorReference& listed) { return SameActor(listed, actor); });
}

void CTaskEntry::AddObjectState(const ActorReference& actor)
{
    objectStates.push_back(actor);
}

void CTaskEntry::AddEnemyToAreaPool(int32_t enemy)
{
    enemyPool.push_back(enemy);
}

void CTaskEntry::BeginRecord(int32_t head)
{
    recordHead = head;
    recordItems.clear();
}

// Each item rewrites the head's second byte, so the mode follows the last item added: kind 0 gives
// 2, any other kind gives 6. For example, head 0x0005 with an object item becomes 0x0605; the
// other bytes are kept.
void CTaskEntry::AddRecordItem(int32_t kind, const ActorReference& actor)
{
    ActorReference item = actor;
    item.kind = kind;
    recordItems.push_back(item);
    const uint8_t mode = kind == 0 ? kReleaseModeEnemy : kReleaseModeObject;
    recordHead = static_cast<int32_t>((static_cast<uint32_t>(recordHead) & ~0xFF00u) | (uint32_t { mode } << 8));
}

void CTaskEntry::EndRecord()
{
    // The record takes a copy of the current items, and the list is then emptied for the next
    // record.
    objectRecords.push_back({ recordHead, recordItems });
    recordItems.clear();
}

void CTaskEntry::ClearRecordItems()
{
    recordItems.clear();
}

// The unit notices feed four lists: a stagger goes to hitUnits, a recovery to statusUnits, a
// modifier to profileReports and a status to statusReports.
void CTaskEntry::QueueStaggerNotice(CUnit& unit)
{
    AddHitUnit(UnitOf(unit));
}

void CTaskEntry::QueueStaggerRecovery(CUnit& unit)
{
    AddStatusUnit(UnitOf(unit));
}

void CTaskEntry::AddModifierNotice(CUnit& unit)
{
    AddProfileReport(UnitOf(unit));
}

void CTaskEntry::AddStatusNotice(CUnit& unit)
{
    AddStatusReport(UnitOf(unit));
}

CTaskEntry* CreateEntryTask()
{
    // Returns null when no game task list runs. Otherwise the task starts frozen, with id and
    // order both set to kTaskIdEntry, and steps through StepEntry.
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskEntry();
    task->stateFunction = StepEntry;
    task->id = kTaskIdEntry;
    task->order = kTaskIdEntry;
    task->state = TASK_FROZEN;
    g_pGameTaskList->AddTask(task);
    return task;
}

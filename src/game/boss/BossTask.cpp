/*
 * Runs a boss battle as two tasks on the game task list: one owns the boss, steps it each frame
 * and then flushes what the boss queued during that step to the boss sender, and the other owns
 * the boss effect table and steps it. The static Queue and Watch functions are called while the
 * boss updates and reach the running task through g_pTaskBoss, which the constructor sets and the
 * destructor clears. Step empties the move and action queues before the boss updates, so each
 * flush carries only that frame's reports. A missing or finished boss makes Step kill both tasks
 * by id.
 */
#include "game/boss/BossTask.h"

#include <algorithm>

#include "app/TaskList.h"
#include "game/BossSender.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTables.h"
#include "game/flow/TaskIds.h"
#include "model/BossEffect.h"

namespace {

void DeleteNow(uint16_t id)
{
    // Without a game task list nothing is deleted; the FindTask result goes straight to
    // DeleteTaskNow.
    if (g_pGameTaskList != nullptr) {
        g_pGameTaskList->DeleteTaskNow(g_pGameTaskList->FindTask(id));
    }
}

} // namespace

CTaskBoss::CTaskBoss()
{
    // The newest BOSS task takes the global, replacing whichever task held it before.
    g_pTaskBoss = this;
}

CTaskBoss::~CTaskBoss()
{
    // Clears the global only while it still points here, so deleting an older task leaves a newer
    // one reachable.
    if (g_pTaskBoss == this) {
        g_pTaskBoss = nullptr;
    }
}

void CTaskBoss::OnCreate()
{
    name = "BOSS";
    SetFps(kFps);
    state = TASK_FROZEN;
}

void CTaskBoss::OnDelete()
{
    // The boss is destroyed before the area boss state is reset.
    boss.reset();
    // Whichever way the battle goes (its end, an area change, the area stop), no battle is opened.
    SetAreaBossState(kAreaBossNone);
}

void CTaskBoss::Step(CTask* task)
{
    auto* self = static_cast<CTaskBoss*>(task);
    // The watch list is not emptied here: Flush clears it only after sending it, so entries
    // survive frames with no sender.
    self->moves.clear();
    self->actions.clear();
    if (self->boss) {
        self->boss->Update();
    }
    self->Flush();
    // A live, unfinished boss keeps both tasks; otherwise both ids are killed, including when the
    // task was made with no boss.
    if (self->boss && !self->boss->IsFinished()) {
        return;
    }
    if (g_pGameTaskList != nullptr) {
        g_pGameTaskList->KillTasks(kTaskIdBoss);
        g_pGameTaskList->KillTasks(kTaskIdBossEffect);
    }
}

void CTaskBoss::Flush()
{
    // With no sender nothing is sent, and moves and actions queued this frame are dropped by the
    // next Step's clear.
    if (g_pBossSender == nullptr) {
        return;
    }
    if (!watchList.empty()) {
        g_pBossSender->SendTargetList(watchList);
        watchList.clear();
    }
    if (!moves.empty()) {
        // Only the first movement report and the first action of a frame are sent; later ones
        // queued in the same frame are discarded.
        g_pBossSender->SendBossPosition(*this, moves.front());
    }
    if (!actions.empty()) {
        g_pBossSender->SendBossAction(*this, actions.front());
    }
}

void CTaskBoss::QueueMove(const CBoss& boss, uint32_t elapsedMs)
{
    if (g_pTaskBoss != nullptr) {
        // Only the low 16 bits of the elapsed time are kept, e.g. 70000 ms (0x11170) is sent as
        // 4464 (0x1170).
        g_pTaskBoss->moves.push_back({ boss.idByte, static_cast<uint16_t>(elapsedMs & 0xFFFF) });
    }
}

void CTaskBoss::QueueActionChange(const CBoss& boss)
{
    if (g_pTaskBoss != nullptr) {
        // A plain action change carries a value-initialised ActionRecord.
        g_pTaskBoss->actions.push_back({ boss.idByte, boss.GetAction(), ActionRecord {} });
    }
}

void CTaskBoss::QueueAction(const CUnit& unit, const ActionRecord& record)
{
    if (g_pTaskBoss == nullptr) {
        return;
    }
    // A unit that is not a CBoss is queued with action id 0.
    const auto* boss = dynamic_cast<const CBoss*>(&unit);
    const int16_t action = boss != nullptr ? boss->GetAction() : 0;
    g_pTaskBoss->actions.push_back({ unit.idByte, action, record });
}

void CTaskBoss::WatchStatus(const CUnit& unit)
{
    if (g_pTaskBoss == nullptr) {
        return;
    }
    const EntryUnit entry { unit.idByte, static_cast<int32_t>(unit.Kind()) };
    std::vector<EntryUnit>& list = g_pTaskBoss->watchList;
    // Each id byte and kind pair is queued at most once between flushes, by EntryUnit's equality.
    if (std::find(list.begin(), list.end(), entry) == list.end()) {
        list.push_back(entry);
    }
}

CTaskBossEffect::CTaskBossEffect() = default;
CTaskBossEffect::~CTaskBossEffect() = default;

void CTaskBossEffect::OnCreate()
{
    name = "BOSSEFFECT";
    SetFps(CTaskBoss::kFps);
    state = TASK_RUN;
    // With std::nothrow the table can be null after a failed allocation, which is why OnDelete and
    // Step test it.
    SetBossEffectTable(new (std::nothrow) CBossEffectTable());
}

void CTaskBossEffect::OnDelete()
{
    if (CBossEffectTable* table = GetBossEffectTable()) {
        // The table is unregistered before it is deleted, so GetBossEffectTable never hands out
        // the freed table.
        table->Clear();
        SetBossEffectTable(nullptr);
        delete table;
    }
}

void CTaskBossEffect::Step(CTask* /*task*/)
{
    if (CBossEffectTable* table = GetBossEffectTable()) {
        table->Update();
    }
}

CTaskBoss* CreateBossTask(int32_t bossIndex)
{
    if (g_pGameTaskList == nullptr) {
        return nullptr;
    }
    auto* task = new CTaskBoss();
    task->bossIndex = bossIndex;
    // An index with no factory still makes the task, with no boss, so its first Step kills both
    // boss tasks.
    if (BossFactory factory = GetBossFactory(bossIndex)) {
        task->boss.reset(factory());
    }
    // The id and the list order use the same constant.
    task->id = kTaskIdBoss;
    task->order = kTaskIdBoss;
    task->stateFunction = &CTaskBoss::Step;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}

CTaskBossEffect* CreateBossEffectTask()
{
    if (g_pGameTaskList == nullptr) {
        return nullptr;
    }
    auto* task = new CTaskBossEffect();
    task->id = kTaskIdBossEffect;
    task->order = kTaskIdBossEffect;
    task->stateFunction = &CTaskBossEffect::Step;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}

void DeleteBossTaskNow()
{
    DeleteNow(kTaskIdBoss);
}

void DeleteBossEffectTaskNow()
{
    DeleteNow(kTaskIdBossEffect);
}

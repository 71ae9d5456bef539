#pragma once
// The two tasks of a boss battle on the game list. BOSS (id 10013) owns the boss, steps it at 30
// frames a second and sends what it did to the party: it starts frozen and runs once the party has
// arrived. BOSSEFFECT (id 10022) owns the boss effect table and steps it at the same rate. One BOSS
// task exists at a time, reached through g_pTaskBoss. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/Task.h"
#include "game/flow/EntryBatches.h"
#include "game/skills/ActionRecord.h"

class CBoss;
class CUnit;

// A movement report: the boss's id byte and the milliseconds since the previous report (low 16 bits).
struct BossMoveEntry {
    uint16_t bossId = 0;
    uint16_t elapsedMs = 0;
};

// An action: the boss's id byte, the action id and a copy of the boss's action record (all zero for a
// plain action change).
struct BossActionEntry {
    uint16_t bossId = 0;
    int16_t action = 0;
    ActionRecord record;
};

class CTaskBoss : public CTask {
public:
    static constexpr uint32_t kFps = 30;

    CTaskBoss();
    ~CTaskBoss() override;
    // Named "BOSS", 30 frames a second, frozen.
    void OnCreate() override;
    // Deletes the boss.
    void OnDelete() override;

    // The state function: empty the queues, step the boss, flush; with no boss or a finished one,
    // both boss tasks are killed (removed at the end of the frame).
    static void Step(CTask* task);
    // 527 for the watched units, 488 with the first movement report, 489 with the first action.
    void Flush();

    // The queues are reached through g_pTaskBoss; without a BOSS task nothing is queued.
    static void QueueMove(const CBoss& boss, uint32_t elapsedMs);
    static void QueueActionChange(const CBoss& boss);
    static void QueueAction(const CUnit& unit, const ActionRecord& record);
    static void WatchStatus(const CUnit& unit);

    std::vector<BossMoveEntry> moves;
    std::vector<BossActionEntry> actions;
    std::vector<EntryUnit> watchList;
    int32_t bossIndex = -1;
    std::unique_ptr<CBoss> boss;
};

class CTaskBossEffect : public CTask {
public:
    CTaskBossEffect();
    ~CTaskBossEffect() override;
    // Named "BOSSEFFECT", 30 frames a second, running; makes the boss effect table.
    void OnCreate() override;
    // Clears and deletes the table.
    void OnDelete() override;
    static void Step(CTask* task);
};

inline CTaskBoss* g_pTaskBoss = nullptr;

// Makes the BOSS task with the boss of the index's factory (none for an index without one) and adds
// it to the game list.
CTaskBoss* CreateBossTask(int32_t bossIndex);
CTaskBossEffect* CreateBossEffectTask();
// Ends the task at once (OnDelete and deletion) when it exists.
void DeleteBossTaskNow();
void DeleteBossEffectTaskNow();

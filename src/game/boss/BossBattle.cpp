// Opening a boss battle: the model files of a boss index, the two boss tasks, and the area
// controller's boss state that the boss family's start handshake waits for.
#include <string>

#include "area/AreaCtrl.h"
#include "game/actors/AreaPools.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "loader/LoadList.h"
#include "platform/Log.h"

namespace {

struct ActionName {
    int16_t id;
    const char* name;
};

// Ids 0-26 each appear once, so the order of the rows only affects how long the linear scan takes.
constexpr ActionName kActionNames[] = {
    { 0, "BOSS_ACT_NEUTRAL" },     { 1, "BOSS_ACT_DMG0" },         { 2, "BOSS_ACT_DMG1" },
    { 3, "BOSS_ACT_ATK0" },        { 5, "BOSS_ACT_ATK2" },         { 6, "BOSS_ACT_ATK3" },
    { 7, "BOSS_ACT_MOV0" },        { 8, "BOSS_ACT_MOV1" },         { 9, "BOSS_ACT_MOV2" },
    { 10, "BOSS_ACT_MOV3" },       { 11, "BOSS_ACT_SEAL" },        { 12, "BOSS_ACT_OMEN" },
    { 14, "BOSS_ACT_DEAD" },       { 15, "BOSS_ACT_STOP" },        { 16, "BOSS_ACT_ESCAPE" },
    { 17, "BOSS_ACT_RETURN" },     { 18, "BOSS_ACT_CHASE" },       { 19, "BOSS_ACT_NUM" },
    { 4, "BOSS12_ACT_WAVE" },      { 13, "BOSS12_ACT_OMENWAVE" },  { 20, "BOSS12_ACT_BREATH_U" },
    { 21, "BOSS12_ACT_BREATH_D" }, { 22, "BOSS12_ACT_SKILL" },     { 23, "BOSS12_ACT_MAGIC" },
    { 24, "BOSS12_ACT_ATTACK_0" }, { 25, "BOSS12_ACT_SIGIL_ATK" }, { 26, "BOSS12_ACT_RAIN_BOMB" },
};

void QueueModelEntry(int32_t index)
{
    const BossModelEntry* entry = GetBossModelEntry(index);
    // Rows with load kind 0 name no file and are skipped.
    if (entry == nullptr || entry->loadKind == 0) {
        return;
    }
    const LoadRequest request { entry->loadKind, entry->fileName };
    AddLoadEntry(&request);
}

} // namespace

const char* GetBossActionName(int32_t actionId)
{
    // -1 maps to the client manager's normal state name; any id not in the table answers null.
    if (actionId == -1) {
        return "CCLIENTMANAGER_STATE_NORMAL";
    }
    for (const ActionName& entry : kActionNames) {
        if (entry.id == actionId) {
            return entry.name;
        }
    }
    return nullptr;
}

void QueueBossModels(int32_t bossIndex)
{
    // An index without a model entry queues nothing, not even the shared effect set.
    if (GetBossModelEntry(bossIndex) == nullptr) {
        return;
    }
    QueueModelEntry(bossIndex);
    QueueModelEntry(kBossModelEffectSet);
    // Only index 16 also loads the extra set and adds enemy 197 to the area pool.
    if (bossIndex == kBoss12Index) {
        QueueModelEntry(kBossModelExtraSet);
        AddEnemyToAreaPool(kBossRemnantEnemy);
    }
}

CTaskBoss* StartBossBattle(int32_t bossIndex)
{
    // Without a factory it only logs; no task is created and the area state is untouched.
    if (GetBossFactory(bossIndex) == nullptr) {
        plat::WriteLogLine("No boss answers boss index " + std::to_string(bossIndex) + "; no boss battle was started.");
        return nullptr;
    }
    // The effect task is created first, and the area enters the battle state only if the boss task
    // was created.
    CreateBossEffectTask();
    CTaskBoss* task = CreateBossTask(bossIndex);
    if (task != nullptr) {
        SetAreaBossState(kAreaBossBattle);
    }
    return task;
}

void EndBossBattle()
{
    SetAreaBossState(kAreaBossNone);
}

int32_t GetAreaBossState()
{
    // Without an area controller the state reads as none, and SetAreaBossState does nothing.
    return g_pAreaCtrl != nullptr ? g_pAreaCtrl->bossState : kAreaBossNone;
}

void SetAreaBossState(int32_t state)
{
    if (g_pAreaCtrl != nullptr) {
        g_pAreaCtrl->bossState = state;
    }
}

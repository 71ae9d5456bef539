#pragma once
// What the BOSS task sends through the boss family each frame: the boss's position with the
// elapsed time of the first movement report (488) and the first queued action (489); and what it
// sends through the enemy-control family: the status of the watched units (527). The message hub
// implements it and installs it while the hub runs; a null pointer means no client can hear, and
// nothing is sent.
#include <cstdint>
#include <vector>

#include "game/flow/EntryBatches.h"

class CTaskBoss;
struct BossMoveEntry;
struct BossActionEntry;

class IBossSender {
public:
    virtual ~IBossSender() = default;
    // 527 to the party: id, HP, SP and flag words of every listed unit that still exists.
    virtual void SendTargetList(const std::vector<EntryUnit>& units) = 0;
    // 488 to the party: the boss's position and heading with the first report's elapsed time.
    virtual void SendBossPosition(const CTaskBoss& task, const BossMoveEntry& first) = 0;
    // 489 to the party: the first queued action.
    virtual void SendBossAction(const CTaskBoss& task, const BossActionEntry& first) = 0;
};

inline IBossSender* g_pBossSender = nullptr;

#pragma once
// Three active party members with units of their own and a boss standing among them, on top of the
// game fixture. The boss is a bare base boss whose neutral action runs the script's waits, so that
// the base's machinery can be driven without a concrete boss.
#include <memory>
#include <vector>

#include "PartyFixture.h"
#include "game/boss/Boss.h"

namespace game_test {

class ScriptedBoss : public CBoss {
public:
    // Runs the neutral wait and, once it is over, the next script command.
    void ActionStep() override
    {
        ++steps;
        if (currentAction == kBossActNeutral && StepWait()) {
            waitFrames = 0;
            NextScriptStep();
        }
    }
    // Like the concrete boss: every event is ignored while the lock level is 2.
    void OnEvent() override
    {
        if (ignoreWhileLocked && lockLevel == kBossLockDeath) {
            return;
        }
        CBoss::OnEvent();
    }
    bool ignoreWhileLocked = false;
    int32_t steps = 0;
};

class BossTest : public PartyOf<3> {
protected:
    void SetUp() override
    {
        PartyOf<3>::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < kMembers; ++i) {
            records[i].collisionRadius = 40.0f;
            units[i].position[0] = 100.0f * static_cast<float>(i);
        }
        bossRecord.unitKind = kUnitKindBoss;
        bossRecord.id = 16;
        bossRecord.level = 30;
        bossRecord.maxHp = 30000;
        bossRecord.maxSp = 100;
        bossRecord.collisionRadius = 200.0f;
        boss = std::make_unique<ScriptedBoss>();
        boss->SetBossRecord(bossRecord, boss->statBlock);
        boss->idByte = 9;
        boss->position[1] = -2500.0f;
        boss->ClearFinished();
        RegisterUnit(boss.get());
    }
    void TearDown() override
    {
        boss.reset();
        PartyOf<3>::TearDown();
    }

    BossRecord bossRecord {};
    std::unique_ptr<ScriptedBoss> boss;
};

} // namespace game_test

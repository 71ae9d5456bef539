#pragma once
// Three active party members with units of their own and a boss standing among them, on top of the
// game fixture. The boss is a bare base boss whose neutral action runs the script's waits, so that
// the base's machinery can be driven without a concrete boss.
#include <array>
#include <memory>
#include <vector>

#include "GameFixture.h"
#include "StubNet.h"
#include "game/boss/Boss.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"
#include "units/CombatFixture.h"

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

class BossTest : public GameTest {
protected:
    static constexpr int kMembers = 3;

    void SetUp() override
    {
        GameTest::SetUp();
        g_pNetServices = &net;
        g_pPlayerControlSender = &sender;
        for (int i = 0; i < kMembers; ++i) {
            const int32_t slot = clients->AddPlayer(-1, static_cast<uint16_t>(i + 1));
            ASSERT_EQ(slot, i);
            members[i] = clients->GetConnectedPlayerBySlot(slot);
            clients->ActivatePlayer(members[i]);
            records[i].unitKind = 7;
            records[i].level = 5;
            records[i].maxHp = 300;
            records[i].maxSp = 40;
            records[i].collisionRadius = 40.0f;
            units[i].SetPlayerRecord(records[i]);
            units[i].idByte = static_cast<uint8_t>(i + 1);
            units[i].position[0] = 100.0f * static_cast<float>(i);
            members[i]->unit = &units[i];
            RegisterUnit(&units[i]);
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
        for (CPlayer* member : members)
            member->unit = nullptr;
        for (CPlayerUnit& unit : units)
            UnregisterUnit(&unit);
        g_pPlayerControlSender = nullptr;
        g_pNetServices = nullptr;
        GameTest::TearDown();
    }
    void SetStates(int16_t state)
    {
        for (CPlayerUnit& unit : units)
            unit.state = state;
    }

    StubNet net;
    units_test::RecordingControlSender sender;
    std::array<CPlayer*, kMembers> members {};
    std::array<CharacterRecord, kMembers> records;
    std::array<CPlayerUnit, kMembers> units;
    BossRecord bossRecord {};
    std::unique_ptr<ScriptedBoss> boss;
};

} // namespace game_test

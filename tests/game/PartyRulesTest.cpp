// The party step: the wiped party's return to town, the area-clear arming, the party-skill
// time-out, the end of a pause and the battle state.
#include "PartyFixture.h"
#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/events/EventManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/PartyRules.h"
#include "game/flow/TaskIds.h"
#include "game/objects/Actor.h"
#include "platform/Time.h"

namespace game_test {
namespace {

class PartyRulesTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        CAreaModeCtrl::integrityCheck = [] { return true; };
        control = CreateGameCtrlTask();
        // A stand-in SKILL task: the wipe and the battle state wait for one.
        auto* skillTask = new CTask();
        skillTask->id = kTaskIdSkill;
        skillTask->stateFunction = TaskNoop;
        tasks->AddTask(skillTask);
        // The party starts in field 7 of town 4 with no party message pending, marked by -1 in
        // both the family and the code.
        modes->ChangeAreaByKind(0, 4);
        modes->ChangeAreaByKind(1, 7); // a field of town 4
        clients->partyFamily = -1;
        clients->partyCode = -1;
        control->state = TASK_RUN;
    }

    CTaskGameCtrl* control = nullptr;
};

TEST_F(PartyRulesTest, AWipedPartyGoesHomeOnceUntilAFrameBreaksTheWipe)
{
    // State 3 is down for both members; a single frame runs the control task, which sends one
    // wipe, moves to town 4 and lowers level 5 to 4.
    SetStates(3);
    Frame(); // the game-control task runs the step
    EXPECT_EQ(sender.wipes, 1);
    EXPECT_EQ(modes->kind, 0);
    EXPECT_EQ(modes->town, 4);
    EXPECT_EQ(records[0].level, 4) << "the defeat penalty";
    EXPECT_EQ(clients->GetPlayerSyncCode(1), 336);
    EXPECT_EQ(clients->GetPlayerSyncCode(2), 336);
    EXPECT_EQ(clients->partyFamily, 0x7018);
    EXPECT_EQ(clients->partyCode, 338);

    clients->partyFamily = -1; // the town family's step is over; the party is still down
    UpdatePartyRules();
    EXPECT_EQ(sender.wipes, 1) << "not armed again while the wipe lasts";
    // A frame with member 1 standing re-arms the wipe, so the next all-down frame sends it again.
    units[1].state = 0;
    UpdatePartyRules();
    SetStates(3);
    UpdatePartyRules();
    EXPECT_EQ(sender.wipes, 2) << "armed again by a frame in which a member stood";
}

TEST_F(PartyRulesTest, NoWipeWhileThePartyMovesOrAClientJoinsOrLeaves)
{
    SetStates(3);
    // A pending party family and a queued join each block the wipe; both are tried with the
    // members down.
    clients->partyFamily = 0x7019;
    UpdatePartyRules();
    clients->partyFamily = -1;
    net.joinQueued = true;
    UpdatePartyRules();
    EXPECT_EQ(sender.wipes, 0);
    SetStates(5); // state 5 is not down
    net.joinQueued = false;
    UpdatePartyRules();
    EXPECT_EQ(sender.wipes, 0);
}

TEST_F(PartyRulesTest, WithoutASkillTaskNoWipeAndNoBattleState)
{
    // With the skill task gone, all-down members raise no wipe, and an enemy registered beside
    // standing members leaves the battle state 0.
    tasks->DeleteTaskNow(tasks->FindTask(kTaskIdSkill));
    SetStates(3);
    UpdatePartyRules();
    EXPECT_EQ(sender.wipes, 0);
    ObjectTypeRow enemyType {};
    enemyType.unitKind = kUnitKindEnemy;
    CUnit enemy;
    enemy.SetTypeRecord(enemyType);
    RegisterUnit(&enemy);
    SetStates(0);
    UpdatePartyRules();
    EXPECT_EQ(modes->battleState, 0);
}

TEST_F(PartyRulesTest, TheClearEventIsArmedLikeTheWipe)
{
    UpdatePartyRules();
    EXPECT_EQ(control->flags & kPartyArmClear, 0) << "fired: a field, no boss, a client";
    // It stays 0 on the second call, so the clear does not fire again.
    UpdatePartyRules();
    EXPECT_EQ(control->flags & kPartyArmClear, 0);
    BossRecord bossRecord {};
    bossRecord.unitKind = kUnitKindBoss;
    StatBlock block;
    CUnit boss;
    boss.SetBossRecord(bossRecord, block);
    RegisterUnit(&boss);
    UpdatePartyRules();
    EXPECT_NE(control->flags & kPartyArmClear, 0) << "armed again while the boss stands";
    UnregisterUnit(&boss);
    // With the boss gone and the mode back to a town, the flag cleared by hand is set again rather
    // than fired.
    modes->kind = 0;
    control->flags = 0;
    UpdatePartyRules();
    EXPECT_NE(control->flags & kPartyArmClear, 0) << "a town is never cleared";
}

// Counts the area clears it hears.
class ClearCounter : public CEventGrp {
public:
    // Listens only for the player control flag and counts each update with exactly that code.
    ClearCounter() { codeMask = kEventCtrlFlagPlayer; }
    bool Update(uint32_t code) override
    {
        clears += code == kEventCtrlFlagPlayer;
        return true;
    }
    int clears = 0;
};

// The enemy maker: a plain actor carrying a copy of the spawn record.
CActor* MakePlainActor(const ActorSpawnRecord& record)
{
    auto* actor = new CActor;
    CopySpawnRecord(actor->spawn, record);
    return actor;
}

// Event 0x20 fires once the last enemy of the place has fallen, and once only.
TEST_F(PartyRulesTest, TheAreaClearWaitsForTheLastEnemy)
{
    CActorManager manager;
    manager.SetEnemyMaker(&MakePlainActor);
    // The manager's place matches the record's location 1, 7, 0, 0, so the spawned enemies count
    // as in this place.
    manager.SetLocation(1, 7, 0, 0);
    auto* counter = new ClearCounter;
    g_pEventGrpManager->AddGroup(counter);
    ActorSpawnRecord record;
    InitSpawnRecord(record);
    record.groundSnap = 0;
    record.location[0] = 1;
    record.location[1] = 7;
    record.location[2] = record.location[3] = 0;
    CActor* enemies[2] = { manager.SpawnEnemy(record), manager.SpawnEnemy(record) };
    ASSERT_TRUE(enemies[0] != nullptr && enemies[1] != nullptr);
    ASSERT_TRUE(enemies[0]->IsActive());
    UpdatePartyRules();
    manager.RemoveEnemy(enemies[0]);
    UpdatePartyRules();
    EXPECT_EQ(counter->clears, 0) << "one enemy still stands";
    manager.RemoveEnemy(enemies[1]);
    // Three frames after the last enemy falls give exactly one clear.
    for (int frame = 0; frame < 3; ++frame)
        UpdatePartyRules();
    EXPECT_EQ(counter->clears, 1);
    // The counter was handed to the global event manager, so the manager is cleared before the
    // test ends.
    g_pEventGrpManager->Clear();
}

// Actors placed for a party that has gone: the placement state goes back to 0.
TEST_F(PartyRulesTest, ThePlacementStateEndsWhenNoPlayerIsActive)
{
    CAreaCtrl area;
    // State 2 holds while players are active and drops to 0 once every member is removed by client
    // id.
    area.changeState = 2;
    UpdatePartyRules();
    EXPECT_EQ(area.changeState, 2) << "players are active";
    for (CPlayer* member : members)
        clients->RemovePlayer(static_cast<uint16_t>(member->member.clientId));
    UpdatePartyRules();
    EXPECT_EQ(area.changeState, 0);
}

TEST_F(PartyRulesTest, APartySkillRequestTimesOutAfterAMinuteAcrossTheClockWrap)
{
    plat::TestClock clock; // starts just below the wrap
    plat::ScopedClock scoped(&clock);
    clients->partySkills = { 5 };
    // The request time is the clock as int32_t, taken just below the wrap.
    clients->firstRequestTime = static_cast<int32_t>(clock.Now());
    members[0]->partySkillMark = 1;
    clock.Advance(60000);
    // Exactly 60000 ms is not yet a time-out, with the difference taken across the wrap.
    UpdatePartyRules();
    EXPECT_NE(clients->firstRequestTime, 0);
    EXPECT_EQ(clients->partyGauge, 0);
    clock.Advance(1);
    // One more millisecond ends the request: the time resets to 0, the gauge goes to 50 and the
    // member's mark is cleared.
    UpdatePartyRules();
    EXPECT_EQ(clients->firstRequestTime, 0);
    EXPECT_EQ(clients->partyGauge, 50);
    EXPECT_EQ(members[0]->partySkillMark, 0);

    clients->partySkills.clear();
    UpdatePartyRules();
    EXPECT_EQ(clients->partyGauge, 0) << "no party skill to spend it on";
}

TEST_F(PartyRulesTest, APauseEndsWhenNoMemberWaitsAtItsCode)
{
    CTaskEntry* entry = CreateEntryTask();
    ASSERT_NE(entry, nullptr);
    modes->pauseBits = 1;
    clients->pauseFlag = 1;
    // While a member waits at code 388 the entry task stays frozen and no pause is sent.
    clients->SetPlayerSyncCode(388, 2);
    UpdatePartyRules();
    EXPECT_EQ(entry->state, TASK_FROZEN);
    EXPECT_TRUE(sender.pauses.empty());
    // Setting the code to -1 ends the pause: the entry task runs, bit 0 of pauseBits clears, one
    // pause of 1 is sent and the flag drops to 0.
    clients->SetPlayerSyncCode(-1, 2);
    UpdatePartyRules();
    EXPECT_EQ(entry->state, TASK_RUN);
    EXPECT_EQ(modes->pauseBits & 1, 0);
    EXPECT_EQ(sender.pauses, std::vector<uint8_t> { 1 });
    EXPECT_EQ(clients->pauseFlag, 0);
}

TEST_F(PartyRulesTest, TheBattleStateFollowsEnemiesNearStandingMembers)
{
    ObjectTypeRow enemyType {};
    enemyType.unitKind = kUnitKindEnemy;
    CUnit enemy;
    enemy.SetTypeRecord(enemyType);
    struct Case {
        const char* name;
        float radius;
        int32_t field;
        float enemyDistance; // negative: no enemy
        int16_t memberState;
        int32_t family;
        int32_t expected;
    };
    // Members stand at (1000, 1000) and the enemy lies along x at the given distance, so 2000 is
    // inside a 2200 radius and 2300 outside. A negative radius gives battle in fields 1 to 13 even
    // with no enemy, but in field 14 only with an enemy, at any distance.
    for (const Case& c : {
             Case { "enemy inside the radius", 2200.0f, 7, 2000.0f, 0, -1, 1 },
             Case { "enemy outside", 2200.0f, 7, 2300.0f, 0, -1, 0 },
             Case { "negative radius in fields 1-13", -1.0f, 7, -1.0f, 0, -1, 1 },
             Case { "negative radius in field 14, no enemy", -1.0f, 14, -1.0f, 0, -1, 0 },
             Case { "negative radius in field 14: any distance", -1.0f, 14, 20000.0f, 0, -1, 1 },
             Case { "members down", 2200.0f, 7, 100.0f, 3, -1, 0 },
             Case { "a party message pending", 2200.0f, 7, 100.0f, 0, 0x7019, 0 },
         }) {
        // Every case resets the battle fields and removes the enemy first, so no case carries into
        // the next.
        modes->battleState = 0;
        modes->battleHold = 0;
        modes->battleRadius = c.radius;
        modes->field = c.field;
        clients->partyFamily = c.family;
        SetStates(c.memberState);
        for (CPlayerUnit& unit : units)
            unit.position[0] = unit.position[1] = 1000.0f;
        UnregisterUnit(&enemy);
        if (c.enemyDistance >= 0.0f) {
            enemy.position[0] = 1000.0f + c.enemyDistance;
            enemy.position[1] = 1000.0f;
            RegisterUnit(&enemy);
        }
        UpdatePartyRules();
        EXPECT_EQ(modes->battleState, c.expected) << c.name;
    }
}

} // namespace
} // namespace game_test

/*
 * Implements one concrete boss. The constructor takes the next enemy id, loads the first-form
 * record's stats and collider size, builds the "e6b1" model, finds the arena, publishes a mode
 * state and starts the first-form script. Each Update first counts down a revival and tells the
 * clients when the boss is back in play. It then runs the base frame and holds the stagger
 * cooldown while the players are held or the boss hides. ExecScriptCommand adds this boss's attack
 * commands; several of them pick a close attack or a fallback by whether a player stands within
 * the attack's radius. Defeat either keeps the boss for its first form or ends it and spawns a
 * remnant enemy in its place.
 */
#include "game/boss/Boss12.h"

#include <cmath>

#include "app/Angle.h"
#include "app/Random.h"
#include "game/MessageSender.h"
#include "game/actors/ActorManager.h"
#include "game/boss/Boss12Tables.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/MotherTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillTask.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "model/ClumpNode.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/ModelRecords.h"
#include "model/OwnerTag.h"
#include "area/ActorSpawnRecord.h"

namespace {

constexpr uint16_t kBossFamily = 0x7022;
// Broadcast under kBossFamily with the id byte when the revival countdown reaches zero.
constexpr int16_t kBossBackInPlay = 555;
constexpr float kStartY = -2500.0f;
constexpr uint32_t kColliderMask = 0x40000002u;
// How long a script retries when no target can be found, and what a wait of -1 becomes while any
// player is up.
constexpr int32_t kRetryFrames = 30;
// The idle time used while a party skill's timeline runs; the same command runs again after it.
constexpr int32_t kTimelineWait = 60;
constexpr uint32_t kNearPlayerKinds = 0x03;
// Commands of this boss on top of the base's.
enum : int32_t {
    kCmdWave = 1,
    kCmdSkill = 10,
    kCmdMagic = 14,
    kCmdSigil = 15,
    kCmdUpOrMagic = 16,
    kCmdDownOrBombs = 17,
    kCmdCloseOrMagic = 18,
    kCmdRainBomb = 19,
};
// Attack ids whose radius decides between a close attack and its fallback.
constexpr int32_t kUpwardBreath = 79;
constexpr int32_t kDownwardBreath = 80;
constexpr int32_t kCloseAttack = 81;

bool TimelineRuns()
{
    const CTaskSkill* skill = GetSkillTask();
    // No skill task means no timeline is running.
    return skill != nullptr && skill->IsPartySkillRunning();
}

// A player within the attack's radius of the boss.
bool PlayerWithin(CBoss& boss, int32_t attackId)
{
    const SkillRecord* attack = GetBossAttackRecord(attackId);
    // Without an attack record the check fails, so the fallback action is taken.
    return attack != nullptr && FindNearestUnit(&boss, kNearPlayerKinds, 0, attack->radius) != nullptr;
}

} // namespace

CBoss* CreateBoss12()
{
    return new CBoss12();
}

CBoss12::CBoss12()
{
    if (g_pActorManager != nullptr) {
        // Takes the manager's next enemy id and advances it by one, as a byte.
        idByte = g_pActorManager->NextEnemyId();
        g_pActorManager->SetNextEnemyId(static_cast<uint8_t>(idByte + 1));
    }
    if (const BossRecord* record = GetBossRecord(kFirstFormRecord)) {
        SetBossRecord(*record, statBlock);
        collider.radius = record->collisionRadius;
        collider.height = record->collisionHeight;
    }
    motionTable = boss12::MotionTable();
    // Unlike a bare boss, this one runs, updates its model, collides and starts armoured.
    finished = 0;
    modelUpdate = 1;
    collisionEnabled = 1;
    armoured = 1;
    position[0] = 0.0f;
    position[1] = kStartY;
    position[2] = 0.0f;
    // position[3] is set to 0 here, while the collider below gets w = 1.
    position[3] = 0.0f;
    rotation[2] = kAnglePi;
    heading = kAnglePi;
    headingToTarget = kAnglePi;
    collider.position = { position[0], position[1], position[2], 1.0f };
    collider.meshMask = kColliderMask;
    collider.groupBits = Kind();
    collider.SetEnabled(true);

    modelFile = FindModelFile("e6b1");
    if (modelFile != nullptr) {
        const COwnerTag owner(1, 13, -1, -1);
        // The clump and the instance are owned here; sceneNode and modelInstance only point at
        // them.
        m_clump = std::make_unique<CClumpNode>(owner, dynamic_cast<ClumpRecord*>(modelFile->FindObject("CMP_trall")));
        m_instance = std::make_unique<CModelInstance>(owner);
        m_instance->AttachClump(m_clump.get());
        sceneNode = m_clump.get();
        modelInstance = m_instance.get();
    }
    // Taken even at the interruptible level, because no lock is held yet.
    SetAction(kBossActNeutral, kBossLockInterruptible, 1);
    for (auto& effect : effects) {
        effect = std::make_unique<CModelInstance>();
    }

    RegisterUnit(this);
    effectHandle = -1;
    FindArenaCentre();
    CreateModeState();
    for (int i = 0; i < 4; ++i) {
        // Keeps a copy of the centre FindArenaCentre found.
        arenaCentreCopy[i] = arenaCentre[i];
    }
    SelectScript(kFirstFormScript);
    revivalCountdown = 0;
}

CBoss12::~CBoss12()
{
    // The instances refer to the clump: they go first.
    modelInstance = nullptr;
    sceneNode = nullptr;
    m_instance.reset();
    m_clump.reset();
    UnregisterUnit(this);
}

void CBoss12::SelectScript(int32_t index)
{
    scriptIndex = index;
    SetScript(boss12::Script(index));
    if (script != nullptr) {
        // Runs the script's first command at once and keeps the position it answers.
        scriptPosition = ExecScriptCommand(script, 0);
    }
}

bool CBoss12::ReportsOwnRecord(int16_t action) const
{
    // The wave and actions 20..26 go out with the boss's own action record, so Update does not
    // queue them.
    return action == kBoss12ActWave || (action >= kBoss12ActBreathU && action <= kBoss12ActRainBomb);
}

void CBoss12::Update()
{
    // Checked before alive, so a revival still lands while the boss is not alive. The unit is back
    // in play on the frame the count reaches zero.
    if (revivalCountdown != 0 && --revivalCountdown == 0) {
        state = 0;
        if (g_pGameMessageSender != nullptr) {
            g_pGameMessageSender->BroadcastCodeByte(kBossFamily, kBossBackInPlay, static_cast<int8_t>(idByte));
        }
    }
    if (!alive) {
        // When not alive, the base frame does not run.
        return;
    }
    CBoss::Update();
    status.mark = 0;
    // While the players are held or the boss hides, its stagger timer does not run down.
    if ((holdingPlayers || hidden) && !omenPose && statBlock.staggerCooldown > 0) {
        ++statBlock.staggerCooldown;
    }
}

void CBoss12::SetAction(int16_t action, int32_t level, int32_t playMotion)
{
    // Only a call the base would take changes the action.
    const bool taken = level >= kBossLockInterruptible && level <= kBossLockScripted &&
                       !(level == kBossLockInterruptible && lockLevel != 0);
    const int16_t old = currentAction;
    CBoss::SetAction(action, level, playMotion);
    if (taken) {
        previousAction = old;
    }
}

void CBoss12::OnEvent()
{
    // Under the death lock every event is dropped and no status is watched.
    if (lockLevel == kBossLockDeath) {
        return;
    }
    const int16_t kind = lastEvent.kind;
    if (kind != kEventDamage && kind != kEventSkillDamage) {
        // Every non-damage event goes to the base and is then watched.
        CBoss::OnEvent();
        CTaskBoss::WatchStatus(*this);
        return;
    }
    const int16_t value = lastEvent.values[0];
    if (!GetClientManager().AreAllPlayersDown() && value >= 0) {
        // The same armour rule as the base: a tenth of the damage, with half the maximum as the
        // floor.
        const int32_t newHp = armoured ? std::max<int32_t>(hp - value / 10, maxHp / 2) : hp - value;
        if (newHp <= 0) {
            TakePartyOutOfPlay();
            ResetStatus();
            // Movement stops on death. Unlike the base, the death motion plays with playMotion 1.
            speed = 0.0f;
            drift[0] = drift[1] = drift[2] = 0.0f;
            drift[3] = 1.0f;
            SetAction(kBossActDead, kBossLockDeath, 1);
            hp = 0;
        } else {
            hp = static_cast<int16_t>(newHp);
            // Only plain damage taken in the neutral action starts a reaction; skill damage and
            // busy actions only lose HP.
            if (kind == kEventDamage && currentAction == kBossActNeutral) {
                // The reaction keeps the running wait.
                const int32_t frames = waitFrames;
                const int32_t counter = waitCounter;
                const int32_t frame = g_pTaskMother != nullptr ? g_pTaskMother->frameCounter : 0;
                SetAction(frame % 2 != 0 ? kBossActDmg0 : kBossActDmg1, kBossLockInterruptible, 1);
                waitFrames = frames;
                waitCounter = counter;
            }
        }
    }
    CTaskBoss::WatchStatus(*this);
}

bool CBoss12::ChooseScriptTarget(int32_t policy, int32_t position, int32_t* next)
{
    CUnit* chosen = nullptr;
    // A non-negative policy goes to SelectTarget. A negative one picks at random among the
    // standing players.
    if (policy >= 0) {
        chosen = SelectTarget(policy, kBossNoDistanceLimit);
    } else {
        (void)MtRandom();
        CUnit* standing[CClientManager::kSlots] = {};
        int32_t count = 0;
        const CClientManager& clients = GetClientManager();
        for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
            CPlayer* player = clients.GetActivePlayerBySlot(i);
            if (player != nullptr && IsLiveUnit(player->unit) && player->unit->state == 0) {
                standing[count++] = player->unit;
            }
        }
        if (count == 0) {
            // The wait of -1 becomes 30 frames unless every player is down. The script then moves
            // two words on.
            RunCommand(kCmdWait, kWaitUntilReplaced);
            *next = position + 2;
            return false;
        }
        const int32_t r = static_cast<int32_t>(MtRandom());
        // The remainder can be negative, and abs keeps the index in range. For example, r = -7 and
        // count 3 give -1, then index 1.
        chosen = standing[std::abs(r % count)];
    }
    // A dead or fallen pick falls back to the standing player with the least HP.
    if (!IsLiveUnit(chosen) || chosen->state != 0) {
        chosen = SelectTarget(kPolicyLeastHp, kBossNoDistanceLimit);
    }
    if (!IsLiveUnit(chosen) || chosen->state != 0) {
        RunCommand(kCmdWait, kRetryFrames);
        *next = position;
        return false;
    }
    target = chosen;
    TrackTarget();
    return true;
}

int32_t CBoss12::ExecScriptCommand(const int32_t* words, int32_t pos)
{
    if (TimelineRuns()) {
        // A party skill's timeline is playing: idle without moving on.
        waitFrames = kTimelineWait;
        waitCounter = 0;
        lastCommand = kCmdWait;
        SetAction(kBossActNeutral, kBossLockIdle, 1);
        // The position is answered unchanged, so the command runs again after the 60-frame wait.
        return pos;
    }
    if (words[pos] == kScriptWrap) {
        // The wrap word sends the script back to its first command.
        pos = 0;
    }
    const int32_t command = words[pos];
    lastCommand = command;
    int32_t next = pos + 1;
    switch (command) {
    case kCmdWave:
        SetAction(omenPose ? kBoss12ActOmenWave : kBoss12ActWave, kBossLockScripted, 1);
        return pos + 1;
    case kCmdWait: {
        speed = 0.0f;
        drift[0] = drift[1] = drift[2] = 0.0f;
        drift[3] = 1.0f;
        int32_t frames = words[pos + 1];
        // A wait of -1 lasts until the action is replaced only while every player is down;
        // otherwise it lasts 30 frames.
        if (frames == kWaitUntilReplaced && !GetClientManager().AreAllPlayersDown()) {
            frames = kRetryFrames;
        }
        waitFrames = frames;
        waitCounter = 0;
        // In the omen pose the wait holds the omen action at the scripted lock instead of the idle
        // neutral one.
        if (omenPose) {
            SetAction(kBossActOmen, kBossLockScripted, 1);
        } else {
            SetAction(kBossActNeutral, kBossLockIdle, 1);
        }
        return pos + 2;
    }
    case kCmdSkillOnTarget:
        if (!ChooseScriptTarget(words[pos + 1], pos, &next)) {
            return next;
        }
        StartSkill(this, target, words[pos + 2], true);
        // The command word, the policy and the skill take three words, and the boss waits until
        // the skill ends.
        RunCommand(kCmdWait, kWaitUntilSkillEnds);
        return pos + 3;
    case kCmdSkill:
        if (!ChooseScriptTarget(words[pos + 1], pos, &next)) {
            return next;
        }
        SetAction(kBoss12ActSkill, kBossLockScripted, 1);
        return pos + 2;
    case kCmdSkillOnSelf:
        if (!IsLiveUnit(target)) {
            // Makes sure a target is set even though the skill is aimed at the boss itself.
            target = SelectTarget(kPolicyLeastHp, kBossNoDistanceLimit);
        }
        StartSkill(this, this, words[pos + 1], true);
        RunCommand(kCmdWait, kWaitUntilSkillEnds);
        return pos + 2;
    case kCmdMagic:
        SetAction(kBoss12ActMagic, kBossLockScripted, 1);
        return pos + 1;
    case kCmdSigil:
        SetAction(kBoss12ActSigilAtk, kBossLockScripted, 1);
        return pos + 1;
    case kCmdUpOrMagic:
        // The upward breath is used when a player is within its radius; otherwise the boss casts
        // magic.
        SetAction(PlayerWithin(*this, kUpwardBreath) ? kBoss12ActBreathU : kBoss12ActMagic, kBossLockScripted, 1);
        return pos + 1;
    case kCmdDownOrBombs:
        SetAction(PlayerWithin(*this, kDownwardBreath) ? kBoss12ActBreathD : kBoss12ActRainBomb, kBossLockScripted, 1);
        return pos + 1;
    case kCmdCloseOrMagic:
        SetAction(PlayerWithin(*this, kCloseAttack) ? kBoss12ActAttack0 : kBoss12ActMagic, kBossLockScripted, 1);
        return pos + 1;
    case kCmdRainBomb:
        SetAction(kBoss12ActRainBomb, kBossLockScripted, 1);
        return pos + 1;
    default:
        // Base commands such as escape, chase and move are left to CBoss.
        return CBoss::ExecScriptCommand(words, pos);
    }
}

CUnit* CBoss12::Defeat()
{
    // The stagger gauge and cooldown are cleared and the defeat is counted whichever form ends.
    statBlock.staggerGauge = 0;
    statBlock.staggerCooldown = 0;
    ++defeatCount;
    if (firstForm) {
        // In the first form the boss stays in play and is answered itself.
        return this;
    }
    alive = 0;
    SetFinished();
    return SpawnRemnant();
}

CUnit* CBoss12::SpawnRemnant()
{
    IEnemyActors* actors = EnemyActors();
    if (actors == nullptr || GetEnemyRecord(kBossRemnantEnemy) == nullptr) {
        // Null when there are no enemy actors or no record for the remnant.
        return nullptr;
    }
    const CAreaModeCtrl& ctrl = GetAreaModeCtrl();
    ActorSpawnRecord record {};
    InitSpawnRecord(record);
    // The area number follows the area kind: 0 the town, 1 the field, any other the dungeon. Floor
    // and room are filled only for kind 2.
    const int32_t number = ctrl.kind == 0 ? ctrl.town : ctrl.kind == 1 ? ctrl.field : ctrl.dungeon;
    record.location[0] = static_cast<uint16_t>(ctrl.kind);
    record.location[1] = static_cast<uint16_t>(number);
    record.location[2] = static_cast<uint16_t>(ctrl.kind == 2 ? ctrl.floor : 0);
    record.location[3] = static_cast<uint16_t>(ctrl.kind == 2 ? ctrl.room : 0);
    for (int i = 0; i < 4; ++i) {
        record.position[i] = position[i];
        record.orientation[i] = rotation[i];
    }
    // The remnant takes the boss's x, y and orientation, but a fixed height with w = 1.
    record.position[2] = kRemnantHeight;
    record.position[3] = 1.0f;
    record.kind = kSpawnKindEnemy;
    record.type = kBossRemnantEnemy;
    record.groundSnap = 0;
    record.source = -1;
    CActor* actor = actors->SpawnGroup(record, 1);
    auto* enemy = dynamic_cast<CEnemy*>(actor);
    // The spawned actor is set again to the fixed height and to state 1.
    if (actor != nullptr) {
        actor->position[2] = kRemnantHeight;
        actor->state = 1;
    }
    if (enemy != nullptr) {
        enemy->wakeCountdown = kRemnantNoticeFrames;
    }
    // The actor is answered even when it is not a CEnemy, and may be null.
    return actor;
}

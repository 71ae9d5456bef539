// The operator program in process with three scripted players over loopback on the boss road: the
// party is moved to field 13 by a call on the game queue, as the event groups do in play; the
// players declare themselves ready (486) and the battle opens (487); the boss's movements (488) and
// actions (489) reach the party, and an attack's record replays to the damage the host dealt; two
// item events on the boss turn it into its second form (555) and then end it, leaving enemy 197;
// the defeat reports of all three players take its HP and SP.
#include "FieldRoad.h"

#include "app/TaskList.h"
#include "game/boss/Boss12.h"
#include "game/boss/BossTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterRecord.h"
#include "game/records/GameRecords.h"
#include "game/units/GameRandom.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"

namespace operator_e2e {
namespace {

constexpr uint8_t kRemnantEnemy = 197;
constexpr int16_t kCodeBossItemEvent = 490;
constexpr int16_t kCodeBossItemResult = 491;
constexpr int16_t kCodeBossItemFailed = 493;
constexpr int32_t kCloseAttack = 81;

// The one entry of 491 and who it names.
struct BossItemResult {
    uint8_t key = 0;
    uint16_t bossId = 0, count = 0, given = 0;
};

bool DecodeBossItemResult(const peers::Bytes& body, BossItemResult& out)
{
    peers::WireReader r(body);
    r.U16(); // code
    out.key = r.U8();
    r.U16(); // loot kind
    r.U8(); // side effect
    r.U32(); // its roll
    out.bossId = r.U16();
    out.count = r.U16();
    out.given = r.U16();
    r.U8(); // item category
    r.U16(); // item index
    r.U8(); // the side effect's outcome
    return r.ok() && r.Left() == 0;
}

// The road's characters: a real defence, so that a hit depends on it and on the attack's power,
// and a poor evasion, so that most of the boss's swings land.
constexpr int16_t kRoadDefence = 40;
constexpr int16_t kRoadEvasion = -300;
constexpr int16_t kRaisedHp = 30000;
constexpr int kCloseAttackTries = 12;

peers::PeerCharacterBlock RoadCharacter()
{
    peers::PeerCharacterBlock block;
    block.stats[1] = kRoadDefence;
    block.stats[3] = kRoadEvasion;
    return block;
}

// What the hit reads of the boss and of its target besides the target's defence and evasion.
struct HitSides {
    int16_t bossStats[kUnitStatCount] = {};
    int16_t bossChances[kSpecialChanceCount] = {};
    int16_t guard = 0;
    int32_t targetHp = 0;
    bool takesHeavyBlows = false;
};

// Draws once for a chance that is not 0; true when the draw is at most the chance.
bool ChanceFires(int16_t chance)
{
    return chance != 0 && static_cast<int32_t>(GameRandom(0x7FFFFFFF) % 100) <= chance;
}

// One physical hit without elements, from the rules of the game worked out here: the hit roll drawn
// from the target's random state, raised by the attacker's accuracy over two thirds of the evasion;
// power plus attack, squared, over twice the defence, scaled by the roll and the attack's rate,
// never above 9999; then the boss's critical (doubles) and heavy blow (at least three quarters of
// the HP), the leeches' draws, and the target's guard (nothing). -1 for a miss.
int32_t ExpectedPhysicalHit(uint32_t state, const SkillRecord& attack, const HitSides& sides, int32_t defence,
                            int32_t evasion)
{
    SeedGameRandom(state);
    int32_t roll = static_cast<int32_t>(GameRandom(0x7FFFFFFF) % 101);
    if (roll < 5)
        return -1;
    if (roll >= 95) {
        roll = 100;
    } else {
        roll += (sides.bossStats[2] - evasion * 2 / 3 + attack.secondValue) / 10;
        if (roll < 50)
            return -1;
        roll = std::min(roll, 100);
    }
    const int32_t power = std::max(1, attack.power + sides.bossStats[0]);
    const int32_t base = std::max(1, power * power / (2 * std::max(1, defence)) * roll / 100);
    int32_t damage = std::min(9999, base * attack.percent / 100);
    if (ChanceFires(sides.bossChances[kChanceCritical]))
        damage *= 2;
    if (ChanceFires(sides.bossChances[kChanceHeavyBlow]) && sides.takesHeavyBlows)
        damage = std::max(damage, sides.targetHp * 3 / 4);
    ChanceFires(sides.bossChances[kChanceHpLeech]);
    ChanceFires(sides.bossChances[kChanceSpLeech]);
    if (ChanceFires(sides.guard))
        damage = 0;
    return damage;
}

CBoss12* TheBoss()
{
    return g_pTaskBoss != nullptr ? dynamic_cast<CBoss12*>(g_pTaskBoss->boss.get()) : nullptr;
}

class BossRoad : public FieldRoad {
protected:
    // The party joins the demo area and is moved to field 13; every player declares itself ready
    // and the battle opens with 487 naming the boss. The keys in join order (empty on a failure).
    std::vector<uint8_t> OpenBossBattle()
    {
        std::vector<uint8_t> keys;
        const peers::PeerCharacterBlock character = RoadCharacter();
        OpenDemoArea();
        if (HasFatalFailure())
            return keys;
        for (const char* name : { "Ann", "Bob", "Cid" })
            keys.push_back(static_cast<uint8_t>(Join(name, &character).game->Join().clientId));
        partyKeys = keys;
        EXPECT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 13); }));
        bool waiting = false;
        const bool opened = Until([&] {
            OnGame([&] {
                waiting = TheBoss() != nullptr && GetAreaBossState() == kAreaBossBattle
                    && GetClientManager().partyCode == 486 && TheActorManager().Location()[1] == 13;
            });
            return waiting;
        }, 60000);
        if (!opened) {
            ADD_FAILURE() << "the boss battle was not opened on field 13";
            return {};
        }
        uint8_t bossId = 0;
        OnGame([&] { bossId = TheBoss()->idByte; });
        for (auto& m : members)
            EXPECT_TRUE(m->game->EnterBossStage());
        EXPECT_TRUE(Until([&] {
            return std::all_of(members.begin(), members.end(), [](auto& m) { return !m->game->BossEnds().empty(); });
        }));
        for (auto& m : members) {
            EXPECT_EQ(m->game->BossEnds(), std::vector<uint8_t> { bossId }) << m->name;
            EXPECT_FALSE(m->game->BossStepPending());
        }
        bool running = false;
        OnGame([&] { running = g_pTaskBoss != nullptr && g_pTaskBoss->state == TASK_RUN && GetAreaBossState() == 0; });
        EXPECT_TRUE(running);
        return keys;
    }

    struct CloseHit {
        int32_t hpAfter = 0;
        int32_t expected = -1;
    };
    // The boss swings its close attack next to Ann with every player's HP raised, so that the hit
    // cannot be hidden by the floor at 0; its target's HP once the hit has landed, and the hit its
    // record replays to.
    void CloseAttackOnAnn(const std::vector<uint8_t>& keys, CloseHit& out)
    {
        bool placed = false;
        const size_t mark = members[1]->game->BossActions().size();
        ASSERT_TRUE(OnGame([&] {
            CBoss12* boss = TheBoss();
            CPlayer* ann = GetClientManager().FindActivePlayer(keys[0]);
            if (boss == nullptr || ann == nullptr || ann->unit == nullptr)
                return;
            for (uint8_t key : keys)
                if (CPlayer* p = GetClientManager().FindActivePlayer(key); p != nullptr && p->unit != nullptr)
                    p->unit->hp = p->unit->maxHp = kRaisedHp;
            for (int i = 0; i < 3; ++i)
                boss->position[i] = ann->unit->position[i] + (i == 0 ? 100.0f : 0.0f);
            boss->SetAction(kBoss12ActAttack0, kBossLockScripted, 1);
            placed = true;
        }));
        ASSERT_TRUE(placed);
        peers::BossAction attack;
        ASSERT_TRUE(Until([&] {
            const auto& actions = members[1]->game->BossActions();
            for (size_t i = mark; i < actions.size(); ++i)
                if (actions[i].actionId == kBoss12ActAttack0 && actions[i].accepted) {
                    attack = actions[i];
                    return true;
                }
            return false;
        }));
        ASSERT_FALSE(attack.bytes.empty());
        // The attack's target, taken while the attack holds it; the hit has landed once the attack
        // has gone past its holding step.
        CUnit* hit = nullptr;
        bool landed = false;
        ASSERT_TRUE(Until([&] {
            OnGame([&] {
                CBoss12* boss = TheBoss();
                if (boss == nullptr)
                    return;
                const bool attacking = boss->currentAction == kBoss12ActAttack0;
                if (attacking && boss->actionStep == 1 && IsLiveUnit(boss->target))
                    hit = boss->target;
                landed = hit != nullptr && (!attacking || boss->actionStep >= 2);
            });
            return landed;
        }));
        bool read = false;
        HitSides sides;
        int32_t defence = 0, evasion = 0;
        ASSERT_TRUE(OnGame([&] {
            CBoss12* boss = TheBoss();
            if (boss == nullptr || boss->Stats() == nullptr || !IsLiveUnit(hit) || hit->PlayerRecord() == nullptr)
                return;
            out.hpAfter = hit->hp;
            std::copy(boss->Stats()->stats, boss->Stats()->stats + kUnitStatCount, sides.bossStats);
            std::copy(boss->status.chances, boss->status.chances + kSpecialChanceCount, sides.bossChances);
            sides.guard = hit->status.chances[kChanceGuard];
            sides.targetHp = kRaisedHp;
            sides.takesHeavyBlows = hit->TakesHeavyBlows();
            defence = hit->PlayerRecord()->effectiveStats[1];
            evasion = hit->PlayerRecord()->effectiveStats[3];
            read = true;
        }));
        ASSERT_TRUE(read);
        // The rules below leave elements out: the attack has none.
        const SkillRecord& closeAttack = *GetBossAttackRecord(kCloseAttack);
        ASSERT_EQ(closeAttack.flags & 0xFFu, kSkillPhysical);
        // The host took the character's defence from what the player reported; the evasion is that
        // and what the worn equipment adds.
        EXPECT_EQ(defence, kRoadDefence);
        EXPECT_LE(evasion, kRoadEvasion + 10);
        // The client's replay: the seed gives one state per listed target, the target's state its
        // roll. The generator is the game thread's, so the replay runs there.
        ASSERT_TRUE(OnGame([&] {
            const uint32_t kept = GetGameRandomState();
            SeedGameRandom(static_cast<uint32_t>(attack.seed));
            uint32_t state = 0;
            for (size_t i = 0; i < attack.bytes.size(); ++i) {
                const uint32_t next = GameRandom(0x7FFFFFFF);
                if (FindUnitByTargetType(attack.bytes[i], attack.byte) == hit)
                    state = next;
            }
            out.expected = ExpectedPhysicalHit(state, closeAttack, sides, kRoadDefence, evasion);
            SeedGameRandom(kept);
        }));
    }

    // Messages the test reads itself once it has taken the links over.
    void Keep(size_t member, const peers::ClientMessage& message) override
    {
        heard[member].push_back(message);
    }
    std::vector<peers::Bytes> Heard(size_t member, uint16_t family, int16_t code) const
    {
        std::vector<peers::Bytes> out;
        auto it = heard.find(member);
        if (it != heard.end())
            for (const peers::ClientMessage& m : it->second)
                if (m.family == family && BodyCode(m.body) == code)
                    out.push_back(m.body);
        return out;
    }

    // The key of a player whose loot share is whole now, so that its item event passes the roll.
    uint8_t WholeShareKey()
    {
        uint8_t key = 0;
        OnGame([&] {
            CClientManager& clients = GetClientManager();
            clients.ComputeShares();
            for (int32_t slot = 0; slot < CClientManager::kSlots && key == 0; ++slot)
                if (CPlayer* p = clients.GetActivePlayerBySlot(slot); p != nullptr && p->sharePercent >= 100.0f)
                    key = static_cast<uint8_t>(p->playerKey);
        });
        return key;
    }
    size_t MemberOf(uint8_t key) const
    {
        for (size_t i = 0; i < partyKeys.size(); ++i)
            if (partyKeys[i] == key)
                return i;
        return 0;
    }
    void SendBossItemEvent(uint8_t key, uint8_t bossId)
    {
        peers::Bytes body = peers::WireWriter().U16(kCodeBossItemEvent).U8(key).U16(2).U16(1).U16(bossId).Take();
        members[MemberOf(key)]->client.Send(peers::kPlayerControlFamily, body);
    }

    std::map<size_t, std::vector<peers::ClientMessage>> heard;
    std::vector<uint8_t> partyKeys;
};

TEST_F(BossRoad, TheBattleOpensReportsTheBossAndTwoItemEventsEndIt)
{
    const std::vector<uint8_t> keys = OpenBossBattle();
    ASSERT_EQ(keys.size(), 3u);

    // The boss's movement reports and action changes reach every player.
    ASSERT_TRUE(Until([&] {
        return std::all_of(members.begin(), members.end(), [](auto& m) {
            return !m->game->BossPositions().empty() && !m->game->BossActions().empty();
        });
    }));
    EXPECT_EQ(members[0]->game->BadBodies(), 0);

    // Close attacks next to Ann: each one's record (attack, targets, seed) as the party hears it
    // replays, through the hit rules worked out here, to the damage the host dealt. A swing may
    // miss; the attacks go on until one has landed.
    CloseHit hit;
    for (int attempt = 0; attempt < kCloseAttackTries && hit.expected <= 0; ++attempt) {
        CloseAttackOnAnn(keys, hit);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(hit.hpAfter, hit.expected > 0 ? kRaisedHp - hit.expected : kRaisedHp)
            << "expected " << hit.expected << " on attempt " << attempt << ", HP after " << hit.hpAfter;
    }
    EXPECT_GT(hit.expected, 0) << "no close attack landed";

    // The item events: the test reads the links from here on.
    TakeOverClients();
    uint8_t bossId = 0;
    OnGame([&] { bossId = TheBoss() ? TheBoss()->idByte : 0; });
    const uint8_t first = WholeShareKey();
    ASSERT_NE(first, 0);
    SendBossItemEvent(first, bossId);
    ASSERT_TRUE(Heed([&] { return !Heard(2, peers::kPlayerControlFamily, kCodeBossItemResult).empty(); }));
    BossItemResult result;
    ASSERT_TRUE(DecodeBossItemResult(Heard(2, peers::kPlayerControlFamily, kCodeBossItemResult)[0], result));
    EXPECT_EQ(result.key, first);
    EXPECT_EQ(result.bossId, bossId);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.given, bossId); // the first form gives itself
    int16_t record = -1;
    ASSERT_TRUE(Heed([&] { return !Heard(0, peers::kBossFamily, peers::kBsCodeFormChange).empty(); }));
    OnGame([&] { record = TheBoss() && TheBoss()->BossType() ? TheBoss()->BossType()->id : -1; });
    EXPECT_EQ(record, CBoss12::kSecondFormRecord);
    EXPECT_EQ(Heard(0, peers::kBossFamily, peers::kBsCodeFormChange)[0], (peers::Bytes { 0x02, 0x2B, bossId }));

    // The second: the boss ends, leaving enemy 197 behind, and both boss tasks go.
    const uint8_t second = WholeShareKey();
    ASSERT_NE(second, 0);
    SendBossItemEvent(second, bossId);
    ASSERT_TRUE(Heed([&] { return Heard(2, peers::kPlayerControlFamily, kCodeBossItemResult).size() == 2; }));
    ASSERT_TRUE(DecodeBossItemResult(Heard(2, peers::kPlayerControlFamily, kCodeBossItemResult)[1], result));
    EXPECT_EQ(result.count, 2);
    int32_t remnantType = -1;
    bool tasksGone = false;
    ASSERT_TRUE(Heed([&] {
        OnGame([&] {
            tasksGone = g_pTaskBoss == nullptr && g_pGameTaskList->FindTask(kTaskIdBossEffect) == nullptr;
            if (CActor* remnant = TheActorManager().FindEnemyById(static_cast<int16_t>(result.given)))
                remnantType = remnant->EnemyType() ? remnant->EnemyType()->id : -1;
        });
        return tasksGone;
    }));
    EXPECT_EQ(remnantType, kRemnantEnemy);
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_TRUE(Heard(i, peers::kPlayerControlFamily, kCodeBossItemFailed).empty());
}

// The defeat reports of all three players take the boss's HP and SP.
TEST_F(BossRoad, DefeatReportsFromThePartyTakeTheBossesHpAndSp)
{
    ASSERT_EQ(OpenBossBattle().size(), 3u);
    bool standing = false;
    OnGame([&] { standing = TheBoss() != nullptr && TheBoss()->hp > 0 && TheBoss()->state == 0; });
    ASSERT_TRUE(standing);
    for (size_t i = 0; i + 1 < members.size(); ++i)
        ASSERT_TRUE(members[i]->game->SendBossDefeatReport());
    ASSERT_TRUE(GameFrames(10));
    OnGame([&] { standing = TheBoss() != nullptr && TheBoss()->hp > 0; });
    EXPECT_TRUE(standing) << "two of three reports must not finish the boss";
    ASSERT_TRUE(members.back()->game->SendBossDefeatReport());
    bool taken = false;
    ASSERT_TRUE(Until([&] {
        OnGame([&] { taken = TheBoss() != nullptr && TheBoss()->hp == 0 && TheBoss()->sp == 0; });
        return taken;
    }));
}

} // namespace
} // namespace operator_e2e

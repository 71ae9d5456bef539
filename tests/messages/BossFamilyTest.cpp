// The boss family: the party's ready declarations and the battle's start handshake, the defeat
// reports, and the boss's messages to the party.
#include "messages/EnemyInfoFixture.h"

#include "client/BossCodec.h"
#include "client/PlayerControlCodec.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "net/link/ByteStream.h"
#include "net/messages/BossFamily.h"
#include "net/messages/PartyMoveFamily.h"

namespace {

// A boss whose actions 4 and 20-26 carry their record, as the area's boss does.
class RecordBoss : public CBoss {
public:
    bool ReportsOwnRecord(int16_t action) const override { return action == 4 || (action >= 20 && action <= 26); }
    int32_t GetReportedStatus() const override { return 1; }
};

} // namespace

class BossFamilyTest : public EnemyInfoTest {
protected:
    BossFamilyTest()
    {
        task = new CTaskBoss;
        task->boss = std::make_unique<RecordBoss>();
        task->boss->idByte = 0x21;
        task->boss->hp = 9000;
        task->boss->sp = 100;
        task->state = TASK_FROZEN;
        tasks.AddTask(task);
    }

    CBoss& Boss() { return *task->boss; }
    void Send(uint16_t clientId, int16_t code) { ReceiveIn(MSG_AD_BOSS, clientId, code); }
    std::vector<SentPacket> Sent(int16_t code) const { return SentIn(MSG_AD_BOSS, code); }
    CBossHandler& Handler() { return *g_pBossHandler; }
    void Frame() { hub.Update(); }

    // The party has entered the boss stage and the boss battle is opened.
    void OpenBattle()
    {
        clients.partyFamily = MSG_AD_BOSS;
        clients.partyCode = kBossReady;
        SetAreaBossState(kAreaBossBattle);
    }
    void AnswerFinalStatus(uint16_t key)
    {
        const peers::Bytes whole = peers::EncodeHitStatus(-2, { static_cast<uint8_t>(key), 500, 0 });
        ReceiveIn(MSG_AD_PLAYER_CONTROL, key, 374, peers::Bytes(whole.begin() + 2, whole.end()));
    }

    CAreaCtrl area;
    CTaskBoss* task = nullptr;
};

// Outside a boss battle, or from a client still joining, a ready declaration changes nothing.
TEST_F(BossFamilyTest, ReadyCountsOnlyFromThePartyInABattle)
{
    players[0]->member.replyMark = 40;
    Send(1, kBossReady);
    EXPECT_EQ(players[0]->member.syncCode, -1);
    EXPECT_EQ(players[0]->member.replyMark, 40);

    OpenBattle();
    UnregisterUnit(&players[2]->combatUnit);
    clients.RemovePlayer(3);
    players.pop_back();
    tasks.RunFrame(); // its task goes, giving its client slot back
    CPlayer* joining = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, 4));
    ASSERT_NE(joining, nullptr);
    joining->member.replyMark = 40;
    Send(4, kBossReady);
    EXPECT_EQ(joining->member.replyMark, 40);
    EXPECT_EQ(joining->member.syncCode, -1);
}

// 486 from everyone -> the final-status request (373 {254}) -> 374 from everyone -> 487 {boss id};
// the BOSS task runs and the party is back in play. A player that stays silent holds each step.
TEST_F(BossFamilyTest, ReadyFromEveryoneOpensTheBattleAndOneSilentPlayerHoldsIt)
{
    OpenBattle();
    Send(1, kBossReady);
    Send(2, kBossReady);
    EXPECT_EQ(players[1]->member.syncCode, kBossReady);
    EXPECT_EQ(players[1]->member.replyMark, -1);
    Frame();
    EXPECT_TRUE(SentIn(MSG_AD_PLAYER_CONTROL, 373).empty());

    Send(3, kBossReady);
    Frame();
    const auto notices = SentIn(MSG_AD_PLAYER_CONTROL, 373);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(Body(notices[0]), (std::vector<uint8_t> { 254 }));
    EXPECT_EQ(clients.partyCode, kSyncStatusReported);

    AnswerFinalStatus(1);
    AnswerFinalStatus(2);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(Sent(kBossBattleEnd).empty());
    EXPECT_EQ(task->state, TASK_FROZEN);

    AnswerFinalStatus(3);
    Frame();
    const auto ends = Sent(kBossBattleEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(Body(ends[0]), (std::vector<uint8_t> { 0x21 }));
    EXPECT_EQ(ends[0].ids, (Ids { 1, 2, 3 }));
    EXPECT_EQ(task->state, TASK_RUN);
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(clients.partyCode, -1);
    for (CPlayer* p : players)
        EXPECT_EQ(p->member.syncCode, -1);
}

// Ready players without an opened battle (no boss state) wait; nothing is requested.
TEST_F(BossFamilyTest, ReadyPlayersWaitForTheBattleToBeOpened)
{
    clients.partyFamily = MSG_AD_BOSS;
    clients.partyCode = kBossReady;
    for (uint16_t key = 1; key <= 3; ++key)
        Send(key, kBossReady);
    Frame();
    EXPECT_TRUE(SentIn(MSG_AD_PLAYER_CONTROL, 373).empty());
    EXPECT_EQ(clients.partyCode, kBossReady);
}

TEST_F(BossFamilyTest, EveryoneLeavingClosesTheBattleWithout487)
{
    OpenBattle();
    Send(1, kBossReady);
    for (uint16_t key = 1; key <= 3; ++key) {
        UnregisterUnit(&players[key - 1]->combatUnit);
        clients.RemovePlayer(key);
    }
    players.clear();
    Frame();
    EXPECT_TRUE(Sent(kBossBattleEnd).empty());
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
    EXPECT_EQ(clients.partyFamily, -1);
}

// Only when every seat of the party (by party slot, never a client-given number) has reported does
// the boss fall; the viewer in the game counts as seat 3.
TEST_F(BossFamilyTest, ADefeatNeedsEverySeatOfTheParty)
{
    Send(3, kBossDefeatReport);
    Send(1, kBossDefeatReport);
    EXPECT_EQ(Boss().presence[2], kBossSeatMarked);
    EXPECT_EQ(Boss().presence[0], kBossSeatMarked);
    EXPECT_NE(Boss().presence[1], kBossSeatMarked);
    EXPECT_EQ(Boss().hp, 9000);
    Send(9, kBossDefeatReport); // a stranger is refused and marks nothing
    EXPECT_EQ(RefusedLines(), 1u);
    EXPECT_EQ(Boss().hp, 9000);
    Send(2, kBossDefeatReport);
    EXPECT_EQ(Boss().hp, 0);
    EXPECT_EQ(Boss().sp, 0);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(BossFamilyTest, ADefeatReportIsIgnoredWhileTheBossIsGoingOrAbsent)
{
    for (int16_t state : { 1, 2, 3, 4 }) {
        Boss().state = state;
        for (uint16_t key = 1; key <= 3; ++key)
            Send(key, kBossDefeatReport);
        EXPECT_EQ(Boss().hp, 9000) << state;
        EXPECT_NE(Boss().presence[0], kBossSeatMarked) << state;
    }
    task->boss.reset();
    for (uint16_t key = 1; key <= 3; ++key)
        Send(key, kBossDefeatReport); // no boss: nothing to mark, nothing breaks
    EXPECT_TRUE(net.sent.empty());
}

// A viewer alone in the game, outside the four seats, reports: an empty party never finishes the
// boss.
TEST_F(BossFamilyTest, AViewerAloneWithoutASeatCannotFinishTheBoss)
{
    for (uint16_t key = 1; key <= 3; ++key) {
        UnregisterUnit(&players[key - 1]->combatUnit);
        clients.RemovePlayer(key);
    }
    players.clear();
    CPlayer viewer(7, 0, 4, nullptr);
    viewer.member.clientId = 4;
    viewer.slotIndex = 7;
    CViewerSlot& slot = clients.ViewerSlot();
    slot.viewer = &viewer;
    slot.state = 3;
    Send(4, kBossDefeatReport);
    EXPECT_EQ(Boss().presence[3], kBossSeatMarked);
    EXPECT_EQ(Boss().hp, 9000);
    slot.viewer = nullptr;
    slot.state = 0;
}

TEST_F(BossFamilyTest, InfoGoesOutOnlyInTheBossField)
{
    Handler().SetLastEventUnitId(0x33);
    modes.kind = 1;
    modes.field = 12;
    Handler().SendBossInfo(2);
    EXPECT_TRUE(Sent(kBossInfo).empty());

    modes.field = CBossHandler::kBossField;
    Handler().SendBossInfo(2);
    task->boss.reset();
    Handler().SendBossInfo(2);
    const auto infos = Sent(kBossInfo);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].ids, (Ids { 2 }));
    EXPECT_EQ(Body(infos[0]), (std::vector<uint8_t> { 0x21, 1 }));
    EXPECT_EQ(Body(infos[1]), (std::vector<uint8_t> { 0x33, CBossHandler::kNoBossCount }));
}

// The BOSS task's messages, read back with the test peers' own codec.
TEST_F(BossFamilyTest, PositionAndActionsReachThePartyAsThePeersReadThem)
{
    Boss().position[0] = 100.0f;
    Boss().position[1] = -50.0f;
    Boss().position[2] = 3.0f;
    Boss().rotation[2] = 1.5f;
    Handler().SendBossPosition(*task, BossMoveEntry { 0x21, 500 });

    BossActionEntry attack { 0x21, 26, {} };
    attack.record.skillId = 82;
    attack.record.targetType = 1;
    attack.record.targetCount = 2;
    attack.record.targetIds[0] = 1;
    attack.record.targetIds[1] = 3;
    attack.record.seed = 0xFEDCBA98u;
    Handler().SendBossAction(*task, attack);
    Handler().SendBossAction(*task, BossActionEntry { 0x21, kBossActMov0, {} });

    auto full = [](const SentPacket& p) { return peers::Bytes(p.body.begin(), p.body.end()); };
    const auto positions = Sent(kBossPosition);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].ids, (Ids { 1, 2, 3 }));
    peers::BossPosition at;
    ASSERT_TRUE(peers::DecodeBossPosition(full(positions[0]), at));
    EXPECT_EQ(at, (peers::BossPosition { 100.0f, -50.0f, 3.0f, 1.5f, 500 }));

    const auto actions = Sent(kBossActionCode);
    ASSERT_EQ(actions.size(), 2u);
    peers::BossAction action;
    ASSERT_TRUE(peers::DecodeBossAction(full(actions[0]), action));
    EXPECT_EQ(action, (peers::BossAction { 0x21, 26, true, 82, 1, { 1, 3 }, static_cast<int32_t>(0xFEDCBA98u) }));
    ASSERT_TRUE(peers::DecodeBossAction(full(actions[1]), action));
    EXPECT_EQ(action, (peers::BossAction { 0x21, kBossActMov0, false, 0, 0, {}, 0 }));

    // Without the boss nothing goes out.
    net.sent.clear();
    task->boss.reset();
    Handler().SendBossPosition(*task, BossMoveEntry { 0x21, 500 });
    Handler().SendBossAction(*task, attack);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(BossFamilyTest, OtherCodesAreDroppedSilentlyAndAShortBodyThrows)
{
    OpenBattle();
    const size_t lines = logs.size();
    Send(1, 487);
    Send(1, 9999);
    EXPECT_EQ(logs.size(), lines);
    EXPECT_EQ(players[0]->member.syncCode, -1);

    std::vector<uint8_t> frame = { 0x70, 0x22, 0x01 };
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.Attach(in);
    packet.m_clientId = 1;
    EXPECT_THROW(hub.FamilyHandler(MSG_AD_BOSS)->Dispatch(packet, 1), mtStreamInputException);
}

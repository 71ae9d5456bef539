// The player-control family over the game's client manager: who hears each report and with which
// key, the hit notices and their answers, the party pause, the item-event failures and the bytes
// of the messages the game's rules send.
#include "messages/PlayerControlFixture.h"

#include <algorithm>

#include "app/CallQueue.h"
#include "app/UiCalls.h"
#include "app/FakeServices.h"
#include "area/AreaData.h"
#include "platform/CRand.h"
#include "data/NGWordList.h"
#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"
#include "game/flow/PartyRules.h"
#include "net/messages/ProgramNetServices.h"
#include "support/seams/HubGameBase.h"

namespace {

peers::Bytes MoveBody(float x)
{
    peers::WireWriter w;
    w.F32(x).F32(2.0f).F32(3.0f).F32(0.5f).U32(7).U16(100).U16(20);
    w.Raw({ 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x80 });
    return w.Take();
}

peers::Bytes ActionBody()
{
    peers::WireWriter w;
    w.U16(4).F32(1.0f).F32(2.0f).F32(3.0f).F32(0.5f).U32(9);
    return w.Take();
}

peers::Bytes Chat(const std::string& text)
{
    peers::WireWriter w;
    w.U8(static_cast<uint8_t>(text.size())).Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return w.Take();
}

peers::Bytes StatusReport(uint16_t hp, uint16_t sp)
{
    peers::WireWriter w;
    w.U16(0).U16(hp).U16(sp).Raw(peers::Bytes(8, 0));
    return w.Take();
}

} // namespace

// Who hears each relayed report, and the key it carries where the server rewrites it.
TEST_F(PlayerControlTest, RelaysEachReportToTheOthers)
{
    struct Case {
        int16_t code;
        peers::Bytes body;
        bool keyFirst; // the server's copy starts with the sender's key
    };
    const Case cases[] = {
        { kPcMove, MoveBody(1.0f), true },
        { kPcAction, ActionBody(), true },
        { kPcKnockedDown, { 2 }, true },
        { kPcWarp, peers::WireWriter().U8(0).F32(1).F32(2).F32(3).F32(4).U32(0).Take(), false },
        { kPcRelay405, { 1, 2, 3 }, false },
        { kPcStatusReport, StatusReport(90, 10), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        net.sent.clear();
        Receive(2, c.code, c.body);
        auto sent = Sent(c.code);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].ids, (Ids { 1, 3 }));
        if (c.keyFirst)
            EXPECT_EQ(Body(sent[0]).at(0), 2);
        else
            EXPECT_EQ(Body(sent[0]), c.body); // unchanged
    }
}

TEST_F(PlayerControlTest, MoveStoresTheReportAndDropsDuringAPartyStep)
{
    Receive(1, kPcMove, MoveBody(5.0f));
    CPlayerUnit& unit = players[0]->combatUnit;
    EXPECT_FLOAT_EQ(unit.position[0], 5.0f);
    EXPECT_FLOAT_EQ(unit.heading, 0.5f);
    EXPECT_EQ(unit.hp, 100);
    EXPECT_EQ(unit.sp, 20);
    EXPECT_EQ(unit.clientFlags, 0x00020001u);
    EXPECT_EQ(unit.clientFlags2, 0x80000000u);
    EXPECT_EQ(players[0]->motion, 7);
    EXPECT_NE(players[0]->flagWord & 0x08, 0);
    // The relayed flag block is the stored words, little-endian as in memory.
    auto body = Body(Sent(kPcMove).at(0));
    EXPECT_EQ(peers::Bytes(body.end() - 8, body.end()), (peers::Bytes { 1, 0, 2, 0, 0, 0, 0, 0x80 }));

    net.sent.clear();
    clients.partyFamily = MSG_AD_TOWN;
    Receive(1, kPcMove, MoveBody(9.0f));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_FLOAT_EQ(unit.position[0], 5.0f);
    // A client that is not an active player is not heard either.
    clients.partyFamily = -1;
    Receive(9, kPcMove, MoveBody(9.0f));
    EXPECT_TRUE(net.sent.empty());
}

// The viewer in the game is heard: its moves are kept but not relayed, its actions are.
TEST_F(PlayerControlTest, TheViewersMoveIsKeptAndItsActionRelayed)
{
    CPlayer viewer(3, 0, 4, nullptr);
    viewer.unitId = 255; // no character of the store to clear
    CViewerSlot& slot = clients.ViewerSlot();
    slot.viewer = &viewer;
    slot.state = 3;
    Receive(4, kPcMove, MoveBody(6.0f));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_FLOAT_EQ(viewer.combatUnit.position[0], 6.0f);
    Receive(4, kPcAction, ActionBody());
    auto sent = Sent(kPcAction);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, (Ids { 1, 2, 3 }));
    EXPECT_EQ(Body(sent[0]).at(0), 4);
    slot.viewer = nullptr;
    slot.state = 0;
}

TEST_F(PlayerControlTest, ChatReachesThePartyStrippedMaskedAndCut)
{
    const char ng[] = "1\r\nbad\r\n";
    CNGWordList saved = GetNGWordList();
    GetNGWordList().LoadText(ng, sizeof ng - 1);
    Receive(2, kPcChat, Chat("#0a#1b#R bad"));
    auto sent = Sent(kPcChat);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, (Ids { 1, 2, 3 }));
    const std::string line = "ab#R ???";
    peers::WireWriter want;
    want.U8(2).U8(static_cast<uint8_t>(line.size() + 1)).Text(line);
    EXPECT_EQ(Body(sent[0]), want.Get());

    // 125 single bytes and a double-byte character: the pair would pass 126 bytes and goes whole.
    std::string longText(125, 'x');
    longText += "\x82\xa0";
    longText += std::string(100, 'y');
    net.sent.clear();
    Receive(1, kPcChat, Chat(longText));
    auto body = Body(Sent(kPcChat).at(0));
    EXPECT_EQ(body[1], 126); // 125 bytes and the NUL: the length byte stays a positive signed byte
    EXPECT_EQ(body.size(), 2u + 125u + 1u);
    EXPECT_EQ(body.back(), 0);

    // Nothing is left after the codes: nothing is sent.
    net.sent.clear();
    Receive(1, kPcChat, Chat("#0#1"));
    EXPECT_TRUE(Sent(kPcChat).empty());
    GetNGWordList() = saved;
}

// The operator's text is the system's line (speaker 255) to the client it names, such as the
// disconnect notice to the player being disconnected; 255 names the whole party.
TEST_F(PlayerControlTest, TheOperatorsTextReachesItsTargetAloneSpokenByTheSystem)
{
    HubGameBase noGame;
    CProgramNetServices services { noGame };
    services.SendChat(2, "Bye");
    services.SendChat(255, "All");
    const auto sent = Sent(kPcChat);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ids, (Ids { 2 }));
    EXPECT_EQ(Body(sent[0]), (std::vector<uint8_t> { 255, 4, 'B', 'y', 'e', 0 }));
    EXPECT_EQ(sent[1].ids, (Ids { 1, 2, 3 }));
    EXPECT_EQ(Body(sent[1]), (std::vector<uint8_t> { 255, 4, 'A', 'l', 'l', 0 }));
}

TEST_F(PlayerControlTest, KnockDownActsOnlyForTheSendersOwnKey)
{
    clients.partyGauge = 70;
    Receive(2, kPcKnockedDown, { 3 }); // another player's key: ignored
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(players[2]->combatUnit.state, 0);

    Receive(2, kPcKnockedDown, { 2 });
    EXPECT_EQ(players[1]->combatUnit.state, 2);
    EXPECT_NE(players[1]->combatUnit.noticeBits & 0x01, 0);
    EXPECT_EQ(clients.partyGauge, 100); // capped
    // Down already: relayed again, but the gauge does not rise.
    clients.partyGauge = 10;
    Receive(2, kPcKnockedDown, { 2 });
    EXPECT_EQ(Sent(kPcKnockedDown).size(), 2u);
    EXPECT_EQ(clients.partyGauge, 10);
}

TEST_F(PlayerControlTest, TwoHittersGetOneNoticeAndBothHearTheAnswer)
{
    Receive(2, kPcHitNotice, { 0, 1, 1 });
    Receive(3, kPcHitNotice, { 0, 2, 1, 1 }); // the same key twice
    auto notices = Sent(kPcHitNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].ids, (Ids { 1 }));
    EXPECT_EQ(Body(notices[0]), (peers::Bytes { 2 }));
    EXPECT_EQ(Handler().HitPairs().size(), 2u);

    // The answer (HP 0: the player falls) goes to each hitter once, as received.
    peers::Bytes answer = { 0xFE, 1, 0, 0 };
    Receive(1, kPcHitStatus, answer);
    auto forwarded = Sent(kPcHitStatus);
    ASSERT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(forwarded[0].ids, (Ids { 2 }));
    EXPECT_EQ(forwarded[1].ids, (Ids { 3 }));
    EXPECT_EQ(Body(forwarded[0]), answer);
    EXPECT_TRUE(Handler().HitPairs().empty());
    EXPECT_EQ(players[0]->combatUnit.state, 2);
    EXPECT_EQ(players[0]->member.syncCode, 374); // kind -2

    // The mark is cleared: the next hit is noticed again, but not on a fallen player.
    Receive(2, kPcHitNotice, { 0, 1, 1 });
    EXPECT_EQ(Sent(kPcHitNotice).size(), 1u);
    players[0]->combatUnit.state = 0;
    Receive(2, kPcHitNotice, { 0, 1, 1 });
    EXPECT_EQ(Sent(kPcHitNotice).size(), 2u);
}

TEST_F(PlayerControlTest, HitStatusStoresTheBlocksOfTheSendersOwnKeyOnly)
{
    CharacterRecord record;
    players[1]->combatUnit.SetPlayerRecord(record);
    peers::WireWriter w;
    w.U8(0).U8(2).U16(77).U16(12);
    peers::Bytes status(36, 0), modifiers(32, 0), timers(32, 0);
    status[0] = 5;
    modifiers[2] = 3;
    timers[30] = 9;
    w.Raw(status).Raw(modifiers).Raw(timers);
    peers::Bytes body = w.Take();
    Receive(3, kPcHitStatus, body); // names key 2: not the sender's
    EXPECT_NE(players[1]->combatUnit.hp, 77);

    Receive(2, kPcHitStatus, body);
    CPlayerUnit& unit = players[1]->combatUnit;
    EXPECT_EQ(unit.hp, 77);
    EXPECT_EQ(unit.sp, 12);
    EXPECT_EQ(unit.status.mark, 5);
    EXPECT_EQ(unit.GetStatModifiers()[1], 3);
    EXPECT_EQ(unit.GetStatModifierTimers()[15], 9);
    EXPECT_EQ(players[1]->member.syncCode, -1); // kind 0 is not the final status
}

TEST_F(PlayerControlTest, ChangeAreaForgetsTheHits)
{
    Receive(2, kPcHitNotice, { 0, 1, 1 });
    ASSERT_FALSE(Handler().HitPairs().empty());
    auto check = CAreaModeCtrl::integrityCheck;
    CAreaModeCtrl::integrityCheck = [] { return true; };
    modes.ChangeArea(0, 0, -1, -1, -1, -1);
    CAreaModeCtrl::integrityCheck = check;
    EXPECT_TRUE(Handler().HitPairs().empty());
}

TEST_F(PlayerControlTest, PauseEndsAfterTheLastPlayersEnd)
{
    Receive(1, kPcPauseBegin, { 0, 4 });
    Receive(2, kPcPauseBegin, { 0, 6 });
    auto states = Sent(kPcPauseState);
    ASSERT_EQ(states.size(), 1u); // one 518 {0}
    EXPECT_EQ(states[0].ids, (Ids { 1, 2, 3 }));
    EXPECT_EQ(Body(states[0]), (peers::Bytes { 0 }));
    EXPECT_EQ(Sent(kPcPauseAnswer).size(), 2u);
    EXPECT_EQ(Body(Sent(kPcPauseAnswer)[1]), (peers::Bytes { 1 }));
    EXPECT_EQ(Sent(kPcPauseBegin).size(), 2u); // relayed
    EXPECT_EQ(clients.pauseFlag, 1);
    EXPECT_EQ(players[1]->pauseByte, 6);
    EXPECT_EQ(modes.pauseBits & 1, 1);

    Receive(1, kPcPauseEnd, { 0 });
    EXPECT_EQ(Sent(kPcPauseState).size(), 1u);
    EXPECT_EQ(players[0]->pauseByte, 255);
    Receive(2, kPcPauseEnd, { 0 });
    states = Sent(kPcPauseState);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(Body(states[1]), (peers::Bytes { 1 }));
    EXPECT_EQ(clients.pauseFlag, 0);
    EXPECT_EQ(modes.pauseBits & 1, 0);
    EXPECT_EQ(Sent(kPcPauseEnd).size(), 2u);
}

TEST_F(PlayerControlTest, PauseIsRefusedDuringAPartyStep)
{
    clients.partyFamily = MSG_AD_FIELD;
    Receive(1, kPcPauseBegin, { 0, 4 });
    auto answers = Sent(kPcPauseAnswer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ids, (Ids { 1 }));
    EXPECT_EQ(Body(answers[0]), (peers::Bytes { 0 }));
    EXPECT_TRUE(Sent(kPcPauseState).empty());
    EXPECT_EQ(players[0]->member.syncCode, -1);
}

// The party's pause through the handler and the per-frame party check: after every step and the
// frame that follows it, the pause bit and flag are set exactly while some active player stands at
// the pause code 388, and each step sends the pause states (518) and pause ends (389) listed.
struct PauseStep {
    enum Kind { Pause, Resume, Leave, JoinBegins, JoinEnds, AreaChange, ResetAll } kind;
    uint16_t id = 0; // the player of Pause, Resume and Leave
    std::vector<uint8_t> states; // bodies of the 518s the step sends to the party
    size_t ends = 0; // 389s the step sends: a relayed end, or the end of a leaver at 388
    uint8_t pauseByte = 6;
};

struct PauseCase {
    const char* name;
    std::vector<PauseStep> steps;
    friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
};

class PauseRuleTest : public PlayerControlTest, public ::testing::WithParamInterface<PauseCase> {
protected:
    PauseRuleTest() { CAreaModeCtrl::integrityCheck = [] { return true; }; }
    ~PauseRuleTest() override { CAreaModeCtrl::integrityCheck = savedCheck; }

    void Do(const PauseStep& step)
    {
        switch (step.kind) {
        case PauseStep::Pause:
            Receive(step.id, kPcPauseBegin, { 0, step.pauseByte });
            break;
        case PauseStep::Resume:
            Receive(step.id, kPcPauseEnd, { 0 });
            break;
        case PauseStep::Leave:
            game.OnClientGone(step.id);
            break;
        case PauseStep::JoinBegins:
            clients.partyFamily = MSG_AD_CLIENT_PACKET_GAME;
            break;
        case PauseStep::JoinEnds:
            // The queue ends the join's step once no join is left: every sync code is cleared.
            clients.partyFamily = MSG_AD_CLIENT_PACKET_GAME;
            game.Family().StepJoin();
            ASSERT_EQ(clients.partyFamily, -1);
            break;
        case PauseStep::AreaChange:
            modes.ChangeAreaByKind(0, 2);
            StepEnds();
            break;
        case PauseStep::ResetAll:
            modes.ResetAll();
            StepEnds();
            break;
        }
    }
    // A party step's end as every family ends one: no party action, every sync point idle.
    void StepEnds()
    {
        clients.partyFamily = -1;
        clients.partyCode = -1;
        clients.SetAllSyncPoints(-1, -1);
    }
    // The bodies of the 518s since the mark, each sent to every active player.
    std::vector<uint8_t> StatesSince(size_t mark) const
    {
        std::vector<uint8_t> out;
        for (size_t i = mark; i < net.sent.size(); ++i) {
            const SentPacket& p = net.sent[i];
            if (p.family != MSG_AD_PLAYER_CONTROL || CodeOf(p) != kPcPauseState)
                continue;
            for (uint16_t id = 1; id <= 3; ++id) {
                const bool heard = std::find(p.ids.begin(), p.ids.end(), id) != p.ids.end();
                EXPECT_TRUE(heard || !clients.FindActivePlayer(id)) << "518 missed " << id;
            }
            out.push_back(Body(p).at(0));
        }
        return out;
    }
    size_t EndsSince(size_t mark) const
    {
        return static_cast<size_t>(std::count_if(net.sent.begin() + static_cast<std::ptrdiff_t>(mark), net.sent.end(),
            [](const SentPacket& p) { return p.family == MSG_AD_PLAYER_CONTROL && CodeOf(p) == kPcPauseEnd; }));
    }

    const std::function<bool()> savedCheck = CAreaModeCtrl::integrityCheck;
    CProgramNetServices netServices { game }; // the party check runs while a message hub exists
};

TEST_P(PauseRuleTest, ThePauseLastsExactlyWhileAPlayerStandsAtThePauseCode)
{
    int n = 0;
    for (const PauseStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        const size_t mark = net.sent.size();
        Do(step);
        ASSERT_FALSE(HasFatalFailure());
        UpdatePartyRules();
        EXPECT_EQ(StatesSince(mark), step.states);
        EXPECT_EQ(EndsSince(mark), step.ends);
        const bool paused = clients.CountPlayersAtSyncCode(388) > 0;
        EXPECT_EQ(modes.pauseBits & 1, paused ? 1 : 0);
        EXPECT_EQ(clients.pauseFlag, paused ? 1 : 0);
    }
}

using S = PauseStep;
INSTANTIATE_TEST_SUITE_P(Roads, PauseRuleTest,
    ::testing::Values(
        PauseCase { "OneOfTwoSends389",
            { { S::Pause, 1, { 0 } }, { S::Pause, 2, {} }, { S::Resume, 2, {}, 1 }, { S::Resume, 1, { 1 }, 1 } } },
        PauseCase { "OneOfTwoLeaves",
            { { S::Pause, 1, { 0 } }, { S::Pause, 2, {} }, { S::Leave, 2, {}, 1 }, { S::Resume, 1, { 1 }, 1 } } },
        // The step end clears every sync code: the pause ends for everyone at the next frame, the
        // pauser is no longer at the pause code when it leaves, and a late 389 ends it again.
        PauseCase { "AJoinsStepEndEndsThePause",
            { { S::Pause, 1, { 0 } }, { S::Pause, 2, {} }, { S::JoinEnds, 0, { 1 } }, { S::Resume, 1, { 1 }, 1 },
                { S::Leave, 2, {}, 0 } } },
        PauseCase { "AnAreaChangeEndsThePause",
            { { S::Pause, 1, { 0 } }, { S::AreaChange, 0, {} }, { S::Pause, 2, { 0 } }, { S::Resume, 2, { 1 }, 1 } } },
        PauseCase { "ResetAllEndsThePause",
            { { S::Pause, 1, { 0 } }, { S::ResetAll, 0, {} }, { S::Pause, 2, { 0 } }, { S::Resume, 2, { 1 }, 1 } } },
        PauseCase { "APauserWithByte255HoldsItAsAnyOther",
            { { S::Pause, 1, { 0 }, 0, 255 }, { S::Pause, 2, {} }, { S::Resume, 2, {}, 1 },
                { S::Resume, 1, { 1 }, 1 } } },
        PauseCase { "ALonePauserLeavesDuringAJoinsStep",
            { { S::Pause, 2, { 0 } }, { S::JoinBegins, 0, {} }, { S::Leave, 2, { 1 }, 1 }, { S::JoinEnds, 0, {} } } }),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerControlTest, EquipRefusesAForeignKeyABadItemAndAPartyStep)
{
    peers::Bytes badCategory = peers::WireWriter().U8(1).U8(0).U32(0x000C0001).Take();
    Receive(1, kPcEquip, badCategory);
    auto results = Sent(kPcEquipResult);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ids, (Ids { 1 }));
    EXPECT_EQ(Body(results[0]), (peers::Bytes { 1, 0 }));
    EXPECT_TRUE(Sent(kPcEquip).empty());

    Receive(1, kPcEquip, peers::WireWriter().U8(2).U8(0).U32(0).Take()); // key 2 from client 1
    EXPECT_EQ(Sent(kPcEquipResult).size(), 1u);
}

TEST_F(PlayerControlTest, StatusReportKeepsHpAtZero)
{
    players[0]->SetHp(50);
    Receive(1, kPcStatusReport, StatusReport(0, 8));
    EXPECT_EQ(players[0]->combatUnit.hp, 50);
    EXPECT_EQ(players[0]->combatUnit.sp, 8);
    Receive(1, kPcStatusReport, StatusReport(0xFFFF, 8)); // -1: not above 0 either
    EXPECT_EQ(players[0]->combatUnit.hp, 50);
    Receive(1, kPcStatusReport, StatusReport(40, 8));
    EXPECT_EQ(players[0]->combatUnit.hp, 40);
}

TEST_F(PlayerControlTest, AttackTargetAddsTheAttacker)
{
    EnemyRecord record {};
    record.unitKind = kUnitKindEnemy;
    record.maxHp = 10;
    StatBlock block;
    CUnit enemy;
    enemy.SetEnemyRecord(record, block);
    enemy.idByte = 7;
    RegisterUnit(&enemy);
    Receive(1, kPcAttackTarget, { 8 }); // no such enemy
    Receive(1, kPcAttackTarget, { 7 });
    Receive(9, kPcAttackTarget, { 7 }); // not a player
    EXPECT_TRUE(enemy.IsAttacker(&players[0]->combatUnit));
    EXPECT_EQ(enemy.attackers[1], nullptr);
    UnregisterUnit(&enemy);
}

TEST_F(PlayerControlTest, AnUndefinedCodeLogsItsLine)
{
    Receive(2, 999);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("MSG_AD_PLAYER_CONTROL"), std::string::npos);
    EXPECT_NE(logs[0].find("(cid=2)"), std::string::npos);
    EXPECT_TRUE(net.sent.empty());
}

// A failed roll answers the sender and tells it and the others (the boss's failure only the
// sender); a passed roll without sources is refused; another player's key is not heard.
TEST_F(PlayerControlTest, ItemEventFailuresAndRefusals)
{
    GetAreaStore()->GetArea()->editorByte = 0;
    players[1]->shareCount = 10; // player 2 holds the whole share, players 1 and 3 none
    plat::srand(1);
    ASSERT_NE(plat::rand() % 10000, 0); // share 0 fails even the boss's roll
    plat::srand(1);
    peers::Bytes enemies = peers::WireWriter().U8(1).U16(3).U16(5).U8(2).U16(10).U16(10).Take();
    peers::Bytes boss = peers::WireWriter().U8(1).U16(3).U16(5).U16(40).Take();

    Receive(1, kPcEnemyItemEvent, enemies);
    ASSERT_EQ(Sent(kPcEnemyItemFailed).size(), 1u);
    EXPECT_EQ(Sent(kPcEnemyItemFailed)[0].ids, (Ids { 1 }));
    auto texts = Sent(kPcChat);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].ids, (Ids { 1 }));
    EXPECT_EQ(Body(texts[0]), peers::WireWriter().U8(255).U8(8).Text("text578").Take());
    EXPECT_EQ(texts[1].ids, (Ids { 2, 3 }));
    EXPECT_EQ(Body(texts[1]), peers::WireWriter().U8(255).U8(10).Text("P1 missed").Take());

    net.sent.clear();
    plat::srand(1);
    Receive(1, kPcBossItemEvent, boss);
    EXPECT_EQ(Sent(kPcBossItemFailed).at(0).ids, (Ids { 1 }));
    texts = Sent(kPcChat);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].ids, (Ids { 1 }));

    // Player 2's share of 100 passes; without an enemy or a boss to take from it is refused.
    net.sent.clear();
    enemies[0] = boss[0] = 2;
    Receive(2, kPcEnemyItemEvent, enemies);
    Receive(2, kPcBossItemEvent, boss);
    EXPECT_EQ(Sent(kPcEnemyItemFailed).at(0).ids, (Ids { 2 }));
    EXPECT_EQ(Sent(kPcBossItemFailed).at(0).ids, (Ids { 2 }));
    EXPECT_TRUE(Sent(kPcChat).empty());

    // Another player's key: nothing at all.
    net.sent.clear();
    Receive(3, kPcEnemyItemEvent, enemies);
    Receive(3, kPcBossItemEvent, boss);
    EXPECT_TRUE(net.sent.empty());
}

// A wiped party's 399 also tells the operator: the game status shows text 296.
TEST_F(PlayerControlTest, AWipeShowsItsTextInTheGameStatus)
{
    CUiCallQueue ui;
    InstalledFakes fakes;
    Handler().LogAndBroadcast399();
    ui.Drain();
    EXPECT_EQ(fakes.journal.Take(), std::vector<std::string> { "ShowGameStatus('text296')" });
}

// The exact bytes (family, code, body) of the messages the game's rules and the operator send.
TEST_F(PlayerControlTest, GoldenBytesOfTheRulesMessages)
{
    LevelGains gains;
    gains.hp = 0x0102;
    gains.sp = -1;
    gains.stats[15] = 0x0304;
    Handler().SendPlayerStats(2, 0x0A0B, 0x0C0D, gains);
    Handler().SendPartyValues({ { 1, 0, 0 }, { 3, 2, 0x1234 } });
    Handler().SendPartyValues({});
    Handler().SendHitNotice(3, 255);
    Handler().LogAndBroadcast399();
    Handler().BroadcastPauseState(1);
    Handler().SendCode419To(2);
    Handler().BroadcastCode419();
    HubGameBase noGame;
    CProgramNetServices services { noGame };
    services.SendChat(255, "Hello");

    peers::Bytes stats = { 0x01, 0x73, 2, 0x0A, 0x0B, 0x0C, 0x0D, 0x02, 0x01, 0xFF, 0xFF };
    stats.resize(stats.size() + 32, 0);
    stats[stats.size() - 2] = 0x04;
    stats[stats.size() - 1] = 0x03;
    const std::vector<std::pair<Ids, peers::Bytes>> want = {
        { { 1, 2, 3 }, stats },
        { { 1, 2, 3 }, { 0x01, 0x74, 2, 1, 0, 0, 0, 0, 3, 0, 2, 0x12, 0x34 } },
        { { 3 }, { 0x01, 0x75, 255 } },
        { { 1, 2, 3 }, { 0x01, 0x8F } },
        { { 1, 2, 3 }, { 0x02, 0x06, 1 } },
        { { 2 }, { 0x01, 0xA3, 1 } }, // the first player by connect order has unit 1
        { { 1, 2, 3 }, { 0x01, 0xA3, 1 } },
        { { 1, 2, 3 }, { 0x01, 0x37, 255, 6, 'H', 'e', 'l', 'l', 'o', 0 } },
    };
    ASSERT_EQ(net.sent.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(net.sent[i].family, MSG_AD_PLAYER_CONTROL);
        EXPECT_EQ(net.sent[i].ids, want[i].first);
        EXPECT_EQ(net.sent[i].body, want[i].second);
    }
}

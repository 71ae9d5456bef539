// The enemy-control family: defeat and vanish reports from the party, target queries, and the
// messages the entry task's flush hands it.
#include "messages/EnemyInfoFixture.h"

#include "game/StubNet.h"

#include "game/skills/ActionRecord.h"
#include "net/link/ByteStream.h"
#include "net/messages/EnemyControlFamily.h"

namespace {

// Writes a one-byte count followed by each id byte, so IdList({5, 200}) gives {2, 5, 200}; the
// count is a cast of the list size to one byte.
peers::Bytes IdList(std::initializer_list<uint8_t> ids)
{
    peers::WireWriter w;
    w.U8(static_cast<uint8_t>(ids.size()));
    for (uint8_t id : ids)
        w.U8(id);
    return w.Take();
}

} // namespace

// Binds the enemy-info fixture's generic receive and filter helpers to the enemy-control family,
// so tests name only the client, the code and the body.
class EnemyControlTest : public EnemyInfoTest {
protected:
    void Report(uint16_t clientId, int16_t code, const peers::Bytes& body)
    {
        // ReceiveIn puts the family and the code big-endian ahead of the body and dispatches the
        // frame through the hub's family handler as if it came from clientId.
        ReceiveIn(MSG_AD_ENEMY_CONTROL, clientId, code, body);
    }
    // Keeps only the recorded packets of this family with this code, in the order they were sent.
    std::vector<SentPacket> Sent(int16_t code) const { return SentIn(MSG_AD_ENEMY_CONTROL, code); }
};

// Only when every party member has seen the enemy fall does the server finish it.
TEST_F(EnemyControlTest, ADefeatNeedsTheReportOfEveryPartyMember)
{
    CEnemy& enemy = Spawn();
    enemy.hp = 80;
    enemy.sp = 20;
    // Two of the three party members report; the enemy is held rather than finished, so hp stays
    // 80 and only seen slots 0 and 1 are marked.
    Report(1, kEcDefeatReport, IdList({ enemy.idByte, 200 }));
    Report(2, kEcDefeatReport, IdList({ enemy.idByte }));
    EXPECT_EQ(enemy.hp, 80);
    EXPECT_TRUE(enemy.IsHeld());
    EXPECT_EQ(enemy.seen[0], CEnemy::kSeenReported);
    EXPECT_EQ(enemy.seen[1], CEnemy::kSeenReported);
    EXPECT_NE(enemy.seen[2], CEnemy::kSeenReported);
    // The notice bit is already set after partial reports, before the enemy is finished.
    EXPECT_EQ(enemy.noticeBits & kNoticeEnemyControl, kNoticeEnemyControl);

    // The third member completes the party: hp and sp drop to 0, and no packet goes out for a
    // defeat.
    Report(3, kEcDefeatReport, IdList({ enemy.idByte }));
    EXPECT_EQ(enemy.hp, 0);
    EXPECT_EQ(enemy.sp, 0);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(EnemyControlTest, ADefeatReportOnAnEnemyAlreadyGoingOnlySetsTheNotifyBit)
{
    // States 1 to 4 are each treated as already leaving; even after all three members report, only
    // the notice bit changes and nothing is held or marked.
    for (int16_t state : { 1, 2, 3, 4 }) {
        CEnemy& enemy = Spawn();
        enemy.hp = 80;
        enemy.state = state;
        for (uint16_t key = 1; key <= 3; ++key)
            Report(key, kEcDefeatReport, IdList({ enemy.idByte }));
        EXPECT_EQ(enemy.noticeBits & kNoticeEnemyControl, kNoticeEnemyControl);
        EXPECT_EQ(enemy.hp, 80) << state;
        EXPECT_FALSE(enemy.IsHeld()) << state;
        EXPECT_NE(enemy.seen[0], CEnemy::kSeenReported) << state;
    }
}

// 347 marks the enemy gone and reaches the others unchanged; 534 only marks.
TEST_F(EnemyControlTest, VanishReportsMarkTheEnemyGoneAndOnly347IsRelayed)
{
    // Both vanish codes get the same body; clearing net.sent at the top of each pass keeps the
    // quiet case's empty check to its own packets.
    for (int16_t code : { kEcVanishReport, kEcVanishQuiet }) {
        net.sent.clear();
        CEnemy& enemy = Spawn();
        // The trailing id 250 stays in the body, so the relay check below compares it byte for
        // byte.
        const peers::Bytes body = IdList({ enemy.idByte, 250 });
        Report(1, code, body);
        EXPECT_EQ(enemy.state, CEnemy::kStateGone);
        const auto relayed = Sent(kEcVanishReport);
        if (code == kEcVanishQuiet) {
            EXPECT_TRUE(net.sent.empty());
            continue;
        }
        ASSERT_EQ(relayed.size(), 1u);
        // The relay skips the reporter, client 1, and reaches clients 2 and 3.
        EXPECT_EQ(relayed[0].ids, (Ids { 2, 3 }));
        EXPECT_EQ(Body(relayed[0]), body);
    }
}

// The target batch of one flush holds one entry per enemy; a target already reported is not
// repeated until a client asks again.
TEST_F(EnemyControlTest, TargetQueriesReportATargetOncePerQuery)
{
    CEnemy& enemy = Spawn();
    enemy.enemyFlags |= CEnemy::kHasTarget;
    // players[1]'s unit has idByte 2, which is the last byte of the expected target entry below.
    enemy.target = players[1]->unit;
    // Runs the same two batch sends as the entry task's flush, after clearing the recorded
    // packets, and returns the target messages.
    auto flush = [&] {
        net.sent.clear();
        batches.SendEnemyStates(entry.enemyStates);
        batches.SendNewEnemyIds(entry.newEnemyIds);
        return Sent(kEcTargets);
    };
    Report(3, kEcTargetQuery, { enemy.idByte });
    // Two queries before one flush still yield a single entry for the enemy.
    Report(3, kEcTargetQuery, { enemy.idByte });
    auto sent = flush();
    ASSERT_EQ(sent.size(), 1u);
    // Count 1, the enemy's id, then the pair 1, 2 that the enemy's own keyed report repeats below.
    EXPECT_EQ(Body(sent[0]), (peers::Bytes { 1, enemy.idByte, 1, 2 }));
    EXPECT_EQ(enemy.enemyFlags & CEnemy::kTargetReported, CEnemy::kTargetReported);

    // The enemy's own report of the same target changes nothing.
    entry.PutKeyedValue(enemy.idByte, 1, 2);
    EXPECT_TRUE(flush().empty());
    // A fresh query clears the reported mark, so the next flush sends the same target again.
    Report(1, kEcTargetQuery, { enemy.idByte });
    EXPECT_EQ(flush().size(), 1u);

    // Without a target the query queues a lost-target report, sent once.
    enemy.enemyFlags &= static_cast<uint16_t>(~CEnemy::kHasTarget);
    // With kHasTarget cleared, the query queues a lost-target entry: count 1 and the enemy's id.
    Report(1, kEcTargetQuery, { enemy.idByte });
    flush();
    ASSERT_EQ(Sent(kEcNoTargets).size(), 1u);
    EXPECT_EQ(Body(Sent(kEcNoTargets)[0]), (peers::Bytes { 1, enemy.idByte }));
    // Even with the enemy's id handed to the entry task again, the next flush sends no second
    // lost-target report.
    entry.AddUniqueByte(enemy.idByte);
    flush();
    EXPECT_TRUE(Sent(kEcNoTargets).empty());
}

// An old entry left in the batch would name a target the enemy has since dropped.
TEST_F(EnemyControlTest, TheTargetBatchIsEmptiedOnceSent)
{
    // The entry task's own flush, through the program's sender.
    game_test::StubNet hubHere;
    // Swaps the globals so entry.Flush sends through the stub and the fixture's sender; only
    // non-fatal checks follow, so the run reaches the restore at the end.
    INetServices* savedNet = g_pNetServices;
    IEntryBatchSender* savedSender = g_pEntryBatchSender;
    g_pNetServices = &hubHere;
    g_pEntryBatchSender = &batches;
    CEnemy& enemy = Spawn();
    entry.PutKeyedValue(enemy.idByte, 1, 2);
    entry.Flush();
    EXPECT_TRUE(entry.enemyStates.empty());
    // Resetting the reported target means a stale entry left in the batch would be sent again; the
    // empty result of the second flush shows the batch was emptied.
    enemy.reportedTargetKind = -1;
    enemy.reportedTargetId = -1;
    net.sent.clear();
    entry.Flush();
    EXPECT_TRUE(Sent(kEcTargets).empty());
    g_pNetServices = savedNet;
    g_pEntryBatchSender = savedSender;
}

TEST_F(EnemyControlTest, PositionsLeaveGoneEnemiesOutAndAreNotSentWhenNoneIsLeft)
{
    CEnemy& kept = Spawn();
    CEnemy& gone = Spawn();
    kept.position[0] = 10.0f;
    // 60000 lies past the rectangle's 48000 edge and is sent as 60000 - 96000 = -36000, the
    // rectangle being 96000 wide.
    kept.position[1] = 60000.0f; // beyond the world rectangle: wrapped
    kept.position[2] = 5.0f;
    kept.Facing() = 1.5f;
    gone.state = CEnemy::kStateGone;
    // The gone enemy and the unknown id 222 are dropped, leaving one entry, whose value 40 goes
    // out as a U16.
    batches.SendUnitValues({ { gone.idByte, 3 }, { kept.idByte, 40 }, { 222, 1 } });
    auto sent = Sent(kEcPositions);
    ASSERT_EQ(sent.size(), 1u);
    peers::WireWriter w;
    w.U8(1).U8(kept.idByte).F32(10.0f).F32(60000.0f - 96000.0f).F32(5.0f).F32(1.5f).U16(40);
    EXPECT_EQ(Body(sent[0]), w.Take());
    EXPECT_EQ(sent[0].ids, (Ids { 1, 2, 3 }));

    net.sent.clear();
    // When no listed unit is left, no position message is sent at all.
    batches.SendUnitValues({ { gone.idByte, 3 }, { 222, 1 } });
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(EnemyControlTest, ActionsGoOutEvenWhenEveryEnemyIsGone)
{
    CEnemy& attacker = Spawn();
    CEnemy& walker = Spawn();
    attacker.aiState = CEnemy::kAiAttack;
    attacker.attackSlot = 4;
    walker.aiState = CEnemy::kAiChase;
    ActionRecord record;
    record.targetType = 1;
    record.targetCount = 2;
    record.targetIds[0] = 1;
    record.targetIds[1] = 3;
    // The seed appears in the body as the bytes 1, 2, 3, 4.
    record.seed = 0x01020304;
    UnitActionRecord raw;
    WriteActionRecord(raw, record);
    batches.SendEnemyActions({ { attacker.idByte, raw }, { walker.idByte, {} } });
    auto sent = Sent(kEcActions);
    ASSERT_EQ(sent.size(), 1u);
    // The attacker's entry holds its slot 4, target type 1, count 2, ids 1 and 3, and the seed;
    // the walker's entry is its id and one byte.
    EXPECT_EQ(Body(sent[0]), (peers::Bytes { 2, attacker.idByte, 6, 4, 1, 2, 1, 3, 1, 2, 3, 4, walker.idByte, 3 }));

    net.sent.clear();
    attacker.state = CEnemy::kStateGone;
    // Unlike positions, a list that ends up with no entries is still sent, with count 0.
    batches.SendEnemyActions({ { attacker.idByte, raw }, { 199, {} } });
    sent = Sent(kEcActions);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Body(sent[0]), (peers::Bytes { 0 }));
}

TEST_F(EnemyControlTest, TheStatusListCarriesEachExistingUnitOnce)
{
    CEnemy& enemy = Spawn();
    enemy.hp = 300;
    enemy.sp = 7;
    // Sent low byte first as 02 00 00 01, followed by four zero bytes from clientFlags2.
    enemy.clientFlags = 0x01000002;
    enemy.clientFlags2 = 0;
    const int32_t kind = static_cast<int32_t>(enemy.Kind());
    // The duplicate entry and the unknown id 201 collapse to a single entry.
    batches.SendChangedStatus({ { enemy.idByte, kind }, { 201, kind }, { enemy.idByte, kind } });
    auto sent = Sent(kEcStatusList);
    ASSERT_EQ(sent.size(), 1u);
    peers::WireWriter w;
    w.U8(1).U8(enemy.idByte).U16(300).U16(7).Raw({ 0x02, 0, 0, 0x01, 0, 0, 0, 0 });
    EXPECT_EQ(Body(sent[0]), w.Take());
}

// Refused reports change nothing and leave one log line; a list longer than its body is the
// stream exception (the hub then closes the sender) before anything applies.
TEST_F(EnemyControlTest, RefusedReports)
{
    CEnemy& enemy = Spawn();
    enemy.hp = 80;
    struct Case {
        uint16_t client;
        int16_t code;
        peers::Bytes body;
        bool malformed;
    };
    // Client 4 is outside the party and gets a refused line; the other cases declare more ids than
    // their body holds, or an empty query, and throw before any effect.
    const Case cases[] = {
        { 4, kEcDefeatReport, IdList({ enemy.idByte }), false }, // not a party member
        { 4, kEcVanishReport, IdList({ enemy.idByte }), false },
        { 4, kEcVanishQuiet, IdList({ enemy.idByte }), false },
        { 1, kEcDefeatReport, { 3, enemy.idByte }, true },
        { 1, kEcVanishReport, { 2, enemy.idByte }, true },
        { 1, kEcVanishQuiet, { 9 }, true },
        { 1, kEcTargetQuery, {}, true },
    };
    for (const Case& c : cases) {
        logs.clear();
        net.sent.clear();
        if (c.malformed)
            EXPECT_THROW(Report(c.client, c.code, c.body), mtStreamInputException) << c.code;
        else
            Report(c.client, c.code, c.body);
        EXPECT_EQ(RefusedLines(), c.malformed ? 0u : 1u) << c.code;
        EXPECT_TRUE(net.sent.empty()) << c.code;
        // Whether refused or malformed, the enemy, its notice bit and the entry task's queues stay
        // as spawned.
        EXPECT_EQ(enemy.state, 0) << c.code;
        EXPECT_FALSE(enemy.IsHeld()) << c.code;
        EXPECT_EQ(enemy.noticeBits & kNoticeEnemyControl, 0) << c.code;
        EXPECT_TRUE(entry.enemyStates.empty() && entry.newEnemyIds.empty()) << c.code;
    }
}

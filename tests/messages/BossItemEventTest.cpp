// The item event on the boss (490): a passed share roll takes from the boss itself and tells the
// party (491) which unit the boss gave; a boss that cannot be taken from is refused (493); a failed
// roll leaves the boss alone.
#include "messages/EnemyInfoFixture.h"

#include "area/AreaData.h"
#include "game/boss/Boss.h"
#include "game/players/CharacterStore.h"
#include "net/messages/BossFamily.h"
#include "platform/CRand.h"

namespace {

constexpr int16_t kBossItemResult = 491;
constexpr uint8_t kBossId = 0x21;

// A boss of record 16 whose item operation counts its calls and gives the unit the test chooses.
class ItemBoss : public CBoss {
public:
    ItemBoss()
    {
        SetBossRecord(*GetBossRecord(16), statBlock);
        idByte = kBossId;
        ClearFinished();
        RegisterUnit(this);
    }
    CUnit* OnSpecialSkillResult() override
    {
        ++taken;
        return given;
    }
    int32_t GetReportedStatus() const override { return taken; }

    CUnit* given = nullptr;
    int32_t taken = 0;
};

struct BossItemResult {
    uint8_t key = 0;
    uint16_t kind = 0;
    uint16_t source = 0, count = 0, given = 0;
    uint8_t category = 0;
    uint16_t index = 0;
    bool whole = false;
};

BossItemResult Decode(const std::vector<uint8_t>& body)
{
    peers::WireReader r(body);
    BossItemResult out;
    out.key = r.U8();
    out.kind = r.U16();
    r.U8(); // side effect
    r.U32(); // its roll
    out.source = r.U16();
    out.count = r.U16();
    out.given = r.U16();
    out.category = r.U8();
    out.index = r.U16();
    r.U8(); // the side effect's outcome
    out.whole = r.ok() && r.Left() == 0;
    return out;
}

peers::Bytes BossItemEvent(uint8_t key, uint16_t bossId)
{
    return peers::WireWriter().U8(key).U16(3).U16(7).U16(bossId).Take();
}

} // namespace

class BossItemEventTest : public EnemyInfoTest {
protected:
    BossItemEventTest()
    {
        g_pCharacterStore = &store;
        remnant.idByte = 0x44;
    }
    ~BossItemEventTest() override { g_pCharacterStore = nullptr; }

    CCharacterStore store;
    CUnit remnant;
    ItemBoss boss;
};

// Everyone's share is whole at the start: the boss takes the event, gives its first-drop-table
// item and the unit of its operation, whose id the boss family keeps; the party hears one entry.
// When the operation gives nothing the entry and the kept id say so.
TEST_F(BossItemEventTest, APassedRollTakesFromTheBossAndTellsTheParty)
{
    boss.given = &remnant;
    Receive(2, kPcBossItemEvent, BossItemEvent(2, kBossId));

    EXPECT_EQ(boss.currentAction, kBossActSeal); // the taking event reached the boss
    EXPECT_EQ(store.LootLevel(players[1]->slotIndex), 7);
    EXPECT_EQ(g_pBossHandler->LastEventUnitId(), 0x44);
    EXPECT_TRUE(Sent(kPcBossItemFailed).empty());
    auto results = Sent(kBossItemResult);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ids, (Ids { 1, 2, 3 }));
    BossItemResult r = Decode(Body(results[0]));
    ASSERT_TRUE(r.whole);
    EXPECT_EQ(r.key, 2);
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.source, kBossId);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.given, 0x44);
    bool fromDrops = false;
    for (uint32_t drop : GetBossRecord(16)->drops)
        fromDrops = fromDrops || (r.category == ((drop >> 16) & 0xFF) && r.index == (drop & 0xFFFF));
    EXPECT_TRUE(fromDrops) << int(r.category) << " " << r.index;

    // The next taker holds the whole share again after the shares are recomputed.
    net.sent.clear();
    boss.given = nullptr;
    uint16_t taker = 0;
    clients.ComputeShares();
    for (CPlayer* p : players)
        if (taker == 0 && p->sharePercent >= 100.0f)
            taker = static_cast<uint16_t>(p->playerKey);
    ASSERT_NE(taker, 0);
    Receive(taker, kPcBossItemEvent, BossItemEvent(static_cast<uint8_t>(taker), kBossId));
    results = Sent(kBossItemResult);
    ASSERT_EQ(results.size(), 1u);
    r = Decode(Body(results[0]));
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.given, 0xFFFF);
    EXPECT_EQ(g_pBossHandler->LastEventUnitId(), 0xFF);
}

// A passed roll with no boss to take from answers 493 to the sender only and changes nothing.
TEST_F(BossItemEventTest, ABossThatCannotBeTakenFromIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(ItemBoss&)> arrange;
        uint16_t id;
    };
    const Case cases[] = {
        { "another id", [](ItemBoss&) {}, kBossId + 1 },
        { "left the registry", [](ItemBoss& b) { UnregisterUnit(&b); }, kBossId },
        { "already ended", [](ItemBoss& b) { b.SetFinished(); }, kBossId },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemBoss local;
        UnregisterUnit(&boss);
        c.arrange(local);
        net.sent.clear();
        g_pBossHandler->SetLastEventUnitId(0x33);
        Receive(1, kPcBossItemEvent, BossItemEvent(1, c.id));
        const auto refusals = Sent(kPcBossItemFailed);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].ids, (Ids { 1 }));
        EXPECT_TRUE(Body(refusals[0]).empty());
        EXPECT_TRUE(Sent(kBossItemResult).empty());
        EXPECT_EQ(local.taken, 0);
        EXPECT_EQ(local.currentAction, kBossActNeutral);
        EXPECT_EQ(g_pBossHandler->LastEventUnitId(), 0x33);
    }
}

// A failed roll: 493 and both failure texts go to the sender alone; the boss is not touched.
TEST_F(BossItemEventTest, AFailedRollTellsOnlyTheSenderAndLeavesTheBoss)
{
    GetAreaStore()->GetArea()->editorByte = 0;
    players[1]->shareCount = 10; // player 2 holds the whole share, player 1 none
    plat::srand(1);
    ASSERT_NE(plat::rand() % 10000, 0);
    plat::srand(1);
    Receive(1, kPcBossItemEvent, BossItemEvent(1, kBossId));

    EXPECT_EQ(Sent(kPcBossItemFailed).at(0).ids, (Ids { 1 }));
    const auto texts = Sent(kPcChat);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Body(texts[0]), peers::WireWriter().U8(255).U8(8).Text("text578").Take());
    EXPECT_EQ(Body(texts[1]), peers::WireWriter().U8(255).U8(10).Text("P1 missed").Take());
    for (const SentPacket& t : texts)
        EXPECT_EQ(t.ids, (Ids { 1 }));
    EXPECT_TRUE(Sent(kBossItemResult).empty());
    EXPECT_EQ(boss.taken, 0);
    EXPECT_EQ(boss.currentAction, kBossActNeutral);
}

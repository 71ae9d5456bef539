// The skill and item families through the hub's dispatch: a skill use replayed from its seed and
// relayed unchanged, the uses that are dropped, the gathering of a party skill with each reason it
// can end for, its release, and the item gains, uses and consumption with their refusals.
#include "messages/SkillFamilyFixture.h"

#include <functional>

#include "client/SkillCodec.h"
#include "game/StubNet.h"
#include "game/flow/PartyRules.h"
#include "game/skills/ActionRecord.h"
#include "game/skills/SkillTask.h"
#include "net/link/ByteStream.h"

namespace {

// The encoding already starts with the two-byte code, which Deliver writes itself. Stripping those
// bytes avoids sending the code twice.
peers::Bytes UseBody(const peers::SkillUse& use)
{
    peers::Bytes body = peers::EncodeSkillUse(use);
    return { body.begin() + 2, body.end() };
}

// Player 1 sends a use, and the action record is rebuilt from the seed. The relay goes only to
// players 2 and 3, byte for byte the full encoding.
TEST_F(SkillFamilyTest, ASkillUseIsReplayedFromItsSeedAndRelayedUnchanged)
{
    const peers::SkillUse use{ 1, 1, 2, { kEnemyId }, 200, 1, 0xC0FFEE, 3 };
    Skill(1, kSkillUse, UseBody(use));
    const ActionRecord record = ReadActionRecord(*players[0]->unit->actionRecord);
    EXPECT_EQ(record.skillId, 200);
    EXPECT_EQ(record.seed, 0xC0FFEEu);
    EXPECT_EQ(record.targetIds[0], kEnemyId);
    // The expected state is computed independently from the same seed with one target.
    EXPECT_EQ(record.randomStates[0], peers::PredictTargetStates(0xC0FFEE, 1)[0]);
    const std::vector<uint8_t> sent = peers::EncodeSkillUse(use);
    EXPECT_EQ(SentOf(MSG_AD_SKILL, kSkillUse), (std::vector<Out>{ { 2, sent }, { 3, sent } }));
}

// Each case must leave every player's action record at skill 0 and send no use.
TEST_F(SkillFamilyTest, ForgedOrOversizedSkillUsesAreNeitherRunNorRelayed)
{
    struct Case {
        const char* name;
        uint16_t from;
        peers::SkillUse use;
    };
    // 33 copies, one more than the 32 targets allowed.
    std::vector<uint8_t> many(33, kEnemyId);
    const Case cases[] = {
        { "another player's key as the user", 2, { 1, 1, 2, { kEnemyId }, 200, 1, 5, 0 } },
        { "a skill id past the table", 1, { 1, 1, 2, { kEnemyId }, 340, 1, 5, 0 } },
        { "more than 32 targets", 1, { 1, 1, 2, many, 200, 1, 5, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skill(c.from, kSkillUse, UseBody(c.use));
        EXPECT_TRUE(SentOf(MSG_AD_SKILL, kSkillUse).empty());
        for (CPlayer* player : players)
            EXPECT_EQ(ReadActionRecord(*player->unit->actionRecord).skillId, 0);
    }
    // While a party step is pending the use is not run or relayed either.
    clients.partyFamily = MSG_AD_FIELD;
    Skill(1, kSkillUse, UseBody({ 1, 1, 2, { kEnemyId }, 200, 1, 5, 0 }));
    EXPECT_TRUE(SentOf(MSG_AD_SKILL, kSkillUse).empty());
}

// Every family's reader throws when the body ends early. A six-byte use, a one-byte party request
// and a three-byte item use are all cut short, and nothing goes out.
TEST_F(SkillFamilyTest, ACutBodyThrowsAsInEveryFamily)
{
    peers::Bytes body = UseBody({ 1, 1, 2, { kEnemyId, kEnemyId }, 200, 1, 5, 0 });
    body.resize(6);
    EXPECT_THROW(Skill(1, kSkillUse, body), mtStreamInputException);
    EXPECT_THROW(Skill(1, kPartySkillRequest, { 0x01 }), mtStreamInputException);
    EXPECT_THROW(Item(1, kItemUse, { 1, 1, 2 }), mtStreamInputException);
    EXPECT_TRUE(net.sent.empty());
}

// Each case must end the gathering with one end message to each of the three players. Every case
// also leaves the gauge at 50, clears the first-request time and leaves no marks.
TEST_F(SkillFamilyTest, GatheringReasons)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::pair<uint16_t, peers::Bytes>> requests;
        uint8_t reason;
    };
    // A gauge of 100 lets the request proceed to the later checks.
    auto full = [this] { clients.partyGauge = 100; };
    const Case cases[] = {
        { "gauge 99 without an earlier result", [this] { clients.partyGauge = 99; }, { { 1, Request(310, kEnemyId) } }, 4 },
        { "a player is down", [&] { full(); players[2]->unit->state = 3; }, { { 1, Request(310, kEnemyId) } }, 0 },
        { "different skills", full, { { 1, Request(310, kEnemyId) }, { 2, Request(311, kEnemyId) } }, 2 },
        { "another target", full, { { 1, Request(310, kEnemyId) }, { 2, Request(310, 9) } }, 8 },
        { "the leader aims at nothing", full, { { 1, Request(310, 9) } }, 3 },
        { "the target out of range", [&] { full(); enemy.position[0] = 4500.0f; },
          { { 1, Request(310, kEnemyId) }, { 2, Request(310, kEnemyId) }, { 3, Request(310, kEnemyId) } }, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        for (const auto& [from, body] : c.requests)
            Skill(from, kPartySkillRequest, body);
        EXPECT_EQ(Reasons(), std::vector<uint8_t>{ c.reason });
        EXPECT_EQ(SentOf(MSG_AD_SKILL, kPartySkillEnd).size(), 3u);
        EXPECT_EQ(clients.partyGauge, 50);
        EXPECT_EQ(clients.firstRequestTime, 0);
        EXPECT_EQ(CountMarkedPlayers(), 0);
        // Reset for the next case.
        net.sent.clear();
        for (CPlayer* player : players)
            player->unit->state = 0;
        enemy.position[0] = 100.0f;
        if (g_pTaskSkill)
            g_pTaskSkill->lastResult = CTaskSkill::kNoResult;
    }
}

// The request itself sends no reason. The task reports within at most three frames of 40 ms each
// and then drops its pending skill id.
TEST_F(SkillFamilyTest, ThePendingSkillIsTestedByTheSkillTaskNextFrame)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint8_t reason;
    };
    const Case cases[] = {
        { "the skill is not the party's", [] {}, 6 },
        // The fixture registered the third player's unit itself; the removed player is deleted next frame.
        { "two players only",
          [this] {
              clients.partySkills = { 310 };
              UnregisterUnit(&players[2]->combatUnit);
              clients.RemovePlayer(3);
              // Popping keeps the fixture's destructor and the loops away from the player deleted
              // next frame.
              players.pop_back();
          },
          7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        clients.partyGauge = 100;
        Skill(1, kPartySkillRequest, Request(310, kEnemyId));
        EXPECT_TRUE(Reasons().empty());
        for (int i = 0; i < 3 && Reasons().empty(); ++i) {
            clock.Advance(40);
            tasks.RunFrame();
        }
        EXPECT_EQ(Reasons(), std::vector<uint8_t>{ c.reason });
        EXPECT_EQ(g_pTaskSkill->partySkillId, 0);
        net.sent.clear();
    }
}

// The first request at gauge 99 ends with reason 4. The second request gets that same result sent
// to player 2 alone.
TEST_F(SkillFamilyTest, AnEarlierResultAnswersTheAskerAlone)
{
    clients.partyGauge = 99;
    Skill(1, kPartySkillRequest, Request(310, kEnemyId));
    net.sent.clear();
    Skill(2, kPartySkillRequest, Request(310, kEnemyId));
    EXPECT_EQ(SentOf(MSG_AD_SKILL, kPartySkillEnd), (std::vector<Out>{ { 2, { 0x01, 0x99, 4 } } }));
}

// Two agreeing requests mark two players, and each join goes to three receivers, giving 6. A join
// body is code 0x019B, the requester's key, skill 0x0136 (310) and the target. The third request
// releases the skill, sending three starts and three uses and emptying the gauge.
TEST_F(SkillFamilyTest, ThreeAgreeingPlayersReleaseThePartySkill)
{
    clients.partyGauge = 100;
    Skill(1, kPartySkillRequest, Request(310, kEnemyId));
    Skill(2, kPartySkillRequest, Request(310, kEnemyId));
    EXPECT_EQ(CountMarkedPlayers(), 2);
    EXPECT_NE(clients.firstRequestTime, 0);
    std::vector<Out> joins = SentOf(MSG_AD_SKILL, kPartySkillJoin);
    ASSERT_EQ(joins.size(), 6u);
    EXPECT_EQ(joins[0].body, (std::vector<uint8_t>{ 0x01, 0x9B, 1, 0x01, 0x36, kEnemyId }));
    EXPECT_EQ(joins[3].body, (std::vector<uint8_t>{ 0x01, 0x9B, 2, 0x01, 0x36, kEnemyId }));

    Skill(3, kPartySkillRequest, Request(310, kEnemyId));
    EXPECT_TRUE(Reasons().empty());
    std::vector<Out> starts = SentOf(MSG_AD_SKILL, kPartySkillStart);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].body, (std::vector<uint8_t>{ 0x01, 0x98, 0x01, 0x36 }));
    std::vector<Out> uses = SentOf(MSG_AD_SKILL, kSkillUse);
    ASSERT_EQ(uses.size(), 3u);
    peers::SkillUse use;
    ASSERT_TRUE(peers::DecodeSkillUse(uses[0].body, use));
    EXPECT_FALSE(use.trailing.has_value());
    EXPECT_EQ(use.skillId, 310);
    EXPECT_EQ(use.targets, (std::vector<uint8_t>{ kEnemyId }));
    EXPECT_EQ(clients.partyGauge, 0);
    EXPECT_EQ(clients.firstRequestTime, 0);
    EXPECT_EQ(CountMarkedPlayers(), 0);
    ASSERT_NE(g_pTaskSkill, nullptr);
    EXPECT_TRUE(g_pTaskSkill->IsPartySkillRunning());
}

// UpdatePartyRules needs net services, so a stub is installed. At exactly 60000 ms the gathering
// still stands; at 60001 it ends with reason 5.
TEST_F(SkillFamilyTest, AGatheringThatNobodyCompletesTimesOutAfterAMinute)
{
    game_test::StubNet stubNet;
    g_pNetServices = &stubNet;
    clients.partyGauge = 100;
    clients.partySkills = { 310 };
    Skill(1, kPartySkillRequest, Request(310, kEnemyId));
    Skill(2, kPartySkillRequest, Request(310, kEnemyId));
    clock.Advance(60000);
    UpdatePartyRules();
    EXPECT_TRUE(Reasons().empty());
    clock.Advance(1);
    UpdatePartyRules();
    EXPECT_EQ(Reasons(), std::vector<uint8_t>{ 5 });
    EXPECT_EQ(CountMarkedPlayers(), 0);
    // The gauge change goes out with the same step.
    const std::vector<Out> values = SentOf(MSG_AD_SKILL, kPartySkillValue);
    ASSERT_FALSE(values.empty());
    // The value body is code 0x019A followed by the new gauge, 50, in two bytes.
    EXPECT_EQ(values.back().body, (std::vector<uint8_t>{ 0x01, 0x9A, 0, 50 }));
    g_pNetServices = nullptr;
}

// A cancel with no marks sends nothing. Once player 1 has marked, a cancel from unmarked player 2
// still ends the gathering for all three and halves the gauge.
TEST_F(SkillFamilyTest, ACancelWithAMarkEndsTheGathering)
{
    Skill(1, kPartySkillCancel);
    EXPECT_TRUE(SentOf(MSG_AD_SKILL, kPartySkillCancelled).empty());
    clients.partyGauge = 100;
    Skill(1, kPartySkillRequest, Request(310, kEnemyId));
    Skill(2, kPartySkillCancel);
    EXPECT_EQ(SentOf(MSG_AD_SKILL, kPartySkillCancelled).size(), 3u);
    EXPECT_EQ(clients.partyGauge, 50);
    EXPECT_EQ(CountMarkedPlayers(), 0);
}

// Key 4 sits in the viewer slot in state 3. Had the request counted, gauge 99 would have dropped
// to 50 and sent reason 4.
TEST_F(SkillFamilyTest, TheViewersSkillMessagesAreIgnored)
{
    CPlayer viewer(CClientManager::kViewerSlotIndex, 0, 4, nullptr);
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 3;
    clients.partyGauge = 99;
    Skill(4, kPartySkillRequest, Request(310, kEnemyId));
    Skill(4, kSkillUse, UseBody({ 1, 4, 2, { kEnemyId }, 200, 1, 5, 0 }));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(clients.partyGauge, 99);
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
}

// The high half of the value names the table and the low half the entry. In table 14, index
// count-1 is kept and index count is refused, and table 15 is refused outright. Kept gains go to
// the two other players.
TEST_F(SkillFamilyTest, ItemGainsAreKeptOnlyForItemsTheTablesHold)
{
    struct Case {
        uint32_t value;
        bool kept;
    };
    const int32_t keyItems = GetItemRecordCount(14);
    const Case cases[] = {
        { 0x000A0012, true },
        { 0x000E0000u | static_cast<uint32_t>(keyItems - 1), true },
        { 0x000E0000u | static_cast<uint32_t>(keyItems), false },
        { 0x000F0000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        net.sent.clear();
        const peers::Bytes body = peers::EncodeItemValue(kItemGain, c.value);
        Item(1, kItemGain, { body.begin() + 2, body.end() });
        EXPECT_EQ(SentOf(MSG_AD_ITEM, kItemGain).size(), c.kept ? 2u : 0u);
    }
}

// Sender 2 claiming user 1 gets nothing sent back.
TEST_F(SkillFamilyTest, ItemUsesNeedTheSendersOwnUnitAndTheClearingItemAFreeTarget)
{
    auto use = [this](uint16_t from, uint8_t user, uint32_t code) {
        peers::Bytes body = peers::EncodeItemUse({ 1, user, 2, kEnemyId, code });
        Item(from, kItemUse, { body.begin() + 2, body.end() });
    };
    use(2, 1, 0x000A0012);
    EXPECT_TRUE(net.sent.empty());

    // The clearing item is refused only to the sender while the enemy's last event kind is 1. With
    // kind 0 it goes to all three players, while an ordinary item goes only to players 2 and 3.
    enemy.lastEvent.kind = 1;
    use(1, 1, CItemHandler::kEventClearingItem);
    EXPECT_EQ(SentOf(MSG_AD_ITEM, kItemRefused),
              (std::vector<Out>{ { 1, { 0x02, 0x17, 1, 1, 0x00, 0x0C, 0x00, 0x00 } } }));
    EXPECT_TRUE(SentOf(MSG_AD_ITEM, kItemUse).empty());

    enemy.lastEvent.kind = 0;
    use(1, 1, CItemHandler::kEventClearingItem);
    EXPECT_EQ(SentOf(MSG_AD_ITEM, kItemUse).size(), 3u);
    net.sent.clear();
    use(1, 1, 0x000A0012);
    std::vector<Out> relayed = SentOf(MSG_AD_ITEM, kItemUse);
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].to, 2);
    EXPECT_EQ(relayed[1].to, 3);
}

TEST_F(SkillFamilyTest, ConsumedItemsAreRelayedToTheOthers)
{
    // The 10 and 18 match the 0x0A and 0x12 of the consumed code below. The test then expects 0
    // from a further consume of that code.
    store->AddItem(0, 10, 18, 2);
    Item(1, kItemConsume, { 0, 0x00, 0x0A, 0x00, 0x12 });
    std::vector<Out> relayed = SentOf(MSG_AD_ITEM, kItemConsume);
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].to, 2);
    EXPECT_EQ(relayed[1].to, 3);
    EXPECT_EQ(players[0]->ConsumeItem(0x000A0012), 0);
}

} // namespace

// The client manager's operations on the party's units.
#include "PartyFixture.h"

namespace game_test {
namespace {

// Adds nothing to PartyTest: each test works on the fixture's members, units, records, clients and
// sender.
class ClientManagerUnitsTest : public PartyTest {
};

TEST_F(ClientManagerUnitsTest, ATownVisitRestoresHpSpAndStates)
{
    CPlayer& member = *members[0];
    CPlayerUnit& unit = units[0];
    // Each field below starts away from what the town reset leaves, so every check after the reset
    // shows that the reset wrote it.
    unit.hp = 1;
    unit.sp = 0;
    unit.state = 3;
    unit.actionId = 12;
    unit.subAction = 2;
    unit.status.ailmentA = 50;
    records[0].statModifiers[3] = 9;
    unit.linkId = 4;
    unit.noticeBits = 0x07;
    unit.flagByte = 0xC1;
    unit.stateCounter = 9;
    unit.fadeFactor = 0.5f;
    member.partySkillMark = 1;
    member.noticeFlags = 0x03;
    member.flagWord = 0x03;
    clients->partyGauge = 70;
    clients->firstRequestTime = 1234;
    clients->lastGaugeSent = 70;
    // Taking the unit out of the live set first lets the last check show that the reset registers
    // it again.
    UnregisterUnit(&unit);

    clients->ResetPlayersForTown();
    EXPECT_EQ(unit.hp, 300);
    EXPECT_EQ(unit.sp, 40);
    EXPECT_EQ(unit.state, 0);
    EXPECT_EQ(unit.actionId, 0);
    EXPECT_EQ(unit.subAction, 0);
    EXPECT_EQ(unit.status.ailmentA, 0);
    EXPECT_EQ(records[0].statModifiers[3], 0);
    EXPECT_EQ(unit.linkId, 0xFF);
    // Only bit 0 is cleared here: 0x07 becomes 0x06, just as the member's 0x03 flags below become
    // 0x02.
    EXPECT_EQ(unit.noticeBits, 0x06);
    EXPECT_NE(unit.collider.registered, 0u);
    // The top two bits of 0xC1 are cleared and bit 0 is kept, leaving 0x01.
    EXPECT_EQ(unit.flagByte, 0x01);
    EXPECT_EQ(unit.stateCounter, 0);
    EXPECT_EQ(unit.fadeFactor, 0.0f);
    EXPECT_EQ(member.partySkillMark, 0);
    EXPECT_EQ(member.noticeFlags, 0x02);
    EXPECT_EQ(member.flagWord, 0x02);
    EXPECT_EQ(clients->partyGauge, 0);
    EXPECT_EQ(clients->firstRequestTime, 0);
    // The gauge drops to 0 but the last gauge sent stays at 70.
    EXPECT_EQ(clients->lastGaugeSent, 70);
    EXPECT_TRUE(IsLiveUnit(&unit)) << "registered again";
}

TEST_F(ClientManagerUnitsTest, MembersInStatesZeroTwoAndFiveStillStand)
{
    struct Case {
        int16_t a, b;
        bool allDown;
        int32_t busy, idle;
    };
    // Each case gives the two units' states, then all-down, the busy count and the idle count. In
    // these cases states 1, 3 and 4 count as down and busy, 0 as idle, and 2 and 5 as neither. For
    // example, {3, 2} is not all down, with one busy and none idle.
    for (const Case& c : {
             Case { 0, 0, false, 0, 2 }, Case { 3, 3, true, 2, 0 }, Case { 3, 2, false, 1, 0 },
             Case { 5, 4, false, 1, 0 }, Case { 1, 4, true, 2, 0 }, Case { 0, 3, false, 1, 1 },
         }) {
        units[0].state = c.a;
        units[1].state = c.b;
        EXPECT_EQ(clients->AreAllPlayersDown(), c.allDown) << c.a << "," << c.b;
        EXPECT_EQ(clients->CountBusyPlayers(), c.busy) << c.a << "," << c.b;
        EXPECT_EQ(clients->CountIdlePlayers(), c.idle) << c.a << "," << c.b;
    }
    CClientManager empty;
    EXPECT_FALSE(empty.AreAllPlayersDown()) << "nobody to be down";
}

TEST_F(ClientManagerUnitsTest, TheDefeatPenaltyTakesALevelOrHalfTheExp)
{
    records[0].level = 2;
    records[0].exp = 7;
    records[1].level = 3;
    records[1].exp = 7;
    // At level 2 the experience is halved, 7 becoming 3 by integer division. At level 3 the level
    // drops to 2 and the experience stays.
    clients->ApplyDefeatPenalty();
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].exp, 3);
    EXPECT_EQ(records[1].level, 2);
    EXPECT_EQ(records[1].exp, 7);
    // The penalty hands the sender one stat entry per player; the first carries key 1, the new
    // experience and no hp gain.
    ASSERT_EQ(sender.stats.size(), 2u);
    EXPECT_EQ(sender.stats[0].key, 1);
    EXPECT_EQ(sender.stats[0].exp, 3);
    EXPECT_EQ(sender.stats[0].gains.hp, 0);
}

TEST_F(ClientManagerUnitsTest, TheNearestMemberIsFoundAcrossTheWorldsWrap)
{
    WorldRect rect { 0.0f, 0.0f, 10000.0f, 10000.0f };
    g_pUnitWorldRect = &rect;
    units[0].position[0] = 9900.0f;
    units[1].position[0] = 5000.0f;
    float point[4] = { 100.0f, 0.0f, 0.0f, 1.0f };
    // In a world 10000 wide, x 100 is 200 from 9900 across the edge but 4900 from 5000.
    EXPECT_EQ(clients->FindNearestPlayerUnit(point), &units[0]) << "200 across the wrap";
    point[0] = 5100.0f;
    EXPECT_EQ(clients->FindNearestPlayerUnit(point), &units[1]);
    EXPECT_EQ(clients->GetFirstActivePlayerUnit(), &units[0]);
    g_pUnitWorldRect = nullptr;
    CClientManager empty;
    EXPECT_EQ(empty.FindNearestPlayerUnit(point), nullptr);
    EXPECT_EQ(empty.GetFirstActivePlayerUnit(), nullptr);
}

} // namespace
} // namespace game_test

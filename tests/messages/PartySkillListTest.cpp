// The party's skill list follows what all three members wear: rebuilt and sent (406) after an
// equipment change, behind the change's relay and result, and at a join; a gathering whose skill
// left the list ends. The keep-alive's probe measures each player's round trip, which brings the
// hits of skills forward.
#include "messages/SkillFamilyFixture.h"

#include "client/SkillCodec.h"
#include "game/players/CharacterRecord.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillTask.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/PlayerControlFamily.h"

namespace {

// Head items (category 6) and the party skill each grants; body item 6 (category 7) grants 314.
constexpr int16_t kHelm304 = 0;
constexpr int16_t kHelm310 = 42;
constexpr int16_t kMail314 = 6;
constexpr int32_t kHeadCategory = 6;

class PartySkillListTest : public SkillFamilyTest {
protected:
    PartySkillListTest()
    {
        // The units wear what the store's characters of their slots wear, so equipping shows.
        for (CPlayer* player : players) {
            CharacterRecord& record = *store->GetCharacterRecord(player->slotIndex);
            record = *characters[player->slotIndex];
            for (int16_t& piece : record.equipment)
                piece = -1;
            player->unit->SetPlayerRecord(record);
        }
    }
    // Returns the store's record by reference, so any edit to it changes what the next
    // UpdatePartySkills reads for that slot.
    CharacterRecord& Worn(int32_t slot) { return *store->GetCharacterRecord(slot); }
    // Gives slots 0 to 2 the same head and body; -1 means the slot wears nothing there, as the
    // "nothing worn" case shows.
    void WearAll(int16_t head, int16_t body = -1)
    {
        for (int32_t slot = 0; slot < 3; ++slot) {
            Worn(slot).equipment[kEquipHead] = head;
            Worn(slot).equipment[kEquipBody] = body;
        }
    }
    // Category goes in the high 16 bits and index in the low 16: category 6, index 42 gives
    // 0x0006002A, sent big-endian after the key byte and a zero byte. The key is both the sender
    // and the body's first byte, so it is always the sender's own key.
    void Equip(uint16_t key, int32_t category, int16_t index)
    {
        const uint32_t item = static_cast<uint32_t>(category) << 16 | static_cast<uint16_t>(index);
        Receive(key, kPcEquip, { static_cast<uint8_t>(key), 0, uint8_t(item >> 24), uint8_t(item >> 16),
                                 uint8_t(item >> 8), uint8_t(item) });
    }
    // The 406 lists that reached the client, decoded.
    std::vector<std::vector<uint16_t>> ListsAt(uint16_t client) const
    {
        // Each body holds the two code bytes, a count at byte 2, then big-endian 16-bit ids from
        // byte 3: {code, code, 1, 0x01, 0x36} decodes to {310}. The count is checked against the
        // ids decoded.
        std::vector<std::vector<uint16_t>> lists;
        for (const Out& o : SentOf(MSG_AD_SKILL, kPartySkillList)) {
            if (o.to != client)
                continue;
            std::vector<uint16_t> ids;
            for (size_t i = 3; i + 1 < o.body.size(); i += 2)
                ids.push_back(static_cast<uint16_t>(o.body[i] << 8 | o.body[i + 1]));
            EXPECT_EQ(o.body[2], ids.size());
            lists.push_back(ids);
        }
        return lists;
    }
    // {family, code} of every message that reached the client, in order.
    std::vector<std::pair<uint16_t, int16_t>> CodesAt(uint16_t client) const
    {
        // A message sent to several clients is listed once for each client it names.
        std::vector<std::pair<uint16_t, int16_t>> codes;
        for (const SentPacket& p : net.sent)
            for (uint16_t id : p.ids)
                if (id == client)
                    codes.emplace_back(p.family, CodeOf(p));
        return codes;
    }
};

TEST_F(PartySkillListTest, TheListHoldsThePartySkillsAllThreeWearInAscendingOrder)
{
    ASSERT_NE(GetEquipmentRecord(kHeadCategory, kHelm310), nullptr);
    struct Case {
        const char* name;
        int16_t heads[3];
        int16_t bodies[3];
        std::vector<int16_t> list;
    };
    // Each case where a member lacks a piece, at either end of the slots, must drop that skill.
    const Case cases[] = {
        { "all wear the same helm", { kHelm310, kHelm310, kHelm310 }, { -1, -1, -1 }, { 310 } },
        { "two pieces, listed ascending", { kHelm310, kHelm310, kHelm310 }, { kMail314, kMail314, kMail314 }, { 310, 314 } },
        { "the last player lacks it", { kHelm310, kHelm310, kHelm304 }, { -1, -1, -1 }, {} },
        { "the first player lacks it", { kHelm304, kHelm310, kHelm310 }, { -1, -1, -1 }, {} },
        { "each shares one piece", { kHelm310, kHelm310, kHelm310 }, { kMail314, -1, kMail314 }, { 310 } },
        { "nothing worn", { -1, -1, -1 }, { -1, -1, -1 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t slot = 0; slot < 3; ++slot) {
            Worn(slot).equipment[kEquipHead] = c.heads[slot];
            Worn(slot).equipment[kEquipBody] = c.bodies[slot];
        }
        // Set before each update: an empty list must zero the gauge, a non-empty one must leave it
        // at 70.
        clients.partyGauge = 70;
        clients.UpdatePartySkills();
        EXPECT_EQ(clients.partySkills, c.list);
        EXPECT_EQ(clients.partyGauge, c.list.empty() ? 0 : 70);
    }
}

TEST_F(PartySkillListTest, TwoPlayersShareNoPartySkill)
{
    WearAll(kHelm310);
    // Matching helms on only two members still give an empty list.
    clients.RemovePlayer(3);
    clients.UpdatePartySkills();
    EXPECT_TRUE(clients.partySkills.empty());
}

TEST_F(PartySkillListTest, AnEquipmentChangeSendsTheListAfterItsRelayAndResult)
{
    // Player 1 starts bare while 2 and 3 wear 304: equipping 310 shares nothing ({}), then
    // equipping 304 makes all three share it ({304}).
    WearAll(kHelm304);
    Worn(0).equipment[kEquipHead] = -1;
    Equip(1, kHeadCategory, kHelm310);
    Equip(1, kHeadCategory, kHelm304);
    const std::pair<uint16_t, int16_t> relay{ MSG_AD_PLAYER_CONTROL, kPcEquip };
    const std::pair<uint16_t, int16_t> result{ MSG_AD_PLAYER_CONTROL, kPcEquipResult };
    const std::pair<uint16_t, int16_t> list{ MSG_AD_SKILL, kPartySkillList };
    // The sender gets the change's result and then the list; the others get the relayed change and
    // then the list.
    EXPECT_EQ(CodesAt(1), (std::vector{ result, list, result, list }));
    EXPECT_EQ(CodesAt(2), (std::vector{ relay, list, relay, list }));
    EXPECT_EQ(ListsAt(3), (std::vector<std::vector<uint16_t>>{ {}, { 304 } }));
}

TEST_F(PartySkillListTest, AJoinSendsTheListToTheParty)
{
    WearAll(kHelm310);
    // The third player leaves and its task goes, giving its client slot back.
    clients.RemovePlayer(3);
    // Keeps the fixture's player list in step with the client manager; the frame then lets the
    // removed player's task go, so AddPlayer can reuse its client slot.
    players.pop_back();
    tasks.RunFrame();
    // The joiner has key 4, so the party's keys become 1, 2 and 4.
    const int32_t slot = clients.AddPlayer(-1, 4);
    CPlayer* joiner = clients.GetConnectedPlayerBySlot(slot);
    ASSERT_NE(joiner, nullptr);
    joiner->unit = &joiner->combatUnit;
    // The reused slot's record was set to helm 310 by WearAll, so the joiner shares 310 with the
    // other two.
    joiner->unit->SetPlayerRecord(Worn(joiner->slotIndex));
    // Clearing here leaves only what the activation sends.
    net.sent.clear();
    clients.ActivatePlayer(joiner);
    for (uint16_t key : { 1, 2, 4 })
        EXPECT_EQ(ListsAt(key), (std::vector<std::vector<uint16_t>>{ { 310 } })) << key;
}

TEST_F(PartySkillListTest, AGatheringEndsWithSixWhenItsSkillLeavesTheList)
{
    WearAll(kHelm310);
    clients.UpdatePartySkills();
    clients.partyGauge = 100;
    // Two requests for 310 mark two players and set the task's party skill, which is the gathering
    // the rest of the test watches.
    Skill(1, kPartySkillRequest, Request(310, kEnemyId));
    Skill(2, kPartySkillRequest, Request(310, kEnemyId));
    ASSERT_EQ(g_pTaskSkill->partySkillId, 310);

    // A change that keeps the skill leaves the gathering alone.
    Equip(3, 7, kMail314);
    EXPECT_TRUE(Reasons().empty());
    EXPECT_EQ(CountMarkedPlayers(), 2);

    net.sent.clear();
    // Swapping player 3's helm to 304 drops 310 from the list: the new list goes out, then the end
    // with reason 6, as the last two messages to player 1.
    Equip(3, kHeadCategory, kHelm304);
    EXPECT_EQ(Reasons(), std::vector<uint8_t>{ 6 });
    const std::vector<std::pair<uint16_t, int16_t>> tail{ { MSG_AD_SKILL, kPartySkillList },
                                                          { MSG_AD_SKILL, kPartySkillEnd } };
    const auto codes = CodesAt(1);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ((std::vector(codes.end() - 2, codes.end())), tail);
    EXPECT_EQ(CountMarkedPlayers(), 0);
    EXPECT_EQ(g_pTaskSkill->partySkillId, 0);
}

TEST_F(PartySkillListTest, TheProbesAnswersTimeTheSkillsOfThePlayers)
{
    const peers::SkillUse use{ 1, 1, 2, { kEnemyId }, 200, 1, 0xC0FFEE, 0 };
    auto delayOfASkill = [&] {
        Skill(1, kSkillUse, [&] {
            peers::Bytes body = peers::EncodeSkillUse(use);
            return peers::Bytes(body.begin() + 2, body.end());
        }());
        CSkillInstance* instance = FirstSkillInstance();
        // -1 when no instance was made, so a missing instance fails the comparison instead of
        // being read.
        const int32_t delay = instance != nullptr ? instance->delay : -1;
        // Cleared so the next call's FirstSkillInstance finds only the skill it sends.
        DeleteAllSkillInstances();
        return delay;
    };
    EXPECT_EQ(delayOfASkill(), 0);

    // The keep-alive sends the probe with a live SKILL task.
    clock.Advance(CMessageHub::kKeepAliveMs + 1);
    hub.Update();
    ASSERT_FALSE(SentOf(MSG_AD_INFO, CInfoHandler::kCodeAcknowledge).empty());
    const peers::Bytes answer{ 0x02, 0x0E };
    // The probe left at time 0: player 3 answers at 400 ms and player 2 at 500 ms.
    clock.Advance(400);
    Deliver(MSG_AD_INFO, 3, CInfoHandler::kCodeAcknowledge, answer);
    clock.Advance(100);
    Deliver(MSG_AD_INFO, 2, CInfoHandler::kCodeAcknowledge, answer);
    EXPECT_EQ(players[2]->roundTrip, 400);
    EXPECT_EQ(players[1]->roundTrip, 500);
    // A player not yet measured counts as 0.
    EXPECT_EQ(delayOfASkill(), 0);

    // Player 1 answers at 800 ms, so every player is now measured and the smallest round trip is
    // 400: 400 / 33 = 12, and 12 >> 1 = 6.
    clock.Advance(300);
    Deliver(MSG_AD_INFO, 1, CInfoHandler::kCodeAcknowledge, answer);
    EXPECT_EQ(players[0]->roundTrip, 800);
    // Half the smallest round trip in frames of 33 ms: (400 / 33) >> 1.
    EXPECT_EQ(delayOfASkill(), 6);

    // Other acknowledged values measure nothing.
    Deliver(MSG_AD_INFO, 3, CInfoHandler::kCodeAcknowledge, { 0x70, 0x00 });
    EXPECT_EQ(players[2]->roundTrip, 400);
}

} // namespace

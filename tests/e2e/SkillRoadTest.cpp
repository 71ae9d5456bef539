// The operator program in process with three scripted players over loopback: the party is moved to
// a field of the demo area, the test places enemies there, one player strikes an enemy with skill
// uses until it falls while the others see each use as sent, an event-clearing item on a busy
// target is refused, item gains and consumption are relayed, and SP items fill the party gauge
// until three requests release a party skill.
#include "FieldRoad.h"

#include "client/SkillCodec.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/players/CharacterRecord.h"
#include "game/skills/SkillRules.h"
#include "game/units/UnitKind.h"

namespace operator_e2e {
namespace {

constexpr uint32_t kSpItem = 0x000A0013; // category 10, index 19: 250 SP
constexpr int16_t kCodePartyValues = 372; // who struck a defeated enemy last
constexpr uint16_t kWeaponSkill = 6;
constexpr int16_t kPartySkill = 304;

// The weakest enemy that stands alone or in a group as its family's base variant.
int32_t WeakStandingEnemy()
{
    int32_t best = -1;
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r == nullptr || r->unitKind == kUnitKindLinkedEnemy || !IsFamilyBaseVariant(id) || r->groupSize != 1)
            continue;
        if (best < 0 || r->maxHp < GetEnemyRecord(best)->maxHp)
            best = id;
    }
    return best;
}

// Everything one player heard of the two families, taken off its own client.
struct Heard {
    std::vector<peers::Bytes> skill;
    std::vector<peers::Bytes> item;
    std::vector<peers::Bytes> control;

    std::vector<peers::SkillMessage> SkillMessages(int16_t code) const
    {
        std::vector<peers::SkillMessage> out;
        for (const peers::Bytes& body : skill) {
            peers::SkillMessage m;
            if (peers::DecodeSkillMessage(body, m) && m.code == code)
                out.push_back(m);
        }
        return out;
    }
    std::vector<peers::Bytes> SkillUses() const
    {
        std::vector<peers::Bytes> out;
        for (const peers::Bytes& body : skill)
            if (body.size() >= 2 && (body[0] << 8 | body[1]) == peers::kSkUse)
                out.push_back(body);
        return out;
    }
    // The party values of each 372: {key, value} per listed player.
    std::vector<std::vector<std::pair<uint8_t, uint16_t>>> PartyValues() const
    {
        std::vector<std::vector<std::pair<uint8_t, uint16_t>>> out;
        for (const peers::Bytes& body : control) {
            if (BodyCode(body) != kCodePartyValues || body.size() < 3)
                continue;
            const size_t n = body[2];
            if (body.size() != 3 + n * 5)
                continue;
            std::vector<std::pair<uint8_t, uint16_t>> values;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* entry = &body[3 + i * 5];
                values.emplace_back(entry[0], static_cast<uint16_t>(entry[3] << 8 | entry[4]));
            }
            out.push_back(values);
        }
        return out;
    }
    std::vector<peers::ItemMessage> ItemMessages(int16_t code) const
    {
        std::vector<peers::ItemMessage> out;
        for (const peers::Bytes& body : item) {
            peers::ItemMessage m;
            if (peers::DecodeItemMessage(body, m) && m.code == code)
                out.push_back(m);
        }
        return out;
    }
};

class SkillRoad : public FieldRoad {
protected:
    // Every message of the skill, item and player-control families is kept whole.
    void Keep(size_t member, const peers::ClientMessage& message) override
    {
        if (message.family == peers::kSkillFamily)
            heard[member].skill.push_back(message.body);
        else if (message.family == peers::kItemFamily)
            heard[member].item.push_back(message.body);
        else if (message.family == peers::kPlayerControlFamily)
            heard[member].control.push_back(message.body);
    }
    void Send(size_t member, uint16_t family, const peers::Bytes& body)
    {
        EXPECT_TRUE(members[member]->client.Send(family, body));
    }

    // Places one enemy of the type a little ahead of the player; its id byte, or -1.
    int32_t PlaceEnemy(int32_t type, uint8_t nearKey, float ahead)
    {
        const std::vector<int16_t> made = PlaceEnemies(type, nearKey, ahead);
        return made.empty() ? -1 : made.front();
    }
    bool EnemyStands(int32_t id)
    {
        bool stands = false;
        OnGame([&] {
            CActor* enemy = TheActorManager().FindEnemyById(id);
            stands = enemy != nullptr && enemy->state == 0 && enemy->hp > 0;
        });
        return stands;
    }

    // Ann, Bob and Cid in the field; from here on the test reads their clients itself. Their keys.
    std::vector<uint8_t> EnterParty()
    {
        std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
        TakeOverClients();
        heard.resize(members.size());
        return keys;
    }

    std::vector<Heard> heard;
};

TEST_F(SkillRoad, StrikesAndItemsReachTheParty)
{
    const std::vector<uint8_t> keys = EnterParty();
    ASSERT_EQ(keys.size(), 3u);

    // Ann strikes a placed enemy with skill uses until it falls: basic attacks replayed in mode 1,
    // and her own weapon skill in mode 0, whose effect animation lands its hits. The others hear
    // each use as sent.
    const int32_t type = WeakStandingEnemy();
    ASSERT_GE(type, 0);
    const int32_t victim = PlaceEnemy(type, keys[0], 300.0f);
    ASSERT_GE(victim, 0);
    Send(0, peers::kPlayerControlFamily, { 0x02, 0x22, static_cast<uint8_t>(victim) });
    std::vector<peers::Bytes> sent;
    bool fallen = false;
    for (uint32_t n = 1; n <= 24 && !fallen; ++n) {
        const bool weapon = n == 2 || n == 4; // within Ann's SP
        const auto skill = static_cast<uint16_t>(weapon ? kWeaponSkill : 1);
        const auto mode = static_cast<uint16_t>(weapon ? 0 : 1);
        peers::SkillUse use{ 1, keys[0], 2, { static_cast<uint8_t>(victim) }, skill, mode, n * 7919u, 0 };
        sent.push_back(peers::EncodeSkillUse(use));
        Send(0, peers::kSkillFamily, sent.back());
        ASSERT_TRUE(Heed([&] {
            return heard[1].SkillUses().size() == sent.size() && heard[2].SkillUses().size() == sent.size();
        }));
        // Long enough for the use to land: a weapon skill's animation runs about two seconds.
        Heed([] { return false; }, weapon ? 2500 : 600);
        fallen = !EnemyStands(victim);
    }
    ASSERT_TRUE(fallen) << "the enemy outlived " << sent.size() << " uses";
    EXPECT_EQ(heard[1].SkillUses(), sent);
    EXPECT_EQ(heard[2].SkillUses(), sent);
    EXPECT_TRUE(heard[0].SkillUses().empty());
    // The party hears who struck last: Ann's entry carries the value, the others' 0.
    ASSERT_TRUE(Heed([&] {
        return !heard[0].PartyValues().empty() && !heard[1].PartyValues().empty() && !heard[2].PartyValues().empty();
    }));
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        const auto values = heard[i].PartyValues().front();
        ASSERT_EQ(values.size(), 3u);
        for (const auto& [key, value] : values)
            EXPECT_EQ(value != 0, key == keys[0]) << "key " << int(key) << " value " << value;
    }

    const int32_t aim = PlaceEnemy(type, keys[0], 600.0f);
    ASSERT_GE(aim, 0);

    // The event-clearing item on a target that is taking an event is refused to its sender alone.
    ASSERT_TRUE(OnGame([&] {
        if (CActor* enemy = TheActorManager().FindEnemyById(aim))
            enemy->lastEvent.kind = 1;
    }));
    Send(1, peers::kItemFamily, peers::EncodeItemUse({ 1, keys[1], 2, static_cast<uint8_t>(aim), 0xC0000 }));
    ASSERT_TRUE(Heed([&] { return !heard[1].ItemMessages(peers::kItRefused).empty(); }));
    EXPECT_EQ(heard[1].ItemMessages(peers::kItRefused).front().use.code, 0xC0000u);
    EXPECT_TRUE(heard[0].ItemMessages(peers::kItRefused).empty());

    // Gains and consumption are relayed to the others.
    Send(2, peers::kItemFamily, peers::EncodeItemValue(peers::kItGain, kSpItem));
    Send(2, peers::kItemFamily, peers::EncodeItemValue(peers::kItConsume, kSpItem));
    ASSERT_TRUE(Heed([&] {
        return !heard[0].ItemMessages(peers::kItConsume).empty() && !heard[1].ItemMessages(peers::kItConsume).empty();
    }));
    EXPECT_EQ(heard[0].ItemMessages(peers::kItGain).front().value, kSpItem);
    EXPECT_TRUE(heard[2].ItemMessages(peers::kItGain).empty());
}

TEST_F(SkillRoad, ItemsFillTheGaugeAndThreeRequestsReleaseThePartySkill)
{
    const std::vector<uint8_t> keys = EnterParty();
    ASSERT_EQ(keys.size(), 3u);
    // The test puts on each player the first helm, which grants the first party skill, as an
    // equipment change would.
    std::vector<int16_t> partySkills;
    ASSERT_TRUE(OnGame([&] {
        CClientManager& clients = GetClientManager();
        for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
            if (CPlayer* player = clients.GetActivePlayerBySlot(slot))
                player->unit->PlayerRecord()->equipment[kEquipHead] = 0;
        OnPartyEquipmentChanged();
        partySkills = clients.partySkills;
    }));
    ASSERT_EQ(partySkills, std::vector<int16_t>{ kPartySkill });
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_TRUE(Heed([&] { return !heard[i].SkillMessages(peers::kSkPartyList).empty(); })) << i;
    const int32_t target = PlaceEnemy(WeakStandingEnemy(), keys[0], 300.0f);
    ASSERT_GE(target, 0);

    // Each player drinks SP items until the gauge is full; every rise reaches the whole party.
    auto lastGauge = [&](size_t i) {
        const auto values = heard[i].SkillMessages(peers::kSkGauge);
        return values.empty() ? -1 : values.back().value;
    };
    for (int n = 0; n < 40 && lastGauge(0) != 100; ++n) {
        const uint8_t key = keys[n % 3];
        Send(n % 3, peers::kItemFamily, peers::EncodeItemUse({ 1, key, 1, key, kSpItem }));
        Heed([] { return false; }, 150);
    }
    ASSERT_TRUE(Heed([&] { return lastGauge(0) == 100 && lastGauge(1) == 100 && lastGauge(2) == 100; }));
    for (size_t i = 0; i < heard.size(); ++i) {
        int32_t before = -1;
        for (const peers::SkillMessage& m : heard[i].SkillMessages(peers::kSkGauge)) {
            EXPECT_GT(m.value, before) << "player " << i;
            before = m.value;
        }
    }

    // Three requests for the party skill against the enemy: the first two are announced to the
    // party, the third releases it, and the party hears its start and the action record.
    for (size_t asker = 0; asker < 3; ++asker) {
        Send(asker, peers::kSkillFamily, peers::EncodePartySkillRequest(kPartySkill, static_cast<uint8_t>(target)));
        if (asker < 2) {
            ASSERT_TRUE(Heed([&] {
                for (const Heard& h : heard)
                    if (h.SkillMessages(peers::kSkPartyJoin).size() != asker + 1)
                        return false;
                return true;
            })) << "request " << asker;
            for (const Heard& h : heard) {
                const peers::SkillMessage join = h.SkillMessages(peers::kSkPartyJoin).back();
                EXPECT_EQ(join.key, keys[asker]);
                EXPECT_EQ(join.value, kPartySkill);
                EXPECT_EQ(join.target, target);
            }
        }
    }
    ASSERT_TRUE(Heed([&] {
        for (const Heard& h : heard)
            if (h.SkillMessages(peers::kSkPartyStart).empty() || h.SkillUses().empty())
                return false;
        return true;
    }));
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].SkillMessages(peers::kSkPartyStart).front().value, kPartySkill);
        EXPECT_TRUE(heard[i].SkillMessages(peers::kSkPartyEnd).empty()) << "no gathering was refused";
        peers::SkillUse use;
        ASSERT_TRUE(peers::DecodeSkillUse(heard[i].SkillUses().front(), use));
        EXPECT_EQ(use.skillId, kPartySkill);
        EXPECT_EQ(use.mode, 0);
        EXPECT_EQ(use.userType, 1);
        EXPECT_EQ(use.userId, keys[0]) << "the leader uses it";
        ASSERT_FALSE(use.targets.empty());
        EXPECT_EQ(use.targets.front(), target);
        EXPECT_FALSE(use.trailing.has_value()) << "the host's own use has no trailing byte";
    }
    // The gauge is spent.
    EXPECT_TRUE(Heed([&] { return lastGauge(0) == 0; }));
}

} // namespace
} // namespace operator_e2e

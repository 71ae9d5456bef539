/*
 * Sets up the skill fixture on top of the player-control fixture. The constructor installs a
 * character store and gives each player's combat unit its own record and 200 SP. It registers the
 * units, makes player 1 the leader, places one registered enemy and creates the skill task.
 * Deliver frames a request and runs it through the hub's handler for that family. SentOf and
 * Reasons read back what the hub put in net.sent.
 */
#pragma once
// Three active players (keys 1, 2, 3) with live units and characters, an enemy (id 7) the party
// can aim at, and the SKILL task on the game list, under the message hub: skill and item messages in, the hub's
// messages of both families out.
#include <memory>

#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillTask.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "messages/PlayerControlFixture.h"
#include "net/messages/ItemFamily.h"
#include "net/messages/SkillFamily.h"
#include "platform/Time.h"

class SkillFamilyTest : public PlayerControlTest {
protected:
    static constexpr uint8_t kEnemyId = 7;

    SkillFamilyTest()
    {
        g_pCharacterStore = store.get();
        for (CPlayer* player : players) {
            player->unit = &player->combatUnit;
            // The unique_ptr keeps each record at a fixed address while the characters vector
            // grows.
            characters.push_back(std::make_unique<CharacterRecord>());
            CharacterRecord& record = *characters.back();
            record.unitKind = 7;
            record.maxHp = 300;
            record.maxSp = 200;
            player->unit->SetPlayerRecord(record);
            player->unit->sp = 200;
            RegisterUnit(player->unit);
        }
        clients.leader = players[0];
        enemyRecord.unitKind = kUnitKindEnemy;
        enemyRecord.maxHp = 1000;
        enemyRecord.staggerMax = -1;
        enemy.SetEnemyRecord(enemyRecord, block);
        enemy.idByte = kEnemyId;
        // The enemy stands at x 100. Range tests move it to 4500 and back.
        enemy.position[0] = 100.0f;
        RegisterUnit(&enemy);
        CreateSkillTask();
        // What the joins sent is not the tests' concern.
        net.sent.clear();
    }
    // Only the players still in the vector are unregistered. A test that removes a player
    // unregisters that player's unit itself and pops it first.
    ~SkillFamilyTest() override
    {
        for (CPlayer* player : players)
            UnregisterUnit(&player->combatUnit);
        UnregisterUnit(&enemy);
        g_pCharacterStore = nullptr;
    }

    void Skill(uint16_t from, int16_t code, const peers::Bytes& body = {}) { Deliver(MSG_AD_SKILL, from, code, body); }
    void Item(uint16_t from, int16_t code, const peers::Bytes& body = {}) { Deliver(MSG_AD_ITEM, from, code, body); }
    // The frame is family then code, each big-endian, then the body. The code goes through
    // uint16_t so a negative code keeps its bits: -1 becomes 0xFF 0xFF.
    void Deliver(uint16_t family, uint16_t from, int16_t code, const peers::Bytes& body)
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
                                       static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                                       static_cast<uint8_t>(code) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = from;
        // The sender key is both the packet's client id and the dispatch argument, so forged-user
        // checks compare against it.
        hub.FamilyHandler(family)->Dispatch(packet, from);
    }
    // {receiver, body after the family} of every message of the family and code sent so far.
    struct Out {
        uint16_t to;
        std::vector<uint8_t> body;
        bool operator==(const Out&) const = default;
    };
    // Each receiver id gets its own entry, so one message sent to all three players counts three
    // times. That is why many tests expect a size of 3.
    std::vector<Out> SentOf(uint16_t family, int16_t code) const
    {
        std::vector<Out> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family && CodeOf(p) == code)
                for (uint16_t id : p.ids)
                    out.push_back({ id, p.body });
        return out;
    }
    // The reasons 409 brought to player 1.
    std::vector<uint8_t> Reasons() const
    {
        std::vector<uint8_t> reasons;
        // Only three-byte end messages addressed to player 1 count, and the third byte is the
        // reason. The body {0x01, 0x99, 4} yields reason 4.
        for (const Out& o : SentOf(MSG_AD_SKILL, kPartySkillEnd))
            if (o.to == 1 && o.body.size() == 3)
                reasons.push_back(o.body[2]);
        return reasons;
    }
    // The skill goes big-endian, then the target byte. Request(310, 7) gives {0x01, 0x36, 7}.
    static peers::Bytes Request(uint16_t skill, uint8_t target) { return { uint8_t(skill >> 8), uint8_t(skill), target }; }

    plat::TestClock clock;
    // Declared after clock, so it is built after the clock and torn down before it.
    plat::ScopedClock scopedClock { &clock };
    std::unique_ptr<CCharacterStore> store = std::make_unique<CCharacterStore>();
    std::vector<std::unique_ptr<CharacterRecord>> characters;
    EnemyRecord enemyRecord {};
    StatBlock block;
    CUnit enemy;
};

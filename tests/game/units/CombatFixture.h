#pragma once
// A player and an enemy of the test's own, registered and ready to fight, a recording
// player-control sender, and a model of the game's generator to compute expected rolls with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UnitsFixture.h"
#include "game/PlayerControlSender.h"
#include "game/players/CharacterRecord.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/GameRandom.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace units_test {

// The generator written out again from its rule, so expectations do not come from the code under
// test: state = (state * 109 + 1021) mod 2^32, then mod 0xFFFFFFFE; the value is state mod n.
class ModelRandom {
public:
    explicit ModelRandom(uint32_t seed) : m_state(seed) {}
    uint32_t Next(uint32_t n)
    {
        m_state = static_cast<uint32_t>(static_cast<uint64_t>(m_state) * 109u + 1021u);
        m_state %= 0xFFFFFFFEu;
        return m_state % n;
    }

private:
    uint32_t m_state;
};

// The first draw of the roll range from `seed`.
inline uint32_t FirstDraw(uint32_t seed, uint32_t modulo)
{
    return ModelRandom(seed).Next(0x7FFFFFFF) % modulo;
}

struct SentStats {
    uint8_t key;
    uint16_t level;
    uint16_t exp;
    LevelGains gains;
};

class RecordingControlSender : public IPlayerControlSender {
public:
    void SendPlayerStats(uint8_t key, uint16_t level, uint16_t exp, const LevelGains& gains) override
    {
        stats.push_back({ key, level, exp, gains });
    }
    void SendPartyValues(const std::vector<PartyValue>& values) override { partyValues.push_back(values); }
    void SendHitNotice(uint8_t hit, uint8_t hitter) override { hitNotices.push_back({ hit, hitter }); }
    void LogAndBroadcast399() override { ++wipes; }
    void BroadcastPauseState(uint8_t value) override { pauses.push_back(value); }
    void ClearList() override { }

    std::vector<SentStats> stats;
    std::vector<std::vector<PartyValue>> partyValues;
    std::vector<std::pair<uint8_t, uint8_t>> hitNotices;
    int wipes = 0;
    std::vector<uint8_t> pauses;
};

// Records the last event a unit took.
inline bool KeepEvent(CUnit& unit)
{
    ++unit.word0;
    return true;
}

class CombatTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        g_pPlayerControlSender = &sender;
        record.unitKind = 7;
        record.level = 10;
        record.maxHp = 500;
        record.maxSp = 100;
        player.SetPlayerRecord(record);
        player.idByte = 1;
        player.eventHandler = KeepEvent;
        RegisterUnit(&player);
        enemyRecord.unitKind = kUnitKindEnemy;
        enemyRecord.id = 5;
        enemyRecord.maxHp = 1000;
        enemyRecord.maxSp = 100;
        enemyRecord.staggerMax = -1;
        enemyRecord.immunity = 0;
        BindEnemy();
        enemy.idByte = 7;
        enemy.eventHandler = KeepEvent;
        RegisterUnit(&enemy);
        skill.power = 10;
        skill.percent = 100;
        skill.flags = kSkillPhysical;
    }
    void TearDown() override
    {
        UnregisterUnit(&player);
        UnregisterUnit(&enemy);
        g_pPlayerControlSender = nullptr;
        UnitsTest::TearDown();
    }
    // Binds the enemy to its record again after the test changed the record.
    void BindEnemy() { enemy.SetEnemyRecord(enemyRecord, block); }
    // Makes the player an active party member in slot 0.
    void ActivatePlayer()
    {
        member.unit = &player;
        clients->ActivatePlayer(&member);
    }

    RecordingControlSender sender;
    CharacterRecord record;
    CPlayerUnit player;
    CPlayer member { 0, 0, 0x0101, nullptr };
    EnemyRecord enemyRecord {};
    StatBlock block;
    CUnit enemy;
    SkillRecord skill {};
};

} // namespace units_test

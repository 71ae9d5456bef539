#pragma once
// Party members with units of their own (two for PartyTest), a network that reports a message hub,
// and a recording player-control sender, on top of the game fixture.
#include <array>

#include "GameFixture.h"
#include "StubNet.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"
#include "units/CombatFixture.h"

namespace game_test {

template <int N>
class PartyOf : public GameTest {
protected:
    static constexpr int kMembers = N;

    void SetUp() override
    {
        GameTest::SetUp();
        g_pNetServices = &net;
        g_pPlayerControlSender = &sender;
        for (int i = 0; i < kMembers; ++i) {
            int32_t slot = clients->AddPlayer(-1, static_cast<uint16_t>(i + 1));
            ASSERT_EQ(slot, i);
            members[i] = clients->GetConnectedPlayerBySlot(slot);
            clients->ActivatePlayer(members[i]);
            records[i].unitKind = 7;
            records[i].level = 5;
            records[i].maxHp = 300;
            records[i].maxSp = 40;
            units[i].SetPlayerRecord(records[i]);
            units[i].idByte = static_cast<uint8_t>(i + 1);
            members[i]->unit = &units[i];
            RegisterUnit(&units[i]);
        }
    }
    void TearDown() override
    {
        for (CPlayer* member : members)
            member->unit = nullptr;
        for (CPlayerUnit& unit : units)
            UnregisterUnit(&unit);
        g_pPlayerControlSender = nullptr;
        g_pNetServices = nullptr;
        GameTest::TearDown();
    }
    void SetStates(int16_t state)
    {
        for (CPlayerUnit& unit : units)
            unit.state = state;
    }

    StubNet net;
    units_test::RecordingControlSender sender;
    std::array<CPlayer*, kMembers> members {};
    std::array<CharacterRecord, kMembers> records;
    std::array<CPlayerUnit, kMembers> units;
};

// A class rather than an alias, so fixtures deriving from it can name `PartyTest::SetUp`.
class PartyTest : public PartyOf<2> { };

} // namespace game_test

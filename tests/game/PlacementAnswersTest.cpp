// What the game answers the spawn layout, the play dungeon and the operator's viewer commands: the
// first active player's place as the leader position, the character store's room records and
// alternative-town byte, the battle radius of a numbered area's boss, and the client manager's
// ready mark.
#include "PartyFixture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/flow/GameServices.h"
#include "game/players/CharacterStore.h"

namespace game_test {
namespace {

class PlacementAnswers : public PartyTest {
protected:
    void TearDown() override
    {
        g_pCharacterStore = nullptr;
        PartyTest::TearDown();
    }
    CGameServices game;
};

TEST_F(PlacementAnswers, TheLeaderPositionIsTheFirstActivePlayersPlace)
{
    const float second[3] = { 700.0f, -80.0f, 12.0f };
    std::copy(second, second + 3, units[1].position);
    units[0].position[0] = 4000.0f;
    units[0].position[1] = 5000.0f;
    units[0].position[2] = 30.0f;
    float at[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    game.GetLeaderPosition(at);
    EXPECT_EQ(at[0], 4000.0f);
    EXPECT_EQ(at[1], 5000.0f);
    EXPECT_EQ(at[2], 30.0f);

    // The first slot left: the next active player leads.
    clients->RemovePlayer(1);
    game.GetLeaderPosition(at);
    EXPECT_EQ(std::vector<float>(at, at + 3), std::vector<float>(second, second + 3));

    clients->RemovePlayer(2);
    game.GetLeaderPosition(at);
    EXPECT_EQ(std::vector<float>(at, at + 3), std::vector<float>(3, 0.0f)) << "no player: the origin";
}

TEST_F(PlacementAnswers, RoomRecordsComeFromTheCharacterStoresKeys)
{
    EXPECT_FALSE(game.HasRoomRecord(14, 0, 0, 5)) << "no store";
    EXPECT_EQ(game.GetAlternativeTownByte(), 0);
    CCharacterStore store;
    g_pCharacterStore = &store;
    EXPECT_FALSE(game.HasRoomRecord(14, 0, 0, 5));
    ASSERT_TRUE(store.SetKey(31, 14, 0, 0, 5));
    EXPECT_TRUE(game.HasRoomRecord(14, 0, 0, 5));
    for (const auto& other : { std::array<int32_t, 4> { 14, 0, 0, 6 }, std::array<int32_t, 4> { 14, 1, 0, 5 },
             std::array<int32_t, 4> { 15, 0, 0, 5 }, std::array<int32_t, 4> { 14, 0, 1, 5 } })
        EXPECT_FALSE(game.HasRoomRecord(other[0], other[1], other[2], other[3])) << other[0] << other[3];
    EXPECT_EQ(game.GetAlternativeTownByte(), 0);
}

TEST_F(PlacementAnswers, ANumberedAreasBossStartSetsTheBattleRadius)
{
    EXPECT_EQ(modes->battleRadius, CAreaModeCtrl::kBattleRadius);
    game.SetBossStartValue(-1.0f);
    EXPECT_EQ(modes->battleRadius, -1.0f);
}

TEST_F(PlacementAnswers, TheClientManagerIsReadyWhileNoPartyStepRuns)
{
    EXPECT_TRUE(game.IsClientManagerReady());
    clients->partyFamily = 0x7019;
    clients->partyCode = 366;
    EXPECT_FALSE(game.IsClientManagerReady());
    clients->partyFamily = clients->partyCode = -1;
    EXPECT_TRUE(game.IsClientManagerReady());
}

} // namespace
} // namespace game_test

// The operator program in process with two scripted players over loopback in a field of the demo
// area. A time-attack goal placed near the party is touched by the second player: it alone gets the
// rewards of the places it gained, the best time and the ranking answer from the board; once the
// party is back in the town the host stops and a new one answers from the same board.
#include "FieldRoad.h"

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "client/EntryObjectCodec.h"
#include "client/PartyMoveCodec.h"
#include "game/objects/ObjectTypes.h"
#include "game/objects/TimeAttackGoal.h"

#include <algorithm>

namespace operator_e2e {
namespace {

// The placed-object type of the time-attack goal; -1 when there is none.
int32_t GoalType()
{
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* r = GetObjectTypeRecord(type);
        if (r != nullptr && r->factory && (r->unitKind & 0x400000u) != 0)
            return type;
    }
    return -1;
}

class TimeAttackRoad : public FieldRoad {
protected:
    const peers::PartyMoveMessage* LastMove(const peers::ScriptedGamePlayer& game, int16_t code)
    {
        const auto& moves = game.PartyMoves();
        auto it = std::find_if(moves.rbegin(), moves.rend(), [&](const auto& m) { return m.code == code; });
        return it == moves.rend() ? nullptr : &*it;
    }
};

TEST_F(TimeAttackRoad, TheToucherRanksItsClearAndTheBoardIsSavedWithTheArea)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob" });
    ASSERT_EQ(keys.size(), 2u);
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(keys[1], at));
    const int32_t type = GoalType();
    ASSERT_GE(type, 0);

    // A goal near Bob; the area's reference time is ten minutes and the play time so far a bit less
    // than twelve.
    int goalId = -1;
    int32_t key1 = -1, key2 = -1;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = type;
        r.source = 0;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
        r.position[0] = at[0] + 200.0f;
        r.position[1] = at[1];
        r.position[2] = at[2];
        if (CActor* goal = manager.SpawnPlacedObject(r))
            goalId = goal->idByte;
        g_pAreaCtrl->dungeonValue = 600000;
        GetAreaModeCtrl().expeditionTime = 700000;
        key1 = g_pAreaCtrl->GetWordId(1);
        key2 = g_pAreaCtrl->GetWordId(2);
    }));
    ASSERT_GE(goalId, 0);
    const int16_t id = static_cast<int16_t>(goalId);
    Frames(5);

    peers::ScriptedGamePlayer& ann = *members[0]->game;
    peers::ScriptedGamePlayer& bob = *members[1]->game;
    ASSERT_TRUE(bob.SendEntryObject(peers::EncodeTouch(keys[1], id)));
    ASSERT_TRUE(Until([&] { return !bob.Touches().empty(); })) << "Bob heard no rewards";
    const peers::TouchResult& touch = bob.Touches().front();
    EXPECT_EQ(touch.id, id);
    EXPECT_EQ(touch.items, (std::vector<uint32_t> { 0xB0009, 0xB000F, 0xB0015, 0xB001B }));
    ASSERT_TRUE(GameFrames(10));
    EXPECT_TRUE(ann.Touches().empty()) << "the rewards are the toucher's own";

    // Best time and ranking from the board.
    ASSERT_TRUE(members[1]->client.Send(peers::kPartyMoveFamily, peers::EncodePartyMoveCode(peers::kPmBestTime)));
    ASSERT_TRUE(members[1]->client.Send(peers::kPartyMoveFamily, peers::EncodePartyMoveCode(peers::kPmRanking)));
    ASSERT_TRUE(Until([&] { return LastMove(bob, peers::kPmRankingAnswer) != nullptr; }));
    const peers::PartyMoveMessage* best = LastMove(bob, peers::kPmBestTimeAnswer);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->rank, 1);
    EXPECT_EQ(best->best.hours, 0);
    EXPECT_EQ(best->best.minutes, 11);
    EXPECT_GE(best->best.seconds, 40) << "the play time went on after it was set";
    const peers::PartyMoveMessage* ranking = LastMove(bob, peers::kPmRankingAnswer);
    ASSERT_EQ(ranking->ranking.size(), 4u);
    EXPECT_EQ(ranking->ranking[0].name, kDefaultRankingNames[0]);
    EXPECT_EQ(ranking->ranking[0].time, (peers::ClearTime { 0, 10, 0 }));
    EXPECT_EQ(ranking->ranking[1].name, "Bob");
    EXPECT_EQ(ranking->ranking[2].time, (peers::ClearTime { 0, 13, 0 }));
    EXPECT_EQ(ranking->ranking[3].time, (peers::ClearTime { 0, 21, 0 }));

    // Back in the town the area is saved; the session then ends and a new host starts
    // on the same files. A player in the same world hears the same board.
    const std::vector<peers::RankingWireEntry> before = ranking->ranking;
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(0, 0); }));
    bool saved = false;
    EXPECT_TRUE(Until([&] {
        OnGame([&] { saved = GetAreaModeCtrl().kind == 0 && GetAreaStore()->areaDirty == 0 && g_pTaskMother
                         && g_pTaskMother->step == 0; });
        return saved;
    }, 30000)) << "the party did not get back to the town";
    ASSERT_TRUE(RestartAfterSessionEnd()) << "the host did not stop";
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<uint8_t> again = EnterField({ "Cid" });
    ASSERT_EQ(again.size(), 1u);
    int32_t worlds[2] = { -1, -1 };
    ASSERT_TRUE(OnGame([&] {
        worlds[0] = g_pAreaCtrl->GetWordId(1);
        worlds[1] = g_pAreaCtrl->GetWordId(2);
    }));
    EXPECT_EQ(worlds[0], key1);
    EXPECT_EQ(worlds[1], key2);
    peers::ScriptedGamePlayer& cid = *members[0]->game;
    ASSERT_TRUE(members[0]->client.Send(peers::kPartyMoveFamily, peers::EncodePartyMoveCode(peers::kPmRanking)));
    ASSERT_TRUE(Until([&] { return LastMove(cid, peers::kPmRankingAnswer) != nullptr; }));
    const std::vector<peers::RankingWireEntry>& after = LastMove(cid, peers::kPmRankingAnswer)->ranking;
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace operator_e2e

// The built program on the headless road with three scripted players: after the join they choose a
// world of the demo area by its words, go to its field, enter the dungeon, take the stairs, leave
// for the field and go back to the town, every member hearing each arrival's steps.
#include "HostedRoadFixture.h"
#include "PartyMoveSteps.h"

#include <algorithm>

namespace hosted_road {
namespace {

using peers::ReceivedCode;

constexpr uint16_t kPlayerControl = 0x7015;

class PartyMoveRoad : public HostedRoad {
protected:
    // Pumps the party until every member heard `code` of `family` since its mark.
    bool AllHear(uint16_t family, int16_t code, int ms = peers::kExpectMs)
    {
        return PumpAll(
            [&] {
                for (size_t i = 0; i < party.size(); ++i)
                    if (!party[i]->game.Received(family, code, marks[i]))
                        return false;
                return true;
            },
            ms);
    }
    void MarkAll()
    {
        marks.clear();
        for (auto& m : party)
            marks.push_back(m->game.Mark());
    }
    // Each member heard, in this order, the step's codes since the mark.
    void ExpectEveryoneHeard(const std::vector<ReceivedCode>& steps, const char* what)
    {
        for (size_t i = 0; i < party.size(); ++i) {
            const auto& got = party[i]->game.ReceivedCodes();
            auto at = got.begin() + static_cast<std::ptrdiff_t>(marks[i]);
            for (const ReceivedCode& step : steps) {
                at = std::find(at, got.end(), step);
                EXPECT_NE(at, got.end()) << what << ": member " << i << " missed " << step.family << "/" << step.code;
            }
            EXPECT_EQ(party[i]->game.BadBodies(), 0) << what;
        }
    }
    bool VotePassed()
    {
        MarkAll();
        for (auto& m : party)
            if (!m->game.SendVote(1))
                return false;
        return AllHear(peers::kPartyMoveFamily, peers::kPmVotePassed);
    }

    std::vector<size_t> marks;
};

TEST_F(PartyMoveRoad, PartyGoesFromTownToFieldDungeonStairsAndBackTogether)
{
    StartRegistered();
    RoadMember& ann = JoinMember("Ann");
    RoadMember& bob = JoinMember("Bob");
    RoadMember& cid = JoinMember("Cid");

    // The demo area's first world, named by the texts of its words.
    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1);
    ASSERT_FALSE(area.Worlds().empty());
    const CWorldData& world = *area.Worlds().front();
    float stairsX = 0.0f, stairsY = 0.0f;
    ASSERT_TRUE(party_move::StairsOfFirstFloor(world, stairsX, stairsY));
    peers::WorldWords words;
    ASSERT_TRUE(party_move::WordsOfWorld(area, world, ann.game, words)) << Out();
    ASSERT_TRUE(ann.game.ChooseWorld(words)) << Out();
    EXPECT_EQ(ann.game.LastDescription().words.id[0], words.id[0]);

    // Into the world's field.
    MarkAll();
    ASSERT_TRUE(ann.game.GoToWorld());
    ASSERT_TRUE(AllHear(peers::kFieldFamily, peers::kFdStepEnd)) << Out();
    ExpectEveryoneHeard({ { peers::kWorldFamily, peers::kWdChoose }, { peers::kFieldFamily, peers::kFdAllReady },
                          { peers::kInfoFamily, 522 }, { kPlayerControl, 373 }, { peers::kFieldFamily, peers::kFdStepEnd } },
                        "field");
    EXPECT_TRUE(bob.game.Received(peers::kWorldFamily, peers::kWdGo, marks[1]));

    // Through the field's exit into the dungeon, then down its stairs.
    const std::vector<ReceivedCode> dungeonSteps = { { peers::kPartyMoveFamily, peers::kPmExitGo },
                                                     { peers::kPartyMoveFamily, peers::kPmAllReady },
                                                     { kPlayerControl, 373 },
                                                     { peers::kPartyMoveFamily, peers::kPmEnd } };
    ASSERT_TRUE(VotePassed()) << Out();
    ASSERT_TRUE(bob.game.SendExitRequest(0.0f, 0.0f));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd)) << Out();
    ExpectEveryoneHeard(dungeonSteps, "dungeon");

    ASSERT_TRUE(VotePassed()) << Out();
    ASSERT_TRUE(cid.game.SendExitRequest(stairsX, stairsY));
    ASSERT_TRUE(AllHear(peers::kPartyMoveFamily, peers::kPmEnd)) << Out();
    ExpectEveryoneHeard(dungeonSteps, "stairs");
    const auto& moves = cid.game.PartyMoves();
    auto exitGo = std::find_if(moves.rbegin(), moves.rend(), [](const auto& m) { return m.code == peers::kPmExitGo; });
    ASSERT_NE(exitGo, moves.rend());
    EXPECT_FLOAT_EQ(exitGo->x, stairsX);

    // Out of the dungeon to its field, and back to the town.
    MarkAll();
    ASSERT_TRUE(ann.game.SendDungeonLeave());
    ASSERT_TRUE(AllHear(peers::kFieldFamily, peers::kFdStepEnd)) << Out();
    ExpectEveryoneHeard({ { peers::kPartyMoveFamily, peers::kPmLeaveAnswer }, { peers::kFieldFamily, peers::kFdAllReady },
                          { peers::kFieldFamily, peers::kFdStepEnd } },
                        "leave the dungeon");

    MarkAll();
    ASSERT_TRUE(bob.game.SendFieldLeave());
    ASSERT_TRUE(AllHear(peers::kTownFamily, peers::kTnStepEnd)) << Out();
    ExpectEveryoneHeard({ { peers::kFieldFamily, peers::kFdLeaveAnswer }, { peers::kTownFamily, peers::kTnAllReady },
                          { kPlayerControl, 373 }, { peers::kTownFamily, peers::kTnStepEnd } },
                        "town");
}

} // namespace
} // namespace hosted_road

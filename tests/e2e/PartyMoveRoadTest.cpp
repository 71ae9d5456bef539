// The built program on the headless road with three scripted players: after the join they choose a
// world of the demo area by its words, go to its field, enter the dungeon, take the stairs, leave
// for the field and go back to the town, every member hearing each arrival's steps.
#include "HostedRoadFixture.h"

#include <algorithm>

#include "area/DungeonClientTables.h"
#include "area/DungeonAreaInternal.h"
#include "area/RoomAnimation.h"
#include "area/WorldData.h"

namespace hosted_road {
namespace {

using peers::ReceivedCode;

constexpr uint16_t kPlayerControl = 0x7015;

class PartyMoveRoad : public HostedRoad {
protected:
    // Pumps the party until every member heard `code` of `family` since its mark.
    bool AllHear(uint16_t family, int16_t code, int ms = 15000)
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

// A cell inside the first floor's goal room, away from its doors: the stairs down.
bool StairsOfFirstFloor(const CWorldData& world, float& x, float& y)
{
    DungeonClientTables* tables = BuildClientTables(world.Dungeon1(), 0, ClientTableContext {});
    if (!tables)
        return false;
    for (const DungeonRoomRow& row : tables->rooms) {
        if (row.w[0] != 0 || !(row.w[9] & kPatternGoal))
            continue;
        x = (static_cast<float>(row.w[2]) + 1.5f) * kPlayCell;
        y = (static_cast<float>(row.w[3]) + 1.5f) * kPlayCell;
        return true;
    }
    return false;
}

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
    const AreaWord* texts[3] = { area.Words().FindFirstWord(world.Id1()), area.Words().FindSecondWord(world.Id2()),
                                 area.Words().FindThirdWord(world.Id3()) };
    ASSERT_TRUE(texts[0] && texts[1] && texts[2]);
    float stairsX = 0.0f, stairsY = 0.0f;
    ASSERT_TRUE(StairsOfFirstFloor(world, stairsX, stairsY));

    ASSERT_TRUE(ann.game.LoadWordLists()) << Out();
    peers::WorldWords words;
    for (int list = 0; list < 3; ++list) {
        words.id[list] = ann.game.FindWord(list, texts[list]->text);
        ASSERT_GE(words.id[list], 0) << "word list " << list;
    }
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

// Two runs of the built program on the headless road, one after the other, each in a run folder of
// its own: a scripted player takes the party from the first world's field into its dungeon, and
// the contents of the entry room's breakables, which the host draws when it makes them, differ
// between the runs because each run seeds the shared generator anew.
#include "HostedRoadFixture.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "client/EntryObjectCodec.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int32_t kFirstBreakable = 7, kLastBreakable = 14;

// Where an object stands (its x and z, whole units): the same breakable keeps it in both runs, whatever
// id it is given.
using Spot = std::pair<int32_t, int32_t>;

Spot SpotOf(const peers::Bytes& state)
{
    float at[2] = {};
    std::memcpy(at, state.data(), sizeof at);
    return { static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]) };
}

std::string Shown(const std::map<Spot, int32_t>& contents)
{
    std::string text;
    for (const auto& [spot, content] : contents)
        text += " " + std::to_string(content);
    return text;
}

bool IsBreakable(int32_t type)
{
    return type >= kFirstBreakable && type <= kLastBreakable;
}

// The breakables the save puts in the first world's dungeon entry room; -1 when there is no such room.
int BreakablesInEntryRoom(const CAreaData& area)
{
    const CWorldData* world = area.Worlds().empty() ? nullptr : area.Worlds().front();
    const CDungeonLayout* dungeon = world ? world->Dungeon1() : nullptr;
    const CDungeonFloor* floor = dungeon && dungeon->FloorCount() > 0 ? dungeon->Floor(0) : nullptr;
    const CDungeonRoom* room = floor ? floor->StartRoom() : nullptr;
    if (!room)
        return -1;
    return static_cast<int>(std::count_if(room->objects.begin(), room->objects.end(),
                                          [](const CRoomObject* o) { return IsBreakable(o->type); }));
}

// One run of the host: the fixture's set-up and tear-down called by the test, so that one test
// can start the program twice.
class HostRun : public hosted_road::HostedRoad {
public:
    ~HostRun() override { Close(); }
    void TestBody() override {}
    void Open() { SetUp(); }
    void Close()
    {
        if (std::exchange(open, false))
            TearDown();
    }

    // The host started, Ann joined and the party gone from the first world's field into its
    // dungeon; the contents of the breakables Ann was given on arrival (394), by where they stand.
    std::map<Spot, int32_t> DungeonArrivalContents()
    {
        std::map<Spot, int32_t> contents;
        StartRegistered();
        if (::testing::Test::HasFatalFailure())
            return contents;
        peers::ScriptedGamePlayer& ann = JoinMember("Ann").game;
        EXPECT_TRUE(PartyInFirstField()) << Out();
        size_t mark = ann.Mark();
        EXPECT_TRUE(ann.SendVote(1));
        EXPECT_TRUE(PumpAll([&] { return ann.Received(peers::kPartyMoveFamily, peers::kPmVotePassed, mark); }));
        const int entries = ann.EntriesDone();
        mark = ann.Mark();
        EXPECT_TRUE(ann.SendExitRequest(0.0f, 0.0f));
        EXPECT_TRUE(PumpAll([&] { return ann.Received(peers::kPartyMoveFamily, peers::kPmEnd, mark); }));
        EXPECT_TRUE(PumpAll([&] { return ann.EntriesDone() > entries; })) << "the dungeon's objects were not fetched";
        for (const peers::EntryObject& object : ann.EntryObjects()) {
            peers::ObjectStateWords words;
            if (peers::ReadObjectStateWords(object.state, words) && IsBreakable(words.type))
                contents[SpotOf(object.state)] = words.extra[0];
        }
        return contents;
    }

private:
    bool open = true;
};

// Each breakable is made empty (two chances in three) or holding one of at most five items of its
// level table, so two runs agree on one breakable at most with 4/9 + 1/9 = 5/9, and on the 24 or
// more of the entry room at most with (5/9)^24 < 7.5e-7.
TEST(SeededLootRoad, TwoRunsOfTheHostFindDifferentContentsInTheSameBreakables)
{
    std::vector<std::map<Spot, int32_t>> runs;
    int expected = -1;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        HostRun host;
        host.Open();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1);
        expected = BreakablesInEntryRoom(area);
        runs.push_back(host.DungeonArrivalContents());
        host.Close();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ASSERT_GE(expected, 24) << "the demo area's dungeon entry room lost its breakables";
    for (const auto& contents : runs)
        EXPECT_EQ(contents.size(), static_cast<size_t>(expected)) << "a run did not see every breakable";
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (const auto& [spot, content] : runs[0])
        EXPECT_EQ(runs[1].count(spot), 1u) << "the breakable at " << spot.first << ", " << spot.second
                                           << " is not in both runs";
    EXPECT_NE(runs[0], runs[1]) << "both runs drew the same contents:" << Shown(runs[0]);
}

} // namespace

// The time-attack goal: the default board, the places a clear gains and their rewards, the formatted
// time, and the touch of the goal by one member of a party entering that member's own clear.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PartyFixture.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/actors/LootRoll.h"
#include "game/objects/Actor.h"
#include "game/objects/TimeAttackGoal.h"

namespace {

// Words for every entry not owned by "me"; an entry is found by its name and words together.
constexpr int32_t kNoWords[5] = {};
constexpr int32_t kMine[5] = { 11, 12, 13, 14, 15 };

// Collects the times of the board's filled entries, in rank order.
std::vector<uint32_t> Times(const CRankingBoard& board)
{
    std::vector<uint32_t> times;
    for (int i = 0; i < board.count; ++i)
        times.push_back(board.entries[i].time);
    return times;
}

std::vector<uint32_t> Items(const TimeAttackClear& clear)
{
    // Copies the clear's reward items up to itemCount.
    return std::vector<uint32_t>(clear.items, clear.items + clear.itemCount);
}

TEST(TimeAttackBoard, ANewBoardHoldsTheThreeDefaultsAndIsMadeOnce)
{
    CRankingList list;
    // A board is keyed by the two ids, and the last argument is used when the board is made:
    // 600000 gives defaults of 1.0, 1.3 and 2.1 times that value.
    CRankingBoard& board = FindOrMakeRankingBoard(list, 132, 26, 600000);
    EXPECT_EQ(Times(board), (std::vector<uint32_t> { 600000, 780000, 1260000 }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(board.entries[i].name, kDefaultRankingNames[i]);
        EXPECT_LE(std::strlen(board.entries[i].name), 10u);
        EXPECT_EQ(board.FindEntry(kDefaultRankingNames[i], kNoWords), i);
    }
    // Finding an existing board ignores the new time and adds no board.
    EXPECT_EQ(&FindOrMakeRankingBoard(list, 132, 26, 1), &board);
    EXPECT_EQ(list.Boards().size(), 1u);
    EXPECT_NE(&FindOrMakeRankingBoard(list, 132, 27, 1), &board) << "another goal has a board of its own";
}

// One clear entered on a board of up to five times.
struct ClearCase {
    const char* what;
    std::vector<uint32_t> before; // times already on the board; "me" holds the one at `mine`
    int32_t mine;                 // -1: not on the board
    uint32_t clear;
    int32_t newRank;
    std::vector<uint32_t> items;
    std::vector<uint32_t> after;
    int32_t mineAfter; // the first rank of "me" afterwards
};

TEST(TimeAttackBoard, AClearGainsPlacesOrAConsolation)
{
    const std::vector<uint32_t> defaults { 600000, 780000, 1260000 };
    const std::vector<uint32_t> full { 100, 200, 300, 400, 500 };
    // A clear earns one reward per place gained, from the new rank up to but not including the old
    // rank (5 when off the board). So rank 1 from outside gives four rewards, rank 0 gives five,
    // and rank 3 to rank 1 gives two. A clear that places nowhere gets 0xB0038; one that gains no
    // place over its own entry gets 0xB0036.
    const ClearCase cases[] = {
        { "second place from outside", defaults, -1, 700000, 1, { 0xB0009, 0xB000F, 0xB0015, 0xB001B },
          { 600000, 700000, 780000, 1260000 }, 1 },
        { "first place from outside", full, -1, 50, 0, { 0xB0003, 0xB0009, 0xB000F, 0xB0015, 0xB001B },
          { 50, 100, 200, 300, 400 }, 0 },
        { "slower than a short board", defaults, -1, 1300000, -1, { 0xB0038 }, defaults, -1 },
        { "slower than a full board", full, -1, 501, -1, { 0xB0038 }, full, -1 },
        { "an equal time ranks after", defaults, -1, 780000, 2, { 0xB000F, 0xB0015, 0xB001B },
          { 600000, 780000, 780000, 1260000 }, 2 },
        { "slower than my own entry", { 600000, 700000, 780000 }, 1, 750000, 2, { 0xB0036 },
          { 600000, 700000, 780000 }, 1 },
        { "faster but the same rank", { 600000, 700000, 780000 }, 1, 650000, 1, { 0xB0036 },
          { 600000, 650000, 780000 }, 1 },
        { "two places up, the old entry stays", { 100, 200, 300, 400 }, 3, 150, 1, { 0xB0009, 0xB000F },
          { 100, 150, 200, 300, 400 }, 1 },
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRankingBoard board(1, 2);
        for (size_t i = 0; i < c.before.size(); ++i) {
            const bool mine = static_cast<int32_t>(i) == c.mine;
            board.Insert(mine ? "me" : "other", mine ? kMine : kNoWords, c.before[i]);
        }
        const TimeAttackClear clear = EnterClearTime(board, "me", kMine, c.clear);
        // An entry off the board counts as old rank 5, one past the last place.
        EXPECT_EQ(clear.oldRank, c.mine < 0 ? 5 : c.mine);
        EXPECT_EQ(clear.newRank, c.newRank);
        // lastRank and lastTime are set even when no place is gained (-1).
        EXPECT_EQ(board.lastRank, c.newRank);
        EXPECT_EQ(board.lastTime, static_cast<int32_t>(c.clear));
        EXPECT_EQ(Items(clear), c.items);
        EXPECT_EQ(Times(board), c.after);
        EXPECT_EQ(board.FindEntry("me", kMine), c.mineAfter);
    }
}

TEST(TimeAttackBoard, TheClearTimeIsShownAsHoursMinutesSecondsWithHoursStoppingAt99)
{
    // 700999 ms is 700 s, or 11 min 40 s, with the milliseconds dropped. Hours stop at 99 but
    // minutes and seconds keep their values: 0xFFFFFFFF ms is 4294967 s, or 1193 h 2 min 47 s,
    // shown as 99:02:47.
    const std::pair<uint32_t, const char*> cases[] = {
        { 0, "00:00:00" },
        { 700999, "00:11:40" },
        { 99u * 3600000u + 59u * 60000u + 59999u, "99:59:59" },
        { 150u * 3600000u + 61000u, "99:01:01" },
        { 0xFFFFFFFFu, "99:02:47" },
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(FormatClearTime(ms), text) << ms;
}

// The area controller is installed as the global one with a value of 600000, and the goal is
// registered with kind 0x400000. Members are named "member m" with words 100·m + i, so each
// member's entry can be told apart.
class TimeAttackTouch : public game_test::PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        area = std::make_unique<CAreaCtrl>();
        g_pAreaCtrl = area.get();
        area->dungeonValue = 600000;
        ObjectTypeRow row {};
        row.unitKind = 0x400000;
        goal.SetTypeRecord(row);
        RegisterUnit(&goal);
        for (int m = 0; m < kMembers; ++m) {
            std::snprintf(members[m]->playerName, sizeof members[m]->playerName, "member %d", m);
            for (int i = 0; i < 5; ++i)
                members[m]->clientValues[i] = static_cast<uint32_t>(100 * m + i);
        }
    }
    void TearDown() override
    {
        UnregisterUnit(&goal);
        g_pAreaCtrl = nullptr;
        area.reset();
        PartyTest::TearDown();
    }
    CRankingBoard* Board() const
    {
        // Returns null until a touch has made the board for the controller's words 1 and 2 in the
        // current area.
        return GetAreaStore()->GetArea()->Rankings().Find(area->GetWordId(1), area->GetWordId(2));
    }

    std::unique_ptr<CAreaCtrl> area;
    CActor goal;
};

TEST_F(TimeAttackTouch, TheToucherEntersItsOwnNameAndWordsAndGetsTheRewards)
{
    // 700000 falls between the defaults 600000 and 780000, so the clear takes rank 1.
    modes->expeditionTime = 700000;
    CLootRoll roll;
    // Toucher 2 is member 1.
    roll.OnObjectTouched(2, &goal);
    EXPECT_TRUE(goal.TakeEvent());
    EXPECT_EQ(goal.EventSource(), &units[1]);
    ASSERT_NE(Board(), nullptr);
    const int32_t words[5] = { 100, 101, 102, 103, 104 };
    EXPECT_EQ(Board()->FindEntry("member 1", words), 1);
    EXPECT_EQ(Board()->FindEntry("member 0", words), -1);
    EXPECT_EQ(std::vector<uint32_t>(roll.items, roll.items + roll.itemCount),
              (std::vector<uint32_t> { 0xB0009, 0xB000F, 0xB0015, 0xB001B }));

    // The same member again, slower: found on the board under its own words.
    modes->expeditionTime = 900000;
    CLootRoll again;
    again.OnObjectTouched(2, &goal);
    // 900000 is slower than member 1's 700000, so the clear gets the consolation item, no new
    // entry is made, and the one board still holds four entries.
    EXPECT_EQ(std::vector<uint32_t>(again.items, again.items + again.itemCount), (std::vector<uint32_t> { 0xB0036 }));
    EXPECT_EQ(Board()->count, 4);
    EXPECT_EQ(GetAreaStore()->GetArea()->Rankings().Boards().size(), 1u);
}

TEST_F(TimeAttackTouch, WithoutAnAreaControllerTheTouchRanksNothing)
{
    // Without the controller the event is still delivered, but no board and no reward are made.
    g_pAreaCtrl = nullptr;
    CLootRoll roll;
    roll.OnObjectTouched(1, &goal);
    EXPECT_TRUE(goal.TakeEvent());
    EXPECT_EQ(roll.itemCount, 0);
    EXPECT_TRUE(GetAreaStore()->GetArea()->Rankings().Boards().empty());
}

} // namespace

/*
 * Turns the area's running play time into a time-attack clear. RunTimeAttackGoal reads the open
 * area and the area controller, and finds or creates the world's board with FindOrMakeRankingBoard
 * using the two world word ids. It passes the toucher's name, identity words and time to
 * EnterClearTime, which ranks the time, updates the board and collects the reward items. The
 * outcome is then logged with FormatClearTime.
 */
#include "game/objects/TimeAttackGoal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/players/Player.h"
#include "platform/Log.h"

std::string FormatClearTime(uint32_t ms)
{
    // Only the hours are capped; minutes and seconds come from the remainders, so 3723000 ms gives
    // 01:02:03 and 360000000 ms gives 99:00:00.
    const uint32_t hours = std::min<uint32_t>(ms / 3600000u, 99u);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, (ms % 3600000u) / 60000u, (ms % 60000u) / 1000u);
    return text;
}

CRankingBoard& FindOrMakeRankingBoard(CRankingList& list, int32_t key1, int32_t key2, int32_t referenceTime)
{
    if (CRankingBoard* board = list.Find(key1, key2))
        return *board;
    // A new board gets the reference time and 1.3 and 2.1 times it, truncated: a reference of
    // 60000 gives 60000, 78000 and 126000.
    auto* board = new CRankingBoard(key1, key2);
    list.Add(board);
    const int32_t none[5] = {};
    const double t = referenceTime;
    board->Insert(kDefaultRankingNames[0], none, static_cast<uint32_t>(referenceTime));
    board->Insert(kDefaultRankingNames[1], none, static_cast<uint32_t>(static_cast<int64_t>(t * 1.3)));
    board->Insert(kDefaultRankingNames[2], none, static_cast<uint32_t>(static_cast<int64_t>(t * 2.1)));
    return *board;
}

TimeAttackClear EnterClearTime(CRankingBoard& board, const char* name, const int32_t words[5], uint32_t ms)
{
    TimeAttackClear clear;
    const int32_t found = board.FindEntry(name, words);
    // A player not on the board counts as one place past the last, so a first ranked clear gains a
    // place for every rank from the new one to the last.
    clear.oldRank = found < 0 ? CRankingBoard::kMaxEntries : found;
    clear.newRank = board.RankOfTime(ms);
    // The last time and rank are written before any branch, so an unranked clear leaves lastRank
    // at -1.
    board.lastTime = static_cast<int32_t>(ms);
    board.lastRank = static_cast<int8_t>(clear.newRank);
    if (clear.newRank < 0) {
        clear.items[clear.itemCount++] = kNotRankedItem;
    } else if (clear.newRank < clear.oldRank) {
        // One item per rank gained: moving from rank 3 to rank 1 gives the items of ranks 1 and 2.
        for (int32_t rank = clear.newRank; rank < clear.oldRank; ++rank)
            clear.items[clear.itemCount++] = kRankRewardItems[rank];
        // An earlier entry of the same player stays where it was.
        board.Insert(name, words, ms);
    } else {
        clear.items[clear.itemCount++] = kNotBetterItem;
        // An equal rank overwrites the player's own entry in place; a worse rank leaves the board
        // as it was.
        if (clear.newRank == clear.oldRank)
            board.ReplaceAt(clear.newRank, name, words, ms);
    }
    return clear;
}

TimeAttackClear RunTimeAttackGoal(const CPlayer& toucher)
{
    CAreaData* area = GetAreaStore()->GetArea();
    if (g_pAreaCtrl == nullptr || area == nullptr)
        return {};
    // A negative play time counts as 0 ms.
    const uint32_t ms = static_cast<uint32_t>(std::max(GetAreaModeCtrl().expeditionTime, 0));
    CRankingBoard& board = FindOrMakeRankingBoard(area->Rankings(), g_pAreaCtrl->GetWordId(1),
                                                  g_pAreaCtrl->GetWordId(2), g_pAreaCtrl->dungeonValue);
    // The board takes the toucher's own name and identity words.
    int32_t words[5];
    for (int i = 0; i < 5; ++i)
        words[i] = static_cast<int32_t>(toucher.clientValues[i]);
    const TimeAttackClear clear = EnterClearTime(board, toucher.playerName, words, ms);
    // strnlen bounds the name by its array, so a name that fills the array without a terminator is
    // read only within it.
    const std::string name(toucher.playerName, strnlen(toucher.playerName, sizeof toucher.playerName));
    plat::WriteLogLine("time attack: " + name + " cleared in " + FormatClearTime(ms) +
                       (clear.newRank < 0 ? ", not ranked" : ", rank " + std::to_string(clear.newRank + 1)));
    return clear;
}

#pragma once
// The time-attack goal: the play time of the area so far is the toucher's clear time, entered on the
// ranking board of the current world (made with three default entries when the world has none). The
// toucher gets one item per place gained, or a consolation item. Game thread only.
#include <cstdint>
#include <string>

#include "area/RankingList.h"

class CPlayer;

// Reward items (category 11): one per place gained, by the rank gained.
inline constexpr uint32_t kRankRewardItems[CRankingBoard::kMaxEntries] = { 0xB0003, 0xB0009, 0xB000F, 0xB0015,
                                                                           0xB001B };
inline constexpr uint32_t kNotRankedItem = 0xB0038;
inline constexpr uint32_t kNotBetterItem = 0xB0036;

// The built-in names of a new board's three default entries.
inline constexpr const char* kDefaultRankingNames[3] = { "Ardel", "Brisk", "Corwen" };

struct TimeAttackClear {
    int32_t oldRank = CRankingBoard::kMaxEntries; // kMaxEntries: the toucher was not on the board
    int32_t newRank = -1;                         // -1: not ranked
    int32_t itemCount = 0;
    uint32_t items[CRankingBoard::kMaxEntries] = {};
};

// "hh:mm:ss" of a time in milliseconds; the hours stop at 99.
std::string FormatClearTime(uint32_t ms);

// The board of those keys; a new one is added to the list with the default entries at the reference
// time, 1.3 and 2.1 times it.
CRankingBoard& FindOrMakeRankingBoard(CRankingList& list, int32_t key1, int32_t key2, int32_t referenceTime);

// Enters a clear of that name and identity words in `ms` on the board and answers the rewards. The
// board's last rank and last time become the outcome.
TimeAttackClear EnterClearTime(CRankingBoard& board, const char* name, const int32_t words[5], uint32_t ms);

// The whole step for the toucher, from the area mode controller's play time, the area controller's
// world key and reference time and the open area's ranking list. Without the controller or an open
// area there is no board: no items.
TimeAttackClear RunTimeAttackGoal(const CPlayer& toucher);

#pragma once
// The clear-time ranking boards of an area: one board per timed goal, keyed by the second and third
// word ids of its world, holding the five best clear times. The boards are saved in the AreaData file.
#include "area/ByteStream.h"

#include <cstdint>
#include <vector>

struct RankingEntry {
    static constexpr size_t kFileSize = 44;
    char name[20] = {};
    int32_t words[5] = {};
    uint32_t time = 0; // milliseconds
};

class CRankingBoard {
public:
    static constexpr int32_t kMaxEntries = 5;

    CRankingBoard() { Reset(); }
    CRankingBoard(int32_t key1, int32_t key2);
    virtual ~CRankingBoard() = default;

    // Keys -1, no entries, last rank and last time -1.
    void Reset();
    // Adds an entry in order of time (an equal time goes after the entries it equals); the board
    // keeps the five fastest, so a sixth entry slower than all five is dropped.
    void Insert(const char* name, const int32_t words[5], uint32_t time);
    void ReplaceAt(int32_t rank, const char* name, const int32_t words[5], uint32_t time);
    // The first rank whose time is greater than `time`; -1 when none.
    int32_t RankOfTime(uint32_t time) const;
    // The first rank held by that name and those identity words; -1 when none.
    int32_t FindEntry(const char* name, const int32_t words[5]) const;

    // key 1, key 2 (i32), the count byte and the entries (44 bytes each).
    int32_t Write(ByteWriter& out) const;
    // 0 when the block is cut short, holds more than five entries or a name lacks its terminator.
    int32_t Read(ByteReader& in);

    int32_t key1;
    int32_t key2;
    uint8_t count;
    RankingEntry entries[kMaxEntries];
    int8_t lastRank;
    int32_t lastTime;
};

class CRankingList {
public:
    CRankingList() = default;
    virtual ~CRankingList();
    CRankingList(const CRankingList&) = delete;
    CRankingList& operator=(const CRankingList&) = delete;

    // Forgets the boards without deleting them (for a record that does not own them yet).
    void Reset() { m_boards.clear(); }
    // Deletes every board.
    void Clear();

    CRankingBoard* Find(int32_t key1, int32_t key2, int32_t* index = nullptr) const;
    void Remove(int32_t key1, int32_t key2);
    // Takes ownership of a board made by the game.
    void Add(CRankingBoard* board) { m_boards.push_back(board); }

    // Board count (u16), then the boards. 0 when there are more boards than the count can say.
    int32_t Write(ByteWriter& out) const;
    // Appends the boards of a block; 0, adding nothing, when a board is damaged.
    int32_t Read(ByteReader& in);

    const std::vector<CRankingBoard*>& Boards() const { return m_boards; }

private:
    std::vector<CRankingBoard*> m_boards;
};

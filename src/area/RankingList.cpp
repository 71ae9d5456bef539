/*
 * Keeps boards of at most five entries sorted by ascending time, one per key pair, and a list that
 * owns its boards by raw pointer. Insert places a new time among the entries and drops the slowest
 * when full; RankOfTime gives the rank a time would reach. Boards and the list write themselves as
 * a key pair, a count and fixed-size entries, and a failed list read leaves the list as it was.
 */
#include "area/RankingList.h"

#include "platform/Cp932.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

void SetEntry(RankingEntry& entry, const char* name, const int32_t words[5], uint32_t time)
{
    // Zeroed first so the name is always terminated and the rest of the fixed field is written as
    // zeros.
    std::memset(entry.name, 0, sizeof entry.name);
    if (name) {
        // The cut leaves a byte for the terminator and falls on the boundary FitOnCharBoundary
        // reports.
        size_t n = plat::FitOnCharBoundary(std::string_view(name), sizeof entry.name - 1);
        std::memcpy(entry.name, name, n);
    }
    for (int i = 0; i < 5; ++i)
        entry.words[i] = words ? words[i] : 0;
    entry.time = time;
}

} // namespace

CRankingBoard::CRankingBoard(int32_t k1, int32_t k2)
{
    // Reset sets the keys to -1, which the arguments then replace.
    Reset();
    key1 = k1;
    key2 = k2;
}

void CRankingBoard::Reset()
{
    key1 = -1;
    key2 = -1;
    count = 0;
    lastRank = -1;
    lastTime = -1;
    for (RankingEntry& entry : entries)
        entry = RankingEntry {};
}

void CRankingBoard::Insert(const char* name, const int32_t words[5], uint32_t time)
{
    // The new entry goes last among count + 1 and sinks only past strictly slower entries, so equal
    // times keep their order of arrival.
    RankingEntry all[kMaxEntries + 1];
    for (int i = 0; i < count; ++i)
        all[i] = entries[i];
    SetEntry(all[count], name, words, time);
    // Entries 5, 9, 12 and a new 7: it swaps past 12 and 9 and stops after 5, giving 5, 7, 9, 12.
    for (int i = count; i > 0 && all[i].time < all[i - 1].time; --i)
        std::swap(all[i], all[i - 1]);
    // On a full board all[5], the slowest, is not copied back.
    count = static_cast<uint8_t>(count + 1 > kMaxEntries ? kMaxEntries : count + 1);
    for (int i = 0; i < count; ++i)
        entries[i] = all[i];
}

void CRankingBoard::ReplaceAt(int32_t rank, const char* name, const int32_t words[5], uint32_t time)
{
    if (rank < 0 || rank >= kMaxEntries)
        return;
    // Only this slot changes; the others keep their order.
    SetEntry(entries[rank], name, words, time);
}

int32_t CRankingBoard::RankOfTime(uint32_t time) const
{
    // The first entry strictly slower wins, so a time equal to an entry ranks behind it; -1 when
    // no entry is slower, even with room left on the board.
    for (int i = 0; i < count; ++i)
        if (entries[i].time > time)
            return i;
    return -1;
}

int32_t CRankingBoard::FindEntry(const char* name, const int32_t words[5]) const
{
    for (int i = 0; i < count; ++i) {
        // Names compare over the whole fixed field; a null name matches an empty one.
        if (std::strncmp(entries[i].name, name ? name : "", sizeof entries[i].name) != 0)
            continue;
        // All five words must match byte for byte as well.
        if (std::memcmp(entries[i].words, words, sizeof entries[i].words) == 0)
            return i;
    }
    return -1;
}

int32_t CRankingBoard::Write(ByteWriter& out) const
{
    out.PutI32(key1);
    out.PutI32(key2);
    out.PutU8(count);
    // Each entry takes the name field, five 32-bit words and a 32-bit time.
    for (int i = 0; i < count && i < kMaxEntries; ++i) {
        out.PutBytes(entries[i].name, sizeof entries[i].name);
        for (int32_t w : entries[i].words)
            out.PutI32(w);
        out.PutU32(entries[i].time);
    }
    return 1;
}

int32_t CRankingBoard::Read(ByteReader& in)
{
    key1 = in.GetI32();
    key2 = in.GetI32();
    const uint8_t n = in.GetU8();
    // No board ever holds more than five; a larger count can only come from a damaged file.
    if (!in.Ok() || n > kMaxEntries)
        return 0;
    for (int i = 0; i < n; ++i) {
        RankingEntry& entry = entries[i];
        in.GetBytes(entry.name, sizeof entry.name);
        for (int32_t& w : entry.words)
            w = in.GetI32();
        entry.time = in.GetU32();
        // A name field with no zero byte is refused, so names read back are always terminated.
        if (!in.Ok() || std::memchr(entry.name, '\0', sizeof entry.name) == nullptr)
            return 0;
    }
    // The count changes only after every entry reads, though entries read before a failure stay
    // overwritten.
    count = n;
    return 1;
}

CRankingList::~CRankingList()
{
    Clear();
}

void CRankingList::Clear()
{
    // The list owns its boards; each is deleted here once.
    for (CRankingBoard* board : m_boards)
        delete board;
    m_boards.clear();
}

CRankingBoard* CRankingList::Find(int32_t key1, int32_t key2, int32_t* index) const
{
    for (size_t i = 0; i < m_boards.size(); ++i) {
        if (m_boards[i]->key1 == key1 && m_boards[i]->key2 == key2) {
            if (index)
                *index = static_cast<int32_t>(i);
            return m_boards[i];
        }
    }
    return nullptr;
}

void CRankingList::Remove(int32_t key1, int32_t key2)
{
    int32_t index = -1;
    CRankingBoard* board = Find(key1, key2, &index);
    if (!board)
        return;
    // Erased before the delete so the list never holds a freed pointer.
    m_boards.erase(m_boards.begin() + index);
    delete board;
}

int32_t CRankingList::Write(ByteWriter& out) const
{
    // The board count is written in 16 bits, so more than 65535 boards are refused before any byte
    // is written.
    if (m_boards.size() > 0xFFFF)
        return 0;
    out.PutU16(static_cast<uint16_t>(m_boards.size()));
    for (const CRankingBoard* board : m_boards)
        board->Write(out);
    return 1;
}

int32_t CRankingList::Read(ByteReader& in)
{
    const uint16_t n = in.GetU16();
    // A board takes at least nine bytes, which bounds the count before anything is made.
    if (!in.Ok() || n > in.Remaining() / 9)
        return 0;
    std::vector<CRankingBoard*> read;
    read.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        auto* board = new CRankingBoard;
        // Pushed before reading so a board that fails is deleted with the rest.
        read.push_back(board);
        if (!board->Read(in)) {
            for (CRankingBoard* b : read)
                delete b;
            return 0;
        }
    }
    // Appended to the boards already held; Find returns the first match for a key pair.
    m_boards.insert(m_boards.end(), read.begin(), read.end());
    return 1;
}

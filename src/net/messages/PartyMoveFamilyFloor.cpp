// The party-move family's answers about the place: the dungeon floor block and rows, and the clear
// times of the current world's ranking board.
#include <algorithm>
#include <cstring>
#include <functional>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/DungeonArea.h"
#include "area/RankingList.h"
#include "game/actors/ActorManager.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"
#include "net/messages/PartyMoveFamily.h"

namespace {

// The hours byte saturates here, so a time of 360000000 ms (100 hours) is written as 99:00:00.
constexpr int32_t kMaxHours = 99;
// Each row value goes out as one 16-bit word, so a row takes kRowValues * 2 bytes; OnFloorRows
// divides the free body space by this to see how many rows fit.
constexpr uint32_t kRowBytes = CSessionHandler::kRowValues * 2;

// A clear time in milliseconds as hours (at most 99), minutes and seconds.
void WriteClearTime(CNetOutStream& out, uint32_t ms)
{
    // Sub-second milliseconds are dropped. For example, 3723500 ms gives t = 3723, written as
    // hours 1, minutes (3723 % 3600) / 60 = 2 and seconds 3723 % 60 = 3.
    const uint32_t t = ms / 1000;
    out.WriteI8(static_cast<int8_t>(std::min<uint32_t>(t / 3600, kMaxHours)));
    out.WriteI8(static_cast<int8_t>((t % 3600) / 60)).WriteI8(static_cast<int8_t>(t % 60));
}

// The board is looked up in the current area's rankings under the area controller's words 1 and 2;
// the result is null when the store, its area or the controller is absent, and otherwise whatever
// Find returns.
const CRankingBoard* CurrentBoard()
{
    CAreaData* area = GetAreaStore() ? GetAreaStore()->GetArea() : nullptr;
    if (!area || !g_pAreaCtrl)
        return nullptr;
    return area->Rankings().Find(g_pAreaCtrl->GetWordId(1), g_pAreaCtrl->GetWordId(2));
}

} // namespace

// The whole body is written into one packet sized to MaxClientBody(). If the writer overflows the
// stream, the exception is caught and nothing is sent, so a client never gets a cut-off answer.
// Nothing is sent either when there is no hub or the capacity cannot be set.
void SendLargeBodyTo(uint16_t family, uint16_t clientId, const std::function<void(CNetOutStream&)>& write)
{
    if (!g_pMessageHub)
        return;
    CClientPacket packet;
    if (!packet.SetBodyCapacity(MaxClientBody()))
        return;
    packet.m_family = family;
    try {
        write(packet.BeginWrite());
        packet.EndWrite();
    } catch (const mtStreamOutputException&) {
        // The write is closed on the failing path too before the packet is dropped.
        packet.EndWrite();
        return;
    }
    g_pMessageHub->SendToClient(clientId, packet);
}

// The answer always carries m_block; the return value reports only whether this call rebuilt it.
bool CSessionHandler::OnFloorInfo(CClientPacket&, CPlayer& sender)
{
    const bool built = partysteps::InPreview() ? BuildPreviewFloorInfo() : BuildFloorInfo();
    SendLargeBodyTo(MSG_AD_SESSION, sender.member.clientId, [&](CNetOutStream& out) {
        out.WriteI16(kSessionFloorBlock);
        for (int16_t value : m_block)
            out.WriteI16(value);
    });
    return built;
}

// Fills m_block in a fixed order: floor number, room count, actor count, floor count, rooms per
// floor, world type and table value. It also replaces m_rows, which OnFloorRows later pages
// through. Without a current dungeon, neither is touched.
bool CSessionHandler::BuildFloorInfo()
{
    IAreaPlayDungeon* dungeon = g_pAreaCtrl ? g_pAreaCtrl->GetCurrentDungeon() : nullptr;
    if (!dungeon)
        return false;
    const DungeonFloorRecords floor = dungeon->GetFloorRecords();
    // Enemies, portals and placed objects are summed; without an actor manager the count is 0.
    const int32_t actors = g_pActorManager ? g_pActorManager->Enemies().count
            + g_pActorManager->Portals().count + g_pActorManager->PlacedObjects().count
                                           : 0;
    // Floors built from tables report their second value and first value in slots 0 and 6; other
    // floors report the location number and 0.
    m_block[0] = static_cast<int16_t>(floor.fromTables ? floor.second : g_pAreaCtrl->GetLocation().number);
    m_block[1] = static_cast<int16_t>(floor.rooms.size());
    m_block[2] = static_cast<int16_t>(actors);
    m_block[3] = static_cast<int16_t>(g_pAreaCtrl->GetFloorCount());
    m_block[4] = static_cast<int16_t>(kPlayRoomsPerFloor);
    m_block[5] = static_cast<int16_t>(g_pAreaCtrl->GetWorldType());
    m_block[6] = static_cast<int16_t>(floor.fromTables ? floor.first : 0);
    m_rows = RowsOf(floor.rooms);
    return true;
}

// Each room becomes one row of kRowValues - 1 words taken from room.w in the order of kRowWords.
// Words 6 to 8 are skipped and 12 and 13 are swapped. Any further entries of a row keep the zero
// from row {}.
std::vector<CSessionHandler::FloorRow> RowsOf(std::span<const DungeonRoomRow> rooms)
{
    // The table must hold exactly kRowValues - 1 indices, one per value the loop fills.
    static constexpr int32_t kRowWords[CSessionHandler::kRowValues - 1] = { 0, 1, 2, 3, 4, 5, 9, 10, 11, 13, 12,
        14, 15, 16, 17 };
    std::vector<CSessionHandler::FloorRow> rows;
    rows.reserve(rooms.size());
    for (const DungeonRoomRow& room : rooms) {
        CSessionHandler::FloorRow row {};
        for (int32_t i = 0; i < CSessionHandler::kRowValues - 1; ++i)
            row[static_cast<size_t>(i)] = static_cast<int16_t>(room.w[kRowWords[i]]);
        rows.push_back(row);
    }
    return rows;
}

// The requested range is clamped to rows that exist and to what one body holds. For example, with
// 10 rows, first -3 and last 20, rows 0 to 9 are sent. If only 5 rows fit, rows 0 to 4 are sent.
// When first is past the end or above last, the answer carries a count of 0.
bool CSessionHandler::OnFloorRows(CClientPacket& packet, CPlayer& sender)
{
    int16_t first = 0;
    int16_t last = 0;
    packet.BeginRead().ReadI16(first).ReadI16(last);
    packet.EndRead();
    // Only rows that exist, and only as many as one message holds.
    const uint32_t room = MaxClientBody() > 4 ? (MaxClientBody() - 4) / kRowBytes : 0;
    const int32_t begin = std::max<int32_t>(first, 0);
    int32_t end = std::min<int32_t>(last, static_cast<int32_t>(m_rows.size()) - 1);
    end = std::min<int32_t>(end, begin + static_cast<int32_t>(room) - 1);
    const int32_t count = std::max(end - begin + 1, 0);
    SendLargeBodyTo(MSG_AD_SESSION, sender.member.clientId, [&](CNetOutStream& out) {
        out.WriteI16(kSessionFloorRowsAnswer).WriteI16(static_cast<int16_t>(count));
        for (int32_t i = begin; i < begin + count; ++i)
            for (int16_t value : m_rows[static_cast<size_t>(i)])
                out.WriteI16(value);
    });
    return true;
}

// The answer carries the requester's id, then the board's last clear time and rank.
bool CSessionHandler::OnBestTime(CClientPacket&, CPlayer& sender)
{
    const uint16_t id = sender.member.clientId;
    const CRankingBoard* board = CurrentBoard();
    SendLargeBodyTo(MSG_AD_SESSION, id, [&](CNetOutStream& out) {
        out.WriteI16(kSessionBestTimeAnswer).WriteI8(static_cast<int8_t>(id));
        if (!board || board->lastTime < 0) {
            // With no board or a negative last time, the bytes 0, 0, -1 go in the time's place and
            // 255 in the rank's place.
            out.WriteI8(0).WriteI8(0).WriteI8(-1).WriteU8(255);
            return;
        }
        WriteClearTime(out, static_cast<uint32_t>(board->lastTime));
        out.WriteI8(board->lastRank);
    });
    return false;
}

// At most kMaxEntries entries are sent. Each entry is a length byte, that many name bytes, then
// its clear time.
bool CSessionHandler::OnRanking(CClientPacket&, CPlayer& sender)
{
    const CRankingBoard* board = CurrentBoard();
    const int32_t count = board ? std::min<int32_t>(board->count, CRankingBoard::kMaxEntries) : 0;
    SendLargeBodyTo(MSG_AD_SESSION, sender.member.clientId, [&](CNetOutStream& out) {
        out.WriteI16(kSessionRankingAnswer).WriteI8(static_cast<int8_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const RankingEntry& entry = board->entries[i];
            // strnlen stops at the end of the name array, so a name that fills it without a
            // terminator is still read within bounds.
            const size_t length = strnlen(entry.name, sizeof entry.name);
            out.WriteI8(static_cast<int8_t>(length));
            for (size_t c = 0; c < length; ++c)
                out.WriteI8(static_cast<int8_t>(entry.name[c]));
            WriteClearTime(out, entry.time);
        }
    });
    return false;
}

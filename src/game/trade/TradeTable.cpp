/*
 * Holds the single table of trade sessions and trade locks in linked lists, plus the packed item
 * test. Each session keeps two client keys and borrowed player pointers. Before a pointer is used
 * it is checked again through LivePlayer against the client manager. Open empties each found
 * player's offers and raises its trade count, and Close lowers the count again for each side that
 * is still live. Offers themselves sit on the players and are filled through AddTradeOffer.
 */
#include "game/trade/TradeTable.h"

#include <algorithm>

#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitRegistry.h"

namespace {

// The highest count one entry may carry; the count byte could hold up to 255.
constexpr int kMaxItemCount = 99;

// The borrowed player only counts while the client manager still holds it as the key's active
// player: a player that left may already be gone, so it is never read before that test.
CPlayer* LivePlayer(CPlayer* player, int16_t key)
{
    // The pointer is only compared here and is not dereferenced until it proves to be the key's
    // current active player.
    if (!player || GetClientManager().FindActivePlayer(static_cast<uint16_t>(key)) != player)
        return nullptr;
    return IsLiveUnit(player->unit) ? player : nullptr;
}

void CloseSide(CPlayer* player)
{
    if (!player)
        return;
    player->offers.clear();
    // The count never drops below zero, even when a close follows a failed open.
    if (player->member.tradeCount > 0)
        --player->member.tradeCount;
}

} // namespace

bool IsTradeableItem(uint32_t item)
{
    // TradeItem(2, 5, 3) packs to 0x03020005, which decodes here as index 5, category 2 and count
    // 3.
    int index = static_cast<int>(item & 0xFFFF);
    int category = static_cast<int>((item >> 16) & 0xFF);
    int count = static_cast<int>(item >> 24);
    if (category >= kItemCategoryCount || count < 1 || count > kMaxItemCount)
        return false;
    // Key items are bounded by the store's key-item count, and other categories by their record
    // count. The index is taken from 16 unsigned bits, so it is never negative.
    int bound = category == kKeyItemCategory ? CCharacterStore::kKeyItemCount : GetItemRecordCount(category);
    return index < bound;
}

void CTradeSession::Open(int16_t a, int16_t b)
{
    state = kTradeRequested;
    clientA = a;
    clientB = b;
    CClientManager& clients = GetClientManager();
    // Either lookup may be null when the key has no active player; such a side is skipped below.
    playerA = clients.FindActivePlayer(static_cast<uint16_t>(a));
    playerB = clients.FindActivePlayer(static_cast<uint16_t>(b));
    // A trade starts from an empty table whatever an earlier one left.
    for (CPlayer* player : { playerA, playerB }) {
        if (!player)
            continue;
        player->offers.clear();
        ++player->member.tradeCount;
    }
}

void CTradeSession::SetReady(int16_t key)
{
    // If both keys are equal, only side A's mark changes.
    if (key == clientA)
        readyA = 1;
    else if (key == clientB)
        readyB = 1;
}

void CTradeSession::ClearReady(int16_t key)
{
    if (key == clientA)
        readyA = 0;
    else if (key == clientB)
        readyB = 0;
}

void CTradeSession::SetConfirmed(int16_t key)
{
    if (key == clientA)
        confirmedA = 1;
    else if (key == clientB)
        confirmedB = 1;
}

void CTradeSession::SetDone(int16_t key)
{
    if (key == clientA)
        doneA = 1;
    else if (key == clientB)
        doneB = 1;
}

void CTradeSession::SetMoneyOffer(int16_t key, uint32_t amount)
{
    if (key == clientA)
        moneyA = amount;
    else if (key == clientB)
        moneyB = amount;
}

uint32_t CTradeSession::GetMoneyOffer(int16_t key) const
{
    return key == clientA ? moneyA : key == clientB ? moneyB : 0;
}

int16_t CTradeSession::GetPartner(int16_t key) const
{
    // For a session (3, 7), GetPartner(7) gives 3 and GetPartner(5) gives 0.
    return key == clientA ? clientB : key == clientB ? clientA : 0;
}

CPlayer* CTradeSession::LivePlayerA() const
{
    return LivePlayer(playerA, clientA);
}

CPlayer* CTradeSession::LivePlayerB() const
{
    return LivePlayer(playerB, clientB);
}

bool CTradeSession::IsEmptyOrBroken() const
{
    CPlayer* a = LivePlayerA();
    CPlayer* b = LivePlayerB();
    if (!a || !b)
        return true;
    auto counted = [](const CPlayer& p) {
        // Entries with a zero count byte are not counted as offered.
        return std::count_if(p.offers.begin(), p.offers.end(), [](uint32_t item) { return (item >> 24) != 0; });
    };
    return counted(*a) == 0 && counted(*b) == 0;
}

void CTradeSession::Close()
{
    state = kTradeClosed;
    // A side that is no longer live is left untouched, so its trade count is not lowered here.
    CloseSide(LivePlayerA());
    CloseSide(LivePlayerB());
}

CTradeSession* CTradeTable::FindSessionByClient(int16_t key)
{
    for (CTradeSession& s : m_sessions)
        if (s.clientA == key || s.clientB == key)
            return &s;
    return nullptr;
}

CTradeSession* CTradeTable::FindSessionBySides(int16_t a, int16_t b)
{
    // Either side alone is enough: (a, x) matches any session whose side A is a.
    for (CTradeSession& s : m_sessions)
        if (s.clientA == a || s.clientB == b)
            return &s;
    return nullptr;
}

CTradeSession* CTradeTable::AddSession(const CTradeSession& session)
{
    m_sessions.push_back(session);
    // Pointers into a std::list stay valid while other sessions are added or removed.
    return &m_sessions.back();
}

void CTradeTable::CloseSession(CTradeSession* session)
{
    if (!session)
        return;
    session->Close();
    // The keys are copied first, because remove_if destroys the session that `session` points to.
    int16_t a = session->clientA;
    int16_t b = session->clientB;
    m_sessions.remove_if([a, b](const CTradeSession& s) { return s.clientA == a && s.clientB == b; });
}

const TradeLock* CTradeTable::FindLock(int16_t key) const
{
    for (const TradeLock& lock : m_locks)
        if (lock.sender == key || lock.receiver == key)
            return &lock;
    return nullptr;
}

bool CTradeTable::HasLock(TradeLock lock) const
{
    // Uses the defaulted equality, so both receiver and sender must match.
    return std::find(m_locks.begin(), m_locks.end(), lock) != m_locks.end();
}

void CTradeTable::RemoveLocks(TradeLock lock)
{
    // std::list::remove drops every equal entry, not only the first.
    m_locks.remove(lock);
}

void CTradeTable::Clear()
{
    // Each session is closed first, so the live players' offers are emptied and their counts
    // lowered before the list is dropped.
    for (CTradeSession& s : m_sessions)
        s.Close();
    m_sessions.clear();
    m_locks.clear();
}

CTradeTable& GetTradeTable()
{
    // A function-local static, built on the first call.
    static CTradeTable table;
    return table;
}

void AddTradeOffer(int16_t key, uint32_t item)
{
    // No check is made here; Exchange rejects any entry that fails IsTradeableItem.
    if (CPlayer* player = GetClientManager().FindActivePlayer(static_cast<uint16_t>(key)))
        player->offers.push_back(item);
}

void ClearTradeOffers(int16_t key)
{
    if (CPlayer* player = GetClientManager().FindActivePlayer(static_cast<uint16_t>(key)))
        player->offers.clear();
}

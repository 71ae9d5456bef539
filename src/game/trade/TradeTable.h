#pragma once
// The host's record of the trades between two player clients of the open area and of the trade
// locks (direct messages that wait for their reply). A trade pairs two client keys, holds each
// side's ready, confirmed and done marks and money offer, and borrows both players; the items each
// side puts on the table live in that player's `offers`. Game thread only.
#include <cstdint>
#include <list>
#include <vector>

class CPlayer;

// A direct message from `sender` that waits for `receiver`'s reply. As a 16-bit value the receiver
// is the low byte and the sender the high byte.
struct TradeLock {
    uint8_t receiver = 0;
    uint8_t sender = 0;
    uint16_t Value() const { return static_cast<uint16_t>(receiver | sender << 8); }
    bool operator==(const TradeLock&) const = default;
};

// The states are the codes of the messages that lead to them.
enum TradeState : int32_t {
    kTradeNew = -1,
    kTradeRequested = 354,
    kTradeAccepted = 355,
    kTradeDeclined = 356,
    kTradeCancelled = 357,
    kTradeClosed = 360,
    kTradeConfirming = 514,
    kTradeCommitted = 515,
};

// An offered item: index in bits 0-15, category in bits 16-23, count in bits 24-31.
inline uint32_t TradeItem(int category, int index, int count)
{
    return static_cast<uint32_t>(index & 0xFFFF) | static_cast<uint32_t>(category & 0xFF) << 16
        | static_cast<uint32_t>(count & 0xFF) << 24;
}
// The entry names an item a character can hold: category 0-14, an index below the category's
// record count (320 key items) and a count of 1-99.
bool IsTradeableItem(uint32_t item);

class CTradeSession {
public:
    CTradeSession() = default;
    virtual ~CTradeSession() = default;
    CTradeSession(const CTradeSession&) = default;
    CTradeSession& operator=(const CTradeSession&) = default;

    // Requested by `a` of `b`: both players looked up, each found one's offer emptied and its trade
    // count raised.
    void Open(int16_t a, int16_t b);
    void SetState355() { state = kTradeAccepted; }
    void SetState356() { state = kTradeDeclined; }
    void SetState357() { state = kTradeCancelled; }

    // A key that is not a side changes nothing.
    void SetReady(int16_t key);
    void ClearReady(int16_t key);
    void SetConfirmed(int16_t key);
    void SetDone(int16_t key);
    void ClearReadyFlags() { readyA = readyB = 0; }
    void ClearConfirmedAndDone() { confirmedA = confirmedB = doneA = doneB = 0; }
    void SetMoneyOffer(int16_t key, uint32_t amount);
    uint32_t GetMoneyOffer(int16_t key) const;
    bool NoMoneyOffered() const { return moneyA == 0 && moneyB == 0; }
    // The other side's key; 0 for a key that is not a side.
    int16_t GetPartner(int16_t key) const;
    bool IsSide(int16_t key) const { return key == clientA || key == clientB; }

    // A side is gone, or neither side offers an item of non-zero count.
    bool IsEmptyOrBroken() const;
    // State 360; each side that is still live has its offer emptied and its trade count lowered.
    void Close();
    // Moves both offers between the two characters, all or nothing: only when both sides are live,
    // each giver holds every item it offers and each receiver's page takes every item whole.
    // False when nothing moved.
    bool Exchange();

    // The side's player while it is still an active player whose unit is live; else null.
    CPlayer* LivePlayerA() const;
    CPlayer* LivePlayerB() const;

    uint8_t readyA : 1 = 0;
    uint8_t readyB : 1 = 0;
    uint8_t confirmedA : 1 = 0;
    uint8_t confirmedB : 1 = 0;
    uint8_t doneA : 1 = 0;
    uint8_t doneB : 1 = 0;
    uint32_t moneyA = 0;
    uint32_t moneyB = 0;
    int16_t clientA = 0;
    int16_t clientB = 0;
    CPlayer* playerA = nullptr;
    CPlayer* playerB = nullptr;
    int32_t state = kTradeNew;
};

class CTradeTable {
public:
    CTradeTable() = default;
    virtual ~CTradeTable() = default;
    CTradeTable(const CTradeTable&) = delete;
    CTradeTable& operator=(const CTradeTable&) = delete;

    // The first trade, in the order added, with the key as either side.
    CTradeSession* FindSessionByClient(int16_t key);
    // The first trade whose side A is `a` or whose side B is `b`.
    CTradeSession* FindSessionBySides(int16_t a, int16_t b);
    // Appends a copy; the answer points into the table until the trade is removed.
    CTradeSession* AddSession(const CTradeSession& session);
    // Closes the trade, then removes every trade of the same two keys. Null does nothing.
    void CloseSession(CTradeSession* session);
    void CloseSessionOfClient(int16_t key) { CloseSession(FindSessionByClient(key)); }

    // One lock per sender and receiver: a message sent again while the first waits adds none.
    void AddLock(TradeLock lock)
    {
        if (!HasLock(lock))
            m_locks.push_back(lock);
    }
    // The first lock naming the key as receiver or sender.
    const TradeLock* FindLock(int16_t key) const;
    bool HasLock(TradeLock lock) const;
    // Removes every lock equal to the entry.
    void RemoveLocks(TradeLock lock);

    // Closes every trade as CloseSession does, then drops every trade and every lock.
    void Clear();
    bool IsBusy() const { return HasSessions() || HasLocks(); }
    bool HasSessions() const { return !m_sessions.empty(); }
    bool HasLocks() const { return !m_locks.empty(); }

    const std::list<CTradeSession>& Sessions() const { return m_sessions; }
    const std::list<TradeLock>& Locks() const { return m_locks; }

private:
    std::list<CTradeSession> m_sessions;
    std::list<TradeLock> m_locks;
};

// The one table of the process.
CTradeTable& GetTradeTable();

// The offer list of the active player of the key; any other key does nothing.
void AddTradeOffer(int16_t key, uint32_t item);
void ClearTradeOffers(int16_t key);

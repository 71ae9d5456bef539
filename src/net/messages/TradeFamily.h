#pragma once
// The trade family (0x701D): one player asks another for a trade, both put items and money on the
// table, say ready, confirm and acknowledge the host's probe; the host then moves the items between
// the two characters and tells each side what it receives. Every step of one side is relayed to its
// partner; the trades live in the game's trade table. Keys travel as one byte, items as their 4 raw
// little-endian bytes, money as a big-endian u32.
#include <cstdint>
#include <vector>

#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CTradeSession;

enum TradeCode : int16_t {
    kTradeRequest = 354,
    kTradeAccept = 355,
    kTradeDecline = 356,
    kTradeCancel = 357,
    kTradeReady = 358,
    kTradeUnready = 359,
    kTradeResult = 360,
    kTradeOfferItems = 361,
    kTradeAcceptNotice = 386,
    kTradeOfferMoney = 387,
    kTradeConfirmPhase = 514,
    kTradeConfirm = 515,
    kTradeBackOut = 516,
    kTradeUnreadyAnswer = 536,
};

// Results of 356 that the host produces (a decline relays the client's own reason).
enum TradeRefusal : int8_t {
    kTradeNoSuchTrade = 0,
    kTradePartnerAbsent = 1,
    kTradeWorldSelection = 2,
    kTradePartyStep = 3,
    kTradeBusy = 4,
    kTradeOfferChangedAfterConfirm = 5,
    kTradeItemsNotMoved = 6,
};

class CTradeHandler : public CFamilyHandler {
public:
    // An offer keeps at most one item page.
    static constexpr size_t kMaxOfferEntries = 40;
    static constexpr int8_t kNothingOffered = 7;

    CTradeHandler();
    ~CTradeHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // 356 {other, result} to the receiver.
    void SendTradeResult(int16_t other, int8_t result, int16_t receiver);
    // The key's partner hears 356 {key, result}; nothing when the key trades with nobody.
    void NotifyPartnerOfLeave(int8_t result, int16_t key);
    void SendAccepted(int16_t value, int16_t receiver);
    void SendUnready(int8_t value, int16_t other, int16_t receiver);
    void SendMoneyOffer(uint32_t money, int16_t sender, int16_t receiver);
    // The key acknowledged the probe 526 {360}.
    void OnTradeAcknowledged(int16_t key);
    // 360 to each side: what it receives from the other.
    void SendTradeResults(int16_t key);
    void SendTradeResultTo(int16_t about, int16_t receiver);

private:
    void OnRequest(CClientPacket& packet, int16_t sender);
    void OnAccept(CClientPacket& packet, int16_t sender);
    void OnDecline(CClientPacket& packet, int16_t sender);
    void OnCancel(CClientPacket& packet, int16_t sender);
    void OnReady(CClientPacket& packet, int16_t sender);
    void OnUnready(CClientPacket& packet, int16_t sender);
    void OnOfferItems(CClientPacket& packet, int16_t sender);
    void OnOfferMoney(CClientPacket& packet, int16_t sender);
    void OnConfirm(CClientPacket& packet, int16_t sender);
    void OnBackOut(CClientPacket& packet, int16_t sender);

    // Before an offer changes: a confirming trade goes back to accepted, a committed one breaks
    // off. False when the trade is gone.
    bool PrepareOfferChange(CTradeSession& trade);
    void SendToBothSides(const CTradeSession& trade, int16_t code);
    void BreakOff(CTradeSession& trade, int8_t result);
};

extern CTradeHandler* g_pTradeHandler;

// The entries of an item offer that a trade keeps: those naming an item, at most one page.
std::vector<uint32_t> KeptOfferItems(const std::vector<uint32_t>& items);

// The trade family. Every step names the partner it is meant for; a step that names anyone but the
// partner of the sender's own trade is about no trade: nothing is relayed and no trade changes.
#include "net/messages/TradeFamily.h"

#include <utility>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/trade/TradeTable.h"
#include "net/link/Packet.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so a newer handler's registration is not wiped by an older one's destruction.
CTradeHandler* g_pTradeHandler = nullptr;

namespace {

// OnRequest refuses a trade with kTradeWorldSelection while any player's sync family is this one,
// that is, while a world selection is open.
constexpr int32_t kWorldSelectionFamily = MSG_AD_WORLD;

// A key travels as the low byte of the client id and is widened without sign.
int16_t KeyOf(int8_t value)
{
    // A byte of 0xC8 reads as -56 and becomes key 200 here rather than -56.
    return static_cast<int16_t>(static_cast<uint8_t>(value));
}

// Only the low 8 bits survive, so keys 456 and 200 both travel as 0xC8.
int8_t ByteOf(int16_t key)
{
    return static_cast<int8_t>(key & 0xFF);
}

// The four bytes are joined lowest first: bytes 01 02 03 04 give 0x04030201. Reading byte by byte
// keeps an item independent of the byte order that ReadU32 uses for money.
uint32_t ReadItem(CNetInStream& in)
{
    uint8_t b[4] = {};
    in.ReadU8(b[0]).ReadU8(b[1]).ReadU8(b[2]).ReadU8(b[3]);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16
        | static_cast<uint32_t>(b[3]) << 24;
}

// Mirrors ReadItem, lowest byte first, so a relayed item leaves with the same four bytes it
// arrived with.
void WriteItem(CNetOutStream& out, uint32_t item)
{
    out.WriteU8(static_cast<uint8_t>(item)).WriteU8(static_cast<uint8_t>(item >> 8));
    out.WriteU8(static_cast<uint8_t>(item >> 16)).WriteU8(static_cast<uint8_t>(item >> 24));
}

// The code plus the low byte of value, to one client; nothing is sent without a message hub.
void SendCodeByte(int16_t code, int16_t value, int16_t receiver)
{
    if (g_pMessageHub)
        g_pMessageHub->SendCodeByteTo(MSG_AD_TRADE, code, ByteOf(value), static_cast<uint16_t>(receiver));
}

// The writer supplies the whole body, code included, for a single receiver.
void SendBodyTo(int16_t receiver, const std::function<void(CNetOutStream&)>& write)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_TRADE, { static_cast<uint16_t>(receiver) }, write);
}

// The sender's trade when the message names its partner; else null.
CTradeSession* OwnTrade(int16_t sender, int16_t named)
{
    // The lookup is by the sender alone, so a trade the sender is not part of is never returned,
    // even when the named key is in one.
    CTradeSession* trade = GetTradeTable().FindSessionByClient(sender);
    return trade && trade->GetPartner(sender) == named ? trade : nullptr;
}

// The one-byte body that most trade steps carry, the partner's key in most of them.
int8_t ReadByte(CClientPacket& packet)
{
    int8_t value = 0;
    packet.BeginRead().ReadI8(value);
    packet.EndRead();
    return value;
}

} // namespace

// Order is kept and entries that are not tradeable are skipped; once 40 are kept, the rest are
// dropped. For example, 45 entries with 2 untradeable keep the first 40 of the 43 tradeable ones.
// Duplicates are kept.
std::vector<uint32_t> KeptOfferItems(const std::vector<uint32_t>& items)
{
    std::vector<uint32_t> kept;
    for (uint32_t item : items)
        if (kept.size() < CTradeHandler::kMaxOfferEntries && IsTradeableItem(item))
            kept.push_back(item);
    return kept;
}

CTradeHandler::CTradeHandler()
    : CFamilyHandler(MSG_AD_TRADE, "MSG_AD_TRADE")
{
    g_pTradeHandler = this;
}

CTradeHandler::~CTradeHandler()
{
    if (g_pTradeHandler == this)
        g_pTradeHandler = nullptr;
}

void CTradeHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    using Handler = void (CTradeHandler::*)(CClientPacket&, int16_t);
    // A linear scan over this table picks the member handler. Codes the host only sends, such as
    // 360, 386, 514 and 536, have no entry and reach the log.
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kTradeRequest, &CTradeHandler::OnRequest },
        { kTradeAccept, &CTradeHandler::OnAccept },
        { kTradeDecline, &CTradeHandler::OnDecline },
        { kTradeCancel, &CTradeHandler::OnCancel },
        { kTradeReady, &CTradeHandler::OnReady },
        { kTradeUnready, &CTradeHandler::OnUnready },
        { kTradeOfferItems, &CTradeHandler::OnOfferItems },
        { kTradeOfferMoney, &CTradeHandler::OnOfferMoney },
        { kTradeConfirm, &CTradeHandler::OnConfirm },
        { kTradeBackOut, &CTradeHandler::OnBackOut },
    };
    for (const auto& [handled, handler] : kHandlers)
        if (handled == code) {
            (this->*handler)(packet, static_cast<int16_t>(clientId));
            return;
        }
    LogUndefinedCode(clientId);
}

void CTradeHandler::SendTradeResult(int16_t other, int8_t result, int16_t receiver)
{
    // Body: 356, the other side's key byte, the result byte.
    SendBodyTo(receiver, [&](CNetOutStream& out) { out.WriteI16(kTradeDecline).WriteI8(ByteOf(other)).WriteI8(result); });
}

void CTradeHandler::NotifyPartnerOfLeave(int8_t result, int16_t key)
{
    // This only tells the partner; the trade stays in the table here.
    if (CTradeSession* trade = GetTradeTable().FindSessionByClient(key))
        SendTradeResult(key, result, trade->GetPartner(key));
}

void CTradeHandler::SendAccepted(int16_t value, int16_t receiver)
{
    // 386 with the low byte of value.
    SendCodeByte(kTradeAcceptNotice, value, receiver);
}

void CTradeHandler::SendUnready(int8_t value, int16_t other, int16_t receiver)
{
    // 359 {other's key, value}.
    SendBodyTo(receiver, [&](CNetOutStream& out) { out.WriteI16(kTradeUnready).WriteI8(ByteOf(other)).WriteI8(value); });
}

void CTradeHandler::SendMoneyOffer(uint32_t money, int16_t sender, int16_t receiver)
{
    // 387 {sender's key byte, money as u32}.
    SendBodyTo(receiver, [&](CNetOutStream& out) { out.WriteI16(kTradeOfferMoney).WriteI8(ByteOf(sender)).WriteU32(money); });
}

void CTradeHandler::SendToBothSides(const CTradeSession& trade, int16_t code)
{
    // Each side hears the code with its partner's key: clientB gets clientA's key and clientA gets
    // clientB's.
    SendCodeByte(code, trade.clientA, trade.clientB);
    SendCodeByte(code, trade.clientB, trade.clientA);
}

void CTradeHandler::BreakOff(CTradeSession& trade, int8_t result)
{
    // Both sides hear the same result, each naming the other, and the trade is closed. Callers
    // stop using the trade after this, which is why PrepareOfferChange returns false.
    SendTradeResult(trade.clientB, result, trade.clientA);
    SendTradeResult(trade.clientA, result, trade.clientB);
    GetTradeTable().CloseSession(&trade);
}

void CTradeHandler::OnRequest(CClientPacket& packet, int16_t sender)
{
    // busy holds when the key is neither an active player nor a viewer, is in some step (syncCode
    // not -1), or already trades. The checks run in order and the first match wins. For example, a
    // player asking itself passes busy(sender) and gets kTradePartnerAbsent. The partner must be
    // an active player, while the sender may be a viewer.
    const int16_t partner = KeyOf(ReadByte(packet));
    CClientManager& clients = GetClientManager();
    CTradeTable& table = GetTradeTable();
    auto busy = [&](int16_t key) {
        CPlayer* player = clients.FindActivePlayerOrViewer(static_cast<uint16_t>(key));
        return !player || player->member.syncCode != -1 || table.FindSessionByClient(key) != nullptr;
    };
    // -1 means no refusal; every refusal value is 0 or more.
    int8_t refusal = -1;
    if (IsPartySessionFamily(clients.partyFamily))
        refusal = kTradePartyStep;
    else if (busy(sender))
        refusal = kTradeBusy;
    else if (clients.CountPlayersAtSyncFamily(kWorldSelectionFamily) > 0)
        refusal = kTradeWorldSelection;
    else if (partner == sender || !clients.FindActivePlayer(static_cast<uint16_t>(partner)))
        refusal = kTradePartnerAbsent;
    else if (busy(partner))
        refusal = kTradeBusy;
    if (refusal >= 0) {
        // Only the sender hears the refusal, naming the partner it asked, and no trade is opened.
        SendTradeResult(partner, refusal, sender);
        return;
    }
    // OnAccept only accepts this trade when clientA is the requester and clientB the one asked.
    CTradeSession trade;
    trade.Open(sender, partner);
    table.AddSession(trade);
    // The partner hears 354 with the requester's key; the requester hears nothing until an accept
    // or a decline.
    SendCodeByte(kTradeRequest, sender, partner);
}

void CTradeHandler::OnAccept(CClientPacket& packet, int16_t sender)
{
    const int16_t requester = KeyOf(ReadByte(packet));
    CTradeSession* trade = GetTradeTable().FindSessionBySides(requester, sender);
    // Only the player who was asked accepts, and only the trade of the one who asked.
    if (!trade || trade->clientA != requester || trade->clientB != sender) {
        // The accepter hears 356 kTradeNoSuchTrade naming the key it sent.
        SendTradeResult(requester, kTradeNoSuchTrade, sender);
        return;
    }
    trade->SetState355();
    // An accept again later starts the agreement over: nothing said before it still counts.
    trade->ClearReadyFlags();
    trade->ClearConfirmedAndDone();
    // Each side hears 386 with the other side's key.
    SendAccepted(requester, sender);
    SendAccepted(sender, requester);
}

void CTradeHandler::OnDecline(CClientPacket& packet, int16_t sender)
{
    int8_t partner = 0, reason = 0;
    packet.BeginRead().ReadI8(partner).ReadI8(reason);
    packet.EndRead();
    CTradeSession* trade = OwnTrade(sender, KeyOf(partner));
    // A committed trade cannot be declined; from there on only acknowledgement, a cancel or an
    // offer change ends it.
    if (!trade || trade->state == kTradeCommitted)
        return;
    // The partner hears 356 with the decliner's key and the client's own reason, relayed
    // unchanged.
    SendTradeResult(sender, reason, KeyOf(partner));
    trade->SetState356();
    GetTradeTable().CloseSession(trade);
}

void CTradeHandler::OnCancel(CClientPacket& packet, int16_t sender)
{
    const int16_t partner = KeyOf(ReadByte(packet));
    CTradeSession* trade = OwnTrade(sender, partner);
    if (!trade)
        return;
    // No state is checked here, so a cancel closes the trade in any state; the partner hears 357
    // with the canceller's key.
    SendCodeByte(kTradeCancel, sender, partner);
    trade->SetState357();
    GetTradeTable().CloseSession(trade);
}

void CTradeHandler::OnReady(CClientPacket& packet, int16_t sender)
{
    const int16_t partner = KeyOf(ReadByte(packet));
    CTradeSession* trade = OwnTrade(sender, partner);
    if (!trade)
        return;
    // The relay happens before the state check, so the partner hears 358 even when the trade then
    // closes.
    SendCodeByte(kTradeReady, sender, partner);
    if (trade->state != kTradeAccepted) {
        // A ready outside the accepted state ends the trade with no further message to either
        // side.
        GetTradeTable().CloseSession(trade);
        return;
    }
    trade->SetReady(sender);
    if (!trade->readyA || !trade->readyB)
        return;
    // The flags are cleared on both outcomes below, so both sides must say ready again to go on.
    trade->ClearReadyFlags();
    if (trade->IsEmptyOrBroken() && trade->NoMoneyOffered()) {
        // Nothing is on the table: each side hears 359 {other's key, 7} and the trade stays
        // accepted.
        SendUnready(kNothingOffered, trade->clientA, trade->clientB);
        SendUnready(kNothingOffered, trade->clientB, trade->clientA);
        return;
    }
    // Both sides hear 514 with their partner's key, and confirm and back-out are now taken.
    SendToBothSides(*trade, kTradeConfirmPhase);
    trade->state = kTradeConfirming;
}

void CTradeHandler::OnUnready(CClientPacket& packet, int16_t sender)
{
    int8_t partner = 0, value = 0;
    packet.BeginRead().ReadI8(partner).ReadI8(value);
    packet.EndRead();
    CTradeSession* trade = OwnTrade(sender, KeyOf(partner));
    // Without a trade of its own only the relay is dropped: the sender still hears its answer.
    if (!trade) {
        // The sender hears 536 with 0.
        SendCodeByte(kTradeUnreadyAnswer, 0, sender);
        return;
    }
    if (trade->state == kTradeConfirming) {
        // While confirming, the sender hears 536 with 1, nothing is relayed and its ready mark
        // stays.
        SendCodeByte(kTradeUnreadyAnswer, 1, sender);
        return;
    }
    // Otherwise the partner hears 359 with the client's value, the sender hears 0 and its ready
    // mark is cleared.
    SendUnready(value, sender, KeyOf(partner));
    SendCodeByte(kTradeUnreadyAnswer, 0, sender);
    trade->ClearReady(sender);
}

bool CTradeHandler::PrepareOfferChange(CTradeSession& trade)
{
    if (trade.state == kTradeCommitted) {
        // The committed trade breaks off with result 5 on both sides and is closed.
        BreakOff(trade, kTradeOfferChangedAfterConfirm);
        return false;
    }
    if (trade.state == kTradeConfirming) {
        // Both sides hear 516, and any confirmations given are cleared. In other states the trade
        // is left as it is.
        SendToBothSides(trade, kTradeBackOut);
        trade.SetState355();
        trade.ClearConfirmedAndDone();
    }
    return true;
}

void CTradeHandler::OnOfferItems(CClientPacket& packet, int16_t sender)
{
    // count is signed, so 0 to 127 entries of 4 bytes each are read.
    int8_t partner = 0, count = 0;
    std::vector<uint32_t> items;
    CNetInStream& in = packet.BeginRead();
    in.ReadI8(partner).ReadI8(count);
    // A count above 127 reads as negative and carries no items.
    if (count > 0)
        for (int8_t i = 0; i < count; ++i)
            items.push_back(ReadItem(in));
    packet.EndRead();
    CTradeSession* trade = OwnTrade(sender, KeyOf(partner));
    if (!trade)
        return;
    const std::vector<uint32_t> kept = KeptOfferItems(items);
    CPlayer* player = GetClientManager().FindActivePlayer(static_cast<uint16_t>(sender));
    // An unchanged list does not disturb a confirming trade. When the sender is not found as an
    // active player, the list counts as changed.
    if ((!player || player->offers != kept) && !PrepareOfferChange(*trade))
        return;
    // The offer is replaced as a whole, never appended to.
    ClearTradeOffers(sender);
    for (uint32_t item : kept)
        AddTradeOffer(sender, item);
    // The partner hears the kept list, not the raw one, so its count byte is at most 40.
    SendBodyTo(KeyOf(partner), [&](CNetOutStream& out) {
        out.WriteI16(kTradeOfferItems).WriteI8(ByteOf(sender)).WriteU8(static_cast<uint8_t>(kept.size()));
        for (uint32_t item : kept)
            WriteItem(out, item);
    });
}

void CTradeHandler::OnOfferMoney(CClientPacket& packet, int16_t sender)
{
    int8_t partner = 0;
    uint32_t money = 0;
    packet.BeginRead().ReadI8(partner).ReadU32(money);
    packet.EndRead();
    CTradeSession* trade = OwnTrade(sender, KeyOf(partner));
    if (!trade)
        return;
    // Resending the same amount changes nothing in the trade's state; the amount is still relayed.
    if (trade->GetMoneyOffer(sender) != money && !PrepareOfferChange(*trade))
        return;
    trade->SetMoneyOffer(sender, money);
    SendMoneyOffer(money, sender, KeyOf(partner));
}

void CTradeHandler::OnConfirm(CClientPacket& packet, int16_t sender)
{
    // The body byte is read and ignored; the trade is found by the sender alone, with no partner
    // check.
    ReadByte(packet);
    CTradeSession* trade = GetTradeTable().FindSessionByClient(sender);
    if (!trade || trade->state != kTradeConfirming)
        return;
    trade->SetConfirmed(sender);
    if (!trade->confirmedA || !trade->confirmedB)
        return;
    // Once both sides confirm, the trade is committed and each side is sent the probe. The answers
    // come back through OnTradeAcknowledged. Without an info handler no probe goes out and the
    // trade stays committed.
    trade->state = kTradeCommitted;
    if (g_pInfoHandler) {
        g_pInfoHandler->SendProbeTo(CInfoHandler::kAcknowledgeTrade, static_cast<uint16_t>(trade->clientA));
        g_pInfoHandler->SendProbeTo(CInfoHandler::kAcknowledgeTrade, static_cast<uint16_t>(trade->clientB));
    }
}

void CTradeHandler::OnBackOut(CClientPacket& packet, int16_t sender)
{
    ReadByte(packet);
    CTradeSession* trade = GetTradeTable().FindSessionByClient(sender);
    // A committed trade cannot be backed out of; outside confirming, the trade closes without a
    // message.
    if (!trade || trade->state == kTradeCommitted)
        return;
    if (trade->state != kTradeConfirming) {
        GetTradeTable().CloseSession(trade);
        return;
    }
    // Both sides hear 516; the trade returns to accepted with its confirmations cleared.
    SendToBothSides(*trade, kTradeBackOut);
    trade->SetState355();
    trade->ClearConfirmedAndDone();
}

void CTradeHandler::OnTradeAcknowledged(int16_t key)
{
    CTradeSession* trade = GetTradeTable().FindSessionByClient(key);
    if (!trade)
        return;
    trade->SetDone(key);
    if (trade->state != kTradeCommitted) {
        // An acknowledgement outside the committed state wipes both done marks, so a stale one
        // cannot count later.
        trade->doneA = trade->doneB = 0;
        return;
    }
    if (!trade->doneA || !trade->doneB)
        return;
    if (!trade->Exchange()) {
        // The items could not be moved: both sides hear result 6 and the trade closes.
        BreakOff(*trade, kTradeItemsNotMoved);
        return;
    }
    // The results go out before the close because SendTradeResults and SendTradeResultTo look the
    // trade up to find it and read the money.
    SendTradeResults(key);
    GetTradeTable().CloseSession(trade);
}

void CTradeHandler::SendTradeResults(int16_t key)
{
    CTradeSession* trade = GetTradeTable().FindSessionByClient(key);
    if (!trade)
        return;
    // Each side hears what the other side gave.
    SendTradeResultTo(trade->clientA, trade->clientB);
    SendTradeResultTo(trade->clientB, trade->clientA);
}

void CTradeHandler::SendTradeResultTo(int16_t about, int16_t receiver)
{
    CClientManager& clients = GetClientManager();
    CPlayer* other = clients.FindActivePlayer(static_cast<uint16_t>(about));
    CPlayer* own = clients.FindActivePlayer(static_cast<uint16_t>(receiver));
    // Both players must be active, or the receiver hears nothing.
    if (!other || !own)
        return;
    CTradeSession* trade = GetTradeTable().FindSessionByClient(about);
    // The money offered by the about side; 0 when no trade is found.
    uint32_t money = trade ? trade->GetMoneyOffer(about) : 0;
    SendBodyTo(receiver, [&](CNetOutStream& out) {
        out.WriteI16(kTradeResult).WriteI8(ByteOf(about));
        // The count covers both offers: the receiver's own entries go out as zero words first,
        // then the other side's items. For example, 2 own and 3 other entries give count 5: two
        // zero words, then three items.
        out.WriteU8(static_cast<uint8_t>(other->offers.size() + own->offers.size()));
        for (size_t i = 0; i < own->offers.size(); ++i)
            WriteItem(out, 0);
        for (uint32_t item : other->offers)
            WriteItem(out, item);
        out.WriteU32(money);
    });
}

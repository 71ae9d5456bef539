/*
 * Handles the info family's messages from clients. Dispatch reads the leading code and routes each
 * code to its handler. A status or profile request is answered at once from the server's unit, or,
 * while the named player's own client has a pending refresh bit, it is parked in m_statusRequests
 * or m_profileRequests. That client's answer then copies its blocks into the unit, clears the bit
 * and answers every parked requester. The constructor registers the handler in global pointers and
 * in an area-change hook that empties both lists, and ForgetClient drops the requests of a
 * departed client.
 */
#include "net/messages/InfoFamily.h"

#include <algorithm>
#include <cstring>

#include "app/GameCalls.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/Player.h"
#include "game/units/Unit.h"
#include "net/link/Packet.h"
#include "net/messages/InfoWire.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/TradeFamily.h"
#include "platform/Time.h"

// Set by the constructor; the destructor clears it only while it still points at that instance.
CInfoHandler* g_pInfoHandler = nullptr;

// OnStatusAnswer copies kStatusBytes straight into unit->status and SendActorStatus writes the
// same count from it, so the struct must stay exactly this size.
static_assert(sizeof(StatusBlock) == CInfoHandler::kStatusBytes, "the status block keeps its wire size");

namespace {

// The sender's round trip, which times the skills' hits; a player the party does not know is
// passed over.
void RecordRoundTrip(uint16_t clientId, int32_t elapsed)
{
    // Connected players are searched before active ones; a client found in neither list keeps no
    // round trip.
    CPlayer* player = GetClientManager().FindConnectedPlayer(clientId);
    if (player == nullptr)
        player = GetClientManager().FindActivePlayer(clientId);
    if (player != nullptr)
        player->roundTrip = elapsed;
}

// {i16 id, i32 kind bits}, the head of every unit message.
struct UnitAddress {
    // The code the address arrived with, kept only so that refusals can be logged under it.
    int16_t code = 0;
    int16_t id = 0;
    int32_t kind = 0;
};

UnitAddress ReadAddress(CNetInStream& in, int16_t code)
{
    UnitAddress a;
    a.code = code;
    in.ReadI16(a.id).ReadI32(a.kind);
    return a;
}

// The unit the message names must be the sender's own player unit.
bool IsOwnPlayer(const UnitAddress& a, uint16_t clientId)
{
    // All three must hold: the player kind bit, an id equal to the sender's id, and an active
    // player for the sender. Client 3 naming unit 3 passes; naming unit 4 is refused.
    return (static_cast<uint32_t>(a.kind) & kUnitKindPlayers) != 0 && a.id == static_cast<int16_t>(clientId)
        && GetClientManager().FindActivePlayer(clientId) != nullptr;
}

bool IsViewer(uint16_t clientId) { return GetClientManager().ViewerSlot().IsViewer(clientId); }

// A player that cannot be found is gone: the clients learn it on the next flush, unless a party
// step is moving everybody anyway.
void NoticeMissingPlayer(const UnitAddress& a)
{
    // Only player addresses are noticed, and only while the entry task exists.
    if ((static_cast<uint32_t>(a.kind) & kUnitKindPlayers) == 0 || !g_pTaskEntry)
        return;
    if (IsPartySessionFamily(GetClientManager().partyFamily))
        return;
    g_pTaskEntry->AddActorNotice(a.id, a.kind, 0);
}

} // namespace

CInfoHandler::CInfoHandler()
    : CFamilyHandler(MSG_AD_INFO, "MSG_AD_INFO")
{
    // The handler registers as both the info handler and the unit notice sink, so the status
    // timers' notices reach NotifyActorStatus and NotifyActorProfile.
    g_pInfoHandler = this;
    g_pUnitInfoNotices = this;
    // Through the instance pointer, so the hook never outlives the handler it reaches.
    CAreaModeCtrl::clearInfoRequests = [] {
        if (g_pInfoHandler)
            g_pInfoHandler->ClearRequests();
    };
}

CInfoHandler::~CInfoHandler()
{
    // Each pointer is cleared only if it still names this instance, so a newer handler's
    // registration survives.
    if (g_pInfoHandler == this)
        g_pInfoHandler = nullptr;
    if (g_pUnitInfoNotices == this)
        g_pUnitInfoNotices = nullptr;
}

void CInfoHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    // Only the code is read here; each handler reads the packet again from BeginRead.
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    switch (code) {
    case kInfoStatusRequest:
        OnStatusRequest(packet, clientId, false);
        break;
    case kInfoProfileRequest:
        OnStatusRequest(packet, clientId, true);
        break;
    case kInfoStatusAnswer:
        OnStatusAnswer(packet, clientId);
        break;
    case kInfoProfileAnswer:
        OnProfileAnswer(packet, clientId);
        break;
    case kInfoAcknowledge:
        OnAcknowledge(packet, clientId);
        break;
    case kInfoServerName:
        OnServerName(packet, clientId);
        break;
    case kInfoBusyBegin:
        OnBusyBegin(clientId);
        break;
    case kInfoBusyEnd:
        // The busy mark is cleared on a connected player, whereas OnBusyBegin sets it only on an
        // active one.
        if (CPlayer* player = GetClientManager().FindConnectedPlayer(clientId))
            player->busy = false;
        break;
    case kInfoRefreshCommands:
    case kInfoRefreshViewerCommands:
        // Both refresh codes are accepted only from the viewer; from any other client they are
        // logged and dropped.
        if (!IsViewer(clientId))
            LogRefusedRequest(MSG_AD_INFO, code, clientId);
        else if (code == kInfoRefreshCommands)
            PostRefreshCommandState(3);
        else
            PostRefreshViewerCommandState(0);
        break;
    case kInfoRelay:
        // The packet goes on as received to SendToOthers, with the sender's id.
        if (g_pMessageHub)
            g_pMessageHub->SendToOthers(clientId, packet);
        break;
    case kInfoUnitQuery:
        OnUnitQuery(packet, clientId);
        break;
    case kInfoUnitByte:
        OnUnitByte(packet, clientId);
        break;
    default:
        // Unknown codes are logged against the sender and otherwise ignored.
        LogUndefinedCode(clientId);
        break;
    }
}

void CInfoHandler::OnStatusRequest(CClientPacket& packet, uint16_t clientId, bool profile)
{
    // The code passed in only fills a.code for logging; only id and kind come from the packet.
    const UnitAddress a = ReadAddress(packet.BeginRead(), profile ? kInfoProfileRequest : kInfoStatusRequest);
    packet.EndRead();
    CUnit* unit = FindInfoUnit(static_cast<uint32_t>(a.kind), a.id);
    if (!unit) {
        // Only a missing status request raises the missing-player notice; a missing profile
        // request is just dropped.
        if (!profile)
            NoticeMissingPlayer(a);
        return;
    }
    const uint8_t pending = profile ? kNoticeProfileSent : kNoticeStatusSent;
    // Example: a player unit with kNoticeStatusSent set gets {idByte, low byte of the asker's id}
    // queued. OnStatusAnswer answers it after clearing the bit. ForgetClient matches on these same
    // one-byte keys.
    if (unit->IsPlayer() && (unit->noticeBits & pending) != 0) {
        // The player's own client is about to supply a fresh copy; the answer waits for it.
        (profile ? m_profileRequests : m_statusRequests).push_back({ unit->idByte, static_cast<uint8_t>(clientId) });
        return;
    }
    if (profile)
        SendActorProfile(*unit, clientId);
    else
        SendActorStatus(*unit, clientId);
}

void CInfoHandler::OnStatusAnswer(CClientPacket& packet, uint16_t clientId)
{
    CNetInStream& in = packet.BeginRead();
    const UnitAddress a = ReadAddress(in, kInfoStatusAnswer);
    uint8_t block[kStatusBytes];
    ReadInfoBlock(in, block, sizeof block);
    packet.EndRead();
    // Only the player's own client may supply its status. The check comes after the read, so a
    // refused answer changes nothing.
    if (!IsOwnPlayer(a, clientId)) {
        LogRefusedRequest(MSG_AD_INFO, a.code, clientId);
        return;
    }
    CUnit* unit = FindInfoUnit(static_cast<uint32_t>(a.kind), a.id);
    if (!unit) {
        NoticeMissingPlayer(a);
        return;
    }
    // The 36 bytes are copied as they lie. Clearing the bit next means later requests are answered
    // at once instead of queued.
    std::memcpy(&unit->status, block, sizeof block);
    unit->noticeBits &= static_cast<uint8_t>(~kNoticeStatusSent);
    AnswerRequests(m_statusRequests, *unit, false);
}

void CInfoHandler::OnProfileAnswer(CClientPacket& packet, uint16_t clientId)
{
    CNetInStream& in = packet.BeginRead();
    const UnitAddress a = ReadAddress(in, kInfoProfileAnswer);
    uint8_t modifiers[kModifierBytes];
    uint8_t timers[kModifierBytes];
    ReadInfoBlock(in, modifiers, sizeof modifiers);
    ReadInfoBlock(in, timers, sizeof timers);
    packet.EndRead();
    if (!IsOwnPlayer(a, clientId)) {
        LogRefusedRequest(MSG_AD_INFO, a.code, clientId);
        return;
    }
    CUnit* unit = FindInfoUnit(static_cast<uint32_t>(a.kind), a.id);
    // Unlike the status path, a missing unit here raises no missing-player notice.
    if (!unit)
        return;
    // A unit without a modifier or timer array keeps none, but its pending bit is still cleared
    // and the queue still answered.
    if (int16_t* values = unit->GetStatModifiers())
        std::memcpy(values, modifiers, sizeof modifiers);
    if (int16_t* values = unit->GetStatModifierTimers())
        std::memcpy(values, timers, sizeof timers);
    unit->noticeBits &= static_cast<uint8_t>(~kNoticeProfileSent);
    AnswerRequests(m_profileRequests, *unit, true);
}

void CInfoHandler::AnswerRequests(std::vector<Request>& list, CUnit& unit, bool profile)
{
    // The search restarts after each send because erasing invalidates the iterator, and std::erase
    // removes every equal entry. For example, {(5,2),(5,2),(5,3),(7,2)} for unit 5 sends once to 2
    // and once to 3, leaving {(7,2)}.
    for (;;) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Request& r) { return r.unit == unit.idByte; });
        if (it == list.end())
            return;
        const Request answered = *it;
        if (profile)
            SendActorProfile(unit, answered.requester);
        else
            SendActorStatus(unit, answered.requester);
        std::erase(list, answered);
    }
}

void CInfoHandler::OnAcknowledge(CClientPacket& packet, uint16_t clientId)
{
    int16_t value = 0;
    packet.BeginRead().ReadI16(value);
    packet.EndRead();
    // Only these three acknowledgement values act; any other value is ignored.
    if (value == kAcknowledgeTrade) {
        if (g_pTradeHandler)
            g_pTradeHandler->OnTradeAcknowledged(static_cast<int16_t>(clientId));
    } else if (value == kAcknowledgePing) {
        // The unsigned subtraction gives the right interval across a timer wrap (0xFFFFFF00 to
        // 0x100 gives 0x200), and the cap keeps it within int32_t.
        const int32_t elapsed
            = static_cast<int32_t>(std::min<uint32_t>(plat::timeGetTime() - m_lastProbe, INT32_MAX));
        RecordRoundTrip(clientId, elapsed);
    } else if (value == kAcknowledgeJoin) {
        // A join acknowledgement sets the client's entry value to 0 through the game interface;
        // without a hub, nothing happens.
        if (g_pMessageHub)
            g_pMessageHub->Game().SetEntryValue(clientId, 0);
    }
}

void CInfoHandler::OnServerName(CClientPacket& packet, uint16_t clientId)
{
    CNetInStream& in = packet.BeginRead();
    char name[kServerNameBytes];
    // All 65 bytes are read before the viewer check, whatever the sender.
    ReadInfoBlock(in, reinterpret_cast<uint8_t*>(name), sizeof name);
    packet.EndRead();
    if (!IsViewer(clientId)) {
        LogRefusedRequest(MSG_AD_INFO, kInfoServerName, clientId);
        return;
    }
    // The settings keep at most 63 bytes and a NUL, also of a name sent without one.
    PostSetServerNameIfEmpty(name, static_cast<int32_t>(sizeof name));
}

void CInfoHandler::OnBusyBegin(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    // The mark is set only outside a party-session family and only on an active player;
    // AnyActivePlayerBusy reads it.
    if (!IsPartySessionFamily(clients.partyFamily) && player)
        player->busy = true;
}

bool CInfoHandler::AnyActivePlayerBusy() const
{
    CClientManager& clients = GetClientManager();
    // Every slot from 0 to kSlots-1 is checked, and empty slots are skipped.
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
        if (const CPlayer* player = clients.GetActivePlayerBySlot(slot); player && player->busy)
            return true;
    return false;
}

void CInfoHandler::OnUnitQuery(CClientPacket& packet, uint16_t clientId)
{
    const UnitAddress a = ReadAddress(packet.BeginRead(), kInfoUnitQuery);
    packet.EndRead();
    CUnit* unit = FindInfoUnit(static_cast<uint32_t>(a.kind), a.id);
    // Only player units can be queried; anything else is dropped without a log.
    if (!unit || !unit->IsPlayer())
        return;
    // The queried player's own client receives the address followed by the asker's id.
    SendInfoTo({ unit->idByte }, kInfoUnitQuery, [&](CNetOutStream& out) {
        out.WriteI16(a.id).WriteI32(a.kind).WriteI16(static_cast<int16_t>(clientId));
    });
}

void CInfoHandler::OnUnitByte(CClientPacket& packet, uint16_t clientId)
{
    CNetInStream& in = packet.BeginRead();
    const UnitAddress a = ReadAddress(in, kInfoUnitByte);
    uint8_t value = 0;
    int16_t target = 0;
    in.ReadU8(value).ReadI16(target);
    packet.EndRead();
    // Target 255 means everybody but the sender. Any other target must be an active player, which
    // is checked together with the sender's ownership before the unit is looked up.
    const bool toOthers = target == kInfoEveryone;
    if (!IsOwnPlayer(a, clientId)
        || (!toOthers && !GetClientManager().FindActivePlayer(static_cast<uint16_t>(target)))) {
        LogRefusedRequest(MSG_AD_INFO, a.code, clientId);
        return;
    }
    CUnit* unit = FindInfoUnit(static_cast<uint32_t>(a.kind), a.id);
    if (!unit || !g_pMessageHub)
        return;
    // The byte is stored on the sender's player before it goes out.
    if (CPlayer* player = GetClientManager().FindActivePlayer(clientId))
        player->unitByte = value;
    // Example: target 255 sends to PartyIds(clientId); target 2 sends to {2} only.
    const auto ids = toOthers ? g_pMessageHub->PartyIds(clientId) : std::vector<uint16_t> { static_cast<uint16_t>(target) };
    SendInfoTo(ids, kInfoUnitByte, [&](CNetOutStream& out) { out.WriteI16(a.id).WriteI32(a.kind).WriteU8(value); });
}

void CInfoHandler::ForgetClient(uint16_t clientId)
{
    // A player's unit id is its client's key.
    const auto key = static_cast<uint8_t>(clientId);
    // A request is dropped whether the client asked or was asked about: client 4 leaving removes
    // (x,4) and (4,x).
    const auto names = [&](const Request& r) { return r.requester == key || r.unit == key; };
    std::erase_if(m_statusRequests, names);
    std::erase_if(m_profileRequests, names);
}

void CInfoHandler::ClearRequests()
{
    m_statusRequests.clear();
    m_profileRequests.clear();
}

// The world family. Only the active player who opened the selection may choose, try and go; a
// request from anyone else is dropped with a log line.
#include "net/messages/WorldFamily.h"

#include "app/services/EditorServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/trade/TradeTable.h"
#include "net/link/Packet.h"
#include "net/lobby/LobbyClient.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

CWorldHandler* g_pWorldHandler = nullptr;

namespace {

using namespace partysteps;

// Used in refusal log lines; the constructor registers the family with no name.
constexpr const char* kFamilyName = "MSG_AD_WORLD";
// The party sync codes set after entering a world in area mode kind 1 (field) or 2 (dungeon).
constexpr int32_t kFieldReadyCode = 366;
constexpr int32_t kDungeonReadyCode = 367;

// Only the player whose sync point OnOpen set to the world family qualifies: the one who opened
// the selection.
CPlayer* SelectionHolder(uint16_t clientId)
{
    CPlayer* player = GetClientManager().FindActivePlayer(clientId);
    return player && player->member.syncFamily == MSG_AD_WORLD ? player : nullptr;
}

int32_t PlayersAtSelection()
{
    return GetClientManager().CountPlayersAtSyncFamily(MSG_AD_WORLD);
}

void ReportSelection(bool busy)
{
    // The area store's announce flag is 1 while a selection is open, and the lobby is told of each
    // change.
    GetAreaStore()->announceFlag = busy ? 1 : 0;
    if (g_pLobbyClient)
        g_pLobbyClient->SendAreaStatus();
}

// The party hears that the selection closed, and the lobby that the area takes joiners again.
void AnnounceSelectionClosed()
{
    // Broadcast first, then the lobby is told.
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_WORLD, kWorldClose);
    ReportSelection(false);
}

// Nothing is sent without a message hub.
void Send(const std::vector<uint16_t>& ids, const std::function<void(CNetOutStream&)>& write)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_WORLD, ids, write);
}

// Empty without a message hub, so a party send reaches no one.
std::vector<uint16_t> Party()
{
    return g_pMessageHub ? g_pMessageHub->PartyIds() : std::vector<uint16_t> {};
}

} // namespace

CWorldHandler::CWorldHandler()
    : CFamilyHandler(MSG_AD_WORLD, nullptr)
{
    g_pWorldHandler = this;
}

CWorldHandler::~CWorldHandler()
{
    if (g_pWorldHandler == this)
        g_pWorldHandler = nullptr;
}

void CWorldHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    switch (code) {
    case kWorldOpen:
        return OnOpen(clientId);
    case kWorldChoose:
        return OnChoose(packet, clientId);
    case kWorldClose:
    case kWorldCloseAlt:
        return OnClose(clientId);
    case kWorldGo:
        return OnGo(packet, clientId);
    case kWorldDescribe:
        return OnDescribe(clientId);
    case kWorldQuery:
        return OnQuery(packet, clientId);
    // Unlike the trade family, an unknown code is dropped without a log line.
    default:
        return;
    }
}

int8_t CWorldHandler::OpenStatus() const
{
    CClientManager& clients = GetClientManager();
    const CTradeTable& trades = GetTradeTable();
    // The later reason wins.
    int8_t status = CanLeaveArea() ? kWorldOpenAccepted : kWorldOpenBusy;
    // For example, an open selection while trades exist gives kWorldOpenTrading, and a quiet
    // server gives kWorldOpenBusy whatever came before.
    if (PlayersAtSelection() > 0)
        status = kWorldOpenAlreadyOpen;
    if (clients.partyFamily != -1)
        status = clients.partyFamily == MSG_AD_CLIENT_PACKET_GAME ? kWorldOpenJoining : kWorldOpenBusy;
    if (trades.HasSessions())
        status = kWorldOpenTrading;
    if (trades.HasLocks())
        status = kWorldOpenBusy;
    if (ServerQuiet())
        status = kWorldOpenBusy;
    return status;
}

void CWorldHandler::OnOpen(uint16_t clientId)
{
    if (!GetClientManager().FindActivePlayer(clientId))
        return LogRefused(kFamilyName, kWorldOpen, clientId);
    int8_t status = OpenStatus();
    if (status != kWorldOpenAccepted) {
        // Only the opener hears a refusal, with 255 in place of a client id.
        Send({ clientId }, [&](CNetOutStream& out) { out.WriteI16(kWorldOpenAnswer).WriteU8(255).WriteI8(status); });
        return;
    }
    // The opener's sync point becomes the world family, making it the selection holder and
    // PlayersAtSelection 1.
    GetClientManager().SetPlayerSyncPoint(MSG_AD_WORLD, kWorldOpen, clientId);
    Send(Party(), [&](CNetOutStream& out) {
        // The whole party hears the accept with the opener's key byte.
        out.WriteI16(kWorldOpenAnswer).WriteU8(static_cast<uint8_t>(clientId)).WriteI8(kWorldOpenAccepted);
    });
    ReportSelection(true);
}

void CWorldHandler::OnClose(uint16_t clientId)
{
    if (!SelectionHolder(clientId) || PlayersAtSelection() == 0)
        return;
    // Both the holder's and the party's sync points are cleared before the close is announced.
    GetClientManager().SetPlayerSyncPoint(-1, -1, clientId);
    SetPartySyncPoint(-1, -1);
    AnnounceSelectionClosed();
}

void CWorldHandler::OnChoose(CClientPacket& packet, uint16_t clientId)
{
    int16_t kind = 0;
    int32_t ids[3] = { 0, 0, 0 };
    CNetInStream& in = packet.BeginRead();
    in.ReadI16(kind);
    // The body's length depends on the kind: three ids for words, one otherwise.
    if (kind == kWorldKindWords)
        in.ReadI32(ids[0]).ReadI32(ids[1]).ReadI32(ids[2]);
    else
        in.ReadI32(ids[0]);
    packet.EndRead();
    // The choice needs the holder, exactly one player at the selection, no party step and a server
    // that is not quiet.
    if (!SelectionHolder(clientId) || PlayersAtSelection() != 1 || GetClientManager().partyFamily != -1
        || ServerQuiet())
        return LogRefused(kFamilyName, kWorldChoose, clientId);
    // A choice by words makes them the world keys whether or not they name a world; any other kind
    // leaves the keys as they are and names none.
    bool found = false;
    WorldSettings settings;
    if (kind == kWorldKindWords && g_pAreaCtrl) {
        g_pAreaCtrl->SetWorldKeys(ids[0], ids[1], ids[2]);
        found = g_pAreaCtrl->HasWorld(ids[0], ids[1], ids[2]);
        if (found)
            settings = g_pAreaCtrl->SelectWorld(ids[0], ids[1], ids[2], true);
    }
    // The party hears 0, or 1 followed by eight settings bytes, each value cut to its low byte.
    Send(Party(), [&](CNetOutStream& out) {
        out.WriteI16(kWorldChosen).WriteI8(found ? 1 : 0);
        if (!found)
            return;
        const int32_t values[8] = { settings.fieldType, settings.size,  settings.subKind, settings.hills,
                                    settings.density,   settings.level, settings.offset1, settings.offset2 };
        for (int32_t v : values)
            out.WriteU8(static_cast<uint8_t>(v));
    });
}

void CWorldHandler::OnQuery(CClientPacket& packet, uint16_t clientId)
{
    // The kind is read only to skip it; a query always carries three ids.
    int16_t unused = 0;
    int32_t ids[3] = { 0, 0, 0 };
    packet.BeginRead().ReadI16(unused).ReadI32(ids[0]).ReadI32(ids[1]).ReadI32(ids[2]);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    bool allowed = PlayersAtSelection() > 0
        ? SelectionHolder(clientId) != nullptr
        // Without an open selection a try must not swap the world under a party in play.
        : clients.FindActivePlayer(clientId) && GetAreaModeCtrl().kind <= 0 && clients.partyFamily == -1;
    if (!allowed || ServerQuiet())
        return LogRefused(kFamilyName, kWorldQuery, clientId);
    WorldSettings settings;
    if (g_pAreaCtrl)
        settings = g_pAreaCtrl->SelectWorld(ids[0], ids[1], ids[2], false);
    uint8_t worldClass = g_pAreaCtrl ? g_pAreaCtrl->worldClassByte : 0;
    // Only the asker hears the answer: the world class byte, the field type and the level.
    Send({ clientId }, [&](CNetOutStream& out) {
        out.WriteI16(kWorldQueryAnswer).WriteU8(worldClass);
        out.WriteI8(static_cast<int8_t>(settings.fieldType)).WriteI8(static_cast<int8_t>(settings.level));
    });
}

void CWorldHandler::OnGo(CClientPacket& packet, uint16_t clientId)
{
    if (!SelectionHolder(clientId) || GetClientManager().partyFamily != -1 || ServerQuiet())
        return LogRefused(kFamilyName, kWorldGo, clientId);
    // The go packet is relayed unchanged to everyone else.
    if (g_pMessageHub)
        g_pMessageHub->SendToOthers(clientId, packet);
    // PartyStep acts on this party sync point on later calls.
    SetPartySyncPoint(MSG_AD_WORLD, kWorldGo);
    ShowWaitStatus();
}

void CWorldHandler::OnDescribe(uint16_t clientId)
{
    // Only a party sender is answered.
    if (!PartySender(clientId))
        return;
    // The viewer previewing the edited area hears of the world the editor has selected, if any.
    if (InPreview()) {
        EditedAreaView area;
        if (!ReadEditedArea(area) || !area.world.selected)
            return;
        Send({ clientId }, [&](CNetOutStream& out) {
            out.WriteI16(kWorldChoose);
            WriteEditedWorldDescription(out, area.world);
        });
        return;
    }
    if (!g_pAreaCtrl)
        return;
    // The asker hears the world named by the area controller's current keys.
    SendWorldDescription(kWorldKindWords, 0, g_pAreaCtrl->GetWordId(0), g_pAreaCtrl->GetWordId(1),
                         g_pAreaCtrl->GetWordId(2), clientId);
}

void CWorldHandler::SendWorldDescription(int16_t kind, int32_t value, int32_t id1, int32_t id2, int32_t id3,
                                         uint16_t target)
{
    // kToParty sends to the whole party; any other target receives alone.
    Send(target == kToParty ? Party() : std::vector<uint16_t> { target }, [&](CNetOutStream& out) {
        out.WriteI16(kWorldChoose);
        // The words kind writes the full description; any other kind carries the kind and a single
        // value.
        if (kind == kWorldKindWords)
            WriteWorldDescription(out, id1, id2, id3);
        else
            out.WriteI16(kind).WriteI32(value);
    });
}

void CWorldHandler::PartyStep()
{
    // Nothing is done until a go is pending.
    if (GetClientManager().partyCode != kWorldGo)
        return;
    // Outside a field or dungeon mode, a viewer holding the step makes this call wait; the check
    // repeats on the next call.
    if (GetAreaModeCtrl().kind <= 0 && ViewerHoldsStep())
        return;
    if (!g_pAreaCtrl) {
        // Without an area controller the step ends and the party resumes.
        ResumePartyAfterStep();
        return;
    }
    int32_t ids[3] = { g_pAreaCtrl->GetWordId(0), g_pAreaCtrl->GetWordId(1), g_pAreaCtrl->GetWordId(2) };
    // Keys that name no world (a failed choice, none at all, or a try that forgot them) would build a
    // world from nothing: the party stays where it is and the selection closes.
    if (!g_pAreaCtrl->HasWorld(ids[0], ids[1], ids[2])) {
        ResumePartyAfterStep();
        AnnounceSelectionClosed();
        return;
    }
    // The party hears the world first; then the area mode set by EnterWorld picks the next step.
    SendWorldDescription(kWorldKindWords, 0, ids[0], ids[1], ids[2], kToParty);
    g_pAreaCtrl->EnterWorld(ids[0], ids[1], ids[2]);
    switch (GetAreaModeCtrl().kind) {
    case 1:
        SetPartySyncPoint(MSG_AD_FIELD, kFieldReadyCode);
        break;
    case 2:
        SetPartySyncPoint(MSG_AD_SESSION, kDungeonReadyCode);
        break;
    default:
        // The world could not be entered: the party stays where it is and the step ends.
        ResumePartyAfterStep();
        break;
    }
}

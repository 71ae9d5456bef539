/*
 * Routes the entry-object family's client messages. Dispatch reads the whole body first, logs and
 * drops unknown codes, ignores a waiting viewer, then lets CheckSync judge the sender's sync code
 * before calling one handler. A handler that answers true stores the code as the sender's sync
 * code, which is what later admits the list chunks (393, 451) and the hold codes. While the edited
 * area is previewed, entry and re-entry requests answer only the viewer that is not an active
 * player, from the preview records; otherwise they answer from the entry task's spawned actors or
 * the rebuilt re-entry records. The constructor installs this handler as both the family handler
 * and the viewer object mirror, and the destructor clears each global only while it still points
 * here.
 */
#include "net/messages/EntryObjectFamily.h"

#include "game/actors/ActorManager.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

// Set by the constructor and cleared by the destructor; null while no handler exists.
CEntryObjectHandler* g_pEntryObjectHandler = nullptr;

namespace {

// The values a message carries, all read before anything applies so that a short body is refused
// whole.
struct EntryBody {
    int16_t first = 0;
    int16_t last = 0;
    uint8_t key = 0;
    int16_t objectId = 0;
    uint8_t kind = 0;
    uint32_t item = 0;
};

// Only the code selects which fields are read; any other code leaves the body at its zero
// defaults. EndRead follows all reads, so nothing applies from a partly read body.
EntryBody ReadBody(CClientPacket& packet, int16_t& code)
{
    EntryBody body;
    CNetInStream& in = packet.BeginRead();
    in.ReadI16(code);
    switch (code) {
    case kEoEntryObjects:
    case kEoReentryObjects:
        in.ReadI16(body.first).ReadI16(body.last);
        break;
    case kEoObjectTouch:
        in.ReadU8(body.key).ReadI16(body.objectId);
        break;
    case kEoConvertItem:
        in.ReadU8(body.kind).ReadU32(body.item);
        break;
    default:
        break;
    }
    packet.EndRead();
    return body;
}

bool IsKnownCode(int16_t code)
{
    switch (code) {
    case kEoArrival: case kEoMagicCircleRequest: case kEoCode369: case kEoEntryRequest: case kEoEntryObjects:
    case kEoObjectTouch: case kEoConvertItem: case kEoHoldRequest: case kEoHoldRelease: case kEoHoldGone:
    case kEoCode439: case kEoReentryRequest: case kEoReentryObjects: case kEoEnemyTypeRequest: case kEoCode545:
    case kEoHoldUsed:
        return true;
    default:
        return false;
    }
}

// -1 is the value the hold handlers write after a release or use, and 435 is stored by a
// successful hold request, so convert, release and 439 pass after either.
bool IsHoldSyncCode(int32_t s)
{
    return s == -1 || s == kEoConvertItem || s == kEoHoldRequest || s == kEoHoldRelease || s == kEoCode439;
}

// Falls back to TheActorManager when the global manager pointer is unset.
CActorManager& Actors()
{
    return g_pActorManager ? *g_pActorManager : TheActorManager();
}

} // namespace

CEntryObjectHandler::CEntryObjectHandler()
    : CFamilyHandler(MSG_AD_ENTRY_OBJECT, "MSG_AD_ENTRY_OBJECT")
{
    g_pEntryObjectHandler = this;
    g_pViewerObjectMirror = this;
}

CEntryObjectHandler::~CEntryObjectHandler()
{
    if (g_pEntryObjectHandler == this)
        g_pEntryObjectHandler = nullptr;
    if (g_pViewerObjectMirror == this)
        g_pViewerObjectMirror = nullptr;
}

// The sender is an active player, or else the viewer while its slot is connected. Example: 393
// passes only when the sender's sync code is 391 or 393, so a client may ask for several chunks
// after one 391 but none before it.
bool CEntryObjectHandler::CheckSync(int16_t code, uint16_t clientId, CPlayer** sender)
{
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(clientId);
    const CViewerSlot& slot = clients.ViewerSlot();
    if (!player && slot.ConnectedState() && slot.IsViewer(clientId))
        player = slot.viewer;
    if (sender)
        *sender = player;
    if (!player)
        return false;
    const int32_t s = player->member.syncCode;
    switch (code) {
    case kEoEntryObjects:
        return s == kEoEntryRequest || s == kEoEntryObjects;
    case kEoReentryObjects:
        return s == kEoReentryRequest || s == kEoReentryObjects;
    case kEoConvertItem:
    case kEoHoldRelease:
    case kEoCode439:
        return IsHoldSyncCode(s);
    default:
        return true;
    }
}

void CEntryObjectHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    const EntryBody body = ReadBody(packet, code);
    // An undefined code is logged whoever sends it.
    if (!IsKnownCode(code)) {
        LogUndefinedCode(clientId);
        return;
    }
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    // A viewer in slot state 2 still waiting on sync code 473 is ignored silently, before the sync
    // check and without a log.
    if (slot.state == 2 && slot.viewer && slot.IsViewer(clientId) && slot.viewer->member.syncCode == kViewerWaitSyncCode)
        return;
    CPlayer* sender = nullptr;
    if (!CheckSync(code, clientId, &sender))
        return;
    // The viewer counts as such only when it is not also an active player.
    const bool viewer = slot.IsViewer(clientId) && !GetClientManager().FindActivePlayer(clientId);
    // Touching, converting and holding are the viewer's only while it previews the edited area.
    if (viewer && !partysteps::InPreview()
        && (code == kEoObjectTouch || code == kEoConvertItem || code == kEoHoldRequest)) {
        LogRefusedRequest(MSG_AD_ENTRY_OBJECT, code, clientId);
        return;
    }
    // Only the handlers returning bool can set this; the others leave the sync code as it was.
    bool synced = false;
    switch (code) {
    case kEoArrival:
        OnArrival(clientId);
        break;
    case kEoMagicCircleRequest:
        OnMagicCircleRequest(clientId);
        break;
    case kEoCode369:
        break;
    case kEoEntryRequest:
        synced = OnEntryRequest(clientId);
        break;
    case kEoEntryObjects:
        synced = OnEntryObjects(body.first, body.last, clientId);
        break;
    case kEoObjectTouch:
        if (!partysteps::InPreview())
            OnObjectTouch(body.key, body.objectId, clientId);
        else if (viewer)
            OnPreviewTouch(packet, body.key, body.objectId, clientId);
        break;
    case kEoConvertItem:
        // CheckSync answered true only with a non-null sender, so the dereferences here are always
        // of a found player.
        OnConvertItem(body.kind, body.item, *sender, clientId);
        break;
    case kEoHoldRequest:
        synced = OnHoldRequest(clientId);
        break;
    case kEoHoldRelease:
        OnHoldRelease(*sender, clientId);
        break;
    case kEoHoldGone:
        OnHoldGone(packet, *sender, clientId);
        break;
    case kEoCode439:
    case kEoCode545:
        // 439 and 545 are relayed unchanged to every other client, with no state kept here.
        if (g_pMessageHub)
            g_pMessageHub->SendToOthers(clientId, packet);
        break;
    case kEoReentryRequest:
        synced = OnReentryRequest(clientId);
        break;
    case kEoReentryObjects:
        synced = OnReentryObjects(body.first, body.last, clientId);
        break;
    case kEoEnemyTypeRequest:
        SendEnemyTypes(clientId);
        break;
    case kEoHoldUsed:
        OnHoldUsed(*sender, clientId);
        break;
    default:
        break;
    }
    // Example: an accepted 391 stores 391, which admits the 393 chunks; each accepted chunk then
    // stores 393.
    if (synced)
        sender->member.syncCode = code;
}

void CEntryObjectHandler::OnArrival(uint16_t clientId)
{
    if (g_pTaskEntry)
        g_pTaskEntry->OnArrival(clientId);
}

void CEntryObjectHandler::OnMagicCircleRequest(uint16_t clientId)
{
    SendMagicCircles(clientId);
}

namespace {

// True for a client in the viewer slot that is not an active player.
bool IsPreviewingViewer(uint16_t clientId)
{
    const CClientManager& clients = GetClientManager();
    return clients.ViewerSlot().IsViewer(clientId) && !clients.FindActivePlayer(clientId);
}

} // namespace

// The preview of the edited area answers the viewer from the edited field; a player gets nothing
// while it runs.
bool CEntryObjectHandler::OnEntryRequest(uint16_t clientId)
{
    // A refused request returns false, so the sender's sync code stays unchanged and its following
    // 393 is refused too.
    if (partysteps::InPreview()) {
        if (!IsPreviewingViewer(clientId))
            return false;
        RebuildPreviewRecords();
        SendPreviewCounts(clientId);
        return true;
    }
    SendEntryCounts(clientId);
    return true;
}

bool CEntryObjectHandler::OnEntryObjects(int16_t first, int16_t last, uint16_t clientId)
{
    if (partysteps::InPreview()) {
        if (!IsPreviewingViewer(clientId))
            return false;
        SendRecordRange(kEoEntryObjectList, m_reentryRecords, first, last, clientId);
        return true;
    }
    // The list is rebuilt from the entry task on every chunk request, so each range is cut from
    // the current list.
    SendRecordRange(kEoEntryObjectList, SpawnedEntries(), first, last, clientId);
    return true;
}

// In the preview the counts come as 392, as for a first entry.
bool CEntryObjectHandler::OnReentryRequest(uint16_t clientId)
{
    if (partysteps::InPreview()) {
        if (!IsPreviewingViewer(clientId))
            return false;
        RebuildPreviewRecords();
        SendPreviewCounts(clientId);
        return true;
    }
    RebuildReentryRecords();
    SendReentryCounts(clientId);
    return true;
}

bool CEntryObjectHandler::OnReentryObjects(int16_t first, int16_t last, uint16_t clientId)
{
    // Serves the records built by the last 449 (or preview rebuild); nothing here checks that they
    // are current.
    SendRecordRange(kEoReentryObjectList, m_reentryRecords, first, last, clientId);
    return true;
}

std::vector<EntryObjectEntry> CEntryObjectHandler::SpawnedEntries()
{
    std::vector<EntryObjectEntry> entries;
    if (!g_pTaskEntry)
        return entries;
    // A gone actor keeps its slot with present false, so indices stay the same as in the counts
    // sent earlier.
    for (const ActorReference& reference : g_pTaskEntry->spawnedActors) {
        EntryObjectEntry entry;
        if (const CActor* actor = FindActorByRef(reference)) {
            entry.id = actor->idByte;
            entry.state = actor->spawn;
        } else {
            entry.present = false;
        }
        entries.push_back(entry);
    }
    return entries;
}

// The records of the live actors where the viewer stands, which is the running area's location:
// in a field all of them, in a dungeon those of its floor, in a town none. The boss field lists only
// its magic circles. Without a viewer in slot state 2 or 3 the list stays empty.
void CEntryObjectHandler::RebuildReentryRecords()
{
    m_reentryRecords.clear();
    if (!GetClientManager().ViewerSlot().ConnectedState())
        return;
    const CActorManager& actors = Actors();
    const int32_t* location = actors.Location();
    // The boss field is a field (location[0] 1) whose field number is kBossField; there only
    // portals are taken.
    const bool bossField = location[0] == 1 && location[1] == kBossField;
    auto take = [&](const ActorList& list) {
        for (const CActor* a = list.head; a; a = a->listNext) {
            // Example: with the manager's location {2, 5, 3}, an actor with spawn location {2,
            // any, 3} is taken; a location kind other than 1 or 2 takes none.
            const bool here = location[0] == 1
                || (location[0] == 2 && a->spawn.location[0] == 2
                    && static_cast<int16_t>(a->spawn.location[2]) == location[2]);
            if (here)
                m_reentryRecords.push_back({ static_cast<int16_t>(a->idByte), a->spawn, true });
        }
    };
    if (!bossField) {
        take(actors.Enemies());
        take(actors.PlacedObjects());
    }
    take(actors.Portals());
}

uint8_t CEntryObjectHandler::HeldByte(uint16_t clientId) const
{
    const CPlayer* player = GetClientManager().FindConnectedPlayer(clientId);
    // kNobody is returned when no connected player has that client id.
    return player ? player->heldByte : kNobody;
}

void CEntryObjectHandler::SetHeldByte(uint16_t clientId, uint8_t id)
{
    if (CPlayer* player = GetClientManager().FindConnectedPlayer(clientId))
        player->heldByte = id;
}

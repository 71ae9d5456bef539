/*
 * Carries out the core's and the area controller's requests on the game's own state.
 * LoadAndValidateArea resets the area store, loads a slot and checks it step by step, returning 0
 * or the id of the first failing check's text. Most other members forward to the client manager,
 * the area mode control, the area store or the game control task. When that task is absent, calls
 * that go to it do nothing. Calls on the store's client slots and status hold the slot table's
 * lock.
 */
#include "game/flow/GameServices.h"

#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "app/services/EditorServices.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/ReadFailures.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/PendingTimeoutTask.h"
#include "game/trade/TradeTable.h"
#include "loader/LoaderState.h"

namespace {

// Text ids that LoadAndValidateArea returns; 0 means the area passed every check.
enum : int32_t {
    kTextSlotNotLoadable = 66,
    kTextNoOnlineEvent = 67,
    kTextNoArea = 68,
    kTextNoFirstWords = 70,
    kTextNoSecondWords = 71,
    kTextNoThirdWords = 72,
    kTextWorldNotPlayable = 73,
};

} // namespace

CGameServices::CGameServices()
{
    g_pGameServices = this;
    g_pAreaGameServices = this;
}

CGameServices::~CGameServices()
{
    if (g_pGameServices == this)
        g_pGameServices = nullptr;
    if (g_pAreaGameServices == this)
        g_pAreaGameServices = nullptr;
}

int32_t CGameServices::LoadAndValidateArea(int32_t slot)
{
    CAreaStore* store = GetAreaStore();
    // The password posted with the start survives the store's reset.
    char given[CAreaStore::kPasswordSize];
    // The password is copied out before the store is reset, then set again after it.
    std::copy(std::begin(store->password), std::end(store->password), given);
    store->ReleaseAreas();
    store->Reset();
    store->SetPassword(given);
    // Slots outside 0 to 99 fail before any load is tried.
    if (slot < 0 || slot > 99 || !store->LoadSlot(slot)) {
        // Text 66 does not say which file or why; this line does, as a failed save's does.
        const CAreaData* area = store->GetArea();
        // The read failure is reported only when a partly loaded area holds a failing path.
        if (area != nullptr && !area->GetReadFailure().path.empty())
            ReportReadFailure(area->GetReadFailure().path, area->GetReadFailure().reason);
        return kTextSlotNotLoadable;
    }
    if (!store->LoadOnlineEvent())
        return kTextNoOnlineEvent;
    CAreaData* area = store->GetArea();
    if (!area)
        return kTextNoArea;
    // The word lists are checked in order, and the first empty one picks the text: an empty second
    // list gives 71.
    const int32_t emptyList[] = { kTextNoFirstWords, kTextNoSecondWords, kTextNoThirdWords };
    for (int32_t list = 0; list < 3; ++list)
        if (area->Words().List(list).empty())
            return emptyList[list];
    if (!area->AreAllWorldsPlayable())
        return kTextWorldNotPlayable;
    // Without a password from the start the slot's own saved one keeps the area closed to others.
    if (!store->HasPassword() && (area->flags & 1) && area->entryPassword[0] != '\0')
        store->SetPassword(area->entryPassword);
    return 0;
}

void CGameServices::StampAreaDigests()
{
    if (CAreaData* area = GetAreaStore()->GetArea())
        area->StampDigests();
}

void CGameServices::CreateAreaMainTask()
{
    ::CreateAreaMainTask();
}

void CGameServices::BeginAreaStop()
{
    // Store mode 2 and a stopped loader flag are set before the main task is told to stop.
    GetAreaStore()->mode = 2;
    SetLoaderRunning(0);
    if (g_pTaskAreaMain)
        g_pTaskAreaMain->BeginStop();
}

bool CGameServices::HasAreaMainTask()
{
    // The flag is read atomically, so this call may come from a thread other than the area task's.
    return g_areaMainTaskAlive.load();
}

bool CGameServices::IsAreaRunning()
{
    // A task that has begun stopping no longer counts as running.
    return g_pTaskAreaMain != nullptr && g_pTaskAreaMain->stopping == 0;
}

void CGameServices::SetAreaPassword(const char* text)
{
    GetAreaStore()->SetPassword(text);
}

bool CGameServices::AnyClientSlotInUse()
{
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    // A slot in use or the viewer slot in use both count, read under the table's lock.
    bool used = table.CountUsed() > 0 || table.Viewer().inUse != 0;
    table.Unlock();
    return used;
}

void CGameServices::SetAreaStatusLocation(const ViewerTarget& target)
{
    CAreaStore* store = GetAreaStore();
    store->clientSlots.Lock();
    // Only values 0, 3, 4 and 5 of the target are passed on; the last session id is always 0.
    store->status.SetSessionIds(target.values[0], target.values[3], target.values[4], target.values[5], 0);
    store->clientSlots.Unlock();
}

bool CGameServices::HasViewer()
{
    return GetClientManager().ViewerSlot().viewer != nullptr;
}

bool CGameServices::ViewerAcceptsCommands()
{
    // Connected (1), joining (2) or in the game (3): the operator's commands move it from any of
    // them, so a viewer that has only connected must count too; refreshing (4) takes none.
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    return slot.viewer != nullptr && slot.state >= 1 && slot.state <= 3;
}

bool CGameServices::IsClientManagerReady()
{
    return GetClientManager().IsReady();
}

int32_t CGameServices::ConnectedClientCount()
{
    return GetClientManager().ConnectedCount();
}

uint8_t CGameServices::GetViewerSlotState()
{
    return GetClientManager().ViewerSlot().state;
}

bool CGameServices::ViewerAllowsSocketStop()
{
    // Sockets may be stopped only while no viewer is attached.
    return GetClientManager().ViewerSlot().viewer == nullptr;
}

bool CGameServices::CreatePendingTimeoutTask()
{
    return ::CreatePendingTimeoutTask();
}

PartyLocation CGameServices::GetPartyLocation()
{
    const CAreaModeCtrl& m = GetAreaModeCtrl();
    PartyLocation p;
    // Both the current and the previous value of each location field are copied.
    p.kind = m.kind, p.prevKind = m.prevKind;
    p.lastTown = m.lastTown, p.prevLastTown = m.prevLastTown;
    p.town = m.town, p.prevTown = m.prevTown;
    p.field = m.field, p.prevField = m.prevField;
    p.dungeon = m.dungeon, p.prevDungeon = m.prevDungeon;
    p.floor = m.floor, p.prevFloor = m.prevFloor;
    p.room = m.room, p.prevRoom = m.prevRoom;
    return p;
}

void CGameServices::ChangeArea(int32_t kind, int32_t town, int32_t field, int32_t dungeon, int32_t floor, int32_t room)
{
    GetAreaModeCtrl().ChangeArea(kind, town, field, dungeon, floor, room);
}

void CGameServices::ChangeAreaByKind(int32_t kind, int32_t id)
{
    GetAreaModeCtrl().ChangeAreaByKind(kind, id);
}

bool CGameServices::IsKindUnchanged()
{
    return GetAreaModeCtrl().IsSameKind();
}

bool CGameServices::IsDungeonUnchanged()
{
    return GetAreaModeCtrl().IsSameDungeon();
}

void CGameServices::SetPendingMessage(int32_t family, int32_t code)
{
    CClientManager& clients = GetClientManager();
    // The family and code wait on the client manager until it sends them.
    clients.partyFamily = family;
    clients.partyCode = code;
}

void CGameServices::ClearGameCtrlAnnouncements()
{
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->ClearAll();
}

void CGameServices::SetNewAreaFlag()
{
    // g_entryKeepList is set here and never cleared.
    g_entryKeepList = true;
}

bool CGameServices::HasGameCtrlTask()
{
    return g_pTaskGameCtrl != nullptr;
}

void CGameServices::AddAnnouncement(const AnnouncementKey& key, const char* text)
{
    // Without a game control task the announcement is dropped.
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->AddAnnouncement(key, text);
}

void CGameServices::ClearTradeSessions()
{
    GetTradeTable().Clear();
}

bool OpenHostedArea(int32_t slot, const char* password)
{
    // The password is posted first; when that post fails, the area start is not posted.
    if (!PostSetAreaPassword(password ? password : ""))
        return false;
    return PostStartArea(slot);
}

/*
 * Holds the step helpers shared by the field, town and world families. They read and set the
 * client manager's viewer slot and party sync point, the task globals and the area controller's
 * placement state. Queries fall back to 0, false or null when a controller or task is absent. The
 * setters that need the ENTRY task do nothing without it. The edited area is read only under the
 * interface lock.
 */
#include "net/messages/FieldTownSteps.h"

#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/NetServices.h"
#include "app/services/UiServices.h"
#include "area/AreaCtrl.h"
#include "data/TextTable.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/players/Player.h"
#include "net/lobby/LobbyTasks.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/HubLog.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/PartyStepsShared.h"

namespace partysteps {

namespace {

// The sync code IsViewerBeingMoved looks for on a viewer in slot state 2.
constexpr int32_t kViewerMovedCode = 473;
constexpr int32_t kTextWaiting = 296;
// ResetAfterPreviewArrival loads this count into the viewer's arrival countdown.
constexpr int16_t kPreviewArrivalFrames = 10;

} // namespace

CPlayer* ViewerInArea()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    return slot.ConnectedState() ? slot.viewer : nullptr;
}

bool InPreview()
{
    return GetClientManager().ViewerSlot().mode == 2;
}

// Active players are searched first, so the viewer matches only when no active player has the id.
CPlayer* PartySender(uint16_t clientId)
{
    if (CPlayer* player = GetClientManager().FindActivePlayer(clientId))
        return player;
    CPlayer* viewer = ViewerInArea();
    return viewer && viewer->member.clientId == clientId ? viewer : nullptr;
}

bool IsViewerBeingMoved(uint16_t clientId)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    return slot.viewer && slot.state == 2 && slot.viewer->member.clientId == clientId
        && slot.viewer->member.syncCode == kViewerMovedCode;
}

bool ServerQuiet()
{
    return g_pClientWaitTask != nullptr || (g_pTaskAreaMain && g_pTaskAreaMain->stopping != 0);
}

// A parked viewer, or no viewer in the area, never holds the step. Otherwise any connected state
// but 3 holds it, and state 3 holds only until the arrival countdown reaches 0.
bool ViewerHoldsStep()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    if (!slot.ConnectedState() || ViewerParkedForEntry())
        return false;
    return slot.state != 3 || slot.viewer->combatUnit.arrivalCountdown != 0;
}

int32_t PlacementState()
{
    return g_pAreaCtrl ? g_pAreaCtrl->changeState : 0;
}

void SetPartySyncPoint(int32_t family, int32_t code)
{
    CClientManager& clients = GetClientManager();
    clients.partyFamily = family;
    clients.partyCode = code;
}

void FreezeEntry()
{
    if (g_pTaskEntry)
        g_pTaskEntry->state = TASK_FROZEN;
}

// The state is set to run before Flush sends what the task holds.
void RunEntryAgain()
{
    if (!g_pTaskEntry)
        return;
    g_pTaskEntry->state = TASK_RUN;
    g_pTaskEntry->Flush();
}

// This ends the step only in placement state 2 with no connected clients and no viewer in the
// area. It returns true only when it did so.
bool EndWhenAreaEmpty()
{
    if (PlacementState() != 2 || GetClientManager().ConnectedCount() != 0 || ViewerInArea())
        return false;
    ResumePartyAfterStep();
    return true;
}

void ShowWaitStatus()
{
    PostShowGameStatus(GetText(kTextWaiting));
}

void LogRefused(const char* family, int16_t code, uint16_t clientId)
{
    HubLogPrintf("%s %d refused (cid=%d)", family, static_cast<int>(code), static_cast<int>(clientId));
}

bool ReadEditedArea(EditedAreaView& out)
{
    if (!g_pEditorServices)
        return false;
    // The read result is kept and returned after unlocking, so every path that takes the lock also
    // releases it.
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    const bool read = g_pEditorServices->ReadSelectedArea(out);
    lock.Unlock();
    return read;
}

void ResetAfterPreviewArrival()
{
    // The arrival ends like any preview step; only the catch-up countdown is its own.
    partysteps::ResumeAfterViewerStep();
    // The countdown is written after ResumeAfterViewerStep has run.
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    if (slot.viewer)
        slot.viewer->combatUnit.arrivalCountdown = kPreviewArrivalFrames;
}

} // namespace partysteps

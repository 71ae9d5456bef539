// The control window's session: the start of an area, the stop and exit questions, the end of the
// session in its three forms and the game's report that the area stopped.
#include "ui/console/ServerControlWindow.h"

#include "app/GameCalls.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "net/lobby/LobbyTasks.h"
#include "platform/Thread.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/WaitBox.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/WindowManager.h"

#include <cstring>

namespace {

// Text-table numbers read through GetText for the wait-box captions, the questions and the stop
// message sent to clients.
enum : int32_t {
    kTextStarting = 82,
    kTextStopTitle = 83,
    kTextStopQuestion = 84,
    kTextExitTitle = 85,
    kTextExitQuestion = 86,
    kTextClientsConnected = 87,
    kTextStopping = 88,
    kTextStopMessage = 89,
    kTextExitQuestionNoArea = 617,
};

// Layout 2's buttons report these slots.
constexpr uint8_t kFirstButton = 2;
// Passed to PostSendText as the target of the stop message.
constexpr uint8_t kEveryClient = 255;

// Reuses an existing wait box and only changes its caption, so a second call makes no second box;
// a new box is opened through the window manager when there is one.
void ShowWaitBox(CWindowBase* owner, int32_t captionText)
{
    CServerWaitBox* box = g_pServerWaitBox;
    if (box == nullptr) {
        box = CreateServerWaitBox(owner);
        if (g_pWindowManager != nullptr)
            g_pWindowManager->OpenWindow(box, 1);
        else
            box->Open();
    }
    box->SetCaption(GetText(captionText));
}

void CloseIfOpen(CWindowBase* window)
{
    // Skips null windows and ones already closed, so no window is closed twice.
    if (window != nullptr && window->state != WINDOW_CLOSED)
        window->Close();
}

void MarkClientsDisconnecting()
{
    CAreaStore* store = GetAreaStore();
    if (store == nullptr)
        return;
    // Runs before the stop message is posted, under the slot table's lock, and touches only player
    // slots in use.
    store->clientSlots.Lock();
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        CClientSlot& slot = store->clientSlots.Player(i);
        if (slot.inUse != 0)
            slot.flagWord = 1;
    }
    store->clientSlots.Unlock();
}

} // namespace

int32_t CServerControlWindow::StartArea(int32_t slot, const char* text)
{
    const int32_t oldSlot = areaSlot;
    areaSlot = slot;
    RefreshEditorSlots(oldSlot, slot);
    // Cleared in full first, then at most kPasswordBytes - 1 bytes are copied, so the last byte
    // stays zero: a 16-character text keeps its first 11. A null text posts an empty password.
    std::memset(password, 0, sizeof password);
    if (text != nullptr)
        std::strncpy(password, text, sizeof password - 1);
    PostSetAreaPassword(password);
    ShowWaitBox(this, kTextStarting);
    // Set before UpdateMenuStates, so the menu shows Stop enabled and Open disabled; PostStartArea
    // follows the password post.
    areaRunning.store(1);
    UpdateMenuStates();
    PostStartArea(slot);
    closeAfterStop = 0;
    return 1;
}

void CServerControlWindow::RefreshEditorSlots(int32_t oldSlot, int32_t newSlot)
{
    // Without the editor's hook the slot change is not announced.
    if (GetServerControlHooks().refreshEditorSlots != nullptr)
        GetServerControlHooks().refreshEditorSlots(oldSlot, newSlot);
}

void CServerControlWindow::AskStop(int32_t question)
{
    const bool exit = question == QUESTION_EXIT;
    // With no area running there is nothing to stop: the exit question says only that it ends.
    const int32_t exitQuestion = areaRunning.load() != 0 ? kTextExitQuestion : kTextExitQuestionNoArea;
    // The question value travels as the box's user value and comes back to OnMessageBoxResult with
    // the answer.
    CMessageBox* box = ShowMessageBox(this, GetText(exit ? kTextExitTitle : kTextStopTitle),
                                      GetText(exit ? exitQuestion : kTextStopQuestion), question,
                                      MESSAGE_BOX_YES_NO);
    if (box != nullptr)
        box->FocusButton(3);
}

void CServerControlWindow::OnMessageBoxResult(uint8_t button, int32_t value)
{
    // Any button but the confirming one counts as a no; values outside the four questions are
    // ignored.
    if (button != kFirstButton)
        return;
    if (value == QUESTION_STOP || value == QUESTION_EXIT)
        AnswerFirstQuestion(value);
    else if (value == QUESTION_STOP_WITH_CLIENTS || value == QUESTION_EXIT_WITH_CLIENTS)
        AnswerSecondQuestion(value);
}

void CServerControlWindow::AnswerFirstQuestion(int32_t question)
{
    const bool exit = question == QUESTION_EXIT;
    // Connected clients turn the answer into a second question under the same title, carrying the
    // matching _WITH_CLIENTS value.
    if (CountClientsInUse() != 0) {
        CMessageBox* box = ShowMessageBox(this, GetText(exit ? kTextExitTitle : kTextStopTitle),
                                          GetText(kTextClientsConnected),
                                          exit ? QUESTION_EXIT_WITH_CLIENTS : QUESTION_STOP_WITH_CLIENTS,
                                          MESSAGE_BOX_YES_NO);
        if (box != nullptr)
            box->FocusButton(3);
        return;
    }
    // Example: Exit with no clients runs EndSessionAndClose, which sets closeAfterStop to 1, so
    // OnAreaStopped closes this window once the game reports the stop.
    if (exit)
        EndSessionAndClose();
    else
        EndSession();
    ShowStopWaitBox();
}

void CServerControlWindow::AnswerSecondQuestion(int32_t question)
{
    const bool exit = question == QUESTION_EXIT_WITH_CLIENTS;
    if (CountClientsInUse() == 0) {
        // The clients left while the question was open.
        if (exit)
            EndSessionAndClose();
        else
            EndSession();
        ShowStopWaitBox();
        return;
    }
    // A stop while the client wait task already runs changes nothing; an exit goes on and updates
    // closeAfterStop.
    if (!exit && ClientWaitRuns())
        return;
    if (GetServerControlHooks().clearMapSubject != nullptr)
        GetServerControlHooks().clearMapSubject();
    // No stop is posted on this path; closeAfterStop is kept for OnAreaStopped, since
    // EndSessionAfterClientWait leaves it alone.
    closeAfterStop = exit ? 1 : 0;
    MarkClientsDisconnecting();
    PostSendText(GetText(kTextStopMessage), kEveryClient);
    CreateClientWaitTask();
    ShowStopWaitBox();
}

void CServerControlWindow::ShowStopWaitBox()
{
    ShowWaitBox(this, kTextStopping);
}

void CServerControlWindow::CloseSessionWindows()
{
    const ServerControlHooks& hooks = GetServerControlHooks();
    // The Browser status window is reached only through its hook; without the hook there is
    // nothing to close.
    CloseIfOpen(hooks.browserStatusWindow != nullptr ? hooks.browserStatusWindow() : nullptr);
    CloseIfOpen(g_pAreaSlotListWindow);
    CloseIfOpen(g_pBroadcastDialog);
    // Answered in the same frame, so that it posts no retry of the login.
    if (g_pCountdownInfoWindow != nullptr)
        g_pCountdownInfoWindow->Dismiss();
}

void CServerControlWindow::EndSession()
{
    // Closes the session's windows before the slot is reset; EndSessionAndClose does these first
    // steps in the other order.
    CloseSessionWindows();
    const int32_t oldSlot = areaSlot;
    areaSlot = -1;
    RefreshEditorSlots(oldSlot, -1);
    const ServerControlHooks& hooks = GetServerControlHooks();
    if (hooks.clearMapSubject != nullptr)
        hooks.clearMapSubject();
    if (hooks.resetInfoPanel != nullptr)
        hooks.resetInfoPanel();
    // Zero, so the window stays open when the stop is reported; it differs from EndSessionAndClose
    // here and in resetting the info panel.
    closeAfterStop = 0;
    PostStopArea();
}

void CServerControlWindow::EndSessionAndClose()
{
    const int32_t oldSlot = areaSlot;
    areaSlot = -1;
    RefreshEditorSlots(oldSlot, -1);
    CloseSessionWindows();
    if (GetServerControlHooks().clearMapSubject != nullptr)
        GetServerControlHooks().clearMapSubject();
    closeAfterStop = 1;
    PostStopArea();
}

void CServerControlWindow::EndSessionAfterClientWait()
{
    // Only the slot, the editor slots and the info panel are reset before the stop is posted;
    // session windows, map subject and closeAfterStop are left as the earlier steps set them.
    const int32_t oldSlot = areaSlot;
    areaSlot = -1;
    RefreshEditorSlots(oldSlot, -1);
    if (GetServerControlHooks().resetInfoPanel != nullptr)
        GetServerControlHooks().resetInfoPanel();
    PostStopArea();
}

void CServerControlWindow::OnAreaStopped()
{
    // Cleared before UpdateMenuStates, so Open comes back enabled and Stop disabled.
    areaRunning.store(0);
    UpdateMenuStates();
    if (g_pServerWaitBox != nullptr)
        g_pServerWaitBox->Close();
    // Only a value of exactly 1 closes the window.
    if (closeAfterStop == 1)
        Close();
}

void CServerControlWindow::OnSuspendRequest()
{
    // The posts go out with pauses between them; plat::Sleep holds this thread for each pause.
    PostClearTradeSessions();
    PostRefreshViewerCommandState(3);
    plat::Sleep(100);
    PostPingClients();
    // The edit context menu is hidden only while it has a client.
    if (g_pEditContextMenu != nullptr && g_pEditContextMenu->client != nullptr)
        g_pEditContextMenu->Hide();
    plat::Sleep(200);
    // Ends the session with closeAfterStop set, so the window closes once the game reports the
    // stop.
    EndSessionAndClose();
    ShowStopWaitBox();
    CloseIfOpen(messageBoxChild);
    // The wait box just shown may be the dialog child; in that case it is left open.
    if (dialogChild != g_pServerWaitBox)
        CloseIfOpen(dialogChild);
    plat::Sleep(700);
}

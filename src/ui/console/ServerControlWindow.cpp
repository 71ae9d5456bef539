/*
 * Builds and runs the hosting console window: a menu bar of hosting commands, panels for area
 * status and log plus the optional info and map views, and the per-frame work that keeps the
 * menu's enabled states in step with the area, the clients and any game-status notices. Other
 * parts of the interface reach in through the ServerControlHooks copy kept here and through the
 * panel-post lambdas that InstallServerControlWindow registers, each of which looks up
 * g_pServerControlWindow at call time. Operator commands become posts to the game or child dialogs
 * opened through the window manager. The client count is read under the slot table's lock, while
 * the stop-notice check walks the render task list directly.
 */
#include "ui/console/ServerControlWindow.h"

#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "app/services/GameServices.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "game/flow/TaskIds.h"
#include "net/lobby/LobbyTasks.h"
#include "area/AreaStore.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/StatusNotice.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/AreaStatusPanel.h"
#include "ui/console/LogWindow.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/controls/Button.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

// Set by the constructor and cleared by the destructor only when it still names that window.
CServerControlWindow* g_pServerControlWindow = nullptr;

namespace {

enum : int32_t {
    kTextMenu = 74,
    kTextBrowserItem = 75,
    kTextOpenAreaItem = 76,
    kTextStopItem = 77,
    kTextExitItem = 78,
    kTextBroadcast = 79,
    kTextViewerReturn = 80,
    kTextCaption = 81,
};

// Filled by SetServerControlHooks; every entry starts null, and each user checks its entry before
// calling it.
ServerControlHooks g_hooks;

// Does nothing for a null dialog; without a window manager the dialog is opened directly.
void OpenDialogChild(CWindowBase* dialog)
{
    if (dialog == nullptr)
        return;
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(dialog, 1);
    else
        dialog->Open();
}

bool IsShown(const CWindowBase* window)
{
    // Any state other than WINDOW_SHOWN counts as not shown.
    return window != nullptr && window->state == WINDOW_SHOWN;
}

void SetEnabled(CControl* control, int32_t flag)
{
    // Any non-zero flag becomes 1; a null control is skipped.
    if (control != nullptr)
        control->enabled = static_cast<uint8_t>(flag != 0 ? 1 : 0);
}

} // namespace

void SetServerControlHooks(const ServerControlHooks& hooks)
{
    // Replaces every entry at once, so an installer passes the full set it wants kept.
    g_hooks = hooks;
}

const ServerControlHooks& GetServerControlHooks()
{
    return g_hooks;
}

bool StopNoticeRuns()
{
    // The task lives in the render list, which this thread runs: a walk needs no lock.
    if (g_pRenderTaskList == nullptr)
        return false;
    for (CTask* task = g_pRenderTaskList->Head(); task != nullptr; task = task->next)
        if (task->id == kTaskIdStopNotice && task->state != TASK_KILL)
            return true;
    return false;
}

bool ClientWaitRuns()
{
    // Reads only whether the global pointer is set.
    return g_pClientWaitTask != nullptr;
}

int32_t CountClientsInUse()
{
    CAreaStore* store = GetAreaStore();
    // No store means no clients, so the count is 0.
    if (store == nullptr)
        return 0;
    store->clientSlots.Lock();
    const int32_t used = store->clientSlots.CountUsed();
    store->clientSlots.Unlock();
    return used;
}

CServerControlWindow::CServerControlWindow()
{
    g_pServerControlWindow = this;
    // The running mark is static and outlives windows, so each new window starts it at 0.
    areaRunning.store(0);
    RegisterControlWindow(this);
}

CServerControlWindow::~CServerControlWindow()
{
    // The menu bar is deleted with the window, and the pointer is nulled after.
    delete menuBar;
    menuBar = nullptr;
    UnregisterControlWindow(this);
    if (g_pServerControlWindow == this)
        g_pServerControlWindow = nullptr;
}

CServerControlWindow* CreateServerControlWindow()
{
    auto* window = new CServerControlWindow();
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(window, 1);
    else
        window->Open();
    return window;
}

void CServerControlWindow::BuildMenu()
{
    CMenuBar* bar = CreateMenuBar(this);
    menuTitle = CreateMenuTitle(this, GetText(kTextMenu));
    broadcastTitle = CreateMenuTitle(this, GetText(kTextBroadcast));
    viewerReturnTitle = CreateMenuTitle(this, GetText(kTextViewerReturn));
    bar->AddTitle(menuTitle);
    bar->AddTitle(broadcastTitle);
    bar->AddTitle(viewerReturnTitle);
    // Both titles start disabled: UpdateBroadcastTitle enables broadcast once a valid player is
    // present, and the viewer-return title waits for the game's say.
    broadcastTitle->enabled = 0;
    viewerReturnTitle->enabled = 0;
    // Items in menu order: browser, open area, stop, exit; the browser item starts hidden, and
    // UpdateMenuStates decides which items show.
    popupMenu = CreatePopupMenu(menuTitle);
    browserItem = CreateMenuItem(popupMenu, GetText(kTextBrowserItem));
    popupMenu->AddItem(browserItem);
    browserItem->SetHidden(1);
    openAreaItem = CreateMenuItem(popupMenu, GetText(kTextOpenAreaItem));
    popupMenu->AddItem(openAreaItem);
    stopItem = CreateMenuItem(popupMenu, GetText(kTextStopItem));
    popupMenu->AddItem(stopItem);
    exitItem = CreateMenuItem(popupMenu, GetText(kTextExitItem));
    popupMenu->AddItem(exitItem);
}

void CServerControlWindow::Open()
{
    SetTitleIcon(1.0f / 512, 450.0f / 512, 14.0f / 512, 463.0f / 512);
    openingPhase = WindowFadeIn;
    runningPhase = RunningPhase;
    closingPhase = ClosingPhase;
    // Built only while menuBar is null, so reopening keeps the same menu.
    if (menuBar == nullptr)
        BuildMenu();
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    // The size first: only a move brings the rectangles up to date.
    SetSize(628, 564);
    MoveTo(0, 0);
    // The byte matches the float: 0.95 x 255 = 242.25, truncated to 242.
    backgroundAlpha = 0.95f;
    backgroundAlphaByte = 242;
    caption = GetText(kTextCaption);
    AddPanels();
    UpdateMenuStates();
}

void CServerControlWindow::AddPanels()
{
    // Each panel is owned by and added to this window before it is placed at its offset; null
    // panels, such as those from a missing hook, are skipped.
    auto add = [this](CWindowBase* panel, float px, float py) {
        if (panel == nullptr)
            return;
        panel->owner = this;
        panel->openDelay = 0;
        AddChild(panel);
        panel->PlaceInParent(this, px, py);
    };
    // Left column: status at the top, log 220 below; right column at x 300: info panel at the top,
    // area view 129 below.
    add(CreateAreaStatusPanel(this, 0), 0, 0);
    add(CreateLogWindow(this, 0), 0, 220);
    if (g_hooks.createInfoPanel != nullptr)
        add(g_hooks.createInfoPanel(this), 300, 0);
    if (g_hooks.createAreaViewContainer != nullptr)
        add(g_hooks.createAreaViewContainer(this), 300, 129);
}

// The menu.

void CServerControlWindow::UpdateMenuStates()
{
    // Without a server name only Browser and Exit show; enabled states are left as they were.
    if (GetSystemSettings().HasServerName() == 0) {
        openAreaItem->SetHidden(1);
        stopItem->SetHidden(1);
        browserItem->SetHidden(0);
        exitItem->SetHidden(0);
        return;
    }
    openAreaItem->SetHidden(0);
    stopItem->SetHidden(0);
    exitItem->SetHidden(0);
    browserItem->SetHidden(1);
    // In priority order: a running stop notice disables both commands, then a running area allows
    // only Stop, and otherwise only Open is allowed.
    if (StopNoticeRuns()) {
        SetEnabled(openAreaItem, 0);
        SetEnabled(stopItem, 0);
    } else if (areaRunning.load() != 0) {
        SetEnabled(openAreaItem, 0);
        SetEnabled(stopItem, 1);
    } else {
        SetEnabled(openAreaItem, 1);
        SetEnabled(stopItem, 0);
    }
    // A closed game-status notice is only hidden (it is shown again the next time), so what counts
    // is whether it shows.
    if (IsShown(g_pGameStatusNotice) || IsShown(g_pGameStateNotice) || g_pEditorWaitBox != nullptr)
        SetEnabled(openAreaItem, 0);
}

void CServerControlWindow::EnableSlotListCommand(int32_t flag)
{
    // Open is never enabled while an area runs or the stop notice lasts, whatever the caller asks.
    if (areaRunning.load() != 0 || StopNoticeRuns())
        flag = 0;
    SetEnabled(openAreaItem, flag);
    if (CAreaSlotListWindow* list = g_pAreaSlotListWindow) {
        list->UpdateButtons();
        // Comes after UpdateButtons, so the list's own rules cannot leave its open button enabled
        // when the command is off.
        if (flag == 0 && list->openButton != nullptr)
            list->openButton->enabled = 0;
    }
}

void CServerControlWindow::SetSecondTitleFlag(int32_t value)
{
    // Narrowed to a byte without normalising.
    viewerReturnTitle->enabled = static_cast<uint8_t>(value);
}

int32_t CServerControlWindow::GetSecondTitleFlag() const
{
    return viewerReturnTitle->enabled;
}

void CServerControlWindow::EnableViewerReturn(int32_t value)
{
    // -1 means no game-status notice holds the title; otherwise the value waits in
    // rememberedReturnFlag until OnGameStatusClosed.
    if (rememberedReturnFlag != -1)
        rememberedReturnFlag = value;
    else
        SetSecondTitleFlag(value);
}

void CServerControlWindow::UpdateBroadcastTitle()
{
    CAreaStore* store = GetAreaStore();
    if (store == nullptr)
        return;
    // Under the lock: the words are written by the players' tasks on the game thread.
    int32_t used = 0, running = 0;
    store->clientSlots.Lock();
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        const CClientSlot& slot = store->clientSlots.Player(i);
        if (slot.inUse == 0)
            continue;
        ++used;
        if (slot.valid != 0)
            ++running;
    }
    store->clientSlots.Unlock();
    CWindowBase* dialog = g_pBroadcastDialog;
    // With players present and no dialog, the title is enabled when at least one player is valid,
    // and otherwise left as it was. Example: 3 slots in use, 2 valid and no dialog gives enabled;
    // 3 in use and 0 valid leaves the title unchanged.
    if (used != 0 && dialog == nullptr) {
        if (running != 0)
            broadcastTitle->enabled = 1;
        return;
    }
    // Otherwise the title is disabled: an open dialog blocks a second one, and with no players
    // there is nothing to broadcast.
    broadcastTitle->enabled = 0;
    // The dialog is closed with the last player only when it is shown and in its running phase,
    // not while it opens or closes.
    if (used == 0 && dialog != nullptr && dialog->state == WINDOW_SHOWN && dialog->currentPhase == dialog->runningPhase)
        dialog->Close();
}

void CServerControlWindow::OnGameStatusShown()
{
    // Saved only on the first show, so a second notice does not save the 0 set below over the real
    // value.
    if (rememberedReturnFlag == -1)
        rememberedReturnFlag = GetSecondTitleFlag();
    SetSecondTitleFlag(0);
    UpdateMenuStates();
}

void CServerControlWindow::OnGameStatusClosed()
{
    // The saved word holds only while the viewer can still be called back from an area with players.
    IGameServices* game = g_pGameServices;
    const bool viewerCanReturn = game != nullptr && game->HasAreaMainTask() && game->HasViewer()
        && game->GetViewerSlotState() == 1 && CountClientsInUse() > 0;
    // Example: a saved 1 with the viewer still callable and two clients restores 1, while with no
    // clients the title gets 0. The mark then returns to -1.
    if (rememberedReturnFlag != -1)
        SetSecondTitleFlag(viewerCanReturn ? rememberedReturnFlag : 0);
    rememberedReturnFlag = -1;
    UpdateMenuStates();
}

void CServerControlWindow::OnControl(CControl* control)
{
    if (control == browserItem) {
        if (g_hooks.openBrowserStatusWindow != nullptr)
            g_hooks.openBrowserStatusWindow(this);
    } else if (control == openAreaItem) {
        OpenDialogChild(CreateAreaSlotListWindow(this));
    } else if (control == stopItem) {
        AskStop(QUESTION_STOP);
    } else if (control == exitItem) {
        AskStop(QUESTION_EXIT);
    } else if (control == broadcastTitle) {
        // One broadcast dialog at a time; the title is also disabled while a dialog exists.
        if (g_pBroadcastDialog == nullptr)
            OpenDialogChild(CreateBroadcastDialog(this));
    } else if (control == viewerReturnTitle) {
        // The viewer's "Connected" Info window would outlive its reason.
        if (g_pInfoWindow != nullptr && g_pInfoWindow->currentPhase != g_pInfoWindow->closingPhase)
            g_pInfoWindow->Close();
        // Posted after the info window is asked to close, unless that window is already in its
        // closing phase.
        PostViewerReturn();
    }
}

void CServerControlWindow::OnCloseBox()
{
    // The close box asks the exit question instead of closing.
    AskStop(QUESTION_EXIT);
}

void CServerControlWindow::OpenPlayerInfo(CClientSlot* slot)
{
    OpenDialogChild(CreatePlayerInfoDialog(this, slot));
}

// The frame.

void CServerControlWindow::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CServerControlWindow*>(window);
    // Closed children are deleted before the frame's other steps touch them.
    self->DeleteClosedChildren();
    if (self->menuBar != nullptr)
        self->menuBar->Draw();
    // Child mouse input is dispatched only while this window has the focus.
    if (self->focused != 0)
        self->DispatchChildMouse();
    self->RunChildPhases();
    self->UpdateCloseBox();
    // Runs each frame, so the broadcast title follows players joining and leaving.
    self->UpdateBroadcastTitle();
    self->Draw();
}

void CServerControlWindow::ClosingPhase(CWindowBase* window)
{
    // Children keep running while this window fades out.
    static_cast<CServerControlWindow*>(window)->RunChildPhasesWhileClosing();
    WindowFadeOut(window);
}

void CServerControlWindow::Close()
{
    CWindowBase::Close();
    // Set after the base Close; IsClosing reports it to callers of the control-window interface.
    closing = 1;
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::HIGHLIGHT_NONE);
    // Children are closed last, after the main menu's highlight is cleared.
    CloseChildren();
}

uint8_t CServerControlWindow::OnActivate(uint8_t active)
{
    // The base's result is dropped; this always reports 1.
    CPanelContainer::OnActivate(active);
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
    return 1;
}

void CServerControlWindow::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    // Without a batcher nothing is drawn, not even the children or the frame.
    if (batcher == nullptr)
        return;
    // Example: backgroundAlpha 0.95 at full alpha 1.0 gives 242.25, truncated to 242 (0xF2), so
    // the default colour 0xff555555 is drawn as 0xF2555555; alpha 0 gives a transparent quad.
    const uint32_t a = static_cast<uint32_t>(ui::Trunc(backgroundAlpha * alpha * 255.0f)) & 0xff;
    const uint32_t colour = (a << 24) | (backgroundColour & 0xffffff);
    batcher->Begin(100);
    // The quad reaches one pixel past the client area's right and bottom edges.
    batcher->AddGradientQuad(clientX, clientY, clientX + clientWidth + 1.0f, clientY + clientHeight + 1.0f, colour,
                             colour, colour, colour);
    batcher->End();
    // The children and then the frame with its menu are drawn over the background.
    DrawChildren();
    DrawFrameWithMenu();
}

// Installation.

void InstallServerControlWindow()
{
    MenuWindowHook hook;
    // Each lambda reads g_pServerControlWindow when called, so the hooks keep working as windows
    // are closed and made again.
    hook.instance = [] { return static_cast<CWindowBase*>(g_pServerControlWindow); };
    hook.create = [] { CreateServerControlWindow(); };
    SetMainMenuWindowHook(MENU_ICON_CONTROL, hook);
    PanelPostHooks posts;
    posts.gameStatusShown = [] {
        if (g_pServerControlWindow != nullptr)
            g_pServerControlWindow->OnGameStatusShown();
    };
    posts.gameStatusClosed = [] {
        if (g_pServerControlWindow != nullptr)
            g_pServerControlWindow->OnGameStatusClosed();
    };
    posts.editorWaitBoxClosed = [] {
        CServerControlWindow* window = g_pServerControlWindow;
        if (window == nullptr)
            return;
        window->UpdateMenuStates();
        // The viewer send disabled the slot list's command; with no area running it comes back.
        IGameServices* game = g_pGameServices;
        // Without game services the area counts as not running.
        if (game == nullptr || !game->IsAreaRunning())
            window->EnableSlotListCommand(1);
    };
    SetPanelPostHooks(posts);
}

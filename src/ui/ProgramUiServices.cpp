/*
 * Answers the core's interface calls for the operator program by passing each one to the session
 * store, a posting function or the window it concerns. Construction registers the object as
 * g_pUiServices and installs the server control window and the area view container. Destruction
 * empties the notice queue and unregisters the object. The wait boxes, status windows and Info
 * windows are reached only through their Post functions. The control window, info panel, area view
 * container and main menu calls first test the window's global pointer and do nothing while it is
 * null, so a call made before the window opens, or after it closes, is dropped. Two queries read
 * only atomic state, which the comments in them say may be done away from the window's thread.
 */
#include "ui/ProgramUiServices.h"

#include "app/LogText.h"
#include "area/SessionStatus.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/PanelPosts.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/window/WindowManager.h"

#include "ui/menus/EditContextMenu.h"

#include "ui/console/BrowserStatusWindow.h"
#include "ui/console/NoticeQueueDialog.h"
#include "ui/console/ScreenModeDialog.h"
#include "ui/ime/ImeAndDialogHooks.h"
#include "ui/EditorUiHooks.h"

#include "ui/console/AreaViewContainer.h"
#include "ui/console/InfoPanel.h"

CProgramUiServices::CProgramUiServices()
{
    g_pUiServices = this;
    // The global is set before these installs, so the object is already registered while they run.
    InstallServerControlWindow();
    InstallAreaViewContainer();
}

CProgramUiServices::~CProgramUiServices()
{
    // The notices wait for the whole run of the program these services belong to, no longer.
    ClearNoticeQueue();
    // A later instance may have registered itself since; only this object's own registration is
    // cleared, so that one stays in place.
    if (g_pUiServices == this)
        g_pUiServices = nullptr;
}

void CProgramUiServices::SetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage)
{
    // The session setters write straight to the session status store and need no window to exist.
    WriteSessionIds(kind, dungeon, floor, room, stage);
}

void CProgramUiServices::SetSessionName(const char* name)
{
    WriteSessionName(name);
}

void CProgramUiServices::SetSessionLevel(int32_t value)
{
    WriteSessionLevel(value);
}

void CProgramUiServices::SetSessionCounter(int32_t value)
{
    WriteSessionCounter(value);
}

void CProgramUiServices::SetSessionFlag(int32_t value)
{
    WriteSessionFlag(value);
}

bool CProgramUiServices::CreateWindowManagerTask()
{
    // The context menu and the input-method and dialog hooks are registered on every call, before
    // the task is made; success means only that the task pointer came back non-null.
    RegisterEditContextMenu();
    InstallImeAndDialogHooks();
    // Qualified so it reaches the free function; unqualified, the name would resolve to this
    // member and call it again.
    return ::CreateWindowManagerTask() != nullptr;
}

// The notices, wait boxes, Info windows and the log line.

void CProgramUiServices::AppendLogLine(const char* text)
{
    LogText(text);
}

void CProgramUiServices::ShowServerWaitBox(const char* caption)
{
    // Like the other show and close calls below, this hands the request to its Post function and
    // never touches a window here.
    ShowServerWaitBoxPost(caption);
}

void CProgramUiServices::CloseServerWaitBox()
{
    CloseServerWaitBoxPost();
}

void CProgramUiServices::CloseServerWaitBoxWithMessage(const char* text)
{
    CloseServerWaitBoxWithMessagePost(text);
}

void CProgramUiServices::CloseEditorWaitBox()
{
    CloseEditorWaitBoxPost();
}

void CProgramUiServices::ShowGameStatus(const char* text)
{
    ShowGameStatusPost(text);
}

void CProgramUiServices::CloseGameStatus()
{
    CloseGameStatusPost();
}

void CProgramUiServices::ShowPublishStatus(const char* text)
{
    ShowPublishStatusPost(text);
}

void CProgramUiServices::ClosePublishStatus()
{
    ClosePublishStatusPost();
}

void CProgramUiServices::ClosePublishStatusWithResult(const char* text)
{
    ClosePublishStatusWithResultPost(text);
}

void CProgramUiServices::ShowLobbyFailureInfo()
{
    ShowLobbyFailureInfoPost();
}

void CProgramUiServices::ShowViewerInfo()
{
    ShowViewerInfoPost();
}

void CProgramUiServices::CloseViewerInfo()
{
    CloseViewerInfoPost();
}

bool CProgramUiServices::IsViewerInfoPending()
{
    // Qualified for the same reason as above: the free function reads the Info window's atomic
    // pending flag.
    return ::IsViewerInfoPending();
}

bool CProgramUiServices::IsExitWindowOpen()
{
    // An open exit dialog is simply its global pointer being set; the busy notice below is tested
    // the same way.
    return g_pExitConfirmDialog != nullptr;
}

bool CProgramUiServices::IsBusyNoticeOpen()
{
    return g_pExitNotice != nullptr;
}

void CProgramUiServices::OpenExitWindow()
{
    // The exit window is opened by a request to the main menu screen, so nothing opens while there
    // is no main menu.
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->RequestExit();
}

void CProgramUiServices::OpenBusyNotice()
{
    // The busy notice is the main menu's refused-exit request, and it too needs the main menu to
    // exist.
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->RequestExitRefused();
}

void CProgramUiServices::BringBackExitWindow()
{
    // Only a window that exists is asked for: with none the close posts the exit request, which
    // decides what opens.
    if (g_pExitConfirmDialog != nullptr || g_pExitNotice != nullptr)
        AskForExitWindow();
}

bool CProgramUiServices::IsMainMenuOpen()
{
    return g_pMainMenuScreen != nullptr;
}

void CProgramUiServices::CreateMainMenuScreen()
{
    ::CreateMainMenuScreen();
}

// The server control window.

void CProgramUiServices::ControlWindowAreaStopped()
{
    // Nothing happens while the control window does not exist, as in each control window call
    // below.
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->OnAreaStopped();
}

void CProgramUiServices::EndAreaSession(int32_t closeAfter)
{
    if (g_pServerControlWindow == nullptr)
        return;
    // A closeAfter of 0 ends the session and leaves the window open; any other value, 1 for
    // example, takes EndSessionAndClose.
    if (closeAfter == 0)
        g_pServerControlWindow->EndSession();
    else
        g_pServerControlWindow->EndSessionAndClose();
}

void CProgramUiServices::SetControlMenuFlag(int32_t flag)
{
    // The flag is passed through unchanged as the switch for the viewer's return.
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->EnableViewerReturn(flag);
}

void CProgramUiServices::RefreshControlMenu()
{
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->UpdateMenuStates();
}

void CProgramUiServices::ClearControlRunningMark()
{
    // The game thread: only the atomic word, never the window.
    CServerControlWindow::areaRunning.store(0);
}

bool CProgramUiServices::ControlWindowExists()
{
    // Any thread: the registration is atomic, the window pointer is not.
    return GetControlWindow() != nullptr;
}

void CProgramUiServices::ControlWindowQuerySuspend()
{
    // The suspend request goes to the window only while the window exists.
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->OnSuspendRequest();
}

void CProgramUiServices::ControlWindowClientWaitOver()
{
    // The end of the client wait goes to the window only while the window exists.
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->EndSessionAfterClientWait();
}

// The input-method windows, the screen mode dialog and the notice queue.

void CProgramUiServices::ScreenModeFailed()
{
    ScreenModeDialogFailed();
}

void CProgramUiServices::ScreenModeApplied()
{
    ScreenModeDialogApplied();
}

void CProgramUiServices::PushNotice(const char* areaName, const char* line1, const char* line2)
{
    // A null second line picks the two-line queue entry, while a present one, even an empty
    // string, picks the three-argument form. The qualified name avoids calling this member again.
    if (line2 != nullptr)
        ::PushNotice(areaName, line1, line2);
    else
        PushNotice2(areaName, line1);
}

// The Browser status window.

void CProgramUiServices::SetBrowserStatus(int32_t status)
{
    // Posted, like the close below; only the existence check reads the window state directly.
    BrowserStatusPost(status);
}

void CProgramUiServices::CloseBrowserStatusWindow()
{
    CloseBrowserStatusPost();
}

bool CProgramUiServices::BrowserStatusWindowExists()
{
    return ::BrowserStatusWindowExists();
}

void CProgramUiServices::SetEditorCommandFlag(int32_t flag)
{
    // The hook is read afresh on each call, so editor hooks installed later take effect at once.
    // While none is installed, the flag is dropped.
    if (GetEditorUiHooks().setViewerReady != nullptr)
        GetEditorUiHooks().setViewerReady(flag);
}

// The info panel and the area view container.

void CProgramUiServices::InfoPanelShowTown(int32_t town)
{
    // Every info panel call is dropped while the panel does not exist.
    if (g_pInfoPanel != nullptr)
        g_pInfoPanel->ShowTown(town);
}

void CProgramUiServices::InfoPanelShowAreaName(const char* word1, const char* word2, const char* word3)
{
    if (g_pInfoPanel != nullptr)
        g_pInfoPanel->ShowAreaName(word1, word2, word3);
}

void CProgramUiServices::InfoPanelShowField(int32_t type, int32_t eventWorld, int32_t flagB)
{
    if (g_pInfoPanel != nullptr)
        g_pInfoPanel->ShowField(type, eventWorld, flagB);
}

void CProgramUiServices::InfoPanelShowDungeon(int32_t kind, int32_t floorCount, int32_t floorIndex, int32_t)
{
    // Only the first three values reach the panel; the fourth argument is not passed on.
    if (g_pInfoPanel != nullptr)
        g_pInfoPanel->ShowDungeon(kind, floorCount, floorIndex);
}

void CProgramUiServices::InfoPanelSetMode(int32_t total)
{
    if (g_pInfoPanel != nullptr)
        g_pInfoPanel->SetTotal(total);
}

void CProgramUiServices::ShowAreaMap()
{
    // The area map calls reach the container only while it exists.
    if (g_pAreaViewContainer != nullptr)
        g_pAreaViewContainer->ShowAreaMap();
}

void CProgramUiServices::SetAreaMapSubject(const void* object)
{
    if (g_pAreaViewContainer != nullptr)
        g_pAreaViewContainer->SetSubject(object);
}

bool CProgramUiServices::IsAreaMapSubjectSet()
{
    // This reads the container's atomic static subject, not the window pointer, so it can answer
    // even while the container does not exist.
    return CAreaViewContainer::subject.load() != nullptr;
}

#pragma once
// What the application core asks of the operator interface. The call queues' handlers run on the
// rendering thread and reach the windows only through this interface; the operator interface
// installs its implementation in g_pUiServices once its window manager exists. Without it (the
// headless host) every handler that addresses a window finds none and does nothing.
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <thread>

// An opaque window of the operator interface, handed back to it untouched (message box owners).
class CWindowBase;

class IUiServices {
public:
    virtual ~IUiServices() = default;

    // Frame queue: the info panel and the log window.
    virtual void InfoPanelShowTown(int32_t town) = 0;
    virtual void InfoPanelShowAreaName(const char* word1, const char* word2, const char* word3) = 0;
    virtual void InfoPanelShowField(int32_t a, int32_t b, int32_t c) = 0;
    virtual void InfoPanelShowDungeon(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void InfoPanelSetMode(int32_t mode) = 0;
    virtual void AppendLogLine(const char* text) = 0;

    // UI queue: boxes and notices.
    virtual void ShowMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t buttons) = 0;
    virtual void ShowServerWaitBox(const char* caption) = 0;
    virtual void CloseServerWaitBox() = 0;
    virtual void CloseServerWaitBoxWithMessage(const char* text) = 0;
    virtual void CloseEditorWaitBox() = 0;
    virtual void ShowGameStatus(const char* text) = 0;
    virtual void CloseGameStatus() = 0;
    virtual void ShowPublishStatus(const char* text) = 0;
    virtual void ClosePublishStatus() = 0;
    // The text is the call record's: keep a copy.
    virtual void ClosePublishStatusWithResult(const char* text) = 0;
    virtual void SetBrowserStatus(int32_t status) = 0;
    virtual void CloseBrowserStatusWindow() = 0;

    // UI queue: the server control window, the map container and the area status.
    virtual void ControlWindowAreaStopped() = 0;
    virtual void EndAreaSession(int32_t closeAfter) = 0;
    virtual void ShowAreaMap() = 0;
    virtual void SetAreaMapSubject(const void* object) = 0;
    virtual void SetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage) = 0;
    virtual void SetSessionName(const char* name) = 0;
    virtual void SetSessionLevel(int32_t value) = 0;
    virtual void SetSessionCounter(int32_t value) = 0;
    virtual void SetSessionFlag(int32_t value) = 0;
    virtual void SetControlMenuFlag(int32_t flag) = 0;
    virtual void SetEditorCommandFlag(int32_t flag) = 0;
    virtual void RefreshControlMenu() = 0;
    virtual void ShowLobbyFailureInfo() = 0;
    // Clears the control window's running mark (the area-stop handler, on the game thread).
    virtual void ClearControlRunningMark() = 0;
    virtual bool ControlWindowExists() = 0;
    // The Browser status window is open (clients are then admitted without a server name).
    virtual bool BrowserStatusWindowExists() = 0;

    // Exit handling of the main menu screen.
    virtual bool IsExitWindowOpen() = 0;
    virtual bool IsBusyNoticeOpen() = 0;
    virtual void OpenExitWindow() = 0;
    virtual void OpenBusyNotice() = 0;
    // The frame window is closed while an exit window (the confirmation or the notice) exists: the
    // close asks for it again as Escape does, so it comes back on top with the focus; it opens and
    // answers nothing, and does nothing while one of the editor's save questions stands.
    virtual void BringBackExitWindow() = 0;

    // Makes the window manager task (render list, id 10027, order 10028) and its overlay windows;
    // called once by the start-up.
    virtual bool CreateWindowManagerTask() = 0;

    // The screen-mode window's notes after a display-mode request.
    virtual void ScreenModeFailed() = 0;
    virtual void ScreenModeApplied() = 0;

    // The frame window's close handling: before the main menu screen exists a close quits.
    virtual bool IsMainMenuOpen() = 0;
    // The control window's answer to a suspend query (only when the control window exists).
    virtual void ControlWindowQuerySuspend() = 0;
    // The control window's client wait is over (the clients left or the wait timed out).
    virtual void ControlWindowClientWaitOver() = 0;

    // Opens the main menu screen as the root window; the boot screen calls it once every start-up
    // check passed. Without an interface nothing opens.
    virtual void CreateMainMenuScreen() = 0;

    // The notice queue: a three-line notice (area name and two lines), or its two-line form when
    // line2 is null. Without a notice queue nothing is shown.
    virtual void PushNotice(const char* areaName, const char* line1, const char* line2) = 0;

    // The viewer client's "Connected with the Browser" Info window: opened and closed on the
    // interface thread through the interface queue; pending (open and not yet acknowledged) is
    // read by the posts of any thread.
    virtual void ShowViewerInfo() = 0;
    virtual void CloseViewerInfo() = 0;
    virtual bool IsViewerInfoPending() = 0;

    // The map container's subject as the game's area change polls it (any thread): false while it
    // is cleared (the place may be rebuilt), true once a new subject is set (the map is ready).
    virtual bool IsAreaMapSubjectSet() = 0;
};

// Installed before the game thread starts and removed after it ended; read from every thread.
inline IUiServices* g_pUiServices = nullptr;

// The window manager's interface lock. The game thread's handlers that change area data the editor
// shows take it around their work; the manager holds it for its whole frame step while the editor's
// area select panel exists. It lives beside the interface services because the game cannot link the
// interface. Only the thread that holds it can leave it, and a second unlock by the holder is harmless.
class CInterfaceLock {
public:
    void Lock();
    void Unlock();
    // 1 while some thread holds the lock.
    int32_t IsHeld() const { return m_held.load(std::memory_order_acquire); }
    // Threads inside Lock() that have not got the lock yet (any thread; for tests): whatever such a
    // thread holds, it holds while it waits.
    int32_t Waiting() const { return m_waiting.load(std::memory_order_acquire); }

private:
    plat::RecursiveLock m_lock;
    std::atomic<int32_t> m_held { 0 };
    std::atomic<int32_t> m_waiting { 0 };
    std::atomic<std::thread::id> m_owner {};
    int32_t m_depth = 0;
};

CInterfaceLock& GetInterfaceLock();

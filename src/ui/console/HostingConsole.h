#pragma once
// The headless host's stand-in for the server control window. It answers that the window is open
// (so clients are admitted as under the operator's window), prints captions, notices, messages and
// log lines to standard output in UTF-8 (each once: the wait box and the publication status show only
// what the lobby login logs, so they print nothing), and plays the window's part in the session: an ended
// session stops the area; a stop request warns the clients, waits up to 5000 ms for them to leave
// and then stops; a lobby failure schedules one retry of the login 300-599 s later instead of the
// countdown window. It runs on the host's thread, which drains the interface queues.
#include "app/HeadlessHost.h"

#include <atomic>
#include <cstdint>
#include <string>

class CHostingConsole final : public IHostingConsole {
public:
    static constexpr uint32_t kClientWaitMs = 5000;
    static constexpr int32_t kRetryBaseSeconds = 300;
    static constexpr int32_t kRetrySpreadSeconds = 300;

    CHostingConsole() = default;
    CHostingConsole(const CHostingConsole&) = delete;
    CHostingConsole& operator=(const CHostingConsole&) = delete;

    // The host.
    void Step() override;
    void BeginStop() override;
    bool SessionOver() const override { return m_failed.load() || m_stopped.load(); }
    bool SessionFailed() const override { return m_failed.load(); }

    // The client wait runs / a login retry is due at RetryDueTime (tests).
    bool ClientWaitRuns() const { return m_waiting; }
    bool RetryPending() const { return m_retryPending; }
    uint32_t RetryDelayMs() const { return m_retryDelayMs; }

    void InfoPanelShowTown(int32_t) override { }
    void InfoPanelShowAreaName(const char*, const char*, const char*) override { }
    void InfoPanelShowField(int32_t, int32_t, int32_t) override { }
    void InfoPanelShowDungeon(int32_t, int32_t, int32_t, int32_t) override { }
    void InfoPanelSetMode(int32_t) override { }
    void AppendLogLine(const char* text) override { PrintOnce(kFromLog, "", text); }
    void ShowMessageBox(CWindowBase*, const char* title, const char* text, uint8_t) override;
    // The lobby login logs every progress text it shows: printed again it would come twice.
    void ShowServerWaitBox(const char*) override { }
    void CloseServerWaitBox() override { }
    void CloseServerWaitBoxWithMessage(const char* text) override { Print("", text); }
    void CloseEditorWaitBox() override { }
    void ShowGameStatus(const char* text) override { PrintOnce(kFromStatus, "status: ", text); }
    void CloseGameStatus() override { }
    void ShowPublishStatus(const char*) override { }
    void ClosePublishStatus() override { }
    void ClosePublishStatusWithResult(const char* text) override { Print("lobby: ", text); }
    void SetBrowserStatus(int32_t) override { }
    void CloseBrowserStatusWindow() override { }
    void ControlWindowAreaStopped() override;
    void EndAreaSession(int32_t closeAfter) override;
    void ShowAreaMap() override { }
    // No map is drawn, but the area change's waits see the subject as under the operator's window.
    void SetAreaMapSubject(const void* object) override { m_mapSubject.store(object); }
    bool IsAreaMapSubjectSet() override { return m_mapSubject.load() != nullptr; }
    void SetSessionIds(int32_t, int32_t, int32_t, int32_t, int32_t) override { }
    void SetSessionName(const char*) override { }
    void SetSessionLevel(int32_t) override { }
    void SetSessionCounter(int32_t) override { }
    void SetSessionFlag(int32_t) override { }
    void SetControlMenuFlag(int32_t) override { }
    void SetEditorCommandFlag(int32_t) override { }
    void RefreshControlMenu() override { }
    void ShowLobbyFailureInfo() override;
    void ClearControlRunningMark() override { }
    bool ControlWindowExists() override { return true; }
    void ControlWindowClientWaitOver() override { }
    bool IsExitWindowOpen() override { return false; }
    bool IsBusyNoticeOpen() override { return false; }
    void OpenExitWindow() override { }
    void OpenBusyNotice() override { }
    // The headless host has no exit windows to bring back (and no frame window whose close would
    // ask for them).
    void BringBackExitWindow() override { }
    bool CreateWindowManagerTask() override { return true; }
    void ScreenModeFailed() override { }
    void ScreenModeApplied() override { }
    // No Browser status window: a client is admitted as under a window without one.
    bool BrowserStatusWindowExists() override { return false; }
    // The host has no frame window, so nothing asks it about closing or suspending, and it shows no
    // main menu.
    bool IsMainMenuOpen() override { return false; }
    void ControlWindowQuerySuspend() override { }
    void CreateMainMenuScreen() override { }
    // Notices go to standard output; nobody acknowledges them.
    void PushNotice(const char* areaName, const char* line1, const char* line2) override;
    // The viewer's arrival is already in the log (text 553, when it is let in); the operator
    // program's notice window for it has nothing to add here.
    void ShowViewerInfo() override { }
    void CloseViewerInfo() override { }
    bool IsViewerInfoPending() override { return false; }

private:
    enum LineSource { kFromOther, kFromLog, kFromStatus };
    // One line of code page 932 text, printed in UTF-8.
    void Print(const char* prefix, const char* cp932);
    // A status the game also logs (a player entering) comes once: a line equal to the one printed
    // just before it from the other source is left out, whichever queue brought it first.
    void PrintOnce(LineSource source, const char* prefix, const char* cp932);
    void StopArea();

    std::atomic<const void*> m_mapSubject { nullptr };
    LineSource m_lastSource = kFromOther;
    std::string m_lastText;
    std::atomic<bool> m_failed { false };
    std::atomic<bool> m_stopped { false };
    bool m_stopRequested = false;
    bool m_stopPosted = false;
    bool m_waiting = false;
    uint32_t m_waitStart = 0;
    bool m_retryPending = false;
    uint32_t m_retryStart = 0;
    uint32_t m_retryDelayMs = 0;
};

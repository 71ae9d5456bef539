#pragma once
// The headless host's stand-in for the server control window: it answers that the window is open
// (so that clients are admitted as under the operator's window), prints the log lines, message
// boxes, wait-box and status texts to standard output in UTF-8, and turns an ended area session
// into the stop of the area. Everything else a window would show is dropped.
#include <atomic>
#include <string>

#include "app/services/UiServices.h"

class CHeadlessControlWindow final : public IUiServices {
public:
    CHeadlessControlWindow();
    ~CHeadlessControlWindow() override;
    CHeadlessControlWindow(const CHeadlessControlWindow&) = delete;
    CHeadlessControlWindow& operator=(const CHeadlessControlWindow&) = delete;

    // The area session ended (a failure of the area or of the lobby): the host stops and fails.
    bool SessionEnded() const { return m_ended.load(); }

    void InfoPanelShowTown(int32_t) override { }
    void InfoPanelShowAreaName(const char*, const char*, const char*) override { }
    void InfoPanelShowField(int32_t, int32_t, int32_t) override { }
    void InfoPanelShowDungeon(int32_t, int32_t, int32_t, int32_t) override { }
    void InfoPanelSetMode(int32_t) override { }
    void AppendLogLine(const char* text) override { Print("", text); }
    void ShowMessageBox(CWindowBase*, const char* title, const char* text, uint8_t) override;
    void ShowServerWaitBox(const char* caption) override { Print("wait: ", caption); }
    void CloseServerWaitBox() override { }
    void CloseServerWaitBoxWithMessage(const char* text) override { Print("", text); }
    void CloseEditorWaitBox() override { }
    void ShowGameStatus(const char* text) override { Print("status: ", text); }
    void CloseGameStatus() override { }
    void ShowPublishStatus(const char* text) override { Print("lobby: ", text); }
    void ClosePublishStatus() override { }
    void ClosePublishStatusWithResult(const char*) override { }
    void SetBrowserStatus(int32_t) override { }
    void CloseBrowserStatusWindow() override { }
    void ControlWindowAreaStopped() override { }
    void EndAreaSession(int32_t closeAfter) override;
    void ShowAreaMap() override { }
    void SetAreaMapSubject(const void*) override { }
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
    bool IsExitWindowOpen() override { return false; }
    bool IsBusyNoticeOpen() override { return false; }
    void OpenExitWindow() override { }
    void OpenBusyNotice() override { }
    bool CreateWindowManagerTask() override { return true; }
    void ScreenModeFailed() override { }
    void ScreenModeApplied() override { }

private:
    // One line of code page 932 text, printed in UTF-8.
    static void Print(const char* prefix, const char* cp932);

    std::atomic<bool> m_ended { false };
};

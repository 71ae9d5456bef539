/*
 * Test doubles of the interface seam start from these answers. Every show, close and set call does
 * nothing. Every query about whether a window exists or is open answers false.
 */
#pragma once
// The defaults of the interface seam for test doubles: no window answers and nothing is shown.
#include "app/services/UiServices.h"

class UiServicesBase : public IUiServices {
public:
    void InfoPanelShowTown(int32_t) override { }
    void InfoPanelShowAreaName(const char*, const char*, const char*) override { }
    void InfoPanelShowField(int32_t, int32_t, int32_t) override { }
    void InfoPanelShowDungeon(int32_t, int32_t, int32_t, int32_t) override { }
    void InfoPanelSetMode(int32_t) override { }
    void AppendLogLine(const char*) override { }
    // The message box is neither shown nor waited on, so code that raises one goes straight on.
    void ShowMessageBox(CWindowBase*, const char*, const char*, uint8_t) override { }
    void ShowServerWaitBox(const char*) override { }
    void CloseServerWaitBox() override { }
    void CloseServerWaitBoxWithMessage(const char*) override { }
    void CloseEditorWaitBox() override { }
    void ShowGameStatus(const char*) override { }
    void CloseGameStatus() override { }
    void ShowPublishStatus(const char*) override { }
    void ClosePublishStatus() override { }
    void ClosePublishStatusWithResult(const char*) override { }
    void SetBrowserStatus(int32_t) override { }
    void CloseBrowserStatusWindow() override { }
    void ControlWindowAreaStopped() override { }
    void EndAreaSession(int32_t) override { }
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
    void ShowLobbyFailureInfo() override { }
    void ClearControlRunningMark() override { }
    // With no control window and no browser status window, callers skip their window updates.
    bool ControlWindowExists() override { return false; }
    bool BrowserStatusWindowExists() override { return false; }
    // The exit window and busy notice count as closed even after their open calls, because those
    // calls do nothing.
    bool IsExitWindowOpen() override { return false; }
    bool IsBusyNoticeOpen() override { return false; }
    void OpenExitWindow() override { }
    void OpenBusyNotice() override { }
    void BringBackExitWindow() override { }
    // False reports that the window manager task was not created.
    bool CreateWindowManagerTask() override { return false; }
    void ScreenModeFailed() override { }
    void ScreenModeApplied() override { }
    // The main menu counts as closed, and no screen is made by CreateMainMenuScreen.
    bool IsMainMenuOpen() override { return false; }
    void ControlWindowQuerySuspend() override { }
    void ControlWindowClientWaitOver() override { }
    void CreateMainMenuScreen() override { }
    void PushNotice(const char*, const char*, const char*) override { }
    void ShowViewerInfo() override { }
    void CloseViewerInfo() override { }
    // No viewer information waits to be shown, and no map subject is set, since SetAreaMapSubject
    // stores nothing.
    bool IsViewerInfoPending() override { return false; }
    bool IsAreaMapSubjectSet() override { return false; }
};

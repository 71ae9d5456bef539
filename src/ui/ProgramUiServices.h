#pragma once
// The operator interface's answer to the core: the window manager's creation and the session
// setters. The windows the other calls address come with their own parts of the interface; until
// then each call does what happens while its window does not exist, which is mostly nothing.
#include "app/services/UiServices.h"

class CProgramUiServices : public IUiServices {
public:
    CProgramUiServices();
    ~CProgramUiServices() override;
    CProgramUiServices(const CProgramUiServices&) = delete;
    CProgramUiServices& operator=(const CProgramUiServices&) = delete;

    // The info panel while it exists.
    void InfoPanelShowTown(int32_t town) override;
    void InfoPanelShowAreaName(const char* word1, const char* word2, const char* word3) override;
    void InfoPanelShowField(int32_t type, int32_t eventWorld, int32_t flagB) override;
    void InfoPanelShowDungeon(int32_t kind, int32_t floorCount, int32_t floorIndex, int32_t) override;
    void InfoPanelSetMode(int32_t total) override;
    // To the log window while it exists, else to standard output.
    void AppendLogLine(const char* text) override;

    // Over a window that is still alive; otherwise the text goes to the log.
    void ShowMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t kind) override;
    void ShowServerWaitBox(const char* caption) override;
    void CloseServerWaitBox() override;
    void CloseServerWaitBoxWithMessage(const char* text) override;
    void CloseEditorWaitBox() override;
    void ShowGameStatus(const char* text) override;
    void CloseGameStatus() override;
    void ShowPublishStatus(const char* text) override;
    void ClosePublishStatus() override;
    void ClosePublishStatusWithResult(const char* text) override;
    void SetBrowserStatus(int32_t status) override;
    void CloseBrowserStatusWindow() override;
    bool BrowserStatusWindowExists() override;

    // The server control window's calls; nothing while it does not exist.
    void ControlWindowAreaStopped() override;
    void EndAreaSession(int32_t closeAfter) override;
    // The area view container while it exists.
    void ShowAreaMap() override;
    void SetAreaMapSubject(const void* object) override;
    bool IsAreaMapSubjectSet() override;
    void SetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage) override;
    void SetSessionName(const char* name) override;
    void SetSessionLevel(int32_t value) override;
    void SetSessionCounter(int32_t value) override;
    void SetSessionFlag(int32_t value) override;
    void SetControlMenuFlag(int32_t flag) override;
    void SetEditorCommandFlag(int32_t flag) override;
    void RefreshControlMenu() override;
    void ShowLobbyFailureInfo() override;
    void ClearControlRunningMark() override;
    bool ControlWindowExists() override;
    void ControlWindowQuerySuspend() override;
    void ControlWindowClientWaitOver() override;

    bool IsExitWindowOpen() override;
    bool IsBusyNoticeOpen() override;
    void OpenExitWindow() override;
    void OpenBusyNotice() override;
    void BringBackExitWindow() override;

    bool CreateWindowManagerTask() override;

    // The screen-mode dialog takes these notes; without it they go nowhere.
    void ScreenModeFailed() override;
    void ScreenModeApplied() override;
    // Into the notice queue the main menu shows after its intro.
    void PushNotice(const char* areaName, const char* line1, const char* line2) override;

    // The viewer client's Info window.
    void ShowViewerInfo() override;
    void CloseViewerInfo() override;
    bool IsViewerInfoPending() override;
    // The main menu screen and its exit windows.
    bool IsMainMenuOpen() override;
    void CreateMainMenuScreen() override;
};

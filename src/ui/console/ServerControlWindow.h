#pragma once
// The operator's console for hosting: the one window from which an area is opened to the clients,
// watched and stopped. It holds the status, log, info and map panels, carries the menu bar of the
// hosting commands and turns the operator's answers into posts to the game thread; the game's
// answers come back through the interface queue. Interface thread only, except the running mark,
// which the game thread's stop handler clears.
#include "ui/console/ControlWindowCalls.h"
#include "ui/window/PanelContainer.h"

#include <atomic>
#include <cstdint>

class CMenuBar;
class CMenuItem;
class CMenuTitle;
class CPopupMenu;

// The windows and panels of other parts of the interface and of the editor that the console makes
// or addresses; each installs its entry. A missing entry stands for a window that does not exist.
struct ServerControlHooks {
    // Panels made at Open (the owner adds them).
    CWindowBase* (*createInfoPanel)(CWindowBase* owner) = nullptr;
    CWindowBase* (*createAreaViewContainer)(CWindowBase* owner) = nullptr;
    // The Browser status window: made as a dialog child and opened with the focus; its instance.
    void (*openBrowserStatusWindow)(CWindowBase* owner) = nullptr;
    CWindowBase* (*browserStatusWindow)() = nullptr;
    // The editor's save and load dialogs re-read the two slots.
    void (*refreshEditorSlots)(int32_t oldSlot, int32_t newSlot) = nullptr;
    // The info panel hides all its label groups; the area view container forgets its map subject.
    void (*resetInfoPanel)() = nullptr;
    void (*clearMapSubject)() = nullptr;
};
void SetServerControlHooks(const ServerControlHooks& hooks);
const ServerControlHooks& GetServerControlHooks();

class CServerControlWindow : public CPanelContainer, public IControlWindowCalls {
public:
    // The user values of the stop and exit questions.
    enum Question : int32_t {
        QUESTION_STOP = 0,
        QUESTION_EXIT = 1,
        QUESTION_STOP_WITH_CLIENTS = 2,
        QUESTION_EXIT_WITH_CLIENTS = 3,
    };
    static constexpr size_t kPasswordBytes = 12;

    CServerControlWindow();
    ~CServerControlWindow() override;

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    uint8_t OnActivate(uint8_t active) override;
    void OnCloseBox() override;
    void Close() override;
    void Open() override;
    void ReleaseControls() override { }
    void Draw() override;
    bool IsClosing() const override { return closing != 0; }

    int32_t StartArea(int32_t slot, const char* password) override;
    void OnAreaStopped();
    void EndSession();
    void EndSessionAndClose();
    void EndSessionAfterClientWait();
    void OpenPlayerInfo(CClientSlot* slot) override;
    void UpdateMenuStates();
    void EnableSlotListCommand(int32_t flag);
    void SetSecondTitleFlag(int32_t value);
    int32_t GetSecondTitleFlag() const;
    // The game's say on whether the viewer can be called back: the title takes it, or the saved
    // word does while a game-status notice hides the title.
    void EnableViewerReturn(int32_t value);
    void UpdateBroadcastTitle();
    void OnSuspendRequest();
    // The interface-queue handlers around a game-status notice: the viewer-return title is saved
    // and disabled while the notice shows, and restored when it closes.
    void OnGameStatusShown();
    void OnGameStatusClosed();

    int32_t areaSlot = -1;
    char password[kPasswordBytes] = {};
    int32_t rememberedReturnFlag = -1;
    // Cleared by the game thread's stop handler as well, which must not reach through a window
    // pointer the interface thread may be deleting: the word outlives the window (reset when one
    // is made).
    static inline std::atomic<int32_t> areaRunning { 0 };
    int32_t closeAfterStop = 0;
    int32_t closing = 0;
    uint32_t backgroundColour = 0xff555555;
    CMenuTitle* menuTitle = nullptr;
    CPopupMenu* popupMenu = nullptr;
    CMenuItem* openAreaItem = nullptr;
    CMenuItem* browserItem = nullptr;
    CMenuItem* stopItem = nullptr;
    CMenuItem* exitItem = nullptr;
    CMenuTitle* broadcastTitle = nullptr;
    CMenuTitle* viewerReturnTitle = nullptr;

private:
    void BuildMenu();
    void AddPanels();
    void AskStop(int32_t question);
    void AnswerFirstQuestion(int32_t question);
    void AnswerSecondQuestion(int32_t question);
    void ShowStopWaitBox();
    void RefreshEditorSlots(int32_t oldSlot, int32_t newSlot);
    void CloseSessionWindows();
    static void RunningPhase(CWindowBase* window);
    static void ClosingPhase(CWindowBase* window);
};

extern CServerControlWindow* g_pServerControlWindow;

CServerControlWindow* CreateServerControlWindow();
// Main menu icon 0 and the posts' hooks.
void InstallServerControlWindow();

// The stop notice task runs (a few seconds after an area stopped).
bool StopNoticeRuns();
// The client wait task runs.
bool ClientWaitRuns();
// Player slots in use, under the slot table's lock.
int32_t CountClientsInUse();

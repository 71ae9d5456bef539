#pragma once
// The containers the interface-queue posts open their notices, wait boxes and Info windows in. The
// server control window registers itself while it exists, and so does the area editor window;
// each clears its registration when it goes.
class CPanelContainer;

void RegisterControlWindow(CPanelContainer* window);
void UnregisterControlWindow(CPanelContainer* window);
CPanelContainer* GetControlWindow();

void RegisterEditorWindow(CPanelContainer* window);
void UnregisterEditorWindow(CPanelContainer* window);
CPanelContainer* GetEditorWindow();

// What the posts change beside the panels: the windows' menus and remembered selections. The
// console and the editor install theirs; without them only the panels change.
struct PanelPostHooks {
    // After the game-status notices were shown, and after they were hidden.
    void (*gameStatusShown)() = nullptr;
    void (*gameStatusClosed)() = nullptr;
    // After the editor's wait box was closed (the control window's menu states).
    void (*editorWaitBoxClosed)() = nullptr;
};
void SetPanelPostHooks(const PanelPostHooks& hooks);
const PanelPostHooks& GetPanelPostHooks();

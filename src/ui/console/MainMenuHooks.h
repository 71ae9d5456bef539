#pragma once
// The windows the main menu opens or lets render come from later parts of the interface and from
// the editor, which this library cannot see: each installs its hook here. A missing hook stands
// for a window that does not exist (its icon shows the hover look and a press does nothing).
#include <cstdint>

class CWindowBase;

// A window of which at most one exists: its instance (null while there is none) and its maker.
struct MenuWindowHook {
    CWindowBase* (*instance)() = nullptr;
    void (*create)() = nullptr;
};

enum MenuIcon : int32_t {
    MENU_ICON_CONTROL = 0,     // the server control window
    MENU_ICON_EDITOR = 1,      // the area editor window
    MENU_ICON_SCREEN_MODE = 2, // the screen mode dialog
    MENU_ICON_WINDOW_COUNT = 3,
};
void SetMainMenuWindowHook(int32_t icon, const MenuWindowHook& hook);
// The window of the icon, or null.
CWindowBase* MainMenuIconWindow(int32_t icon);
// Makes the icon's window; false without a maker.
bool CreateMainMenuIconWindow(int32_t icon);

// The views that draw into off-screen textures, in the order they render each frame.
enum OffscreenView : int32_t {
    OFFSCREEN_TOWN_MAP = 0,
    OFFSCREEN_AREA_MAP = 1,
    OFFSCREEN_AREA_PREVIEW = 2,
    OFFSCREEN_PLACEMENT_PALETTE = 3,
    OFFSCREEN_DUNGEON_MAP = 4,
    OFFSCREEN_VIEW_COUNT = 5,
};
// The hook renders its view when the view's window exists and asked for a redraw, and clears the
// request.
void SetOffscreenViewHook(int32_t view, void (*render)());
// Every installed view in order; the main menu runs it before any window draws.
void RenderOffscreenViews();

struct MainMenuIntroHooks {
    // The end of the reveal opens the input method's mode window.
    void (*createImeModeWindow)() = nullptr;
    // The end of the intro opens the notice queue dialog when notices are queued: true when it
    // opened (the buttons then wait for it).
    bool (*openNoticeQueueDialog)() = nullptr;
};
void SetMainMenuIntroHooks(const MainMenuIntroHooks& hooks);
const MainMenuIntroHooks& GetMainMenuIntroHooks();

// Removes every hook (tests).
void ClearMainMenuHooks();

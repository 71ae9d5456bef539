#pragma once
// The one object that turns the windows into a picture and routes the mouse to them: a task of the
// render list that keeps the stack of open windows, decides which window the mouse is over, raises
// and focuses a clicked window with its owners and modal children, sends the mouse buttons to the
// focused window, deletes closed windows and lets every shown window run its phase, which draws it.
// Three overlay windows (the input method's composition and candidate windows and the edit menu)
// lie above the stack.
#include "app/Task.h"
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CWindowBase;

// Who makes the overlay windows; later parts of the interface register theirs before the manager is
// made. An empty slot makes no window.
struct OverlayWindowMakers {
    CWindowBase* (*composition)() = nullptr;
    CWindowBase* (*candidate)() = nullptr;
    CWindowBase* (*editMenu)() = nullptr;
    // The edit menu's hover-and-click step, run before its hit test (it may hide the menu).
    void (*editMenuStep)(CWindowBase* menu) = nullptr;
};
void RegisterOverlayWindowMakers(const OverlayWindowMakers& makers);
// What is registered now (a part of the interface changes its own slot and keeps the others).
const OverlayWindowMakers& GetOverlayWindowMakers();

class CWindowManager : public CTask {
public:
    static constexpr uint16_t kTaskId = 10027;
    static constexpr uint16_t kOrder = 10028;

    CWindowManager();
    ~CWindowManager() override;

    void OnCreate() override;
    void OnDelete() override;

    void OpenWindow(CWindowBase* window, int32_t focus);
    void SetRootWindow(CWindowBase* window);
    void AppendWindow(CWindowBase* window) { windows.push_back(window); }
    void RemoveWindow(CWindowBase* window);
    // The window to the top of the stack with the focus, as a click on it brings it: its owners
    // beneath it, its modal child or message box above it and focused.
    void RaiseAndFocus(CWindowBase* hit);
    // Whether the window is in the list; its index in *index when it is (index may be null).
    bool IndexOfWindow(CWindowBase* window, int32_t* index) const;
    uint8_t SetFocusWindow(CWindowBase* window);
    void KeepWindowsOnScreen();
    CWindowBase* TopmostUnownedWindow() const;
    // The frame step, in its fixed order.
    void Step();

    std::vector<CWindowBase*> windows;
    CWindowBase* focusedWindow = nullptr;
    int32_t backgroundFlag = 0;
    CWindowBase* imeComposition = nullptr;
    CWindowBase* imeCandidate = nullptr;
    CWindowBase* editMenu = nullptr;
    void (*editMenuStep)(CWindowBase* menu) = nullptr;
    CWindowBase* root = nullptr;
    // The main menu screen's button step, run at the end of every step while it is set.
    void (*mainMenuStep)() = nullptr;

private:
    void DeleteClosedWindows();
    void DeleteWindow(CWindowBase* window);
    int32_t OverlayHit(int32_t mx, int32_t my);
    void Raise(CWindowBase* window);
    void DispatchButtons(int32_t mx, int32_t my);
    void RunPhases(int32_t mx, int32_t my);
    void DrawOverlays();
};

// Set by the manager's constructor and cleared by its destructor.
extern CWindowManager* g_pWindowManager;

// Makes the manager task on the render list and the registered overlay windows; null without a
// render list.
CWindowManager* CreateWindowManagerTask();

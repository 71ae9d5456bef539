#pragma once
// A top-level window that holds child panels and runs them itself: the window manager only knows
// the container. The container deletes its closed panels, sends the mouse to the active panel
// (a click on another panel brings that one to the front first), runs the open panels' phases
// with their drag kept inside the client area, and draws them clipped to the client rectangle.
// The server control window and the area editor window are built on it.
#include "ui/window/WindowBase.h"

class CPanelContainer : public CWindowBase {
public:
    CPanelContainer() = default;
    // Every panel releases its controls and is deleted.
    ~CPanelContainer() override;

    // Opens the panel, appends it (front) and makes it the active panel.
    void AddChild(CWindowBase* panel);
    // Deactivates the previous active panel, then activates this one (null: none).
    void SetActivePanel(CWindowBase* panel);

    // The running phase's panel steps, in the order the containers call them: closed panels
    // deleted first, the mouse (only while this window has the focus), then the open panels' phases.
    void DeleteClosedChildren();
    void DispatchChildMouse();
    void RunChildPhases();
    // The closing phase's panel step: every open panel runs its phase, without the drag.
    void RunChildPhasesWhileClosing();
    // Close for every panel not yet closed.
    void CloseChildren();
    // The open panels in order inside the client rectangle (clipped to the screen), then the
    // full-screen viewport again.
    void DrawChildren();

    // The base behaviour and the same call to the active panel.
    uint8_t OnActivate(uint8_t active) override;
    // While true the container suppresses what its panels would leave behind (a wait box's message).
    virtual bool IsClosing() const { return false; }

    CWindowBase* activeChild = nullptr;

private:
    void DeleteChild(CWindowBase* child);
};

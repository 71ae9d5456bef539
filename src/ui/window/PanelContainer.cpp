/*
 * Implements the container's ownership and scheduling of its panels. The children list runs from
 * back to front: hit tests search it from the end, and drawing goes in list order, so the last
 * panel is on top. A click on another panel moves it to the end and activates it. Deleting a panel
 * first clears the container's active pointer and every other window's reference to it. Loops that
 * call into panels work on copies of the list, because those calls may change it.
 */
#include "ui/window/PanelContainer.h"

#include "app/DisplayDevice.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <algorithm>

CPanelContainer::~CPanelContainer()
{
    // Until none is left: a panel's destructor may still add one.
    while (!children.empty()) {
        // Swapping the list out lets panels added by a destructor land in a fresh list, which the
        // outer loop then deletes on its next pass.
        std::vector<CWindowBase*> panels;
        panels.swap(children);
        // The active pointer is cleared before any delete so that it never names a panel being
        // destroyed.
        activeChild = nullptr;
        for (CWindowBase* panel : panels) {
            panel->ReleaseControls();
            delete panel;
        }
    }
    activeChild = nullptr;
}

void CPanelContainer::AddChild(CWindowBase* panel)
{
    if (panel == nullptr)
        return;
    // A null panel is ignored. The panel is opened before it joins the list and becomes active.
    panel->Open();
    AppendChild(panel);
    SetActivePanel(panel);
}

void CPanelContainer::SetActivePanel(CWindowBase* panel)
{
    // Passing the panel that is already active deactivates it and then activates it again.
    if (activeChild != nullptr)
        activeChild->OnActivate(0);
    activeChild = panel;
    if (panel != nullptr)
        panel->OnActivate(1);
}

void CPanelContainer::DeleteClosedChildren()
{
    // Taken out of the list first: a panel's destructor may add a panel of its own (the
    // publication notice leaves a result window behind).
    std::vector<CWindowBase*> closed;
    // Walking backwards keeps the indices of the panels still to be visited valid after each
    // erase.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i]->state != WINDOW_CLOSED)
            continue;
        closed.push_back(children[i]);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (CWindowBase* child : closed)
        DeleteChild(child);
}

void CPanelContainer::DeleteChild(CWindowBase* child)
{
    // A deleted panel must never stay the one that receives the mouse.
    if (activeChild == child)
        activeChild = nullptr;
    child->ReleaseControls();
    // Every top-level window and each of its panels drops any pointer to the child before the
    // child is deleted.
    if (CWindowManager* manager = g_pWindowManager) {
        for (CWindowBase* w : manager->windows) {
            w->ForgetWindow(child);
            for (CWindowBase* panel : w->children)
                panel->ForgetWindow(child);
        }
    }
    for (CWindowBase* panel : children)
        panel->ForgetWindow(child);
    delete child;
}

void CPanelContainer::DispatchChildMouse()
{
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // Outside the client rectangle, no panel gets the mouse, not even the active one.
    if (!clientRect.Contains(mx, my))
        return;
    CWindowBase* hit = nullptr;
    // The search starts from the end of the list, so the front panel wins where panels overlap.
    for (size_t i = children.size(); i-- > 0;) {
        CWindowBase* child = children[i];
        if (child->state != WINDOW_HIDDEN && child->HitTest(mx, my)) {
            hit = child;
            break;
        }
    }
    // A panel is raised only on a fresh press, only while it is in its running phase and only when
    // it is not already focused. Raising moves it to the end of the list.
    if (hit != nullptr && ui::LeftPressed() && hit->currentPhase == hit->runningPhase && hit->focused == 0) {
        RemoveChild(hit);
        AppendChild(hit);
        SetActivePanel(hit);
    }
    CWindowBase* active = activeChild;
    if (active == nullptr)
        return;
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    if (ui::LeftPressed())
        active->OnLButtonDown(fx, fy);
    // A release is detected as a button held on the previous frame and not on this one.
    if (!ui::LeftHeld() && ui::LeftHeldBefore())
        active->OnLButtonUp(fx, fy);
    if (ui::RightPressed())
        active->OnRButtonDown(fx, fy);
    if (!ui::RightHeld() && ui::RightHeldBefore())
        active->OnRButtonUp(fx, fy);
}

void CPanelContainer::RunChildPhases()
{
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // A copy: a phase may close its panel or move a panel in the list.
    const std::vector<CWindowBase*> panels = children;
    for (CWindowBase* child : panels) {
        if (child->state != WINDOW_SHOWN)
            continue;
        // The drag is kept inside this container's client rectangle.
        child->UpdateDrag(mx, my, clientRect);
        if (child->currentPhase != nullptr)
            child->currentPhase(child);
    }
}

void CPanelContainer::RunChildPhasesWhileClosing()
{
    const std::vector<CWindowBase*> panels = children;
    for (CWindowBase* child : panels)
        if (child->state == WINDOW_SHOWN && child->currentPhase != nullptr)
            child->currentPhase(child);
}

void CPanelContainer::CloseChildren()
{
    const std::vector<CWindowBase*> panels = children;
    for (CWindowBase* child : panels)
        if (child->state != WINDOW_CLOSED)
            child->Close();
}

void CPanelContainer::DrawChildren()
{
    plat::gfx::Device* device = g_pD3DDevice;
    const int32_t screenW = ui::DisplayWidth(), screenH = ui::DisplayHeight();
    // The clip rectangle is the client rectangle cut to the screen. For example, a left edge of
    // -20 becomes 0, and a right edge of 900 on an 800-wide screen becomes 800.
    const int32_t left = std::max(clientRect.left, 0), top = std::max(clientRect.top, 0);
    const int32_t right = std::min(clientRect.right, screenW), bottom = std::min(clientRect.bottom, screenH);
    // A container that is entirely off screen draws nothing and leaves the viewport as it was.
    if (right <= left || bottom <= top)
        return;
    if (device != nullptr) {
        plat::gfx::Viewport vp { static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                 static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top), 0.0f, 1.0f };
        device->SetViewport(&vp);
    }
    const std::vector<CWindowBase*> panels = children;
    for (CWindowBase* child : panels)
        if (child->state == WINDOW_SHOWN)
            child->Draw();
    RestoreScreenViewport();
}

uint8_t CPanelContainer::OnActivate(uint8_t active)
{
    CWindowBase::OnActivate(active);
    if (activeChild != nullptr)
        activeChild->OnActivate(active);
    // The container always reports 1, whatever the active panel returns.
    return 1;
}

/*
 * Runs the window stack as a task on the render list. CreateWindowManagerTask puts the manager on
 * the list, with StepTask as its state function, and opens the registered overlay windows. Each
 * Step then sets the interface render states, deletes closed windows, and finds the topmost window
 * under the mouse. On a left press it raises and focuses that window, then sends the buttons to
 * the focused window and runs every shown window's phase. The windows vector is the stack, bottom
 * first, and raising a window means removing it and appending it again. DeleteWindow clears every
 * pointer the manager and the held windows keep to a window before deleting it.
 */
#include "ui/window/WindowManager.h"

#include "app/DisplayDevice.h"
#include "app/TaskList.h"
#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <algorithm>

using namespace plat::gfx;

CWindowManager* g_pWindowManager = nullptr;

namespace {

// Read only by CreateWindowManagerTask. Makers registered after the manager is made do not reach
// it.
OverlayWindowMakers g_overlayMakers;

// The task list hands the state function a CTask*. The cast holds because only
// CreateWindowManagerTask installs StepTask, and it does so on a CWindowManager.
void StepTask(CTask* task)
{
    static_cast<CWindowManager*>(task)->Step();
}

// A null maker or a null result gives null. The overlay is opened but never appended to windows,
// so RunPhases never runs it; only DrawOverlays draws it.
CWindowBase* MakeOverlay(CWindowBase* (*maker)())
{
    CWindowBase* window = maker != nullptr ? maker() : nullptr;
    if (window != nullptr)
        window->Open();
    return window;
}

// Alpha blending uses source alpha, and depth testing and writing are off. Windows therefore cover
// each other only by the order they are drawn in.
void SetInterfaceStates()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZEnable, kZFalse);
    // The batcher and the font draw pre-transformed screen vertices; a 3D view earlier in the frame
    // may have left another format.
    device->SetFVF(kFvfScreenVertex);
    ui::BindAtlas();
}

// A null window counts as not shown.
bool Shown(const CWindowBase* w)
{
    return w != nullptr && w->state == WINDOW_SHOWN;
}

} // namespace

void RegisterOverlayWindowMakers(const OverlayWindowMakers& makers)
{
    g_overlayMakers = makers;
}

const OverlayWindowMakers& GetOverlayWindowMakers()
{
    return g_overlayMakers;
}

CWindowManager::CWindowManager()
{
    g_pWindowManager = this;
}

CWindowManager::~CWindowManager()
{
    if (g_pWindowManager == this)
        g_pWindowManager = nullptr;
}

// Clears the list and the focus, but not root or the overlays.
void CWindowManager::OnCreate()
{
    name = "WINDOW_MANAGER";
    SetFps(0);
    focusedWindow = nullptr;
    windows.clear();
}

// The list is swapped out first, so the manager holds no window while they are deleted. The
// overlays are deleted and nulled; editMenuStep is kept.
void CWindowManager::OnDelete()
{
    std::vector<CWindowBase*> list;
    list.swap(windows);
    focusedWindow = nullptr;
    root = nullptr;
    for (CWindowBase* w : list) {
        w->ReleaseControls();
        delete w;
    }
    for (CWindowBase** overlay : { &imeComposition, &imeCandidate, &editMenu }) {
        if (*overlay != nullptr) {
            (*overlay)->ReleaseControls();
            delete *overlay;
        }
        *overlay = nullptr;
    }
}

// The window goes on top of the stack. Adding a window that is already in the list puts it in
// twice, and RemoveWindow takes out only the first copy.
void CWindowManager::OpenWindow(CWindowBase* window, int32_t focus)
{
    if (window == nullptr)
        return;
    window->Open();
    AppendWindow(window);
    if (focus != 0)
        SetFocusWindow(window);
}

// Root is opened without focus. Step falls back to it when the mouse is over no window.
void CWindowManager::SetRootWindow(CWindowBase* window)
{
    root = window;
    OpenWindow(window, 0);
}

// Erases only the first copy and does nothing for a window not in the list. It never deletes the
// window.
void CWindowManager::RemoveWindow(CWindowBase* window)
{
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it != windows.end())
        windows.erase(it);
}

bool CWindowManager::IndexOfWindow(CWindowBase* window, int32_t* index) const
{
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return false;
    if (index != nullptr)
        *index = static_cast<int32_t>(it - windows.begin());
    return true;
}

// Returns 0 for null, for the window that already has focus, and for a window not in the list,
// such as a container's panel. Otherwise the old window is deactivated before the new one is
// activated, and the new one's OnActivate result is returned.
uint8_t CWindowManager::SetFocusWindow(CWindowBase* window)
{
    if (window == nullptr || window == focusedWindow || !IndexOfWindow(window, nullptr))
        return 0;
    if (focusedWindow != nullptr)
        focusedWindow->OnActivate(0);
    focusedWindow = window;
    return window->OnActivate(1);
}

// Falls back to 800x600 without a display size. Only a window whose truncated x or y reaches the
// client size is pulled back, to the client size minus its width or height. For example, with a
// width of 800, x 850 and window width 200 give x 600. Windows off the left or top stay put, but
// every window is moved to whole-pixel coordinates.
void CWindowManager::KeepWindowsOnScreen()
{
    int32_t cw = 800, ch = 600;
    if (g_pDisplayDevice != nullptr && g_pDisplayDevice->clientWidth > 0 && g_pDisplayDevice->clientHeight > 0) {
        cw = g_pDisplayDevice->clientWidth;
        ch = g_pDisplayDevice->clientHeight;
    }
    for (CWindowBase* w : windows) {
        const int32_t tx = ui::Trunc(w->x), ty = ui::Trunc(w->y);
        const int32_t nx = tx < cw ? tx : ui::Trunc(static_cast<float>(cw) - w->width);
        const int32_t ny = ty < ch ? ty : ui::Trunc(static_cast<float>(ch) - w->height);
        w->MoveTo(static_cast<float>(nx), static_cast<float>(ny));
    }
}

// Searches from the top of the stack down.
CWindowBase* CWindowManager::TopmostUnownedWindow() const
{
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->owner == nullptr)
            return *it;
    return nullptr;
}

// The window must not be null. It is removed first, so the loops below never visit it. Focus is
// cleared directly, without calling OnActivate.
void CWindowManager::DeleteWindow(CWindowBase* window)
{
    RemoveWindow(window);
    window->ReleaseControls();
    if (window->focused != 0 || focusedWindow == window)
        focusedWindow = nullptr;
    if (root == window)
        root = nullptr;
    // Nothing may keep pointing at the window: its owner, its children, the modal links and the
    // context menus of every window the manager holds, and the panels of their containers.
    for (CWindowBase* w : windows) {
        w->ForgetWindow(window);
        for (CWindowBase* child : w->children)
            child->ForgetWindow(window);
    }
    for (CWindowBase* overlay : { imeComposition, imeCandidate, editMenu })
        if (overlay != nullptr)
            overlay->ForgetWindow(window);
    delete window;
}

// Runs backwards so that erasing never skips an element. The bound check skips indices the list
// has already shrunk past, if one deletion took more than one window out of it.
void CWindowManager::DeleteClosedWindows()
{
    for (size_t i = windows.size(); i-- > 0;) {
        if (i >= windows.size())
            continue;
        CWindowBase* w = windows[i];
        if (w->state == WINDOW_CLOSED)
            DeleteWindow(w);
    }
}

// Returns 1 when the mouse is over a shown candidate window or edit menu; the composition window
// never counts. The edit menu's step runs before its hit test.
int32_t CWindowManager::OverlayHit(int32_t mx, int32_t my)
{
    int32_t overlay = 0;
    if (Shown(imeCandidate) && imeCandidate->HitTest(mx, my))
        overlay = 1;
    if (Shown(editMenu)) {
        if (editMenuStep != nullptr)
            editMenuStep(editMenu);
        if (editMenu->HitTest(mx, my))
            overlay = 1;
    }
    return overlay;
}

void CWindowManager::Raise(CWindowBase* window)
{
    // Only windows already in the list are reordered; a panel's container keeps the panel.
    if (window == nullptr || !IndexOfWindow(window, nullptr))
        return;
    RemoveWindow(window);
    AppendWindow(window);
}

// hit must not be null. Windows are raised in order: the owner's owner, the owner, hit, then the
// modal chain, so each lands above the one before. For example, if hit has dialog d, d has dialog
// e, and e has message box m, the stack ends hit, d, e, m, and m takes the focus. A message box on
// hit itself wins over its dialog.
void CWindowManager::RaiseAndFocus(CWindowBase* hit)
{
    if (CWindowBase* owner = hit->owner) {
        Raise(owner->owner);
        Raise(owner);
    }
    Raise(hit);
    CWindowBase* focus = hit;
    if (hit->messageBoxChild != nullptr) {
        focus = hit->messageBoxChild;
        Raise(focus);
    } else if (CWindowBase* d = hit->dialogChild) {
        CWindowBase* modal = d;
        Raise(d);
        if (d->dialogChild != nullptr) {
            modal = d->dialogChild;
            Raise(modal);
        }
        focus = modal;
        if (modal->messageBoxChild != nullptr) {
            focus = modal->messageBoxChild;
            Raise(focus);
        }
    }
    SetFocusWindow(focus);
}

// A release is a button not held now that was held on the previous frame. Buttons are dispatched
// in order: left down, left up, right down, right up.
void CWindowManager::DispatchButtons(int32_t mx, int32_t my)
{
    // The buttons go to the focused window wherever the mouse is; a handler may close or refocus
    // windows, so the focused window is read again before each.
    const bool leftPress = ui::LeftPressed();
    const bool leftRelease = !ui::LeftHeld() && ui::LeftHeldBefore();
    const bool rightPress = ui::RightPressed();
    const bool rightRelease = !ui::RightHeld() && ui::RightHeldBefore();
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    if (leftPress && focusedWindow != nullptr)
        focusedWindow->OnLButtonDown(fx, fy);
    if (leftRelease && focusedWindow != nullptr)
        focusedWindow->OnLButtonUp(fx, fy);
    if (rightPress && focusedWindow != nullptr)
        focusedWindow->OnRButtonDown(fx, fy);
    if (rightRelease && focusedWindow != nullptr)
        focusedWindow->OnRButtonUp(fx, fy);
}

// Drags are bounded by the whole display. Windows that are not shown are skipped, and their phases
// do not run.
void CWindowManager::RunPhases(int32_t mx, int32_t my)
{
    const IntRect bounds { 0, 0, ui::DisplayWidth(), ui::DisplayHeight() };
    // The length is read anew for each element: a phase may open windows.
    for (size_t i = 0; i < windows.size(); ++i) {
        CWindowBase* w = windows[i];
        if (w->state != WINDOW_SHOWN)
            continue;
        w->UpdateDrag(mx, my, bounds);
        if (w->currentPhase != nullptr)
            w->currentPhase(w);
    }
}

// Runs after every window's phase, so the overlays are drawn over the stack.
void CWindowManager::DrawOverlays()
{
    for (CWindowBase* overlay : { imeComposition, imeCandidate, editMenu })
        if (Shown(overlay))
            overlay->Draw();
}

// locked is read once, so the Unlock at the end matches the Lock even if the panel closes during
// the step.
void CWindowManager::Step()
{
    CInterfaceLock& lock = GetInterfaceLock();
    const bool locked = g_pEditorServices != nullptr && g_pEditorServices->IsAreaSelectPanelOpen();
    if (locked)
        lock.Lock();
    SetInterfaceStates();
    DeleteClosedWindows();
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    CWindowBase* hit = root;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->HitTest(mx, my)) {
            hit = *it;
            break;
        }
    const int32_t overlay = OverlayHit(mx, my);
    // A click raises a window only when it is interactive, in its running phase (not opening or
    // closing), not already focused, and not under an overlay.
    if (ui::LeftPressed() && hit != nullptr && hit->interactive == 1 && hit->currentPhase == hit->runningPhase &&
        overlay == 0 && hit != focusedWindow)
        RaiseAndFocus(hit);
    if (focusedWindow != nullptr && overlay == 0)
        DispatchButtons(mx, my);
    // Set when the mouse is over a non-interactive window, the root included, and no overlay.
    backgroundFlag = (hit != nullptr && hit->interactive != 1 && overlay == 0) ? 1 : 0;
    RunPhases(mx, my);
    DrawOverlays();
    if (mainMenuStep != nullptr)
        mainMenuStep();
    if (locked)
        lock.Unlock();
}

// The constructor has already set g_pWindowManager before the overlays are made. The overlays use
// the makers registered at this moment.
CWindowManager* CreateWindowManagerTask()
{
    if (g_pRenderTaskList == nullptr)
        return nullptr;
    auto* manager = new CWindowManager();
    manager->id = CWindowManager::kTaskId;
    manager->order = CWindowManager::kOrder;
    manager->stateFunction = StepTask;
    manager->state = TASK_RUN;
    g_pRenderTaskList->AddTask(manager);
    manager->imeComposition = MakeOverlay(g_overlayMakers.composition);
    manager->imeCandidate = MakeOverlay(g_overlayMakers.candidate);
    manager->editMenu = MakeOverlay(g_overlayMakers.editMenu);
    manager->editMenuStep = g_overlayMakers.editMenuStep;
    return manager;
}

// The window base: geometry, child windows, the control lists, keyboard focus, the mouse, the drag
// and the close box.
#include "ui/window/WindowBase.h"

#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <algorithm>

using ui::Trunc;

namespace {

// Null controls are ignored. A nonzero atEnd appends, and zero puts the control first, where it
// wins the front-to-back scans for hits and focus.
void InsertControl(std::vector<CControl*>& list, CControl* control, int32_t atEnd)
{
    if (control == nullptr)
        return;
    if (atEnd != 0)
        list.push_back(control);
    else
        list.insert(list.begin(), control);
}

// Removes every copy, so a control added twice leaves no pointer behind.
void EraseAll(std::vector<CControl*>& list, CControl* control)
{
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

// The first usable control of the list under the point.
CControl* FirstHit(const std::vector<CControl*>& list, float x, float y)
{
    // The list order decides which of two overlapping controls takes the mouse.
    for (CControl* c : list)
        if (c->IsUsable() && c->HitTest(x, y))
            return c;
    return nullptr;
}

bool IsFocusCandidate(const CControl* c)
{
    return c->focusable != 0 && c->enabled != 0 && c->hidden == 0;
}

} // namespace

CWindowBase::~CWindowBase() = default;

void CWindowBase::MoveTo(float nx, float ny)
{
    // The offsets are taken before x and y are overwritten, so each child moves by the same amount
    // and keeps its place relative to this window.
    const float dx = nx - x, dy = ny - y;
    x = nx;
    y = ny;
    clientX = x + 2.0f;
    // The client area starts 2 pixels inside the left edge, below a 21-pixel title bar, or 42 with
    // a menu bar. A window at (100, 50) with a menu bar gets its client origin at (102, 92).
    clientY = y + (menuBar != nullptr ? 42.0f : 21.0f);
    UpdateRects();
    for (CWindowBase* child : children)
        child->MoveTo(child->x + dx, child->y + dy);
}

void CWindowBase::PlaceInParent(CWindowBase* parent, float px, float py)
{
    // The window is placed relative to the parent's client origin, but its own children are not
    // moved.
    x = parent->clientX + px;
    y = parent->clientY + py;
    clientX = x + 2.0f;
    clientY = y + (menuBar != nullptr ? 42.0f : 21.0f);
    UpdateRects();
}

void CWindowBase::SetSize(float w, float h)
{
    // Neither size setter refreshes the rects; they change at the next MoveTo, PlaceInParent or
    // UpdateRects.
    width = w;
    height = h;
    clientWidth = w - 4.0f;
    clientHeight = h - 23.0f - (menuBar != nullptr ? 20.0f : 0.0f);
}

void CWindowBase::SetClientSize(float w, float h)
{
    width = w + 4.0f;
    height = h + 24.0f;
    clientWidth = w;
    clientHeight = h;
}

void CWindowBase::UpdateRects()
{
    // Coordinates are truncated toward zero. With dragAnywhere set, the whole frame acts as the
    // title bar for drags. Otherwise a window at x 100 and 256 wide gets a title rect from 102 to
    // 354, 20 pixels tall.
    frameRect = { Trunc(x), Trunc(y), Trunc(x + width), Trunc(y + height) };
    clientRect = { Trunc(clientX), Trunc(clientY), Trunc(clientX + clientWidth), Trunc(clientY + clientHeight) };
    if (dragAnywhere != 0)
        titleRect = frameRect;
    else
        titleRect = { Trunc(x + 2.0f), Trunc(y + 2.0f), Trunc(x + width - 2.0f), Trunc(y + 22.0f) };
}

void CWindowBase::GetClientCentre(int32_t* cx, int32_t* cy) const
{
    *cx = Trunc(clientX + clientWidth / 2.0f);
    *cy = Trunc(clientY + clientHeight / 2.0f);
}

// The truncated client origin is subtracted, so the results line up with clientRect's integer
// edges.
void CWindowBase::ScreenToClient(float* px, float* py) const
{
    *px -= static_cast<float>(Trunc(clientX));
    *py -= static_cast<float>(Trunc(clientY));
}

CWindowBase* CWindowBase::RootOwner()
{
    CWindowBase* w = this;
    while (w->owner != nullptr)
        w = w->owner;
    return w;
}

void CWindowBase::RemoveChild(CWindowBase* window)
{
    auto it = std::find(children.begin(), children.end(), window);
    // Only the first copy is removed, whereas ForgetWindow removes every copy.
    if (it != children.end())
        children.erase(it);
}

void CWindowBase::ForgetWindow(CWindowBase* window)
{
    // Each link equal to the window is cleared, so nothing here points at it after it goes.
    if (owner == window)
        owner = nullptr;
    if (messageBoxChild == window)
        messageBoxChild = nullptr;
    if (dialogChild == window)
        dialogChild = nullptr;
    if (contextMenu == window)
        contextMenu = nullptr;
    children.erase(std::remove(children.begin(), children.end(), window), children.end());
}

void CWindowBase::AddControl(CControl* control, int32_t atEnd)
{
    InsertControl(controls, control, atEnd);
}

void CWindowBase::AddImagePassControl(CControl* control, int32_t atEnd)
{
    InsertControl(imagePassControls, control, atEnd);
}

void CWindowBase::AddOverlayControl(CControl* control, int32_t atEnd)
{
    InsertControl(overlayControls, control, atEnd);
}

void CWindowBase::RemoveOverlayControl(CControl* control)
{
    // Only overlay controls are deleted here; a control that is not in the overlay list is left
    // untouched.
    auto it = std::find(overlayControls.begin(), overlayControls.end(), control);
    if (it == overlayControls.end())
        return;
    overlayControls.erase(it);
    // Clearing the other lists and the focus before the delete leaves no pointer to the freed
    // control.
    ForgetControl(control);
    delete control;
}

void CWindowBase::ForgetControl(CControl* control)
{
    EraseAll(controls, control);
    EraseAll(imagePassControls, control);
    EraseAll(overlayControls, control);
    EraseAll(tooltipControls, control);
    if (focusedControl == control)
        focusedControl = nullptr;
}

void CWindowBase::ReleaseControls()
{
    std::vector<CControl*> owned;
    owned.swap(controls);
    owned.insert(owned.end(), overlayControls.begin(), overlayControls.end());
    overlayControls.clear();
    // The other two lists only refer to controls of the owning lists.
    imagePassControls.clear();
    tooltipControls.clear();
    // Focus is cleared before the deletes, so it never names a freed control.
    focusedControl = nullptr;
    for (CControl* c : owned)
        delete c;
}

void CWindowBase::EnableAllControls(uint8_t flag)
{
    // All four lists are walked, so a control listed twice is simply set twice to the same flag.
    for (auto* list : { &controls, &imagePassControls, &overlayControls, &tooltipControls })
        for (CControl* c : *list)
            c->enabled = flag;
}

void CWindowBase::HideAllControls(int32_t flag)
{
    for (auto* list : { &controls, &imagePassControls, &overlayControls, &tooltipControls })
        for (CControl* c : *list)
            c->hidden = flag;
}

void CWindowBase::SetTitleIcon(float left, float top, float right, float bottom)
{
    titleIcon = { left, top, right, bottom };
    titleIconShown = 1;
}

void CWindowBase::SetFocusControl(CControl* control)
{
    // The old control loses focus before the new one gains it. Passing null just clears the focus.
    if (focusedControl != nullptr)
        focusedControl->SetFocus(0);
    focusedControl = control;
    if (control != nullptr)
        control->SetFocus(1);
}

CControl* CWindowBase::FirstFocusableControl() const
{
    for (CControl* c : controls)
        if (IsFocusCandidate(c))
            return c;
    return nullptr;
}

CControl* CWindowBase::NextFocusableControl() const
{
    // With no focus, or focus on a control outside the list, the search starts from the front. For
    // controls A, B and C with B focused and only A a candidate, C is checked, then A is returned.
    // When no other control is a candidate, the focused control itself comes back if it still
    // qualifies.
    auto at = std::find(controls.begin(), controls.end(), focusedControl);
    // After the focused control to the end, then from the start up to and including it.
    auto from = at == controls.end() ? controls.begin() : at + 1;
    for (auto it = from; it != controls.end(); ++it)
        if (IsFocusCandidate(*it))
            return *it;
    auto upTo = at == controls.end() ? controls.end() : at + 1;
    for (auto it = controls.begin(); it != upTo; ++it)
        if (IsFocusCandidate(*it))
            return *it;
    return nullptr;
}

void CWindowBase::FocusFirstControl()
{
    CControl* first = FirstFocusableControl();
    if (first != nullptr) {
        SetFocusControl(first);
        return;
    }
    // No candidate exists, so any old focus is cleared rather than kept.
    if (focusedControl != nullptr)
        focusedControl->SetFocus(0);
    focusedControl = nullptr;
}

void CWindowBase::FocusNextControl()
{
    // Focus moves only on a Tab press in this frame, while the window is focused and some control
    // already holds focus.
    if (focused == 0 || !ui::TabPressed() || focusedControl == nullptr)
        return;
    CControl* next = NextFocusableControl();
    if (next != nullptr)
        SetFocusControl(next);
}

void CWindowBase::DropDisabledFocus()
{
    // Only disabled controls lose focus here; a hidden control keeps it.
    if (focusedControl == nullptr || focusedControl->enabled != 0)
        return;
    focusedControl->SetFocus(0);
    focusedControl = nullptr;
}

void CWindowBase::OnLButtonDown(float mx, float my)
{
    // The title bar is tested first, so controls under it never get the press. Overlays come
    // before ordinary controls, and an overlay hit does not move the focus.
    if (titleRect.Contains(Trunc(mx), Trunc(my))) {
        BeginDrag(mx, my);
        return;
    }
    if (CControl* overlay = FirstHit(overlayControls, mx, my)) {
        overlay->OnMouseDown(mx, my);
        return;
    }
    CControl* hit = FirstHit(controls, mx, my);
    if (hit == nullptr)
        return;
    if (focusedControl != hit)
        SetFocusControl(hit);
    hit->OnMouseDown(mx, my);
}

void CWindowBase::OnLButtonUp(float mx, float my)
{
    // Any release ends a drag, even when it lands on no control.
    dragging = 0;
    if (CControl* overlay = FirstHit(overlayControls, mx, my)) {
        overlay->OnMouseUp(mx, my);
        return;
    }
    if (CControl* hit = FirstHit(controls, mx, my))
        hit->OnMouseUp(mx, my);
}

void CWindowBase::BeginDrag(float mx, float my)
{
    dragging = 1;
    // The grab offset from the top-left corner keeps the window in the same place under the
    // cursor.
    grabX = Trunc(mx - x);
    grabY = Trunc(my - y);
}

void CWindowBase::UpdateDrag(int32_t mx, int32_t my, const IntRect& bounds)
{
    // A drag ends once the button is released or the window loses focus.
    if (!ui::LeftHeld() || focused == 0)
        dragging = 0;
    if (dragging == 0)
        return;
    if (g_pWindowManager != nullptr)
        g_pWindowManager->backgroundFlag = 0;
    // While the cursor is outside the bounds the window stays put, but the drag goes on.
    if (bounds.Contains(mx, my))
        MoveTo(static_cast<float>(mx - grabX), static_cast<float>(my - grabY));
}

void CWindowBase::UpdateCloseBox()
{
    if (focused == 0 || closeBoxActive == 0)
        return;
    // Closing takes two steps: a press inside the box arms it, and a later release calls
    // OnCloseBox.
    if (closeBoxArmed != 0) {
        // The release closes wherever the mouse is by then.
        if (!ui::LeftHeld()) {
            closeBoxArmed = 0;
            OnCloseBox();
        }
        return;
    }
    // The box is 14 pixels square, 20 from the right edge and 4 from the top. At x 100 and 256
    // wide it spans 336 to 350.
    const IntRect box { Trunc(x + width - 20.0f), Trunc(y + 4.0f), Trunc(x + width - 20.0f) + 14,
                        Trunc(y + 4.0f) + 14 };
    if (ui::LeftPressed() && box.Contains(ui::MouseX(), ui::MouseY())) {
        closeBoxArmed = 1;
        // Arming the box cancels any drag that the same press started.
        dragging = 0;
    }
}

// Unlike FirstHit, this makes no IsUsable check: any control whose HitTest succeeds counts.
bool AnyControlHit(const std::vector<CControl*>& list, float x, float y)
{
    for (CControl* c : list)
        if (c->HitTest(x, y))
            return true;
    return false;
}

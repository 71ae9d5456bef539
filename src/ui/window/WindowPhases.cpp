// The window's life: opening with its optional delay, the phase functions windows choose from,
// activation, and closing with the modal children.
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

namespace {

// Fades last 20 ticks; alpha is taken before the ticks advance, so a fade-in's last faded frame
// shows 0.95 and a fade-out's first 1.0.
constexpr uint32_t kFadeTicks = 20;

void SetAlpha(CWindowBase* w, float alpha)
{
    w->alpha = alpha;
    w->alphaByte = static_cast<uint8_t>(ui::Trunc(alpha * 255.0f));
}

void AdvanceTicks(CWindowBase* w)
{
    const int32_t step = ui::FrameStep();
    if (step > 0)
        w->phaseTicks += static_cast<uint32_t>(step);
}

void FadeIn(CWindowBase* w, bool draw)
{
    float a = static_cast<float>(w->phaseTicks) * 0.05f;
    SetAlpha(w, a < 0.0f ? 0.0f : a);
    if (draw)
        w->Draw();
    AdvanceTicks(w);
    if (w->phaseTicks >= kFadeTicks) {
        SetAlpha(w, 1.0f);
        w->currentPhase = w->runningPhase;
    }
}

void FadeOut(CWindowBase* w, bool draw)
{
    float a = 1.0f - static_cast<float>(w->phaseTicks) * 0.05f;
    SetAlpha(w, a < 0.0f ? 0.0f : a);
    if (draw)
        w->Draw();
    AdvanceTicks(w);
    if (w->phaseTicks >= kFadeTicks)
        w->state = WINDOW_CLOSED;
}

void CloseChild(CWindowBase* child)
{
    if (child != nullptr && child->state != WINDOW_CLOSED)
        child->Close();
}

} // namespace

void CWindowBase::Open()
{
    if (openDelay == 0)
        BeginOpening();
    else
        currentPhase = OpenDelayCountdown;
}

void CWindowBase::BeginOpening()
{
    phaseTicks = 0;
    currentPhase = openingPhase != nullptr ? openingPhase : runningPhase;
}

void CWindowBase::Close()
{
    phaseTicks = 0;
    if (closingPhase != nullptr)
        currentPhase = closingPhase;
    else
        state = WINDOW_CLOSED;
    // A closing window takes its modal children and its context menu with it, so none of them is
    // left pointing at a window about to be deleted.
    CloseChild(messageBoxChild);
    CloseChild(dialogChild);
    CloseChild(contextMenu);
}

uint8_t CWindowBase::OnActivate(uint8_t active)
{
    focused = active;
    if (focusedControl == nullptr)
        return 1;
    if (active == 0) {
        // Remembered, so the focus comes back with the next activation.
        focusedControl->SetFocus(0);
        return 1;
    }
    if (focusedControl->IsUsable()) {
        focusedControl->SetFocus(1);
    } else {
        focusedControl->SetFocus(0);
        focusedControl = nullptr;
    }
    return 1;
}

void CDialogWindow::Close()
{
    CWindowBase::Close();
    if (owner == nullptr)
        return;
    // Links to deleted windows are cleared when they go, so a set owner is alive, whether it is in
    // the manager's list or a panel of a container.
    if (owner->dialogChild == this)
        owner->dialogChild = nullptr;
    CWindowManager* manager = g_pWindowManager;
    if (manager == nullptr || manager->TopmostUnownedWindow() != RootOwner())
        return;
    // The focus goes back to the nearest owner the manager holds.
    for (CWindowBase* w = owner; w != nullptr; w = w->owner)
        if (manager->IndexOfWindow(w, nullptr)) {
            manager->SetFocusWindow(w);
            return;
        }
}

void OpenDelayCountdown(CWindowBase* window)
{
    if (window->openDelay > 0)
        --window->openDelay;
    else
        window->BeginOpening();
}

void WindowFadeIn(CWindowBase* window)
{
    FadeIn(window, true);
}

void WindowFadeOut(CWindowBase* window)
{
    FadeOut(window, true);
}

void PanelFadeIn(CWindowBase* window)
{
    FadeIn(window, false);
}

void PanelFadeOut(CWindowBase* window)
{
    FadeOut(window, false);
}

void OpenAtOnce(CWindowBase* window)
{
    window->currentPhase = window->runningPhase;
}

void EndOpening(CWindowBase* window)
{
    SetAlpha(window, 1.0f);
    window->currentPhase = window->runningPhase;
}

void StandardRunningPhase(CWindowBase* window)
{
    window->FocusNextControl();
    window->Draw();
}

void EmptyHook(CWindowBase*)
{
}

void PanelRunningPhase(CWindowBase* window)
{
    // The container draws its panels, once a frame, after every phase has run.
    window->FocusNextControl();
}

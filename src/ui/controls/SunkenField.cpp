/*
 * Small helpers shared by the list and entry controls. Each one works without an owner window
 * (origin 0, alpha 255, not focused) and does nothing when there is no primitive batcher. Screen
 * positions are the owner's client origin plus the control's own place.
 */
#include "ui/controls/SunkenField.h"

#include "draw/PrimitiveBatcher.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

namespace ui {

float ControlLeft(const CControl& control)
{
    return (control.owner != nullptr ? control.owner->clientX : 0.0f) + control.x;
}

float ControlTop(const CControl& control)
{
    return (control.owner != nullptr ? control.owner->clientY : 0.0f) + control.y;
}

uint32_t OwnerAlpha(const CControl& control)
{
    return control.owner != nullptr ? control.owner->alphaByte : 255u;
}

bool OwnerFocusedAndRunning(const CControl& control)
{
    const CWindowBase* w = control.owner;
    // "Running" means the window's current phase equals its running phase.
    return w != nullptr && w->focused != 0 && w->currentPhase == w->runningPhase;
}

void FillRect(float x0, float y0, float x1, float y1, uint32_t colour)
{
    if (g_pPrimitiveBatcher != nullptr)
        g_pPrimitiveBatcher->AddQuad(x0, y0, x1, y1, colour, kSolidU, kSolidV, kSolidU, kSolidV);
}

// A filled rectangle with two bevel rings. The outer ring lies on the control's edges, dark
// top/left and light bottom/right. The inner ring lies one pixel inside, darker at top/left and
// lighter at bottom/right. A disabled control ignores the background and is filled grey at the
// window alpha.
void DrawSunkenField(const CControl& control, uint32_t background)
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    const float L = ControlLeft(control), T = ControlTop(control);
    const auto w = static_cast<float>(control.width), h = static_cast<float>(control.height);
    const uint32_t a = OwnerAlpha(control);
    FillRect(L, T, L + w, T + h, WithAlpha(control.enabled != 0 ? background : 0x888888u, a));
    const uint32_t innerShadow = WithAlpha(0x333333, a), innerLight = WithAlpha(0xAAAAAA, a);
    const uint32_t outerShadow = WithAlpha(0x555555, a), outerLight = WithAlpha(0xDDDDDD, a);
    b->AddVLine(L + 1, T + 1, h - 1, innerShadow);
    b->AddHLine(L + 1, T + 1, w - 1, innerShadow);
    b->AddVLine(L + w - 1, T + 1, h - 1, innerLight);
    b->AddHLine(L + 1, T + h - 1, w - 1, innerLight);
    b->AddVLine(L, T, h, outerShadow);
    b->AddHLine(L, T, w, outerShadow);
    b->AddVLine(L + w, T, h, outerLight);
    // It is one pixel longer so it reaches the right outer line's column at L + w.
    b->AddHLine(L, T + h, w + 1, outerLight);
}

} // namespace ui

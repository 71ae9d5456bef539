/*
 * Implements the shared behaviour of controls. Geometry is stored relative to the owner window's
 * client area, and HitTest converts screen points into that space. The focus frame is three green
 * rings whose alpha pulses with a sine of focusPhase. The tooltip is a balloon kept within the
 * current viewport, and it fades in while the mouse rests on the control.
 */
#include "ui/window/Control.h"

#include "app/DisplayDevice.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/window/TooltipBalloon.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <cmath>

using namespace plat::gfx;
using ui::Trunc;

namespace {

constexpr uint32_t kFocusGreen = 0x44FF44;

// The start of a span of `size` moved so that it lies within low..high where it fits.
float KeepInside(float at, float size, float low, float high)
{
    if (at + size > high)
        at = high - size;
    return at < low ? low : at;
}

} // namespace

bool CControl::HitTest(float px, float py)
{
    if (owner == nullptr)
        return false;
    // A control without an owner is never hit.
    return rect.Contains(Trunc(px - owner->clientX), Trunc(py - owner->clientY));
}

void CControl::SetFocus(uint8_t focus)
{
    focused = focus;
    // sin(pi/2) is 1, so the next frame draws the frame at its strongest.
    focusPhase = 1.5707964f;
}

void CControl::UpdateRect()
{
    // The rectangle takes the truncated position plus the integer size. SetPosition and
    // SetControlSize both rebuild it, so it never lags behind either.
    rect.left = Trunc(x);
    rect.top = Trunc(y);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void CControl::SetPosition(float px, float py)
{
    x = px;
    y = py;
    UpdateRect();
}

void CControl::SetControlSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    UpdateRect();
}

void CControl::DrawFocusFrame()
{
    if (focused == 0 || owner == nullptr || owner->focused == 0 || !IsUsable() || g_pPrimitiveBatcher == nullptr)
        return;
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    const float left = owner->clientX + x, top = owner->clientY + y;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The strength is |sin(phase)| times 80% of the owner's alpha, in 0 to 255. With alpha 1 at
    // phase pi/2 this gives 204, so the inner ring is drawn at 204, the middle at 102 and the
    // outer at 51.
    const int32_t t = Trunc(std::fabs(std::sin(focusPhase)) * (owner->alpha * 0.8f) * 255.0f);
    const uint32_t c1 = ui::WithAlpha(kFocusGreen, static_cast<uint32_t>(t));
    const uint32_t c2 = ui::WithAlpha(kFocusGreen, static_cast<uint32_t>(t / 2));
    const uint32_t c3 = ui::WithAlpha(kFocusGreen, static_cast<uint32_t>(t / 4));
    b->AddHLine(left - 1, top - 1, w + 2, c1);
    b->AddHLine(left - 1, top + h, w + 2, c1);
    b->AddVLine(left - 1, top, h, c1);
    b->AddVLine(left + w, top, h, c1);
    b->AddHLine(left - 2, top - 2, w + 4, c2);
    b->AddHLine(left - 2, top + h + 1, w + 4, c2);
    b->AddVLine(left - 2, top - 1, h + 2, c2);
    b->AddVLine(left + w + 1, top - 1, h + 2, c2);
    b->AddHLine(left - 2, top - 3, w + 4, c3);
    b->AddHLine(left - 2, top + h + 2, w + 4, c3);
    b->AddVLine(left - 3, top - 2, h + 4, c3);
    b->AddVLine(left + w + 2, top - 2, h + 4, c3);
    // The phase advances by 0.1 per frame step, so |sin| repeats about every 31 steps.
    focusPhase += static_cast<float>(ui::FrameStep()) * 0.1f;
}

bool CControl::MouseInsideOwners() const
{
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // One window in the chain that does not contain the mouse in its client area is enough to hide
    // the tooltip.
    for (const CWindowBase* w = owner; w != nullptr; w = w->owner)
        if (!w->HitTestClient(mx, my))
            return false;
    return true;
}

void CControl::DrawTooltip()
{
    const float left = owner != nullptr ? owner->clientX + x : 0.0f;
    const float top = owner != nullptr ? owner->clientY + y : 0.0f;
    const float mx = static_cast<float>(ui::MouseX()), my = static_cast<float>(ui::MouseY());
    // The inclusive test against width - 1 and height - 1 covers the same pixels as the
    // rectangle's exclusive right and bottom edges.
    const bool show = hidden == 0 && tooltip != nullptr && owner != nullptr && owner->focused != 0 &&
        left <= mx && mx <= left + static_cast<float>(width - 1) && top <= my &&
        my <= top + static_cast<float>(height - 1) && ui::IsAppActive() && MouseInsideOwners();
    Device* device = g_pD3DDevice;
    if (!show || device == nullptr || g_pFontRenderer == nullptr) {
        // The fade is reset so that the next appearance starts transparent again.
        tooltipFade = 0.0f;
        return;
    }
    const float tw = g_pFontRenderer->MeasureWidth(tooltip);
    // A balloon that would leave what it is drawn into moves inside it, its text with it, while its
    // tail stays over the control: the viewport is the screen, or the client area of the container
    // whose panel draws it.
    Viewport area {};
    device->GetViewport(&area);
    const float balloonWidth = TooltipBalloonWidth(tw);
    // The tail points at the control's middle, less 4, using integer halving. For example, a width
    // of 60 puts the anchor at left + 26.
    const float anchor = left + static_cast<float>(width / 2 - 4);
    const float x0 = KeepInside(
        anchor, balloonWidth, static_cast<float>(area.x), static_cast<float>(area.x + area.width));
    // The balloon is 32 pixels tall and sits directly above the control, moved down if that would
    // leave the viewport.
    const float y0 = KeepInside(
        top - 32.0f, 32.0f, static_cast<float>(area.y), static_cast<float>(area.y + area.height));
    // The alpha is the owner's alpha byte scaled by the fade. The fade rises by 0.1 per frame step
    // and is capped at 1, so it reaches full strength after about ten steps.
    const auto a = static_cast<uint32_t>(Trunc(static_cast<float>(owner->alphaByte) * tooltipFade));
    ui::BindAtlas();
    device->SetFVF(kFvfScreenVertex);
    DrawTooltipBalloon(device, x0, y0, tw, anchor, ui::WithAlpha(0xFFFFFF, a));
    g_pFontRenderer->DrawTextNow(x0 + 18, y0 + 8, tooltip, ui::WithAlpha(0x000000, a));
    tooltipFade += static_cast<float>(ui::FrameStep()) * 0.1f;
    if (tooltipFade > 1.0f)
        tooltipFade = 1.0f;
    ui::BindAtlas();
}

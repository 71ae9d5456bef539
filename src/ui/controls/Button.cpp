// The push button and the image button: per-frame polling of the confirm key, a lost press and the
// auto-repeat timer, the mouse press and release, and the bevelled face.
#include "ui/controls/Button.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/controls/ButtonLook.h"
#include "ui/controls/ControlInput.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using ui::Trunc;
using ui::WithAlpha;

namespace {

// A control without a window reports nowhere.
void Report(CControl* control)
{
    if (control->owner != nullptr)
        control->owner->OnControl(control);
}

} // namespace

void CButton::RepeatTick()
{
    // Repeats only while a press is held, by mouse or by key, on an auto-repeat button.
    if ((pressed == 0 && keyPress == 0) || autoRepeat == 0)
        return;
    const uint32_t now = ui::NowMs();
    // Unsigned subtraction still gives the elapsed time when the millisecond counter wraps. With
    // an interval of 100 and a last report at 1000, the next report comes at 1101.
    if (now - lastReportTime > static_cast<uint32_t>(repeatInterval)) {
        lastReportTime = now;
        Report(this);
    }
}

void CButton::ClearLostPress()
{
    // Only a mouse press is dropped when the left button is up; a press from the confirm key
    // survives.
    if (!ui::LeftHeld() && keyPress == 0)
        pressed = 0;
}

void CButton::PollConfirm()
{
    // Only the focused, enabled button of a running window reacts to the confirm key.
    if (focused == 0 || enabled == 0 || !ui::OwnerRunning(this))
        return;
    if (pressed != 0) {
        // A mouse press is not ended here. On a key release, a non-repeating button reports; a
        // repeating one already reported at the press and through RepeatTick.
        if (keyPress != 0 && ui::ConfirmReleased()) {
            pressed = keyPress = 0;
            if (ui::OwnerRunning(this) && autoRepeat == 0)
                Report(this);
        }
        return;
    }
    if (!ui::ConfirmPressed())
        return;
    // keyPress makes OnMouseUp ignore this press, so only the confirm release ends it.
    pressed = keyPress = 1;
    if (autoRepeat != 0) {
        lastReportTime = ui::NowMs();
        Report(this);
    }
}

void CButton::ResetWhenIdle()
{
    // Catches a press whose release this control never saw (the window lost the mouse, say).
    if (!ui::ConfirmOrLeftActive())
        pressed = keyPress = 0;
}

void CButton::DrawFace(float left, float top)
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // right and bottom are the last pixel inside the control.
    const float right = left + w - 1, bottom = top + h - 1;
    const ui::FaceGradient& g = pressed != 0 ? ui::kPressedFace : ui::kRaisedFace;
    b->AddGradientQuad(left, top, right, bottom, WithAlpha(g.topLeft, a), WithAlpha(g.bottomLeft, a),
                       WithAlpha(g.topRight, a), WithAlpha(g.bottomRight, a));
    // A pressed face gets the same grey on all four edges; a raised face gets white on the
    // top-left and black on the bottom-right.
    const uint32_t light = WithAlpha(pressed != 0 ? 0x333333 : 0xFFFFFF, a);
    const uint32_t dark = WithAlpha(pressed != 0 ? 0x333333 : 0x000000, a);
    b->AddHLine(left, top, w - 1, light);
    b->AddVLine(left, top, h - 1, light);
    // The dark edges are one pixel longer than the light ones and cover the bottom-right corner.
    b->AddHLine(left, bottom, w, dark);
    b->AddVLine(right, top, h, dark);
}

void CButton::DrawCaption(float left, float top)
{
    CFontRenderer* font = g_pFontRenderer;
    if (caption.empty() || font == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    const float shift = pressed != 0 ? 1.0f : 0.0f;
    // Centres the caption and moves it one pixel when pressed. A width of 80, a text 40 wide and
    // left 10 give 10 + 40 - 20 = 30.
    const float tx = static_cast<float>(
        Trunc(left + shift + static_cast<float>(width / 2) - font->MeasureWidth(caption.c_str()) * 0.5f));
    const float ty = static_cast<float>(
        Trunc(top + shift + static_cast<float>(height / 2) - font->GetLineHeight() * 0.5f + 1.0f));
    // A disabled caption keeps a quarter of the alpha: 255 >> 2 = 63.
    font->QueueText(tx, ty, caption.c_str(), WithAlpha(textColour, enabled != 0 ? a : a >> 2));
}

void CButton::Draw()
{
    if (hidden != 0)
        return;
    // The press state is settled for this frame before the face and caption read pressed.
    RepeatTick();
    ClearLostPress();
    PollConfirm();
    ResetWhenIdle();
    const float left = ui::ControlLeft(this), top = ui::ControlTop(this);
    DrawFace(left, top);
    DrawCaption(left, top);
}

void CButton::SetFocus(uint8_t focus)
{
    CControl::SetFocus(focus);
    // Losing the focus drops any press without a report.
    if (focus == 0)
        pressed = keyPress = 0;
}

void CButton::OnMouseDown(float, float)
{
    // A second press while already pressed is ignored, and so is a press on a hidden button or in
    // a window that is not running.
    if (hidden != 0 || !ui::OwnerRunning(this) || pressed != 0)
        return;
    pressed = 1;
    keyPress = 0;
    if (autoRepeat != 0) {
        lastReportTime = ui::NowMs();
        Report(this);
    }
}

void CButton::OnMouseUp(float, float)
{
    // A press from the confirm key is ended only by the confirm release, never by the mouse.
    if (pressed == 0 || keyPress != 0)
        return;
    pressed = keyPress = 0;
    // A non-repeating button reports on release; an auto-repeat button reported at the press.
    if (ui::OwnerRunning(this) && autoRepeat == 0)
        Report(this);
}

void CImageButton::SetImageRect(float u0, float v0, float u1, float v1)
{
    tu0 = u0;
    tv0 = v0;
    tu1 = u1;
    tv1 = v1;
}

void CImageButton::Draw()
{
    if (hidden != 0)
        return;
    // The image button runs neither the repeat timer nor the idle reset.
    ClearLostPress();
    PollConfirm();
    ui::DrawImageFace(this, pressed != 0, { tu0, tv0, tu1, tv1 });
}

namespace {

// The owner is set before the control joins the window's list. Without a window the control stands
// alone.
template <typename T>
T* Place(T* control, CWindowBase* window, float x, float y, int32_t w, int32_t h)
{
    control->owner = window;
    control->SetPosition(x, y);
    control->SetControlSize(w, h);
    if (window != nullptr)
        window->AddControl(control, 1);
    return control;
}

} // namespace

CButton* CreateButton(CWindowBase* window, float x, float y, float w, float h)
{
    return Place(new CButton(), window, x, y, Trunc(w), Trunc(h));
}

CImageButton* CreateImageButton(CWindowBase* window, float x, float y, float w, float h)
{
    return Place(new CImageButton(), window, x, y, Trunc(w), Trunc(h));
}

CCheckBox* CreateCheckBox(CWindowBase* window, float x, float y)
{
    // A check box is always 16 × 16.
    return Place(new CCheckBox(), window, x, y, 16, 16);
}

CImageToggleButton* CreateImageToggleButton(CWindowBase* window, float x, float y, float w, float h)
{
    auto* button = Place(new CImageToggleButton(), window, x, y, Trunc(w), Trunc(h));
    // It also joins the image pass, where DrawImage draws the textured face.
    if (window != nullptr)
        window->AddImagePassControl(button, 1);
    return button;
}

CImageButtonGroup* CreateImageButtonGroup(CWindowBase* window)
{
    // A group is 0 × 0 at the origin, so it is never hit.
    return Place(new CImageButtonGroup(), window, 0, 0, 0, 0);
}

CGroupCaption* CreateGroupCaption(CWindowBase* window, float x, float y, float w, float h)
{
    // The control itself stays 0 × 0; the frame it draws takes its size from frameWidth and
    // frameHeight.
    auto* group = Place(new CGroupCaption(), window, x, y, 0, 0);
    group->frameWidth = Trunc(w);
    group->frameHeight = Trunc(h);
    return group;
}

// The check box, the toggle buttons and their radio group, the image face the image buttons share,
// and the etched group frame.
#include "ui/controls/Button.h"

#include "app/DisplayDevice.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/controls/ButtonLook.h"
#include "ui/controls/ControlInput.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using ui::Trunc;
using ui::WithAlpha;

namespace {

// Passes the changed control to its owner window's OnControl so the window can react. A control
// with no owner changes silently.
void Report(CControl* control)
{
    if (control->owner != nullptr)
        control->owner->OnControl(control);
}

// Every corner samples the same solid texel, so only the colour argument shows and the quad comes
// out as a flat rectangle.
void Fill(CPrimitiveBatcher* b, float x0, float y0, float x1, float y1, uint32_t colour)
{
    b->AddQuad(x0, y0, x1, y1, colour, kSolidU, kSolidV, kSolidU, kSolidV);
}

} // namespace

namespace ui {

// Draws the face in three layers: the gradient, then the image cell tinted white, then a one-pixel
// bevel. A sunken face moves one pixel up and left and swaps the bevel colours, so the dark edge
// ends up on the top and left. Right and bottom are the last pixels inside the face: a width of 20
// at left 10 gives right 29.
void DrawImageFace(const CControl* control, bool sunken, const CellUv& uv)
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    const uint32_t a = OwnerAlpha(control);
    const float shift = sunken ? -1.0f : 0.0f;
    const float left = ControlLeft(control) + shift, top = ControlTop(control) + shift;
    const float w = static_cast<float>(control->width), h = static_cast<float>(control->height);
    const float right = left + w - 1, bottom = top + h - 1;
    b->AddGradientQuad(left, top, right, bottom, WithAlpha(kRaisedFace.topLeft, a), WithAlpha(kRaisedFace.bottomLeft, a),
                       WithAlpha(kRaisedFace.topRight, a), WithAlpha(kRaisedFace.bottomRight, a));
    // A disabled control draws its image at half alpha, so 255 becomes 127.
    b->AddQuad(left, top, right, bottom, WithAlpha(0xFFFFFF, control->enabled != 0 ? a : a >> 1), uv.u0, uv.v0, uv.u1,
               uv.v1);
    const uint32_t first = WithAlpha(sunken ? 0x333333 : 0xFFFFFF, a);
    const uint32_t second = WithAlpha(sunken ? 0xFFFFFF : 0x000000, a);
    b->AddHLine(left, top, w - 1, first);
    b->AddVLine(left, top, h - 1, first);
    b->AddHLine(left, bottom, w - 1, second);
    b->AddVLine(right, top, h - 1, second);
}

} // namespace ui

void CCheckBox::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (hidden != 0)
        return;
    // The confirm key flips the tick here, before the batcher check, so the toggle still happens
    // on a frame where nothing can be drawn.
    if (focused != 0 && ui::OwnerRunning(this) && ui::ConfirmPressed())
        ticked ^= 1;
    if (b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    const float L = ui::ControlLeft(this), T = ui::ControlTop(this);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The box is white when enabled and grey when disabled.
    Fill(b, L, T, L + w, T + h, WithAlpha(enabled != 0 ? 0xFFFFFF : 0x888888, a));
    const uint32_t black = WithAlpha(0x000000, a), light = WithAlpha(0xAAAAAA, a), mid = WithAlpha(0x888888, a);
    // Two rings form a sunken bevel. The outer ring is black on the top and left and light on the
    // bottom and right. The inner ring is light on the top and left and mid grey on the bottom and
    // right.
    b->AddHLine(L, T, w, black);
    b->AddVLine(L, T, h, black);
    b->AddHLine(L, T + h, w, light);
    b->AddVLine(L + w, T, h, light);
    b->AddHLine(L + 1, T + 1, w - 1, light);
    b->AddVLine(L + 1, T + 1, h - 1, light);
    b->AddHLine(L + 1, T + h - 1, w - 1, mid);
    b->AddVLine(L + w - 1, T + 1, h - 1, mid);
    if (ticked != 0) {
        // The tick is two black triangles that share the point (L+8, T+h-7), so its shape follows
        // the box height.
        b->AddTriangle(L + 2, T + 4, L + 5, T + h - 3, L + 8, T + h - 7, black, black, black);
        b->AddTriangle(L + 12, T + 2, L + 4, T + h - 8, L + 8, T + h - 7, black, black, black);
    }
    CFontRenderer* font = g_pFontRenderer;
    if (label == nullptr || font == nullptr)
        return;
    // The label sits two pixels right of the box. A black copy one pixel right and down gives it a
    // shadow, then the label colour is drawn over it, dimmed when the box is disabled.
    font->QueueText(L + w + 2 + 1, T + 1 + 1, label, black);
    font->QueueText(L + w + 2, T + 1, label, WithAlpha(labelColour, enabled != 0 ? a : a >> 1));
}

// The click position is ignored. A visible box whose owner is running toggles and reports the
// change.
void CCheckBox::OnMouseDown(float, float)
{
    if (hidden != 0 || !ui::OwnerRunning(this))
        return;
    ticked ^= 1;
    Report(this);
}

// A grouped button is first cleared along with every other member, so the flip always lands on 1:
// a click selects it and never clears it. A button with no group simply toggles between 0 and 1.
void CToggleButton::Select()
{
    if (group != nullptr)
        group->SetAll(0);
    state ^= 1;
    Report(this);
}

void CToggleButton::OnMouseDown(float, float)
{
    if (hidden == 0)
        Select();
}

// State 0 draws a raised bevel. State 1 moves the button one pixel up and left and swaps the bevel
// colours, so it looks pressed.
void CToggleButton::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (hidden != 0 || b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    const float shift = state == 1 ? -1.0f : 0.0f;
    const float L = ui::ControlLeft(this) + shift, T = ui::ControlTop(this) + shift;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const uint32_t first = WithAlpha(state == 1 ? 0x000000 : 0xFFFFFF, a);
    const uint32_t second = WithAlpha(state == 1 ? 0xFFFFFF : 0x000000, a);
    b->AddHLine(L, T, w - 1, first);
    b->AddVLine(L, T, h - 1, first);
    b->AddHLine(L, T + h - 1, w - 1, second);
    b->AddVLine(L + w - 1, T, h, second);
    CFontRenderer* font = g_pFontRenderer;
    if (caption == nullptr || font == nullptr)
        return;
    // The font's scale is shared state. It is set to this button's text scale only while the
    // caption is queued, then set back to 0.99.
    font->scaleX = font->scaleY = textScale;
    // The caption is centred on integer half sizes. With width 61, the half width is 30, and the
    // caption's start is L+30 minus half its measured width, truncated to a whole pixel.
    const float tx = static_cast<float>(Trunc(L + static_cast<float>(width / 2) - font->MeasureWidth(caption) * 0.5f));
    const float ty =
        static_cast<float>(Trunc(T + static_cast<float>(height / 2) - font->GetLineHeight() * 0.5f + 1.0f));
    font->QueueText(tx, ty, caption, WithAlpha(textColour, enabled != 0 ? a : a >> 1));
    font->scaleX = font->scaleY = 0.99f;
}

// Stores the texture along with the rectangle of the image cell inside it.
void CImageToggleButton::SetImage(CTexture* image, float u0, float v0, float u1, float v1)
{
    texture = image;
    tu0 = u0;
    tv0 = v0;
    tu1 = u1;
    tv1 = v1;
}

void CImageToggleButton::Draw()
{
    if (hidden != 0)
        return;
    // The confirm key only selects: it never clears a selected button.
    if (focused != 0 && owner != nullptr && owner->focused != 0 && state == 0 && ui::ConfirmPressed())
        Select();
    if (texture == nullptr)
        ui::DrawImageFace(this, state == 1, { tu0, tv0, tu1, tv1 });
}

// A null button is ignored. Duplicates are not checked, so a button added twice is visited twice
// by SetAll.
void CRadioGroup::AddButton(CToggleButton* button)
{
    if (button == nullptr)
        return;
    button->group = this;
    members.push_back(button);
}

// Sets every member through SetState, in the order the members were added.
void CRadioGroup::SetAll(int32_t value)
{
    for (CToggleButton* member : members)
        member->SetState(value);
}

// Each edge of the frame is drawn twice: black first, then white one pixel further right or down.
// This gives the frame an etched groove.
void CGroupCaption::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (hidden != 0 || b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(this);
    CFontRenderer* font = g_pFontRenderer;
    const float L = ui::ControlLeft(this), T = ui::ControlTop(this);
    const float W = static_cast<float>(frameWidth), H = static_cast<float>(frameHeight);
    const float m = caption != nullptr && font != nullptr ? font->MeasureWidth(caption) : 0.0f;
    const uint32_t black = WithAlpha(0x000000, a), white = WithAlpha(0xFFFFFF, a);
    for (int edge = 0; edge < 2; ++edge) {
        const uint32_t c = edge == 0 ? black : white;
        const float d = static_cast<float>(edge);
        // The top edge is split to leave a gap for the caption. It runs from L+1 for 20 pixels,
        // then resumes at L+m+20, where m is the caption width. With m 40 and W 200, the second
        // part starts at L+60 and runs 138 pixels. The top line sits at T+6, so a caption drawn at
        // T straddles it.
        b->AddHLine(L + 1, T + 6 + d, 20, c);
        b->AddHLine(L + m + 20, T + 6 + d, W - m - 22, c);
        b->AddHLine(L + 1, T + 6 + H - 2 + d, W - 3, c);
        b->AddVLine(L + d, T + 7, H - 3, c);
        b->AddVLine(L + W - 2 + d, T + 7, H - 3, c);
    }
    if (caption == nullptr || font == nullptr)
        return;
    // The caption gets a black shadow one pixel right and down, then the white text.
    font->QueueText(L + 21, T + 1, caption, black);
    font->QueueText(L + 20, T, caption, white);
}

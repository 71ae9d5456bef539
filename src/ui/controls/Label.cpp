/*
 * Creates and draws static text labels and image rectangles placed in a window's client area.
 * Drawing offsets each item by the owner's client origin. An optional black shadow is queued one
 * pixel down and right, then the item itself, with alpha taken from the owner. Labels go through
 * the font renderer, coloured labels with emoji; image rectangles queue a textured quad into the
 * primitive batch.
 */
#include "ui/controls/Label.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

namespace {

// The window becomes the owner even when null, but only a non-null window receives the control.
template <typename T>
T* Place(T* control, CWindowBase* window, float x, float y)
{
    control->owner = window;
    control->SetPosition(x, y);
    if (window != nullptr)
        window->AddControl(control, 1);
    return control;
}

uint32_t OwnerAlpha(const CControl* c)
{
    return c->owner != nullptr ? c->owner->alphaByte : 255u;
}

} // namespace

void CLabel::DrawWith(bool emoji, uint32_t alpha)
{
    CFontRenderer* font = g_pFontRenderer;
    // Nothing is drawn without an owner, since the position is relative to its client area.
    if (hidden != 0 || text == nullptr || font == nullptr || owner == nullptr)
        return;
    const float sx = owner->clientX + x, sy = owner->clientY + y;
    auto queue = [&](float qx, float qy, uint32_t c) {
        if (emoji)
            font->QueueTextWithEmoji(qx, qy, text, c);
        else
            font->QueueText(qx, qy, text, c);
    };
    if (shadow != 0)
        queue(sx + 1, sy + 1, ui::WithAlpha(0x000000, OwnerAlpha(this)));
    queue(sx, sy, ui::WithAlpha(colour, alpha));
}

void CLabel::Draw()
{
    const uint32_t a = OwnerAlpha(this);
    // A disabled label draws at half the owner's alpha, while its shadow keeps the full owner
    // alpha.
    DrawWith(false, enabled != 0 ? a : a / 2);
}

void CColorLabel::Draw()
{
    DrawWith(true, OwnerAlpha(this));
}

void CImageRect::SetUV(float u0, float v0, float u1, float v1)
{
    tu0 = u0;
    tv0 = v0;
    tu1 = u1;
    tv1 = v1;
}

void CImageRect::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (hidden != 0 || b == nullptr || owner == nullptr)
        return;
    const float sx = owner->clientX + x, sy = owner->clientY + y;
    const auto w = static_cast<float>(drawWidth), h = static_cast<float>(drawHeight);
    const uint32_t a = OwnerAlpha(this);
    if (shadow != 0)
        b->AddQuad(sx + 1, sy + 1, sx + w + 1, sy + h + 1, ui::WithAlpha(0x000000, a), tu0, tv0, tu1, tv1);
    b->AddQuad(sx, sy, sx + w, sy + h, ui::WithAlpha(0xFFFFFF, a), tu0, tv0, tu1, tv1);
}

CLabel* CreateLabel(CWindowBase* window, float x, float y, const char* text, uint32_t colour, uint8_t shadow)
{
    auto* label = Place(new CLabel(), window, x, y);
    label->text = text;
    label->colour = colour;
    label->shadow = shadow;
    return label;
}

CColorLabel* CreateColorLabel(CWindowBase* window, float x, float y, const char* text, uint32_t colour, uint8_t shadow)
{
    auto* label = Place(new CColorLabel(), window, x, y);
    label->text = text;
    label->colour = colour;
    label->shadow = shadow;
    return label;
}

CImageRect* CreateImageRect(CWindowBase* window, float x, float y, int32_t width, int32_t height)
{
    auto* image = Place(new CImageRect(), window, x, y);
    image->drawWidth = width;
    image->drawHeight = height;
    return image;
}

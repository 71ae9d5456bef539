// The look of the menus: the bar's gradient strip, the titles with their bevels and the open popup
// with its highlighted item. Drawn into the owning window's frame batch after its frame.
#include "ui/controls/MenuBar.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using ui::WithAlpha;

namespace {

// kSmallScale is the size of every menu caption. kNormalScale is the value the shared font scale
// is set back to after each caption, whatever the scale was before the call.
constexpr float kSmallScale = 0.9f, kNormalScale = 0.99f;

// Queues one caption at the small scale. It does nothing when there is no font renderer or the
// text is null.
void QueueSmall(float x, float y, const char* text, uint32_t colour)
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr || text == nullptr)
        return;
    font->scaleX = font->scaleY = kSmallScale;
    font->QueueText(x, y, text, colour);
    font->scaleX = font->scaleY = kNormalScale;
}

// Without an owner window the menus draw fully opaque.
uint32_t AlphaOf(const CControl* c)
{
    return c->owner != nullptr ? c->owner->alphaByte : 255u;
}

} // namespace

// The bar goes first so the titles lie on it. Each title draws its own popup straight after its
// caption and bevel, so a popup covers its own title's frame.
void CMenuBar::DrawMenus()
{
    DrawBar();
    for (CMenuTitle* title : titles)
        title->DrawTitle();
}

// A 20-pixel strip as wide as the client area. It starts 2 right of and 21 below the window origin
// (owner->x/y, not the client origin). Light top and left edges with dark bottom and right edges
// make it look raised. Every colour follows the window alpha.
void CMenuBar::DrawBar()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr || owner == nullptr)
        return;
    const uint32_t a = AlphaOf(this);
    const float x0 = owner->x + 2.0f, y0 = owner->y + 21.0f, cw = owner->clientWidth;
    b->AddGradientQuad(x0, y0, x0 + cw, y0 + 20.0f, WithAlpha(0xBDB6AD, a), WithAlpha(0x9C928C, a),
                       WithAlpha(0xA5A29C, a), WithAlpha(0x7B7573, a));
    b->AddHLine(x0, y0, cw, WithAlpha(0xEEEEEE, a));
    b->AddVLine(x0, y0, 20.0f, WithAlpha(0xEEEEEE, a));
    b->AddHLine(x0, y0 + 20.0f, cw, WithAlpha(0x222222, a));
    b->AddVLine(x0 + cw, y0, 20.0f, WithAlpha(0x222222, a));
}

// The caption sits 7 right and 25 down from the title's place in the window. It is black when the
// title is enabled and grey when not.
void CMenuTitle::DrawTitle()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr || owner == nullptr)
        return;
    const uint32_t a = AlphaOf(this);
    QueueSmall(owner->x + x + 7.0f, owner->y + y + 25.0f, caption, WithAlpha(enabled != 0 ? 0x000000 : 0x555555, a));
    if (hover != 0 || pressed != 0) {
        // Raised while hovered, sunk while pressed.
        const uint32_t first = hover != 0 ? WithAlpha(0xEEEEEE, a) : 0xFF222222u;
        const uint32_t second = hover != 0 ? 0xFF222222u : 0xFFEEEEEEu;
        // The bevel box is inset 3 and 23 from the window origin and is 4 pixels smaller than the
        // title. For example, a 60x18 title gets a 56x14 box.
        const float u = owner->x + x + 3.0f, v = owner->y + y + 23.0f;
        const float w = static_cast<float>(width) - 4.0f, h = static_cast<float>(height) - 4.0f;
        b->AddVLine(u, v, h, first);
        b->AddHLine(u, v, w, first);
        b->AddVLine(u + w, v, h, second);
        b->AddHLine(u, v + h, w, second);
    }
    if (popup != nullptr)
        popup->DrawPopup();
}

// A closed popup draws nothing. An open popup uses the bar's gradient and edges but at full
// opacity instead of the window alpha. It sits at the same +2/+21 offset from the window origin.
// Hidden items leave no gap, because they are skipped here rather than laid out.
void CPopupMenu::DrawPopup()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (open == 0 || b == nullptr || owner == nullptr)
        return;
    const float X = owner->x + x + 2.0f, Y = owner->y + y + 21.0f;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    b->AddGradientQuad(X, Y, X + w, Y + h, 0xFFBDB6ADu, 0xFF9C928Cu, 0xFFA5A29Cu, 0xFF7B7573u);
    b->AddVLine(X, Y, h, 0xFFEEEEEEu);
    b->AddHLine(X, Y, w, 0xFFEEEEEEu);
    b->AddVLine(X + w, Y, h, 0xFF222222u);
    b->AddHLine(X, Y + h, w, 0xFF222222u);
    for (CMenuItem* item : items)
        if (item->hidden == 0)
            item->DrawItem();
}

// Only an item that is both hovered and enabled gets the solid blue band and white text. A hovered
// disabled item stays grey. The caption is drawn 4 pixels in from the band's corner (offset 6/25
// against 2/21).
void CMenuItem::DrawItem()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr || owner == nullptr)
        return;
    uint32_t colour = enabled != 0 ? 0xFF000000u : 0xFF666666u;
    if (hover != 0 && enabled != 0) {
        const float X = owner->x + x + 2.0f, Y = owner->y + y + 21.0f;
        b->AddQuad(X, Y, X + static_cast<float>(width), Y + static_cast<float>(height), 0xFF0000AAu, kSolidU, kSolidV,
                   kSolidU, kSolidV);
        colour = 0xFFFFFFFFu;
    }
    QueueSmall(owner->x + x + 6.0f, owner->y + y + 25.0f, caption, colour);
}

/*
 * Implements the single edit menu that text-input fields share. The constructor records the
 * instance in g_pEditContextMenu and installs three hooks that fields call to show, hide or forget
 * it; the destructor removes them only while this instance is still the registered one. The window
 * manager creates the menu through the registered maker and runs Step each frame through
 * StepShared, so the menu's own running phase stays empty. ShowFor places the menu inside the
 * client area and remembers the field. Step tracks hover, and on a click it either dismisses the
 * menu through the field or hands the field the chosen item's index.
 */
#include "ui/menus/EditContextMenu.h"

#include "app/services/EditMenuClient.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/window/WindowSystem.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <cstring>

CEditContextMenu* g_pEditContextMenu = nullptr;

namespace {

constexpr float kWidth = 100.0f, kHeight = 72.0f;

// The hook does nothing while no menu instance exists, so fields can call it before the manager
// has made the overlay or after it is gone.
void HideShared()
{
    if (g_pEditContextMenu != nullptr)
        g_pEditContextMenu->Hide();
}

void ShowShared(CEditMenuClient* client, int32_t x, int32_t y)
{
    if (g_pEditContextMenu != nullptr)
        g_pEditContextMenu->ShowFor(client, x, y);
}

void ForgetShared(CEditMenuClient* client)
{
    if (g_pEditContextMenu != nullptr)
        g_pEditContextMenu->Forget(client);
}

// The manager passes the overlay as a plain window; the cast holds because the edit-menu maker
// registered below only ever makes a CEditContextMenu.
void StepShared(CWindowBase* menu)
{
    static_cast<CEditContextMenu*>(menu)->Step();
}

void FillRect(CPrimitiveBatcher* b, float x0, float y0, float x1, float y1, uint32_t colour)
{
    b->AddGradientQuad(x0, y0, x1, y1, colour, colour, colour, colour);
}

} // namespace

// The rectangles are relative to the menu and use exclusive right and bottom edges. The rows from
// 49 to 55 belong to no item and form the separator gap, so a click there hovers nothing and does
// nothing.
CEditContextMenu::CEditContextMenu()
    : items { { "Cut", { 1, 1, 100, 17 }, kEnabled },
              { "Copy", { 1, 17, 100, 33 }, kEnabled },
              { "Paste", { 1, 33, 100, 49 }, kEnabled },
              { "Delete", { 1, 55, 100, 71 }, kEnabled } }
{
    g_pEditContextMenu = this;
    g_hideSharedEditMenu = HideShared;
    g_showSharedEditMenu = ShowShared;
    g_forgetEditMenuClient = ForgetShared;
}

CEditContextMenu::~CEditContextMenu()
{
    // Another instance may have replaced this one in the global; that instance's hooks must then
    // stay in place.
    if (g_pEditContextMenu != this)
        return;
    g_pEditContextMenu = nullptr;
    g_hideSharedEditMenu = nullptr;
    g_showSharedEditMenu = nullptr;
    g_forgetEditMenuClient = nullptr;
}

void CEditContextMenu::Open()
{
    // Step is run by the manager rather than by a phase hook. The menu starts hidden at the origin
    // until ShowFor places it.
    openingPhase = nullptr;
    runningPhase = EmptyHook;
    closingPhase = WindowFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_HIDDEN;
    SetSize(kWidth, kHeight);
    alpha = backgroundAlpha = 1.0f;
    alphaByte = backgroundAlphaByte = 255;
    MoveTo(0.0f, 0.0f);
}

void CEditContextMenu::ShowFor(CEditMenuClient* owner, int32_t px, int32_t py)
{
    // A field that had the menu before no longer has it.
    if (client != nullptr && client != owner)
        client->m_editMenuShown = 0;
    client = owner;
    for (Item& item : items)
        item.flags &= static_cast<uint8_t>(~kHovered);
    // Worked example: in an 800 x 600 area with the 100 x 72 menu, a point of (760, 580) gives nx
    // = min(760, 700) = 700 and ny = min(580, 528) = 528. When the area is smaller than the menu,
    // the outer max pins that edge to 0.
    int32_t cw = 0, ch = 0;
    GetUiClientArea(&cw, &ch);
    const int32_t w = ui::Trunc(width), h = ui::Trunc(height);
    const int32_t nx = std::max(0, std::min(px, cw - w));
    const int32_t ny = std::max(0, std::min(py, ch - h));
    MoveTo(static_cast<float>(nx), static_cast<float>(ny));
    state = WINDOW_SHOWN;
}

void CEditContextMenu::SetItemEnabled(int32_t index, uint8_t flag)
{
    // An index outside the four items is ignored.
    if (index < 0 || index >= kItemCount)
        return;
    if (flag != 0)
        items[index].flags |= kEnabled;
    else
        items[index].flags &= static_cast<uint8_t>(~kEnabled);
}

void CEditContextMenu::Forget(CEditMenuClient* owner)
{
    if (client != owner)
        return;
    // With no client, a later click outside the menu hides it directly instead of going through a
    // field.
    client = nullptr;
    Hide();
}

void CEditContextMenu::Step()
{
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // The mouse is taken relative to the menu's top-left so that it can be compared with the item
    // rectangles. Hover is refreshed every frame, even without a click.
    const int32_t rx = ui::Trunc(static_cast<float>(mx) - x), ry = ui::Trunc(static_cast<float>(my) - y);
    for (Item& item : items) {
        if (item.rect.Contains(rx, ry))
            item.flags |= kHovered;
        else
            item.flags &= static_cast<uint8_t>(~kHovered);
    }
    if (!ui::LeftPressed())
        return;
    // The client is read once, before any call that could change it.
    CEditMenuClient* owner = client;
    // A click anywhere outside the window dismisses the menu.
    if (!HitTest(mx, my)) {
        // The field learns that its menu is gone, so its own mouse and keys work again.
        if (owner != nullptr)
            owner->HideEditMenu();
        else
            Hide();
        return;
    }
    // An item's index is its Command value, because the items are in CUT, COPY, PASTE, DELETE_TEXT
    // order. Only the first hovered item counts.
    for (int32_t i = 0; i < kItemCount; ++i) {
        if ((items[i].flags & kHovered) == 0)
            continue;
        // The separator and disabled items do nothing.
        if ((items[i].flags & kEnabled) == 0 || owner == nullptr)
            return;
        // The menu is hidden through the field before the command runs.
        owner->HideEditMenu();
        owner->OnEditMenuCommand(i);
        return;
    }
}

void CEditContextMenu::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (b == nullptr || font == nullptr)
        return;
    // Text is queued during the batch and flushed after End, so the labels land on top of the
    // quads. The atlas is bound again at the end for whatever draws next.
    font->ResetQueues();
    ui::BindAtlas();
    b->Begin(130);
    const float w = width, h = height;
    // The body is a four-colour gradient with a light top and left edge and a dark bottom and
    // right edge. Two one-pixel lines at rows 51 and 52 draw the separator inside the 49 to 55
    // gap.
    b->AddGradientQuad(x, y, x + w, y + h, 0xFFBDB6AD, 0xFF9C928C, 0xFFA5A29C, 0xFF7B7573);
    b->AddHLine(x, y, w, 0xFFDDDDDD);
    b->AddVLine(x, y, h, 0xFFDDDDDD);
    b->AddHLine(x, y + h, w + 1, 0xFF000000);
    b->AddVLine(x + w, y, h, 0xFF000000);
    b->AddHLine(x + 3, y + 51, w - 5, 0xFF444444);
    b->AddHLine(x + 3, y + 52, w - 5, 0xFFEEEEEE);
    for (const Item& item : items) {
        const bool enabled = (item.flags & kEnabled) != 0;
        uint32_t colour = enabled ? 0xFF000000 : 0xFF555555;
        // A disabled item is never highlighted, even while the mouse is over it.
        if (enabled && (item.flags & kHovered) != 0) {
            FillRect(b, x + static_cast<float>(item.rect.left), y + static_cast<float>(item.rect.top),
                     x + static_cast<float>(item.rect.right), y + static_cast<float>(item.rect.bottom), 0xFF0000FF);
            colour = 0xFFFFFFFF;
        }
        font->QueueText(x + static_cast<float>(item.rect.left + 3), y + static_cast<float>(item.rect.top + 1),
                        item.text, colour);
    }
    b->End();
    font->Flush();
    ui::BindAtlas();
}

CWindowBase* CreateEditContextMenu()
{
    return new CEditContextMenu();
}

void RegisterEditContextMenu()
{
    // The current maker table is read, two entries are replaced and the table is written back, so
    // the other overlays' makers stay as they were.
    OverlayWindowMakers makers = GetOverlayWindowMakers();
    makers.editMenu = CreateEditContextMenu;
    makers.editMenuStep = StepShared;
    RegisterOverlayWindowMakers(makers);
}

int32_t GetClipboardTextLength()
{
    IWindowSystem* system = g_pWindowSystem;
    if (system == nullptr || !system->HasClipboardText())
        return 0;
    const std::string text = system->GetClipboardText();
    // strlen counts only up to the first NUL, so text containing an embedded NUL reports fewer
    // bytes than the string holds.
    return static_cast<int32_t>(std::strlen(text.c_str()));
}

/*
 * Context menus show a column of text rows at a point, moved so they fit on the client area. Each
 * frame, one row under the mouse is marked as hovered. A left click on an enabled row closes the
 * menu and then sends that row's id and value to the target's OnContextMenuCommand. MakeMenu links
 * the menu to its owner through owner->contextMenu. Close removes that link and returns focus to
 * the owner, except when the close comes from losing activation. The field-map and floor-map menus
 * publish themselves in globals while they exist.
 */
#include "ui/menus/ContextMenu.h"

#include "app/DisplayDevice.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <cstring>

CFieldMapContextMenu* g_pFieldMapContextMenu = nullptr;
CFloorMapContextMenu* g_pFloorMapContextMenu = nullptr;

namespace {

constexpr int32_t kRowHeight = 16;
constexpr int32_t kCharWidth = 9;

// This is the running phase: every frame it draws the menu and then handles the mouse.
void MenuStep(CWindowBase* window)
{
    static_cast<CContextMenu*>(window)->Step();
}

// The menu is made and placed but not opened. Any menu the owner already recorded is replaced in
// owner->contextMenu.
template <typename T>
T* MakeMenu(CWindowBase* owner, CWindowBase* target, float x, float y)
{
    auto* menu = new T();
    menu->owner = owner;
    menu->target = target;
    menu->MoveTo(x, y);
    if (owner != nullptr)
        owner->contextMenu = menu;
    return menu;
}

} // namespace

// The size stays 800 by 600 until the display device reports a client width and height both above
// zero.
void GetUiClientArea(int32_t* width, int32_t* height)
{
    *width = 800;
    *height = 600;
    if (g_pDisplayDevice != nullptr && g_pDisplayDevice->clientWidth > 0 && g_pDisplayDevice->clientHeight > 0) {
        *width = g_pDisplayDevice->clientWidth;
        *height = g_pDisplayDevice->clientHeight;
    }
}

void CContextMenu::AddItem(uint8_t id, const char* text, int32_t value, uint8_t enabled)
{
    ContextMenuItem item;
    item.id = id;
    item.text = text;
    item.value = value;
    item.enabled = enabled;
    items.push_back(item);
    // The menu is laid out again after every item, so its size and position always fit the whole
    // list.
    Layout();
}

void CContextMenu::Layout()
{
    size_t longest = 0;
    for (const ContextMenuItem& item : items)
        longest = std::max(longest, item.text != nullptr ? std::strlen(item.text) : size_t { 0 });
    // Each character of the longest text takes 9 pixels and each row takes 16. Three items with a
    // longest text of 10 give 90 by 48.
    SetSize(static_cast<float>(kCharWidth * static_cast<int32_t>(longest)),
            static_cast<float>(kRowHeight * static_cast<int32_t>(items.size())));
    int32_t cw = 0, ch = 0;
    GetUiClientArea(&cw, &ch);
    // A menu larger than the screen keeps its top-left corner on it.
    float nx = std::min(x, static_cast<float>(cw) - width);
    float ny = std::min(y, static_cast<float>(ch) - height);
    // With a client width of 800, a 90-wide menu at x 760 moves to 710. The max against 0 keeps a
    // menu that is wider than the screen at x 0.
    MoveTo(std::max(nx, 0.0f), std::max(ny, 0.0f));
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].x = ui::Trunc(x + 1.0f);
        items[i].y = ui::Trunc(y + static_cast<float>(kRowHeight * static_cast<int32_t>(i)));
    }
}

// Every item with a matching id is changed, not just the first.
void CContextMenu::SetItemEnabled(uint8_t id, uint8_t flag)
{
    for (ContextMenuItem& item : items)
        if (item.id == id)
            item.enabled = flag;
}

void CContextMenu::Open()
{
    openingPhase = OpenAtOnce;
    runningPhase = MenuStep;
    closingPhase = nullptr;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    alpha = backgroundAlpha = 1.0f;
    alphaByte = backgroundAlphaByte = 255;
}

// Losing activation closes the menu. The flag tells Close not to hand focus back to the owner
// while focus is moving elsewhere.
uint8_t CContextMenu::OnActivate(uint8_t active)
{
    if (active == 0 && state != WINDOW_CLOSED) {
        m_losingFocus = true;
        Close();
        m_losingFocus = false;
    }
    return CWindowBase::OnActivate(active);
}

void CContextMenu::Close()
{
    CWindowBase::Close();
    if (owner == nullptr)
        return;
    CWindowManager* manager = g_pWindowManager;
    // Focus goes back to the owner only when the owner is still in the manager's list and has no
    // dialog child open.
    if (!m_losingFocus && manager != nullptr && manager->IndexOfWindow(owner, nullptr) && owner->dialogChild == nullptr)
        manager->SetFocusWindow(owner);
    if (owner->contextMenu == this)
        owner->contextMenu = nullptr;
}

void CContextMenu::Step()
{
    Draw();
    // A right press closes the menu without sending any command.
    if (ui::RightPressed()) {
        Close();
        return;
    }
    for (ContextMenuItem& item : items)
        item.hovered = 0;
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    // Hover is cleared every frame. Only a mouse inside the columns from trunc(x) to
    // trunc(x+width)-1 can hover a row.
    if (mx < ui::Trunc(x) || mx > ui::Trunc(x + width) - 1)
        return;
    ContextMenuItem* hovered = nullptr;
    for (ContextMenuItem& item : items)
        if (my >= item.y && my <= item.y + kRowHeight - 1) {
            item.hovered = 1;
            hovered = &item;
            break;
        }
    // A press on no row (below the last one) or on a disabled row does nothing.
    if (!ui::LeftPressed() || hovered == nullptr || hovered->enabled == 0)
        return;
    const uint8_t id = hovered->id;
    const int32_t value = hovered->value;
    CWindowBase* to = target;
    // The menu closes before the command is sent, so the owner's contextMenu is already cleared
    // when the target handles it.
    Close();
    if (to != nullptr)
        to->OnContextMenuCommand(id, value);
}

void CContextMenu::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (b == nullptr || font == nullptr)
        return;
    font->ResetQueues();
    // The batch's plain shapes sample the atlas's white texel.
    ui::BindAtlas();
    b->Begin(100);
    const float w = width, h = height;
    // The frame reaches 2 pixels outside the menu's area on every side.
    b->AddGradientQuad(x - 2, y - 2, x + w, y + h, 0xFFBDB6AD, 0xFF9C928C, 0xFFA5A29C, 0xFF7B7573);
    b->AddHLine(x - 2, y - 2, w + 3, 0xFFFFFFFF);
    b->AddVLine(x - 2, y - 2, h + 3, 0xFFFFFFFF);
    b->AddHLine(x - 2, y + h, w + 3, 0xFF000000);
    b->AddVLine(x + w, y - 2, h + 3, 0xFF000000);
    for (const ContextMenuItem& item : items) {
        const float ix = static_cast<float>(item.x), iy = static_cast<float>(item.y);
        // A disabled row is drawn translucent black, an enabled row plain black, and a hovered
        // enabled row white on a blue bar. A hovered disabled row gets no bar.
        uint32_t colour = 0x88000000;
        if (item.enabled != 0 && item.hovered != 0) {
            b->AddGradientQuad(ix - 2, iy - 1, ix + w - 1, iy + 16, 0xFF0000BB, 0xFF0000BB, 0xFF0000BB, 0xFF0000BB);
            colour = 0xFFFFFFFF;
        } else if (item.enabled != 0) {
            colour = 0xFF000000;
        }
        if (item.text != nullptr)
            font->QueueText(ix, iy, item.text, colour);
    }
    b->End();
    font->Flush();
    ui::BindAtlas();
}

CFieldMapContextMenu::CFieldMapContextMenu()
{
    g_pFieldMapContextMenu = this;
}

CFieldMapContextMenu::~CFieldMapContextMenu()
{
    if (g_pFieldMapContextMenu == this)
        g_pFieldMapContextMenu = nullptr;
}

CFloorMapContextMenu::CFloorMapContextMenu()
{
    g_pFloorMapContextMenu = this;
}

CFloorMapContextMenu::~CFloorMapContextMenu()
{
    if (g_pFloorMapContextMenu == this)
        g_pFloorMapContextMenu = nullptr;
}

CObjectContextMenu* CreateObjectContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y)
{
    return MakeMenu<CObjectContextMenu>(owner, target, x, y);
}

CFieldMapContextMenu* CreateFieldMapContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y)
{
    return MakeMenu<CFieldMapContextMenu>(owner, target, x, y);
}

CFloorMapContextMenu* CreateFloorMapContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y)
{
    return MakeMenu<CFloorMapContextMenu>(owner, target, x, y);
}

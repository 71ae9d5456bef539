// The menu state: titles opening and closing their popups, item clicks, and the mouse polling that
// keeps a click inside an open popup from reaching the window under it.
#include "ui/controls/MenuBar.h"

#include "app/Input.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <cstring>

namespace {

// The menus tell a press from the buttons themselves: the input's press flag is what they clear.
bool LeftPress()
{
    // Held now but not last frame, read from the button state, not from leftPressed, which an open
    // popup clears.
    return ui::LeftHeld() && !ui::LeftHeldBefore();
}

bool MouseInside(const CControl* c)
{
    if (c->owner == nullptr)
        return false;
    const int32_t dx = ui::MouseX() - ui::Trunc(c->owner->x + 2.0f + c->x);
    // A window at (100, 50) and a control at (10, 0) put the control's left at 112 and its top at
    // 71.
    const int32_t dy = ui::MouseY() - ui::Trunc(c->owner->y + 21.0f + c->y);
    return dx >= 0 && dx < c->width && dy >= 0 && dy < c->height;
}

bool OwnerFocused(const CControl* c)
{
    return c->owner != nullptr && c->owner->focused != 0;
}

int32_t CaptionBytes(const char* caption)
{
    return caption != nullptr ? static_cast<int32_t>(std::strlen(caption)) : 0;
}

void Report(CControl* control)
{
    if (control->owner != nullptr)
        control->owner->OnControl(control);
}

void DrawMenuBarOf(CControl* bar)
{
    // Only a CMenuBar is drawn; for any other control the cast gives null and nothing happens.
    if (auto* menus = dynamic_cast<CMenuBar*>(bar))
        menus->DrawMenus();
}

} // namespace

CMenuBar::~CMenuBar()
{
    for (CMenuTitle* title : titles)
        delete title;
}

void CMenuBar::Draw()
{
    // A window that loses the focus closes its open menu.
    if (!OwnerFocused(this))
        CloseMenus();
    for (size_t i = 0; i < titles.size(); ++i)
        titles[i]->Draw();
}

void CMenuBar::AddTitle(CMenuTitle* title)
{
    if (title == nullptr)
        return;
    titles.push_back(title);
    title->bar = this;
    LayoutTitles();
}

void CMenuBar::LayoutTitles()
{
    int32_t x = 0;
    for (CMenuTitle* title : titles) {
        // Titles sit left to right at their widths; widths 42 and 50 put them at x 0 and 42.
        title->SetPosition(static_cast<float>(x), 0.0f);
        x += title->width;
    }
}

void CMenuBar::OnTitleClicked(CMenuTitle* title)
{
    // A null title releases the active title's highlight, which happens after a popup closes.
    if (title == nullptr) {
        if (activeTitle != nullptr)
            activeTitle->pressed = activeTitle->hover = 0;
        activeTitle = nullptr;
        return;
    }
    if (activeTitle != nullptr) {
        if (activeTitle == title) {
            // A second click on the open title closes its menu.
            CloseMenus();
            title->pressed = 0;
            title->hover = 1;
            return;
        }
        // Switching from another title clears that title's highlight.
        activeTitle->pressed = activeTitle->hover = 0;
    }
    activeTitle = title;
    title->pressed = 1;
    title->hover = 0;
    // A title with a popup stays active while it is open; one without reports itself as a command
    // and is released at once.
    if (title->popup != nullptr) {
        OpenPopup(title->popup);
        return;
    }
    Report(title);
    activeTitle = nullptr;
}

void CMenuBar::OpenPopup(CPopupMenu* popup)
{
    if (openPopup != nullptr)
        openPopup->open = 0;
    openPopup = popup;
    if (popup != nullptr)
        popup->Open();
}

void CMenuBar::CloseMenus()
{
    // With no open popup, the active title is left as it is.
    if (openPopup == nullptr)
        return;
    openPopup->open = 0;
    openPopup = nullptr;
    if (activeTitle != nullptr)
        activeTitle->pressed = activeTitle->hover = 0;
    activeTitle = nullptr;
}

CMenuTitle::~CMenuTitle()
{
    delete popup;
}

void CMenuTitle::Draw()
{
    // A disabled title, or one in an unfocused window, loses its highlight and does not update its
    // popup.
    if (!OwnerFocused(this) || enabled == 0) {
        hover = pressed = 0;
        return;
    }
    const bool inside = MouseInside(this);
    // The click returns before the popup updates, so that popup does not see the press as an
    // outside click.
    if (inside && LeftPress()) {
        if (bar != nullptr)
            bar->OnTitleClicked(this);
        return;
    }
    // While a popup is open, hover and pressed stay as OnTitleClicked left them.
    if (bar == nullptr || bar->openPopup == nullptr) {
        hover = inside ? 1 : 0;
        pressed = 0;
    }
    if (popup != nullptr)
        popup->Draw();
}

CPopupMenu::~CPopupMenu()
{
    for (CMenuItem* item : items)
        delete item;
}

void CPopupMenu::Open()
{
    open = 1;
    // No item keeps a stale highlight from the last time the popup was open.
    for (CMenuItem* item : items)
        item->hover = 0;
}

void CPopupMenu::AddItem(CMenuItem* item)
{
    if (item == nullptr)
        return;
    items.push_back(item);
    LayoutItems();
}

void CPopupMenu::LayoutItems()
{
    int32_t widest = 0, shown = 0;
    // The width is the longest visible caption at 8 pixels a byte plus 8: "Open" gives 40.
    for (CMenuItem* item : items)
        if (item->hidden == 0 && CaptionBytes(item->caption) * 8 + 8 > widest)
            widest = CaptionBytes(item->caption) * 8 + 8;
    for (CMenuItem* item : items) {
        if (item->hidden != 0) {
            // Hidden items take no room; with the middle one of three hidden, the third sits at y
            // + 20.
            item->SetControlSize(0, 0);
            continue;
        }
        item->SetPosition(x, y + 20.0f * static_cast<float>(shown++));
        item->SetControlSize(widest, 20);
    }
    SetControlSize(widest, 20 * shown);
}

void CPopupMenu::Draw()
{
    if (open == 0)
        return;
    // A press inside keeps the popup open and is cleared, while a press outside closes it and
    // releases the title.
    if (MouseInside(this)) {
        // The window's own dispatch and the controls that run later this frame must not see it.
        if (g_pInput != nullptr)
            g_pInput->leftPressed = 0;
    } else if (LeftPress() && bar != nullptr) {
        bar->CloseMenus();
        bar->OnTitleClicked(nullptr);
    }
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->Draw();
}

void CMenuItem::SetHidden(int32_t flag)
{
    // The popup is laid out again so the shown items close up.
    hidden = flag;
    if (popup != nullptr)
        popup->LayoutItems();
}

void CMenuItem::Draw()
{
    if (enabled == 0 || hidden != 0)
        return;
    if (!MouseInside(this)) {
        hover = 0;
        return;
    }
    hover = 1;
    // An item reports only on a fresh press over it.
    if (!LeftPress())
        return;
    Report(this);
    if (bar != nullptr) {
        bar->CloseMenus();
        bar->OnTitleClicked(nullptr);
    }
}

CMenuBar* CreateMenuBar(CWindowBase* window)
{
    auto* bar = new CMenuBar();
    bar->owner = window;
    bar->SetPosition(0.0f, 0.0f);
    if (window != nullptr)
        window->menuBar = bar;
    // Each new bar sets the global drawer hook.
    g_menuBarDrawer = DrawMenuBarOf;
    return bar;
}

CMenuTitle* CreateMenuTitle(CWindowBase* window, const char* caption)
{
    auto* title = new CMenuTitle();
    title->owner = window;
    title->caption = caption;
    // A caption of 4 bytes such as "File" gives a width of 42 and a height of 20.
    title->SetControlSize(CaptionBytes(caption) * 8 + 10, 20);
    return title;
}

CPopupMenu* CreatePopupMenu(CMenuTitle* title)
{
    auto* popup = new CPopupMenu();
    popup->owner = title->owner;
    // The popup copies title->bar now, so the title must already be on a bar, or outside clicks
    // and item clicks cannot close the menu.
    popup->bar = title->bar;
    popup->title = title;
    title->popup = popup;
    // The title's x comes from LayoutTitles, so AddTitle must come before this call.
    popup->SetPosition(title->x + 1.0f, title->y + 20.0f);
    // This size holds only until the first AddItem runs LayoutItems.
    popup->SetControlSize(100, 300);
    return popup;
}

CMenuItem* CreateMenuItem(CPopupMenu* popup, const char* caption)
{
    auto* item = new CMenuItem();
    item->owner = popup->owner;
    // The item copies the popup's bar, so the popup must be created after the title joins the bar.
    item->bar = popup->bar;
    item->popup = popup;
    item->caption = caption;
    return item;
}

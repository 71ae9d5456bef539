#pragma once
// The pull-down menus of the large windows: a 20-pixel bar under the title bar holding titles, a
// popup of items under a title, at most one popup open. The Draw slot of these controls polls the
// mouse once per frame (the owning window calls it on the bar at the start of its running phase,
// before its own mouse dispatch); the owning window's frame draws them afterwards through
// DrawMenus. Their places are relative to (window x + 2, window y + 21), the client origin the
// window would have without a bar. Titles and items take enabled and hidden from the control base.
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CWindowBase;
class CMenuBar;
class CPopupMenu;
class CMenuTitle;

class CMenuItem : public CControl {
public:
    // Update.
    void Draw() override;
    void DrawItem();
    void SetHidden(int32_t flag);

    // Not owned.
    const char* caption = nullptr;
    CMenuBar* bar = nullptr;
    CPopupMenu* popup = nullptr;
    int32_t hover = 0;
};

class CPopupMenu : public CControl {
public:
    ~CPopupMenu() override;
    // Update.
    void Draw() override;
    void DrawPopup();
    void AddItem(CMenuItem* item);
    void LayoutItems();
    void Open();

    int32_t open = 0;
    CMenuBar* bar = nullptr;
    CMenuTitle* title = nullptr;
    // Owned.
    std::vector<CMenuItem*> items;
};

class CMenuTitle : public CControl {
public:
    ~CMenuTitle() override;
    // Update.
    void Draw() override;
    void DrawTitle();

    // Not owned.
    const char* caption = nullptr;
    int32_t hover = 0;
    int32_t pressed = 0;
    CMenuBar* bar = nullptr;
    // Owned; null: the title is a command of its own.
    CPopupMenu* popup = nullptr;
};

// The owning window deletes the bar in its destructor; the bar deletes its titles, popups and items.
class CMenuBar : public CControl {
public:
    ~CMenuBar() override;
    // Update: once per frame.
    void Draw() override;
    void DrawMenus();
    void DrawBar();
    void AddTitle(CMenuTitle* title);
    void LayoutTitles();
    void OnTitleClicked(CMenuTitle* title);
    void OpenPopup(CPopupMenu* popup);
    void CloseMenus();

    // Owned.
    std::vector<CMenuTitle*> titles;
    CPopupMenu* openPopup = nullptr;
    // The title whose popup is open, or that is being pressed.
    CMenuTitle* activeTitle = nullptr;
};

// The bar becomes the window's menu bar (not a member of its control list).
CMenuBar* CreateMenuBar(CWindowBase* window);
CMenuTitle* CreateMenuTitle(CWindowBase* window, const char* caption);
CPopupMenu* CreatePopupMenu(CMenuTitle* title);
// The item still has to be added to the popup.
CMenuItem* CreateMenuItem(CPopupMenu* popup, const char* caption);

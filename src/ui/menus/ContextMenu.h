#pragma once
// The pop-up command menus the editor's views open where the operator right-clicks: a list of
// items laid out from their texts, kept on the screen, the row under the mouse highlighted, and the
// chosen item's id and value sent to a target window. Each opener has its own kind so that it can
// keep its own instance.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

struct ContextMenuItem {
    uint8_t id = 0;
    // A text-table entry; not owned.
    const char* text = nullptr;
    int32_t value = 0;
    // The row's top-left on the screen, set by the layout.
    int32_t x = 0, y = 0;
    uint8_t hovered = 0;
    uint8_t enabled = 1;
};

class CContextMenu : public CWindowBase {
public:
    ~CContextMenu() override = default;

    uint8_t OnActivate(uint8_t active) override;
    void Close() override;
    void OnLButtonDown(float, float) override { }
    void Open() override;
    void Draw() override;

    // Appends an item (not hovered) and lays the whole menu out again.
    void AddItem(uint8_t id, const char* text, int32_t value, uint8_t enabled);
    // Every item with that id.
    void SetItemEnabled(uint8_t id, uint8_t flag);
    // The running phase: draw, then the mouse.
    void Step();

    std::vector<ContextMenuItem> items;
    CWindowBase* target = nullptr;

private:
    void Layout();

    // Set while the menu closes because another window takes the focus: that window keeps it.
    bool m_losingFocus = false;
};

class CObjectContextMenu : public CContextMenu {
};

class CFieldMapContextMenu : public CContextMenu {
public:
    CFieldMapContextMenu();
    ~CFieldMapContextMenu() override;
};

class CFloorMapContextMenu : public CContextMenu {
public:
    CFloorMapContextMenu();
    ~CFloorMapContextMenu() override;
};

extern CFieldMapContextMenu* g_pFieldMapContextMenu;
extern CFloorMapContextMenu* g_pFloorMapContextMenu;

// Makes the menu at the mouse point (x, y) for `owner`, sends its commands to `target` and links it
// as the owner's context menu. The opener adds the items and opens it with the manager (focus 1).
CObjectContextMenu* CreateObjectContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y);
CFieldMapContextMenu* CreateFieldMapContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y);
CFloorMapContextMenu* CreateFloorMapContextMenu(CWindowBase* owner, CWindowBase* target, float x, float y);

// The display's client area, 800 x 600 before the display device knows it.
void GetUiClientArea(int32_t* width, int32_t* height);

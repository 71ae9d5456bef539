#pragma once
// A row of tabs standing on a flat grey panel. The tab control draws and hit-tests its own tabs
// (they are not in the window's control list); a click on a tab that is not selected selects it and
// reports the tab itself to the window, which then shows the matching content.
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CTabControl;
class CWindowBase;

class CTabButton : public CControl {
public:
    ~CTabButton() override = default;
    // Only computes the tab's screen rectangle; the tab control draws the tab.
    void Draw() override;
    // Half-open screen rectangle test.
    bool Contains(int32_t px, int32_t py) const;

    float rectX = 0.0f, rectY = 0.0f;
    int32_t rectWidth = 0, rectHeight = 0;
    // Not owned.
    const char* caption = nullptr;
    CTabControl* tabControl = nullptr;
    uint32_t captionColour = 0xFF000000;
    int32_t selected = 0;
};

class CTabControl : public CControl {
public:
    ~CTabControl() override;
    void Draw() override;

    // Takes ownership of the tab.
    void AddTab(CTabButton* tab);
    // Places the shown tabs side by side; windows call it again after hiding or showing tabs.
    void LayoutTabs();
    // Selects without reporting; only the index's low byte counts.
    void SelectTab(int32_t index);

    int32_t rowHeight = 0;
    int32_t panelWidth = 0;
    // Measured from the control's top, the tab row included.
    int32_t panelHeight = 0;
    uint32_t panelColour = 0xFFAAAAAA;
    std::vector<CTabButton*> tabs;
    CTabButton* selectedTab = nullptr;

private:
    void Select(CTabButton* tab);
    void DrawPanel(float X, float Y, uint32_t a) const;
    void DrawTabShape(const CTabButton& tab, uint32_t a) const;
    void DrawCaption(const CTabButton& tab, uint32_t a) const;
    void HandleClick();
};

CTabControl* CreateTabControl(CWindowBase* window, float x, float y, int32_t panelWidth, int32_t panelHeight);
// The tab is added to nothing; CTabControl::AddTab places it.
CTabButton* CreateTabButton(CWindowBase* window, int32_t width, int32_t height, const char* caption);

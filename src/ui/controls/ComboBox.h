#pragma once
// The single-choice selector: a sunken field with the chosen item's text and an arrow box that
// opens a drop-down list of the items under it. Items are (text, value) pairs; the text is shown,
// the value is what the window reads back. Choosing a row reports the combo box to its window.
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CDropDownList;
class CDropDownScrollBar;
class CWindowBase;

class CComboBox : public CControl {
public:
    CComboBox();
    ~CComboBox() override;

    void Draw() override;
    void SetFocus(uint8_t focus) override;
    void OnMouseDown(float x, float y) override;
    void OnMouseUp(float x, float y) override;

    // Not owned.
    void AddItem(const char* text, uint32_t value);
    // Also closes an open list, whose rows would otherwise outlive the items.
    void Clear();
    // 0 without items or without a selection.
    uint32_t GetSelectedValue() const;
    // The first item with this value; the selection is kept when none has it.
    void SelectValue(uint32_t value);
    int32_t ItemCount() const { return static_cast<int32_t>(itemTexts.size()); }
    // The selected index names an existing item.
    bool HasSelection() const { return selectedIndex >= 0 && selectedIndex < ItemCount(); }

    void OpenList();
    void CloseList();

    uint32_t backgroundColour = 0xFFFFFFFF;
    uint32_t textColour = 0xFF000000;
    std::vector<const char*> itemTexts;
    std::vector<uint32_t> itemValues;
    int32_t selectedIndex = 0;
    int32_t visibleRows = 5;
    CDropDownList* dropDown = nullptr;
    int32_t arrowPressed = 0;

private:
    void DrawArrowBox() const;
};

class CDropDownList : public CControl {
public:
    explicit CDropDownList(CComboBox* owningCombo);
    ~CDropDownList() override;

    void Draw() override;
    void SetFirstVisible(int32_t row);
    bool IsDrawing() const { return m_drawing; }

    CComboBox* combo;
    uint32_t backgroundColour = 0xFFFFFFFF;
    uint32_t textColour = 0xFF000000;
    int32_t firstVisible = 0;
    int32_t highlighted = 0;
    int32_t armed = 0;
    int32_t closeRequest = 0;
    CDropDownScrollBar* scrollBar = nullptr;

private:
    bool BarBusy() const;
    void HandleKeys();
    void HandleClick();
    void Hover();
    void DrawRows() const;
    void ScrollToHighlighted();

    bool m_drawing = false;
};

CComboBox* CreateComboBox(CWindowBase* window, float x, float y, int32_t w, int32_t h);
CDropDownList* CreateDropDownList(CComboBox* combo);

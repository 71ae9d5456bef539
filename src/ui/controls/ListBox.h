#pragma once
// A single-column list of coloured text rows, 16 pixels each, with the selected row drawn red and a
// scroll bar once it holds more rows than it shows. A click on a row or the arrow keys select, and
// the list box reports itself to its window.
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CListScrollBar;
class CWindowBase;

class CListBox : public CControl {
public:
    CListBox();
    ~CListBox() override;

    void Draw() override;

    // The text is not owned; only the colour's RGB is used.
    void AddItem(const char* text, uint32_t value, uint32_t colour);
    void Clear();
    void SetFirstVisible(int32_t row);
    // The list box's hidden word and its scroll bar's.
    void SetHidden(int32_t flag);
    // Owner, rows, position and size (width, rows x 16 + 4); the box goes at the end of the window's
    // control list.
    void PlaceIn(CWindowBase* window, float x, float y, int32_t width, int32_t rows);
    int32_t RowCount() const { return static_cast<int32_t>(rowTexts.size()); }
    // The selected row names an existing row.
    bool HasSelection() const { return selectedRow >= 0 && selectedRow < RowCount(); }

    uint32_t backgroundColour = 0xFFFFFFFF;
    int32_t visibleRows = 5;
    int32_t firstVisible = 0;
    std::vector<const char*> rowTexts;
    std::vector<uint32_t> rowValues;
    std::vector<uint32_t> rowColours;
    CListScrollBar* scrollBar = nullptr;
    int32_t selectedRow = -1;
    // While set the list box only draws.
    uint8_t readOnly = 0;

protected:
    static constexpr int32_t kRowHeight = 16;

    bool BarBusy() const;
    // The row under this frame's left click, or -1: the owner must have the focus and run, the scroll
    // bar must not be held, and the click must land on a row inside the frame and left of the bar.
    int32_t ClickedRow() const;
    void HandleClick();
    void HandleKeys();
    void ScrollToSelected();
    void DrawRows() const;
};

CListBox* CreateListBox(CWindowBase* window, float x, float y, int32_t width, int32_t visibleRows);

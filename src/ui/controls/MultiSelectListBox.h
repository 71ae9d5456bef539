#pragma once
// A list box in which any set of rows can be selected at once: plain, Ctrl, Shift and Shift+Ctrl
// clicks and the Up and Down keys. The list box's own selected row is the cursor (drawn red, moved
// by the keys, the end of a range); the anchor is where the last plain or Ctrl click happened.
// Clicks report the box to the window, key moves do not; the window reads the selection bytes.
#include "ui/controls/ListBox.h"

#include <cstdint>
#include <vector>

class CMultiSelectListBox : public CListBox {
public:
    ~CMultiSelectListBox() override = default;
    void Draw() override;

    void AddItem(const char* text, uint32_t value, uint32_t colour);
    void Clear();
    void ClearSelection();
    int32_t CountSelected() const;

    // One byte a row, 1 selected.
    std::vector<uint8_t> selection;
    int32_t anchor = 0;

private:
    // Every row between the anchor and `row`, both included.
    void SelectRange(int32_t row);
    void HandleClick();
    void HandleKeys();
    // The selection after the cursor moved by a key.
    void ApplyKeyMove();
    void DrawRows() const;
};

// Size (width, rows x 16 + 4), added at the end of the window's control list.
CMultiSelectListBox* CreateMultiSelectListBox(CWindowBase* window, float x, float y, float width, int32_t visibleRows);

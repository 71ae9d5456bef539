/*
 * Adds a selection byte per row to the plain list box and keeps it parallel to the row texts. Each
 * Draw call runs in a fixed order: it grows the byte vector to the row count, applies a click,
 * applies Up/Down keys, then draws the field and rows. A click changes the bytes, the anchor and
 * the cursor (selectedRow), then reports the box to the owner window. Key moves change the cursor
 * and the bytes but report nothing. Shift ranges always run from the anchor, which only plain
 * clicks, Ctrl clicks and plain key moves set.
 */
#include "ui/controls/MultiSelectListBox.h"

#include "app/Input.h"
#include "draw/FontRenderer.h"
#include "ui/controls/ListKeys.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include <algorithm>
#include <numeric>

using ui::Trunc;
using ui::WithAlpha;

namespace {

bool ShiftHeld()
{
    return g_pInput != nullptr && g_pInput->IsShiftDown();
}

bool CtrlHeld()
{
    return g_pInput != nullptr && g_pInput->IsCtrlDown();
}

} // namespace

// The new row's byte starts at 0, so the vector stays one byte per row.
void CMultiSelectListBox::AddItem(const char* text, uint32_t value, uint32_t colour)
{
    CListBox::AddItem(text, value, colour);
    selection.push_back(0);
}

// The anchor goes back to row 0, so a Shift click on a new list ranges from the first row.
void CMultiSelectListBox::Clear()
{
    CListBox::Clear();
    selection.clear();
    anchor = 0;
}

void CMultiSelectListBox::ClearSelection()
{
    std::fill(selection.begin(), selection.end(), uint8_t { 0 });
}

// A sum of the bytes. It equals the number of selected rows because every byte is kept at 0 or 1
// (the Ctrl toggle flips between them).
int32_t CMultiSelectListBox::CountSelected() const
{
    return std::accumulate(selection.begin(), selection.end(), 0);
}

// It only sets bytes and never clears any; callers clear first when the range should replace the
// selection. For example, anchor 7 and row 2 set rows 2 through 7. Both ends are clamped into the
// row range.
void CMultiSelectListBox::SelectRange(int32_t row)
{
    const int32_t from = std::clamp(std::min(anchor, row), 0, RowCount() - 1);
    const int32_t to = std::clamp(std::max(anchor, row), 0, RowCount() - 1);
    for (int32_t r = from; r <= to; ++r)
        selection[static_cast<size_t>(r)] = 1;
}

// Shift replaces the selection with the range, and Shift+Ctrl adds the range to it; neither moves
// the anchor, so repeated Shift clicks grow or shrink from the same row. Ctrl toggles one row and
// makes it the anchor. A plain click selects only that row. A negative row means no row was
// clicked, and nothing changes.
void CMultiSelectListBox::HandleClick()
{
    const int32_t row = ClickedRow();
    if (row < 0)
        return;
    const bool shift = ShiftHeld(), ctrl = CtrlHeld();
    if (shift) {
        if (!ctrl)
            ClearSelection();
        SelectRange(row);
    } else if (ctrl) {
        selection[static_cast<size_t>(row)] ^= 1;
        anchor = row;
    } else {
        ClearSelection();
        anchor = row;
        selection[static_cast<size_t>(row)] = 1;
    }
    selectedRow = row;
    owner->OnControl(this);
}

// Shift rebuilds the range from the anchor to the new cursor. Ctrl moves only the cursor and
// leaves the bytes alone. A plain key selects just the cursor row and moves the anchor there.
void CMultiSelectListBox::ApplyKeyMove()
{
    if (ShiftHeld()) {
        ClearSelection();
        SelectRange(selectedRow);
    } else if (!CtrlHeld()) {
        ClearSelection();
        anchor = selectedRow;
        selection[static_cast<size_t>(selectedRow)] = 1;
    }
    ScrollToSelected();
}

// Keys apply only when the window is focused and running, this box has the focus, a row is already
// selected, and the bar is not busy. Up and Down are both checked, so both held in one frame move
// up and then back down. The cursor is clamped to the first and last row.
void CMultiSelectListBox::HandleKeys()
{
    if (!ui::OwnerFocusedAndRunning(*this) || focused == 0 || !HasSelection() || BarBusy())
        return;
    if (ui::UpKeyDown()) {
        selectedRow = std::max(selectedRow - 1, 0);
        ApplyKeyMove();
    }
    if (ui::DownKeyDown()) {
        selectedRow = std::min(selectedRow + 1, RowCount() - 1);
        ApplyKeyMove();
    }
}

void CMultiSelectListBox::DrawRows() const
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr)
        return;
    const float L = ui::ControlLeft(*this), T = ui::ControlTop(*this);
    const uint32_t a = ui::OwnerAlpha(*this);
    for (int32_t i = 0; i < visibleRows && firstVisible + i < RowCount(); ++i) {
        const int32_t row = firstVisible + i;
        const auto r = static_cast<size_t>(row);
        // Row i's text sits kRowHeight*i below the field's top plus 3. The band runs from 1 above
        // the text to 15 below it.
        const float textY = T + 3 + static_cast<float>(kRowHeight * i);
        uint32_t colour = rowColours[r];
        if (selection[r] != 0) {
            colour = 0xFFFFFF;
            ui::FillRect(L + 2, textY - 1, L + static_cast<float>(width) - 1, textY + 15, WithAlpha(0x0000FF, a));
        }
        // The cursor's red overrides the selected white but keeps the blue band, so a selected
        // cursor row is red on blue.
        if (row == selectedRow)
            colour = 0xFF0000;
        font->QueueTextWithEmoji(L + 4, textY, rowTexts[r], WithAlpha(colour, a));
    }
}

void CMultiSelectListBox::Draw()
{
    if (hidden != 0)
        return;
    // Rows added through the plain list box's AddItem still get their unselected byte.
    selection.resize(rowTexts.size(), 0);
    // Unlike the plain list box, the read-only flag does not stop the input here.
    HandleClick();
    HandleKeys();
    ui::DrawSunkenField(*this, backgroundColour);
    DrawRows();
}

// Placement and sizing are left to PlaceIn. The width is truncated to whole pixels first.
CMultiSelectListBox* CreateMultiSelectListBox(CWindowBase* window, float x, float y, float width, int32_t visibleRows)
{
    auto* list = new CMultiSelectListBox();
    list->PlaceIn(window, x, y, Trunc(width), visibleRows);
    return list;
}

/*
 * Keeps each row as an entry in three parallel vectors: text, value and colour. Each Draw first
 * handles the click and the arrow keys, unless readOnly is set, and then paints the sunken field
 * and the visible rows. A change of selection, and every frame the keys are handled with a
 * selection, calls the owner's OnControl. The scroll bar is made by AddItem once the rows
 * outnumber visibleRows and sits in the owner's overlay list. Clear and the destructor take it out
 * of that list. PlaceIn sets owner, visibleRows and the height, which the input and drawing code
 * read.
 */
#include "ui/controls/ListBox.h"

#include "draw/FontRenderer.h"
#include "ui/controls/ListKeys.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using ui::Trunc;

CListBox::CListBox()
{
    // HandleKeys acts only while focused is set, so the box must be able to take the focus.
    focusable = 1;
}

CListBox::~CListBox()
{
    // The bar lives in the owner's overlay list, so it is taken out through the owner.
    if (scrollBar != nullptr && owner != nullptr)
        owner->RemoveOverlayControl(scrollBar);
}

void CListBox::AddItem(const char* text, uint32_t value, uint32_t colour)
{
    // All three vectors grow together, so one index names a row's text, value and colour.
    rowTexts.push_back(text);
    rowValues.push_back(value);
    rowColours.push_back(colour);
    // An existing bar only needs its thumb recomputed; with the default 5 shown rows the bar is
    // created by the sixth item.
    if (scrollBar != nullptr) {
        scrollBar->UpdateThumbMetrics();
        scrollBar->SyncThumb();
    } else if (RowCount() > visibleRows) {
        scrollBar = CreateListScrollBar(this);
        if (owner != nullptr)
            owner->AddOverlayControl(scrollBar, 1);
    }
}

void CListBox::Clear()
{
    selectedRow = -1;
    rowTexts.clear();
    rowValues.clear();
    rowColours.clear();
    firstVisible = 0;
    // Selection and scroll are reset before the bar goes, so no index is left pointing at a
    // removed row.
    if (scrollBar == nullptr)
        return;
    CListScrollBar* bar = scrollBar;
    scrollBar = nullptr;
    // With no owner there is no overlay list to leave, so the box deletes the bar itself.
    if (owner != nullptr)
        owner->RemoveOverlayControl(bar);
    else
        delete bar;
}

void CListBox::SetFirstVisible(int32_t row)
{
    // Clamps to 0 to RowCount minus visibleRows; with 12 rows and 5 shown, a request of 10 becomes
    // 7, and with fewer rows than visibleRows the result is 0.
    const int32_t last = RowCount() - visibleRows;
    if (row > last)
        row = last;
    firstVisible = row < 0 ? 0 : row;
    if (scrollBar != nullptr) {
        scrollBar->UpdateThumbMetrics();
        scrollBar->SyncThumb();
    }
}

void CListBox::SetHidden(int32_t flag)
{
    hidden = flag;
    if (scrollBar != nullptr)
        scrollBar->hidden = flag;
}

bool CListBox::BarBusy() const
{
    // HandleKeys ignores the arrows while the thumb is dragged or an arrow button is held.
    return scrollBar != nullptr && (scrollBar->grabbed != 0 || scrollBar->upHeld != 0 || scrollBar->downHeld != 0);
}

int32_t CListBox::ClickedRow() const
{
    if (!ui::OwnerFocusedAndRunning(*this) || !ui::LeftPressed() || (scrollBar != nullptr && scrollBar->grabbed != 0))
        return -1;
    const int32_t rx = ui::MouseX() - Trunc(ui::ControlLeft(*this));
    const int32_t ry = ui::MouseY() - Trunc(ui::ControlTop(*this));
    // The 2-pixel frame is excluded on every side, and at the right 15 pixels are excluded when a
    // scroll bar is present.
    const int32_t right = width - (scrollBar != nullptr ? 15 : 2);
    if (rx < 2 || rx >= right || ry < 2 || ry >= height - 2)
        return -1;
    // Rows start 2 pixels below the top; ry 37 with firstVisible 3 gives 3 + 35 / 16 = 5. A click
    // below the last row of a short list gives -1.
    const int32_t row = firstVisible + (ry - 2) / kRowHeight;
    return row < RowCount() ? row : -1;
}

void CListBox::HandleClick()
{
    const int32_t row = ClickedRow();
    if (row < 0)
        return;
    selectedRow = row;
    owner->OnControl(this);
}

void CListBox::ScrollToSelected()
{
    // Moves firstVisible only as far as needed; with 5 shown rows and row 9 selected below the
    // view, firstVisible becomes 5.
    const int32_t before = firstVisible;
    if (selectedRow < firstVisible)
        firstVisible = selectedRow;
    else if (selectedRow >= firstVisible + visibleRows)
        firstVisible = selectedRow - visibleRows + 1;
    if (firstVisible != before && scrollBar != nullptr)
        scrollBar->SyncThumb();
}

void CListBox::HandleKeys()
{
    // The arrows only move an existing selection and never start one.
    if (!ui::OwnerFocusedAndRunning(*this) || focused == 0 || !HasSelection() || BarBusy())
        return;
    if (ui::UpKeyDown()) {
        // Both moves clamp at the ends instead of wrapping.
        selectedRow = selectedRow > 0 ? selectedRow - 1 : 0;
        ScrollToSelected();
    }
    if (ui::DownKeyDown()) {
        selectedRow = selectedRow < RowCount() - 1 ? selectedRow + 1 : RowCount() - 1;
        ScrollToSelected();
    }
    // Every frame: windows take repeated reports of an unchanged selection.
    owner->OnControl(this);
}

void CListBox::DrawRows() const
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr)
        return;
    const float L = ui::ControlLeft(*this), T = ui::ControlTop(*this);
    const uint32_t a = ui::OwnerAlpha(*this);
    // Stops after visibleRows rows or at the last row, whichever comes first.
    for (int32_t i = 0; i < visibleRows && firstVisible + i < RowCount(); ++i) {
        const int32_t row = firstVisible + i;
        // The selected row is red whatever its own colour.
        const uint32_t colour = row == selectedRow ? 0xFF0000u : rowColours[static_cast<size_t>(row)];
        font->QueueTextWithEmoji(L + 4, T + 3 + static_cast<float>(kRowHeight * i), rowTexts[static_cast<size_t>(row)],
                                 ui::WithAlpha(colour, a));
    }
}

void CListBox::Draw()
{
    if (hidden != 0)
        return;
    // Input runs before painting, so this frame already shows the new selection.
    if (readOnly == 0) {
        HandleClick();
        HandleKeys();
    }
    ui::DrawSunkenField(*this, backgroundColour);
    DrawRows();
}

void CListBox::PlaceIn(CWindowBase* window, float x, float y, int32_t width, int32_t rows)
{
    owner = window;
    visibleRows = rows;
    SetPosition(x, y);
    // Rows of 16 plus a 2-pixel frame at top and bottom: 5 rows give a height of 84.
    SetControlSize(width, rows * kRowHeight + 4);
    if (window != nullptr)
        window->AddControl(this, 1);
}

CListBox* CreateListBox(CWindowBase* window, float x, float y, int32_t width, int32_t visibleRows)
{
    auto* list = new CListBox();
    list->PlaceIn(window, x, y, width, visibleRows);
    return list;
}

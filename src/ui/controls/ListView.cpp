/*
 * Holds columns as a header, a width and a running x offset, and rows as heap-allocated
 * ListViewRow records that the view deletes. Every mutator and Draw take the recursive lock, so a
 * worker editing cells and the interface thread drawing never interleave. Draw collects this
 * frame's selection reports while it holds the lock, then paints the frame, the header and the
 * visible rows. Only after it leaves the lock does it hand the reports to the owner as OnControl,
 * OnControlDoubleClick or OnControlConfirm. The scroll bar is made by AddRow once the rows exceed
 * visibleRows and lives in the owner's overlay list.
 */
#include "ui/controls/ListView.h"

#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/controls/ListKeys.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SunkenField.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

using ui::Trunc;
using ui::WithAlpha;

namespace {

// The body starts at top + 18: the 2-pixel frame plus the 16-pixel header.
constexpr int32_t kRowHeight = 16;
constexpr int32_t kHeaderHeight = 16;

} // namespace

CListView::CListView()
{
    focusable = 1;
}

CListView::~CListView()
{
    // The view owns its rows and deletes each one.
    for (ListViewRow* row : rows)
        delete row;
    if (scrollBar != nullptr && owner != nullptr)
        owner->RemoveOverlayControl(scrollBar);
}

ListViewRow* CListView::Row(int32_t row) const
{
    // Gives null for an index outside the rows, and every cell setter relies on that.
    return row >= 0 && row < RowCount() ? rows[static_cast<size_t>(row)] : nullptr;
}

void CListView::AddColumn(float width, const char* header)
{
    plat::LockGuard guard(lock);
    // Offsets are recomputed for every column; widths 60 and 40 give offsets 0 and 60.
    columns.push_back({ header, 0.0f, width });
    float sum = 0.0f;
    for (ListViewColumn& c : columns) {
        c.xOffset = sum;
        sum += c.width;
    }
    // With those widths the view is 4 + 100 = 104 wide, replacing CreateListView's 100, and the
    // height gains the 16-pixel header.
    SetControlSize(Trunc(4.0f + sum), visibleRows * kRowHeight + 4 + kHeaderHeight);
}

void CListView::AddRow(const char* firstCell, uint32_t value)
{
    plat::LockGuard guard(lock);
    auto* row = new ListViewRow();
    // Only the first cell is set; the other texts stay null and draw nothing until a cell setter
    // fills them.
    row->texts[0] = firstCell;
    row->value = value;
    rows.push_back(row);
    // An existing bar only needs its thumb recomputed; a new one is made once the rows outnumber
    // visibleRows.
    if (scrollBar != nullptr) {
        scrollBar->UpdateThumbMetrics();
        scrollBar->SyncThumb();
    } else if (RowCount() > visibleRows) {
        scrollBar = CreateListViewScrollBar(this);
        if (owner != nullptr)
            owner->AddOverlayControl(scrollBar, 1);
    }
}

void CListView::SetCellText(int32_t row, int32_t column, const char* text)
{
    plat::LockGuard guard(lock);
    ListViewRow* r = Row(row);
    if (r == nullptr || column < 0 || column >= ListViewRow::kCells)
        return;
    r->texts[column] = text;
    r->kinds[column] = LISTVIEW_CELL_TEXT;
}

void CListView::SetCellImage(int32_t row, int32_t column, int32_t imageWidth, int32_t imageHeight, float u0, float v0,
                             float u1, float v1, const char* text, uint8_t shown)
{
    plat::LockGuard guard(lock);
    ListViewRow* r = Row(row);
    if (r == nullptr || column < 0 || column >= ListViewRow::kCells)
        return;
    r->texts[column] = text;
    r->kinds[column] = LISTVIEW_CELL_IMAGE;
    // Each size is kept in one byte, so only values from 0 to 255 survive the cast.
    r->imageWidths[column] = static_cast<uint8_t>(imageWidth);
    r->imageHeights[column] = static_cast<uint8_t>(imageHeight);
    r->uv[column][0] = u0;
    r->uv[column][1] = v0;
    r->uv[column][2] = u1;
    r->uv[column][3] = v1;
    r->imageShown[column] = shown;
}

void CListView::SetRowSelectable(int32_t row, uint8_t flag)
{
    plat::LockGuard guard(lock);
    if (ListViewRow* r = Row(row))
        r->selectable = flag;
}

uint8_t CListView::IsRowSelectable(int32_t row)
{
    plat::LockGuard guard(lock);
    const ListViewRow* r = Row(row);
    // A missing row reads as not selectable.
    return r != nullptr ? r->selectable : 0;
}

void CListView::SetFirstVisible(int32_t row)
{
    plat::LockGuard guard(lock);
    // With 20 rows and 8 shown, a request of 15 becomes 12; fewer rows than visibleRows give 0.
    const int32_t last = RowCount() - visibleRows;
    if (row > last)
        row = last;
    firstVisible = row < 0 ? 0 : row;
}

void CListView::ClearRows()
{
    plat::LockGuard guard(lock);
    for (ListViewRow* row : rows)
        delete row;
    rows.clear();
    firstVisible = 0;
    // Scroll and selection are reset so no index points at a deleted row.
    selectedRow = -1;
}

bool CListView::BarBusy() const
{
    return scrollBar != nullptr && (scrollBar->grabbed != 0 || scrollBar->upHeld != 0 || scrollBar->downHeld != 0);
}

void CListView::HandleMouse(Reports& reports)
{
    const bool doubleClick = ui::DoubleClicked();
    // A fresh left press or a double click each start a selection.
    if (!ui::OwnerFocusedAndRunning(*this) || !(ui::LeftPressed() || doubleClick))
        return;
    if (scrollBar != nullptr && scrollBar->grabbed != 0)
        return;
    const int32_t rx = ui::MouseX() - Trunc(ui::ControlLeft(*this));
    const int32_t ry = ui::MouseY() - Trunc(ui::ControlTop(*this));
    const int32_t right = width - (scrollBar != nullptr ? 15 : 2);
    // A y below 18 lands on the frame or the header and is ignored.
    if (rx < 2 || rx >= right || ry < 18 || ry >= height - 2)
        return;
    // The header's lower two pixels count to the first shown row (division rounds toward zero).
    const int32_t row = firstVisible + (ry - 20) / kRowHeight;
    // For example, ry 18 or 19 gives -2 / 16 or -1 / 16 = 0, the first shown row, and ry 36 gives
    // row firstVisible + 1.
    const ListViewRow* r = Row(row);
    // Clicks on a missing or unselectable row change nothing and report nothing.
    if (r == nullptr || r->selectable == 0)
        return;
    selectedRow = row;
    reports.Add(doubleClick ? REPORT_DOUBLE_CLICK : REPORT_CONTROL);
}

bool CListView::MoveSelection(int32_t direction)
{
    // Steps past unselectable rows in the given direction: from row 2 downward past unselectable
    // rows 3 and 4 it lands on 5.
    int32_t row = selectedRow + direction;
    while (row >= 0 && row < RowCount() && rows[static_cast<size_t>(row)]->selectable == 0)
        row += direction;
    // With no selectable row left, the selection stays and false keeps HandleKeys from reporting.
    if (row < 0 || row >= RowCount())
        return false;
    selectedRow = row;
    if (row < firstVisible)
        firstVisible = row;
    else if (row >= firstVisible + visibleRows)
        firstVisible = row - visibleRows + 1;
    if (scrollBar != nullptr)
        scrollBar->SyncThumb();
    return true;
}

void CListView::HandleKeys(Reports& reports)
{
    if (!ui::OwnerFocusedAndRunning(*this) || focused == 0 || !HasSelection())
        return;
    // Confirm takes precedence over the arrows in the same frame and is reported even while the
    // scroll bar is busy.
    if (ui::ConfirmPressed()) {
        reports.Add(REPORT_CONFIRM);
        return;
    }
    if (BarBusy())
        return;
    // Up and Down in one frame can add two reports; with the click that makes three of the four
    // slots.
    if (ui::UpKeyDown() && MoveSelection(-1))
        reports.Add(REPORT_CONTROL);
    if (ui::DownKeyDown() && MoveSelection(1))
        reports.Add(REPORT_CONTROL);
}

void CListView::DrawHeader() const
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    const uint32_t a = ui::OwnerAlpha(*this);
    float x = ui::ControlLeft(*this) + 2;
    const float y = ui::ControlTop(*this) + 2;
    const uint32_t white = WithAlpha(0xFFFFFF, a), black = WithAlpha(0x000000, a);
    CFontRenderer* font = g_pFontRenderer;
    // The font's scale is saved, set to kHeaderScale for the captions and restored afterwards, so
    // the rows draw at their usual size.
    const float scaleX = font != nullptr ? font->scaleX : 0.0f, scaleY = font != nullptr ? font->scaleY : 0.0f;
    if (font != nullptr)
        font->scaleX = font->scaleY = kHeaderScale;
    for (const ListViewColumn& c : columns) {
        const float w = c.width;
        // Each header cell is a 16-pixel gradient one pixel narrower than its column, with white
        // top and left edges and black bottom and right edges.
        b->AddGradientQuad(x, y, x + w - 1, y + 15, WithAlpha(0xBDB6AD, a), WithAlpha(0x9C928C, a),
                           WithAlpha(0xA5A29C, a), WithAlpha(0x7B7573, a));
        b->AddHLine(x, y, w - 1, white);
        b->AddVLine(x, y, 15, white);
        b->AddHLine(x, y + 15, w, black);
        b->AddVLine(x + w - 1, y, 16, black);
        if (c.header != nullptr && font != nullptr)
            font->QueueText(x + 2, y + 1, c.header, black);
        x += w;
    }
    if (font != nullptr) {
        font->scaleX = scaleX;
        font->scaleY = scaleY;
    }
}

void CListView::DrawCell(const ListViewRow& row, int32_t cell, float x, float y, uint32_t colour) const
{
    CFontRenderer* font = g_pFontRenderer;
    const char* text = row.texts[cell];
    const uint8_t kind = row.kinds[cell];
    // The picture is drawn twice: in black one pixel right and down as a shadow, then untinted;
    // the text follows at the picture's width + 4.
    if (kind == LISTVIEW_CELL_IMAGE && row.imageShown[cell] != 0) {
        const uint32_t a = ui::OwnerAlpha(*this);
        const float* uv = row.uv[cell];
        const auto iw = static_cast<float>(row.imageWidths[cell]), ih = static_cast<float>(row.imageHeights[cell]);
        if (g_pPrimitiveBatcher != nullptr) {
            g_pPrimitiveBatcher->AddQuad(x + 3, y + 1, x + iw + 3, y + ih + 1, WithAlpha(0x000000, a), uv[0], uv[1], uv[2],
                                         uv[3]);
            g_pPrimitiveBatcher->AddQuad(x + 2, y, x + iw + 2, y + ih, WithAlpha(0xFFFFFF, a), uv[0], uv[1], uv[2], uv[3]);
        }
        if (text != nullptr && font != nullptr)
            font->QueueText(x + iw + 4, y + 1, text, colour);
        return;
    }
    // A cell of any other kind draws nothing.
    if ((kind == LISTVIEW_CELL_TEXT || kind == LISTVIEW_CELL_IMAGE) && text != nullptr && font != nullptr)
        font->QueueText(x + 2, y + 1, text, colour);
}

void CListView::DrawRows() const
{
    const float L = ui::ControlLeft(*this), T = ui::ControlTop(*this);
    const uint32_t a = ui::OwnerAlpha(*this);
    // Draws at most kCells cells, even when more columns exist.
    const int32_t cells = static_cast<int32_t>(columns.size()) < ListViewRow::kCells
        ? static_cast<int32_t>(columns.size())
        : ListViewRow::kCells;
    for (int32_t i = 0; i < visibleRows && firstVisible + i < RowCount(); ++i) {
        const int32_t index = firstVisible + i;
        const ListViewRow& row = *rows[static_cast<size_t>(index)];
        // Grey for an unselectable row wins over red for the selected one; other rows are black.
        const uint32_t rgb = row.selectable == 0 ? 0x888888u : index == selectedRow ? 0xFF0000u : 0x000000u;
        const float y = T + 18 + static_cast<float>(kRowHeight * i);
        for (int32_t c = 0; c < cells; ++c)
            DrawCell(row, c, L + 2 + columns[static_cast<size_t>(c)].xOffset, y, WithAlpha(rgb, a));
    }
}

void CListView::Draw()
{
    Reports reports;
    {
        plat::LockGuard guard(lock);
        // Returning here still leaves the lock through the guard.
        if (hidden != 0)
            return;
        HandleMouse(reports);
        HandleKeys(reports);
        ui::DrawSunkenField(*this, backgroundColour);
        DrawHeader();
        DrawRows();
    }
    // A window's handler may take locks a worker holds while it waits for this view's lock.
    for (int32_t i = 0; i < reports.count && owner != nullptr; ++i) {
        // Reports go out in the order they were gathered: the click first, then confirm or the
        // arrows.
        const Report report = reports.items[i];
        if (report == REPORT_CONTROL)
            owner->OnControl(this);
        else if (report == REPORT_DOUBLE_CLICK)
            owner->OnControlDoubleClick(this);
        else
            owner->OnControlConfirm(this);
    }
}

CListView* CreateListView(CWindowBase* window, float x, float y, int32_t visibleRows)
{
    auto* view = new CListView();
    view->owner = window;
    view->visibleRows = visibleRows;
    view->SetPosition(x, y);
    // The width is replaced by the first AddColumn, and this height lacks the header band, which
    // AddColumn adds.
    view->SetControlSize(100, visibleRows * kRowHeight + 4);
    if (window != nullptr)
        window->AddControl(view, 1);
    return view;
}

// The text area's layout into cells, the cell queries and the selection's byte range.
#include "ui/controls/TextAreaModel.h"

#include "platform/Cp932.h"

#include <algorithm>

// Sizes are clamped to at least 1, so the grid is never empty and the modulo and division in
// Reflow never divide by zero.
CTextAreaModel::CTextAreaModel(int32_t columnCount, int32_t rowCount)
    : columns(std::max(columnCount, 1))
    , rows(std::max(rowCount, 1))
    , cells(static_cast<size_t>(columns) * static_cast<size_t>(rows))
{
    Reflow();
}

// Fills one cell and advances; a line break or the last column moves on to the next row. When that
// passes the last row, the text is cut after this byte and false stops the layout. For example,
// with 3 columns, 2 rows and the text abcdefg, f fills the last cell and g is erased.
bool CTextAreaModel::PlaceByte(size_t j, int32_t& col, int32_t& row)
{
    const auto c = static_cast<unsigned char>(text[j]);
    TextCell& cell = *CellAt(col, row);
    cell.offset = static_cast<int32_t>(j);
    cell.length = 1;
    cell.code = c;
    if (c == TextCell::kLineBreak || ++col == columns) {
        col = 0;
        ++row;
    }
    if (row < rows)
        return true;
    text.erase(j + 1);
    return false;
}

// A character that would straddle the row's end starts the next row instead, leaving the last
// column empty. Both halves get the same offset and code, with lengths 2 and then 0. With no row
// left, the text is cut before the lead byte.
bool CTextAreaModel::PlaceDoubleByte(size_t j, int32_t& col, int32_t& row)
{
    if (col + 2 > columns) {
        col = 0;
        ++row;
    }
    // A lead byte at the very end has no character to finish; it goes with what does not fit.
    if (row >= rows || j + 1 >= text.size()) {
        text.erase(j);
        return false;
    }
    // Stored with the lead byte low and the trail byte high, the reverse of the codes OnChar
    // takes.
    const auto code = static_cast<uint16_t>(static_cast<unsigned char>(text[j])
                                            | static_cast<unsigned char>(text[j + 1]) << 8);
    for (uint8_t length : { uint8_t { 2 }, uint8_t { 0 } }) {
        TextCell& cell = *CellAt(col, row);
        cell.offset = static_cast<int32_t>(j);
        cell.length = length;
        cell.code = code;
        if (++col == columns) {
            col = 0;
            ++row;
        }
    }
    if (row < rows)
        return true;
    text.erase(j + 2);
    return false;
}

// Every cell is reset to empty with its own column and row, then the text is placed from the top
// left. Because overflow is erased from the text, the text afterwards holds exactly what the cells
// show.
void CTextAreaModel::Reflow()
{
    plat::LockGuard guard(lock);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = TextCell { -1, 0, 0, static_cast<int32_t>(i) % columns, static_cast<int32_t>(i) / columns };
    int32_t col = 0, row = 0;
    for (size_t j = 0; j < text.size();) {
        const bool lead = plat::IsLeadByte(static_cast<unsigned char>(text[j]));
        if (!(lead ? PlaceDoubleByte(j, col, row) : PlaceByte(j, col, row)))
            break;
        j += lead ? 2 : 1;
    }
}

// The caret and selection are kept as they were; Reflow may cut the new text to fit.
void CTextAreaModel::SetText(const std::string& value)
{
    text = value;
    Reflow();
}

void CTextAreaModel::Clear()
{
    remembered = caretCol = caretRow = anchorCol = anchorRow = 0;
    text.clear();
    Reflow();
    selStartCol = selStartRow = selEndCol = selEndRow = 0;
}

// Row-major index; out-of-range coordinates give null rather than a cell.
TextCell* CTextAreaModel::CellAt(int32_t col, int32_t row)
{
    if (col < 0 || row < 0 || col >= columns || row >= rows)
        return nullptr;
    return &cells[static_cast<size_t>(col + row * columns)];
}

const TextCell* CTextAreaModel::CellAt(int32_t col, int32_t row) const
{
    return const_cast<CTextAreaModel*>(this)->CellAt(col, row);
}

const TextCell* CTextAreaModel::CharCellAt(int32_t col, int32_t row) const
{
    const TextCell* cell = CellAt(col, row);
    if (cell != nullptr && cell->SecondHalf())
        return cell - 1;
    return cell;
}

// Scans backwards from the cell just before (col, row). A row below the grid starts from the last
// row's final column. Line breaks count as non-empty.
const TextCell* CTextAreaModel::FindPrevChar(int32_t col, int32_t row) const
{
    for (int32_t r = std::min(row, rows - 1); r >= 0; --r) {
        for (int32_t c = (r == row ? col : columns) - 1; c >= 0; --c) {
            const TextCell* cell = CellAt(c, r);
            if (cell != nullptr && !cell->Empty())
                return cell;
        }
    }
    return nullptr;
}

// Counts rows whose first cell is not empty; a row holding only a line break counts as used.
int32_t CTextAreaModel::CountUsedRows() const
{
    int32_t used = 0;
    for (int32_t r = 0; r < rows; ++r)
        used += CellAt(0, r)->Empty() ? 0 : 1;
    return used;
}

int32_t CTextAreaModel::RowEnd(int32_t row) const
{
    for (int32_t c = 0; c < columns; ++c) {
        const TextCell* cell = CellAt(c, row);
        if (cell == nullptr || cell->Empty() || cell->LineBreak())
            return c;
    }
    return columns;
}

// FindPrevChar from column 0 looks only at earlier rows. For example, with "ab" and a line break
// at offset 2 above an empty row, the result is 3.
size_t CTextAreaModel::EndBefore(int32_t row) const
{
    const TextCell* last = FindPrevChar(0, row);
    if (last == nullptr)
        return 0;
    if (last->SecondHalf())
        --last;
    return static_cast<size_t>(last->offset) + last->length;
}

// col may equal columns for a caret after a full row. There CharCellAt gives null, so the
// character before supplies the offset.
size_t CTextAreaModel::ByteOffsetAt(int32_t col, int32_t row) const
{
    // An empty row (only reached below a line break) stands after everything above it.
    const TextCell* first = CellAt(0, std::clamp(row, 0, rows - 1));
    if (first->Empty())
        return EndBefore(std::clamp(row, 0, rows - 1));
    const TextCell* cell = CharCellAt(std::min(col, columns), row);
    if (cell != nullptr && !cell->Empty())
        return static_cast<size_t>(cell->offset);
    // Past the row's characters: after the character before.
    const TextCell* before = CharCellAt(std::min(col, columns) - 1, row);
    if (before != nullptr && !before->Empty())
        return static_cast<size_t>(before->offset) + before->length;
    return text.size();
}

void CTextAreaModel::UpdateSelection()
{
    if (anchorCol == caretCol && anchorRow == caretRow) {
        selActive = 0;
        return;
    }
    selActive = 1;
    const bool caretFirst = caretRow < anchorRow || (caretRow == anchorRow && caretCol < anchorCol);
    selStartCol = caretFirst ? caretCol : anchorCol;
    selStartRow = caretFirst ? caretRow : anchorRow;
    selEndCol = caretFirst ? anchorCol : caretCol;
    selEndRow = caretFirst ? anchorRow : caretRow;
}

bool CTextAreaModel::GetSelectionRange(size_t& start, size_t& end) const
{
    // Equal ends give false without reading the text; both offsets are clamped to the text's size.
    if (selStartCol == selEndCol && selStartRow == selEndRow)
        return false;
    start = std::min(ByteOffsetAt(selStartCol, selStartRow), text.size());
    end = std::min(ByteOffsetAt(selEndCol, selEndRow), text.size());
    return start < end;
}

void CTextAreaModel::DeleteSelection()
{
    // The ends of an earlier selection stay behind once it is made inactive; they delete nothing.
    size_t start = 0, end = 0;
    if (selActive == 0 || !GetSelectionRange(start, end))
        return;
    // After the erase, the caret, the anchor and both ends collapse onto the selection's start
    // cell, where the text after the removed range now begins.
    text.erase(start, end - start);
    caretCol = remembered = anchorCol = selEndCol = selStartCol;
    caretRow = anchorRow = selEndRow = selStartRow;
    selActive = 0;
    Reflow();
}

std::string CTextAreaModel::SelectedBytes(size_t limit) const
{
    size_t start = 0, end = 0;
    if (selActive == 0 || !GetSelectionRange(start, end))
        return {};
    const std::string bytes = text.substr(start, end - start);
    // A cut never splits a double-byte character.
    return bytes.substr(0, plat::FitOnCharBoundary(bytes, limit));
}

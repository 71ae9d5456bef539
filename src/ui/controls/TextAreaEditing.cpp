// The text area's caret moves, typing, deletion, pasting and mouse placing of the caret.
#include "ui/controls/TextAreaModel.h"

#include "platform/Cp932.h"

#include <algorithm>

namespace {

constexpr uint32_t kBackspace = 8;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kTab = 9;

} // namespace

// With Shift the selection is recomputed from the anchor to the new caret. When no selection is
// active afterwards (no Shift, or the caret back on the anchor), the anchor follows the caret, so
// the next Shift move starts a selection from here.
void CTextAreaModel::AfterMove(bool shift)
{
    if (shift)
        UpdateSelection();
    if (selActive == 0) {
        anchorCol = caretCol;
        anchorRow = caretRow;
    }
}

// At column 0 the caret goes to the end of the previous row, or stays at 0 on the first row.
// Landing on a second half steps once more onto the first half, so the caret never sits inside a
// double-byte character. The remembered column is set to the new column for later vertical moves.
void CTextAreaModel::CaretLeft(bool shift)
{
    if (!shift)
        selActive = 0;
    remembered = caretCol - 1;
    if (remembered < 0) {
        if (caretRow == 0) {
            caretCol = remembered = 0;
            return;
        }
        --caretRow;
        caretCol = remembered = RowEnd(caretRow);
    } else {
        const TextCell* cell = CellAt(remembered, caretRow);
        if (cell != nullptr && cell->SecondHalf())
            --remembered;
        caretCol = remembered;
    }
    AfterMove(shift);
}

// Over a character the caret jumps past its full length; for example, a double-byte character at
// column 4 puts the caret at 6. On a line break or an empty cell it goes to column 0 of the next
// row only when that row exists and is not empty.
void CTextAreaModel::CaretRight(bool shift)
{
    if (!shift)
        selActive = 0;
    remembered = caretCol;
    const TextCell* cell = CellAt(caretCol, caretRow);
    if (cell != nullptr && cell->HoldsChar()) {
        caretCol = remembered = cell->column + cell->length;
    } else {
        // At the row's end the caret goes on to the next row when that row has anything, an empty
        // line included.
        const TextCell* next = CellAt(0, caretRow + 1);
        if (next == nullptr || next->Empty())
            return;
        caretCol = remembered = 0;
        ++caretRow;
    }
    AfterMove(shift);
}

// A remembered column inside the row's characters puts the caret there, moved back one when it
// falls on a second half. A remembered column past the characters puts the caret at the row's end;
// for example, remembered 10 on a 4-character row gives 4. remembered itself is unchanged, so a
// later longer row brings column 10 back.
void CTextAreaModel::ColumnFromRemembered()
{
    const TextCell* cell = CellAt(remembered, caretRow);
    if (cell != nullptr && cell->HoldsChar())
        caretCol = cell->SecondHalf() ? remembered - 1 : remembered;
    else
        caretCol = RowEnd(caretRow);
}

// Nothing happens on the first row, not even dropping the selection.
void CTextAreaModel::CaretUp(bool shift)
{
    if (caretRow <= 0)
        return;
    --caretRow;
    ColumnFromRemembered();
    if (!shift)
        selActive = 0;
    AfterMove(shift);
}

// Looks from the last column back for the row's last non-empty cell and returns true only if it is
// a line break. A row filled to its last column by wrapping gives false.
bool CTextAreaModel::RowEndsWithBreak(int32_t row) const
{
    for (int32_t c = columns - 1; c >= 0; --c) {
        const TextCell* cell = CellAt(c, row);
        if (cell != nullptr && !cell->Empty())
            return cell->LineBreak();
    }
    return false;
}

// Stops a move into an empty row unless the current row ends with a line break, because only then
// can the caret stand in that row.
void CTextAreaModel::CaretDown(bool shift)
{
    if (caretRow >= rows - 1)
        return;
    // An empty row is reachable only below a line break.
    if (CellAt(0, caretRow + 1)->Empty() && !RowEndsWithBreak(caretRow))
        return;
    ++caretRow;
    ColumnFromRemembered();
    if (!shift)
        selActive = 0;
    AfterMove(shift);
}

// Uses the caret's own cell when it holds text, otherwise the byte just after the character before
// it. Failing both, as at column 0 of an empty row below a line break, it uses the text's end.
size_t CTextAreaModel::InsertionOffset() const
{
    const TextCell* cell = CellAt(caretCol, caretRow);
    if (cell != nullptr && cell->offset != -1)
        return static_cast<size_t>(cell->offset);
    const TextCell* before = CharCellAt(caretCol - 1, caretRow);
    if (before != nullptr && before->offset != -1)
        return static_cast<size_t>(before->offset) + before->length;
    return text.size();
}

void CTextAreaModel::OnChar(uint32_t code)
{
    // A NUL byte would end the text for every reader of it.
    if (code == kEscape || code == 0)
        return;
    // Any character except Backspace first replaces the selection; Backspace removes the selection
    // through DeleteBackward instead.
    if (selActive != 0 && code != kBackspace)
        DeleteSelection();
    remembered = caretCol;
    const size_t at = std::min(InsertionOffset(), text.size());
    bool lineBreak = false;
    // Codes above 0xFF are double-byte: the high byte is the lead byte and is inserted first.
    if (code > 0xFF) {
        const char pair[2] = { static_cast<char>(code >> 8), static_cast<char>(code & 0xFF) };
        text.insert(at, pair, 2);
    } else if (code == kEnter) {
        // Enter is refused when every row already has content, because the new line would have no
        // row to go to.
        if (CountUsedRows() == rows)
            return;
        text.insert(at, 1, static_cast<char>(TextCell::kLineBreak));
        lineBreak = true;
    } else if (code == kBackspace) {
        DeleteBackward();
        anchorCol = caretCol;
        anchorRow = caretRow;
        return;
    } else {
        text.insert(at, 1, static_cast<char>(code));
        lineBreak = code == TextCell::kLineBreak;
    }
    ++remembered;
    Reflow();
    if (lineBreak) {
        if (caretRow < rows - 1) {
            ++caretRow;
            caretCol = remembered = 0;
        }
    } else {
        // A character the layout cut leaves the caret where it was.
        for (const TextCell& cell : cells) {
            // Finds the inserted character's first cell by its byte offset and puts the caret just
            // after it, which may be on the next row after wrapping. For example, a double-byte
            // character typed at column 9 of a 10-column row wraps to columns 0-1 below, and the
            // caret goes to column 2.
            if (cell.offset == static_cast<int32_t>(at) && cell.length != 0) {
                caretCol = remembered = cell.column + cell.length;
                caretRow = cell.row;
                break;
            }
        }
    }
    anchorCol = caretCol;
    anchorRow = caretRow;
}

// Removes the whole character under the caret (both bytes of a double-byte one, through
// CharCellAt) or the line break there. The caret stays put while the following text moves up.
void CTextAreaModel::DeleteForward()
{
    if (selActive != 0) {
        DeleteSelection();
        return;
    }
    remembered = caretCol;
    const TextCell* cell = CharCellAt(caretCol, caretRow);
    if (cell == nullptr || cell->Empty())
        return;
    text.erase(static_cast<size_t>(cell->offset), cell->length);
    Reflow();
}

// Removes the nearest non-empty cell before the caret, crossing rows; this can be the previous
// row's line break, which joins the two rows. q is a copy because Reflow rewrites the cells, and
// the caret then goes to where the deleted character stood.
void CTextAreaModel::DeleteBackward()
{
    if (selActive != 0) {
        DeleteSelection();
        return;
    }
    remembered = caretCol;
    const TextCell* prev = FindPrevChar(caretCol, caretRow);
    if (prev == nullptr)
        return;
    const TextCell q = prev->SecondHalf() ? *(prev - 1) : *prev;
    text.erase(static_cast<size_t>(q.offset), q.length);
    Reflow();
    caretCol = remembered = q.column;
    caretRow = q.row;
}

// Every byte goes through OnChar, so the first character replaces the selection and the typing
// rules (row limit, Enter and Backspace codes) apply to each one.
void CTextAreaModel::Paste(const std::string& clip)
{
    for (size_t i = 0; i < clip.size() && clip[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(clip[i]);
        if (plat::IsLeadByte(c)) {
            // Half a character at the end of the clipboard text is dropped.
            if (i + 1 >= clip.size() || clip[i + 1] == '\0')
                return;
            OnChar(static_cast<uint32_t>(c) << 8 | static_cast<unsigned char>(clip[++i]));
        } else {
            OnChar(c == kTab ? uint32_t { ' ' } : c);
        }
    }
}

// On a character, the caret goes before or after it by which half of its width dx falls in: a
// double-byte one at column 4 with cw 8 spans 32-48, so dx 41 gives column 6. Off the characters
// the caret goes to the row's end. The empty first row and out-of-range cells give Ignored, and an
// empty row not below a line break gives Unreachable.
CTextAreaModel::CellHit CTextAreaModel::CaretToCell(int32_t col, int32_t row, float dx, float cw)
{
    const TextCell* cell = CharCellAt(col, row);
    if (cell == nullptr)
        return CellHit::Ignored;
    if (cell->HoldsChar()) {
        const float left = cw * static_cast<float>(cell->column);
        const float half = cw * static_cast<float>(cell->length) / 2;
        caretCol = remembered = cell->column + (dx > left + half ? cell->length : 0);
        caretRow = cell->row;
        return CellHit::Moved;
    }
    if (CellAt(0, row)->Empty()) {
        if (row == 0)
            return CellHit::Ignored;
        if (!RowEndsWithBreak(row - 1))
            return CellHit::Unreachable;
    }
    caretRow = row;
    caretCol = remembered = RowEnd(row);
    return CellHit::Moved;
}

// Each press drops the selection first. Unreachable collapses the anchor and the selection ends
// onto the unchanged caret. Moved with Shift selects from the old anchor, and without Shift moves
// the anchor. Ignored changes nothing more.
CTextAreaModel::CellHit CTextAreaModel::PressAt(float dx, float dy, float cw, float ch, bool shift)
{
    selActive = 0;
    const CellHit hit = CaretToCell(static_cast<int32_t>(dx / cw), static_cast<int32_t>(dy / ch), dx, cw);
    if (hit == CellHit::Unreachable) {
        anchorCol = selStartCol = selEndCol = caretCol;
        anchorRow = selStartRow = selEndRow = caretRow;
    } else if (hit == CellHit::Moved) {
        if (shift) {
            UpdateSelection();
        } else {
            anchorCol = caretCol;
            anchorRow = caretRow;
        }
    }
    return hit;
}

// Marks the selection active, after which UpdateSelection clears it again if the caret is back on
// the anchor; an unreachable cell ends the selection.
CTextAreaModel::CellHit CTextAreaModel::DragTo(float dx, float dy, float cw, float ch)
{
    selActive = 1;
    const CellHit hit = CaretToCell(static_cast<int32_t>(dx / cw), static_cast<int32_t>(dy / ch), dx, cw);
    if (hit == CellHit::Unreachable) {
        selActive = 0;
        return hit;
    }
    UpdateSelection();
    return hit;
}

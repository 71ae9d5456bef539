#pragma once
// The editing rules of the multi-line text area, apart from drawing and input devices: a code page
// 932 text laid out into a fixed grid of `columns` x `rows` character cells (a double-byte
// character takes two cells and never splits over two rows, a line break ends a row, what does not
// fit is cut off), a caret counted in cells, a remembered column for vertical moves, and a
// selection between an anchor and the caret.
#include "platform/Thread.h"

#include <cstdint>
#include <string>
#include <vector>

struct TextCell {
    // -1 for an empty cell.
    int32_t offset = -1;
    // 1 a single byte or line break, 2 the first half of a double-byte character, 0 its second half.
    uint8_t length = 0;
    // Lead byte low, trail byte high; a single byte's value; 0 for an empty cell.
    uint16_t code = 0;
    int32_t column = 0;
    int32_t row = 0;

    bool Empty() const { return code == 0; }
    bool SecondHalf() const { return code != 0 && length == 0; }
    bool LineBreak() const { return code == kLineBreak; }
    // A character proper: neither empty nor a line break.
    bool HoldsChar() const { return code != 0 && code != kLineBreak; }

    static constexpr uint16_t kLineBreak = 10;
};

class CTextAreaModel {
public:
    // What a press or drag on a cell did to the caret.
    enum class CellHit { Moved, Ignored, Unreachable };

    CTextAreaModel(int32_t columns, int32_t rows);

    // Lays the text into the cells, cutting what does not fit (under the lock).
    void Reflow();
    void SetText(const std::string& value);
    // Caret, remembered column and anchor to the start, the text empty, the selection empty.
    void Clear();

    TextCell* CellAt(int32_t col, int32_t row);
    const TextCell* CellAt(int32_t col, int32_t row) const;
    // The cell, or for a second half the first half before it.
    const TextCell* CharCellAt(int32_t col, int32_t row) const;
    // The nearest cell before (col, row) in reading order that is not empty.
    const TextCell* FindPrevChar(int32_t col, int32_t row) const;
    int32_t CountUsedRows() const;
    // The first column whose cell is empty or a line break; `columns` when there is none.
    int32_t RowEnd(int32_t row) const;
    // The byte offset a caret at (col, row) stands before.
    size_t ByteOffsetAt(int32_t col, int32_t row) const;

    void UpdateSelection();
    // The selection's bytes [start, end); false when its two ends coincide.
    bool GetSelectionRange(size_t& start, size_t& end) const;
    void DeleteSelection();
    // The selected bytes, at most `limit`; empty without an active selection.
    std::string SelectedBytes(size_t limit) const;

    // `shift`: the Shift key is held, so the selection follows the caret.
    void CaretLeft(bool shift);
    void CaretRight(bool shift);
    void CaretUp(bool shift);
    void CaretDown(bool shift);
    // A single byte (Enter 13, Backspace 8, Escape 27 included) or a double-byte character (lead byte
    // in the high byte).
    void OnChar(uint32_t code);
    void DeleteForward();
    void DeleteBackward();
    // Clipboard text inserted as typed: it ends at a NUL, a Tab becomes a blank and a lead byte
    // without its trail byte is dropped.
    void Paste(const std::string& clip);

    // The mouse on the grid at (dx, dy) pixels from the first cell, cells cw x ch pixels.
    CellHit PressAt(float dx, float dy, float cw, float ch, bool shift);
    CellHit DragTo(float dx, float dy, float cw, float ch);

    const int32_t columns;
    const int32_t rows;
    int32_t remembered = 0;
    int32_t caretRow = 0, caretCol = 0;
    uint8_t selActive = 0;
    int32_t selStartCol = 0, selStartRow = 0, selEndCol = 0, selEndRow = 0;
    int32_t anchorCol = 0, anchorRow = 0;
    // Held while the cells are rebuilt and while they are drawn.
    mutable plat::RecursiveLock lock;
    std::vector<TextCell> cells;
    std::string text;

private:
    // Returns false when the text was cut at `j`.
    bool PlaceByte(size_t j, int32_t& col, int32_t& row);
    bool PlaceDoubleByte(size_t j, int32_t& col, int32_t& row);
    // The end byte of the last character in the rows before `row`; 0 when there is none.
    size_t EndBefore(int32_t row) const;
    // The caret column in `row` for the remembered column.
    void ColumnFromRemembered();
    void AfterMove(bool shift);
    size_t InsertionOffset() const;
    // The caret onto a cell by the mouse rules.
    CellHit CaretToCell(int32_t col, int32_t row, float dx, float cw);
    bool RowEndsWithBreak(int32_t row) const;
};

// The text area's editing rules without drawing: the layout into the cell grid, caret moves with
// the remembered column, typing, deletion, selections, pasting and the mouse's caret placing.
#include "ui/controls/TextAreaModel.h"
#include "Cp932Samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "日" and "本" in code page 932.
struct Caret {
    int32_t col, row;
    bool operator==(const Caret&) const = default;
};

Caret CaretOf(const CTextAreaModel& m)
{
    return { m.caretCol, m.caretRow };
}

// Places the caret and collapses any selection: the remembered column and the anchor move to the
// same cell, so the next vertical move starts from this column and the next shifted move selects
// from here.
void PutCaret(CTextAreaModel& m, int32_t col, int32_t row)
{
    m.caretCol = m.remembered = m.anchorCol = col;
    m.caretRow = m.anchorRow = row;
    m.selActive = 0;
}

TEST(TextAreaLayout, ReflowCutsWrapsAndNeverSplitsACharacter)
{
    // Each case gives a grid of columns by rows, the text handed to SetText and the bytes the
    // layout keeps.
    struct Case {
        const char* what;
        int32_t columns, rows;
        std::string text, kept;
    };
    // For example, "abcdefghij" on a 4 x 2 grid fills eight cells, so "ij" is cut and "abcdefgh"
    // stays.
    const Case cases[] = {
        { "double-byte at the last column moves down", 4, 2, "abc" + kNi, "abc" + kNi },
        { "double-byte at the last column of the last row goes", 4, 2, "abcdefg" + kNi, "abcdefg" },
        { "line breaks end rows; a break may end the last row", 4, 2, "ab\ncd\nef", "ab\ncd\n" },
        { "a full last row cuts the rest", 4, 2, "abcdefghij", "abcdefgh" },
        { "a lead byte without its trail byte goes", 4, 2, "ab\x93", "ab" },
        { "overflow on the dialog's grid", 40, 3, std::string(130, 'x'), std::string(120, 'x') },
        { "a full row then a break", 40, 3, std::string(40, 'x') + "\n" + std::string(41, 'y'),
          std::string(40, 'x') + "\n" + std::string(40, 'y') },
    };
    for (const Case& c : cases) {
        CTextAreaModel m(c.columns, c.rows);
        m.SetText(c.text);
        EXPECT_EQ(m.text, c.kept) << c.what;
        // Whatever the case, the kept bytes never outnumber the grid's cells.
        EXPECT_LE(m.text.size(), static_cast<size_t>(c.columns * c.rows)) << c.what;
    }
    // On a 4 x 2 grid the double-byte character cannot start in the last column, so cell (3, 0)
    // stays empty and the character takes (0, 1) and (1, 1).
    CTextAreaModel m(4, 2);
    m.SetText("abc" + kNi);
    EXPECT_TRUE(m.CellAt(3, 0)->Empty());
    const TextCell* first = m.CellAt(0, 1);
    const TextCell* second = m.CellAt(1, 1);
    EXPECT_EQ(first->offset, 3);
    EXPECT_EQ(first->length, 2);
    EXPECT_EQ(first->code, 0xFA93);
    // The second cell shares the lead cell's offset; its length of 0 marks it as the trailing
    // half.
    EXPECT_EQ(second->offset, 3);
    EXPECT_EQ(second->length, 0);
    EXPECT_EQ(second->code, 0xFA93);
    EXPECT_EQ(m.CharCellAt(1, 1), first);
    // Column 4 and row 2 lie outside the grid and give null.
    EXPECT_EQ(m.CellAt(4, 0), nullptr);
    EXPECT_EQ(m.CellAt(0, 2), nullptr);
    EXPECT_EQ(m.CountUsedRows(), 2);
    // Row 0 ends at byte 3, where the wrapped character begins.
    EXPECT_EQ(m.RowEnd(0), 3);
    // The character before (0, 1) is 'c' at offset 2, found on the row above.
    EXPECT_EQ(m.FindPrevChar(0, 1)->offset, 2);
}

TEST(TextAreaCaret, VerticalMovesKeepTheRememberedColumnAndEdgesStop)
{
    // Rows are "abcde", "ab" and "abcdef" with breaks between them.
    CTextAreaModel m(6, 3);
    m.SetText("abcde\nab\nabcdef");
    // From column 4, row 1 has only two characters, so the caret stops at 2 while the remembered
    // column stays 4 for row 2.
    PutCaret(m, 4, 0);
    m.CaretDown(false);
    EXPECT_EQ(CaretOf(m), (Caret { 2, 1 })) << "a short row: its end";
    m.CaretDown(false);
    EXPECT_EQ(CaretOf(m), (Caret { 4, 2 })) << "the remembered column again";
    m.CaretDown(false);
    EXPECT_EQ(CaretOf(m), (Caret { 4, 2 })) << "no row below";
    m.CaretUp(false);
    m.CaretUp(false);
    EXPECT_EQ(CaretOf(m), (Caret { 4, 0 }));
    m.CaretUp(false);
    EXPECT_EQ(CaretOf(m), (Caret { 4, 0 }));
    PutCaret(m, 0, 0);
    m.CaretLeft(false);
    EXPECT_EQ(CaretOf(m), (Caret { 0, 0 }));
    PutCaret(m, 6, 2);
    m.CaretRight(false);
    EXPECT_EQ(CaretOf(m), (Caret { 6, 2 })) << "the end of the text";
    // Across a row's end both ways.
    PutCaret(m, 5, 0);
    m.CaretRight(false);
    EXPECT_EQ(CaretOf(m), (Caret { 0, 1 }));
    m.CaretLeft(false);
    EXPECT_EQ(CaretOf(m), (Caret { 5, 0 }));
    // A double-byte character is one step.
    m.SetText("a" + kNi + "b");
    PutCaret(m, 1, 0);
    m.CaretRight(false);
    EXPECT_EQ(CaretOf(m), (Caret { 3, 0 }));
    m.CaretLeft(false);
    EXPECT_EQ(CaretOf(m), (Caret { 1, 0 }));
    // Into the empty row below a final break, but not below a wrapped row.
    m.SetText("ab\n");
    PutCaret(m, 1, 0);
    m.CaretDown(false);
    EXPECT_EQ(CaretOf(m), (Caret { 0, 1 }));
    // Six characters fill the single row exactly, and no row follows a wrap, so the caret stays on
    // row 0.
    m.SetText("abcdef");
    PutCaret(m, 1, 0);
    m.CaretDown(false);
    EXPECT_EQ(CaretOf(m), (Caret { 1, 0 }));
}

TEST(TextAreaCaret, ShiftMovesSelectAndPlainMovesDropTheSelection)
{
    CTextAreaModel m(6, 3);
    m.SetText("abcde\nab\nabcdef");
    PutCaret(m, 3, 0);
    // The caret goes to (4, 0), then down to (2, 1), clamped by the short row; the anchor (3, 0)
    // is the start.
    m.CaretRight(true);
    m.CaretDown(true);
    EXPECT_EQ(m.selActive, 1);
    EXPECT_EQ((Caret { m.selStartCol, m.selStartRow }), (Caret { 3, 0 }));
    EXPECT_EQ((Caret { m.selEndCol, m.selEndRow }), (Caret { 2, 1 }));
    size_t start = 0, end = 0;
    ASSERT_TRUE(m.GetSelectionRange(start, end));
    // Row 1 starts at byte 6, so (2, 1) is byte 8 and the range [3, 8) is "de\nab".
    EXPECT_EQ(m.text.substr(start, end - start), "de\nab");
    // Back onto the anchor the selection ends and the anchor follows the caret; then the caret
    // is the start.
    m.CaretUp(true);
    m.CaretLeft(true);
    EXPECT_EQ(m.selActive, 0);
    // A further step puts the caret before the anchor, so the selection's start is the caret's
    // cell and its end is the anchor.
    m.CaretLeft(true);
    EXPECT_EQ((Caret { m.selStartCol, m.selStartRow }), (Caret { 2, 0 }));
    EXPECT_EQ((Caret { m.selEndCol, m.selEndRow }), (Caret { 3, 0 }));
    m.CaretRight(false);
    EXPECT_EQ(m.selActive, 0);
    EXPECT_EQ((Caret { m.anchorCol, m.anchorRow }), CaretOf(m));
}

TEST(TextAreaEditing, TypingEnterAndBackspace)
{
    CTextAreaModel m(4, 2);
    // Six characters on four columns wrap, and the caret ends at (2, 1).
    for (char c : std::string("abcdef"))
        m.OnChar(static_cast<unsigned char>(c));
    EXPECT_EQ(m.text, "abcdef");
    EXPECT_EQ(CaretOf(m), (Caret { 2, 1 }));
    // A double-byte character needs two cells: col 2 fits, col 3 of the last row does not.
    m.OnChar(0x93FA);
    EXPECT_EQ(CaretOf(m), (Caret { 4, 1 }));
    m.OnChar(0x967B);
    EXPECT_EQ(m.text, "abcdef" + kNi) << "dropped in the last row";
    EXPECT_EQ(CaretOf(m), (Caret { 4, 1 }));
    m.OnChar('x');
    EXPECT_EQ(m.text.size(), 8u) << "typing past the last cell is cut";
    m.OnChar(13);
    EXPECT_EQ(m.text, "abcdef" + kNi) << "Enter with every row used";
    // Backspace at a row start takes the end of the row above: the last character, or the break.
    PutCaret(m, 0, 1);
    m.OnChar(8);
    EXPECT_EQ(m.text, "abcef" + kNi);
    EXPECT_EQ(CaretOf(m), (Caret { 3, 0 }));
    // Here row 0 ends with a break, so Backspace removes the break and joins the rows; Enter then
    // puts it back.
    m.SetText("ab\ncd");
    PutCaret(m, 0, 1);
    m.OnChar(8);
    EXPECT_EQ(m.text, "abcd");
    EXPECT_EQ(CaretOf(m), (Caret { 2, 0 }));
    m.OnChar(13);
    EXPECT_EQ(m.text, "ab\ncd");
    EXPECT_EQ(CaretOf(m), (Caret { 0, 1 }));
    // Codes 27 and 0 insert nothing.
    m.OnChar(27);
    m.OnChar(0);
    EXPECT_EQ(m.text, "ab\ncd");
    PutCaret(m, 0, 0);
    m.OnChar(8);
    EXPECT_EQ(m.text, "ab\ncd") << "nothing before the first character";
    // At (0, 0) a forward delete removes 'a'.
    m.DeleteForward();
    EXPECT_EQ(m.text, "b\ncd");
}

TEST(TextAreaEditing, SelectionsAreReplacedOrDeleted)
{
    CTextAreaModel m(6, 3);
    m.SetText("abcde\nab\n");
    PutCaret(m, 1, 0);
    // The first move goes to (1, 1); row 2 is empty under the final break, so the second clamps to
    // (0, 2).
    m.CaretDown(true);
    m.CaretDown(true);
    EXPECT_EQ((Caret { m.selEndCol, m.selEndRow }), (Caret { 0, 2 })) << "the empty row below the break";
    EXPECT_EQ(m.SelectedBytes(1023), "bcde\nab\n");
    // The typed character replaces "bcde\nab\n", which leaves "aX" with the caret after 'X'.
    m.OnChar('X');
    EXPECT_EQ(m.text, "aX");
    EXPECT_EQ(CaretOf(m), (Caret { 2, 0 }));
    EXPECT_EQ(m.selActive, 0);
    // An inactive selection's old ends delete nothing.
    m.selStartCol = 0;
    m.selEndCol = 2;
    m.DeleteSelection();
    EXPECT_EQ(m.text, "aX");
    m.SetText("a" + kNi + "bc");
    PutCaret(m, 1, 0);
    // One shifted step selects the whole double-byte character, and the forward delete takes only
    // that selection.
    m.CaretRight(true);
    m.DeleteForward();
    EXPECT_EQ(m.text, "abc");
    EXPECT_EQ(CaretOf(m), (Caret { 1, 0 }));
    // Backspace with a selection deletes only the selection.
    m.CaretRight(true);
    m.OnChar(8);
    EXPECT_EQ(m.text, "ac");
    // A copy is cut on a character boundary.
    m.SetText(kNi + kHon);
    PutCaret(m, 0, 0);
    m.CaretRight(true);
    m.CaretRight(true);
    EXPECT_EQ(m.SelectedBytes(3), kNi);
}

TEST(TextAreaEditing, PasteWalksTheClipboardText)
{
    struct Case {
        const char* what;
        std::string clip, text;
    };
    const Case cases[] = {
        { "CR LF gives two breaks", "a\r\nb", "a\n\nb" },
        { "Tab pastes a blank", "a\tb", "a b" },
        { "a final lead byte is dropped", "ab\x93", "ab" },
        { "the walk ends at a NUL", std::string("a\x93\0b", 4), "a" },
        { "double-byte characters", kNi + "x" + kHon, kNi + "x" + kHon },
    };
    for (const Case& c : cases) {
        // Every case pastes into a fresh, empty 10 x 4 area.
        CTextAreaModel m(10, 4);
        m.Paste(c.clip);
        EXPECT_EQ(m.text, c.text) << c.what;
        EXPECT_EQ(m.text.find('\0'), std::string::npos) << c.what;
    }
    CTextAreaModel m(10, 4);
    m.SetText("0123456789");
    PutCaret(m, 2, 0);
    // Two shifted steps select "23", which the pasted "xy" replaces; the caret ends after 'y'.
    m.CaretRight(true);
    m.CaretRight(true);
    m.Paste("xy");
    EXPECT_EQ(m.text, "01xy456789") << "the first character replaces the selection";
    EXPECT_EQ(CaretOf(m), (Caret { 4, 0 }));
}

TEST(TextAreaMouse, PressesPlaceTheCaretByTheCellRules)
{
    // Press offsets are in pixels from the first cell; a cell is cw by ch.
    constexpr float cw = 7.92f, ch = 15.84f;
    CTextAreaModel m(6, 3);
    // Row 0 holds 'a' in column 0, the double-byte character in columns 1 and 2 and the break in
    // column 3; row 1 holds 'b'.
    m.SetText("a" + kNi + "\nb");
    PutCaret(m, 1, 1);
    struct Case {
        const char* what;
        float dx, dy;
        Caret caret;
    };
    // The double-byte character spans 7.92 to 23.76 with its middle at 15.84, so dx 13 falls on
    // its left half (caret 1) and dx 18 on its right half (caret 3); dx 28 is column 3, the break,
    // which gives the row's end.
    const Case cases[] = {
        { "left half of a", 3, 2, { 0, 0 } },
        { "right half of a", 5, 2, { 1, 0 } },
        { "left half of the double-byte character", 13, 2, { 1, 0 } },
        { "right half of the double-byte character", 18, 2, { 3, 0 } },
        { "second cell of the double-byte character, right half", 22, 2, { 3, 0 } },
        { "on the line break", 28, 2, { 3, 0 } },
        { "past the row's end", 44, 18, { 1, 1 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.PressAt(c.dx, c.dy, cw, ch, false), CTextAreaModel::CellHit::Moved) << c.what;
        EXPECT_EQ(CaretOf(m), c.caret) << c.what;
        EXPECT_EQ((Caret { m.anchorCol, m.anchorRow }), c.caret) << c.what;
    }
    // Row 2 is empty and row 1 does not end with a break: the caret stays.
    EXPECT_EQ(m.PressAt(10, 35, cw, ch, false), CTextAreaModel::CellHit::Unreachable);
    EXPECT_EQ(CaretOf(m), (Caret { 1, 1 }));
    // Shift extends from the anchor; a drag follows.
    EXPECT_EQ(m.PressAt(3, 2, cw, ch, true), CTextAreaModel::CellHit::Moved);
    EXPECT_EQ(m.SelectedBytes(1023), "a" + kNi + "\nb");
    // The drag moves the caret to (1, 0) while the anchor stays at (1, 1).
    m.DragTo(5, 2, cw, ch);
    EXPECT_EQ(m.SelectedBytes(1023), kNi + "\nb");
    // Dragging onto the unreachable row leaves no active selection.
    m.DragTo(10, 35, cw, ch);
    EXPECT_EQ(m.selActive, 0);
    // Below a final break the empty row is reachable.
    m.SetText("ab\n");
    // Row 1 is empty, but it follows a final break, so a press past its end places the caret at
    // (0, 1).
    EXPECT_EQ(m.PressAt(30, 20, cw, ch, false), CTextAreaModel::CellHit::Moved);
    EXPECT_EQ(CaretOf(m), (Caret { 0, 1 }));
    // An empty text ignores presses.
    m.Clear();
    EXPECT_EQ(m.PressAt(30, 2, cw, ch, false), CTextAreaModel::CellHit::Ignored);
    EXPECT_EQ(CaretOf(m), (Caret { 0, 0 }));
}

} // namespace

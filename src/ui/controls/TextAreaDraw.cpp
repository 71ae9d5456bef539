// The text area's frame: the mouse, the Ctrl shortcuts, the sunken field with the selection, the
// characters in their cells and the caret, or the input method's composition window at the caret.
#include "ui/controls/TextArea.h"

#include "app/Input.h"
#include "app/TextInputManager.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/input/ImeContext.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/SunkenField.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

#include <algorithm>

using ui::Trunc;
using ui::WithAlpha;
using namespace plat::input;

namespace {

// The caret blinks by one counter that every text area advances.
uint8_t g_textAreaBlink = 0;

// True only on the frame the key turns on (high bit set now, clear in the previous frame), so
// holding Ctrl+V pastes once rather than every frame.
bool KeyEdge(uint8_t key)
{
    return g_pInput != nullptr && (g_pInput->keys[key] & 0x80) != 0 && (g_pInput->prevKeys[key] & 0x80) == 0;
}

// Eight pixels per column times the font's horizontal scale, or 0.99 without a renderer; for
// example, scale 1.5 gives 12 pixels. CellHeight does the same with 16 pixels.
float CellWidth()
{
    return (g_pFontRenderer != nullptr ? g_pFontRenderer->scaleX : 0.99f) * 8.0f;
}

float CellHeight()
{
    return (g_pFontRenderer != nullptr ? g_pFontRenderer->scaleY : 0.99f) * 16.0f;
}

} // namespace

// A right press while the menu is open only closes it. Otherwise the menu opens only for a press
// inside the control; dx and dy are measured from 3 pixels inside the top-left and compared with
// the full width and height. Cut, copy and delete are enabled only when the selection maps to a
// non-empty byte range, and paste only when the clipboard has text.
void CTextArea::HandleRightPress(int32_t dx, int32_t dy)
{
    if (field.m_editMenuShown != 0) {
        field.HideEditMenu();
        return;
    }
    if (dx < 0 || dx >= width || dy < 0 || dy >= height)
        return;
    field.ShowEditMenu(ui::MouseX(), ui::MouseY());
    CEditContextMenu* menu = g_pEditContextMenu;
    if (menu == nullptr)
        return;
    size_t start = 0, end = 0;
    const uint8_t selected = model.selActive != 0 && model.GetSelectionRange(start, end) ? 1 : 0;
    menu->SetItemEnabled(CEditContextMenu::PASTE, GetClipboardTextLength() > 0 ? 1 : 0);
    menu->SetItemEnabled(CEditContextMenu::CUT, selected);
    menu->SetItemEnabled(CEditContextMenu::COPY, selected);
    menu->SetItemEnabled(CEditContextMenu::DELETE_TEXT, selected);
}

// Mouse input is ignored while the input method is composing. A left press inside the grid places
// the caret, extended with Shift; a press outside collapses the selection onto the caret. While
// the button stays held from an earlier frame, drags inside the grid extend the selection and
// drags outside leave it as it is.
void CTextArea::HandleMouse()
{
    if (HasImeComposition())
        return;
    const float cw = CellWidth(), ch = CellHeight();
    const float dx = static_cast<float>(ui::MouseX()) - (ui::ControlLeft(*this) + 3);
    const float dy = static_cast<float>(ui::MouseY()) - (ui::ControlTop(*this) + 3);
    if (ui::RightPressed())
        HandleRightPress(Trunc(dx), Trunc(dy));
    if (!ui::LeftHeld())
        return;
    // Only the columns x rows cells count; the control's extra border pixels beyond the grid do
    // not.
    const bool inGrid = dx >= 0 && dx < cw * static_cast<float>(model.columns) && dy >= 0
        && dy < ch * static_cast<float>(model.rows);
    if (ui::LeftPressed()) {
        if (inGrid) {
            model.PressAt(dx, dy, cw, ch, g_pInput != nullptr && g_pInput->IsShiftDown());
        } else {
            model.anchorCol = model.caretCol;
            model.anchorRow = model.caretRow;
            model.selActive = 0;
        }
    } else if (ui::LeftHeldBefore() && inGrid) {
        model.DragTo(dx, dy, cw, ch);
    }
}

void CTextArea::HandleShortcuts()
{
    if (g_pInput == nullptr || !g_pInput->IsCtrlDown())
        return;
    if (KeyEdge(kKeyV)) {
        Paste();
    } else if (KeyEdge(kKeyC)) {
        Copy();
    } else if (KeyEdge(kKeyX)) {
        Copy();
        model.DeleteSelection();
    }
}

void CTextArea::DrawBackground() const
{
    ui::DrawSunkenField(*this, 0xFFFFFF);
}

// A one-row selection is a single rectangle from the start column to the end column, and it covers
// empty cells too.
void CTextArea::DrawSelection(float x0, float y0, float cw, float ch) const
{
    if (model.selActive == 0)
        return;
    const auto cellLeft = [&](int32_t col) { return x0 + cw * static_cast<float>(col); };
    const auto cellTop = [&](int32_t row) { return y0 + ch * static_cast<float>(row); };
    if (model.selStartRow == model.selEndRow) {
        const float top = cellTop(model.selStartRow);
        ui::FillRect(cellLeft(model.selStartCol), top, cellLeft(model.selEndCol), top + ch, 0xFFFF0000);
        return;
    }
    // Across rows only the characters are marked, not the empty cells after a row's end.
    int32_t col = model.selStartCol, row = model.selStartRow;
    // Walks cell by cell in reading order, wrapping after the last column, up to but not including
    // the end cell.
    while (row < model.selEndRow || (row == model.selEndRow && col < model.selEndCol)) {
        const TextCell* cell = model.CellAt(col, row);
        if (cell != nullptr && cell->HoldsChar())
            ui::FillRect(cellLeft(col), cellTop(row), cellLeft(col + 1), cellTop(row) + ch, 0xFFFF0000);
        if (++col >= model.columns) {
            col = 0;
            ++row;
        }
    }
}

// Each row is drawn only up to RowEnd, so line breaks and trailing empty cells are skipped. A
// double-byte character is queued once from its first half, and the loop then steps over its
// second half.
void CTextArea::DrawCells(float x0, float y0, float cw, float ch) const
{
    CFontRenderer* font = g_pFontRenderer;
    if (font == nullptr)
        return;
    const uint32_t colour = WithAlpha(0x000000, ui::OwnerAlpha(*this));
    for (int32_t row = 0; row < model.rows; ++row) {
        const int32_t end = model.RowEnd(row);
        for (int32_t col = 0; col < end;) {
            const TextCell* cell = model.CellAt(col, row);
            font->QueueChar(x0 + cw * static_cast<float>(col), y0 + ch * static_cast<float>(row), cell->code, colour);
            col += cell->length == 2 ? 2 : 1;
        }
    }
}

// When the input manager has composition text, the shared composition window is moved onto the
// caret and shown, and no caret is drawn. Otherwise the window is hidden and a 2x15-pixel caret is
// drawn with the blink counter as its alpha.
void CTextArea::DrawCaretOrComposition(float x0, float y0, float cw, float ch)
{
    const int32_t cx = Trunc(x0 + cw * static_cast<float>(model.caretCol));
    const int32_t cy = Trunc(y0 + ch * static_cast<float>(model.caretRow));
    // The desktop's input method opens its candidate list beside the caret.
    GetImeContext().SetTextInputRect({ cx, cy, 2, Trunc(ch) });
    GetTextInputManager().ReadComposition();
    const bool composing = GetTextInputManager().GetCompositionText()[0] != '\0';
    CWindowBase* window = g_pWindowManager != nullptr ? g_pWindowManager->imeComposition : nullptr;
    if (window != nullptr) {
        if (composing)
            window->MoveTo(static_cast<float>(cx), static_cast<float>(cy));
        window->state = composing ? WINDOW_SHOWN : WINDOW_HIDDEN;
    }
    if (!composing) {
        const auto fx = static_cast<float>(cx), fy = static_cast<float>(cy);
        ui::FillRect(fx, fy, fx + 2, fy + 15, WithAlpha(0x0000FF, g_textAreaBlink));
    }
}

void CTextArea::Draw()
{
    if (hidden != 0 || g_pPrimitiveBatcher == nullptr)
        return;
    const float cw = CellWidth(), ch = CellHeight();
    const float x0 = ui::ControlLeft(*this) + 3, y0 = ui::ControlTop(*this) + 3;
    // Unfocused areas only draw: there is no mouse handling, no shortcuts and no caret, and the
    // blink counter stands still.
    if (focused == 0) {
        DrawBackground();
        DrawSelection(x0, y0, cw, ch);
        DrawCells(x0, y0, cw, ch);
        return;
    }
    // Adds 16 per frame step, so the caret's alpha ramps 0, 16, ... 240 and then wraps to 0 as a
    // uint8_t; negative steps add nothing.
    g_textAreaBlink = static_cast<uint8_t>(g_textAreaBlink + 16 * std::max(ui::FrameStep(), 0));
    // Starting an input-method composition closes the edit menu.
    if (HasImeComposition() && field.m_editMenuShown != 0)
        field.HideEditMenu();
    HandleMouse();
    HandleShortcuts();
    DrawBackground();
    DrawSelection(x0, y0, cw, ch);
    {
        // The lock keeps Reflow from rebuilding the cells while they are read here.
        plat::LockGuard guard(model.lock);
        DrawCells(x0, y0, cw, ch);
    }
    DrawCaretOrComposition(x0, y0, cw, ch);
}

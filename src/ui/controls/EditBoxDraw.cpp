// The edit boxes' drawing and mouse: the sunken field with the selection, the text, the blinking
// caret, and the clicks, drags and shortcuts read in the frame.
#include "ui/controls/EditBox.h"

#include "app/Input.h"
#include "app/TextInputManager.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/input/ImeContext.h"
#include "platform/input/KeyCodes.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

#include <algorithm>

using ui::Trunc;
using namespace plat::input;

namespace {

// The caret blinks by one counter that every edit box advances.
uint8_t g_blink = 0;

// A gradient quad with the same colour at all four corners, so a flat rectangle from (x0, y0) to
// (x1, y1).
void Fill(float x0, float y0, float x1, float y1, uint32_t colour)
{
    g_pPrimitiveBatcher->AddGradientQuad(x0, y0, x1, y1, colour, colour, colour, colour);
}

// True only on the frame the key goes down: down now (bit 0x80) and up in the previous frame, so
// holding Ctrl+V pastes once.
bool KeyEdge(uint8_t key)
{
    return g_pInput != nullptr && (g_pInput->keys[key] & 0x80) != 0 && (g_pInput->prevKeys[key] & 0x80) == 0;
}

bool ShiftHeld()
{
    // The left key of this frame or the right key of the frame before.
    return g_pInput != nullptr &&
        ((g_pInput->keys[kKeyLShift] & 0x80) != 0 || (g_pInput->prevKeys[kKeyRShift] & 0x80) != 0);
}

// Does nothing without the manager or its composition window. Only showing moves it, so a hidden
// window keeps its last position.
void ShowCompositionWindow(bool show, float x, float y)
{
    CWindowBase* window = g_pWindowManager != nullptr ? g_pWindowManager->imeComposition : nullptr;
    if (window == nullptr)
        return;
    if (show)
        window->MoveTo(x, y);
    window->state = show ? WINDOW_SHOWN : WINDOW_HIDDEN;
}

} // namespace

// Each byte takes one fixed cell: 8 pixels times the font's horizontal scale. The caret, the
// selection and the hit tests all multiply byte offsets by it. For example, a scale of 1.5 gives
// 12 pixels, so byte offset 4 sits 48 pixels right of the text origin.
float CEditBox::CellWidth() const
{
    return g_pFontRenderer != nullptr ? g_pFontRenderer->scaleX * 8.0f : 8.0f;
}

// The owner's client origin plus the control's offset; without an owner the offset is taken as
// screen coordinates.
float CEditBox::Left() const
{
    return (owner != nullptr ? owner->clientX : 0.0f) + x;
}

float CEditBox::Top() const
{
    return (owner != nullptr ? owner->clientY : 0.0f) + y;
}

uint32_t CEditBox::OwnerAlpha() const
{
    return owner != nullptr ? owner->alphaByte : 255u;
}

// Accepts only the field inside the bevel. For a 104x20 box, x offsets 3 to 102 and y offsets 4 to
// 17 hit.
bool CEditBox::HitTest(float px, float py)
{
    const int32_t rx = Trunc(px - Left()), ry = Trunc(py - Top());
    return rx >= 3 && rx < width - 1 && ry > 3 && ry < height - 2;
}

void CEditBox::Draw()
{
    if (hidden != 0)
        return;
    if (focused != 0)
        DrawFocused(text.c_str());
    else
        DrawUnfocused(text.c_str());
}

void CAlnumEditBox::Draw()
{
    if (hidden != 0)
        return;
    // One asterisk a byte keeps the caret and the selection where they would be.
    const std::string masked(text.size(), '*');
    if (focused != 0)
        DrawFocused(masked.c_str());
    else
        DrawUnfocused(masked.c_str());
}

// No mouse, shortcuts or caret here, and the text is queued in black rather than textColour.
void CEditBox::DrawUnfocused(const char* shown)
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    DrawFieldFrame();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->QueueText(Left() + 3, Top() + 3, shown, ui::WithAlpha(0x000000, OwnerAlpha()));
}

void CEditBox::DrawFocused(const char* shown)
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // A negative frame step counts as none. The counter gains 16 a step and wraps at 256, so 240
    // plus one step gives 0. It is then scaled by the owner's alpha and stored scaled, so the next
    // frame starts from that value.
    const int32_t step = std::max(ui::FrameStep(), 0);
    g_blink = static_cast<uint8_t>((g_blink + 16 * step) & 0xFF);
    g_blink = static_cast<uint8_t>(Trunc((owner != nullptr ? owner->alpha : 1.0f) * static_cast<float>(g_blink)));
    const bool composing = HasImeComposition();
    if (composing && m_editMenuShown != 0)
        HideEditMenu();
    // Mouse and shortcuts run before anything is queued, so the frame, selection and caret show
    // this frame's edits.
    HandleMouse();
    HandleShortcuts();
    DrawFieldFrame();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->QueueText(Left() + 3, Top() + 3, shown, ui::WithAlpha(textColour, OwnerAlpha()));
    // The caret position uses the byte offset, so a two-byte character moves it two cells.
    const float caretX = Left() + 3 + static_cast<float>(GetCaretByteOffset()) * CellWidth();
    // The desktop's input method opens its candidate list beside the caret.
    const float lineHeight = g_pFontRenderer != nullptr ? g_pFontRenderer->GetLineHeight() : 16.0f;
    GetImeContext().SetTextInputRect({ Trunc(caretX), Trunc(Top() + 3), 2, Trunc(lineHeight) });
    // The composition window is placed at the caret, and the blinking caret is drawn only while
    // nothing is being composed.
    ShowCompositionWindow(composing, caretX, Top() + 3);
    if (!composing)
        DrawCaret(caretX);
}

void CEditBox::DrawCaret(float caretX)
{
    const float top = Top() + 3;
    // A bar 2 pixels wide and 15 high whose alpha is the blink counter, not the owner's alpha.
    Fill(caretX, top, caretX + 2, top + 15, ui::WithAlpha(caretColour, g_blink));
}

void CEditBox::DrawFieldFrame()
{
    const float L = Left(), T = Top();
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const uint32_t a = OwnerAlpha();
    // A disabled box is filled grey instead of backgroundColour.
    Fill(L, T, L + w, T + h, ui::WithAlpha(enabled != 0 ? backgroundColour : 0x888888, a));
    const int32_t count = GetCharCount();
    // The highlight needs a selection start that names a character and a caret away from the
    // anchor. The end index is clamped to the last character.
    if (m_selStart >= 0 && m_selStart < count && m_caret != m_anchor) {
        const CharEntry& first = GetCharTable()[static_cast<size_t>(m_selStart)];
        const CharEntry& last = GetCharTable()[static_cast<size_t>(std::min(m_selEnd, count - 1))];
        const float cw = CellWidth();
        // It runs from one pixel left of the first character to the end of the last one's bytes,
        // in opaque red regardless of the owner's alpha. For example, selecting single bytes 2 to
        // 4 with 8-pixel cells fills from L+18 to L+43.
        Fill(static_cast<float>(first.offset) * cw - 1 + L + 3, T + 2,
             static_cast<float>(last.offset + last.length) * cw + L + 3, T + h, 0xFFFF0000);
    }
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    // Two nested bevels: dark lines on the top and left, light lines on the right and bottom, the
    // outer pair one pixel outside the inner one.
    b->AddVLine(L + 1, T + 1, h - 1, ui::WithAlpha(0x333333, a));
    b->AddHLine(L + 1, T + 1, w - 1, ui::WithAlpha(0x333333, a));
    b->AddVLine(L + w - 1, T + 1, h - 1, ui::WithAlpha(0xAAAAAA, a));
    b->AddHLine(L + 1, T + h - 1, w - 1, ui::WithAlpha(0xAAAAAA, a));
    b->AddVLine(L, T, h, ui::WithAlpha(0x555555, a));
    b->AddHLine(L, T, w, ui::WithAlpha(0x555555, a));
    b->AddVLine(L + w, T, h, ui::WithAlpha(0xDDDDDD, a));
    b->AddHLine(L, T + h, w + 1, ui::WithAlpha(0xDDDDDD, a));
}

// Finds the character whose cells contain dx and returns its index, or the next index when dx is
// past its midpoint. For example, a one-byte character at offset 3 with 8-pixel cells covers 24 to
// 32: dx 27 gives 3 and dx 29 gives 4.
int32_t CEditBox::CaretAt(int32_t dx) const
{
    const float cw = CellWidth(), px = static_cast<float>(dx);
    const std::vector<CharEntry>& chars = GetCharTable();
    for (size_t i = 0; i < chars.size(); ++i) {
        const float from = static_cast<float>(chars[i].offset) * cw;
        const float to = static_cast<float>(chars[i].offset + chars[i].length) * cw;
        if (px >= from && px < to)
            return static_cast<int32_t>(i) + (px > (from + to) / 2 ? 1 : 0);
    }
    return -1;
}

// While the menu is open, a right press only closes it. Otherwise the menu opens at the mouse when
// dx and dy fall within width and height measured from the text origin, which sits 3 pixels in.
// Its items are enabled by the clipboard's contents and the selection.
void CEditBox::HandleRightPress(int32_t dx, int32_t dy)
{
    if (m_editMenuShown != 0) {
        HideEditMenu();
        return;
    }
    if (dx < 0 || dx >= width || dy < 0 || dy >= height)
        return;
    ShowEditMenu(ui::MouseX(), ui::MouseY());
    CEditContextMenu* menu = g_pEditContextMenu;
    if (menu == nullptr)
        return;
    const bool selected = m_selStart >= 0;
    menu->SetItemEnabled(CEditContextMenu::PASTE, GetClipboardTextLength() > 0 ? 1 : 0);
    menu->SetItemEnabled(CEditContextMenu::CUT, selected ? cutAllowed : 0);
    menu->SetItemEnabled(CEditContextMenu::COPY, selected ? copyAllowed : 0);
    menu->SetItemEnabled(CEditContextMenu::DELETE_TEXT, selected ? 1 : 0);
}

void CEditBox::HandleMouse()
{
    const float L = Left(), T = Top(), cw = CellWidth();
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    const int32_t dx = Trunc(static_cast<float>(mx) - (L + 3)), dy = Trunc(static_cast<float>(my) - (T + 3));
    const bool composing = HasImeComposition();
    if (ui::RightPressed() && !composing)
        HandleRightPress(dx, dy);
    // Mouse selection needs text, no composition and a closed menu. The right press above is
    // handled even when the text is empty.
    if (GetCharCount() == 0 || composing || m_editMenuShown != 0)
        return;
    const float textRight = static_cast<float>(text.size()) * cw;
    const float lineHeight = g_pFontRenderer != nullptr ? g_pFontRenderer->GetLineHeight() : 16.0f;
    const bool overText = static_cast<float>(mx) >= L + 3 && static_cast<float>(mx) < L + 3 + textRight &&
        static_cast<float>(my) >= T + 3 && static_cast<float>(my) < T + 3 + lineHeight;
    const bool inRows = dy >= 0 && dy < height;
    // A point right of the text but within the box's width and rows puts the caret at the end.
    const bool rightOfText = static_cast<float>(dx) >= textRight && dx < width && inRows;
    bool moved = false;
    if (ui::LeftPressed()) {
        const int32_t hit = overText ? CaretAt(dx) : -1;
        // A fresh left press sets the caret. Without Shift the anchor follows and starts a new
        // selection; with Shift the old anchor stays and the selection grows.
        if (hit >= 0 || rightOfText) {
            m_caret = hit >= 0 ? hit : GetCharCount();
            if (!ShiftHeld())
                m_anchor = std::min(m_caret, GetCharCount());
            moved = true;
        }
    } else if (ui::LeftHeld() && ui::LeftHeldBefore()) {
        const int32_t hit = overText ? CaretAt(dx) : -1;
        if (hit >= 0 || (rightOfText && dx < width - 3)) {
            m_caret = hit >= 0 ? hit : GetCharCount();
            moved = true;
        }
    }
    if (!moved)
        return;
    // Keeps the anchor at no more than the character count before the selection is rebuilt from
    // caret and anchor.
    m_anchor = std::min(m_anchor, GetCharCount());
    NormalizeSelection();
}

void CEditBox::HandleShortcuts()
{
    // Only one of V, C and X acts in a frame, tested in that order, each on its press edge.
    if (g_pInput == nullptr || HasImeComposition() || !g_pInput->IsCtrlDown())
        return;
    if (KeyEdge(kKeyV)) {
        Paste();
    } else if (KeyEdge(kKeyC)) {
        if (copyAllowed != 0)
            Copy();
    } else if (KeyEdge(kKeyX)) {
        // Cut copies before deleting, so the removed text is what reaches the clipboard.
        if (cutAllowed != 0) {
            Copy();
            DeleteSelection();
        }
    }
}

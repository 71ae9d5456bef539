// The text area's making, focus, keys, typed characters, clipboard and edit-menu commands.
#include "ui/controls/TextArea.h"

#include "app/Input.h"
#include "app/TextInputManager.h"
#include "draw/FontRenderer.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

namespace {

bool ShiftHeld()
{
    return g_pInput != nullptr && g_pInput->IsShiftDown();
}

} // namespace

// Edit-menu choices from the shared menu go straight to the area, because the field itself keeps
// no text.
void CTextAreaField::OnEditMenuCommand(int32_t command)
{
    m_area.OnEditMenuCommand(command);
}

void CTextAreaField::OnChar(uint32_t code)
{
    m_area.OnChar(code);
}

void CTextAreaField::OnKeyDown(uint32_t virtualKey)
{
    m_area.OnKeyDown(virtualKey);
}

// Routed through OnDbcsChar, which ends in the same OnChar as single bytes, so a two-byte code
// with the lead byte in the high byte reaches the model unchanged.
void CTextAreaField::InsertChar(uint32_t code)
{
    m_area.OnDbcsChar(code);
}

// Marked focusable so the area can take focus; the model clamps columns and rows to at least 1.
CTextArea::CTextArea(int32_t columns, int32_t rows)
    : model(columns, rows)
{
    focusable = 1;
}

// Detaches the input manager only when it still points at this area's field, so the manager is not
// left targeting a field that is gone while another field's attachment stays.
CTextArea::~CTextArea()
{
    CTextInputManager& manager = GetTextInputManager();
    if (manager.GetFocusedField() == &field)
        manager.DetachField();
}

void CTextArea::SetText(const std::string& value)
{
    model.SetText(value);
}

void CTextArea::Clear()
{
    model.Clear();
}

// Both gaining and losing focus drop the active selection, but the selection ends remain. Gaining
// focus attaches the field and cancels any composition. Losing it also hides the composition
// window and the edit menu.
void CTextArea::SetFocus(uint8_t focus)
{
    CControl::SetFocus(focus);
    CTextInputManager& manager = GetTextInputManager();
    model.selActive = 0;
    if (focus != 0) {
        manager.SetFocusField(&field);
        manager.CancelComposition();
        return;
    }
    // Another field may already hold the input; only this area's own attachment goes.
    if (manager.GetFocusedField() == &field)
        manager.DetachField();
    manager.CancelComposition();
    if (g_pWindowManager != nullptr && g_pWindowManager->imeComposition != nullptr)
        g_pWindowManager->imeComposition->state = WINDOW_HIDDEN;
    if (field.m_editMenuShown != 0)
        field.HideEditMenu();
}

// Keys are ignored while the edit menu is open. Only the arrows and Delete are handled here;
// Backspace and Enter reach the model's OnChar as character codes.
void CTextArea::OnKeyDown(uint32_t virtualKey)
{
    if (field.m_editMenuShown != 0)
        return;
    const bool shift = ShiftHeld();
    switch (virtualKey) {
    case VK_LEFT:
        model.CaretLeft(shift);
        break;
    case VK_UP:
        model.CaretUp(shift);
        break;
    case VK_RIGHT:
        model.CaretRight(shift);
        break;
    case VK_DOWN:
        model.CaretDown(shift);
        break;
    case VK_DELETE:
        model.DeleteForward();
        break;
    default:
        break;
    }
}

// Escape (27) is dropped before it can close the edit menu; any other character hides the menu
// first and then goes to the model.
void CTextArea::OnChar(uint32_t code)
{
    if (code == 27)
        return;
    if (field.m_editMenuShown != 0)
        field.HideEditMenu();
    model.OnChar(code);
}

// At most kCopyBuffer - 1 bytes are copied, cut on a character boundary. An active selection whose
// ends map to the same byte leaves the clipboard untouched.
void CTextArea::Copy()
{
    IWindowSystem* system = g_pWindowSystem;
    if (system == nullptr)
        return;
    if (model.selActive == 0) {
        system->EmptyClipboard();
        return;
    }
    const std::string bytes = model.SelectedBytes(kCopyBuffer - 1);
    if (!bytes.empty())
        system->SetClipboardText(bytes);
}

// Does nothing without a window system or clipboard text; the model inserts the text as if it were
// typed.
void CTextArea::Paste()
{
    IWindowSystem* system = g_pWindowSystem;
    if (system == nullptr || !system->HasClipboardText())
        return;
    model.Paste(system->GetClipboardText());
}

// Command 0 cuts (copy, then delete), 1 copies, 2 pastes and 3 deletes; any other value is
// ignored.
void CTextArea::OnEditMenuCommand(int32_t command)
{
    switch (command) {
    case 0:
        Copy();
        model.DeleteSelection();
        break;
    case 1:
        Copy();
        break;
    case 2:
        Paste();
        break;
    case 3:
        model.DeleteSelection();
        break;
    default:
        break;
    }
}

CTextArea* CreateTextArea(CWindowBase* window, float x, float y, int32_t columns, int32_t rows)
{
    auto* area = new CTextArea(columns, rows);
    area->owner = window;
    // Without a font renderer a scale of 0.99 is assumed. For example, 40 columns by 4 rows at
    // scale 1 gives Trunc(40*8+6)=326 by Trunc(4*16+6)=70; the 6 pixels leave room for the 3-pixel
    // inset Draw uses before the first cell, on both sides.
    const float sx = g_pFontRenderer != nullptr ? g_pFontRenderer->scaleX : 0.99f;
    const float sy = g_pFontRenderer != nullptr ? g_pFontRenderer->scaleY : 0.99f;
    area->SetPosition(x, y);
    area->SetControlSize(ui::Trunc(static_cast<float>(columns) * sx * 8 + 6),
                         ui::Trunc(static_cast<float>(rows) * sy * 16 + 6));
    if (window != nullptr)
        window->AddControl(area, 1);
    return area;
}

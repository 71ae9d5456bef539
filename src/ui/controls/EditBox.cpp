// The edit boxes' making, focus, keys, clipboard and menu commands.
#include "ui/controls/EditBox.h"

#include "app/TextInputManager.h"
#include "platform/Cp932.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <climits>

namespace {

template <typename T>
T* PlaceBox(T* box, CWindowBase* window, float x, float y, int32_t maxBytes, int32_t height)
{
    box->owner = window;
    // The text field counts 0 as no limit; a box always has one, below the copy buffer's size.
    box->m_maxLength = std::clamp(maxBytes, 1, CEditBox::kMaxBytes);
    box->SetPosition(x, y);
    box->SetControlSize(static_cast<int32_t>(static_cast<double>(maxBytes) * 8.0 + 6.0), height);
    if (window != nullptr)
        window->AddControl(box, 1);
    return box;
}

// The input method's composition window, drawn by the manager as an overlay.
void HideCompositionWindow()
{
    if (g_pWindowManager != nullptr && g_pWindowManager->imeComposition != nullptr)
        g_pWindowManager->imeComposition->state = WINDOW_HIDDEN;
}

} // namespace

CEditBox::CEditBox()
{
    m_text = &text;
    focusable = 1;
    SetControlSize(104, 20);
}

// The text field forgets the input focus and the edit menu forgets its client on the way out.
CEditBox::~CEditBox() = default;

void CEditBox::ClearText()
{
    text.clear();
    m_caret = 0;
    m_anchor = -1;
    RebuildCharTable();
    NormalizeSelection();
}

void CEditBox::SetFocus(uint8_t focus)
{
    CControl::SetFocus(focus);
    CTextInputManager& manager = GetTextInputManager();
    if (focus != 0) {
        manager.CancelComposition();
        manager.AttachField(this);
        return;
    }
    // Another field may already hold the input; only this box's own attachment goes.
    if (manager.GetFocusedField() == this) {
        manager.DetachField();
        manager.CancelComposition();
        HideCompositionWindow();
    }
    m_selStart = m_selEnd = -1;
    m_anchor = -1;
    if (m_editMenuShown != 0)
        HideEditMenu();
    m_editMenuShown = 0;
}

void CEditBox::OnKeyDown(uint32_t virtualKey)
{
    if (m_editMenuShown != 0)
        return;
    switch (virtualKey) {
    case VK_LEFT: MoveLeft(); break;
    case VK_RIGHT: MoveRight(); break;
    case VK_DELETE: DeleteForward(); break;
    default: break;
    }
}

void CEditBox::OnEditMenuCommand(int32_t command)
{
    switch (command) {
    case 0:
        if (cutAllowed != 0) {
            Copy();
            DeleteSelection();
        }
        break;
    case 1:
        if (copyAllowed != 0)
            Copy();
        break;
    case 2: Paste(); break;
    case 3: DeleteSelection(); break;
    default: break;
    }
}

void CEditBox::Copy()
{
    IWindowSystem* system = g_pWindowSystem;
    if (system == nullptr)
        return;
    const int32_t count = GetCharCount();
    if (m_selStart < 0 || m_selStart >= count) {
        system->EmptyClipboard();
        return;
    }
    const int32_t last = std::min(m_selEnd, count - 1);
    const CharEntry& first = GetCharTable()[static_cast<size_t>(m_selStart)];
    const CharEntry& end = GetCharTable()[static_cast<size_t>(last)];
    const size_t from = static_cast<size_t>(first.offset);
    const size_t to = std::min(static_cast<size_t>(end.offset) + end.length, text.size());
    if (from >= to) {
        system->EmptyClipboard();
        return;
    }
    system->SetClipboardText(text.substr(from, std::min<size_t>(to - from, kMaxBytes)));
}

void CEditBox::Paste()
{
    IWindowSystem* system = g_pWindowSystem;
    if (system == nullptr || !system->HasClipboardText())
        return;
    const std::string clip = system->GetClipboardText();
    for (size_t i = 0; i < clip.size() && clip[i] != '\0'; ++i) {
        // Once the text is full with the caret at its end nothing more can go in.
        if (m_maxLength > 0 && text.size() >= static_cast<size_t>(m_maxLength) && m_caret >= GetCharCount())
            break;
        const auto c = static_cast<unsigned char>(clip[i]);
        if (plat::IsLeadByte(c)) {
            if (i + 1 >= clip.size() || clip[i + 1] == '\0')
                break;
            InsertChar(static_cast<uint32_t>(c) << 8 | static_cast<unsigned char>(clip[i + 1]));
            ++i;
        } else if (c == '\t') {
            InsertChar(' ');
        } else if (c >= 0x20) {
            InsertChar(c);
        }
    }
}

CNumberEditBox::CNumberEditBox()
{
    m_inputMode = MODE_DIGITS;
}

int32_t CNumberEditBox::GetValue()
{
    if (text.empty())
        return cachedValue;
    // The box holds digits only; a long run of them stops at the largest value instead of wrapping.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    cachedValue = static_cast<int32_t>(value);
    return cachedValue;
}

CAlnumEditBox::CAlnumEditBox()
{
    m_inputMode = MODE_ALNUM;
    copyAllowed = 0;
    cutAllowed = 0;
}

CEditBox* CreateEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t, int32_t height)
{
    return PlaceBox(new CEditBox(), window, x, y, maxBytes, height);
}

CNumberEditBox* CreateNumberEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t,
                                    int32_t height)
{
    return PlaceBox(new CNumberEditBox(), window, x, y, maxBytes, height);
}

CAlnumEditBox* CreateAlnumEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t, int32_t height)
{
    return PlaceBox(new CAlnumEditBox(), window, x, y, maxBytes, height);
}

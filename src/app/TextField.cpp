/*
 * Edits a one-line code page 932 string that the owning control holds. A table of byte offsets and
 * byte lengths per character is rebuilt after every change, so the caret, anchor and selection
 * count characters while erase and insert work in bytes. NormalizeSelection turns the anchor and
 * caret into an inclusive character range, or -1 and -1 when nothing is selected. Typed input
 * flows from OnChar or InsertChar into Insert, which filters the character, inserts it at the
 * caret's byte offset, rebuilds the table and trims the text to the maximum length. The owner must
 * set m_text and have the table built before editing.
 */
#include "app/TextField.h"

#include "app/Input.h"
#include "app/TextInputManager.h"

#include "platform/Cp932.h"

#include <algorithm>

namespace {

// When no input object exists, Shift counts as not held.
bool ShiftHeld()
{
    return g_pInput != nullptr && g_pInput->IsShiftDown();
}

} // namespace

CTextField::CTextField() = default;

CTextField::~CTextField()
{
    // A field that goes away while it has the focus takes it with it.
    ForgetFocusedField(this);
}

void CTextField::MoveRight()
{
    if (HasImeComposition())
        return;
    bool shift = ShiftHeld();
    // A selection grown with Shift starts where the caret was when none existed.
    if (shift && m_anchor == -1)
        m_anchor = m_caret;
    // The caret may rest one place past the last character, which is the end of the text.
    if (m_caret < GetCharCount())
        ++m_caret;
    if (!shift)
        m_anchor = m_caret;
    NormalizeSelection();
}

void CTextField::MoveLeft()
{
    if (HasImeComposition())
        return;
    bool shift = ShiftHeld();
    if (shift && m_anchor == -1)
        m_anchor = m_caret;
    if (m_caret > 0)
        --m_caret;
    if (!shift)
        m_anchor = m_caret;
    NormalizeSelection();
}

bool CTextField::EraseChars(int32_t first, int32_t last)
{
    if (m_text == nullptr || first < 0 || last < first || last >= GetCharCount())
        return false;
    // For a text of one single-byte character followed by one two-byte character, the table is
    // {0,1},{1,2}, so erasing characters [1,1] removes bytes 1 through 2.
    size_t from = static_cast<size_t>(m_chars[static_cast<size_t>(first)].offset);
    const CharEntry& end = m_chars[static_cast<size_t>(last)];
    size_t to = static_cast<size_t>(end.offset) + end.length;
    // This refuses an erase when the table no longer matches the text.
    if (to > m_text->size() || from > to)
        return false;
    m_text->erase(from, to - from);
    return true;
}

void CTextField::Backspace()
{
    if (m_selStart >= 0) {
        DeleteSelection();
        return;
    }
    // The caret is clamped in case the text became shorter than the caret position.
    m_caret = std::min(m_caret, GetCharCount());
    if (m_caret > 0 && EraseChars(m_caret - 1, m_caret - 1)) {
        --m_caret;
        // The table is rebuilt because every offset after the erased character has moved.
        RebuildCharTable();
    }
    m_anchor = m_caret;
    NormalizeSelection();
}

void CTextField::DeleteForward()
{
    if (m_selStart >= 0) {
        DeleteSelection();
        return;
    }
    if (m_caret >= 0 && m_caret < GetCharCount() && EraseChars(m_caret, m_caret))
        RebuildCharTable();
    m_anchor = m_caret;
    NormalizeSelection();
}

void CTextField::OnChar(uint32_t code)
{
    // Enter is never inserted, and it does nothing when no action is set.
    if (code == 0x0D) {
        if (m_enterAction != nullptr)
            m_enterAction->OnEnterKey(0);
        return;
    }
    if (code == 0x08) {
        Backspace();
        return;
    }
    // Only codes 0x20 to 0xFF reach Insert, each as one byte.
    if (code < 0x20 || code > 0xFF)
        return;
    char byte = static_cast<char>(code);
    Insert(&byte, 1, false);
}

void CTextField::InsertChar(uint32_t code)
{
    if (code < 0x100) {
        // A NUL would end the text for everything that reads it as a C string.
        if (code == 0)
            return;
        char byte = static_cast<char>(code);
        Insert(&byte, 1, false);
        return;
    }
    // A code of 0x9A41 becomes the lead byte 0x9A followed by the trail byte 0x41.
    char bytes[2] = { static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF) };
    // A zero trail byte is refused for the same reason as a NUL, and a code above 0xFFFF does not
    // fit in two bytes.
    if (bytes[1] == '\0' || code > 0xFFFF)
        return;
    Insert(bytes, 2, true);
}

bool CTextField::Accepts(unsigned char c, bool doubleByte) const
{
    // Only the first byte is checked, and a two-byte character passes only in MODE_ANY.
    switch (m_inputMode) {
    case MODE_DIGITS: return !doubleByte && c >= '0' && c <= '9';
    case MODE_PRINTABLE: return !doubleByte && c >= 0x21 && c <= 0x7E;
    case MODE_ALNUM:
        return !doubleByte && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    default: return true;
    }
}

void CTextField::Insert(const char* bytes, size_t count, bool doubleByte)
{
    if (m_editMenuShown != 0)
        HideEditMenu();
    // The selection is removed before filtering, so even a character the mode rejects still
    // deletes the selection.
    if (m_selStart >= 0)
        DeleteSelection();
    if (m_text == nullptr || !Accepts(static_cast<unsigned char>(bytes[0]), doubleByte))
        return;
    size_t at = std::min(static_cast<size_t>(GetCaretByteOffset()), m_text->size());
    m_text->insert(at, bytes, count);
    // The caret advances one character whether one or two bytes went in.
    ++m_caret;
    RebuildCharTable();
    // The trim cuts from the end, not at the caret. With a maximum of 4, the text "abcd" and the
    // caret at 2, typing x gives "abxcd", which is trimmed to "abxc".
    EnforceMaxLength();
    m_anchor = m_caret;
    NormalizeSelection();
}

int32_t CTextField::GetCaretByteOffset() const
{
    // An empty table or a negative caret gives offset 0.
    if (m_chars.empty() || m_caret < 0)
        return 0;
    if (m_caret < GetCharCount())
        return m_chars[static_cast<size_t>(m_caret)].offset;
    const CharEntry& last = m_chars.back();
    return last.offset + last.length;
}

void CTextField::DeleteSelection()
{
    if (m_editMenuShown != 0)
        HideEditMenu();
    if (m_selStart < 0)
        return;
    int32_t start = m_selStart;
    // The selection end is clamped to the last character that exists.
    EraseChars(start, std::min(m_selEnd, GetCharCount() - 1));
    m_caret = start;
    m_anchor = start;
    NormalizeSelection();
    RebuildCharTable();
    m_caret = std::min(m_caret, GetCharCount());
}

void CTextField::NormalizeSelection()
{
    // With the anchor at 2 and the caret at 5, the selection is characters 2 to 4.
    if (m_anchor == -1 || m_anchor == m_caret) {
        m_selStart = -1;
        m_selEnd = -1;
        return;
    }
    m_selStart = std::min(m_caret, m_anchor);
    m_selEnd = std::max(m_caret, m_anchor) - 1;
}

void CTextField::RebuildCharTable()
{
    m_chars.clear();
    if (m_text == nullptr)
        return;
    const std::string& text = *m_text;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length = plat::CharLength(text.data() + pos, text.size() - pos);
        m_chars.push_back({ static_cast<int32_t>(pos), static_cast<uint8_t>(length) });
        pos += length;
    }
}

void CTextField::EnforceMaxLength()
{
    if (m_text != nullptr && m_maxLength > 0) {
        // Whole characters are removed from the end, so a two-byte character is never split. With
        // a maximum of 4 and three ASCII bytes followed by one two-byte character (5 bytes), the
        // two-byte character goes and 3 bytes remain.
        while (m_text->size() > static_cast<size_t>(m_maxLength) && !m_chars.empty())
            DeleteLastChar();
    }
    m_caret = std::clamp(m_caret, 0, GetCharCount());
    // A selection never reaches past the text that is left.
    if (m_anchor > GetCharCount())
        m_anchor = GetCharCount();
    NormalizeSelection();
}

void CTextField::DeleteLastChar()
{
    if (m_text == nullptr || m_chars.empty())
        return;
    size_t from = static_cast<size_t>(m_chars.back().offset);
    if (from <= m_text->size())
        m_text->erase(from);
    RebuildCharTable();
}

#pragma once
// The editing engine behind every one-line text control of the interface: a code page 932 text
// that the owning control holds, a caret counted in characters, a selection, an input mode that
// filters characters, a maximum length in bytes and an action for Enter.
#include "app/services/EditMenuClient.h"

#include <cstdint>
#include <string>
#include <vector>

// What Enter in a field runs (the owning window); called with 0.
class ITextEnterAction {
public:
    virtual void OnEnterKey(int32_t code) = 0;

protected:
    ~ITextEnterAction() = default;
};

class CTextField : public CEditMenuClient {
public:
    // Input modes: what a field accepts.
    enum InputMode : uint8_t {
        MODE_ANY = 0,
        MODE_DIGITS = 1,      // 0-9
        MODE_PRINTABLE = 2,   // ASCII 0x21-0x7E
        MODE_ALNUM = 3,       // 0-9, a-z, A-Z
    };

    struct CharEntry {
        int32_t offset;
        uint8_t length;
    };

    CTextField();
    ~CTextField() override;

    // Caret one character right or left; nothing while an input-method composition exists. With
    // Shift held the selection grows from where it started, else the anchor follows the caret.
    virtual void MoveRight();
    virtual void MoveLeft();
    // Deletes the selection, or the character before (Backspace) or at (DeleteForward) the caret.
    virtual void Backspace();
    virtual void DeleteForward();
    // A single-byte character: Enter (0x0D) runs the Enter action, Backspace (0x08) deletes, other
    // control codes are ignored, anything else is inserted.
    virtual void OnChar(uint32_t code);
    // A key-down message (virtual key); fields of the interface that need keys override it.
    virtual void OnKeyDown(uint32_t) { }
    // Inserts a character of one byte (code below 0x100) or two bytes (lead byte high).
    virtual void InsertChar(uint32_t code);

    // The byte offset of the character at the caret; at or past the end the text's length.
    int32_t GetCaretByteOffset() const;
    void DeleteSelection();
    void NormalizeSelection();
    void RebuildCharTable();
    void EnforceMaxLength();
    void DeleteLastChar();

    int32_t GetCharCount() const { return static_cast<int32_t>(m_chars.size()); }
    const std::vector<CharEntry>& GetCharTable() const { return m_chars; }

    // Set by the owning control.
    int32_t m_caret = 0;
    uint8_t m_inputMode = MODE_ANY;
    std::string* m_text = nullptr;
    int32_t m_maxLength = 0;
    int32_t m_anchor = -1;
    int32_t m_selStart = -1;
    int32_t m_selEnd = -1;
    ITextEnterAction* m_enterAction = nullptr;

private:
    // The insertion rule shared by OnChar and InsertChar.
    void Insert(const char* bytes, size_t count, bool doubleByte);
    bool Accepts(unsigned char c, bool doubleByte) const;
    // Removes characters [first, last] (inclusive) when they lie inside the text.
    bool EraseChars(int32_t first, int32_t last);

    std::vector<CharEntry> m_chars;
};

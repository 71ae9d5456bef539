#pragma once
// The multi-line text input of the dialogs: a grid of character cells over the editing rules of
// CTextAreaModel, with the caret, a mouse and Shift selection, Ctrl+C/V/X, the shared edit menu and
// input-method text. The embedded text field is only the text input manager's target and the edit
// menu's client; its own text stays empty.
#include "app/TextField.h"
#include "ui/controls/TextAreaModel.h"
#include "ui/window/Control.h"

#include <cstdint>
#include <string>

class CTextArea;
class CWindowBase;

// Hands what the text input manager and the edit menu deliver to its text area.
class CTextAreaField : public CTextField {
public:
    explicit CTextAreaField(CTextArea& area) : m_area(area) { }
    void OnEditMenuCommand(int32_t command) override;
    void OnChar(uint32_t code) override;
    void OnKeyDown(uint32_t virtualKey) override;
    // Input-method characters and results of two bytes.
    void InsertChar(uint32_t code) override;

private:
    CTextArea& m_area;
};

class CTextArea : public CControl {
public:
    CTextArea(int32_t columns, int32_t rows);
    ~CTextArea() override;

    void Draw() override;
    void SetFocus(uint8_t focus) override;

    void SetText(const std::string& value);
    const std::string& GetText() const { return model.text; }
    void Clear();

    void OnChar(uint32_t code);
    void OnDbcsChar(uint32_t code) { OnChar(code); }
    void OnKeyDown(uint32_t virtualKey);
    void OnEditMenuCommand(int32_t command);
    // The selection onto the clipboard; without an active selection the clipboard is emptied.
    void Copy();
    void Paste();

    CTextAreaField field { *this };
    CTextAreaModel model;

    // The copy buffer holds one byte less than this.
    static constexpr size_t kCopyBuffer = 1024;

private:
    void HandleMouse();
    void HandleRightPress(int32_t dx, int32_t dy);
    void HandleShortcuts();
    void DrawBackground() const;
    void DrawSelection(float x0, float y0, float cw, float ch) const;
    void DrawCells(float x0, float y0, float cw, float ch) const;
    void DrawCaretOrComposition(float x0, float y0, float cw, float ch);
};

// At (x, y), truncate(columns x 8 x font scale + 6) x truncate(rows x 16 x font scale + 6) with the
// font renderer's current scale; added at the end of the window's control list.
CTextArea* CreateTextArea(CWindowBase* window, float x, float y, int32_t columns, int32_t rows);

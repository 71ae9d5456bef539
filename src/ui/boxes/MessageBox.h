#pragma once
// The modal message box: a caption, a text of one line (or up to four) and one of four button
// layouts, opened over its owner with a beep. The pressed button goes back to the owner's
// OnMessageBoxResult as its slot (0-3) with the value the owner chose when asking. The owner keeps
// the box as its message-box child, so clicking the owner brings the box back to the front and
// closing the owner closes the box.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CButton;
class CLabel;

class CMessageBox : public CWindowBase {
public:
    static constexpr int32_t kSlots = 4;

    CMessageBox();
    ~CMessageBox() override;
    void OnControl(CControl* control) override;
    void Close() override;
    void Open() override;
    void Draw() override { DrawStandard(); }
    // Gives the keyboard focus to button slot n (0-3), the default the operator confirms.
    void FocusButton(int32_t n);

    // Copies: posted texts live only as long as their call record.
    void SetCaption(const char* text);
    void SetText(const char* text);
    const std::string& Text() const { return m_text; }

    int32_t resultValue = 0;
    CLabel* textLabel = nullptr;
    // A, B, C, D; null where the layout has no such button.
    CButton* slots[kSlots] = {};

private:
    std::string m_caption;
    std::string m_text;
};

class CMultiLineMessageBox : public CMessageBox {
public:
    std::vector<std::string> lines;
    size_t longest = 0;
};

// The message box layouts: the low byte of the kind.
enum MessageBoxKind : uint32_t {
    MESSAGE_BOX_OK = 0,
    MESSAGE_BOX_OK_CANCEL = 1,
    MESSAGE_BOX_YES_NO = 2,
    MESSAGE_BOX_YES_NO_CANCEL = 3,
};

CMessageBox* ShowMessageBox(CWindowBase* owner, const char* caption, const char* text, int32_t userValue,
                            uint32_t kind);
CMultiLineMessageBox* ShowMultiLineMessageBox(CWindowBase* owner, const char* caption, const char* text,
                                              int32_t userValue, uint32_t kind);

// The text cut into at most four lines of at most 64 bytes at line feeds and where a line is full;
// a double-byte character never splits.
std::vector<std::string> SplitMessageLines(const char* text);

// The owner is in the window manager's list or a child panel of a window that is (a message box
// over anything else would point at a freed window).
bool IsLiveWindow(const CWindowBase* window);

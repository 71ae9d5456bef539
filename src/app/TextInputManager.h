#pragma once
// Typed text reaches the interface through the frame window's messages: the manager sees every
// message first, feeds characters and input-method results to the one text field that has the
// focus, keeps the input method's composition and candidates out of the system's own windows (the
// interface draws them) and completes a composition that reaches 50 bytes.
#include <cstdint>

class CTextField;

// Input-method message numbers and values, as the handlers expect them.
enum ImeMessageId : uint32_t {
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_IME_SETCONTEXT = 0x0281,
    WM_IME_NOTIFY = 0x0282,
    WM_IME_CHAR = 0x0286,
    WM_IME_REQUEST = 0x0288,
};
enum ImeValue : uint32_t {
    GCS_COMPSTR = 0x0008,
    GCS_CURSORPOS = 0x0080,
    GCS_RESULTSTR = 0x0800,
    NI_COMPOSITIONSTR = 0x0015,
    CPS_COMPLETE = 0x0001,
    CPS_CANCEL = 0x0004,
    IMN_CHANGECANDIDATE = 0x0003,
    IMN_CLOSECANDIDATE = 0x0004,
    IMN_OPENCANDIDATE = 0x0005,
    IMR_QUERYCHARPOSITION = 0x0006,
    IMR_DOCUMENTFEED = 0x0007,
};

class CTextInputManager {
public:
    CTextInputManager();
    virtual ~CTextInputManager();
    CTextInputManager(const CTextInputManager&) = delete;
    CTextInputManager& operator=(const CTextInputManager&) = delete;

    // 0 when the message is consumed, 1 when the frame window goes on with it.
    int32_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Empties the composition text and gives the field the focus (AttachField also rebuilds its
    // character table).
    void AttachField(CTextField* field);
    void SetFocusField(CTextField* field);
    // Hides the candidate window when a field had the focus; then no field has it.
    void DetachField();
    CTextField* GetFocusedField() const { return m_focused; }
    // Bytes of the input method's current composition.
    int32_t GetCompositionLength() const;
    // Copies the current composition (bounded, NUL-terminated) into the composition text.
    void ReadComposition();
    const char* GetCompositionText() const { return m_composition; }
    // Drops the input method's composition and empties the composition text.
    void CancelComposition();

    // Connects the manager to the frame window: its messages come here first and the input
    // method's messages go to the window's queue. Then the input method is switched off.
    void InstallOnFrameWindow();

private:
    friend void ForgetFocusedField(CTextField* field);
    // Gives a result string to the focused field, character by character.
    void InsertResult(uintptr_t resultId);

    char m_composition[256] = {};
    CTextField* m_focused = nullptr;
};

CTextInputManager& GetTextInputManager();
// True when the input method's composition string is not empty.
bool HasImeComposition();
void SetImeOpen(bool open);
void NotifyIme(uint32_t action, uint32_t index, uint32_t value);
// A destroyed field leaves the focus (called by the field's destructor).
void ForgetFocusedField(CTextField* field);

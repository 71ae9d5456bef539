#pragma once
// The frame window's input method context. The system's input method (SDL's text-editing and text
// events, or a test's script) reports its composition and committed text here; the context keeps
// them in code page 932 and tells the window through the input-method window messages, as the
// program's text input expects. What SDL cannot do is done here: a completion request commits the
// current composition as the result, a cancel clears it, there is never a candidate list (the
// desktop's input method shows its own), and the open status is only a flag.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace plat::input {

// Window messages and values of the input-method protocol (their numbers are the ones the
// program's handlers were written against).
constexpr uint32_t kMsgChar = 0x0102;
constexpr uint32_t kMsgImeStartComposition = 0x010D;
constexpr uint32_t kMsgImeEndComposition = 0x010E;
constexpr uint32_t kMsgImeComposition = 0x010F;
constexpr uint32_t kMsgImeSetContext = 0x0281;
constexpr uint32_t kMsgImeNotify = 0x0282;
constexpr uint32_t kMsgImeChar = 0x0286;
constexpr uint32_t kMsgImeRequest = 0x0288;
// Parts of a composition message (its lParam).
constexpr uint32_t kGcsCompStr = 0x0008;
constexpr uint32_t kGcsCursorPos = 0x0080;
constexpr uint32_t kGcsResultStr = 0x0800;
// Notification actions and their values.
constexpr uint32_t kNiCompositionStr = 0x0015;
constexpr uint32_t kCpsComplete = 0x0001;
constexpr uint32_t kCpsCancel = 0x0004;
// Input-method notifications (WM_IME_NOTIFY's wParam) and requests (WM_IME_REQUEST's wParam).
constexpr uint32_t kImnChangeCandidate = 0x0003;
constexpr uint32_t kImnCloseCandidate = 0x0004;
constexpr uint32_t kImnOpenCandidate = 0x0005;
constexpr uint32_t kImrQueryCharPosition = 0x0006;
constexpr uint32_t kImrDocumentFeed = 0x0007;
// WM_IME_SETCONTEXT's lParam bit asking to show the system's composition window.
constexpr uint32_t kIscShowUiCompositionWindow = 0x80000000u;

// The longest composition the program lets grow, in code page 932 bytes.
constexpr size_t kCompositionCap = 50;

struct ImeMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class ImeContext {
public:
    using MessageSink = std::function<void(const ImeMessage&)>;
    using SystemReset = std::function<void()>;

    // Where the window messages go (the frame window's queue); without a sink they are dropped.
    void SetMessageSink(MessageSink sink);
    // How to make the system's input method drop its own composition after the context completed
    // or cancelled it (SDL: restart text input); none for the null backend.
    void SetSystemReset(SystemReset reset);

    // From the system: the composition is now `utf8` with the cursor before character `cursor`
    // (characters of `utf8`); empty text ends the composition without a result. `length` characters
    // from the cursor on are the part the system is converting (the target clause); 0 for none.
    void OnComposition(std::string_view utf8, int32_t cursor, int32_t length = 0);
    // From the system: committed text. True when it became an input-method result (it ends a
    // composition or holds characters beyond ASCII); false leaves plain typing to the caller.
    bool OnTextInput(std::string_view utf8);
    // A result in code page 932 bytes as they stand (the null backend's scripts, which may hold
    // bytes no UTF-8 text converts to).
    void InjectResult(std::string cp932);
    // Typed text for the null backend: a result as above, or one character message a byte.
    void TypeText(std::string_view utf8);

    // The current composition in code page 932 (never longer than the cap) and its cursor (bytes).
    std::string GetComposition() const;
    size_t GetCompositionLength() const;
    int32_t GetCursor() const;
    // The target clause as byte offsets [begin, end) of the composition; begin == end for none.
    void GetTargetRange(int32_t* begin, int32_t* end) const;
    // The result a composition message carried: its wParam names it; 0 asks for the latest.
    std::string GetResult(uintptr_t id) const;
    // NI_COMPOSITIONSTR with CPS_COMPLETE commits the composition, CPS_CANCEL drops it; true when
    // the action is one the context knows.
    bool Notify(uint32_t action, uint32_t index, uint32_t value);
    void SetOpenStatus(bool open);
    bool GetOpenStatus() const;
    // SDL reports no candidate list; the desktop's input method shows its own.
    size_t GetCandidateCount() const { return 0; }

    // Back to no composition, no results and the input method closed (tests).
    void Reset();

    // Where the desktop's input method should open its candidate list: the focused field's caret,
    // in client pixels. The window system picks it up on its own thread (SDL: SDL_SetTextInputRect).
    struct TextInputRect {
        int32_t x = 0, y = 0, w = 0, h = 0;
        bool operator==(const TextInputRect&) const = default;
    };
    void SetTextInputRect(const TextInputRect& rect);
    // The rectangle set since the last take; false when it did not change.
    bool TakeTextInputRect(TextInputRect* out);
    TextInputRect GetTextInputRect() const;

private:
    struct Result {
        uintptr_t id;
        std::string text;
    };
    // Each appends the messages to post; they are posted after the lock is released.
    void CommitLocked(std::string text, std::deque<ImeMessage>* out);
    void EndLocked(std::deque<ImeMessage>* out);
    void Post(std::deque<ImeMessage>& messages, bool resetSystem);

    mutable std::mutex m_mutex;
    MessageSink m_sink;
    SystemReset m_reset;
    std::string m_composition;
    int32_t m_cursor = 0;
    int32_t m_targetBegin = 0, m_targetEnd = 0;
    bool m_composing = false;
    // The system's last composition text (UTF-8) as it sent it.
    std::string m_systemText;
    // After the context completed or cancelled a composition on its own, what the system still
    // says about it (texts that begin with it) is ignored until the system ends it or starts anew.
    bool m_ignoreSystem = false;
    std::string m_ignoredText;
    bool m_open = false;
    std::deque<Result> m_results;
    uintptr_t m_nextResultId = 1;
    TextInputRect m_inputRect;
    bool m_inputRectChanged = false;
};

// The frame window's context (there is one window).
ImeContext& GetImeContext();

} // namespace plat::input

#pragma once
// The window system without a window: messages come from tests, message boxes are logged and
// answered from a script, and frames stay in memory in the null graphics backend.
#include "platform/window/WindowSystem.h"

#include <deque>
#include <mutex>
#include <vector>

namespace plat::gfx {
class NullBackend;
}

class CNullWindowSystem : public IWindowSystem {
public:
    CNullWindowSystem();
    ~CNullWindowSystem() override;

    std::shared_ptr<plat::gfx::Backend> GetGfxBackend() override;
    bool CreateFrameWindow(const std::string& title, int32_t clientWidth, int32_t clientHeight) override;
    void DestroyFrameWindow() override;
    void SetFrameWindowTitle(const std::string& title) override;
    bool FrameWindowExists() override;
    void ShowFrameWindow() override;
    void HideFrameWindow() override;
    void SetFullScreenStyle(bool fullScreen) override;
    void SetClientSize(int32_t width, int32_t height) override;
    void GetClientSize(int32_t* width, int32_t* height) override;
    void GetScreenSize(int32_t* width, int32_t* height) override;
    void PumpEvents() override;
    bool PeekMessage(WindowMessage* out) override;
    void PostMessage(const WindowMessage& message) override;
    int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
    void DisableScreenSaver() override;
    void KeepAwake() override;
    bool ShowSplash(const uint32_t* pixels, int32_t width, int32_t height) override;
    void CloseSplash() override;
    // The clipboard keeps the bytes as they stand (tests put line breaks, tabs and lone lead bytes
    // there).
    bool HasClipboardText() override;
    std::string GetClipboardText() override;
    void SetClipboardText(const std::string& cp932) override;
    void EmptyClipboard() override;
    void MessageBeep(uint32_t type) override;

    plat::gfx::NullBackend& Gfx() { return *m_gfx; }

    // Async-signal-safe: the next pump turns it into the end of the session, WM_ENDSESSION, as a
    // logout would end it (a quit that nobody answers).
    static void RequestSessionEnd();

    // The next boxes take these answers in order; once they are used up a box gets its negative
    // answer (IDNO, IDCANCEL, or IDOK for a box with one button).
    void ScriptAnswers(std::vector<int32_t> answers);
    struct BoxRecord {
        std::string text, caption;
        uint32_t type;
        int32_t answer;
    };
    std::vector<BoxRecord> Boxes() const;

    int32_t KeepAwakeCalls() const;
    int32_t ScreenSaverDisables() const;
    bool IsVisible() const;
    bool IsFullScreenStyle() const;
    bool IsSplashShown() const;
    int32_t SplashShows() const;
    std::string Title() const;
    // How often the title was set after the window was made.
    int32_t TitleChanges() const;
    // Simulates the system's own resize of the client area (the window then gets WM_SIZE).
    void ResizeClientBySystem(int32_t width, int32_t height);

    // No sound: the beeps are counted.
    int32_t Beeps() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<plat::gfx::NullBackend> m_gfx;
    std::deque<WindowMessage> m_messages;
    std::deque<int32_t> m_answers;
    std::vector<BoxRecord> m_boxes;
    std::string m_title;
    bool m_exists = false;
    bool m_visible = false;
    bool m_fullScreen = false;
    bool m_splash = false;
    int32_t m_splashShows = 0;
    int32_t m_clientWidth = 0, m_clientHeight = 0;
    int32_t m_keepAwake = 0;
    int32_t m_screenSaver = 0;
    int32_t m_titleChanges = 0;
    bool m_clipboardHasText = false;
    std::string m_clipboard;
    int32_t m_beeps = 0;
};

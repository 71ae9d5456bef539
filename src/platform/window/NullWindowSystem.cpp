/*
 * Stands in for the windowing system when there is no display: each call records its effect in
 * fields guarded by one mutex, so tests on other threads can read it back through the query
 * methods. Messages wait in a first-in, first-out queue that PostMessage, ResizeClientBySystem and
 * PumpEvents fill and PeekMessage drains. Message boxes take scripted answers and log their text.
 * The only signal-driven path is a sig_atomic_t flag that the next PumpEvents turns into a queued
 * message.
 */
#include "platform/window/NullWindowSystem.h"

#include "platform/Log.h"
#include "platform/gfx/NullBackend.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

// The match is exact and case-sensitive: an unset variable, "NULL" or "null " all give false.
bool IsNullVideoRequested()
{
    const char* video = std::getenv("VELDRAN_VIDEO");
    return video != nullptr && std::strcmp(video, "null") == 0;
}

// The backend is made once here, and GetGfxBackend and Gfx hand out this same object for the
// window system's whole life.
CNullWindowSystem::CNullWindowSystem() : m_gfx(std::make_shared<plat::gfx::NullBackend>()) { }

CNullWindowSystem::~CNullWindowSystem() = default;

std::shared_ptr<plat::gfx::Backend> CNullWindowSystem::GetGfxBackend()
{
    return m_gfx;
}

// Always succeeds; calling it again over an existing window overwrites the title and size and
// hides the window again.
bool CNullWindowSystem::CreateFrameWindow(const std::string& title, int32_t clientWidth, int32_t clientHeight)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_exists = true;
    m_visible = false;
    m_title = title;
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    return true;
}

void CNullWindowSystem::DestroyFrameWindow()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_exists = false;
    m_visible = false;
}

bool CNullWindowSystem::FrameWindowExists()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_exists;
}

// Showing when no window exists leaves it invisible, because visibility copies existence. The size
// is read under the lock and the log line is written after the lock is released, so logging never
// holds the mutex.
void CNullWindowSystem::ShowFrameWindow()
{
    int32_t width, height;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_visible = m_exists;
        width = m_clientWidth;
        height = m_clientHeight;
    }
    plat::WriteLogLine("VELDRAN: frame window shown, " + std::to_string(width) + "x" + std::to_string(height) +
                       " (null video)");
}

void CNullWindowSystem::HideFrameWindow()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_visible = false;
}

void CNullWindowSystem::SetFullScreenStyle(bool fullScreen)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_fullScreen = fullScreen;
}

void CNullWindowSystem::SetClientSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_clientWidth = width;
    m_clientHeight = height;
}

void CNullWindowSystem::GetClientSize(int32_t* width, int32_t* height)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    *width = m_clientWidth;
    *height = m_clientHeight;
}

// The screen size is the desktop mode reported by the null graphics backend, narrowed from its
// fields to int32_t.
void CNullWindowSystem::GetScreenSize(int32_t* width, int32_t* height)
{
    plat::gfx::DisplayMode desktop = m_gfx->GetDesktopMode();
    *width = static_cast<int32_t>(desktop.width);
    *height = static_cast<int32_t>(desktop.height);
}

namespace {
// This is a sig_atomic_t flag rather than a queue entry because a signal handler cannot take the
// mutex. The handler only sets the flag, and PumpEvents, running on a normal thread, does the
// locked posting.
volatile std::sig_atomic_t g_closeRequested = 0;
}

void CNullWindowSystem::RequestSessionEnd()
{
    g_closeRequested = 1;
}

void CNullWindowSystem::PumpEvents()
{
    // The flag is cleared before posting, so two requests between pumps yield one WM_ENDSESSION;
    // wParam 1 is the non-zero value that makes the message the end of the session.
    if (g_closeRequested) {
        g_closeRequested = 0;
        PostMessage({ WM_ENDSESSION, 1, 0 });
    }
}

// Messages come out in the order they were posted, one per call.
bool CNullWindowSystem::PeekMessage(WindowMessage* out)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_messages.empty())
        return false;
    *out = m_messages.front();
    m_messages.pop_front();
    return true;
}

void CNullWindowSystem::PostMessage(const WindowMessage& message)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.push_back(message);
}

// Without a scripted answer, the low four bits pick the button set: MB_YESNO | MB_ICONQUESTION is
// 0x24, whose low bits are 4, so the box answers IDNO; 0x11 (MB_OKCANCEL | MB_ICONERROR) gives
// IDCANCEL; any other set gives IDOK. Every box, scripted or not, is recorded with its answer.
int32_t CNullWindowSystem::MessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    int32_t answer;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else if ((type & 0xF) == MB_YESNO) {
            answer = IDNO;
        } else if ((type & 0xF) == MB_OKCANCEL) {
            answer = IDCANCEL;
        } else {
            answer = IDOK;
        }
        m_boxes.push_back({ text, caption, type, answer });
    }
    plat::WriteLogLine("[" + caption + "] " + text);
    return answer;
}

void CNullWindowSystem::DisableScreenSaver()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_screenSaver;
}

void CNullWindowSystem::KeepAwake()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_keepAwake;
}

bool CNullWindowSystem::ShowSplash(const uint32_t* pixels, int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Invalid input changes nothing, so neither the shown flag nor the show count moves.
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    m_splash = true;
    ++m_splashShows;
    return true;
}

void CNullWindowSystem::CloseSplash()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_splash = false;
}

void CNullWindowSystem::ScriptAnswers(std::vector<int32_t> answers)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Replaces any answers left from an earlier script instead of appending to them.
    m_answers.assign(answers.begin(), answers.end());
}

std::vector<CNullWindowSystem::BoxRecord> CNullWindowSystem::Boxes() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_boxes;
}

int32_t CNullWindowSystem::KeepAwakeCalls() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_keepAwake;
}

int32_t CNullWindowSystem::ScreenSaverDisables() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_screenSaver;
}

bool CNullWindowSystem::IsVisible() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_visible;
}

bool CNullWindowSystem::IsFullScreenStyle() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_fullScreen;
}

bool CNullWindowSystem::IsSplashShown() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_splash;
}

int32_t CNullWindowSystem::SplashShows() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_splashShows;
}

std::string CNullWindowSystem::Title() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_title;
}

void CNullWindowSystem::SetFrameWindowTitle(const std::string& title)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_title = title;
    // CreateFrameWindow sets m_title without counting, so only calls made here count, and setting
    // the same title again still counts.
    ++m_titleChanges;
}

int32_t CNullWindowSystem::TitleChanges() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_titleChanges;
}

void CNullWindowSystem::ResizeClientBySystem(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_clientWidth = width;
    m_clientHeight = height;
    // Pushes straight onto the queue instead of calling PostMessage, which would lock the same
    // non-recursive mutex a second time. For 800 x 600 the lParam is 800 | 600 << 16 = 0x02580320.
    m_messages.push_back({ WM_SIZE, 0, MakeSizeParam(width, height) });
}

bool CNullWindowSystem::HasClipboardText()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_clipboardHasText;
}

std::string CNullWindowSystem::GetClipboardText()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Returns an empty string whenever no text is held, so callers see no old bytes after
    // EmptyClipboard.
    return m_clipboardHasText ? m_clipboard : std::string();
}

void CNullWindowSystem::SetClipboardText(const std::string& cp932)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_clipboard = cp932;
    m_clipboardHasText = true;
}

void CNullWindowSystem::EmptyClipboard()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_clipboard.clear();
    m_clipboardHasText = false;
}

void CNullWindowSystem::MessageBeep(uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_beeps;
}

int32_t CNullWindowSystem::Beeps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beeps;
}

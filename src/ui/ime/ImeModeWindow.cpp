/*
 * Shows a 50 by 20 box at the bottom-right corner that names the input method's conversion mode.
 * Each Draw asks the provider for the mode, builds the text from text-table entries and draws it
 * with the window's fading alpha. CreateImeModeWindow opens the box through the window manager,
 * and activating it makes the main menu sync its highlight. RegisterImeWindows puts both overlay
 * makers into the manager's registration.
 */
#include "ui/ime/ImeWindows.h"

#include "app/DisplayDevice.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <cstring>

CImeModeWindow* g_pImeModeWindow = nullptr;

namespace {

constexpr int32_t kDirectInput = 226;
constexpr int32_t kRoman = 227;
constexpr int32_t kFullShape = 228;
constexpr int32_t kHalfShape = 229;
constexpr int32_t kKatakana = 230;
constexpr int32_t kHiragana = 231;
constexpr int32_t kAlphanumeric = 232;
constexpr float kWidth = 50.0f;
constexpr float kHeight = 20.0f;

// Appends one text-table entry, bounded by the space left in the 256-byte buffer. A missing entry
// is skipped. The buffer must already be terminated.
void Append(char (&out)[256], int32_t text)
{
    const char* part = GetText(text);
    if (part != nullptr)
        std::strncat(out, part, sizeof out - 1 - std::strlen(out));
}

void ModeDrawPhase(CWindowBase* window)
{
    window->Draw();
}

// Uses the display device's viewport dimension when there is a device and the value is above zero;
// otherwise falls back to the interface's display size.
float ViewportSize(bool wide)
{
    if (g_pDisplayDevice != nullptr) {
        const uint32_t v = wide ? g_pDisplayDevice->viewport.width : g_pDisplayDevice->viewport.height;
        if (v > 0)
            return static_cast<float>(v);
    }
    return static_cast<float>(wide ? ui::DisplayWidth() : ui::DisplayHeight());
}

} // namespace

// A closed input method, or one with no-conversion set, yields only the direct-input text.
// Otherwise the text is built from up to three entries: roman if set, then full or half shape,
// then katakana, hiragana or alphanumeric, with katakana winning over native. For example, native,
// full-shape and roman give the roman, full-shape and hiragana texts in that order.
void FormatImeModeText(bool open, uint32_t mode, char (&out)[256])
{
    out[0] = '\0';
    if (!open || (mode & IME_CMODE_NOCONVERSION) != 0) {
        Append(out, kDirectInput);
        return;
    }
    if ((mode & IME_CMODE_ROMAN) != 0)
        Append(out, kRoman);
    Append(out, (mode & IME_CMODE_FULLSHAPE) != 0 ? kFullShape : kHalfShape);
    if ((mode & IME_CMODE_KATAKANA) != 0)
        Append(out, kKatakana);
    else
        Append(out, (mode & IME_CMODE_NATIVE) != 0 ? kHiragana : kAlphanumeric);
}

CImeModeWindow::CImeModeWindow()
{
    g_pImeModeWindow = this;
    dragAnywhere = 1;
}

CImeModeWindow::~CImeModeWindow()
{
    if (g_pImeModeWindow == this)
        g_pImeModeWindow = nullptr;
}

uint8_t CImeModeWindow::OnActivate(uint8_t active)
{
    // The base activation runs first. Only gaining activation syncs the main menu highlight, and
    // the base result is returned either way.
    const uint8_t result = CWindowBase::OnActivate(active);
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
    return result;
}

void CImeModeWindow::Open()
{
    openingPhase = WindowFadeIn;
    runningPhase = ModeDrawPhase;
    closingPhase = nullptr;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    alpha = 0.0f;
    alphaByte = 0;
    SetSize(kWidth, kHeight);
    // The box fades in from alpha 0, placed flush with the bottom-right corner: an 800 by 600
    // viewport puts it at (750, 580).
    MoveTo(ViewportSize(true) - kWidth, ViewportSize(false) - kHeight);
}

void CImeModeWindow::Draw()
{
    char text[256];
    uint32_t mode = 0;
    const bool open = GetImeProvider().GetConversionMode(&mode);
    FormatImeModeText(open, mode, text);
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (b == nullptr || font == nullptr)
        return;
    // The window's alpha byte goes into the top byte of every colour. The text gets a black shadow
    // one pixel right and down.
    const uint32_t a = static_cast<uint32_t>(alphaByte) << 24;
    const float w = width, h = height;
    font->ResetQueues();
    b->Begin(130);
    b->AddGradientQuad(x, y, x + w - 1, y + h - 1, a | 0xBDB6AD, a | 0x9C928C, a | 0xA5A29C, a | 0x7B7573);
    b->AddHLine(x, y, w - 1, a | 0xFFFFFF);
    b->AddVLine(x, y, h - 1, a | 0xFFFFFF);
    b->AddHLine(x, y + h - 1, w, a);
    b->AddVLine(x + w - 1, y, h, a);
    // A red bar 2 pixels wide runs down the left edge.
    b->AddGradientQuad(x + 2, y + 2, x + 4, y + h - 2, a | 0xFF0000, a | 0xFF0000, a | 0xFF0000, a | 0xFF0000);
    font->QueueText(x + 8, y + 4, text, a);
    font->QueueText(x + 7, y + 3, text, a | 0xFFFFFF);
    b->End();
    font->Flush();
    ui::BindAtlas();
}

CImeModeWindow* CreateImeModeWindow()
{
    // Without a window manager nothing is made and null is returned.
    if (g_pWindowManager == nullptr)
        return nullptr;
    auto* window = new CImeModeWindow();
    window->openDelay = 0;
    g_pWindowManager->OpenWindow(window, 1);
    return window;
}

// Starts from the current registration and replaces only the composition and candidate makers, so
// the other slots stay as they were.
void RegisterImeWindows()
{
    OverlayWindowMakers makers = GetOverlayWindowMakers();
    makers.composition = CreateImeCompositionWindow;
    makers.candidate = CreateImeCandidateWindow;
    RegisterOverlayWindowMakers(makers);
}

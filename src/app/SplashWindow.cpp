/*
 * Builds the splash picture in memory and shows it through the window system. The one live
 * CSplashWindow is reachable through g_pSplashWindow, which its constructor sets and its
 * destructor clears, so CloseSplashWindow can stop and delete it from anywhere. Start acts only
 * with a window and sets ready; Stop acts only once ready and not yet done.
 */
#include "app/SplashWindow.h"

#include "platform/window/WindowSystem.h"

#include <cstring>

CSplashWindow* g_pSplashWindow = nullptr;

CSplashWindow::CSplashWindow(IWindowSystem* window) : m_window(window)
{
    g_pSplashWindow = this;
}

CSplashWindow::~CSplashWindow()
{
    Stop();
    // Cleared only when it still points here, so deleting an older splash after a newer one has
    // registered leaves the newer one reachable.
    if (g_pSplashWindow == this)
        g_pSplashWindow = nullptr;
}

void CSplashWindow::Start()
{
    if (m_ready || m_window == nullptr)
        return;
    std::vector<uint32_t> picture = MakeSplashPicture();
    // The pump right after the show lets the window system put the picture on the screen before
    // start-up work goes on.
    m_window->ShowSplash(picture.data(), kWidth, kHeight);
    m_window->PumpEvents();
    m_ready = true;
    m_done = false;
}

void CSplashWindow::Stop()
{
    if (!m_ready || m_done)
        return;
    m_window->CloseSplash();
    m_done = true;
}

void CloseSplashWindow()
{
    // The destructor stops the window and clears the global, so a second call deletes null and
    // does nothing.
    delete g_pSplashWindow;
}

namespace {

// Capital letters of the name, 5 x 7 cells, one row a byte (bit 4 the leftmost column).
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } },
    { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
    { 'D', { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E } },
    { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
    { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'N', { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 } },
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

} // namespace

std::vector<uint32_t> MakeSplashPicture()
{
    const int32_t w = CSplashWindow::kWidth, h = CSplashWindow::kHeight;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // A night-blue gradient with a thin gold frame.
    for (int32_t y = 0; y < h; ++y) {
        // Each channel rises with y: on the last row r = 10 + 299*20/300 = 29, g = 59, b = 149.
        uint32_t r = static_cast<uint32_t>(10 + y * 20 / h);
        uint32_t g = static_cast<uint32_t>(20 + y * 40 / h);
        uint32_t b = static_cast<uint32_t>(60 + y * 90 / h);
        for (int32_t x = 0; x < w; ++x) {
            bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            pixels[static_cast<size_t>(y) * w + x] = frame ? 0xFFD8B040u : (0xFF000000u | r << 16 | g << 8 | b);
        }
    }
    // The name in large block letters, centred.
    const char* name = "VELDRAN";
    const int32_t scale = 7, advance = 6 * scale;
    int32_t count = static_cast<int32_t>(std::strlen(name));
    // With 400x300 the text is 7*42 - 7 = 287 pixels wide, so left = (400-287)/2 = 56 and top =
    // (300-49)/2 = 125; the last cell ends at x 342 and y 173, inside the picture.
    int32_t left = (w - (count * advance - scale)) / 2, top = (h - 7 * scale) / 2;
    for (int32_t i = 0; i < count; ++i) {
        // A letter not in the table gives null and is skipped, but its place still advances with
        // i, which leaves a gap.
        const Glyph* glyph = FindGlyph(name[i]);
        if (glyph == nullptr)
            continue;
        for (int32_t row = 0; row < 7; ++row)
            for (int32_t col = 0; col < 5; ++col) {
                if ((glyph->rows[row] & (0x10 >> col)) == 0)
                    continue;
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t dx = 0; dx < scale; ++dx) {
                        int32_t x = left + i * advance + col * scale + dx, y = top + row * scale + dy;
                        pixels[static_cast<size_t>(y) * w + x] = 0xFFF0E6C8u;
                    }
            }
    }
    return pixels;
}

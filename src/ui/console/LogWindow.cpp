/*
 * Keeps the last lines of the program log in a locked ring and shows them in a panel. The
 * constructor routes every log line to AddLine, which stamps the line with the local month, day
 * and time and stores it. Draw copies the shown lines, renders them into the display's off-screen
 * surface and stretches that surface's texture over the client area. A stamp of the target, the
 * glyph textures and the device states, kept with the lines last drawn, lets a frame whose pixels
 * would come out the same skip the clear and the redraw.
 */
#include "ui/console/LogWindow.h"

#include "app/DisplayDevice.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Cp932.h"
#include "platform/Log.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"

#include "platform/gfx/Device.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

CLogWindow* g_pLogWindow = nullptr;

using namespace plat::gfx;

namespace {

constexpr int32_t kTextCaption = 96, kTextStamped = 585, kTextUnstamped = 586;
constexpr uint32_t kTargetBackground = 0xFF101010;

// An optional replacement for std::time. It is held atomically because AddLine runs on whichever
// thread logs; null means std::time.
std::atomic<CLogWindow::CalendarClock> g_calendarClock { nullptr };

std::time_t ReadCalendarClock()
{
    CLogWindow::CalendarClock clock = g_calendarClock.load();
    return clock != nullptr ? clock() : std::time(nullptr);
}

// Position with rhw, diffuse and specular colours and one texture coordinate: the vertex of the
// stretch strip.
struct TexturedVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

} // namespace

// Everything the pixels of the off-screen target follow from, besides the lines: the target and
// its version after the drawing (anyone else drawing into it changes that), the glyph textures
// and their versions, and the device's states when the drawing starts.
struct CLogWindow::TargetStamp {
    const Device* device = nullptr;
    uint32_t targetId = 0;
    uint64_t targetVersion = 0;
    bool font = false;
    std::array<std::pair<uint32_t, uint64_t>, kFontPages + 1> glyphTextures {};
    DeviceStates states;

    bool SameAs(const TargetStamp& o) const
    {
        const DeviceStates& a = states;
        const DeviceStates& b = o.states;
        // The transform is compared byte for byte, so equal-valued matrices with different bit
        // patterns count as different and only cost a redraw.
        return device == o.device && targetId == o.targetId && targetVersion == o.targetVersion && font == o.font &&
               glyphTextures == o.glyphTextures && a.render == b.render && a.sampler == b.sampler &&
               a.stage == b.stage && a.fvf == b.fvf &&
               std::memcmp(a.transform.data(), b.transform.data(), sizeof a.transform) == 0;
    }
};

CLogWindow::TargetStamp CLogWindow::StampNow(const Device* device, const Surface* target, const CFontRenderer* font)
{
    CLogWindow::TargetStamp stamp;
    stamp.device = device;
    stamp.targetId = target->Id();
    stamp.targetVersion = target->Version();
    stamp.font = font != nullptr;
    // Pages run from 0 to kFontPages inclusive. A page with no drawn texture stays {0, 0}, so a
    // texture that appears later breaks the match.
    for (int page = 0; font != nullptr && page <= kFontPages; ++page)
        if (const Texture* t = font->DrawnTexture(page))
            stamp.glyphTextures[static_cast<size_t>(page)] = { t->Id(), t->Level(0)->Version() };
    stamp.states = device->States();
    return stamp;
}

CLogWindow::CLogWindow()
{
    g_pLogWindow = this;
    EmptyRing();
    // From here on every log line reaches AddLine on the logging thread. The lambda holds this,
    // which is why the destructor removes the sink before anything else.
    plat::SetLogSink([this](std::string_view line) { AddLine(std::string(line).c_str()); });
}

CLogWindow::~CLogWindow()
{
    // Once this returns no thread is inside the sink any more.
    plat::SetLogSink({});
    if (g_pLogWindow == this)
        g_pLogWindow = nullptr;
}

void CLogWindow::SetCalendarClock(CalendarClock clock)
{
    g_calendarClock.store(clock);
}

void CLogWindow::EmptyRing()
{
    // Taken because the sink may be adding a line at the same moment.
    std::lock_guard<std::mutex> lock(m_ringLock);
    for (std::string& line : m_lines)
        line.clear();
    m_firstLine = 0;
    m_nextLine = 0;
}

void CLogWindow::Open()
{
    openingPhase = PanelFadeIn;
    // The running phase does nothing; the lines change only through AddLine.
    runningPhase = EmptyHook;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(0, 0);
    SetSize(300, 300);
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 0.85f;
    backgroundAlphaByte = 216;
    caption = GetText(kTextCaption);
    // When CreateLogWindow gave an owner, the fixed (0, 0) position is replaced by (0, 220) in the
    // owner.
    if (owner != nullptr)
        PlaceInParent(owner, 0, 220);
    // Opening empties the ring, so lines logged before Open are not shown.
    EmptyRing();
}

void CLogWindow::AddLine(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::time_t now = ReadCalendarClock();
    std::tm local {};
    std::string formatted;
    // A negative time or a failed conversion falls back to the unstamped format, which takes only
    // the text.
    if (now < 0 || localtime_r(&now, &local) == nullptr)
        formatted = ui::FormatText(GetText(kTextUnstamped), text);
    else
        formatted = ui::FormatText(GetText(kTextStamped), local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, text);
    // Formatting happens before the lock is taken, so the lock covers only the ring update.
    std::lock_guard<std::mutex> lock(m_ringLock);
    m_lines[m_nextLine] = std::move(formatted);
    // The index wraps through the mask, so kRingLines must be a power of two.
    m_nextLine = static_cast<uint8_t>((m_nextLine + 1) & (kRingLines - 1));
    // Example: after a wrap with first at 2 and next at 0, count is -2 + kRingLines. Once more
    // than kShownLines lines are held, the oldest is dropped, so while kShownLines is below
    // kRingLines, next never overtakes first.
    int32_t count = m_nextLine - m_firstLine;
    if (m_nextLine < m_firstLine)
        count += kRingLines;
    if (count > kShownLines)
        m_firstLine = static_cast<uint8_t>((m_firstLine + 1) & (kRingLines - 1));
}

std::vector<std::string> CLogWindow::ShownLines() const
{
    std::vector<std::string> shown;
    std::lock_guard<std::mutex> lock(m_ringLock);
    // Oldest first, stopping after kShownLines lines or at the newest line.
    for (int32_t k = 0, i = m_firstLine; k < kShownLines && i != m_nextLine; ++k, i = (i + 1) & (kRingLines - 1))
        shown.emplace_back(m_lines[i]);
    return shown;
}

void CLogWindow::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    // Without a batcher nothing is drawn, not even the frame.
    if (batcher == nullptr)
        return;
    if (font != nullptr)
        font->ResetQueues();
    batcher->Begin(130);
    DrawFrame();
    batcher->End();
    if (font != nullptr)
        font->Flush();
    // A copy, so that no lock is held while drawing (a drawing step may log).
    DrawLinesToTarget(ShownLines());
    DrawTargetOverClient();
}

bool CLogWindow::TargetIsCurrent(const TargetStamp& stamp, const std::vector<std::string>& shown) const
{
    // With the depth test on, the depth surface would decide pixels too: always draw then.
    return m_drawnStamp != nullptr && stamp.states.Get(RenderState::ZEnable) == kZFalse &&
           stamp.SameAs(*m_drawnStamp) && shown == m_drawnLines;
}

void CLogWindow::DrawLinesToTarget(const std::vector<std::string>& shown)
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    CFontRenderer* font = g_pFontRenderer;
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    Viewport saved {};
    // The viewport is saved before any target change and is set again at the end.
    device->GetViewport(&saved);
    // The log changes seldom: a target that would come out the same is left as it is, which spares
    // the clear, the text and the conversion of its texels for the stretch.
    TargetStamp stamp = StampNow(device, display->offscreenSurface, font);
    const bool current = TargetIsCurrent(stamp, shown);
    if (!current) {
        // Only a stale target is selected and cleared to the dark background; a current one keeps
        // its pixels.
        display->SelectOffscreenTarget();
        device->Clear(0, nullptr, kClearTarget, kTargetBackground, 1.0f, 0);
    }
    if (font != nullptr) {
        // Queued either way: the font's queues and scale are left as the drawing leaves them.
        font->ResetQueues();
        // Lines are drawn at scale 0.99, each 16 pixels below the one before, starting at y 10.
        font->scaleX = font->scaleY = 0.99f;
        // 25 lines reach y = 394; the next would start at 410.
        for (size_t k = 0; k < shown.size(); ++k) {
            // An empty line is skipped but keeps its row.
            if (shown[k].empty())
                continue;
            // Each line is cut to kDrawnBytes without splitting a character.
            const std::string drawn = shown[k].substr(0, plat::FitOnCharBoundary(shown[k], kDrawnBytes));
            font->QueueText(2.0f, 10.0f + 16.0f * static_cast<float>(k), drawn.c_str(), 0xFFFFFFFF);
        }
        // The text is flushed only onto a stale target.
        if (!current)
            font->Flush();
    }
    display->SelectBackBuffer();
    // Clamp addressing is set for the stretch, so that filtering at the edge of the used area does
    // not pull in texels from the opposite edge. DrawTargetOverClient sets wrap addressing again
    // afterwards.
    device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
    device->SetSamplerState(0, SamplerState::AddressV, kAddressClamp);
    device->SetViewport(&saved);
    if (!current) {
        // The stamp takes the version after this drawing, so the next frame matches it only if
        // nothing else has drawn into the target since then.
        stamp.targetVersion = display->offscreenSurface->Version();
        m_drawnStamp = std::make_unique<TargetStamp>(stamp);
        m_drawnLines = shown;
    }
}

void CLogWindow::DrawTargetOverClient()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Without the texture nothing is stretched, but the atlas is still bound, as on the normal
    // path.
    if (device == nullptr || display == nullptr || display->offscreenTexture == nullptr) {
        ui::BindAtlas();
        return;
    }
    // The alpha follows both the background and the fade. Fully faded in, 0.85 x 1 x 255 = 216.75,
    // which truncates to 216.
    const uint32_t colour = ui::WithAlpha(0xFFFFFF, static_cast<uint32_t>(ui::Trunc(backgroundAlpha * alpha * 255.0f)));
    const float x0 = clientX, y0 = clientY, x1 = clientX + clientWidth, y1 = clientY + clientHeight;
    // The 468 x 422 texels the lines use are stretched onto the 296 x 277 client area.
    const TexturedVertex strip[4] = {
        { x0, y0, 0, 1, colour, 0, 0.0f, 0.0f },
        { x1, y0, 0, 1, colour, 0, 0.915f, 0.0f },
        { x0, y1, 0, 1, colour, 0, 0.0f, 0.825f },
        { x1, y1, 0, 1, colour, 0, 0.915f, 0.825f },
    };
    device->SetTexture(0, display->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(TexturedVertex));
    // Wrap addressing is restored and the atlas is bound for the drawing that follows.
    device->SetSamplerState(0, SamplerState::AddressU, kAddressWrap);
    device->SetSamplerState(0, SamplerState::AddressV, kAddressWrap);
    ui::BindAtlas();
}

CLogWindow* CreateLogWindow(CWindowBase* owner, int32_t openDelay)
{
    // The window is made but not opened. The constructor already receives log lines, but Open
    // empties the ring and uses the owner to place the window.
    auto* w = new CLogWindow();
    w->openDelay = openDelay;
    w->owner = owner;
    return w;
}

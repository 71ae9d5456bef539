/*
 * Present copies the shown rectangle of a back buffer into a kept frame of opaque ARGB words.
 * Tests read that frame, its size and a count of presents through the accessors, or write it to
 * PNG. The mode list, the desktop mode and the last present parameters are only stored and
 * returned. Every member called from outside takes m_mutex, so a test thread can read while
 * another thread presents. For 16-bit and depth buffers, Present fills m_spare before taking the
 * lock and then swaps it into place; X8R8G8B8 buffers are compared and written while the lock is
 * held.
 */
#include "platform/gfx/NullBackend.h"

#include "platform/gfx/ImageIo.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Resources.h"

#include "platform/ByteOrder.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gfx {

namespace {

// An X8R8G8B8 row made opaque (as RowToArgb converts it) over the same row of the last frame,
// writing only where they differ.
void RefreshOpaqueRow(const uint8_t* src, uint32_t* dst, uint32_t count)
{
    uint32_t i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i v =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 4)), opaque);
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        // The byte mask of the per-lane compare is 0xFFFF only when all four pixels match. Any
        // difference stores the whole group of four, and the pixels left over after the groups are
        // written below without comparing.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_loadu_si128(out))) != 0xFFFF)
            _mm_storeu_si128(out, v);
    }
#endif
    for (; i < count; ++i)
        dst[i] = plat::LoadLe32(src + static_cast<size_t>(i) * 4) | 0xFF000000u;
}

} // namespace

NullBackend::NullBackend()
{
    // These are eight modes, the R5G6B5 ones before the X8R8G8B8 ones, all at 60 Hz; EnumModes
    // keeps that order when it filters by format.
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (Format f : {Format::R5G6B5, Format::X8R8G8B8})
        for (const auto& s : sizes)
            m_modes.push_back({s[0], s[1], 60, f});
    m_desktop = {1280, 1024, 60, Format::X8R8G8B8};
}

std::vector<DisplayMode> NullBackend::EnumModes(Format format)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<DisplayMode> out;
    for (const DisplayMode& m : m_modes)
        if (m.format == format)
            out.push_back(m);
    return out;
}

DisplayMode NullBackend::GetDesktopMode()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_desktop;
}

bool NullBackend::ApplyPresentParams(const PresentParams& params)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_params = params;
    return true;
}

void NullBackend::Present(const Surface& backBuffer, const Rect* src, const Rect* /*dst*/, bool /*vsync*/)
{
    const auto w = static_cast<int32_t>(backBuffer.Width());
    const auto h = static_cast<int32_t>(backBuffer.Height());
    // Only the source rectangle is shown (windowed mode passes the mode's size).
    Rect r{0, 0, w, h};
    // For example, src {-10, 0, 700, 480} on a 640x480 buffer is clamped to {0, 0, 640, 480}. An
    // empty or inverted rectangle returns before the frame or the count changes.
    if (src)
        r = Rect{std::max(src->left, 0), std::max(src->top, 0), std::min(src->right, w),
                 std::min(src->bottom, h)};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const auto outWidth = static_cast<uint32_t>(r.right - r.left);
    const auto outHeight = static_cast<uint32_t>(r.bottom - r.top);
    const uint32_t bpp = BytesPerPixel(backBuffer.GetFormat());
    if (backBuffer.GetFormat() == Format::X8R8G8B8) {
        // The usual back buffer: the kept frame is brought up to date in place, where it differs
        // (frames mostly repeat the last one; reading is cheaper than writing).
        std::lock_guard<std::mutex> guard(m_mutex);
        const size_t pixels = static_cast<size_t>(outWidth) * outHeight;
        // A new size starts from zeros, so every pixel of the first frame differs and is written.
        // At the same size, the previous frame, whatever format it came from, is the base that the
        // new rows are compared against.
        if (m_frameWidth != outWidth || m_frameHeight != outHeight || m_frame.size() != pixels)
            m_frame.assign(pixels, 0);
        for (uint32_t y = 0; y < outHeight; ++y) {
            const uint8_t* row = backBuffer.Bits() + (static_cast<size_t>(r.top) + y) * backBuffer.Pitch() +
                                 static_cast<size_t>(r.left) * bpp;
            RefreshOpaqueRow(row, m_frame.data() + static_cast<size_t>(y) * outWidth, outWidth);
        }
        m_frameWidth = outWidth;
        m_frameHeight = outHeight;
        ++m_frameCount;
        return;
    }
    // The buffer of the frame before last is reused, so presenting allocates nothing once running.
    m_spare.resize(static_cast<size_t>(outWidth) * outHeight);
    std::vector<uint32_t> depth;
    if (backBuffer.GetFormat() == Format::D16)
        depth = SurfaceToArgb(backBuffer);
    for (uint32_t y = 0; y < outHeight; ++y) {
        const size_t line = static_cast<size_t>(r.top) + y;
        uint32_t* out = m_spare.data() + static_cast<size_t>(y) * outWidth;
        if (!depth.empty()) {
            std::copy_n(depth.data() + line * static_cast<size_t>(w) + r.left, outWidth, out);
            continue;
        }
        const uint8_t* row =
            backBuffer.Bits() + line * backBuffer.Pitch() + static_cast<size_t>(r.left) * bpp;
        RowToArgb(backBuffer.GetFormat(), row, out, outWidth);
    }
    // Other back buffers may carry an alpha of their own.
    for (uint32_t& p : m_spare)
        p |= 0xFF000000u;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_frame.swap(m_spare);
    m_frameWidth = outWidth;
    m_frameHeight = outHeight;
    ++m_frameCount;
}

void NullBackend::SetModes(std::vector<DisplayMode> modes)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_modes = std::move(modes);
}

void NullBackend::SetDesktopMode(const DisplayMode& mode)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_desktop = mode;
}

std::vector<uint32_t> NullBackend::LastFrame() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frame;
}

uint32_t NullBackend::FrameWidth() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frameWidth;
}

uint32_t NullBackend::FrameHeight() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frameHeight;
}

uint64_t NullBackend::FrameCount() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frameCount;
}

PresentParams NullBackend::CurrentParams() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_params;
}

bool NullBackend::SaveLastFrame(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_frame.empty())
        return false;
    // The frame is written as opaque RGB, since Present has already made every kept pixel opaque.
    return WritePng(path, m_frame.data(), m_frameWidth, m_frameHeight, false);
}

} // namespace plat::gfx

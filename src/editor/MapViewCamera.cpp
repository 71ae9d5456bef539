/*
 * Holds the single scratch buffer used to save the back buffer's top-left region, the zoom factor
 * table, and the floor camera's zoom, clamping and scroll flags. SaveBackBufferRegion records the
 * size and copies out; RestoreBackBufferRegion copies that size back. Because the buffer is
 * shared, a restore brings back the latest save.
 */
#include "editor/MapViewCamera.h"

#include "app/CpuFeatures.h"
#include "app/DisplayDevice.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/console/MapViewDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<uint8_t[]> g_scratch;

} // namespace

const float CMapViewCamera::kZoomFactors[kZoomCount] = { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f,
                                                         3.0f, 4.0f,  5.0f, 6.0f,  7.0f, 8.0f };

// Allocates 2048 × 512 zeroed bytes once; later calls keep that buffer. A failed allocation
// returns false, and every copy then does nothing.
bool CreateMapScratchBuffer()
{
    if (!g_scratch)
        g_scratch.reset(new (std::nothrow) uint8_t[kMapScratchRowBytes * kMapScratchRows]());
    return g_scratch != nullptr;
}

void FreeMapScratchBuffer()
{
    g_scratch.reset();
}

uint8_t* MapScratchBuffer()
{
    return g_scratch.get();
}

CMapViewCamera::CMapViewCamera() = default;

void CMapViewCamera::SaveBackBufferRegion(int32_t w, int32_t h)
{
    m_savedWidth = w;
    m_savedHeight = h;
    CopyRegion(false);
}

void CMapViewCamera::RestoreBackBufferRegion()
{
    CopyRegion(true);
}

// Nothing is copied without the buffer, device or back buffer, or when the size is over 512 pixels
// or rows. For example, w = 5 in X8R8G8B8 copies 24 bytes (six pixels) with MMX, against 20 bytes
// without it. At w = 512 either way fills exactly one 2048-byte scratch row. Other formats give 0
// bytes, so no row is copied.
void CMapViewCamera::CopyRegion(bool toBackBuffer)
{
    using namespace plat::gfx;
    uint8_t* scratch = g_scratch.get();
    Device* device = g_pD3DDevice;
    const int32_t w = m_savedWidth, h = m_savedHeight;
    // The scratch rows hold 512 pixels of 32 bits.
    if (scratch == nullptr || device == nullptr || w <= 0 || h <= 0 || w > 512 || h > kMapScratchRows)
        return;
    Surface* back = nullptr;
    if (device->GetBackBuffer(&back) != Result::Ok || back == nullptr)
        return;
    const Format format = back->GetDesc().format;
    const Rect rect { 0, 0, w, h };
    LockedRect locked {};
    if (back->LockRect(&locked, &rect, 0) != Result::Ok) {
        back->Release();
        return;
    }
    // The vector path copied whole 8-byte units, which covers the same pixels plus at most one
    // spare pixel; a plain row copy of that width keeps both the same.
    size_t rowBytes = 0;
    const bool vector = GetCpuFeatures().HasMmx() != 0;
    if (format == Format::R5G6B5)
        rowBytes = vector ? static_cast<size_t>((w + 3) / 4) * 8 : static_cast<size_t>(w) * 2;
    else if (format == Format::X8R8G8B8)
        rowBytes = vector ? static_cast<size_t>((w + 1) / 2) * 8 : static_cast<size_t>(w) * 4;
    // The spare units never reach past the locked surface's row.
    const size_t pitch = static_cast<size_t>(locked.pitch);
    if (rowBytes > pitch)
        rowBytes = pitch;
    auto* bits = static_cast<uint8_t*>(locked.bits);
    for (int32_t row = 0; row < h && rowBytes != 0; ++row) {
        uint8_t* surfaceRow = bits + pitch * static_cast<size_t>(row);
        uint8_t* scratchRow = scratch + static_cast<size_t>(kMapScratchRowBytes) * static_cast<size_t>(row);
        if (toBackBuffer)
            std::memcpy(surfaceRow, scratchRow, rowBytes);
        else
            std::memcpy(scratchRow, surfaceRow, rowBytes);
    }
    back->UnlockRect();
    back->Release();
}

// Starts centred at (30000, 30000). At zoom 0, ApplyZoom sets the width to 60000, which leaves
// that centre as the only allowed one.
CFloorMapCamera::CFloorMapCamera()
{
    liveCamera(3, 0) = kMapSize * 0.5f;
    liveCamera(3, 1) = kMapSize * 0.5f;
    liveCamera(3, 2) = kCameraZ;
    ApplyZoom();
}

// zoomIndex indexes the 12-entry table directly: index 4 gives 2.0 and a width of 30000.
// Re-centring afterwards pulls the centre back if the new width would leave the map.
void CFloorMapCamera::ApplyZoom()
{
    viewWidth = kMapSize * (1.0f / kZoomFactors[zoomIndex]);
    plat::MatrixOrthoLH(&liveProjection, viewWidth, viewWidth, 0.0f, 25000.0f);
    CentreCamera(CentreX(), CentreY());
}

// With width 30000 (half 15000), cx 5000 becomes 15000 and cx 58000 becomes 45000. At zoom 0 both
// axes settle at 30000, so scrolling changes nothing.
void CFloorMapCamera::CentreCamera(float cx, float cy)
{
    const float half = viewWidth * 0.5f;
    if (cx - half < 0.0f)
        cx = half;
    if (cx + half > kMapSize)
        cx = kMapSize - half;
    if (cy - half < 0.0f)
        cy = half;
    if (cy + half > kMapSize)
        cy = kMapSize - half;
    liveCamera(3, 0) = cx;
    liveCamera(3, 1) = cy;
    liveCamera(3, 2) = kCameraZ;
    liveCamera.UpdateViewMatrix();
}

// Each flag means some map remains beyond that edge, with up toward larger y to match ScrollUp. At
// zoom 0 every edge lies on the map border, so all flags are clear.
void CFloorMapCamera::UpdateScrollFlags()
{
    scrollFlags = 0;
    const float half = viewWidth * 0.5f;
    const float cx = CentreX(), cy = CentreY();
    if (cx - half > 0.0f)
        scrollFlags |= SCROLL_LEFT;
    if (cx + half < kMapSize)
        scrollFlags |= SCROLL_RIGHT;
    if (cy - half > 0.0f)
        scrollFlags |= SCROLL_DOWN;
    if (cy + half < kMapSize)
        scrollFlags |= SCROLL_UP;
}

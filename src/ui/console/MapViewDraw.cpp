/*
 * Draws the map effects that the console's field and dungeon maps share, using the graphics device
 * and the display device's off-screen surface and texture. Screen-space quads go through
 * DrawScreenStrip as four-vertex triangle strips with sampler 0 switched to clamp for the target's
 * corner and back to wrap. DrawTargetBand first copies the off-screen surface into a scratch
 * texture that the caller keeps between calls, then draws a warped strip from that copy back into
 * the target. CopyBackBufferCorner reads the back buffer's top-left corner into a 16-bit texture.
 * Each entry point returns without drawing when the device or the display it needs is null.
 */
#include "ui/console/MapViewDraw.h"

#include "app/DisplayDevice.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelFormat.h"
#include "ui/window/UiFrame.h"
#include "ui/console/AreaMapView.h"

#include <algorithm>
#include <cstring>

using namespace plat::gfx;

namespace mapview {

namespace {

// The four vertices run top-left, top-right, bottom-left, bottom-right, so the strip makes two
// triangles that cover r; rhw 1 marks them as already in screen pixels.
void DrawScreenStrip(Texture* texture, const ScreenRect& r, uint32_t colour, float u0, float v0, float u1, float v1)
{
    Device* device = g_pD3DDevice;
    const ScreenVertex strip[4] = {
        { r.x0, r.y0, 0.0f, 1.0f, colour, 0, u0, v0 },
        { r.x1, r.y0, 0.0f, 1.0f, colour, 0, u1, v0 },
        { r.x0, r.y1, 0.0f, 1.0f, colour, 0, u0, v1 },
        { r.x1, r.y1, 0.0f, 1.0f, colour, 0, u1, v1 },
    };
    device->SetTexture(0, texture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(ScreenVertex));
}

// Copies the off-screen surface into `scratch`, made in the target's size and format.
bool CopyTarget(Texture*& scratch)
{
    Device* device = g_pD3DDevice;
    Surface* target = g_pDisplayDevice->offscreenSurface;
    // A scratch texture whose format or size no longer matches the target is released and made
    // again, so the row copy below never writes outside it.
    if (scratch != nullptr &&
        (scratch->GetFormat() != target->GetFormat() || scratch->Width() != target->Width() ||
         scratch->Height() != target->Height())) {
        scratch->Release();
        scratch = nullptr;
    }
    if (scratch == nullptr &&
        Failed(device->CreateTexture(target->Width(), target->Height(), 1, 0, target->GetFormat(), Pool::Managed, &scratch)))
        return false;
    LockedRect from {}, to {};
    if (Failed(target->LockRect(&from, nullptr, 0)))
        return false;
    // The target is already locked here, so it is unlocked before the failure returns.
    if (Failed(scratch->LockRect(0, &to, nullptr, 0))) {
        target->UnlockRect();
        return false;
    }
    // Only the pixel bytes of each row are copied, row by row, because the two locks can have
    // different pitches.
    const size_t row = static_cast<size_t>(target->Width()) * BytesPerPixel(target->GetFormat());
    for (uint32_t y = 0; y < target->Height(); ++y)
        std::memcpy(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * to.pitch,
                    static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * from.pitch, row);
    scratch->UnlockRect(0);
    target->UnlockRect();
    return true;
}

} // namespace

void SetClamp(bool clamp)
{
    if (g_pD3DDevice == nullptr)
        return;
    const uint32_t mode = clamp ? kAddressClamp : kAddressWrap;
    g_pD3DDevice->SetSamplerState(0, SamplerState::AddressU, mode);
    g_pD3DDevice->SetSamplerState(0, SamplerState::AddressV, mode);
}

void DrawNoise(const ScreenRect& rect, uint32_t alphaByte)
{
    DrawMapNoise(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0, alphaByte);
}

void DrawTargetCorner(const ScreenRect& rect, uint32_t alphaByte)
{
    // The alpha byte becomes the alpha of white, so the corner is drawn with its own colours,
    // faded.
    if (g_pD3DDevice == nullptr || g_pDisplayDevice == nullptr || g_pDisplayDevice->offscreenTexture == nullptr)
        return;
    SetClamp(true);
    // u and v end at 0.625 of the off-screen texture; that is 320 texels when the texture is 512
    // wide.
    DrawScreenStrip(g_pDisplayDevice->offscreenTexture, rect, ui::WithAlpha(0xFFFFFF, alphaByte), 0.0f, 0.0f,
                    0.625f, 0.625f);
    // Sampler 0 goes back to wrap, so later draws on it do not stay clamped.
    SetClamp(false);
}

void DrawTargetBand(Texture*& scratch, const float top[21], const float bottom[21])
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    // The band samples a copy of the target because it draws into that same target.
    if (!CopyTarget(scratch))
        return;
    ScreenVertex strip[42];
    for (int32_t k = 0; k <= 20; ++k) {
        // u = x / 512 maps screen x to the same texel; at k = 20, x = 320 and u = 0.625. v is
        // sampled 0.02 lower, about 10 texels on a 512-high copy.
        const float x = 16.0f * static_cast<float>(k);
        strip[2 * k] = { x, top[k], 0.0f, 1.0f, 0xFFFFFFFF, 0, x / 512.0f, top[k] / 512.0f + 0.02f };
        strip[2 * k + 1] = { x, bottom[k], 0.0f, 1.0f, 0xFFFFFFFF, 0, x / 512.0f, bottom[k] / 512.0f + 0.02f };
    }
    display->SelectOffscreenTarget();
    device->SetTexture(0, scratch);
    device->SetFVF(kFvfScreenVertex);
    // The 42 vertices of the strip give 40 triangles, two for each of the 20 columns 16 pixels
    // wide.
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 40, strip, sizeof(ScreenVertex));
    // The back buffer is selected whatever target was current before the call.
    display->SelectBackBuffer();
}

void CopyBackBufferCorner(plat::gfx::Texture* texture, int32_t size)
{
    Surface* back = nullptr;
    if (texture == nullptr || g_pD3DDevice == nullptr || Failed(g_pD3DDevice->GetBackBuffer(&back)) || back == nullptr)
        return;
    // For example, size 256 with a 640 x 480 back buffer and a 256 x 256 texture gives a 256 x 256
    // corner.
    const uint32_t w = std::min(static_cast<uint32_t>(size), std::min(back->Width(), texture->Width()));
    const uint32_t h = std::min(static_cast<uint32_t>(size), std::min(back->Height(), texture->Height()));
    const Rect corner { 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h) };
    const Format format = back->GetFormat();
    LockedRect from {}, to {};
    if (Succeeded(back->LockRect(&from, &corner, kLockReadOnly))) {
        if (Succeeded(texture->LockRect(0, &to, nullptr, 0))) {
            for (uint32_t y = 0; y < h; ++y) {
                const uint8_t* src = static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * from.pitch;
                auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * to.pitch);
                // R5G6B5 rows are copied as they are (2 bytes a pixel); 32-bit pixels are
                // converted one by one; rows in any other format are left as they were.
                if (format == Format::R5G6B5) {
                    std::memcpy(dst, src, w * 2);
                } else if (format == Format::X8R8G8B8 || format == Format::A8R8G8B8) {
                    for (uint32_t x = 0; x < w; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, src + 4 * x, 4);
                        dst[x] = ToR5G6B5(p);
                    }
                }
            }
            texture->UnlockRect(0);
        }
        back->UnlockRect();
    }
    // This balances the reference that GetBackBuffer returned, including when a lock failed.
    back->Release();
}

} // namespace mapview

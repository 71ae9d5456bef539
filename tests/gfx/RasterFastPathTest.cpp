// The rasteriser's fast paths against its general path: one-colour quads, opaque pictures drawn
// with blending on, pictures stretched onto 16-bit targets and render targets composited, each
// over a busy background so that any difference in blending shows.
#include "GfxTestUtil.h"

#include "platform/gfx/Resources.h"

#include <cstring>
#include <random>
#include <string>

namespace {

using namespace gfxtest;

struct Draw {
    const char* what;
    Format texture;     // Unknown: untextured
    bool renderTarget;  // the texture is a render target drawn into first
    uint32_t filter;
    bool blend;
    float x0, y0, x1, y1;
    uint32_t colour;
    float u0, v0, u1, v1;
    uint32_t corner; // the bottom-right corner's colour (a gradient when it differs)
    uint32_t address = kAddressClamp;
    bool depth = false; // at z 0.5 over a depth buffer of noise, so that some runs of pixels pass
};

// A 37 x 29 picture of distinct texels whose alpha varies (where the format keeps it).
Texture* MakePicture(TestDevice& t, Format format, bool renderTarget)
{
    constexpr uint32_t w = 37, h = 29;
    Texture* texture = nullptr;
    EXPECT_EQ(t.device->CreateTexture(w, h, 1, renderTarget ? kUsageRenderTarget : 0, format,
                                      renderTarget ? Pool::Default : Pool::Managed, &texture),
              Result::Ok);
    LockedRect lr;
    EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), Result::Ok);
    std::mt19937 random(7);
    const uint32_t bpp = format == Format::R5G6B5 ? 2 : 4;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t value = static_cast<uint32_t>(random());
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp, &value, bpp);
        }
    texture->UnlockRect(0);
    return texture;
}

// The back buffer's bytes (and the depth buffer's after them) after a noisy background and `draw`,
// on the fast or the general path.
std::vector<uint8_t> Render(Format target, const Draw& draw, bool fast, uint32_t width = 96, uint32_t height = 64)
{
    TestDevice t(width, height, target, draw.depth);
    t.device->SetFastPathsEnabled(fast);
    Surface* back = t.Back();
    std::mt19937 random(3);
    for (size_t i = 0; i < static_cast<size_t>(back->Pitch()) * back->Height(); ++i)
        back->Bits()[i] = static_cast<uint8_t>(random());
    back->Touch();
    Texture* texture = nullptr;
    if (draw.texture != Format::Unknown)
        texture = MakePicture(t, draw.texture, draw.renderTarget);
    if (texture && draw.renderTarget) {
        // Drawn over in part, so its texels come from both the lock and a draw.
        Surface* level = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(0, &level), Result::Ok);
        EXPECT_EQ(t.device->SetRenderTarget(0, level), Result::Ok);
        ScreenVertex v[4];
        Quad(v, 3, 2, 20, 17, 0xFF3080C0);
        v[3].diffuse = 0xFFC04010;
        EXPECT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), Result::Ok);
        EXPECT_EQ(t.device->SetRenderTarget(0, back), Result::Ok);
        level->Release();
    }
    t.device->SetTexture(0, texture);
    t.device->SetSamplerState(0, SamplerState::MagFilter, draw.filter);
    t.device->SetSamplerState(0, SamplerState::MinFilter, draw.filter);
    t.device->SetSamplerState(0, SamplerState::AddressU, draw.address);
    t.device->SetSamplerState(0, SamplerState::AddressV, draw.address);
    t.device->SetRenderState(RenderState::AlphaBlendEnable, draw.blend ? 1 : 0);
    t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    ScreenVertex v[4];
    Quad(v, draw.x0, draw.y0, draw.x1, draw.y1, draw.colour, draw.u0, draw.v0, draw.u1, draw.v1);
    v[3].diffuse = draw.corner;
    Surface* depth = nullptr;
    if (draw.depth) {
        EXPECT_EQ(t.device->GetDepthStencilSurface(&depth), Result::Ok);
        // Runs of depths on either side of the quad's (half of 65535, at z 0.5).
        for (uint32_t y = 0; y < depth->Height(); ++y) {
            auto* row = reinterpret_cast<uint16_t*>(depth->Bits() + static_cast<size_t>(y) * depth->Pitch());
            for (uint32_t x = 0; x < depth->Width(); ++x)
                row[x] = static_cast<uint16_t>(((x / (1 + random() % 7)) % 2 ? 40000 : 20000) + random() % 3);
        }
        for (ScreenVertex& corner : v)
            corner.z = 0.5f;
    }
    // Three times: spans the rasteriser keeps are drawn first as they come, then kept, then reused.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), Result::Ok);
    t.device->SetTexture(0, nullptr);
    if (texture)
        texture->Release();
    std::vector<uint8_t> bytes(back->Bits(), back->Bits() + static_cast<size_t>(back->Pitch()) * back->Height());
    if (depth) {
        bytes.insert(bytes.end(), depth->Bits(), depth->Bits() + static_cast<size_t>(depth->Pitch()) * depth->Height());
        depth->Release();
    }
    return bytes;
}

template <size_t N>
void ExpectSamePixels(const Draw (&draws)[N], uint32_t width, uint32_t height)
{
    for (Format target : {Format::X8R8G8B8, Format::R5G6B5})
        for (const Draw& draw : draws) {
            const std::vector<uint8_t> fast = Render(target, draw, true, width, height);
            const std::vector<uint8_t> general = Render(target, draw, false, width, height);
            ASSERT_EQ(fast.size(), general.size());
            size_t differ = 0;
            while (differ < fast.size() && fast[differ] == general[differ])
                ++differ;
            EXPECT_EQ(differ, fast.size()) << draw.what << " on a " << (target == Format::R5G6B5 ? "16" : "32")
                                           << "-bit target: first different byte " << differ;
        }
}

TEST(RasterFastPaths, DrawTheSamePixelsAsTheGeneralPath)
{
    constexpr Format none = Format::Unknown, p565 = Format::R5G6B5, argb = Format::A8R8G8B8, xrgb = Format::X8R8G8B8;
    const Draw draws[] = {
        // One colour: translucent, opaque, white; widths around the eight-pixel steps.
        {"translucent fill", none, false, kFilterPoint, true, 2, 3, 90, 60, 0x80C03050, 0, 0, 1, 1, 0x80C03050},
        {"translucent narrow", none, false, kFilterPoint, true, 5, 1, 12, 9, 0x33FFEE11, 0, 0, 1, 1, 0x33FFEE11},
        {"opaque fill", none, false, kFilterPoint, true, 1, 1, 94, 7, 0xFF102030, 0, 0, 1, 1, 0xFF102030},
        {"unblended fill", none, false, kFilterPoint, false, 7, 5, 14, 50, 0x40A0B0C0, 0, 0, 1, 1, 0x40A0B0C0},
        {"white fill", none, false, kFilterPoint, true, 0, 0, 96, 64, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF},
        {"gradient", none, false, kFilterPoint, true, 4, 4, 60, 40, 0x80FF0000, 0, 0, 1, 1, 0x200000FF},
        // One texel under the whole quad, folded into the colour.
        {"one texel, translucent", argb, false, kFilterPoint, true, 3, 3, 70, 50, 0xC0FFFFFF, 0.3f, 0.4f, 0.3f, 0.4f,
         0xC0FFFFFF},
        {"one opaque texel", p565, false, kFilterLinear, true, 3, 3, 70, 50, 0xFF80FF40, 0.5f, 0.2f, 0.5f, 0.2f,
         0xFF80FF40},
        // Opaque pictures drawn with blending on: the same pixels as blending them.
        {"opaque picture stretched", p565, false, kFilterPoint, true, 1, 2, 95, 63, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF},
        {"opaque picture filtered", xrgb, false, kFilterLinear, true, 0, 0, 80, 61, 0xFFFFFFFF, 0.01f, 0, 0.9f, 1,
         0xFFFFFFFF},
        {"opaque picture tinted", p565, false, kFilterLinear, true, 2, 2, 90, 60, 0xFF80C0FF, 0, 0, 1, 1, 0xFF80C0FF},
        {"opaque picture translucent", p565, false, kFilterPoint, true, 2, 2, 90, 60, 0x80FFFFFF, 0, 0, 1, 1,
         0x80FFFFFF},
        {"opaque picture shaded", p565, false, kFilterPoint, true, 2, 2, 90, 60, 0xFFFFFFFF, 0, 0, 1, 1, 0xFF204080},
        {"opaque picture shrunk", p565, false, kFilterPoint, false, 9, 5, 30, 20, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF},
        {"picture with alpha", argb, false, kFilterLinear, true, 1, 1, 93, 62, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF},
        // Texture coordinates beyond the picture, under each addressing mode (the texels of a span
        // are gathered in runs).
        {"picture repeated", argb, false, kFilterLinear, true, 1, 1, 93, 62, 0xE0FFFFFF, 0.3f, 0.1f, 3.3f, 2.6f,
         0xE0FFFFFF, kAddressWrap},
        {"picture repeated, point", argb, false, kFilterPoint, true, 1, 1, 93, 62, 0xFFFFFFFF, -1.2f, 0.1f, 1.9f, 0.5f,
         0xFFFFFFFF, kAddressWrap},
        {"picture clamped", argb, false, kFilterLinear, true, 1, 1, 93, 62, 0xFFFFFFFF, -0.4f, -0.2f, 1.5f, 1.2f,
         0xFFFFFFFF, kAddressClamp},
        {"picture mirrored", argb, false, kFilterLinear, true, 1, 1, 93, 62, 0xFFFFFFFF, -0.7f, 0, 1.8f, 1,
         0xFFFFFFFF, kAddressMirror},
        // Render targets composited (their texels are filtered afresh every draw).
        {"render target composited", p565, true, kFilterLinear, true, 0, 0, 77, 59, 0xFFFFFFFF, 0.01f, 0, 0.95f, 0.9f,
         0xFFFFFFFF},
        {"render target translucent", p565, true, kFilterLinear, true, 0, 0, 77, 59, 0xA0FFFFFF, 0, 0, 1, 1,
         0xA0FFFFFF},
        {"render target with alpha", argb, true, kFilterPoint, true, 5, 5, 90, 60, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF},
    };
    ExpectSamePixels(draws, 96, 64);
}

// Spans longer than the pieces in which the 16-bit kernels work out their sources: the colours
// and texture coordinates go on across the joins.
TEST(RasterFastPaths, LongSpansDrawTheSamePixelsAsTheGeneralPath)
{
    constexpr Format none = Format::Unknown, argb = Format::A8R8G8B8;
    const Draw draws[] = {
        {"long gradient", none, false, kFilterPoint, false, 0, 0, 701, 6, 0xFF00FF10, 0, 0, 1, 1, 0xFFFF0080},
        {"long translucent gradient", none, false, kFilterPoint, true, 3, 1, 650, 7, 0x20FF0000, 0, 0, 1, 1, 0xE00000FF},
        {"long picture filtered", argb, false, kFilterLinear, true, 1, 0, 699, 8, 0xC0FFC080, 0.02f, 0.1f, 0.97f, 0.8f,
         0xC0FFC080},
        {"long picture shaded", argb, false, kFilterPoint, true, 2, 1, 600, 8, 0xFFFFFFFF, 0, 0, 1, 1, 0x8030C0FF},
    };
    ExpectSamePixels(draws, 704, 8);
}

// Quads at one depth over a depth buffer (the main menu's screen): only the pixels that pass the
// test change, and their depth is written.
TEST(RasterFastPaths, DrawTheSamePixelsAndDepthsOverADepthBuffer)
{
    constexpr Format none = Format::Unknown, argb = Format::A8R8G8B8, xrgb = Format::X8R8G8B8;
    const Draw draws[] = {
        {"picture blended", argb, false, kFilterLinear, true, 3, 2, 90, 60, 0xC0FFFFFF, 0.1f, 0.1f, 0.9f, 0.9f,
         0xC0FFFFFF, kAddressClamp, true},
        {"opaque picture", xrgb, false, kFilterPoint, true, 0, 0, 96, 64, 0xFFFFFFFF, 0, 0, 1, 1, 0xFFFFFFFF,
         kAddressClamp, true},
        {"gradient", none, false, kFilterPoint, true, 5, 4, 80, 50, 0x80FF0000, 0, 0, 1, 1, 0xFF0000FF, kAddressClamp,
         true},
    };
    ExpectSamePixels(draws, 96, 64);
}

} // namespace

/*
 * Builds the graphics tests' fixtures on the null backend. TestDevice creates an adapter and a
 * windowed device, applies the program's per-frame states, and then offers back-buffer reads, quad
 * drawing and textures filled from ARGB texels. Quad writes the four corners in strip order, and
 * DrawQuad feeds them to DrawPrimitiveUP as a two-triangle strip. Pattern8 supplies the 8x8
 * picture that most tests pass to MakeTexture. The destructor releases the device, so a test needs
 * to release only the resources it creates itself.
 */
#pragma once
// A device on the null backend and quads of screen vertices, for the graphics tests.
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageIo.h"
#include "platform/gfx/NullBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace gfxtest {

using namespace plat::gfx;

// The corner order of the program's quads: top-left, bottom-left, top-right, bottom-right.
inline void Quad(ScreenVertex* v, float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0,
                 float u1 = 1, float v1 = 1)
{
    // Every corner has z 0, a fourth value of 1 and a zero after the colour. Only position and
    // texture coordinates vary, and the strip order gives the triangles top-left, bottom-left,
    // top-right and bottom-left, top-right, bottom-right.
    v[0] = {x0, y0, 0, 1, color, 0, u0, v0};
    v[1] = {x0, y1, 0, 1, color, 0, u0, v1};
    v[2] = {x1, y0, 0, 1, color, 0, u1, v0};
    v[3] = {x1, y1, 0, 1, color, 0, u1, v1};
}

struct TestDevice {
    // The backend is shared with the adapter, so tests can set hooks and read presented frames
    // through it.
    std::shared_ptr<NullBackend> backend = std::make_shared<NullBackend>();
    std::unique_ptr<Adapter> adapter;
    // The device holds the one reference from CreateDevice, and the destructor releases it.
    Device* device = nullptr;

    explicit TestDevice(uint32_t width = 64, uint32_t height = 64, Format format = Format::X8R8G8B8, bool depth = false)
    {
        adapter = std::make_unique<Adapter>(backend);
        PresentParams pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = format;
        pp.windowed = true;
        pp.enableAutoDepthStencil = depth;
        pp.autoDepthStencilFormat = depth ? Format::D16 : Format::Unknown;
        // EXPECT is used here because gtest's ASSERT cannot return from a constructor.
        EXPECT_EQ(adapter->CreateDevice(DeviceType::Hal, kCreateMultithreaded | kCreateHardwareVertexProcessing, pp,
                                        &device),
                  Result::Ok);
        // The program's per-frame states.
        device->SetRenderState(RenderState::CullMode, kCullNone);
        device->SetRenderState(RenderState::Lighting, 0);
        // The depth test is on only when a depth buffer was asked for.
        device->SetRenderState(RenderState::ZEnable, depth ? 1 : 0);
        // Stage 0 multiplies the texture by the diffuse colour for both colour and alpha, so a
        // white diffuse shows the texture unchanged.
        device->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
        device->SetTextureStageState(0, TextureStageState::ColorArg1, kArgTexture);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, kArgDiffuse);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
        device->SetTextureStageState(0, TextureStageState::AlphaArg1, kArgTexture);
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, kArgDiffuse);
        device->SetFVF(kFvfScreenVertex);
    }
    ~TestDevice()
    {
        if (device)
            device->Release();
    }

    // GetBackBuffer adds a reference and it is released at once, so the returned surface lives
    // only as long as the device keeps that back buffer.
    Surface* Back()
    {
        Surface* s = nullptr;
        device->GetBackBuffer(&s);
        s->Release(); // the device keeps it; tests only read it
        return s;
    }
    // This reads the back buffer, not the current render target.
    uint32_t Pixel(uint32_t x, uint32_t y) { return Back()->ReadArgb(x, y); }

    void DrawQuad(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
                  float v1 = 1)
    {
        ScreenVertex v[4];
        Quad(v, x0, y0, x1, y1, color, u0, v0, u1, v1);
        // An ASSERT failure here returns from DrawQuad only, and the test goes on.
        ASSERT_EQ(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), Result::Ok);
    }

    // A texture filled from 0xAARRGGBB texels.
    Texture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, Format format = Format::A8R8G8B8)
    {
        Texture* t = nullptr;
        // One level in the Managed pool, so the texture survives a reset.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, Pool::Managed, &t), Result::Ok);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), Result::Ok);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // Each row starts at y*pitch, and the pitch can be wider than w texels.
                uint8_t* p = static_cast<uint8_t*>(lr.bits) + y * lr.pitch;
                if (format == Format::A8R8G8B8)
                    std::memcpy(p + x * 4, &argb[y * w + x], 4);
                else {
                    // Keeps the top 4 bits of each channel in the order alpha, red, green, blue.
                    // For example, 0xFF804020 becomes 0xF842.
                    uint32_t a = argb[y * w + x];
                    uint16_t v = static_cast<uint16_t>(((a >> 28) << 12) | (((a >> 20) & 15) << 8) |
                                                       (((a >> 12) & 15) << 4) | ((a >> 4) & 15));
                    std::memcpy(p + x * 2, &v, 2);
                }
            }
        t->UnlockRect(0);
        return t;
    }
};

// An 8 x 8 picture with distinct texels: a colour pattern whose alpha rises to the right.
inline std::vector<uint32_t> Pattern8()
{
    std::vector<uint32_t> p(64);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Red alternates like a checkerboard, green rises with x, blue rises with y, and alpha
            // goes from 64 to 253. For example, texel 1,0 is 0x5BFF3010.
            uint32_t r = ((x + y) & 1) ? 255 : 40, g = x * 32 + 16, b = y * 32 + 16, a = 64 + x * 27;
            p[y * 8 + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return p;
}

} // namespace gfxtest

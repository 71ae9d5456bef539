// What the sampler reads of a texture (its converted texels) against the stored pixels: for every
// value of the 16-bit formats, and for a render target after writes that each change only a part.
#include "GfxTestUtil.h"

#include "platform/gfx/Resources.h"

#include <cstring>
#include <string>

namespace {

using namespace gfxtest;

// Every texel the sampler reads equals the stored pixel; the first mismatch is named.
::testing::AssertionResult TexelsMatchPixels(Texture* texture)
{
    const uint32_t* texels = texture->Texels();
    const Surface* level = texture->Level(0);
    for (uint32_t y = 0; y < level->Height(); ++y)
        for (uint32_t x = 0; x < level->Width(); ++x)
            if (texels[y * level->Width() + x] != level->ReadArgb(x, y))
                return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is " << std::hex
                                                     << texels[y * level->Width() + x] << ", the pixel "
                                                     << level->ReadArgb(x, y);
    return ::testing::AssertionSuccess();
}

TEST(TextureTexels, EverySixteenBitValueReadsAsItsPixel)
{
    TestDevice t;
    for (Format format : {Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4}) {
        Texture* texture = nullptr;
        ASSERT_EQ(t.device->CreateTexture(256, 256, 1, 0, format, Pool::Managed, &texture), Result::Ok);
        LockedRect lr;
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), Result::Ok);
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                const uint8_t bytes[2] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 2, bytes, 2);
            }
        texture->UnlockRect(0);
        EXPECT_TRUE(TexelsMatchPixels(texture)) << "format " << static_cast<int>(format);
        texture->Release();
    }
}

// A composited render target is written only in parts between reads (its viewport, cleared
// rectangles, a locked corner); the texels must follow each write, and two writes between reads.
TEST(TextureTexels, ARenderTargetsTexelsFollowEveryPartialWrite)
{
    TestDevice t(64, 64);
    Texture* rt = nullptr;
    ASSERT_EQ(t.device->CreateTexture(64, 48, 1, kUsageRenderTarget, Format::R5G6B5, Pool::Default, &rt), Result::Ok);
    Surface* level = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &level), Result::Ok);
    Surface* back = nullptr;
    ASSERT_EQ(t.device->GetBackBuffer(&back), Result::Ok);
    ASSERT_EQ(t.device->SetRenderTarget(0, level), Result::Ok);
    t.device->SetTexture(0, nullptr);

    auto drawIn = [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour) {
        const Viewport vp{x, y, w, h, 0.0f, 1.0f};
        ASSERT_EQ(t.device->SetViewport(&vp), Result::Ok);
        ScreenVertex v[4];
        Quad(v, 0, 0, 64, 48, colour);
        v[3].diffuse = 0xFF10E0A0; // a gradient, so no two rows are alike
        ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), Result::Ok);
    };

    ASSERT_EQ(t.device->Clear(0, nullptr, kClearTarget, 0xFF204060, 1.0f, 0), Result::Ok);
    EXPECT_TRUE(TexelsMatchPixels(rt)) << "after the whole clear";
    drawIn(8, 8, 20, 20, 0xFFF08010);
    EXPECT_TRUE(TexelsMatchPixels(rt)) << "after a draw inside a viewport";
    const Rect cleared[2] = {{40, 30, 60, 40}, {0, 44, 5, 48}};
    ASSERT_EQ(t.device->Clear(2, cleared, kClearTarget, 0xFF00FF00, 1.0f, 0), Result::Ok);
    EXPECT_TRUE(TexelsMatchPixels(rt)) << "after clearing two rectangles";
    drawIn(50, 0, 14, 10, 0xFF8080FF);
    drawIn(0, 20, 6, 28, 0xFFFFFFFF);
    EXPECT_TRUE(TexelsMatchPixels(rt)) << "after two draws between reads";
    t.device->SetRenderTarget(0, back);
    LockedRect lr;
    const Rect corner{30, 2, 34, 6};
    ASSERT_EQ(level->LockRect(&lr, &corner, 0), Result::Ok);
    for (int32_t y = 0; y < 4; ++y)
        std::memset(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, 0x5A, 8);
    level->UnlockRect();
    EXPECT_TRUE(TexelsMatchPixels(rt)) << "after a locked write";

    // Composited stretched and blended (its spans are filtered afresh, never kept), the target
    // shows the same pixels as through the general path.
    std::vector<uint32_t> shown[2];
    for (int pass = 0; pass < 2; ++pass) {
        t.device->SetFastPathsEnabled(pass == 0);
        ASSERT_EQ(t.device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0), Result::Ok);
        t.device->SetTexture(0, rt);
        t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        t.device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
        t.device->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
        t.DrawQuad(1, 2, 63, 61, 0xF0FFFFFF, 0.01f, 0.0f, 0.9f, 0.95f);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                shown[pass].push_back(t.Pixel(x, y));
    }
    EXPECT_EQ(shown[0], shown[1]);

    back->Release();
    level->Release();
    rt->Release();
}

} // namespace

// A golden image of the font: a line of ASCII, kana and kanji (and one emoji) queued and flushed by
// the font renderer from the data set's pages, on the null backend, compared pixel for pixel with
// tests/draw/golden/. After an intended change, regenerate it with
//   VELDRAN_REGENERATE_GOLDEN=1 ./build/tests/draw/tests_draw_golden
// and look at the picture before committing it.
#include "FontTestDevice.h"

#include "data/PackArchive.h"
#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/ImageIo.h"
#include "platform/gfx/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include "support/BuildPaths.h"

using namespace plat::gfx;

namespace {

TEST(FontGolden, LineOfAsciiKanaAndKanji)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(BinaryDir() + "/data/pack.bin"), CPackArchive::kOpenOk);
    FontTestDevice dev(256, 40);
    Device* d = dev.device;
    dev.device->SetRecorder(nullptr);
    CQuadIndexBuffer indices;
    CPrimitiveBatcher prims;
    ASSERT_EQ(indices.CreateBuffer(), 1);
    ASSERT_EQ(prims.CreateBuffer(), 1);
    CPackTextureSource source(&pack);
    CFontRenderer font;
    font.Load(&source, 1);
    for (int p = 0; p < kFontPages; ++p)
        ASSERT_NE(font.GetPageTexture(p), nullptr) << p;
    ASSERT_NE(font.GetEmojiTexture(), nullptr);

    // The interface's states: screen vertices, texel x vertex colour, alpha blending.
    d->SetRenderState(RenderState::CullMode, kCullNone);
    d->SetRenderState(RenderState::Lighting, 0);
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    d->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    d->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, kArgTexture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, kArgDiffuse);
    d->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
    d->SetTextureStageState(0, TextureStageState::AlphaArg1, kArgTexture);
    d->SetTextureStageState(0, TextureStageState::AlphaArg2, kArgDiffuse);
    d->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    d->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    d->SetFVF(kFvfScreenVertex);
    d->Clear(0, nullptr, kClearTarget, 0xFF202840u, 1.0f, 0);

    font.ResetQueues();
    // "Veldran 0123", hiragana, katakana, kanji and half-width katakana.
    float x = 4;
    x += font.QueueText(x, 3, "Veldran 0123 ", 0xFFFFFFFF);
    x += font.QueueText(x, 3, "\x82\xA0\x82\xA2\x82\xA4 \x83J\x83i", 0xFFFFE060);
    x += font.QueueText(x, 3, " \x8A\xBF\x8E\x9A", 0xFF80FF80);
    font.QueueText(4, 3 + font.GetLineHeight() + 4, "\xC3\xBD\xC4 g_y|", 0xC0FFFFFF);
    font.QueueTextWithEmoji(120, 3 + font.GetLineHeight() + 4, "\xED\x40\xFA\x80", 0xFFFFFFFF);
    font.Flush();
    font.Release();

    Surface* back = nullptr;
    ASSERT_EQ(d->GetBackBuffer(&back), Result::Ok);
    const std::vector<uint32_t> pixels = SurfaceToArgb(*back);
    back->Release();
    const std::string path = "golden/font_line.png";
    const char* regenerate = std::getenv("VELDRAN_REGENERATE_GOLDEN");
    if (regenerate != nullptr && *regenerate == '1') {
        ASSERT_TRUE(WritePng(path, pixels.data(), 256, 40, false));
        GTEST_SKIP() << "regenerated " << path;
    }
    std::vector<uint32_t> golden;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, golden, w, h)) << path;
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 40u);
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differing += (pixels[i] & 0xFFFFFF) != (golden[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

} // namespace

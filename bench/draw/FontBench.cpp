// The font on a busy interface frame: 40 lines of mixed ASCII and kana queued (the work of every
// window's text each frame) and then flushed through the screen batcher onto an 800 x 600 frame of
// the software device. Queueing alone shows the per-glyph cost of the font itself; the flush adds
// the batcher and the rasteriser. Glyph rates are reported as items per second.
#include "draw/DrawingDevice.h"
#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace plat::gfx;

namespace {

// Every page a small white texture with alpha, so the flush draws textured, blended glyphs.
class WhitePages : public IFontTextureSource {
public:
    Texture* Current(Texture* loaded) override { return loaded; }
    int32_t Load(const char*, Format format, Pool, Texture** out) override
    {
        if (Failed(GetDrawingDevice()->CreateTexture(512, 512, 1, 0, format, Pool::Managed, out)))
            return 0;
        LockedRect lr {};
        (*out)->LockRect(0, &lr, nullptr, 0);
        for (uint32_t y = 0; y < 512; ++y)
            for (uint32_t x = 0; x < 512; ++x)
                static_cast<uint16_t*>(lr.bits)[y * static_cast<uint32_t>(lr.pitch) / 2 + x]
                    = ((x ^ y) & 4) ? 0xFFFF : 0x0FFF;
        (*out)->UnlockRect(0);
        return 1;
    }
    void Release(Texture* texture) override
    {
        if (texture != nullptr)
            texture->Release();
    }
};

struct Scene {
    std::unique_ptr<Adapter> adapter;
    Device* device = nullptr;
    std::unique_ptr<CQuadIndexBuffer> indices;
    std::unique_ptr<CPrimitiveBatcher> prims;
    WhitePages pages;
    std::unique_ptr<CFontRenderer> font;

    Scene()
    {
        adapter = std::make_unique<Adapter>(std::make_shared<NullBackend>());
        PresentParams pp;
        pp.backBufferWidth = 800;
        pp.backBufferHeight = 600;
        pp.backBufferFormat = Format::X8R8G8B8;
        adapter->CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device);
        SetDrawingDevice(device);
        indices = std::make_unique<CQuadIndexBuffer>();
        indices->CreateBuffer();
        prims = std::make_unique<CPrimitiveBatcher>();
        prims->CreateBuffer();
        font = std::make_unique<CFontRenderer>();
        font->Load(&pages, 0);
        device->SetRenderState(RenderState::CullMode, kCullNone);
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        device->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
        device->SetFVF(kFvfScreenVertex);
    }
    ~Scene()
    {
        font->Release();
        font.reset();
        prims.reset();
        indices.reset();
        SetDrawingDevice(nullptr);
        device->Release();
    }
    // 40 lines of 30 ASCII characters and 10 kana: 1,600 glyphs.
    uint32_t QueueFrame()
    {
        font->ResetQueues();
        for (int line = 0; line < 40; ++line) {
            const float y = static_cast<float>(line) * 15.0f;
            float x = font->QueueText(4, y, "Player 3  Level 42  HP 1234/99", 0xFFFFFFFF);
            font->QueueText(4 + x, y,
                "\x82\xA0\x82\xA2\x82\xA4\x83J\x83i\x8A\xBF\x8E\x9A\x82\xA0\x82\xA2\x82\xA4", 0xFFFFE060);
        }
        return 1600;
    }
};

void BM_FontQueue(benchmark::State& state)
{
    Scene scene;
    uint64_t glyphs = 0;
    for (auto _ : state)
        glyphs += scene.QueueFrame();
    state.SetItemsProcessed(static_cast<int64_t>(glyphs));
}
BENCHMARK(BM_FontQueue);

void BM_FontQueueAndFlush(benchmark::State& state)
{
    Scene scene;
    uint64_t glyphs = 0;
    for (auto _ : state) {
        glyphs += scene.QueueFrame();
        scene.font->Flush();
    }
    state.SetItemsProcessed(static_cast<int64_t>(glyphs));
}
BENCHMARK(BM_FontQueueAndFlush)->Unit(benchmark::kMicrosecond);

} // namespace

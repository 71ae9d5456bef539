// Fill rate of the software device on the interface's typical load: textured, alpha-blended
// 64 x 64 quads covering an 800 x 600 frame three times, drawn as the 2D batcher draws them
// (one indexed triangle list from a dynamic vertex buffer). The memory floor is measured in the
// same run: a memcpy of one 800 x 600 x 4 frame. Rates are in millions of pixels per second.
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace plat::gfx;

namespace {

// Frame size and how many times each pixel is covered. The quad loops start a quad while its
// corner is inside the frame, so 64-pixel quads form 13 columns and 10 rows (130 per layer, 390 in
// all) and reach past 800 x 600. Report still counts only 800 x 600 x 3 pixels.
constexpr uint32_t kWidth = 800, kHeight = 600, kLayers = 3;

// Screen-space vertex of 32 bytes: position with rhw, diffuse and specular colours, one texture
// coordinate. Its layout and size must match kFvfScreenVertex and the stream stride set from
// sizeof(Vertex).
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// 1:1 quads sit half a pixel up and left so that texel centres meet pixel centres; the
// interface's own quads sit on whole pixels, which filters every pixel between four texels
// (kOneToOneHalfTexel).
enum Mode { kOneToOne, kOneToOneGouraud, kOneToOneModulated, kOneToOnePoint, kScaled, kScaledGouraud, kOneToOneHalfTexel };

// Builds the device, texture, buffers and render state once, so the timed loop only issues draws.
// The destructor releases the raw interface pointers.
struct Scene {
    std::unique_ptr<Adapter> adapter;
    Device* device = nullptr;
    Texture* texture = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    uint32_t quads = 0;

    explicit Scene(Mode mode)
    {
        adapter = std::make_unique<Adapter>(std::make_shared<NullBackend>());
        PresentParams pp;
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        pp.backBufferFormat = Format::X8R8G8B8;
        adapter->CreateDevice(DeviceType::Hal, kCreateMultithreaded, pp, &device);
        // A 64 x 64 A4R4G4B4 picture with varied alpha, like the interface atlas.
        device->CreateTexture(64, 64, 1, 0, Format::A4R4G4B4, Pool::Managed, &texture);
        LockedRect lr;
        texture->LockRect(0, &lr, nullptr, 0);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                // A4R4G4B4 texel: alpha from (x + y) & 15, red from x & 15, green from y & 15,
                // blue fixed at 7. For example, x = 3, y = 5 gives 0x8357.
                uint16_t v = static_cast<uint16_t>((((x + y) & 15) << 12) | ((x & 15) << 8) | ((y & 15) << 4) | 7);
                // Rows are addressed through the locked pitch, 2 bytes per texel, because a row
                // may span more than 128 bytes.
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 2, &v, 2);
            }
        texture->UnlockRect(0);

        const bool scaled = mode == kScaled || mode == kScaledGouraud;
        const float side = scaled ? 80.0f : 64.0f;
        // Only kOneToOnePoint and kOneToOneHalfTexel keep quads on whole pixels; every other mode
        // shifts them by half a pixel.
        const float offset = (mode == kOneToOnePoint || mode == kOneToOneHalfTexel) ? 0.0f : -0.5f;
        std::vector<Vertex> verts;
        for (uint32_t layer = 0; layer < kLayers; ++layer)
            for (float y = 0; y < kHeight; y += side)
                for (float x = 0; x < kWidth; x += side) {
                    // The modulated mode tints all four corners with alpha 0xE0. The Gouraud modes
                    // give the other three corners different colours while the first corner keeps
                    // c.
                    uint32_t c = mode == kOneToOneModulated ? 0xE0C0A080u : 0xFFFFFFFFu;
                    uint32_t c1 = c, c2 = c, c3 = c;
                    if (mode == kOneToOneGouraud || mode == kScaledGouraud) {
                        c1 = 0xFF8080FFu;
                        c2 = 0xC0FF8080u;
                        c3 = 0x80FFFFFFu;
                    }
                    float x0 = x + offset, y0 = y + offset, x1 = x0 + side, y1 = y0 + side;
                    // Corners go top-left, bottom-left, top-right, bottom-right, with u and v at 0
                    // or 1, so the 64 x 64 texture spans each quad once.
                    verts.push_back({x0, y0, 0, 1, c, 0, 0, 0});
                    verts.push_back({x0, y1, 0, 1, c1, 0, 0, 1});
                    verts.push_back({x1, y0, 0, 1, c2, 0, 1, 0});
                    verts.push_back({x1, y1, 0, 1, c3, 0, 1, 1});
                    ++quads;
                }
        // For example, 390 quads x 4 vertices x 32 bytes = 49,920 bytes.
        uint32_t bytes = static_cast<uint32_t>(verts.size() * sizeof(Vertex));
        device->CreateVertexBuffer(bytes, kUsageDynamic | kUsageWriteOnly, kFvfScreenVertex, Pool::Default, &vb);
        void* p = nullptr;
        vb->Lock(0, 0, &p, kLockDiscard);
        std::memcpy(p, verts.data(), bytes);
        vb->Unlock();
        // 12 bytes per quad: six 16-bit indices.
        device->CreateIndexBuffer(quads * 12, kUsageWriteOnly, Format::Index16, Pool::Default, &ib);
        ib->Lock(0, 0, &p, 0);
        auto* idx = static_cast<uint16_t*>(p);
        for (uint32_t q = 0; q < quads; ++q) {
            const uint16_t b = static_cast<uint16_t>(q * 4);
            // Two triangles per quad share the b+1 and b+2 edge. Winding is irrelevant because
            // culling is off.
            const uint16_t six[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                     static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3)};
            std::memcpy(idx + q * 6, six, sizeof six);
        }
        ib->Unlock();

        device->SetRenderState(RenderState::CullMode, kCullNone);
        device->SetRenderState(RenderState::ZEnable, 0);
        // Classic source-alpha blending with depth off, so every covered pixel is read, blended
        // and written.
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        uint32_t filter = mode == kOneToOnePoint ? kFilterPoint : kFilterLinear;
        device->SetSamplerState(0, SamplerState::MagFilter, filter);
        device->SetSamplerState(0, SamplerState::MinFilter, filter);
        // Colour and alpha are both the texture sample modulated by the vertex diffuse.
        device->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, kArgDiffuse);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, kArgDiffuse);
        device->SetTexture(0, texture);
        device->SetFVF(kFvfScreenVertex);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetIndices(ib);
    }
    ~Scene()
    {
        texture->Release();
        vb->Release();
        ib->Release();
        device->Release();
    }
    void Draw()
    {
        // One draw reaches 5000 quads at most through 16-bit indices, as in the program.
        for (uint32_t first = 0; first < quads; first += 5000) {
            // Each call reads the same index range from 0 and moves BaseVertexIndex by first * 4
            // to reach its chunk's vertices, so indices never exceed 4 x 5000. With at most 390
            // quads here, one call suffices.
            uint32_t n = std::min(5000u, quads - first);
            device->DrawIndexedPrimitive(PrimitiveType::TriangleList, static_cast<int32_t>(first * 4), 0, n * 4, 0, n * 2);
        }
    }
};

void Report(benchmark::State& state, double pixelsPerIteration)
{
    // kIsRate divides by elapsed time. For example, 1.44 M pixels x 100 iterations over 0.5 s
    // reports 288 Mpix/s.
    state.counters["Mpix/s"] =
        benchmark::Counter(pixelsPerIteration * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    // One 800 x 600 frame of 32-bit pixels, 1,920,000 bytes.
    std::vector<uint32_t> src(kWidth * kHeight, 0x12345678u), dst(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        // Without these, the compiler could drop the copy as its result is never read.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Report(state, kWidth * kHeight);
}
BENCHMARK(BM_MemcpyFrame);

void BM_BlendedQuads(benchmark::State& state)
{
    // The scene is built before the loop, so setup stays out of the timing.
    Scene scene(static_cast<Mode>(state.range(0)));
    for (auto _ : state) {
        scene.Draw();
        benchmark::ClobberMemory();
    }
    // Counts 1,440,000 on-screen pixels per iteration whatever the quad size, so scaled and 1:1
    // modes compare on equal work.
    Report(state, static_cast<double>(kWidth) * kHeight * kLayers);
}
BENCHMARK(BM_BlendedQuads)
    ->ArgName("mode")
    ->Arg(kOneToOne)
    ->Arg(kOneToOneGouraud)
    ->Arg(kOneToOneModulated)
    ->Arg(kOneToOnePoint)
    ->Arg(kScaled)
    ->Arg(kScaledGouraud)
    ->Arg(kOneToOneHalfTexel)
    ->Unit(benchmark::kMillisecond);

} // namespace

#pragma once
// The software graphics device: the device calls the program draws with, on our own rasteriser.
// Every call takes the device's own lock, so the interface thread and the modal render thread can
// use it in turn.
#include "platform/Math3d.h"
#include "platform/Thread.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resources.h"

#include <array>
#include <memory>
#include <vector>

namespace plat::gfx {

class CallRecorder;
class Rasterizer;
struct RasterState;
class VertexFetch;

// One draw as the four draw calls hand it on: the vertex bytes, the optional indices and the
// call's own numbers, which the recorder reports.
struct DrawCall {
    struct Stream {
        const uint8_t* data;
        size_t size;
        uint32_t stride;
    };
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    Stream stream{};
    const uint8_t* indices = nullptr; // with `indexed`: indexBytes bytes of 16- or 32-bit indices
    size_t indexBytes = 0;
    bool index32 = false;
    int32_t baseVertex = 0;
    bool indexed = false;
    bool userPointer = false;
    uint32_t minIndex = 0, numVertices = 0, startIndex = 0;
};

constexpr uint32_t kMaxStages = 8;
constexpr uint32_t kMaxSamplers = 8;

// Everything a draw depends on; reset to the defaults on creation and after Reset.
struct DeviceStates {
    std::array<uint32_t, static_cast<size_t>(RenderState::Count)> render{};
    std::array<std::array<uint32_t, static_cast<size_t>(SamplerState::Count)>, kMaxSamplers> sampler{};
    std::array<std::array<uint32_t, static_cast<size_t>(TextureStageState::Count)>, kMaxStages> stage{};
    std::array<Mat4, static_cast<size_t>(TransformType::Count)> transform{};
    Viewport viewport{};
    uint32_t fvf = 0;

    uint32_t Get(RenderState s) const { return render[static_cast<size_t>(s)]; }
    uint32_t Get(uint32_t sampler, SamplerState s) const { return this->sampler[sampler][static_cast<size_t>(s)]; }
    uint32_t Get(uint32_t st, TextureStageState s) const { return stage[st][static_cast<size_t>(s)]; }
};

class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    uint32_t AddRef();
    uint32_t Release();

    // Ok, DeviceLost or DeviceNotReset.
    Result TestCooperativeLevel();
    // Refused while the device is lost (not yet ready for a reset), while the program still holds
    // a default-pool resource, or when the backend refuses the parameters; a refused reset leaves
    // the device answering DeviceNotReset. On success every state is back at its default and the
    // back buffer is new.
    Result Reset(PresentParams& params);
    Result Present(const Rect* src, const Rect* dst);
    Result BeginScene();
    Result EndScene();
    const PresentParams& GetPresentParams() const { return m_params; }

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         Texture** out);
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out);
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out);
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out);

    // The Get calls hand out a reference the caller releases.
    Result GetBackBuffer(Surface** out);
    Result GetRenderTarget(uint32_t index, Surface** out);
    // Target 0 only; the viewport becomes the whole target.
    Result SetRenderTarget(uint32_t index, Surface* surface);
    Result GetDepthStencilSurface(Surface** out);
    Result SetDepthStencilSurface(Surface* surface);

    Result SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state);
    Result SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value);
    uint32_t GetSamplerState(uint32_t sampler, SamplerState state);
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, TextureStageState state);
    Result SetTexture(uint32_t stage, Texture* texture);
    // Without a reference: the texture stays bound as long as the caller does not change it.
    Texture* GetTexture(uint32_t stage);
    Result SetTransform(TransformType type, const Mat4* matrix);
    Result GetTransform(TransformType type, Mat4* out);
    Result SetViewport(const Viewport* viewport);
    Result GetViewport(Viewport* out);
    Result SetFVF(uint32_t fvf);
    uint32_t GetFVF();
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    Result SetIndices(IndexBuffer* buffer);

    // Fills the viewport (cut to `rects` when given) of the render target and the depth surface.
    Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);

    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount);
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                  uint32_t primitiveCount, const void* indices, Format indexFormat,
                                  const void* vertices, uint32_t stride);

    // Test aids: a recorder receives every call from now on (null stops recording); the fast
    // rasteriser paths can be switched off to compare them with the general one.
    void SetRecorder(CallRecorder* recorder);
    void SetFastPathsEnabled(bool enabled);
    Backend& GetBackend() { return *m_backend; }
    RecursiveLock& DeviceLock() { return m_lock; }
    const DeviceStates& States() const { return m_states; }
    // Pixels the axis-aligned quad path has drawn since the device was made.
    uint64_t QuadPathPixels();
    // Default-pool resources the program still holds references to (what blocks a reset).
    uint32_t HeldDefaultPoolResources();

    // Made by the adapter.
    static Result Create(std::shared_ptr<Backend> backend, uint32_t createFlags, PresentParams& params,
                         Device** out);

private:
    friend class Resource;
    friend class Surface;
    friend class Texture;
    Device(std::shared_ptr<Backend> backend, const PresentParams& params);
    ~Device();

    static Result ValidateParams(Backend& backend, PresentParams& params);
    void SetDefaultStates();
    void MakeBackBuffer();
    void ClearBindings();
    void Register(Resource* resource);
    void Unregister(Resource* resource);
    template <typename T>
    static void Rebind(T*& slot, T* value);
    Surface* CurrentTarget() const { return m_renderTarget; }

    Result Draw(const DrawCall& call);
    void RecordDraw(const DrawCall& call, const VertexFetch& fetch);
    RasterState DrawRasterState(Surface* target) const;
    void Record(const struct RecordedCall& call);

    RecursiveLock m_lock;
    std::shared_ptr<Backend> m_backend;
    PresentParams m_params;
    uint32_t m_refs = 1;
    uint32_t m_nextId = 1;
    bool m_inScene = false;
    bool m_fastPaths = true;
    std::vector<Resource*> m_resources;

    DeviceStates m_states;
    Surface* m_backBuffer = nullptr;
    Surface* m_renderTarget = nullptr;
    Surface* m_depth = nullptr;
    std::array<Texture*, kMaxStages> m_textures{};
    VertexBuffer* m_stream = nullptr;
    uint32_t m_streamOffset = 0, m_streamStride = 0;
    IndexBuffer* m_indices = nullptr;
    CallRecorder* m_recorder = nullptr;
    std::unique_ptr<Rasterizer> m_raster;
};

// Moves a binding: the new resource is bound before the old one lets go, so rebinding the same
// resource never frees it.
template <typename T>
inline void Device::Rebind(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (value)
        static_cast<Resource*>(value)->Bind();
    T* old = slot;
    slot = value;
    if (old)
        static_cast<Resource*>(old)->Unbind();
}

} // namespace plat::gfx

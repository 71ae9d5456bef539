/*
 * Implements a software graphics device: it checks presentation parameters against the backend,
 * owns a back buffer and optional D16 depth surface, keeps every render, sampler, stage and
 * transform state in m_states, and clears its render target directly in memory. Every public call
 * takes m_lock, and most hand a RecordedCall to an attached recorder, some before their own checks
 * so tests also see refused calls. Resources are tracked in m_resources through Register and
 * Unregister, apart from the bindings the device holds. A failed Reset marks the backend NotReset,
 * and only a successful Reset clears the loss.
 */
#include "platform/gfx/Device.h"

#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Rasterizer.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

namespace {
// Largest width or height accepted for back buffers, textures and depth surfaces.
constexpr uint32_t kMaxSurfaceSize = 8192;

// Turn state enums into array indices for m_states; the public setters and getters range-check
// against each enum's Count first.
size_t Idx(RenderState s) { return static_cast<size_t>(s); }
size_t Idx(SamplerState s) { return static_cast<size_t>(s); }
size_t Idx(TextureStageState s) { return static_cast<size_t>(s); }
} // namespace

// Expects params already checked by ValidateParams, as Create does; the back buffer and default
// states are both built from m_params.
Device::Device(std::shared_ptr<Backend> backend, const PresentParams& params)
    : m_backend(std::move(backend)), m_params(params), m_raster(std::make_unique<Rasterizer>())
{
    MakeBackBuffer();
    SetDefaultStates();
}

Device::~Device() = default;

// Fills in and checks presentation parameters, then asks the backend to take them. A windowed
// device takes any zero size or Unknown format from the desktop: a windowed 0x0 request on a
// 1920x1080 desktop becomes 1920x1080. A full-screen device must match a listed mode, where
// ListModes always offers 800x600 and a refresh rate of 0 matches any. ApplyPresentParams comes
// last, so it is reached only once every other check has passed.
Result Device::ValidateParams(Backend& backend, PresentParams& params)
{
    DisplayMode desktop = backend.GetDesktopMode();
    if (params.windowed) {
        if (params.backBufferWidth == 0)
            params.backBufferWidth = desktop.width;
        if (params.backBufferHeight == 0)
            params.backBufferHeight = desktop.height;
        if (params.backBufferFormat == Format::Unknown)
            params.backBufferFormat = desktop.format;
    }
    // Sizes are checked after the windowed defaults, so a full-screen request with zero width
    // fails here rather than in the mode search.
    if (!IsDisplayFormat(params.backBufferFormat) || params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
        params.backBufferWidth > kMaxSurfaceSize || params.backBufferHeight > kMaxSurfaceSize ||
        params.backBufferCount > 1)
        return Result::InvalidCall;
    if (params.enableAutoDepthStencil && params.autoDepthStencilFormat != Format::D16)
        return Result::InvalidCall;
    if (!params.windowed) {
        bool found = false;
        for (const DisplayMode& m : backend.ListModes(params.backBufferFormat))
            found = found || (m.width == params.backBufferWidth && m.height == params.backBufferHeight &&
                              (params.refreshRate == 0 || params.refreshRate == m.refreshRate));
        if (!found)
            return Result::NotAvailable;
    }
    if (!backend.ApplyPresentParams(params))
        return Result::NotAvailable;
    return Result::Ok;
}

// The fault hook runs before any validation, so a test can fail creation even with parameters the
// display would accept. Validation works on a copy, and the caller's params are rewritten only on
// success; on any later failure *out stays null.
Result Device::Create(std::shared_ptr<Backend> backend, uint32_t createFlags, PresentParams& params, Device** out)
{
    if (!out || !backend)
        return Result::InvalidCall;
    *out = nullptr;
    const FaultHooks& hooks = backend->Hooks();
    if (hooks.failCreateDevice && hooks.failCreateDevice(params, createFlags))
        return Result::NotAvailable;
    PresentParams checked = params;
    Result r = ValidateParams(*backend, checked);
    if (Failed(r))
        return r;
    params = checked;
    *out = new Device(std::move(backend), checked);
    return Result::Ok;
}

uint32_t Device::AddRef()
{
    LockGuard guard(m_lock);
    return ++m_refs;
}

// A call on a count already at zero returns 0 and does nothing, so an extra Release cannot delete
// twice. The last release drops every binding under the lock, then deletes outside that scope, so
// the guard never unlocks a lock that the deletion has destroyed.
uint32_t Device::Release()
{
    {
        LockGuard guard(m_lock);
        if (m_refs == 0)
            return 0;
        if (--m_refs > 0)
            return m_refs;
        // Resources the program still held would hold the device; only bound ones remain.
        ClearBindings();
    }
    delete this;
    return 0;
}

void Device::Register(Resource* resource) { m_resources.push_back(resource); }

// Swaps the entry with the last one and pops it, so m_resources keeps no order; a pointer not in
// the list is ignored.
void Device::Unregister(Resource* resource)
{
    auto it = std::find(m_resources.begin(), m_resources.end(), resource);
    if (it != m_resources.end()) {
        *it = m_resources.back();
        m_resources.pop_back();
    }
}

// Unbinds everything the device holds, its own back buffer included; Reset calls it before
// MakeBackBuffer builds new surfaces, and Release before deletion.
void Device::ClearBindings()
{
    Rebind<Surface>(m_renderTarget, nullptr);
    Rebind<Surface>(m_depth, nullptr);
    for (Texture*& t : m_textures)
        Rebind<Texture>(t, nullptr);
    Rebind<VertexBuffer>(m_stream, nullptr);
    Rebind<IndexBuffer>(m_indices, nullptr);
    Rebind<Surface>(m_backBuffer, nullptr);
}

void Device::MakeBackBuffer()
{
    // The device holds its back buffer and automatic depth surface by binding only, so they
    // neither count as the program's references nor keep the device alive.
    auto adopt = [this](Surface* s) {
        // With a zero program count these surfaces are never counted by HeldDefaultPoolResources,
        // so they cannot make Reset refuse.
        s->m_refs = 0;
        --m_refs;
        return s;
    };
    Surface* back = adopt(new Surface(this, m_params.backBufferWidth, m_params.backBufferHeight, m_params.backBufferFormat,
                                      Pool::Default, kUsageRenderTarget, nullptr));
    // The back buffer is also the first render target; SetRenderTarget may later rebind
    // m_renderTarget while m_backBuffer stays.
    Rebind<Surface>(m_backBuffer, back);
    Rebind<Surface>(m_renderTarget, back);
    // Without an automatic depth surface, m_depth is not set here, so after a Reset it stays null
    // and depth clears are refused until one is set.
    if (m_params.enableAutoDepthStencil) {
        Surface* depth = adopt(new Surface(this, m_params.backBufferWidth, m_params.backBufferHeight, Format::D16,
                                           Pool::Default, kUsageDepthStencil, nullptr));
        Rebind<Surface>(m_depth, depth);
    }
}

// Restores the states a new or reset device starts with: Z test only when an automatic depth
// surface exists, solid Gouraud fill, blending of one and zero, counter-clockwise culling,
// lighting on and a white texture factor.
void Device::SetDefaultStates()
{
    DeviceStates& s = m_states;
    s.render.fill(0);
    s.render[Idx(RenderState::ZEnable)] = m_params.enableAutoDepthStencil ? kZTrue : kZFalse;
    s.render[Idx(RenderState::FillMode)] = kFillSolid;
    s.render[Idx(RenderState::ShadeMode)] = kShadeGouraud;
    s.render[Idx(RenderState::ZWriteEnable)] = 1;
    s.render[Idx(RenderState::SrcBlend)] = kBlendOne;
    s.render[Idx(RenderState::DestBlend)] = kBlendZero;
    s.render[Idx(RenderState::CullMode)] = kCullCcw;
    s.render[Idx(RenderState::ZFunc)] = kCmpLessEqual;
    s.render[Idx(RenderState::AlphaFunc)] = kCmpAlways;
    s.render[Idx(RenderState::Lighting)] = 1;
    s.render[Idx(RenderState::TextureFactor)] = 0xFFFFFFFFu;
    // Every sampler wraps and point-samples, with no mip filter.
    for (auto& smp : s.sampler) {
        smp[Idx(SamplerState::AddressU)] = kAddressWrap;
        smp[Idx(SamplerState::AddressV)] = kAddressWrap;
        smp[Idx(SamplerState::MagFilter)] = kFilterPoint;
        smp[Idx(SamplerState::MinFilter)] = kFilterPoint;
        smp[Idx(SamplerState::MipFilter)] = kFilterNone;
    }
    // Stage 0 modulates the texture with the current colour and takes alpha from the texture;
    // every later stage is disabled.
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        auto& st = s.stage[i];
        st[Idx(TextureStageState::ColorOp)] = i == 0 ? kOpModulate : kOpDisable;
        st[Idx(TextureStageState::ColorArg1)] = kArgTexture;
        st[Idx(TextureStageState::ColorArg2)] = kArgCurrent;
        st[Idx(TextureStageState::AlphaOp)] = i == 0 ? kOpSelectArg1 : kOpDisable;
        st[Idx(TextureStageState::AlphaArg1)] = kArgTexture;
        st[Idx(TextureStageState::AlphaArg2)] = kArgCurrent;
    }
    for (Mat4& m : s.transform)
        MatrixIdentity(&m);
    // The viewport covers the whole back buffer with a depth range of 0 to 1.
    s.viewport = {0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    s.fvf = 0;
    // Stream offset and stride go back to zero; the bound buffer itself is let go separately by
    // ClearBindings.
    m_streamOffset = m_streamStride = 0;
}

// A no-op without a recorder; every caller already holds m_lock.
void Device::Record(const RecordedCall& call)
{
    if (m_recorder)
        m_recorder->calls.push_back(call);
}

// The recorder is not owned; it must be detached with null before it is destroyed, since Record
// keeps writing to it.
void Device::SetRecorder(CallRecorder* recorder)
{
    LockGuard guard(m_lock);
    m_recorder = recorder;
}

// Keeps the device's flag and the rasterizer's setting in step.
void Device::SetFastPathsEnabled(bool enabled)
{
    LockGuard guard(m_lock);
    m_fastPaths = enabled;
    m_raster->SetFastPaths(enabled);
}

uint64_t Device::QuadPathPixels()
{
    LockGuard guard(m_lock);
    return m_raster->QuadPixels();
}

// Counts Default-pool resources the program still references; surfaces held only by the device,
// such as the adopted back buffer with a count of zero, are not counted.
uint32_t Device::HeldDefaultPoolResources()
{
    LockGuard guard(m_lock);
    uint32_t n = 0;
    for (Resource* r : m_resources)
        if (r->m_pool == Pool::Default && r->m_refs > 0)
            ++n;
    return n;
}

// Reports the backend's loss state as it is: Ok, DeviceLost or DeviceNotReset.
Result Device::TestCooperativeLevel()
{
    LockGuard guard(m_lock);
    return m_backend->CooperativeLevel();
}

// Recorded before any check, so refused resets also appear. While the device is lost the reset is
// refused and the loss state is left as it was; after that, every failure below sets NotReset
// again.
Result Device::Reset(PresentParams& params)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::Reset};
    Record(call);
    if (m_backend->CooperativeLevel() == Result::DeviceLost)
        return Result::DeviceLost;
    // A failed reset leaves the device waiting for another one; the
    // display code's fallbacks rely on that.
    if (HeldDefaultPoolResources() > 0) {
        m_backend->SimulateDeviceNotReset();
        return Result::InvalidCall;
    }
    const FaultHooks& hooks = m_backend->Hooks();
    if (hooks.failReset && hooks.failReset(params)) {
        m_backend->SimulateDeviceNotReset();
        return Result::NotAvailable;
    }
    // As in Create, validation works on a copy and the caller's params are updated only on
    // success.
    PresentParams checked = params;
    Result r = ValidateParams(*m_backend, checked);
    if (Failed(r)) {
        m_backend->SimulateDeviceNotReset();
        return r;
    }
    params = checked;
    // Old bindings go first, so the previous back buffer is let go before MakeBackBuffer binds the
    // new one; m_params must be set before MakeBackBuffer and SetDefaultStates, which both read
    // it.
    ClearBindings();
    m_params = checked;
    MakeBackBuffer();
    SetDefaultStates();
    m_inScene = false;
    m_backend->ClearDeviceLoss();
    return Result::Ok;
}

// Both DeviceLost and DeviceNotReset come back as DeviceLost, so callers need TestCooperativeLevel
// to tell them apart. Presenting inside an open scene is refused, and what reaches the backend is
// the back buffer, not the current render target.
Result Device::Present(const Rect* src, const Rect* dst)
{
    LockGuard guard(m_lock);
    Record(RecordedCall{CallKind::Present});
    Result level = m_backend->CooperativeLevel();
    if (level != Result::Ok)
        return Result::DeviceLost;
    if (m_inScene)
        return Result::InvalidCall;
    m_backend->Present(*m_backBuffer, src, dst, m_params.vsync);
    return Result::Ok;
}

// Scenes do not nest: a second BeginScene fails, as does an EndScene with no open scene; a
// successful Reset also closes an open scene.
Result Device::BeginScene()
{
    LockGuard guard(m_lock);
    Record(RecordedCall{CallKind::BeginScene});
    if (m_inScene)
        return Result::InvalidCall;
    m_inScene = true;
    return Result::Ok;
}

Result Device::EndScene()
{
    LockGuard guard(m_lock);
    Record(RecordedCall{CallKind::EndScene});
    if (!m_inScene)
        return Result::InvalidCall;
    m_inScene = false;
    return Result::Ok;
}

// Render-target textures must be Default-pool with a render-target format and always get one
// level. A levels value of 0, or more than the full chain, means the full chain: for 256x64 the
// loop halves both sides, clamping at 1, until 1x1, giving 9 levels.
Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             Texture** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize || !IsTextureFormat(format))
        return Result::InvalidCall;
    if ((usage & kUsageRenderTarget) && (pool != Pool::Default || !IsRenderTargetFormat(format)))
        return Result::InvalidCall;
    uint32_t full = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    if (levels == 0 || levels > full)
        levels = full;
    if (usage & kUsageRenderTarget)
        levels = 1;
    *out = new Texture(this, width, height, levels, format, pool, usage);
    return Result::Ok;
}

// Lengths run from 1 byte to 256 MiB (256 << 20); usage and fvf are stored without checks.
Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    if (length == 0 || length > (256u << 20))
        return Result::InvalidCall;
    *out = new VertexBuffer(this, length, usage, fvf, pool);
    return Result::Ok;
}

// Only 16- and 32-bit index formats are accepted, within the same length limit as vertex buffers.
Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    if (length == 0 || length > (256u << 20) || (format != Format::Index16 && format != Format::Index32))
        return Result::InvalidCall;
    *out = new IndexBuffer(this, length, usage, format, pool);
    return Result::Ok;
}

// Depth surfaces are D16 and always in the Default pool, so one the program still holds makes
// Reset refuse.
Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    if (format != Format::D16 || width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
        return Result::InvalidCall;
    *out = new Surface(this, width, height, format, Pool::Default, kUsageDepthStencil, nullptr);
    return Result::Ok;
}

// Adds a reference the caller must Release; m_backBuffer is set by construction and by every
// successful Reset.
Result Device::GetBackBuffer(Surface** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    m_backBuffer->AddRef();
    *out = m_backBuffer;
    return Result::Ok;
}

// Only index 0 exists, and *out is written even when no target is bound, so it is null on
// NotAvailable.
Result Device::GetRenderTarget(uint32_t index, Surface** out)
{
    LockGuard guard(m_lock);
    if (!out || index != 0)
        return Result::InvalidCall;
    *out = m_renderTarget;
    if (!m_renderTarget)
        return Result::NotAvailable;
    m_renderTarget->AddRef();
    return Result::Ok;
}

Result Device::SetRenderTarget(uint32_t index, Surface* surface)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::SetRenderTarget};
    call.a = surface ? surface->Id() : 0;
    Record(call);
    if (index != 0 || !surface || !(surface->GetUsage() & kUsageRenderTarget))
        return Result::InvalidCall;
    Rebind<Surface>(m_renderTarget, surface);
    m_states.viewport = {0, 0, surface->Width(), surface->Height(), 0.0f, 1.0f};
    return Result::Ok;
}

// As with GetRenderTarget, *out is null when NotAvailable is returned.
Result Device::GetDepthStencilSurface(Surface** out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = m_depth;
    if (!m_depth)
        return Result::NotAvailable;
    m_depth->AddRef();
    return Result::Ok;
}

// Recorded with id 0 for null; a null surface is allowed and unbinds depth, while a non-D16
// surface is refused after it has been recorded.
Result Device::SetDepthStencilSurface(Surface* surface)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::SetDepthStencil};
    call.a = surface ? surface->Id() : 0;
    Record(call);
    if (surface && surface->GetFormat() != Format::D16)
        return Result::InvalidCall;
    Rebind<Surface>(m_depth, surface);
    return Result::Ok;
}

// Out-of-range states are refused before recording, unlike the binding setters, so the recorder
// never sees them.
Result Device::SetRenderState(RenderState state, uint32_t value)
{
    LockGuard guard(m_lock);
    if (static_cast<uint32_t>(state) >= static_cast<uint32_t>(RenderState::Count))
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetRenderState};
    call.a = static_cast<uint32_t>(state);
    call.b = value;
    Record(call);
    m_states.render[Idx(state)] = value;
    return Result::Ok;
}

// An out-of-range state reads as 0 rather than failing; the sampler and stage getters do the same.
uint32_t Device::GetRenderState(RenderState state)
{
    LockGuard guard(m_lock);
    return static_cast<uint32_t>(state) < static_cast<uint32_t>(RenderState::Count) ? m_states.render[Idx(state)] : 0;
}

Result Device::SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value)
{
    LockGuard guard(m_lock);
    if (sampler >= kMaxSamplers || static_cast<uint32_t>(state) >= static_cast<uint32_t>(SamplerState::Count))
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetSamplerState};
    call.a = sampler;
    call.b = static_cast<uint32_t>(state);
    call.c = value;
    Record(call);
    m_states.sampler[sampler][Idx(state)] = value;
    return Result::Ok;
}

uint32_t Device::GetSamplerState(uint32_t sampler, SamplerState state)
{
    LockGuard guard(m_lock);
    if (sampler >= kMaxSamplers || static_cast<uint32_t>(state) >= static_cast<uint32_t>(SamplerState::Count))
        return 0;
    return m_states.sampler[sampler][Idx(state)];
}

Result Device::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    LockGuard guard(m_lock);
    if (stage >= kMaxStages || static_cast<uint32_t>(state) >= static_cast<uint32_t>(TextureStageState::Count))
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetTextureStageState};
    call.a = stage;
    call.b = static_cast<uint32_t>(state);
    call.c = value;
    Record(call);
    m_states.stage[stage][Idx(state)] = value;
    return Result::Ok;
}

uint32_t Device::GetTextureStageState(uint32_t stage, TextureStageState state)
{
    LockGuard guard(m_lock);
    if (stage >= kMaxStages || static_cast<uint32_t>(state) >= static_cast<uint32_t>(TextureStageState::Count))
        return 0;
    return m_states.stage[stage][Idx(state)];
}

// The stage is checked before recording; a null texture unbinds the stage and records id 0.
Result Device::SetTexture(uint32_t stage, Texture* texture)
{
    LockGuard guard(m_lock);
    if (stage >= kMaxStages)
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetTexture};
    call.a = stage;
    call.b = texture ? texture->Id() : 0;
    Record(call);
    Rebind<Texture>(m_textures[stage], texture);
    return Result::Ok;
}

// Returns the bound texture without adding a reference, unlike GetBackBuffer and GetRenderTarget.
Texture* Device::GetTexture(uint32_t stage)
{
    LockGuard guard(m_lock);
    return stage < kMaxStages ? m_textures[stage] : nullptr;
}

// The recording holds all 16 matrix elements in memory order, so tests can compare transforms
// exactly.
Result Device::SetTransform(TransformType type, const Mat4* matrix)
{
    LockGuard guard(m_lock);
    if (!matrix || static_cast<uint32_t>(type) >= static_cast<uint32_t>(TransformType::Count))
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetTransform};
    call.a = static_cast<uint32_t>(type);
    call.floats.assign(&matrix->m[0][0], &matrix->m[0][0] + 16);
    Record(call);
    m_states.transform[static_cast<size_t>(type)] = *matrix;
    return Result::Ok;
}

Result Device::GetTransform(TransformType type, Mat4* out)
{
    LockGuard guard(m_lock);
    if (!out || static_cast<uint32_t>(type) >= static_cast<uint32_t>(TransformType::Count))
        return Result::InvalidCall;
    *out = m_states.transform[static_cast<size_t>(type)];
    return Result::Ok;
}

// Recorded before the bounds check, with the integer fields turned into floats; with no render
// target bound, the viewport is stored unchecked.
Result Device::SetViewport(const Viewport* viewport)
{
    LockGuard guard(m_lock);
    if (!viewport)
        return Result::InvalidCall;
    RecordedCall call{CallKind::SetViewport};
    call.floats = {static_cast<float>(viewport->x), static_cast<float>(viewport->y), static_cast<float>(viewport->width),
                   static_cast<float>(viewport->height), viewport->minZ, viewport->maxZ};
    Record(call);
    // A viewport must lie inside the render target.
    Surface* t = m_renderTarget;
    // The sums are taken in 64 bits, so a large x or y plus the size cannot wrap around to a small
    // value and pass.
    if (t && (static_cast<uint64_t>(viewport->x) + viewport->width > t->Width() ||
              static_cast<uint64_t>(viewport->y) + viewport->height > t->Height()))
        return Result::InvalidCall;
    m_states.viewport = *viewport;
    return Result::Ok;
}

Result Device::GetViewport(Viewport* out)
{
    LockGuard guard(m_lock);
    if (!out)
        return Result::InvalidCall;
    *out = m_states.viewport;
    return Result::Ok;
}

// The value is stored and recorded as given, with no check.
Result Device::SetFVF(uint32_t fvf)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::SetFvf};
    call.a = fvf;
    Record(call);
    m_states.fvf = fvf;
    return Result::Ok;
}

uint32_t Device::GetFVF()
{
    LockGuard guard(m_lock);
    return m_states.fvf;
}

// Recorded before the stream check; only stream 0 exists, and its offset and stride are kept next
// to the binding.
Result Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::SetStreamSource};
    call.a = stream;
    call.b = buffer ? buffer->Id() : 0;
    call.c = offset;
    call.d = stride;
    Record(call);
    if (stream != 0)
        return Result::InvalidCall;
    Rebind<VertexBuffer>(m_stream, buffer);
    m_streamOffset = offset;
    m_streamStride = stride;
    return Result::Ok;
}

// A null buffer unbinds and records id 0.
Result Device::SetIndices(IndexBuffer* buffer)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::SetIndices};
    call.a = buffer ? buffer->Id() : 0;
    Record(call);
    Rebind<IndexBuffer>(m_indices, buffer);
    return Result::Ok;
}

// Clears colour and depth inside the viewport cut to the target's size, or inside each given
// rectangle cut to that area; a rectCount of 0 or null rects means the whole area.
Result Device::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t /*stencil*/)
{
    LockGuard guard(m_lock);
    RecordedCall call{CallKind::Clear};
    call.a = flags;
    call.b = color;
    call.floats = {z};
    Record(call);
    // Without a depth surface a depth clear is refused, but the colour is still cleared: the
    // program clears both after it has given up its depth buffer and expects a clean frame.
    Result result = Result::Ok;
    if ((flags & kClearZBuffer) && !m_depth) {
        flags &= ~kClearZBuffer;
        result = Result::InvalidCall;
    }
    Surface* target = m_renderTarget;
    if (!target)
        return Result::InvalidCall;
    const Viewport& vp = m_states.viewport;
    // Example: a viewport at x 10 with width 100 on a 64-pixel-wide target gives a view from left
    // 10 to right 64.
    Rect view{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.x + vp.width),
              static_cast<int32_t>(vp.y + vp.height)};
    view.right = std::min<int32_t>(view.right, static_cast<int32_t>(target->Width()));
    view.bottom = std::min<int32_t>(view.bottom, static_cast<int32_t>(target->Height()));
    std::vector<Rect> areas;
    if (rectCount == 0 || !rects) {
        areas.push_back(view);
    } else {
        // Each rectangle is intersected with the view; any left empty is skipped by the loop below
        // rather than removed here.
        for (uint32_t i = 0; i < rectCount; ++i)
            areas.push_back({std::max(rects[i].left, view.left), std::max(rects[i].top, view.top),
                             std::min(rects[i].right, view.right), std::min(rects[i].bottom, view.bottom)});
    }
    uint8_t pixel[4];
    // The colour is converted once into the target's pixel layout and copied from there.
    ArgbToPixel(target->GetFormat(), color, pixel, false);
    const uint32_t bpp = BytesPerPixel(target->GetFormat());
    // z is clamped to 0..1 and scaled to 16 bits with rounding: 0.5 gives 32768, 1.0 gives 65535,
    // and 2.0 is clamped to 1.0 first.
    float zc = std::clamp(z, 0.0f, 1.0f);
    uint16_t depth = static_cast<uint16_t>(static_cast<int32_t>(zc * 65535.0f + 0.5f));
    for (const Rect& r : areas) {
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        if (flags & kClearTarget) {
            target->Touch(r);
            // The first row pixel by pixel, the others copied from it.
            const size_t left = static_cast<size_t>(r.left) * bpp, bytes = static_cast<size_t>(r.right - r.left) * bpp;
            uint8_t* first = target->Bits() + static_cast<size_t>(r.top) * target->Pitch() + left;
            for (size_t x = 0; x < bytes; x += bpp)
                std::memcpy(first + x, pixel, bpp);
            for (int32_t y = r.top + 1; y < r.bottom; ++y)
                std::memcpy(target->Bits() + static_cast<size_t>(y) * target->Pitch() + left, first, bytes);
        }
        if (flags & kClearZBuffer) {
            // The depth surface can be smaller than the target, so rows and columns are also cut
            // to its size; if it is narrower than r.left, the fill range is empty.
            int32_t right = std::min<int32_t>(r.right, static_cast<int32_t>(m_depth->Width()));
            int32_t bottom = std::min<int32_t>(r.bottom, static_cast<int32_t>(m_depth->Height()));
            for (int32_t y = r.top; y < bottom; ++y) {
                uint16_t* row = reinterpret_cast<uint16_t*>(m_depth->Bits() + static_cast<size_t>(y) * m_depth->Pitch());
                std::fill(row + r.left, row + std::max(right, r.left), depth);
            }
        }
    }
    // InvalidCall when a depth clear was dropped for lack of a depth surface, even though the
    // colour was cleared.
    return result;
}

} // namespace plat::gfx

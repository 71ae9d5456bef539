// The device's contract with the display code: adapter queries, creation and reset rules, device
// loss, resource lifetimes, call recording and use from two threads.
#include "GfxTestUtil.h"

#include "platform/gfx/CallRecorder.h"

#include <random>
#include <thread>

using namespace gfxtest;

// Each of the two back-buffer formats must list only modes of its own format, and the list must
// include 800x600. On the Hal device type, the checks must accept D16 depth and R5G6B5
// render-target textures and must refuse A4R4G4B4 render targets.
TEST(Adapter, ListsModesOfBothFormatsAndAnswersTheDisplayChecks)
{
    auto backend = std::make_shared<NullBackend>();
    Adapter adapter(backend);
    for (Format f : {Format::R5G6B5, Format::X8R8G8B8}) {
        bool has800 = false;
        // GetModeCount is read again on every pass, so EnumMode must answer Ok for every index
        // from 0 to count-1.
        for (uint32_t i = 0; i < adapter.GetModeCount(f); ++i) {
            DisplayMode m;
            ASSERT_EQ(adapter.EnumMode(f, i, &m), Result::Ok);
            EXPECT_EQ(m.format, f);
            // Once an 800x600 mode is seen, has800 stays true, so the position of that mode in the
            // list does not matter.
            has800 = has800 || (m.width == 800 && m.height == 600);
        }
        EXPECT_TRUE(has800);
        EXPECT_EQ(adapter.CheckDeviceType(DeviceType::Hal, f, f, true), Result::Ok);
        EXPECT_EQ(adapter.CheckDeviceFormat(DeviceType::Hal, f, kUsageDepthStencil, ResourceType::Surface, Format::D16), Result::Ok);
        EXPECT_EQ(adapter.CheckDepthStencilMatch(DeviceType::Hal, f, f, Format::D16), Result::Ok);
        EXPECT_EQ(adapter.CheckDeviceFormat(DeviceType::Hal, f, kUsageRenderTarget, ResourceType::Texture, Format::R5G6B5), Result::Ok);
        EXPECT_EQ(adapter.CheckDeviceFormat(DeviceType::Hal, f, kUsageRenderTarget, ResourceType::Texture, Format::A4R4G4B4),
                  Result::NotAvailable);
    }
    // An index past the end of the list, together with a null output pointer, must be refused with
    // InvalidCall and nothing may be written.
    EXPECT_EQ(adapter.EnumMode(Format::R5G6B5, 99, nullptr), Result::InvalidCall);

    // A display without 800x600 still offers it, after its own modes.
    backend->SetModes({{1920, 1080, 60, Format::X8R8G8B8}});
    // The backend's single 1920x1080 mode plus the appended 800x600 gives a count of 2, and the
    // appended mode sits at index 1.
    ASSERT_EQ(adapter.GetModeCount(Format::X8R8G8B8), 2u);
    DisplayMode added;
    ASSERT_EQ(adapter.EnumMode(Format::X8R8G8B8, 1, &added), Result::Ok);
    EXPECT_EQ(added.width, 800u);
    EXPECT_EQ(added.height, 600u);
    // No backend mode is left in R5G6B5, so that list holds only the appended 800x600 and its
    // count is 1.
    EXPECT_EQ(adapter.GetModeCount(Format::R5G6B5), 1u);
    DisplayMode desktop;
    // After the mode list is replaced, the desktop mode must report X8R8G8B8.
    ASSERT_EQ(adapter.GetDisplayMode(&desktop), Result::Ok);
    EXPECT_EQ(desktop.format, Format::X8R8G8B8);

    // A test can make chosen checks fail.
    backend->Hooks().failFormatCheck = [](Format, uint32_t usage, ResourceType, Format format) {
        // The hook returns true to fail a check. Here it fails only checks that have render-target
        // usage and an R5G6B5 resource format, whatever the display format or resource type.
        return (usage & kUsageRenderTarget) && format == Format::R5G6B5;
    };
    // This is the same query that passed inside the loop above, and it now fails through the hook.
    EXPECT_EQ(adapter.CheckDeviceFormat(DeviceType::Hal, Format::X8R8G8B8, kUsageRenderTarget, ResourceType::Texture,
                                        Format::R5G6B5),
              Result::NotAvailable);
    // An X8R8G8B8 render target does not match the hook, so the check gets its normal answer, Ok.
    EXPECT_EQ(adapter.CheckDeviceFormat(DeviceType::Hal, Format::X8R8G8B8, kUsageRenderTarget, ResourceType::Texture,
                                        Format::X8R8G8B8),
              Result::Ok);
}

// CreateDevice must refuse a full-screen size that is not in the mode list and must leave the out
// pointer null. Hooks can fail a creation by its flags and a reset by its parameters.
TEST(Adapter, CreationFollowsTheModeListAndTheFaultHooks)
{
    auto backend = std::make_shared<NullBackend>();
    Adapter adapter(backend);
    Device* device = nullptr;
    PresentParams full;
    full.windowed = false;
    full.backBufferWidth = 1000; // not a listed mode
    full.backBufferHeight = 700;
    full.backBufferFormat = Format::R5G6B5;
    // 1000x700 is not in the R5G6B5 list, so creation fails. The test checks only that the result
    // is not Ok, not which error comes back.
    EXPECT_NE(adapter.CreateDevice(DeviceType::Hal, 0x44, full, &device), Result::Ok);
    // A failed creation must not hand back a device, so the pointer keeps the null it was given.
    EXPECT_EQ(device, nullptr);

    // The first (hardware) creation fails by the hook; the second flags succeed.
    backend->Hooks().failCreateDevice = [](const PresentParams&, uint32_t flags) { return flags == 0x44; };
    // 800x600 is a listed mode, so from here on only the hook can refuse a creation.
    full.backBufferWidth = 800;
    full.backBufferHeight = 600;
    // Flags 0x44 match the hook and give NotAvailable. The same parameters with 0x24 do not match,
    // so the second call creates the device.
    EXPECT_EQ(adapter.CreateDevice(DeviceType::Hal, 0x44, full, &device), Result::NotAvailable);
    ASSERT_EQ(adapter.CreateDevice(DeviceType::Hal, 0x24, full, &device), Result::Ok);
    // The backend keeps the parameters the device was created with, so the back-buffer format read
    // from it is the requested R5G6B5.
    EXPECT_EQ(backend->CurrentParams().backBufferFormat, Format::R5G6B5);

    // A windowed mode change to 1024x768 refused by the hook keeps the old back buffer.
    backend->Hooks().failReset = [](const PresentParams& p) { return p.backBufferWidth == 1024; };
    PresentParams windowed;
    windowed.backBufferWidth = 1024;
    windowed.backBufferHeight = 768;
    windowed.backBufferFormat = Format::X8R8G8B8;
    // The hook refuses width 1024. The device keeps its 800-wide parameters, but it stays in
    // DeviceNotReset until a later reset succeeds.
    EXPECT_EQ(device->Reset(windowed), Result::NotAvailable);
    EXPECT_EQ(device->GetPresentParams().backBufferWidth, 800u);
    EXPECT_EQ(device->TestCooperativeLevel(), Result::DeviceNotReset);
    // 640x480 avoids the hook, so this reset succeeds and leaves a 640-wide X8R8G8B8 back buffer.
    windowed.backBufferWidth = 640;
    windowed.backBufferHeight = 480;
    EXPECT_EQ(device->Reset(windowed), Result::Ok);
    Surface* back = nullptr;
    // GetBackBuffer adds a reference, and that reference is released at 176 before the device is
    // released.
    ASSERT_EQ(device->GetBackBuffer(&back), Result::Ok);
    EXPECT_EQ(back->Width(), 640u);
    EXPECT_EQ(back->GetFormat(), Format::X8R8G8B8);
    back->Release();
    // No TestDevice wraps this device, so the test releases its creation reference itself.
    device->Release();
}

// A reset is refused with InvalidCall, and the device is left in DeviceNotReset, while the program
// holds a reference to a Default-pool resource: a dynamic vertex buffer or the back buffer. A
// managed texture does not block the reset.
TEST(Device, ResetIsRefusedWhileADefaultPoolBufferLives)
{
    TestDevice t;
    VertexBuffer* vb = nullptr;
    // 1000 bytes, dynamic and write-only, in the Default pool: this buffer alone is what makes the
    // first reset fail.
    ASSERT_EQ(t.device->CreateVertexBuffer(1000, kUsageDynamic | kUsageWriteOnly, kFvfScreenVertex, Pool::Default, &vb),
              Result::Ok);
    // A Managed-pool texture held through every reset shows that managed resources do not count as
    // held.
    Texture* managed = t.MakeTexture(8, 8, Pattern8());
    PresentParams pp = t.device->GetPresentParams();
    // The reset uses the device's own current parameters, so the refusal can only come from the
    // live vertex buffer.
    EXPECT_EQ(t.device->Reset(pp), Result::InvalidCall);
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::DeviceNotReset);
    // Binding does not count as holding: only the program's references do.
    t.device->SetStreamSource(0, vb, 0, 32);
    // After this Release the buffer is still bound as stream 0, but the held count must fall to 0.
    vb->Release();
    EXPECT_EQ(t.device->HeldDefaultPoolResources(), 0u);
    EXPECT_EQ(t.device->Reset(pp), Result::Ok);
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::Ok);
    // A held back buffer blocks the reset too.
    Surface* back = nullptr;
    // GetBackBuffer adds a reference, so the back buffer counts as a held Default-pool resource
    // until it is released at 200.
    t.device->GetBackBuffer(&back);
    EXPECT_EQ(t.device->Reset(pp), Result::InvalidCall);
    back->Release();
    EXPECT_EQ(t.device->Reset(pp), Result::Ok);
    managed->Release();
}

// A successful reset puts render, sampler and texture-stage states, the bound texture, the FVF,
// the viewport and the transforms back to their defaults. This includes the states that TestDevice
// set up.
TEST(Device, StatesAreBackAtTheirDefaultsAfterReset)
{
    TestDevice t;
    Texture* tex = t.MakeTexture(8, 8, Pattern8());
    // Each call up to SetTransform moves a state away from its default, so every check after the
    // reset can tell that the reset restored it.
    t.device->SetTexture(0, tex);
    t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    t.device->SetRenderState(RenderState::ZFunc, kCmpGreaterEqual);
    t.device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
    t.device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    Viewport vp{1, 2, 3, 4, 0.0f, 1.0f};
    t.device->SetViewport(&vp);
    plat::Mat4 m;
    plat::MatrixTranslation(&m, 1, 2, 3);
    t.device->SetTransform(TransformType::View, &m);
    PresentParams pp = t.device->GetPresentParams();
    ASSERT_EQ(t.device->Reset(pp), Result::Ok);
    EXPECT_EQ(t.device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(t.device->GetRenderState(RenderState::ZFunc), static_cast<uint32_t>(kCmpLessEqual));
    // TestDevice set CullMode to none and Lighting to 0. They read back as CCW and 1, so the reset
    // undoes the fixture's setup as well.
    EXPECT_EQ(t.device->GetRenderState(RenderState::CullMode), static_cast<uint32_t>(kCullCcw));
    EXPECT_EQ(t.device->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(t.device->GetSamplerState(0, SamplerState::AddressU), static_cast<uint32_t>(kAddressWrap));
    EXPECT_EQ(t.device->GetSamplerState(0, SamplerState::MagFilter), static_cast<uint32_t>(kFilterPoint));
    // Stage 0's alpha op is back to select-arg1 instead of TestDevice's modulate, and stage 1's
    // colour op is back to disabled.
    EXPECT_EQ(t.device->GetTextureStageState(0, TextureStageState::AlphaOp), static_cast<uint32_t>(kOpSelectArg1));
    EXPECT_EQ(t.device->GetTextureStageState(1, TextureStageState::ColorOp), static_cast<uint32_t>(kOpDisable));
    // The binding is dropped, but the managed texture itself lives on and is bound again at 240.
    EXPECT_EQ(t.device->GetTexture(0), nullptr);
    EXPECT_EQ(t.device->GetFVF(), 0u);
    Viewport now;
    t.device->GetViewport(&now);
    // The default viewport covers the whole 64x64 back buffer in place of the 1,2,3,4 viewport set
    // before the reset.
    EXPECT_EQ(now.width, 64u);
    EXPECT_EQ(now.height, 64u);
    plat::Mat4 view;
    t.device->GetTransform(TransformType::View, &view);
    // The view matrix is the identity again: the translation entry is 0 rather than 1, and the
    // diagonal entry is 1.
    EXPECT_EQ(view.m[3][0], 0.0f);
    EXPECT_EQ(view.m[0][0], 1.0f);
    // The managed texture survives the reset and still draws.
    t.device->SetTexture(0, tex);
    tex->Release();
    // The reset cleared the FVF, so it must be set again before drawing.
    t.device->SetFVF(kFvfScreenVertex);
    t.device->SetRenderState(RenderState::CullMode, kCullNone); // the default culls the program's quads
    t.DrawQuad(0, 0, 8, 8, 0xFFFFFFFFu);
    // With a white diffuse colour, pixel 1,0 must equal texel 1 of Pattern8 with its alpha byte
    // forced to FF.
    EXPECT_EQ(t.Pixel(1, 0), Pattern8()[1] | 0xFF000000u);
}

// After SimulateDeviceLost, TestCooperativeLevel, Present and Reset all answer DeviceLost. A reset
// works only after the backend moves to the not-reset state.
TEST(Device, LossIsReportedUntilAResetSucceeds)
{
    TestDevice t;
    PresentParams pp = t.device->GetPresentParams();
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::Ok);
    t.backend->SimulateDeviceLost();
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(t.device->Present(nullptr, nullptr), Result::DeviceLost);
    // Unlike the not-reset state, a lost device refuses the reset itself.
    EXPECT_EQ(t.device->Reset(pp), Result::DeviceLost);
    t.backend->SimulateDeviceNotReset();
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::DeviceNotReset);
    ASSERT_EQ(t.device->Reset(pp), Result::Ok);
    EXPECT_EQ(t.device->TestCooperativeLevel(), Result::Ok);
    // Once the reset succeeds, presenting works again without any other step.
    EXPECT_EQ(t.device->Present(nullptr, nullptr), Result::Ok);
}

// SetRenderTarget replaces the viewport with the full size of the new target. That is 512x512 for
// the texture level and 800x600 when the back buffer comes back, and the 320x320 viewport set in
// between is dropped.
TEST(Device, SetRenderTargetSelectsTheWholeTargetAsViewport)
{
    TestDevice t(800, 600);
    Texture* rt = nullptr;
    // One level, 512x512, R5G6B5, as a render target in the Default pool.
    ASSERT_EQ(t.device->CreateTexture(512, 512, 1, kUsageRenderTarget, Format::R5G6B5, Pool::Default, &rt), Result::Ok);
    Surface* level = nullptr;
    // The level's reference is separate from the texture's, and it is released at 288.
    ASSERT_EQ(rt->GetSurfaceLevel(0, &level), Result::Ok);
    Viewport vp{0, 0, 320, 320, 0.0f, 1.0f};
    ASSERT_EQ(t.device->SetRenderTarget(0, level), Result::Ok);
    Viewport now;
    t.device->GetViewport(&now);
    EXPECT_EQ(now.width, 512u);
    EXPECT_EQ(now.height, 512u);
    // The viewport is narrowed on the texture target so that switching back can be seen to replace
    // it.
    ASSERT_EQ(t.device->SetViewport(&vp), Result::Ok);
    Surface* back = nullptr;
    t.device->GetBackBuffer(&back);
    t.device->SetRenderTarget(0, back);
    t.device->GetViewport(&now);
    EXPECT_EQ(now.width, 800u);
    EXPECT_EQ(now.height, 600u);
    back->Release();
    // The level counts on its texture: the texture lives until both are released.
    rt->Release();
    // The texture's own reference is gone, but the level still reads 512 wide because the level
    // holds its texture.
    EXPECT_EQ(level->GetDesc().width, 512u);
    level->Release();
}

// With a CallRecorder attached, an indexed draw is recorded with its base vertex, primitive count,
// FVF and texture id. Its six vertices are decoded through the index buffer. Afterwards, draws
// whose indices fall outside the buffers are tried.
TEST(Device, RecordsIndexedDrawsWithTheirDecodedVertices)
{
    TestDevice t;
    CallRecorder rec;
    t.device->SetRecorder(&rec);
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // Room for 8 vertices of 32 bytes, the stride given to SetStreamSource at 312.
    ASSERT_EQ(t.device->CreateVertexBuffer(8 * 32, kUsageDynamic | kUsageWriteOnly, kFvfScreenVertex, Pool::Default, &vb),
              Result::Ok);
    // 12 bytes hold six 16-bit indices.
    ASSERT_EQ(t.device->CreateIndexBuffer(12, kUsageWriteOnly, Format::Index16, Pool::Default, &ib), Result::Ok);
    void* p = nullptr;
    // This locks vertices 4 to 7 (offset 128, size 128), so the quad starts at vertex 4, the same
    // as the base vertex given to the draw.
    ASSERT_EQ(vb->Lock(4 * 32, 4 * 32, &p, kLockNoOverwrite), Result::Ok);
    // The corners are top-left 1,2, bottom-left 1,4, top-right 3,2 and bottom-right 3,4. Texture
    // coordinates run from 0.25 to 0.75 across and from 0.5 to 1 down.
    Quad(static_cast<ScreenVertex*>(p), 1, 2, 3, 4, 0x80112233u, 0.25f, 0.5f, 0.75f, 1.0f);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), Result::Ok);
    // Two triangles over the quad's corners: 0,1,2 and 2,1,3.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    Texture* tex = t.MakeTexture(8, 8, Pattern8());
    t.device->SetTexture(0, tex);
    t.device->SetIndices(ib);
    t.device->SetStreamSource(0, vb, 0, 32);
    // Base vertex 4 and 2 triangles. Each index is added to the base, so index 0 reads vertex 4,
    // the quad's top-left corner.
    ASSERT_EQ(t.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), Result::Ok);
    auto draws = rec.Draws();
    ASSERT_EQ(draws.size(), 1u);
    const RecordedCall& d = *draws[0];
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.baseVertex, 4);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, kFvfScreenVertex);
    EXPECT_EQ(d.textureId, tex->Id());
    ASSERT_EQ(d.vertices.size(), 6u);
    // Indices 0,1,2,2,1,3 pick top-left 1,2, bottom-left 1,4, top-right 3,2, top-right again,
    // bottom-left again and bottom-right 3,4. That gives these x and y lists.
    const float xs[6] = {1, 1, 3, 3, 1, 3}, ys[6] = {2, 4, 2, 2, 4, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.vertices[i].x, xs[i]);
        EXPECT_EQ(d.vertices[i].y, ys[i]);
        EXPECT_EQ(d.vertices[i].diffuse, 0x80112233u);
    }
    // The sixth index is 3, the bottom-right corner, so it carries u1 0.75 and v1 1.
    EXPECT_EQ(d.vertices[5].u, 0.75f);
    EXPECT_EQ(d.vertices[5].v, 1.0f);
    EXPECT_EQ(rec.Count(CallKind::SetTexture), 1u);
    EXPECT_EQ(rec.Count(CallKind::SetIndices), 1u);

    // Indices outside the buffer draw nothing and do not read past it.
    ASSERT_EQ(t.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 7, 0, 4, 0, 2), Result::Ok);
    // Start index 4 with 2 triangles needs indices 4 to 9, but the buffer holds only 6, so the
    // call is refused.
    ASSERT_EQ(t.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 4, 2), Result::InvalidCall);
    // The recorder is detached before the local rec goes out of scope at the end of the test.
    t.device->SetRecorder(nullptr);
    tex->Release();
    vb->Release();
    ib->Release();
}

// Buffer locks and texture rect locks that reach outside the resource are refused, and so is a
// second lock of a buffer that is already locked. A rect lock points at the rect's first texel.
TEST(Device, LocksRefuseRangesOutsideTheResource)
{
    TestDevice t;
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(t.device->CreateVertexBuffer(100, 0, kFvfWorldVertex, Pool::Managed, &vb), Result::Ok);
    void* p = nullptr;
    // 90 + 20 = 110 bytes runs past the 100-byte buffer.
    EXPECT_EQ(vb->Lock(90, 20, &p, 0), Result::InvalidCall);
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), Result::Ok);
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), Result::InvalidCall); // already locked
    vb->Unlock();
    vb->Release();
    Texture* tex = t.MakeTexture(8, 8, Pattern8());
    LockedRect lr;
    // Right and bottom are exclusive, so right = 9 passes the 8-texel width by one.
    Rect outside{4, 4, 9, 8};
    EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), Result::InvalidCall);
    // 4 to 8 on both axes fits exactly in the 8x8 texture.
    Rect inside{4, 4, 8, 8};
    ASSERT_EQ(tex->LockRect(0, &lr, &inside, 0), Result::Ok);
    uint32_t first;
    std::memcpy(&first, lr.bits, 4);
    // bits points at texel 4,4, which is entry 4*8+4 = 36 of Pattern8.
    EXPECT_EQ(first, Pattern8()[4 * 8 + 4]);
    tex->UnlockRect(0);
    tex->Release();
}

// Present is refused inside a scene. Outside a scene, back-buffer pixels read or written through a
// lock appear in the backend's frame, converted to ARGB.
TEST(Device, PresentHandsTheBackBufferToTheBackend)
{
    // A 32x16 back buffer in R5G6B5.
    TestDevice t(32, 16, Format::R5G6B5);
    // Red in ARGB is stored in R5G6B5 as 0xF800, which the read at 382 checks.
    t.device->Clear(0, nullptr, kClearTarget, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(t.device->BeginScene(), Result::Ok);
    EXPECT_EQ(t.device->Present(nullptr, nullptr), Result::InvalidCall); // inside a scene
    ASSERT_EQ(t.device->EndScene(), Result::Ok);
    // The back buffer can be locked and read or written, as the editor does.
    Surface* back = nullptr;
    ASSERT_EQ(t.device->GetBackBuffer(&back), Result::Ok);
    LockedRect lr;
    // This rect covers only pixel 1,0.
    Rect one{1, 0, 2, 1};
    ASSERT_EQ(back->LockRect(&lr, &one, 0), Result::Ok);
    uint16_t pixel;
    std::memcpy(&pixel, lr.bits, 2);
    EXPECT_EQ(pixel, 0xF800);
    // 0x001F is blue in R5G6B5, and the frame must show it as 0xFF0000FF.
    pixel = 0x001F;
    std::memcpy(lr.bits, &pixel, 2);
    back->UnlockRect();
    back->Release();
    Rect src{0, 0, 16, 16};
    // A 16x16 source rect of the 32x16 buffer gives a frame 16 wide. Its pixel 0 is the cleared
    // red and its pixel 1 is the blue written above.
    ASSERT_EQ(t.device->Present(&src, &src), Result::Ok);
    EXPECT_EQ(t.backend->FrameCount(), 1u);
    EXPECT_EQ(t.backend->FrameWidth(), 16u);
    EXPECT_EQ(t.backend->LastFrame()[0], 0xFFFF0000u);
    EXPECT_EQ(t.backend->LastFrame()[1], 0xFF0000FFu);
}

// The presented frame follows the back buffer from present to present: frames that change in a
// few pixels, a source rectangle of another size, and pixels whose unused byte changes alone.
TEST(Device, EachPresentShowsTheBackBufferAsItIsThen)
{
    // 40x24 with the default X8R8G8B8 format, so each pixel takes 4 bytes.
    TestDevice t(40, 24);
    Surface* back = t.Back();
    // The fixed seed 11 makes every run fill the same bytes.
    std::mt19937 random(11);
    // All Pitch*Height bytes are filled, including each pixel's unused byte and any padding at the
    // end of a row.
    for (size_t i = 0; i < static_cast<size_t>(back->Pitch()) * back->Height(); ++i)
        back->Bits()[i] = static_cast<uint8_t>(random());
    // The lambda compares the last frame with the back buffer inside r. Frame entries are indexed
    // as (y-top)*width+(x-left), and the back-buffer side gets FF alpha because its unused byte is
    // random.
    auto expectShown = [&](const Rect& r, const char* what) {
        const std::vector<uint32_t> frame = t.backend->LastFrame();
        ASSERT_EQ(t.backend->FrameWidth(), static_cast<uint32_t>(r.right - r.left)) << what;
        ASSERT_EQ(frame.size(), static_cast<size_t>(r.right - r.left) * (r.bottom - r.top)) << what;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ASSERT_EQ(frame[static_cast<size_t>(y - r.top) * (r.right - r.left) + (x - r.left)],
                          back->ReadArgb(x, y) | 0xFF000000u)
                    << what << " at " << x << "," << y;
    };
    // part is 34x18 and starts at 3,2.
    const Rect whole{0, 0, 40, 24}, part{3, 2, 37, 20};
    ASSERT_EQ(t.device->Present(nullptr, nullptr), Result::Ok);
    expectShown(whole, "the first frame");
    back->Bits()[5 * back->Pitch() + 7 * 4] ^= 0x40;      // a blue byte
    back->Bits()[9 * back->Pitch() + 30 * 4 + 3] ^= 0x01; // the unused byte only
    ASSERT_EQ(t.device->Present(nullptr, nullptr), Result::Ok);
    expectShown(whole, "a frame changed in two pixels");
    // Byte 2 of pixel 36,19 lies inside part (x < 37, y < 20), so the partial present must show
    // the change.
    back->Bits()[19 * back->Pitch() + 36 * 4 + 2] ^= 0x80;
    ASSERT_EQ(t.device->Present(&part, &part), Result::Ok);
    expectShown(part, "a part of the frame");
    // Pixel 0,0 lies outside part, so only the whole-frame present that follows can show this
    // change.
    back->Bits()[0] ^= 0xFF;
    ASSERT_EQ(t.device->Present(nullptr, nullptr), Result::Ok);
    expectShown(whole, "the whole frame again");
    // Four presents, so four frames.
    EXPECT_EQ(t.backend->FrameCount(), 4u);
}

// Two threads each draw 200 frames, and each frame fills the whole target with the thread's own
// colour. Each thread reads back its own colour before it gives up the device lock.
TEST(Device, TwoThreadsCanDrawInTurn)
{
    TestDevice t(64, 64);
    auto work = [&](uint32_t color) {
        for (int i = 0; i < 200; ++i) {
            plat::LockGuard guard(t.device->DeviceLock()); // one frame at a time, as the program does
            t.device->BeginScene();
            // Blending is off, so the quad fully replaces whatever the other thread drew.
            t.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
            t.DrawQuad(0, 0, 64, 64, color);
            t.device->EndScene();
            // The read happens while the lock is still held, so the other thread cannot draw
            // between this thread's draw and its check.
            EXPECT_EQ(t.Pixel(10, 10), color);
        }
    };
    // Both colours have alpha FF, so the read-back value must match exactly.
    std::thread a(work, 0xFF112233u), b(work, 0xFF445566u);
    a.join();
    b.join();
}

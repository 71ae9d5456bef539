// The main menu screen: construction, the sprites and their looks, the 3D set-up, the scene's
// drawing and the level bars.
#include "ui/console/MainMenuScreen.h"

#include "ui/console/AreaMapPanel.h"

#include "app/DisplayDevice.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/VsyncTask.h"
#include "data/PackArchive.h"
#include "data/ProfileSettings.h"
#include "data/TextTable.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "draw/VertexFields.h"
#include "platform/gfx/Device.h"
#include "ui/console/AreaMapPanel.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"
#include "ui/window/WindowManager.h"

#include <algorithm>

using namespace plat::gfx;

// The constructor sets this and the destructor clears it, but only while it still points at that
// screen. CreateMainMenuScreen refuses to make a second screen while it is set.
CMainMenuScreen* g_pMainMenuScreen = nullptr;

namespace {

// Depth of every sprite and of the animation quad; the screen rectangles and the banners use 0
// instead.
constexpr float kSpriteZ = 1000.0f;
// A texel of the background's opaque white block: untextured sprites take their vertex colour.
constexpr float kTexelU = 0.019496977f;
constexpr float kTexelV = 0.83057123f;
constexpr float kIconTopV = 0.876953125f;
constexpr float kLabelNormalV0 = 0.876953125f, kLabelNormalV1 = 0.9375f;
constexpr float kLabelHoverV0 = 0.9375f, kLabelHoverV1 = 1.0f;
constexpr uint32_t kLabelNormalColour = 0xFFFFFFFFu;
constexpr uint32_t kLabelHoverColour = 0xFF22BBFFu;
constexpr uint32_t kBarColour = 0xCC000000u;
// For each label, the u range of its text in the atlas: four columns side by side in the texture's
// right half, each 0.123 wide.
constexpr float kLabelU[4][2] = { { 0.501f, 0.624f }, { 0.626f, 0.749f }, { 0.751f, 0.874f }, { 0.876f, 0.999f } };
// Top edge of each label in bottom-up y. They are 80 apart, as the icons are, whose tops lie at
// 381 - 80k, so each label sits 52 below its icon's top.
constexpr float kLabelTop[4] = { 329.0f, 249.0f, 169.0f, 89.0f };

// A banner's x span and texture rectangle; all banners share the vertical span
// kBannerTop..kBannerBottom.
struct BannerPlace {
    float x0, x1, u0, v0, u1, v1;
};
// Indexed by the same number as bannerFade and bannerFadeOut.
constexpr BannerPlace kBanners[CMainMenuScreen::kBannerCount] = {
    { 70.0f, 272.4f, 0.25f, 0.765625f, 0.744141f, 0.8125f },
    { 71.0f, 247.0f, 0.0625f, 0.830078f, 0.492188f, 0.876953f },
    { 71.0f, 189.4f, 0.5f, 0.830078f, 0.789062f, 0.876953f },
    { 71.0f, 135.8f, 0.75f, 0.765625f, 0.90625f, 0.8125f },
};
// Banners lie at top-down y 8 .. 31.
constexpr float kBannerTop = 384.0f - 8.0f, kBannerBottom = 384.0f - 31.0f;

// Text-table entries holding file names: the first of kFrameCount consecutive frame names, then
// the background (191) and the window caption (192).
constexpr int32_t kFirstFrameText = 193;
constexpr int32_t kBackgroundText = 191;
constexpr int32_t kCaptionText = 192;
// Bytes per world vertex, matching the writes at offsets 0 to 24: position, two colours at 12 and
// 16, and one uv pair.
constexpr uint32_t kWorldVertexBytes = 28;

// The bars' timer is one for the whole program, as the level meter is one; a new screen starts it.
int32_t g_barTimer = 0;

// Writes two triangles as six vertices, so v[0] is always top-left and v[5] bottom-right. Inside,
// DrawSprites and the look setters read only those two corners. Here y grows upward, so top is
// greater than bottom.
void SetSprite(MainMenuSprite& s, float x0, float top, float x1, float bottom, uint32_t colour, float u0, float v0,
               float u1, float v1)
{
    const MainMenuVertex topLeft { x0, top, kSpriteZ, colour, 0, u0, v0 };
    const MainMenuVertex bottomLeft { x0, bottom, kSpriteZ, colour, 0, u0, v1 };
    const MainMenuVertex topRight { x1, top, kSpriteZ, colour, 0, u1, v0 };
    const MainMenuVertex bottomRight { x1, bottom, kSpriteZ, colour, 0, u1, v1 };
    s.v[0] = topLeft;
    s.v[1] = bottomLeft;
    s.v[2] = topRight;
    s.v[3] = topRight;
    s.v[4] = bottomLeft;
    s.v[5] = bottomRight;
}

void SetSolidSprite(MainMenuSprite& s, float x0, float top, float x1, float bottom, uint32_t colour)
{
    SetSprite(s, x0, top, x1, bottom, colour, kTexelU, kTexelV, kTexelU, kTexelV);
}

// Null when there is no cache or no texture, and the caller then hands null to SetTexture.
Texture* GraphicsTexture(CTexture* texture)
{
    return g_pTextureCache != nullptr && texture != nullptr ? g_pTextureCache->GetTexture(texture) : nullptr;
}

// CreateMainMenuScreen installs this as the manager's mainMenuStep. It goes through the global, so
// it does nothing while no screen exists.
void StepButtons()
{
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->UpdateButtons();
}

} // namespace

// The screen registers itself as the global first. Its eye sits at the centre (256, 192) of a 512
// x 384 ortho view, so world x 0..512 and y 0..384 fill the view. It then builds the sprites and
// restarts the shared bar timer before seeding the bars.
CMainMenuScreen::CMainMenuScreen()
{
    g_pMainMenuScreen = this;
    viewTransform.SetIdentity();
    viewTransform.SetTranslation(256.0f, 192.0f, -1000.0f);
    viewTransform.UpdateViewMatrix();
    plat::MatrixOrthoLH(&projection, 512.0f, 384.0f, 0.0f, 5000.0f);
    plat::MatrixIdentity(&savedView);
    plat::MatrixIdentity(&savedProjection);
    BuildSprites();
    g_barTimer = 0;
    InitLevelBars();
}

// Clears mainMenuStep only if it is still StepButtons, leaving any other step in place.
CMainMenuScreen::~CMainMenuScreen()
{
    if (g_pMainMenuScreen == this)
        g_pMainMenuScreen = nullptr;
    if (g_pWindowManager != nullptr && g_pWindowManager->mainMenuStep == StepButtons)
        g_pWindowManager->mainMenuStep = nullptr;
}

void CMainMenuScreen::BuildSprites()
{
    // Background: the whole 512 x 384 view, showing the top three quarters of the texture.
    SetSprite(sprites[0], 0, 384, 512, 0, 0xFFFFFFFFu, 0, 0, 1, 0.75f);
    SetSolidSprite(sprites[1], 0, 354, 512, 339, 0xFF000000u);
    // Alpha 0 until the reveal phase ends and calls SetSpriteAlpha(2, 0xFF).
    SetSolidSprite(sprites[2], 0, 384, 70, 0, 0x00000000u);
    SetSprite(sprites[3], 338, 205, 442, 179, 0xFFFFFFFFu, 0, 0.751953125f, 0.203125f, 0.80078125f);
    for (int32_t k = 0; k < 4; ++k) {
        // Out of sight until the intro slides them in.
        const float top = 381.0f - 80.0f * static_cast<float>(k);
        const float u0 = 0.125f * static_cast<float>(k);
        // Each icon starts at x -64..0, just off the left edge, with alpha 0, and icon k takes the
        // k-th eighth of the atlas in u. For example, k = 2 gives top 221, bottom 157 and u
        // 0.25..0.375.
        SetSprite(sprites[kFirstIcon + k], -64, top, 0, top - 64, 0x00FFFFFFu, u0, kIconTopV, u0 + 0.125f, 1.0f);
        SetSprite(sprites[kFirstLabel + k], 3, kLabelTop[k], 67, kLabelTop[k] - 32, 0x00FFFFFFu, kLabelU[k][0],
                  kLabelNormalV0, kLabelU[k][1], kLabelNormalV1);
    }
}

void CMainMenuScreen::InitLevelBars()
{
    for (int32_t i = 0; i < kBarCount; ++i) {
        // Heights 0..4 at first; AnimateLevelBars then keeps them within 0..5.
        barHeights[i] = static_cast<uint8_t>(ui::Rand() % 5);
        const float x0 = 355.0f + 2.0f * static_cast<float>(i);
        // Bar i is 2 wide at x 355 + 2i and hangs from y 180 down to 179 - height, so a height of
        // 0 still shows one pixel.
        SetSolidSprite(sprites[kFirstBar + i], x0, 180, x0 + 2, 179.0f - barHeights[i], kBarColour);
    }
}

void CMainMenuScreen::AnimateLevelBars()
{
    // The bars change only once more than 5 ticks have gathered. The timer then restarts at 0 and
    // drops the rest, so at a step of 1 the bars change every sixth frame.
    g_barTimer += ui::FrameStep();
    if (g_barTimer > 5) {
        g_barTimer = 0;
        // Each bar moves by -1, 0 or +1 and is clamped to 0..5.
        for (uint8_t& h : barHeights)
            h = static_cast<uint8_t>(std::clamp(h + ui::Rand() % 3 - 1, 0, 5));
    }
    for (int32_t i = 0; i < kBarCount; ++i) {
        // Same bottom as 179 - height at set-up. Only the three bottom vertices move, so the top
        // stays at 180.
        const float bottom = 180.0f - static_cast<float>(barHeights[i]) - 1.0f;
        MainMenuSprite& s = sprites[kFirstBar + i];
        s.v[1].y = s.v[4].y = s.v[5].y = bottom;
    }
}

// Places an icon at x left..left + 64 on its fixed row, keeping its uv, and makes it opaque white.
// SlideButtons eases left from -64 to 3.
void CMainMenuScreen::SetButtonSprite(int32_t icon, float left)
{
    MainMenuSprite& s = sprites[kFirstIcon + icon];
    const float top = 381.0f - 80.0f * static_cast<float>(icon);
    SetSprite(s, left, top, left + 64, top - 64, 0xFFFFFFFFu, s.v[0].u, s.v[0].v, s.v[5].u, s.v[5].v);
}

// Rebuilds the label from its own corners and u range, switching only the v row and the tint. Both
// tints are opaque, so this also ends any fade-in.
void CMainMenuScreen::SetLabelLook(int32_t label, bool hover)
{
    MainMenuSprite& s = sprites[kFirstLabel + label];
    const float v0 = hover ? kLabelHoverV0 : kLabelNormalV0, v1 = hover ? kLabelHoverV1 : kLabelNormalV1;
    const uint32_t colour = hover ? kLabelHoverColour : kLabelNormalColour;
    SetSprite(s, s.v[0].x, s.v[0].y, s.v[5].x, s.v[5].y, colour, s.v[0].u, v0, s.v[5].u, v1);
}

void CMainMenuScreen::SetSpriteAlpha(int32_t sprite, uint32_t alpha)
{
    for (MainMenuVertex& v : sprites[sprite].v)
        v.colour = ui::WithAlpha(v.colour, alpha);
}

// The phase functions are set before the base Open runs. After it, the screen is made
// non-interactive, shown at once, sized to the display and placed at the origin.
void CMainMenuScreen::Open()
{
    openingPhase = MainMenuFlashPhase;
    runningPhase = MainMenuRunningPhase;
    closingPhase = nullptr;
    CWindowBase::Open();
    interactive = 0;
    state = WINDOW_SHOWN;
    SetSize(static_cast<float>(ui::DisplayWidth()), static_cast<float>(ui::DisplayHeight()));
    MoveTo(0, 0);
    caption = GetText(kCaptionText);
    animationCounter = 0;
    // Called on every Open; CreateAnimationQuad keeps a buffer that already exists.
    CreateAnimationQuad();
    LoadTextures();
    // The loading time must not count as one long frame step of the intro.
    ResetVsyncStep();
}

void CMainMenuScreen::CreateAnimationQuad()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr || animationQuad != nullptr)
        return;
    // Room for the four strip vertices. On failure the pointer is reset, so DrawAnimationQuad
    // skips the quad.
    if (Failed(device->CreateVertexBuffer(4 * kWorldVertexBytes, kUsageWriteOnly, kFvfWorldVertex, Pool::Managed,
                                          &animationQuad))) {
        animationQuad = nullptr;
        return;
    }
    void* bits = nullptr;
    if (Failed(animationQuad->Lock(0, 0, &bits, 0)))
        return;
    // A strip: (443, 224) uv (0, 0), (443, 160) uv (0, 1), (507, 224) uv (1, 0), (507, 160) uv (1, 1).
    const float corners[4][4] = { { 443, 224, 0, 0 }, { 443, 160, 0, 1 }, { 507, 224, 1, 0 }, { 507, 160, 1, 1 } };
    auto* out = static_cast<uint8_t*>(bits);
    for (const auto& c : corners) {
        draw::PutVertexFloat(out, c[0]);
        draw::PutVertexFloat(out + 4, c[1]);
        draw::PutVertexFloat(out + 8, kSpriteZ);
        draw::PutVertexColour(out + 12, 0xFFFFFFFFu);
        draw::PutVertexColour(out + 16, 0);
        draw::PutVertexFloat(out + 20, c[2]);
        draw::PutVertexFloat(out + 24, c[3]);
        out += kWorldVertexBytes;
    }
    animationQuad->Unlock();
}

void CMainMenuScreen::LoadTextures()
{
    if (g_pTextureCache == nullptr)
        return;
    // The profile's vramOnly switch puts the textures in the default pool instead of the managed
    // one.
    const Pool pool = GetProfileSettings().vramOnly ? Pool::Default : Pool::Managed;
    g_pTextureCache->Load(GetPackArchive(), GetText(kBackgroundText), &background, Format::Unknown, pool);
    // Frames come from kFrameCount consecutive text entries and are kept as 16-bit A4R4G4B4.
    for (int32_t i = 0; i < kFrameCount; ++i)
        g_pTextureCache->Load(GetPackArchive(), GetText(kFirstFrameText + i), &frames[i], Format::A4R4G4B4, pool);
}

// Releases through the cache, then nulls every pointer even without a cache, so the next Open
// loads afresh. The base class release runs last.
void CMainMenuScreen::ReleaseControls()
{
    if (g_pTextureCache != nullptr) {
        g_pTextureCache->Release(background);
        for (CTexture* frame : frames)
            g_pTextureCache->Release(frame);
    }
    background = nullptr;
    std::fill(std::begin(frames), std::end(frames), nullptr);
    if (animationQuad != nullptr)
        animationQuad->Release();
    animationQuad = nullptr;
    CWindowBase::ReleaseControls();
}

// Saves the device's view and projection before replacing them, so calls must pair with
// RestoreCamera. A second SetCamera would overwrite the saved pair with this screen's own
// matrices. The world matrix becomes identity and is not restored.
void CMainMenuScreen::SetCamera()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::View, &viewTransform.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    plat::Mat4 identity;
    plat::MatrixIdentity(&identity);
    device->SetTransform(TransformType::World, &identity);
}

void CMainMenuScreen::RestoreCamera()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
}

void CMainMenuScreen::DrawScreenRect(float x, float top, float width, float height, uint32_t colour)
{
    DrawScreenRectCorners(x, top, x + width, top + height, colour);
}

// Takes top-down y and flips it with 384 - y. For example, the flash line at top 191, height 1,
// becomes y 193..192. All shapes lie at z 0.
void CMainMenuScreen::DrawScreenRectCorners(float x0, float top0, float x1, float top1, uint32_t colour)
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    // The strip samples the atlas's white texel: the shapes take their vertex colour.
    const float corners[4][2] = { { x0, 384.0f - top0 }, { x0, 384.0f - top1 }, { x1, 384.0f - top0 },
                                  { x1, 384.0f - top1 } };
    // Zero-filled, so the second colour at offset 16 stays 0.
    uint8_t strip[4 * kWorldVertexBytes] {};
    for (int i = 0; i < 4; ++i) {
        uint8_t* v = strip + i * kWorldVertexBytes;
        draw::PutVertexFloat(v, corners[i][0]);
        draw::PutVertexFloat(v + 4, corners[i][1]);
        draw::PutVertexFloat(v + 8, 0.0f);
        draw::PutVertexColour(v + 12, colour);
        draw::PutVertexFloat(v + 20, kSolidU);
        draw::PutVertexFloat(v + 24, kSolidV);
    }
    ui::BindAtlas();
    device->SetFVF(kFvfWorldVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, kWorldVertexBytes);
}

// Fading out loses 10 per tick and fading in gains 30, so from 0 a banner is full in 9 ticks and
// from 255 it is gone in 26.
void CMainMenuScreen::MoveBannerFades(int32_t step)
{
    for (int32_t b = 0; b < kBannerCount; ++b) {
        if (bannerFadeOut[b] != 0)
            bannerFade[b] = std::max(bannerFade[b] - 10 * step, 0);
        else
            bannerFade[b] = std::min(bannerFade[b] + 30 * step, 255);
    }
}

void CMainMenuScreen::DrawSprites()
{
    CQuadBatch* batch = g_pQuadBatch;
    if (batch == nullptr)
        return;
    // Room for every sprite plus every banner.
    batch->Begin(kSpriteCount + kBannerCount);
    for (const MainMenuSprite& s : sprites) {
        const MainMenuVertex &a = s.v[0], &b = s.v[5];
        // Each sprite is drawn as an axis-aligned quad from v[0] and v[5], using the top-left
        // vertex's colour and z.
        batch->AddQuadXYZ(a.x, a.y, b.x, b.y, a.z, a.colour, a.u, a.v, b.u, b.v);
    }
    for (int32_t i = 0; i < kBannerCount; ++i) {
        if (bannerFade[i] <= 0)
            continue;
        const BannerPlace& p = kBanners[i];
        batch->AddQuadXYZ(p.x0, kBannerTop, p.x1, kBannerBottom, 0.0f,
                          ui::WithAlpha(0xFFFFFF, static_cast<uint32_t>(bannerFade[i])), p.u0, p.v0, p.u1, p.v1);
    }
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetFVF(kFvfWorldVertex);
    batch->Flush();
}

void CMainMenuScreen::DrawAnimationQuad()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    if (animationQuad != nullptr) {
        // animationCounter runs 0..71 and each frame shows for 3 ticks, so the index runs 0..23.
        device->SetTexture(0, GraphicsTexture(frames[animationCounter / 3]));
        device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
        device->SetSamplerState(0, SamplerState::AddressV, kAddressClamp);
        device->SetRenderState(RenderState::DitherEnable, 1);
        device->SetFVF(kFvfWorldVertex);
        device->SetStreamSource(0, animationQuad, 0, kWorldVertexBytes);
        device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    }
    // Dither off and wrap addressing are restored even without a quad, undoing what Draw set.
    device->SetRenderState(RenderState::DitherEnable, 0);
    device->SetSamplerState(0, SamplerState::AddressU, kAddressWrap);
    device->SetSamplerState(0, SamplerState::AddressV, kAddressWrap);
}

// Sets clamp and dither, advances the bars and banner fades, draws the sprites and then the
// animation quad, and moves the counter on by the frame step.
void CMainMenuScreen::Draw()
{
    Device* device = g_pD3DDevice;
    const int32_t step = ui::FrameStep();
    if (device != nullptr) {
        device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
        device->SetSamplerState(0, SamplerState::AddressV, kAddressClamp);
        device->SetRenderState(RenderState::DitherEnable, 1);
    }
    AnimateLevelBars();
    MoveBannerFades(step);
    if (device != nullptr)
        device->SetTexture(0, GraphicsTexture(background));
    DrawSprites();
    DrawAnimationQuad();
    const int32_t counter = animationCounter + std::max(step, 0);
    // Wraps to 0 at 72 without carrying the remainder; for example, 70 + 3 gives 0, not 1.
    animationCounter = static_cast<uint8_t>(counter >= 72 ? 0 : counter);
    // The 2D windows draw after the screen with screen vertices and the atlas.
    if (device != nullptr)
        device->SetFVF(kFvfScreenVertex);
    ui::BindAtlas();
}

CMainMenuScreen* CreateMainMenuScreen()
{
    // Returns null without a manager or while a screen already exists.
    CWindowManager* manager = g_pWindowManager;
    if (manager == nullptr || g_pMainMenuScreen != nullptr)
        return nullptr;
    // The field and dungeon maps render from this screen's off-screen step.
    InstallFieldAndDungeonMapViews();
    auto* screen = new CMainMenuScreen();
    screen->openDelay = 0;
    manager->SetRootWindow(screen);
    // The screen lies under every window, also under one opened before it: it draws first and
    // takes the mouse only where no window does.
    manager->RemoveWindow(screen);
    manager->windows.insert(manager->windows.begin(), screen);
    // The manager calls StepButtons from now on; the destructor takes it out again.
    manager->mainMenuStep = StepButtons;
    return screen;
}

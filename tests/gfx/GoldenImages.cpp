// Golden images: one small picture per drawing feature, compared pixel for pixel with the PNG under
// tests/gfx/golden/. After an intended change of the rasteriser, regenerate them with
//   VELDRAN_REGENERATE_GOLDEN=1 ./build/tests/gfx/tests_gfx_golden
// and look at every changed picture before committing it.
#include "GfxTestUtil.h"

#include "platform/Math3d.h"
#include "platform/gfx/ImageIo.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include "support/BuildPaths.h"

using namespace gfxtest;

namespace {

// Clears to dark grey, then draws light 8x8 squares spaced 16 apart. Odd rows start at x = 8,
// which makes a checkerboard over 64x64.
void Checker(TestDevice& t)
{
    t.device->Clear(0, nullptr, kClearTarget, 0xFF303030u, 1.0f, 0);
    for (int y = 0; y < 64; y += 8)
        for (int x = (y / 8) % 2 * 8; x < 64; x += 16)
            t.DrawQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 8), static_cast<float>(y + 8),
                       0xFFA0A0A0u);
}

// Only the enable state depends on on; the blend factors are always source alpha and inverse
// source alpha.
void Blend(TestDevice& t, bool on)
{
    t.device->SetRenderState(RenderState::AlphaBlendEnable, on ? 1 : 0);
    t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
}

// The same filter is used for magnification and minification.
void Filter(TestDevice& t, uint32_t f)
{
    t.device->SetSamplerState(0, SamplerState::MagFilter, f);
    t.device->SetSamplerState(0, SamplerState::MinFilter, f);
}

// A single triangle with one colour per vertex. The third vertex, at 4.5,44.25, lies off the pixel
// grid.
void Triangle(TestDevice& t, uint32_t c0, uint32_t c1, uint32_t c2)
{
    ScreenVertex v[3] = {{32, 4, 0, 1, c0, 0, 0, 0}, {60, 58, 0, 1, c1, 0, 0, 0}, {4.5f, 44.25f, 0, 1, c2, 0, 0, 0}};
    t.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]);
}

// The name gives both the picture file and the test name. The format and depth flag configure the
// TestDevice, and draw makes the picture.
struct Scene {
    const char* name;
    Format format;
    bool depth;
    std::function<void(TestDevice&)> draw;
};

const Scene kScenes[] = {
    {"flat_triangle", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         // Flat shading gives the triangle one colour whatever its three vertex colours are.
         t.device->SetRenderState(RenderState::ShadeMode, kShadeFlat);
         Triangle(t, 0xFFFF8000u, 0xFF00FF00u, 0xFF0000FFu);
     }},
    {"gouraud_triangle", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         // Under the default shade mode, the three vertex colours are blended across the triangle.
         Triangle(t, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
     }},
    {"textured_point", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         Checker(t);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         // The 8x8 pattern is stretched over 56x56, 7 pixels per texel. textured_linear draws the
         // same thing with linear filtering.
         Filter(t, kFilterPoint);
         t.DrawQuad(4, 4, 60, 60, 0xFFFFFFFFu);
         tex->Release();
     }},
    {"textured_linear", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         Checker(t);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         Filter(t, kFilterLinear);
         t.DrawQuad(4, 4, 60, 60, 0xFFFFFFFFu);
         tex->Release();
     }},
    {"wrap_clamp", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         Filter(t, kFilterPoint);
         // u runs from -1 to 2 and v from -0.5 to 1.5, so under the default wrap the texture
         // repeats three times across and twice down. The lower quad clamps the same coordinates,
         // and rows 31 and 32 keep the cleared black.
         t.DrawQuad(0, 0, 64, 31, 0xFFFFFFFFu, -1.0f, -0.5f, 2.0f, 1.5f);
         t.device->SetSamplerState(0, SamplerState::AddressU, kAddressClamp);
         t.device->SetSamplerState(0, SamplerState::AddressV, kAddressClamp);
         t.DrawQuad(0, 33, 64, 64, 0xFFFFFFFFu, -1.0f, -0.5f, 2.0f, 1.5f);
         tex->Release();
     }},
    {"modulate", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         Filter(t, kFilterLinear);
         ScreenVertex v[4];
         Quad(v, 2, 2, 62, 62, 0xFFFFFFFFu);
         // Corner colours are top-left red, bottom-left green, top-right blue and bottom-right
         // white, and they modulate the texture.
         v[0].diffuse = 0xFFFF0000u;
         v[1].diffuse = 0xFF00FF00u;
         v[2].diffuse = 0xFF0000FFu;
         v[3].diffuse = 0xFFFFFFFFu;
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
         tex->Release();
     }},
    {"alpha_blend", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         Checker(t);
         Blend(t, true);
         // Two overlapping translucent quads, then a textured quad whose texel alpha, rising to
         // the right, blends over the checkerboard.
         t.DrawQuad(4, 4, 44, 44, 0x80FF0000u);
         t.DrawQuad(20, 20, 60, 60, 0x600000FFu);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         t.DrawQuad(8, 40, 56, 60, 0xFFFFFFFFu);
         tex->Release();
     }},
    {"alpha_test", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         Checker(t);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         t.device->SetRenderState(RenderState::AlphaTestEnable, 1);
         // Pattern8's alpha is 64+27x, so with Greater than 150, columns from x = 4 (alpha 172)
         // pass and columns up to x = 3 (alpha 145) are discarded.
         t.device->SetRenderState(RenderState::AlphaRef, 150);
         t.device->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
         t.DrawQuad(4, 4, 60, 60, 0xFFFFFFFFu);
         tex->Release();
     }},
    {"viewport_clip", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000040u, 1.0f, 0);
         // The viewport starts at 8,12 and is 40x30. The second clear and the triangle are drawn
         // with it in place.
         Viewport vp{8, 12, 40, 30, 0.0f, 1.0f};
         t.device->SetViewport(&vp);
         t.device->Clear(0, nullptr, kClearTarget, 0xFF404040u, 1.0f, 0);
         Triangle(t, 0xFFFF0000u, 0xFFFFFF00u, 0xFF00FFFFu);
     }},
    {"depth_test", Format::X8R8G8B8, true,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
         t.device->SetRenderState(RenderState::ZEnable, 1);
         // Each triangle's depths cross those of the other, so each one is nearest in part of the
         // overlap.
         ScreenVertex a[3] = {{4, 8, 0.2f, 1, 0xFFFF0000u, 0, 0, 0}, {60, 20, 0.8f, 1, 0xFFFF0000u, 0, 0, 0},
                              {10, 56, 0.5f, 1, 0xFFFF0000u, 0, 0, 0}};
         ScreenVertex b[3] = {{60, 6, 0.7f, 1, 0xFF00FF00u, 0, 0, 0}, {56, 58, 0.1f, 1, 0xFF00FF00u, 0, 0, 0},
                              {2, 30, 0.4f, 1, 0xFF00FF00u, 0, 0, 0}};
         // b is drawn second and shows only where its depth passes against a.
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, a, sizeof a[0]);
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, b, sizeof b[0]);
     }},
    {"render_to_texture", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         Texture* rt = nullptr;
         // A 32x32 R5G6B5 target, later stretched twice over the 64x64 back buffer with linear
         // filtering.
         t.device->CreateTexture(32, 32, 1, kUsageRenderTarget, Format::R5G6B5, Pool::Default, &rt);
         Surface* level = nullptr;
         rt->GetSurfaceLevel(0, &level);
         Surface* back = nullptr;
         // The back buffer is held so it can be restored as the target at 731, and it is released
         // at 737.
         t.device->GetBackBuffer(&back);
         t.device->SetRenderTarget(0, level);
         t.device->Clear(0, nullptr, kClearTarget, 0xFF202020u, 1.0f, 0);
         ScreenVertex v[3] = {{16, 1, 0, 1, 0xFFFF0000u, 0, 0, 0}, {31, 31, 0, 1, 0xFF00FF00u, 0, 0, 0},
                              {1, 25, 0, 1, 0xFF0000FFu, 0, 0, 0}};
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]);
         t.device->SetRenderTarget(0, back);
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         t.device->SetTexture(0, rt);
         Filter(t, kFilterLinear);
         t.DrawQuad(0, 0, 64, 64, 0xFFFFFFFFu);
         // The target texture is unbound before its references are released below.
         t.device->SetTexture(0, nullptr);
         back->Release();
         level->Release();
         rt->Release();
     }},
    {"line_list", Format::X8R8G8B8, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         std::vector<ScreenVertex> v;
         for (int i = 0; i < 12; ++i) {
             float a = static_cast<float>(i) * 0.5235988f;
             v.push_back({32, 32, 0, 1, 0xFFFFFFFFu, 0, 0, 0});
             // Twelve spokes from the centre. The outer end's blue byte is i*20, at most 220, so
             // it never reaches the green byte.
             v.push_back({32 + 30 * std::cos(a), 32 + 30 * std::sin(a), 0, 1, 0xFFFF0000u + static_cast<uint32_t>(i * 20), 0, 0, 0});
         }
         // 24 vertices make 12 lines, and the 5-point strip makes 4 lines that close the square.
         t.device->DrawPrimitiveUP(PrimitiveType::LineList, 12, v.data(), sizeof v[0]);
         ScreenVertex strip[5] = {{2, 2, 0, 1, 0xFF00FF00u, 0, 0, 0}, {61, 2, 0, 1, 0xFF00FF00u, 0, 0, 0},
                                  {61, 61, 0, 1, 0xFF00FF00u, 0, 0, 0}, {2, 61, 0, 1, 0xFF00FF00u, 0, 0, 0},
                                  {2, 2, 0, 1, 0xFF00FF00u, 0, 0, 0}};
         t.device->DrawPrimitiveUP(PrimitiveType::LineStrip, 4, strip, sizeof strip[0]);
     }},
    {"r5g6b5_target", Format::R5G6B5, false,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
         ScreenVertex v[4];
         Quad(v, 0, 0, 64, 64, 0xFF000000u);
         // Left corners black, right corners white: a gradient across the 16-bit target, which the
         // blended quad then covers in part.
         v[2].diffuse = v[3].diffuse = 0xFFFFFFFFu;
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
         Blend(t, true);
         t.DrawQuad(8, 8, 56, 40, 0x8020A0FFu);
     }},
    {"perspective_3d", Format::X8R8G8B8, true,
     [](TestDevice& t) {
         t.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000020u, 1.0f, 0);
         t.device->SetRenderState(RenderState::ZEnable, 1);
         Texture* tex = t.MakeTexture(8, 8, Pattern8());
         t.device->SetTexture(0, tex);
         plat::Mat4 proj, view;
         // Field of view 0.9, aspect 1, near 1 and far 50. The eye looks over a floor at y = 0,
         // and texture coordinates up to 2 and 3 repeat the pattern.
         plat::MatrixPerspectiveFovLH(&proj, 0.9f, 1.0f, 1.0f, 50.0f);
         plat::Vec3 eye{0, 3, -6}, at{0, 0, 4}, up{0, 1, 0};
         plat::MatrixLookAtLH(&view, &eye, &at, &up);
         t.device->SetTransform(TransformType::Projection, &proj);
         t.device->SetTransform(TransformType::View, &view);
         // World vertices, so the view and projection transforms apply to them.
         t.device->SetFVF(kFvfWorldVertex);
         WorldVertex v[4] = {{-4, 0, 0, 0xFFFFFFFFu, 0, 0, 0}, {-4, 0, 12, 0xFFFFFFFFu, 0, 0, 3},
                             {4, 0, 0, 0xFFFFFFFFu, 0, 2, 0}, {4, 0, 12, 0xFFFFFFFFu, 0, 2, 3}};
         t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
         tex->Release();
     }},
};

// Lets gtest print a scene by its name.
void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class Golden : public ::testing::TestWithParam<Scene> {};

TEST_P(Golden, MatchesItsPicture)
{
    const Scene& scene = GetParam();
    TestDevice t(64, 64, scene.format, scene.depth);
    scene.draw(t);
    // Alpha is forced to FF because neither back-buffer format stores alpha.
    std::vector<uint32_t> got = SurfaceToArgb(*t.Back());
    for (uint32_t& p : got)
        p |= 0xFF000000u;
    const std::string path = std::string(SourceDir()) + "/tests/gfx/golden/" + scene.name + ".png";
    const char* regen = std::getenv("VELDRAN_REGENERATE_GOLDEN");
    // Regeneration writes the picture and skips the comparison.
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(WritePng(path, got.data(), 64, 64, false)) << path;
        GTEST_SKIP() << "regenerated " << path;
    }
    std::vector<uint32_t> want;
    uint32_t w = 0, h = 0;
    // A missing picture fails the test and names the file.
    ASSERT_TRUE(ReadPng(path, want, w, h)) << "missing " << path << " (VELDRAN_REGENERATE_GOLDEN=1 makes it)";
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 64u);
    int differing = 0;
    // Every differing pixel is counted, but only the first five are reported.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != (want[i] | 0xFF000000u) && differing++ < 5)
            ADD_FAILURE() << scene.name << " pixel " << i % 64 << "," << i / 64 << " is " << std::hex << got[i]
                          << " want " << want[i];
    EXPECT_EQ(differing, 0);
}

// The scene's name becomes the test's suffix, so each picture runs as its own test.
INSTANTIATE_TEST_SUITE_P(Gfx, Golden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace

// Pixel-exact rules of the rasteriser: fill rule, quantisation, clears, the paths' agreement.
#include "GfxTestUtil.h"

#include "platform/Math3d.h"
#include "platform/gfx/RasterKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace gfxtest;

namespace {

// Pixels of the back buffer that differ from `background`, as (x, y) pairs.
std::vector<std::pair<int, int>> Covered(TestDevice& t, uint32_t background)
{
    std::vector<std::pair<int, int>> out;
    Surface* s = t.Back();
    // Scanned row by row and left to right within a row, so the pairs come out in row-major order;
    // each test builds or sorts its expected list the same way before comparing.
    for (uint32_t y = 0; y < s->Height(); ++y)
        for (uint32_t x = 0; x < s->Width(); ++x)
            if (s->ReadArgb(x, y) != background)
                out.push_back({static_cast<int>(x), static_cast<int>(y)});
    return out;
}

} // namespace

// Each case is drawn as a white quad on black with the fast paths on and then off, and both must
// light exactly the expected rectangle: {5, 20, 10, 21} gives pixels 5 to 9 of row 20 with the
// right and bottom edges left out, and {-3, -3, 2, 2} keeps only columns and rows 0 and 1.
TEST(Raster, QuadFillsTopLeftInclusiveBottomRightExclusive)
{
    struct Case {
        float x0, y0, x1, y1;
        int left, top, right, bottom; // expected pixels, right and bottom exclusive
    } cases[] = {
        {5, 20, 10, 21, 5, 20, 10, 21},
        {4.5f, 3.5f, 6.5f, 5.5f, 5, 4, 7, 6},     // centres on the left and top edges are in
        {4.4f, 3.6f, 6.6f, 5.4f, 5, 4, 7, 6},
        {2.5f, 2.0f, 2.5f, 9.0f, 0, 0, 0, 0},     // no width, no pixels
        {-3, -3, 2, 2, 0, 0, 2, 2},               // cut by the viewport
    };
    for (const Case& c : cases) {
        for (bool fast : {true, false}) {
            // A fresh device for each case and path, so no state carries from one draw to the
            // next.
            TestDevice t;
            t.device->SetFastPathsEnabled(fast);
            t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
            t.DrawQuad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu);
            // For the zero-width case left and right are both 0, so the list stays empty and any
            // lit pixel fails.
            std::vector<std::pair<int, int>> expected;
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x)
                    expected.push_back({x, y});
            EXPECT_EQ(Covered(t, 0xFF000000u), expected) << c.x0 << "," << c.y0 << " fast=" << fast;
        }
    }
}

TEST(Raster, TrianglesSharingAnEdgeCoverEachPixelOnce)
{
    // A fan of triangles around a centre, blended additively: any pixel drawn twice would show 2x.
    TestDevice t;
    t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
    // Additive blending, source plus destination: a pixel covered once turns 0x404040, and a pixel
    // covered by two triangles turns 0x808080, which the check below refuses.
    t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    t.device->SetRenderState(RenderState::SrcBlend, kBlendOne);
    t.device->SetRenderState(RenderState::DestBlend, kBlendOne);
    // The centre is off the pixel grid, so the shared edges do not start on whole coordinates.
    const float cx = 31.3f, cy = 30.7f;
    ScreenVertex fan[10];
    fan[0] = {cx, cy, 0, 1, 0xFF404040u, 0, 0, 0};
    // Nine rim vertices make eight triangles at 45-degree steps; the ninth, at a full turn, lands
    // on the first, so the last triangle closes the fan.
    for (int i = 0; i < 9; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / 8.0f;
        fan[i + 1] = {cx + 25.0f * std::cos(a), cy + 25.0f * std::sin(a), 0, 1, 0xFF404040u, 0, 0, 0};
    }
    ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 8, fan, sizeof(ScreenVertex)), Result::Ok);
    int drawn = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint32_t p = t.Pixel(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF404040u) << x << "," << y << " " << std::hex << p;
            drawn += p != 0xFF000000u;
        }
    // The eight triangles make an octagon of radius 25, about 2·√2·25² ≈ 1768 pixels; 1500 leaves
    // room for the edges yet fails if much of the fan is left undrawn.
    EXPECT_GT(drawn, 1500); // about pi * 25^2 * cos(pi/8) pixels
}

TEST(Raster, QuadPathGivesTheSamePixelsAsTheTrianglePath)
{
    // A scene of every kind of quad the interface draws, on both back-buffer formats.
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5}) {
        std::vector<uint32_t> images[2];
        uint64_t quadPixels[2] = {0, 0};
        // Pass 0 draws with the fast paths and pass 1 with the general code only; the scene is the
        // same, so the images must agree pixel for pixel.
        for (int pass = 0; pass < 2; ++pass) {
            TestDevice t(128, 96, format);
            t.device->SetFastPathsEnabled(pass == 0);
            Texture* tex = t.MakeTexture(8, 8, Pattern8());
            // The same texels again in A4R4G4B4, so a 16-bit texture format is also sampled on
            // both paths.
            Texture* tex4 = t.MakeTexture(8, 8, Pattern8(), Format::A4R4G4B4);
            t.device->Clear(0, nullptr, kClearTarget, 0xFF204060u, 1.0f, 0);
            t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
            t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
            t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
            for (uint32_t filter : {kFilterPoint, kFilterLinear}) {
                t.device->SetSamplerState(0, SamplerState::MagFilter, filter);
                t.device->SetSamplerState(0, SamplerState::MinFilter, filter);
                // Point-filtered quads start at x 0 and linear ones 48 pixels to the right, so the
                // two sets land side by side.
                float base = filter == kFilterPoint ? 0.0f : 48.0f;
                t.device->SetTexture(0, tex);
                t.DrawQuad(base + 0, 0, base + 8, 8, 0xFFFFFFFFu);                   // 1:1
                t.DrawQuad(base - 0.5f, 10 - 0.5f, base + 7.5f, 17.5f, 0xFFFFFFFFu); // 1:1, centred texels
                t.DrawQuad(base + 10, 0, base + 34, 24, 0xC0FF8040u);                // scaled, modulated
                t.DrawQuad(base + 10, 26, base + 15, 31, 0xFFFFFFFFu);               // shrunk
                t.DrawQuad(base + 36, 0, base + 46, 10, 0xFFFFFFFFu, -1, -1, 2, 2);  // wrapped
                // The first corner lies below and to the right of the second, so the corners come
                // in reversed order.
                t.DrawQuad(base + 30, 40, base + 20, 30, 0xFFFFFFFFu);               // mirrored corners
                for (int k = 0; k < 2; ++k) // one glyph twice, overlapping: the second from its kept texels
                    t.DrawQuad(base + 3.0f * k, 20, base + 3.0f * k + 6, 31, 0xE0FFC080u, 0.1f, 0.2f, 0.7f, 0.9f);
                t.device->SetTexture(0, tex4);
                t.DrawQuad(base + 2.25f, 34.75f, base + 19.6f, 47.1f, 0xFF80FF80u);
            }
            // A blended picture wider than a glyph row, twice over itself (the second from kept texels).
            t.device->SetTexture(0, tex);
            // The second draw blends over the first at alpha 0x80, so any difference in how kept
            // texels are reused shows in the mix.
            for (int twice = 0; twice < 2; ++twice)
                t.DrawQuad(0.5f, 48, 100.5f, 58, 0x80FFFFFFu, 0.05f, 0.1f, 0.9f, 0.8f);
            t.device->SetTexture(0, nullptr);
            // Gradients along one axis, four-corner gradients and solid shapes.
            ScreenVertex v[4];
            // Quad gives every corner one colour; overriding corners 2 and 3 makes a
            // black-to-white ramp between the two pairs.
            Quad(v, 0, 60, 60, 80, 0xFF000000u);
            v[2].diffuse = v[3].diffuse = 0xFFFFFFFFu;
            t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
            // Three distinct corner colours with varying alpha: a gradient over all four corners.
            Quad(v, 64, 60, 124, 94, 0x80FF0000u);
            v[1].diffuse = 0xFF00FF00u;
            v[3].diffuse = 0x200000FFu;
            t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
            t.DrawQuad(3.3f, 82.6f, 50.1f, 95.9f, 0x9933CC66u);
            t.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
            t.DrawQuad(100, 0, 128, 20, 0xFF123456u);
            images[pass] = SurfaceToArgb(*t.Back());
            quadPixels[pass] = t.device->QuadPathPixels();
            tex->Release();
            tex4->Release();
        }
        // The fast pass must have sent more than 3000 pixels through the quad path and the general
        // pass none, so the comparison below really sets the two paths against each other.
        EXPECT_GT(quadPixels[0], 3000u);
        EXPECT_EQ(quadPixels[1], 0u);
        ASSERT_EQ(images[0].size(), images[1].size());
        for (size_t i = 0; i < images[0].size(); ++i)
            ASSERT_EQ(images[0][i], images[1][i]) << "pixel " << i % 128 << "," << i / 128;
    }
}

TEST(Raster, QuadsOfAnIndexedListTakeTheQuadPath)
{
    // Two quads in one draw, indexed as the quad index buffer does (0 1 2, 2 1 3 per quad), and a
    // pair of triangles in the same list that share no edge.
    ScreenVertex v[12];
    Quad(v, 2, 2, 12, 10, 0xFF336699u);
    Quad(v + 4, 20, 4, 30, 20, 0x80FFFFFFu);
    Quad(v + 8, 40, 4, 50, 20, 0xFF00FF00u);
    // Quads 1 and 2 follow the 0 1 2, 2 1 3 pattern; the third pair, 8 9 10 then 10 11 9, does
    // not.
    const uint16_t list[18] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 11, 9};
    std::vector<uint32_t> images[2];
    uint64_t quadPixels[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        TestDevice t;
        t.device->SetFastPathsEnabled(pass == 0);
        t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
        t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        ASSERT_EQ(t.device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 12, 6, list, Format::Index16, v,
                                                   sizeof v[0]),
                  Result::Ok);
        images[pass] = SurfaceToArgb(*t.Back());
        quadPixels[pass] = t.device->QuadPathPixels();
    }
    // 80 pixels of the first quad (10 by 8) and 160 of the second (10 by 16); the third quad's 160
    // are not counted, so its pixels did not go through the quad path, yet the image must still
    // match the general pass.
    EXPECT_EQ(quadPixels[0], 10u * 8 + 10 * 16);
    EXPECT_EQ(images[0], images[1]);
}

TEST(Raster, RepeatedTextFollowsItsTextureWhenTheTexelsChange)
{
    // The same blended, scaled rows twice (as text draws them) and a fill from one texel, then the
    // texels are rewritten in place and all drawn again: the second picture must come from the new texels.
    std::vector<uint32_t> before = Pattern8(), after = Pattern8();
    // Alpha kept and colour bits inverted: 0x80123456 becomes 0x80EDCBA9, so every visible texel
    // changes while its coverage does not.
    for (uint32_t& p : after)
        p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
    auto draw = [](TestDevice& t, Texture* tex) {
        t.device->SetTexture(0, tex);
        t.DrawQuad(2, 2, 17, 17, 0xFFFFFFFFu, 0, 0, 0.96f, 0.96f);
        t.DrawQuad(30, 2, 45, 17, 0xFF80C0FFu, 0, 0, 0.96f, 0.96f);
        t.DrawQuad(50, 2, 60, 12, 0xFFFFFFFFu, 0.3f, 0.3f, 0.3f, 0.3f); // one texel, as solid fills use
        t.DrawQuad(2, 20, 122, 40, 0xC0FFFFFFu, 0, 0, 0.96f, 0.96f);     // a picture stretched over a panel
    };
    auto setup = [](TestDevice& t) {
        t.device->Clear(0, nullptr, kClearTarget, 0xFF204060u, 1.0f, 0);
        t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        t.device->SetSamplerState(0, SamplerState::MagFilter, kFilterLinear);
        t.device->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    };
    TestDevice kept(128, 64);
    setup(kept);
    Texture* tex = kept.MakeTexture(8, 8, before);
    // Drawn twice so that the second draw runs from what the fast paths kept from the first.
    draw(kept, tex);
    draw(kept, tex);
    LockedRect lr;
    // The texture object stays the same; only its texels change, written through a lock as 32
    // bytes (eight 4-byte texels) per row at the locked pitch.
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), Result::Ok);
    for (uint32_t y = 0; y < 8; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &after[y * 8], 32);
    tex->UnlockRect(0);
    // Cleared so that the third draw is compared alone, not over the first two.
    kept.device->Clear(0, nullptr, kClearTarget, 0xFF204060u, 1.0f, 0);
    draw(kept, tex);
    tex->Release();

    // The reference: a new device with the fast paths off and a texture made from the new texels
    // from the start, drawn once with the same state.
    TestDevice fresh(128, 64);
    fresh.device->SetFastPathsEnabled(false);
    setup(fresh);
    Texture* other = fresh.MakeTexture(8, 8, after);
    draw(fresh, other);
    other->Release();
    EXPECT_EQ(SurfaceToArgb(*kept.Back()), SurfaceToArgb(*fresh.Back()));
}

// RoundHalfAway must match std::llround on halves of both signs; on 0.49999999999999994, the
// largest double below 0.5, which adding 0.5 and flooring would round up to 1; and at 2^52 and
// beyond, where doubles carry no fraction and 9007199254740993.0 is already stored as 2^53.
TEST(Raster, SetUpRoundingMatchesTheLibrary)
{
    const double cases[] = {0.0, 0.5, -0.5, 1.5, -2.5, 0.49999999999999994, -0.49999999999999994, 2.4999999999999996,
                            1e-300, 123456.5, -123456.5, 65535.99999, 4503599627370495.5, -4503599627370495.5,
                            4503599627370496.0, 9007199254740993.0, 72057594037927936.0, -72057594037927936.0};
    for (double v : cases)
        EXPECT_EQ(plat::gfx::raster::RoundHalfAway(v), std::llround(v)) << v;
}

TEST(Raster, BlendedValueOnR5G6B5IsTheExactValueQuantised)
{
    const uint32_t dest[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF8040C0u, 0xFF1F7F3Fu};
    const uint32_t src[] = {0x80FFFFFFu, 0x40102030u, 0xC0FF0000u, 0x01ABCDEFu};
    for (uint32_t d : dest)
        for (uint32_t s : src) {
            TestDevice t(16, 16, Format::R5G6B5);
            t.device->Clear(0, nullptr, kClearTarget, d, 1.0f, 0);
            // The expected value is built from the cleared colour as read back after quantisation
            // to 5-6-5, not from d itself.
            uint32_t before = t.Pixel(0, 0);
            t.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
            t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
            t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
            t.DrawQuad(0, 0, 16, 16, s);
            Surface* back = t.Back();
            uint16_t got;
            // Pixel (5, 5) read raw: row 5 at the surface pitch, 2 bytes per pixel.
            std::memcpy(&got, back->Bits() + 5 * back->Pitch() + 5 * 2, 2);
            double a = (s >> 24) / 255.0;
            // For red, green and blue: where each sits in the 32-bit colour, its width in bits,
            // and its position in the 5-6-5 word.
            const int shifts[] = {16, 8, 0};
            const int bits[] = {5, 6, 5};
            const int at[] = {11, 5, 0};
            for (int c = 0; c < 3; ++c) {
                double exact = ((s >> shifts[c]) & 255) * a + ((before >> shifts[c]) & 255) * (1 - a);
                double max = (1 << bits[c]) - 1;
                // For example, s = 0x80FFFFFF over black gives a = 128/255 and an exact red of
                // 128, so the expected value is 128 × 31 / 255 ≈ 15.56, and a stored 15 or 16
                // passes the one-step tolerance.
                double expected = exact * max / 255.0;
                int value = (got >> at[c]) & ((1 << bits[c]) - 1);
                EXPECT_LE(std::fabs(value - expected), 1.0) << std::hex << d << " " << s << " channel " << c;
            }
        }
}

TEST(Raster, ClearOfAViewportLeavesTheRestOfTheTarget)
{
    TestDevice t(800, 600);
    t.device->Clear(0, nullptr, kClearTarget, 0xFF102030u, 1.0f, 0);
    // Viewport fields are x, y, width and height, then two depth bounds; this one covers columns
    // and rows 0 to 511.
    Viewport vp{0, 0, 512, 512, 0.0f, 1.0f};
    ASSERT_EQ(t.device->SetViewport(&vp), Result::Ok);
    ASSERT_EQ(t.device->Clear(0, nullptr, kClearTarget, 0xFFFF0000u, 1.0f, 0), Result::Ok);
    EXPECT_EQ(t.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(511, 511), 0xFFFF0000u);
    // Pixels just outside the viewport, to its right and below, and pixels far beyond it keep the
    // first clear.
    EXPECT_EQ(t.Pixel(512, 0), 0xFF102030u);
    EXPECT_EQ(t.Pixel(0, 512), 0xFF102030u);
    EXPECT_EQ(t.Pixel(799, 599), 0xFF102030u);
    EXPECT_EQ(t.Pixel(600, 300), 0xFF102030u);
    // No depth surface: the depth part is refused, the colour is still cleared.
    EXPECT_EQ(t.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF00FF00u, 1.0f, 0), Result::InvalidCall);
    EXPECT_EQ(t.Pixel(5, 5), 0xFF00FF00u);
    // (700, 5) lies outside the 512-pixel viewport, so the refused call's colour clear stayed
    // inside the viewport.
    EXPECT_EQ(t.Pixel(700, 5), 0xFF102030u);
    // A viewport away from the corner: every row of it, and nothing beside it.
    Viewport inner{600, 100, 30, 20, 0.0f, 1.0f};
    ASSERT_EQ(t.device->SetViewport(&inner), Result::Ok);
    ASSERT_EQ(t.device->Clear(0, nullptr, kClearTarget, 0xFF0000FFu, 1.0f, 0), Result::Ok);
    // The four corner pixels of the 30 by 20 viewport at (600, 100), then one pixel past each of
    // its sides.
    for (auto [x, y] : {std::pair{600, 100}, {629, 100}, {600, 119}, {629, 119}})
        EXPECT_EQ(t.Pixel(x, y), 0xFF0000FFu) << x << "," << y;
    for (auto [x, y] : {std::pair{599, 110}, {630, 110}, {610, 99}, {610, 120}})
        EXPECT_EQ(t.Pixel(x, y), 0xFF102030u) << x << "," << y;
}

TEST(Raster, NullTextureDrawsTheVertexColour)
{
    TestDevice t;
    Texture* tex = t.MakeTexture(8, 8, Pattern8());
    // Bound and then unbound before release, so the draw runs with no texture and must give the
    // plain vertex colour at both corners.
    t.device->SetTexture(0, tex);
    t.device->SetTexture(0, nullptr);
    tex->Release();
    t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
    t.DrawQuad(0, 0, 64, 64, 0xFF336699u);
    EXPECT_EQ(t.Pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(t.Pixel(63, 63), 0xFF336699u);
}

TEST(Raster, ViewportClipsPretransformedVertices)
{
    TestDevice t;
    t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
    // x 10, y 20, 30 wide and 5 high: the full-target quad must light exactly columns 10 to 39 of
    // rows 20 to 24.
    Viewport vp{10, 20, 30, 5, 0.0f, 1.0f};
    ASSERT_EQ(t.device->SetViewport(&vp), Result::Ok);
    t.DrawQuad(0, 0, 64, 64, 0xFFFFFFFFu);
    std::vector<std::pair<int, int>> expected;
    for (int y = 20; y < 25; ++y)
        for (int x = 10; x < 40; ++x)
            expected.push_back({x, y});
    EXPECT_EQ(Covered(t, 0xFF000000u), expected);
}

TEST(Raster, LineDrawsItsFirstPixelAndNotItsLast)
{
    TestDevice t(16, 16);
    t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
    ScreenVertex line[4] = {{2, 5, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {6, 5, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                            {9, 9, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {9, 6, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
    // Two lines: (2,5) to (6,5) lights pixels 2 to 5, leaving out the end pixel 6; (9,9) to (9,6)
    // runs upward, lighting 9, 8 and 7 and leaving out 6.
    ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::LineList, 2, line, sizeof line[0]), Result::Ok);
    std::vector<std::pair<int, int>> expected = {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {9, 7}, {9, 8}, {9, 9}};
    auto got = Covered(t, 0xFF000000u);
    // Sorted by row and then column, the order in which Covered reports pixels.
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(got, expected);
}

TEST(Raster, OrthographicWorldQuadLandsOnTheExpectedPixels)
{
    // The program's 2D-in-3D set-up: a left-handed orthographic projection over the target.
    TestDevice t(800, 600);
    t.device->Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
    plat::Mat4 proj;
    // 800 by 600 units over an 800 by 600 target; the checks below expect x and y from −10 to 10
    // to cover columns 390 to 409 and rows 290 to 309, with one pixel beyond each edge left black.
    plat::MatrixOrthoLH(&proj, 800, 600, 0, 1);
    t.device->SetTransform(TransformType::Projection, &proj);
    t.device->SetFVF(kFvfWorldVertex);
    WorldVertex v[4] = {{-10, 10, 0.5f, 0xFF00FF00u, 0, 0, 0}, {-10, -10, 0.5f, 0xFF00FF00u, 0, 0, 1},
                        {10, 10, 0.5f, 0xFF00FF00u, 0, 1, 0},  {10, -10, 0.5f, 0xFF00FF00u, 0, 1, 1}};
    ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
    EXPECT_EQ(t.Pixel(390, 290), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(409, 309), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(389, 300), 0xFF000000u);
    EXPECT_EQ(t.Pixel(410, 300), 0xFF000000u);
    EXPECT_EQ(t.Pixel(400, 289), 0xFF000000u);
    EXPECT_EQ(t.Pixel(400, 310), 0xFF000000u);
    // Transformed vertices can still take the quad path, as the count shows.
    EXPECT_GT(t.device->QuadPathPixels(), 0u);
}

TEST(Raster, TriangleThroughTheNearPlaneIsClipped)
{
    // The last argument gives the device a depth buffer, which is cleared to 1 along with the
    // target below.
    TestDevice t(64, 64, Format::X8R8G8B8, true);
    t.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    plat::Mat4 proj;
    // Near plane at 1: the third vertex, at z −10, lies behind it, so the triangle must be cut
    // there rather than drawn through the camera.
    plat::MatrixPerspectiveFovLH(&proj, 1.0f, 1.0f, 1.0f, 100.0f);
    t.device->SetTransform(TransformType::Projection, &proj);
    t.device->SetFVF(kFvfWorldVertex);
    // A floor triangle with one corner behind the camera: only the part in front is drawn.
    WorldVertex v[3] = {{-5, -5, 10, 0xFFFF0000u, 0, 0, 0}, {5, -5, 10, 0xFFFF0000u, 0, 0, 0}, {0, -5, -10, 0xFFFF0000u, 0, 0, 0}};
    ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]), Result::Ok);
    auto covered = Covered(t, 0xFF000000u);
    EXPECT_GT(covered.size(), 100u);
    // Every lit pixel must be the plain red of the triangle, so a stray or wrongly coloured piece
    // from the clipped part fails.
    for (auto [x, y] : covered)
        EXPECT_EQ(t.Pixel(x, y), 0xFFFF0000u);
}

TEST(Raster, RandomScenesGiveTheSamePixelsOnEveryPath)
{
    // Random quads and triangles with random texture coordinates (wrapping, clamping, mirrored,
    // minified and magnified), colours, filters and blending, drawn with the specialised kernels
    // and the quad path, and again with the general code only.
    std::mt19937 rng(20261212u);
    // A float in [0, 1) in steps of 1/100000.
    auto unit = [&] { return static_cast<float>(rng() % 100000u) / 100000.0f; };
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * unit(); };
    // A random colour, made fully opaque one time in three and otherwise keeping its random alpha.
    auto color = [&] { return rng() | (rng() % 3 == 0 ? 0xFF000000u : 0u); };
    uint64_t quadPixels = 0;
    for (int round = 0; round < 12; ++round) {
        // Rounds cycle through X8R8G8B8, A8R8G8B8 and R5G6B5, so each format gets four of the
        // twelve.
        const Format format = round % 3 == 2 ? Format::R5G6B5 : (round % 3 == 1 ? Format::A8R8G8B8 : Format::X8R8G8B8);
        // Each round draws its seed from rng and reseeds before each pass, so both passes consume
        // the same random numbers and therefore draw the same scene.
        const uint32_t seed = rng();
        std::vector<uint32_t> images[2];
        for (int pass = 0; pass < 2; ++pass) {
            rng.seed(seed); // both passes draw the same scene
            // The A8R8G8B8 rounds draw over an X8R8G8B8 back buffer into a render-target texture
            // that is set below.
            TestDevice t(96, 80, format == Format::A8R8G8B8 ? Format::X8R8G8B8 : format);
            t.device->SetFastPathsEnabled(pass == 0);
            Texture* target = nullptr;
            Surface* level = nullptr;
            if (format == Format::A8R8G8B8) {
                // A8R8G8B8 is only a render-target texture format.
                ASSERT_EQ(t.device->CreateTexture(96, 80, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &target),
                          Result::Ok);
                target->GetSurfaceLevel(0, &level);
                t.device->SetRenderTarget(0, level);
            }
            std::vector<uint32_t> texels(16 * 8);
            for (uint32_t& p : texels)
                // Clear and opaque texels too, as the font pages and the atlas have.
                p = rng() % 3 == 0 ? rng() & 0x00FFFFFFu : rng() | (rng() % 2 ? 0xFF000000u : 0u);
            Texture* tex = t.MakeTexture(16, 8, texels);
            t.device->Clear(0, nullptr, kClearTarget, 0x80404040u, 1.0f, 0);
            for (int i = 0; i < 40; ++i) {
                t.device->SetTexture(0, rng() % 5 == 0 ? nullptr : tex);
                uint32_t filter = rng() % 2 ? kFilterLinear : kFilterPoint;
                t.device->SetSamplerState(0, SamplerState::MagFilter, filter);
                t.device->SetSamplerState(0, SamplerState::MinFilter, filter);
                const uint32_t modes[] = {kAddressWrap, kAddressClamp, kAddressMirror};
                t.device->SetSamplerState(0, SamplerState::AddressU, modes[rng() % 3]);
                t.device->SetSamplerState(0, SamplerState::AddressV, modes[rng() % 3]);
                t.device->SetRenderState(RenderState::AlphaBlendEnable, rng() % 2);
                t.device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
                t.device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
                ScreenVertex v[4];
                // x0 is whole or off by half a pixel either way, and y0 is whole or has a random
                // fraction; x1 may come before x0, so some quads are reversed left to right.
                float x0 = std::floor(range(-10, 90)) + (rng() % 2 ? 0.5f : 0.0f) * (rng() % 2 ? 1 : -1);
                float y0 = std::floor(range(-10, 70)) + (rng() % 3 == 0 ? range(0, 1) : 0.0f);
                float x1 = x0 + range(-40, 60), y1 = y0 + range(1, 50);
                float u0 = range(-2, 2), v0 = range(-2, 2);
                // u alike at both ends: one texel along every row, as solid fills and gradients have.
                float u1 = rng() % 3 == 0 ? u0 : u0 + range(-3, 3), v1 = v0 + range(-3, 3);
                Quad(v, x0, y0, x1, y1, color(), u0, v0, u1, v1);
                if (rng() % 2) {
                    // A gradient along one axis keeps the two halves alike; four corners do not.
                    v[2].diffuse = v[3].diffuse = color();
                    if (rng() % 3 == 0)
                        v[1].diffuse = color();
                }
                if (rng() % 4 == 0) {
                    v[3].x += range(-8, 8); // no longer a rectangle: two plain triangles
                    v[3].u += range(-1, 1);
                }
                // The batchers send their quads as an indexed list in the quad index buffer's order.
                const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
                // Half of the quads go as an indexed list and the rest as a two-triangle strip.
                if (rng() % 2)
                    ASSERT_EQ(t.device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, list, Format::Index16, v,
                                                               sizeof v[0]),
                              Result::Ok);
                else
                    ASSERT_EQ(t.device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
            }
            // In the A8R8G8B8 rounds the image is read from the render-target level, otherwise
            // from the back buffer.
            images[pass] = SurfaceToArgb(level ? *level : *t.Back());
            // Only the fast pass counts quad-path pixels; the total over all rounds must exceed
            // 10000 at the end.
            if (pass == 0)
                quadPixels += t.device->QuadPathPixels();
            tex->Release();
            if (level) {
                // The back buffer is made the render target again before the level and its texture
                // are released, so the level is no longer bound when it goes.
                Surface* back = nullptr;
                t.device->GetBackBuffer(&back);
                t.device->SetRenderTarget(0, back);
                back->Release();
                level->Release();
                target->Release();
            }
        }
        ASSERT_EQ(images[0].size(), images[1].size());
        for (size_t i = 0; i < images[0].size(); ++i)
            ASSERT_EQ(images[0][i], images[1][i]) << "round " << round << " pixel " << i % 96 << "," << i / 96;
    }
    EXPECT_GT(quadPixels, 10000u);
}

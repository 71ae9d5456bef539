// Labels and image rectangles: the colours they queue with the window's alpha, what a null text
// or the hidden word does, and the quads of an image rectangle.
#include "UiTestEnv.h"

#include "ui/controls/Label.h"

namespace {

class Labels : public ::testing::Test {
protected:
    void SetUp() override { window.Open(); }
    void TearDown() override { window.ReleaseControls(); }

    // Resets the font's glyph queues first, so the colours returned are only those queued by this
    // one Draw call. Each glyph contributes one colour, so the two-letter text "ab" yields two
    // entries.
    std::vector<uint32_t> DrawnColours(CControl* c)
    {
        env.font.ResetQueues();
        c->Draw();
        return env.QueuedColours();
    }

    UiTestEnv env;
    TestWindow window;
};

TEST_F(Labels, TextColoursFollowTheWindowAlphaAndTheEnabledByte)
{
    struct Case {
        const char* what;
        bool colorLabel;
        uint8_t enabled;
        uint8_t alpha;
        uint32_t expected;
    };
    // The label's own alpha byte (0xAA) is replaced, never kept. At a window alpha of 255 an
    // enabled label gets 0xFF and a disabled one 0x7F, which is half of 255. At alpha 100 they get
    // 0x64 and 0x32, again half. A colour label keeps the full alpha even when disabled.
    const Case cases[] = {
        { "label", false, 1, 255, 0xFF123456 },
        { "disabled label", false, 0, 255, 0x7F123456 },
        { "disabled colour label", true, 0, 255, 0xFF123456 },
        { "fading label", false, 1, 100, 0x64123456 },
        { "fading disabled label", false, 0, 100, 0x32123456 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLabel* label = c.colorLabel ? CreateColorLabel(&window, 5, 6, "ab", 0xAA123456, 0)
                                     : CreateLabel(&window, 5, 6, "ab", 0xAA123456, 0);
        label->enabled = c.enabled;
        window.alphaByte = c.alpha;
        EXPECT_EQ(DrawnColours(label), (std::vector<uint32_t> { c.expected, c.expected }));
        // The shadow goes first, black, one pixel right and down, with the full window alpha.
        label->shadow = 1;
        std::vector<uint32_t> shadowed = DrawnColours(label);
        // The shadow's two glyphs come first, then the text's two, so index 2 is the text's first
        // glyph. Comparing queue entries 0 and 2 therefore compares the same letter's shadow and
        // text.
        ASSERT_EQ(shadowed.size(), 4u);
        EXPECT_EQ(shadowed[0], static_cast<uint32_t>(c.alpha) << 24);
        EXPECT_EQ(env.font.GetPageQueue(0)[0].x, env.font.GetPageQueue(0)[2].x + 1);
        EXPECT_EQ(env.font.GetPageQueue(0)[0].y, env.font.GetPageQueue(0)[2].y + 1);
        EXPECT_EQ(shadowed[2], c.expected);
    }
}

TEST_F(Labels, ANullTextOrTheHiddenWordDrawsNothingAndLabelsTakeNoClicks)
{
    CLabel* label = CreateLabel(&window, 0, 0, nullptr, 0xFFFFFF, 1);
    EXPECT_TRUE(DrawnColours(label).empty());
    label->text = "x";
    EXPECT_EQ(DrawnColours(label).size(), 2u);
    label->hidden = 1;
    EXPECT_TRUE(DrawnColours(label).empty());
    // Even a point at the window's client origin, where this label sits at (0, 0), misses it. The
    // label also stays the last control in the window's list.
    EXPECT_FALSE(label->HitTest(window.clientX, window.clientY));
    EXPECT_EQ(window.controls.back(), label);
}

TEST_F(Labels, AnImageRectangleIsOneQuadWithoutShadowAndTwoWithIt)
{
    CImageRect* image = CreateImageRect(&window, 10, 12, 16, 8);
    image->SetUV(0.25f, 0.5f, 0.75f, 1.0f);
    // The defaults a new image rectangle starts with: a shadow, and a width of 0 even though 16
    // was passed. The 16 shows up only as the drawn quad's extent, checked further down.
    EXPECT_EQ(image->shadow, 1);
    EXPECT_EQ(image->width, 0);
    env.device->SetRecorder(&env.recorder);
    // Draws the image inside one batch and collects the vertices of every recorded draw call. Each
    // quad contributes six vertices, so 12 means two quads.
    auto quads = [&] {
        env.recorder.Clear();
        env.batcher.Begin(100);
        image->Draw();
        env.batcher.End();
        std::vector<plat::gfx::RecordedVertex> v;
        for (const plat::gfx::RecordedCall* draw : env.recorder.Draws())
            v.insert(v.end(), draw->vertices.begin(), draw->vertices.end());
        return v;
    };
    window.alphaByte = 200;
    std::vector<plat::gfx::RecordedVertex> both = quads();
    ASSERT_EQ(both.size(), 12u);
    // 200 is 0xC8. The black shadow quad is drawn before the white image quad, and both carry the
    // window alpha.
    EXPECT_EQ(both[0].diffuse, 0xC8000000u);
    EXPECT_EQ(both[6].diffuse, 0xC8FFFFFFu);
    image->shadow = 0;
    std::vector<plat::gfx::RecordedVertex> one = quads();
    ASSERT_EQ(one.size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minU = 1e9f, maxU = -1e9f;
    for (const auto& v : one) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minU = std::min(minU, v.u);
        maxU = std::max(maxU, v.u);
    }
    // x spans from client x + 10 to + 26, the rectangle's 16-pixel width. u spans the first and
    // third values given to SetUV.
    EXPECT_EQ(minX, window.clientX + 10);
    EXPECT_EQ(maxX, window.clientX + 26);
    EXPECT_EQ(minU, 0.25f);
    EXPECT_EQ(maxU, 0.75f);
    image->hidden = 1;
    EXPECT_TRUE(quads().empty());
}

} // namespace

// The control base on a bare device: the pulse of the focus frame and the tooltip's conditions and
// fade.
#include "UiTestEnv.h"

#include "app/GameCore.h"

namespace {

class PlainControl : public CControl {
public:
    PlainControl(CWindowBase* w, float px, float py, int32_t wide, int32_t high)
    {
        owner = w;
        SetPosition(px, py);
        SetControlSize(wide, high);
        w->AddControl(this, 1);
    }
    void Draw() override { }
};

class Control : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Open();
        window.focused = 1;
        box = new PlainControl(&window, 20, 30, 60, 20);
        env.device->SetRecorder(&env.recorder);
    }
    void TearDown() override
    {
        window.ReleaseControls();
        g_appActive.store(1);
    }

    // The alphas of the focus rings drawn by one focus-frame pass (inner ring first).
    std::vector<uint32_t> RingAlphas()
    {
        env.recorder.Clear();
        env.batcher.Begin(100);
        box->DrawFocusFrame();
        env.batcher.End();
        std::vector<uint32_t> alphas;
        for (const plat::gfx::RecordedCall* draw : env.recorder.Draws())
            for (size_t v = 0; v < draw->vertices.size(); v += 6)
                if ((draw->vertices[v].diffuse & 0xFFFFFF) == 0x44FF44)
                    alphas.push_back(draw->vertices[v].diffuse >> 24);
        return alphas;
    }

    // The balloon's vertex alpha of one tooltip pass, or -1 when none was drawn.
    int32_t TooltipAlpha()
    {
        env.recorder.Clear();
        box->DrawTooltip();
        for (const plat::gfx::RecordedCall* draw : env.recorder.Draws())
            if (draw->indexed && draw->primitiveCount == 6)
                return static_cast<int32_t>(draw->vertices[0].diffuse >> 24);
        return -1;
    }

    UiTestEnv env;
    TestWindow window;
    PlainControl* box = nullptr;
};

TEST_F(Control, TheFocusFramePulsesFromFullStrength)
{
    window.SetFocusControl(box);
    // Full strength at once: 255 x 0.8 for the inner ring, half and a quarter outside.
    std::vector<uint32_t> first = RingAlphas();
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first[0], 204u);
    EXPECT_EQ(first[4], 102u);
    EXPECT_EQ(first[8], 51u);
    // |sin| of a phase that moves 0.1 a tick: nearly gone after 16 ticks, back after 31.
    std::vector<uint32_t> inner;
    for (int tick = 1; tick <= 31; ++tick)
        inner.push_back(RingAlphas().at(0));
    EXPECT_LT(inner[16 - 1], 10u);
    EXPECT_GE(inner[31 - 1], 200u);
    // Nothing while the window or the control lacks the focus, or the control is disabled.
    window.focused = 0;
    EXPECT_TRUE(RingAlphas().empty());
    window.focused = 1;
    box->enabled = 0;
    EXPECT_TRUE(RingAlphas().empty());
    box->enabled = 1;
    window.SetFocusControl(nullptr);
    EXPECT_TRUE(RingAlphas().empty());
}

TEST_F(Control, ATooltipFadesInOverTenTicksWhileTheMouseRests)
{
    box->tooltip = "Tip";
    const int32_t left = static_cast<int32_t>(window.clientX) + 20, top = static_cast<int32_t>(window.clientY) + 30;
    env.Mouse(left + 59, top + 19, false);
    std::vector<int32_t> alphas;
    for (int i = 0; i < 12; ++i)
        alphas.push_back(TooltipAlpha());
    EXPECT_EQ(alphas[0], 0);
    for (int i = 1; i <= 10; ++i)
        EXPECT_GT(alphas[i], alphas[i - 1]) << i;
    EXPECT_EQ(alphas[10], 255);
    EXPECT_EQ(alphas[11], 255);

    // Leaving the control drops the tooltip at once; coming back starts the fade again.
    env.Mouse(left + 60, top + 19, false);
    EXPECT_EQ(TooltipAlpha(), -1);
    EXPECT_EQ(box->tooltipFade, 0.0f);
    env.Mouse(left, top, false);
    EXPECT_EQ(TooltipAlpha(), 0);
}

// A balloon that would leave the 800 x 600 screen is drawn wholly inside it, its text with it; one
// with room keeps its place over the control.
TEST_F(Control, ATooltipStaysOnTheScreenAndInTheAreaItIsDrawnInto)
{
    box->tooltip = "A long tooltip text";
    const float balloonWidth = 40.0f + g_pFontRenderer->MeasureWidth(box->tooltip);
    const plat::gfx::Viewport screen { 0, 0, 800, 600, 0.0f, 1.0f };
    // A panel draws into its container's client area, here 200..600 x 50..450.
    const plat::gfx::Viewport panelArea { 200, 50, 400, 400, 0.0f, 1.0f };
    const struct {
        const char* what;
        const plat::gfx::Viewport* area;
        float windowX, windowY; // where the window goes; the control sits at (20, 30) of its client area
        float left, top; // where the balloon must start
    } cases[] = {
        { "room all round", &screen, 100, 100, 102 + 20 + 26, 121 + 30 - 32 },
        { "right edge", &screen, 800 - 100, 100, 800 - balloonWidth, 121 + 30 - 32 },
        { "left and top edges", &screen, -50, -40, 0, 0 },
        { "right and top edges of a panel's area", &panelArea, 500, 30, 600 - balloonWidth, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.device->SetViewport(c.area);
        window.MoveTo(c.windowX, c.windowY);
        env.Mouse(
            static_cast<int32_t>(window.clientX) + 75, static_cast<int32_t>(window.clientY) + 45, false);
        env.recorder.Clear();
        box->DrawTooltip();
        const std::vector<const plat::gfx::RecordedCall*> draws = env.recorder.Draws();
        ASSERT_GE(draws.size(), 2u) << "the balloon and its text";
        ASSERT_TRUE(draws[0]->indexed);
        EXPECT_EQ(draws[0]->vertices[0].x, c.left);
        EXPECT_EQ(draws[0]->vertices[0].y, c.top);
        for (const plat::gfx::RecordedCall* draw : draws)
            for (const plat::gfx::RecordedVertex& v : draw->vertices) {
                EXPECT_GE(v.x, c.left);
                EXPECT_LE(v.x, c.left + balloonWidth);
                EXPECT_GE(v.y, c.top);
                EXPECT_LE(v.y, c.top + 32);
            }
    }
    env.device->SetViewport(&screen);
}

TEST_F(Control, NoTooltipUnlessEveryConditionHolds)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        { "application inactive", [] { g_appActive.store(0); } },
        { "owner unfocused", [&] { window.focused = 0; } },
        { "hidden", [&] { box->hidden = 1; } },
        { "no text", [&] { box->tooltip = nullptr; } },
        // Partly outside the client area, with the mouse on the outside part.
        { "outside the owner's client area", [&] {
              box->SetPosition(window.clientWidth - 10, 30);
              env.Mouse(static_cast<int32_t>(window.clientX + window.clientWidth) + 2,
                        static_cast<int32_t>(window.clientY) + 35, false);
          } },
        { "outside an owner's owner", [&] {
              static TestWindow outer;
              outer.Open();
              outer.MoveTo(500, 400);
              window.owner = &outer;
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->tooltip = "Tip";
        box->hidden = 0;
        box->SetPosition(20, 30);
        window.focused = 1;
        window.owner = nullptr;
        g_appActive.store(1);
        env.Mouse(static_cast<int32_t>(window.clientX) + 25, static_cast<int32_t>(window.clientY) + 35, false);
        TooltipAlpha();
        EXPECT_GT(box->tooltipFade, 0.0f);
        c.spoil();
        EXPECT_EQ(TooltipAlpha(), -1);
        EXPECT_EQ(box->tooltipFade, 0.0f);
    }
    window.owner = nullptr;
}

} // namespace

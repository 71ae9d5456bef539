// The bench on the real operator start-up: a standard window's look probed on presented frames,
// clicks, drags, the close box, Tab, the focus ring and the tooltip through scripted input, and the
// textures coming back after a device reset.
#include "UiBench.h"

#include "app/GameCore.h"
#include "app/TextField.h"
#include "app/TextInputManager.h"
#include "draw/FontRenderer.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/Label.h"
#include "ui/window/TooltipBalloon.h"

#include "support/seams/PlainTextField.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

class Spot : public CControl {
public:
    void Draw() override { }
};

// A standard window: frame, caption, close box, a line of text, a picture from the atlas and two
// spots that take the keyboard focus, the first with a tooltip.
class BenchWindow : public CWindowBase {
public:
    BenchWindow(float px, float py, bool fades = true)
        : m_x(px)
        , m_y(py)
    {
        if (fades) {
            openingPhase = WindowFadeIn;
            closingPhase = WindowFadeOut;
        }
        runningPhase = Running;
    }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = "Bench";
        closeBoxShown = closeBoxActive = 1;
        SetSize(300, 200);
        MoveTo(m_x, m_y);
        CreateLabel(this, 10, 10, "Label line", 0xFFFFFF, 1);
        CImageRect* icon = CreateImageRect(this, 10, 40, 14, 13);
        icon->SetUV(17 / 512.0f, 450 / 512.0f, 31 / 512.0f, 463 / 512.0f);
        icon->shadow = 0;
        for (int i = 0; i < 2; ++i) {
            auto* spot = new Spot();
            spot->owner = this;
            spot->SetPosition(100.0f + 60.0f * i, 100);
            spot->SetControlSize(40, 20);
            spot->focusable = 1;
            AddControl(spot, 1);
            spots[i] = spot;
        }
        spots[0]->tooltip = "Tip text";
        AddTooltipControl(spots[0]);
    }
    static void Running(CWindowBase* w)
    {
        w->UpdateCloseBox();
        StandardRunningPhase(w);
    }
    void Draw() override
    {
        DrawStandard();
        // What this window queued, before later text of the frame replaces it.
        glyphs.assign(g_pFontRenderer->GetPageQueue(0), g_pFontRenderer->GetPageQueue(0) + g_pFontRenderer->GetPageCount(0));
        DrawTooltips();
    }

    Spot* spots[2] {};
    std::vector<FontGlyph> glyphs;

private:
    float m_x, m_y;
};

class Bench : public UiBench {
protected:
    BenchWindow* OpenBench(float x, float y, bool focus = true)
    {
        auto* w = new BenchWindow(x, y);
        g_pWindowManager->OpenWindow(w, focus ? 1 : 0);
        RunFrames(25);
        return w;
    }
    // A tooltip balloon as the presented frame shows it: with the mouse resting at (mx, my) on the
    // control, the pixels of the region x0..x1, y0..y1 that differ from the frame drawn without
    // the control's tooltip, once the balloon has faded in.
    struct Balloon {
        int32_t left = INT32_MAX, right = -1; // the leftmost and rightmost column changed
        int32_t lowest = -1; // the lowest row changed: the tip of the tail
        int32_t tipLeft = INT32_MAX, tipRight = -1; // the columns changed in that row
    };
    Balloon TraceBalloon(
        CControl* control, int32_t mx, int32_t my, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        const char* tip = control->tooltip;
        const auto w = static_cast<uint32_t>(x1 - x0), h = static_cast<uint32_t>(y1 - y0);
        MouseTo(mx, my);
        control->tooltip = nullptr;
        RunFrames(2);
        const std::vector<uint32_t> plain = Crop(x0, y0, w, h);
        control->tooltip = tip;
        RunFrames(12);
        EXPECT_EQ(control->tooltipFade, 1.0f) << "the balloon faded in";
        const std::vector<uint32_t> shown = Crop(x0, y0, w, h);
        Balloon b;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const size_t at = static_cast<size_t>(y - y0) * w + static_cast<size_t>(x - x0);
                if (shown[at] == plain[at])
                    continue;
                if (y != b.lowest) {
                    b.lowest = y;
                    b.tipLeft = INT32_MAX;
                    b.tipRight = -1;
                }
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.tipLeft = std::min(b.tipLeft, x);
                b.tipRight = std::max(b.tipRight, x);
            }
        return b;
    }

    // The brightest pixel (by its sum of channels) in a rectangle of the last frame.
    uint32_t Brightest(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        uint32_t best = 0;
        int bestSum = -1;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = Probe(x, y);
                const int sum = static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
                if (sum > bestSum) {
                    bestSum = sum;
                    best = p;
                }
            }
        return best;
    }
};

TEST_F(Bench, AStandardWindowFocusedAndNot)
{
    BenchWindow* w = OpenBench(100, 100);
    const int32_t x = 100, y = 100, W = 300, H = 200;
    struct Look {
        uint32_t titleLeft, titleRight, frame, caption;
    };
    const Look focused { 0x333300, 0xA2A24D, 0x808000, 0xFFFFFF };
    const Look unfocused { 0x000000, 0x555555, 0x555555, 0x777777 };
    for (bool hasFocus : { true, false }) {
        SCOPED_TRACE(hasFocus ? "focused" : "not focused");
        if (!hasFocus) {
            OpenBench(500, 400);
            ASSERT_EQ(w->focused, 0);
        }
        const Look& look = hasFocus ? focused : unfocused;
        EXPECT_TRUE(Near(Probe(x + 2, y + 10), look.titleLeft));
        EXPECT_TRUE(Near(Probe(x + W - 3, y + 10), look.titleRight));
        // Outer border in the frame colour, the inner one black, on all four sides.
        for (auto [px, py] : { std::pair { x, y + 50 }, { x + W - 1, y + 50 }, { x + 50, y + H - 1 }, { x + 50, y } })
            EXPECT_EQ(Probe(px, py), look.frame) << px << "," << py;
        for (auto [px, py] : { std::pair { x + 1, y + 50 }, { x + W - 2, y + 50 }, { x + 50, y + H - 2 }, { x + 50, y + 1 } })
            EXPECT_EQ(Probe(px, py), 0x000000u) << px << "," << py;
        // The separator under the title bar: frame colour, then black.
        EXPECT_EQ(Probe(x + 50, y + 19), look.frame);
        EXPECT_EQ(Probe(x + 50, y + 20), 0x000000u);
        EXPECT_TRUE(Near(Probe(x + 3, y + 22), 0xBDB6AD, 4));
        // The caption's strokes reach its colour (the scaled glyphs are filtered, so nearly).
        EXPECT_TRUE(Near(Brightest(x + 3, y + 4, x + 60, y + 19), look.caption, 0x30));
        // The close box with its cross and bevel.
        const int32_t bx = x + W - 20, by = y + 4;
        EXPECT_EQ(Probe(bx + 6, by + 7), 0x000000u);
        EXPECT_EQ(Probe(bx + 5, by), 0xFFFFFFu);
        EXPECT_EQ(Probe(bx + 5, by + 13), 0x000000u);
        EXPECT_TRUE(Near(Probe(bx + 2, by + 8), 0xA8A29B, 24));
    }
}

TEST_F(Bench, FadesFollowTheFrameClock)
{
    // 17 ms a frame is one tick of the frame clock, 50 ms three: a fade takes 20 frames or 7.
    for (auto [ms, frames] : { std::pair { 17u, 20 }, std::pair { 50u, 7 } }) {
        SCOPED_TRACE(ms);
        auto* w = new BenchWindow(100, 100);
        g_pWindowManager->OpenWindow(w, 1);
        int n = 0;
        while (w->currentPhase != w->runningPhase && n < 100) {
            RunFrames(1, ms);
            ++n;
        }
        EXPECT_EQ(n, frames);
        w->Close();
        RunFrames(frames + 1, ms);
        EXPECT_EQ(FindWindow<BenchWindow>(), nullptr);
    }
}

// A regression snapshot of the standard window, focused, with a line of text and a picture.
// After an intended change regenerate it with VELDRAN_REGENERATE_GOLDEN=1 and look at it.
TEST_F(Bench, StandardWindowGolden)
{
    OpenBench(100, 100);
    ExpectGolden("standard_window.png", Crop(100, 100, 300, 200), 300, 200);
}

TEST_F(Bench, TheCaptionIsQueuedAtScaleZeroPointNine)
{
    BenchWindow* w = OpenBench(100, 100);
    // The caption's glyphs are 14 pixels tall (16 x 0.9), the label's 15 (16 x 0.99); both come
    // with a shadow.
    int caption = 0, label = 0;
    for (const FontGlyph& g : w->glyphs) {
        if (g.y == 104)
            caption += g.height == 14 ? 1 : -100;
        if (g.y == 131)
            label += g.height == 15 ? 1 : -100;
    }
    EXPECT_EQ(caption, 5);
    EXPECT_EQ(label, 10);
    int shadows = 0;
    for (const FontGlyph& g : w->glyphs)
        shadows += (g.y == 105 || g.y == 132) && (g.colour & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_EQ(shadows, 15);
}

TEST_F(Bench, TheCloseBoxArmsOnAPressAndClosesOnTheReleaseElsewhere)
{
    BenchWindow* w = OpenBench(100, 100);
    const int32_t bx = 100 + 300 - 20, by = 104;
    MouseTo(bx + 7, by + 7);
    RunFrames(1);
    Button(0, true);
    RunFrames(2);
    EXPECT_EQ(w->closeBoxArmed, 1);
    EXPECT_EQ(w->dragging, 0);
    EXPECT_EQ(Probe(bx + 6, by + 7), 0x333333u);
    EXPECT_TRUE(Near(Probe(bx + 2, by + 8), 0xE9E4DC, 24));
    MouseTo(600, 500);
    RunFrames(1);
    Button(0, false);
    RunFrames(1);
    EXPECT_EQ(w->closeBoxArmed, 0);
    // It fades out over 20 ticks and is gone the step after.
    RunFrames(22);
    EXPECT_EQ(FindWindow<BenchWindow>(), nullptr);
    EXPECT_EQ(g_pWindowManager->focusedWindow, nullptr);
}

TEST_F(Bench, AClickRaisesAndADragMovesTheWindow)
{
    BenchWindow* low = OpenBench(100, 100);
    BenchWindow* high = OpenBench(200, 150);
    // The overlap shows the upper window's client area.
    EXPECT_TRUE(Near(Probe(250, 200), Probe(210, 180), 40));
    Click(120, 200);
    EXPECT_EQ(g_pWindowManager->windows.back(), low);
    EXPECT_EQ(g_pWindowManager->focusedWindow, low);
    EXPECT_EQ(high->focused, 0);
    // Drag by the title bar: the window follows, waits while the mouse is off the display, stops on release.
    MouseTo(150, 110);
    RunFrames(1);
    Button(0, true);
    RunFrames(1);
    MouseTo(250, 160);
    RunFrames(1);
    EXPECT_EQ(low->x, 200);
    EXPECT_EQ(low->y, 150);
    MouseTo(900, 160);
    RunFrames(1);
    EXPECT_EQ(low->x, 200);
    Button(0, false);
    MouseTo(300, 300);
    RunFrames(2);
    EXPECT_EQ(low->dragging, 0);
    EXPECT_EQ(low->x, 200);
    EXPECT_EQ(Probe(200, 200), 0x808000u);
}

TEST_F(Bench, TabAndTheFocusRing)
{
    BenchWindow* w = OpenBench(100, 100);
    // No focused control: Tab does nothing.
    Press(plat::input::kKeyTab);
    EXPECT_EQ(w->focusedControl, nullptr);
    // A click gives a spot the focus; its ring starts at 204 of 255 over the background.
    Click(w->clientRect.left + 110, w->clientRect.top + 110);
    ASSERT_EQ(w->focusedControl, w->spots[0]);
    const int32_t left = w->clientRect.left + 100, top = w->clientRect.top + 100;
    const uint32_t bg = Probe(left + 20, top + 10), ring = Probe(left - 1, top + 10);
    // The release frame showed the pulse one tick on: 204 x |sin(pi/2 + 0.1)|, about 203.
    const int green = static_cast<int>((bg >> 8) & 0xFF);
    const int expectedGreen = green + (0xFF - green) * 203 / 255;
    EXPECT_NEAR(static_cast<int>((ring >> 8) & 0xFF), expectedGreen, 6);
    Press(plat::input::kKeyTab);
    EXPECT_EQ(w->focusedControl, w->spots[1]);
    Press(plat::input::kKeyTab);
    EXPECT_EQ(w->focusedControl, w->spots[0]);
}

TEST_F(Bench, TheTooltipFadesInOnlyWhileTheApplicationIsActive)
{
    BenchWindow* w = OpenBench(100, 100);
    const int32_t left = w->clientRect.left + 100, top = w->clientRect.top + 100;
    // The balloon's body sits above the control: x0 = left + 16, y0 = top - 32.
    const int32_t bodyX = left + 16 + 30, bodyY = top - 32 + 5;
    const uint32_t before = Probe(bodyX, bodyY);
    g_appActive.store(0);
    MouseTo(left + 5, top + 5);
    RunFrames(15);
    EXPECT_EQ(Probe(bodyX, bodyY), before);
    EXPECT_EQ(w->spots[0]->tooltipFade, 0.0f);
    g_appActive.store(1);
    RunFrames(1);
    EXPECT_LT(w->spots[0]->tooltipFade, 0.2f);
    RunFrames(12);
    EXPECT_EQ(w->spots[0]->tooltipFade, 1.0f);
    EXPECT_TRUE(Near(Probe(bodyX, bodyY), 0xFFFFEE));
    // The mouse leaves: gone at once.
    MouseTo(left - 30, top + 5);
    RunFrames(1);
    EXPECT_EQ(w->spots[0]->tooltipFade, 0.0f);
}

// A balloon that would leave the screen moves inside it while its tail stays on the control: the
// balloon's lowest row, the tail's tip, lies just above the control and within its columns, and the
// body shows whole.
TEST_F(Bench, ATooltipsTailStaysOnItsControlAtTheScreensEdges)
{
    BenchWindow* w = OpenBench(100, 100);
    Spot* spot = w->spots[0];
    const auto balloonWidth
        = static_cast<int32_t>(TooltipBalloonWidth(g_pFontRenderer->MeasureWidth(spot->tooltip)));
    const struct {
        const char* what;
        float windowX, windowY; // the spot sits at (102, 121) from the window's corner
        bool moved;
    } cases[] = {
        { "room all round", 100, 100, false },
        { "right edge", 800 - 142, 100, true },
        { "left edge", -20 - 102, 100, true },
        { "bottom and right edges", 800 - 142, 600 - 20 - 121, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->MoveTo(c.windowX, c.windowY);
        const auto left = static_cast<int32_t>(w->clientX + spot->x),
                   top = static_cast<int32_t>(w->clientY + spot->y);
        const int32_t right = left + spot->width;
        // The region the balloon may take: above the control, as far to each side as it may move.
        const Balloon b
            = TraceBalloon(spot, std::clamp(left + 20, 5, 794), top + 10, std::max(0, left - balloonWidth),
                top - 40, std::min(800, right + balloonWidth), top + spot->height);
        EXPECT_EQ(b.lowest, top - 1) << "the tail's tip touches the control";
        EXPECT_GE(b.tipLeft, left) << "the tip over the control";
        EXPECT_LT(b.tipRight, right) << "the tip over the control";
        EXPECT_GE(b.right - b.left + 1, balloonWidth - 1) << "the body shows whole";
        EXPECT_EQ(b.left == 0 || b.right == 799, c.moved) << b.left << ".." << b.right;
    }
}

TEST_F(Bench, TexturesComeBackAfterADeviceReset)
{
    BenchWindow* w = OpenBench(100, 100);
    CTextureCache* cache = GetTextureCache();
    ASSERT_NE(cache, nullptr);
    // The atlas and the font pages live in the default pool (VRAM_ONLY=1).
    int defaultPool = 0;
    for (const CTexture* t : cache->GetList())
        defaultPool += t->pool == plat::gfx::Pool::Default ? 1 : 0;
    EXPECT_GE(defaultPool, 13);
    auto region = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        std::vector<uint32_t> pixels;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                pixels.push_back(Probe(x, y));
        return pixels;
    };
    const int32_t cx = w->clientRect.left, cy = w->clientRect.top;
    const std::vector<uint32_t> text = region(cx + 10, cy + 10, cx + 100, cy + 26);
    const std::vector<uint32_t> icon = region(cx + 10, cy + 40, cx + 24, cy + 53);
    window->Gfx().SimulateDeviceNotReset();
    RunFrames(3);
    window->Gfx().ClearDeviceLoss();
    RunFrames(2);
    for (const CTexture* t : cache->GetList())
        if (t->pool == plat::gfx::Pool::Default) {
            EXPECT_NE(t->texture, nullptr) << t->name;
        }
    EXPECT_EQ(region(cx + 10, cy + 10, cx + 100, cy + 26), text);
    EXPECT_EQ(region(cx + 10, cy + 40, cx + 24, cy + 53), icon);
}

TEST_F(Bench, TypedCharactersReachTheAttachedField)
{
    std::string typed;
    PlainTextField field;
    field.m_text = &typed;
    GetTextInputManager().AttachField(&field);
    Type("abc");
    GetTextInputManager().DetachField();
    EXPECT_EQ(typed, "abc");
}

} // namespace

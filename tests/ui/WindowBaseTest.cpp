// The window base on a bare device: geometry, the phases frame by frame, closing with the modal
// children, keyboard focus among controls, the drag and the close box.
#include "UiTestEnv.h"

#include "ui/controls/Label.h"

#include <cmath>

namespace {

// A control that only counts what reaches it; its size makes it hittable.
class Box : public CControl {
public:
    Box(CWindowBase* w, float px, float py, int32_t size = 20, uint8_t canFocus = 1)
    {
        owner = w;
        SetPosition(px, py);
        SetControlSize(size, size);
        focusable = canFocus;
        w->AddControl(this, 1);
    }
    void Draw() override { }
    void OnMouseDown(float, float) override { ++downs; }
    int downs = 0;
};

class WindowBase : public ::testing::Test {
protected:
    UiTestEnv env;
};

TEST_F(WindowBase, GeometryFollowsTheSizeTheMenuBarAndTheClientSize)
{
    TestWindow w;
    w.SetSize(400, 300);
    w.MoveTo(100, 50);
    EXPECT_EQ(w.clientWidth, 396);
    EXPECT_EQ(w.clientHeight, 277);
    EXPECT_EQ(w.clientX, 102);
    EXPECT_EQ(w.clientY, 71);
    EXPECT_EQ(w.titleRect.left, 102);
    EXPECT_EQ(w.titleRect.bottom, 72);

    CLabel bar;
    w.menuBar = &bar;
    w.SetSize(400, 300);
    w.MoveTo(100, 50);
    EXPECT_EQ(w.clientHeight, 257);
    EXPECT_EQ(w.clientX, 102);
    EXPECT_EQ(w.clientY, 92);
    w.menuBar = nullptr;

    w.SetClientSize(300, 200);
    EXPECT_EQ(w.width, 304);
    EXPECT_EQ(w.height, 224);

    // Children move with their container; the drag-anywhere title is the whole frame.
    TestWindow child;
    child.MoveTo(110, 80);
    w.AppendChild(&child);
    w.MoveTo(90, 60);
    EXPECT_EQ(child.x, 100);
    EXPECT_EQ(child.y, 90);
    w.dragAnywhere = 1;
    w.UpdateRects();
    EXPECT_EQ(w.titleRect.bottom, w.frameRect.bottom);
}

TEST_F(WindowBase, AControlIsHitFromItsTruncatedLeftEdge)
{
    TestWindow w;
    w.Open();
    Box* box = new Box(&w, 10.7f, 5.0f);
    const float cx = w.clientX, cy = w.clientY;
    EXPECT_EQ(box->rect.left, 10);
    EXPECT_TRUE(box->HitTest(cx + 10, cy + 5));
    EXPECT_FALSE(box->HitTest(cx + 9.9f, cy + 5));
    EXPECT_FALSE(box->HitTest(cx + 30, cy + 5));
    // A disabled or hidden control takes no click; a usable one takes the focus and the click.
    box->enabled = 0;
    w.OnLButtonDown(cx + 12, cy + 8);
    box->enabled = 1;
    box->hidden = 1;
    w.OnLButtonDown(cx + 12, cy + 8);
    EXPECT_EQ(box->downs, 0);
    box->hidden = 0;
    w.OnLButtonDown(cx + 12, cy + 8);
    EXPECT_EQ(box->downs, 1);
    EXPECT_EQ(w.focusedControl, box);
    w.ReleaseControls();
}

struct PhaseCase {
    int32_t step;
    int32_t delay;
    int firstDrawnFrame;   // 1-based
    int fadeFrames;        // frames drawn by the opening fade
};

TEST_F(WindowBase, OpeningPhasesFrameByFrame)
{
    for (const PhaseCase& c : { PhaseCase { 1, 0, 1, 20 }, PhaseCase { 3, 0, 1, 7 }, PhaseCase { 1, 3, 5, 20 } }) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " delay " << c.delay);
        env.SetStep(c.step);
        TestWindow w(true, c.delay);
        w.Open();
        int firstDraw = 0;
        for (int frame = 1; frame <= 40; ++frame) {
            const int before = w.draws;
            w.currentPhase(&w);
            if (firstDraw == 0 && w.draws > before)
                firstDraw = frame;
        }
        EXPECT_EQ(firstDraw, c.firstDrawnFrame);
        ASSERT_GT(w.drawnAlphas.size(), static_cast<size_t>(c.fadeFrames));
        for (int i = 0; i < c.fadeFrames; ++i)
            EXPECT_FLOAT_EQ(w.drawnAlphas[i], i * c.step * 0.05f) << "fade frame " << i;
        // The frame after the fade runs the running phase at full alpha.
        EXPECT_FLOAT_EQ(w.drawnAlphas[c.fadeFrames], 1.0f);
        EXPECT_EQ(w.currentPhase, w.runningPhase);
        EXPECT_EQ(w.alphaByte, 255);
    }
}

TEST_F(WindowBase, FadeOutStartsOpaqueAndClosesAfterTwentyTicks)
{
    TestWindow w(true);
    w.Open();
    EndOpening(&w);
    w.Close();
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(w.state, WINDOW_SHOWN) << frame;
        w.currentPhase(&w);
    }
    EXPECT_EQ(w.state, WINDOW_CLOSED);
    ASSERT_EQ(w.drawnAlphas.size(), 20u);
    EXPECT_FLOAT_EQ(w.drawnAlphas.front(), 1.0f);
    EXPECT_FLOAT_EQ(w.drawnAlphas.back(), 0.05f);

    // Without a closing phase a window closes at once.
    TestWindow plain;
    plain.Open();
    plain.Close();
    EXPECT_EQ(plain.state, WINDOW_CLOSED);
}

TEST_F(WindowBase, ClosingTakesTheMessageBoxTheDialogAndTheContextMenuAlong)
{
    TestWindow owner;
    TestWindow box, menu;
    CDialogWindow dialog;
    for (CWindowBase* w : { static_cast<CWindowBase*>(&owner), static_cast<CWindowBase*>(&box),
                            static_cast<CWindowBase*>(&menu) })
        w->Open();
    dialog.state = WINDOW_SHOWN;
    dialog.owner = &owner;
    box.owner = &owner;
    menu.owner = &owner;
    owner.messageBoxChild = &box;
    owner.dialogChild = &dialog;
    owner.contextMenu = &menu;
    owner.Close();
    EXPECT_EQ(box.state, WINDOW_CLOSED);
    EXPECT_EQ(dialog.state, WINDOW_CLOSED);
    EXPECT_EQ(menu.state, WINDOW_CLOSED);
    // The dialog let go of its owner's link as it closed.
    EXPECT_EQ(owner.dialogChild, nullptr);
}

TEST_F(WindowBase, TabMovesTheFocusAmongUsableFocusableControls)
{
    TestWindow w;
    w.Open();
    w.focused = 1;
    env.Tab();
    // No focused control: Tab does nothing.
    Box* a = new Box(&w, 0, 0);
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, nullptr);
    // One focusable control: the focus stays and its pulse restarts.
    w.SetFocusControl(a);
    a->focusPhase = 3.0f;
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, a);
    EXPECT_FLOAT_EQ(a->focusPhase, 1.5707964f);
    // Several: disabled, hidden and unfocusable controls are passed over, and the walk wraps.
    Box* disabled = new Box(&w, 30, 0);
    disabled->enabled = 0;
    Box* hidden = new Box(&w, 60, 0);
    hidden->hidden = 1;
    new Box(&w, 90, 0, 20, 0);
    Box* d = new Box(&w, 120, 0);
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, d);
    EXPECT_EQ(a->focused, 0);
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, a);
    // Without the Tab press, or while the window is not focused, nothing moves.
    env.input.pressedMask = 0;
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, a);
    env.Tab();
    w.focused = 0;
    w.FocusNextControl();
    EXPECT_EQ(w.focusedControl, a);
    w.ReleaseControls();
}

TEST_F(WindowBase, ActivationRemembersTheFocusedControl)
{
    TestWindow w;
    w.Open();
    Box* a = new Box(&w, 0, 0);
    w.SetFocusControl(a);
    w.OnActivate(0);
    EXPECT_EQ(a->focused, 0);
    EXPECT_EQ(w.focusedControl, a);
    w.OnActivate(1);
    EXPECT_EQ(a->focused, 1);
    // A control disabled meanwhile loses the focus at the next activation.
    w.OnActivate(0);
    a->enabled = 0;
    w.OnActivate(1);
    EXPECT_EQ(w.focusedControl, nullptr);
    w.ReleaseControls();
}

TEST_F(WindowBase, DragFollowsTheMouseAndStops)
{
    const IntRect screen { 0, 0, 800, 600 };
    TestWindow w;
    w.Open();
    w.focused = 1;
    auto grab = [&] {
        w.MoveTo(50, 40);
        env.Mouse(60, 45, true);
        w.OnLButtonDown(60, 45);
        EXPECT_EQ(w.dragging, 1);
    };
    grab();
    env.Mouse(160, 145, true);
    w.UpdateDrag(160, 145, screen);
    EXPECT_EQ(w.x, 150);
    EXPECT_EQ(w.y, 140);
    // Off the display the window waits where it is, still dragging.
    env.Mouse(900, 145, true);
    w.UpdateDrag(900, 145, screen);
    EXPECT_EQ(w.x, 150);
    EXPECT_EQ(w.dragging, 1);
    // The release ends it.
    env.Mouse(170, 145, false);
    w.UpdateDrag(170, 145, screen);
    EXPECT_EQ(w.dragging, 0);
    EXPECT_EQ(w.x, 150);
    // So does the loss of the focus.
    grab();
    w.focused = 0;
    w.UpdateDrag(100, 100, screen);
    EXPECT_EQ(w.dragging, 0);
    EXPECT_EQ(w.x, 50);
    // And a press on the close box, which lies in the title bar.
    w.focused = 1;
    const float bx = w.x + w.width - 20 + 5, by = w.y + 4 + 5;
    env.Mouse(static_cast<int32_t>(bx), static_cast<int32_t>(by), false);
    env.Mouse(static_cast<int32_t>(bx), static_cast<int32_t>(by), true);
    w.OnLButtonDown(bx, by);
    EXPECT_EQ(w.dragging, 1);
    w.UpdateCloseBox();
    EXPECT_EQ(w.dragging, 0);
    EXPECT_EQ(w.closeBoxArmed, 1);
}

TEST_F(WindowBase, TheCloseBoxClosesOnReleaseWhereverTheMouseIs)
{
    TestWindow w;
    w.Open();
    w.focused = 1;
    const int32_t bx = static_cast<int32_t>(w.x + w.width - 20), by = static_cast<int32_t>(w.y + 4);
    // A press just outside the 14 x 14 box does not arm it.
    env.Mouse(bx + 14, by, true);
    w.UpdateCloseBox();
    EXPECT_EQ(w.closeBoxArmed, 0);
    env.Mouse(bx + 13, by + 13, false);
    env.Mouse(bx + 13, by + 13, true);
    w.UpdateCloseBox();
    EXPECT_EQ(w.closeBoxArmed, 1);
    env.Mouse(400, 500, true);
    w.UpdateCloseBox();
    EXPECT_EQ(w.state, WINDOW_SHOWN);
    env.Mouse(400, 500, false);
    w.UpdateCloseBox();
    EXPECT_EQ(w.closeBoxArmed, 0);
    EXPECT_EQ(w.state, WINDOW_CLOSED);
}

} // namespace

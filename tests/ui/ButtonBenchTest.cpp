// Buttons, message boxes and menus on the real operator start-up, driven frame by frame with
// scripted input: when reports land, how faces look on the presented frame, how a message box sits
// over its owner and answers it, and the menu states.
#include "UiBench.h"

#include "app/UiCalls.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Log.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/KeyCodes.h"
#include "ui/boxes/MessageBox.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/UiFrame.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using plat::input::GetScriptedInput;
namespace key = plat::input;

struct Report {
    CControl* control;
    uint32_t time;
};

// A dialog holding controls; with a menu bar it runs the bar before its own mouse dispatch, as the
// large windows do.
class Dialog : public CWindowBase {
public:
    // Only a fading dialog replaces the opening and closing phases; every dialog gets the static
    // Running function as its running phase, so the menu bar runs even when the base class
    // supplies the other phases.
    Dialog(float px, float py, bool withMenu, bool fades = false)
        : m_x(px)
        , m_y(py)
        , m_withMenu(withMenu)
    {
        if (fades) {
            openingPhase = WindowFadeIn;
            closingPhase = WindowFadeOut;
        }
        runningPhase = Running;
    }
    // The dialog owns its menu bar and deletes it here, then raises the flag a test may point
    // `deleted` at, so a test can see the window manager really destroyed the dialog.
    ~Dialog() override
    {
        delete menuBar;
        menuBar = nullptr;
        if (deleted != nullptr)
            *deleted = true;
    }
    // Position and size are reapplied on every Open; the message box tests rely on the 360 x 260
    // size for their centring numbers.
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = "Controls";
        // The guard keeps a second Open from building a second bar over the first.
        if (m_withMenu && menuBar == nullptr)
            BuildMenu();
        SetSize(360, 260);
        MoveTo(m_x, m_y);
    }
    // With a bar, the bar is drawn and the mouse dispatched here before the standard phase runs,
    // so the bar handles the frame's input ahead of the controls.
    static void Running(CWindowBase* w)
    {
        auto* d = static_cast<Dialog*>(w);
        if (d->menuBar != nullptr) {
            d->menuBar->Draw();
            d->DispatchMouse();
        }
        StandardRunningPhase(w);
    }
    // With a menu bar these overrides drop the standard path's presses; DispatchMouse feeds the
    // base handlers directly instead, after the bar has run.
    void OnLButtonDown(float px, float py) override
    {
        if (menuBar == nullptr)
            CWindowBase::OnLButtonDown(px, py);
    }
    void OnLButtonUp(float px, float py) override
    {
        if (menuBar == nullptr)
            CWindowBase::OnLButtonUp(px, py);
    }
    // The background and, without a menu, the frame go into one batch; the text queued there is
    // flushed before the controls draw with the atlas bound; the menu frame is drawn last so it
    // sits over the controls.
    void Draw() override
    {
        CPrimitiveBatcher* b = g_pPrimitiveBatcher;
        g_pFontRenderer->ResetQueues();
        b->Begin(130);
        DrawClientBackground();
        if (menuBar == nullptr)
            DrawFrame();
        b->End();
        g_pFontRenderer->Flush();
        ui::BindAtlas();
        DrawAllControls();
        if (menuBar != nullptr)
            DrawFrameWithMenu();
    }
    // Each report is stamped with the clock when it arrives, which is what the tests compare
    // against clock.Now() in the frame that should produce it.
    void OnControl(CControl* c) override { reports.push_back({ c, plat::timeGetTime() }); }
    // Answers are recorded only when a results vector is attached; OpenDialog attaches the
    // fixture's vector to every dialog it makes.
    void OnMessageBoxResult(uint8_t slot, int32_t value) override
    {
        if (results != nullptr)
            results->push_back({ slot, value });
    }

    std::vector<Report> reports;
    std::vector<std::pair<int, int>>* results = nullptr;
    bool* deleted = nullptr;
    // Kept so the tests can click and inspect individual titles and items.
    CMenuTitle *file = nullptr, *edit = nullptr, *run = nullptr, *off = nullptr;
    CMenuItem *open = nullptr, *disabled = nullptr, *hiddenItem = nullptr, *close = nullptr, *undo = nullptr;

private:
    // File gets four items, one disabled and one hidden; Edit gets one item; Run gets no popup so
    // it behaves as a plain title; Off is disabled.
    void BuildMenu()
    {
        CMenuBar* bar = CreateMenuBar(this);
        auto title = [&](const char* text) {
            CMenuTitle* t = CreateMenuTitle(this, text);
            bar->AddTitle(t);
            return t;
        };
        auto item = [&](CPopupMenu* popup, const char* text) {
            CMenuItem* i = CreateMenuItem(popup, text);
            popup->AddItem(i);
            return i;
        };
        file = title("File");
        CPopupMenu* filePopup = CreatePopupMenu(file);
        open = item(filePopup, "Open");
        disabled = item(filePopup, "Disabled");
        disabled->enabled = 0;
        hiddenItem = item(filePopup, "Hidden");
        hiddenItem->SetHidden(1);
        close = item(filePopup, "Close");
        edit = title("Edit");
        undo = item(CreatePopupMenu(edit), "Undo");
        run = title("Run");
        off = title("Off");
        off->enabled = 0;
        // Off still gets a popup, so the test shows that disabling the title alone keeps it from
        // opening.
        CreatePopupMenu(off);
    }
    // Without the window focus nothing is dispatched; a press is the frame the button goes down,
    // and a release is the frame it is up after having been held.
    void DispatchMouse()
    {
        if (focused == 0)
            return;
        const auto mx = static_cast<float>(ui::MouseX()), my = static_cast<float>(ui::MouseY());
        if (ui::LeftPressed())
            CWindowBase::OnLButtonDown(mx, my);
        if (!ui::LeftHeld() && ui::LeftHeldBefore())
            CWindowBase::OnLButtonUp(mx, my);
    }

    float m_x, m_y;
    bool m_withMenu;
};

class ButtonBench : public UiBench {
protected:
    // Fading dialogs need 22 frames to reach the running phase, others 2; the same 22 frames are
    // run after Close elsewhere to let a fade-out finish.
    Dialog* OpenDialog(float x, float y, bool withMenu = false, bool fades = false)
    {
        auto* d = new Dialog(x, y, withMenu, fades);
        d->results = &results;
        g_pWindowManager->OpenWindow(d, 1);
        RunFrames(fades ? 22 : 2);
        return d;
    }
    // The screen point a few pixels inside a control.
    static std::pair<int32_t, int32_t> Inside(const CControl* c)
    {
        // Client origin plus the control's offset, truncated to whole pixels, then 5 pixels in on
        // each axis.
        return { ui::Trunc(c->owner->clientX + c->x) + 5, ui::Trunc(c->owner->clientY + c->y) + 5 };
    }
    void ClickOn(const CControl* c)
    {
        auto [x, y] = Inside(c);
        Click(x, y);
    }
    // A menu control's screen point: its place is relative to (window x + 2, window y + 21).
    static std::pair<int32_t, int32_t> MenuPoint(const CControl* c)
    {
        // The extra 4 pixels land the point inside the title or item rather than on its edge.
        return { ui::Trunc(c->owner->x + 2 + c->x) + 4, ui::Trunc(c->owner->y + 21 + c->y) + 4 };
    }
    void ClickMenu(const CControl* c)
    {
        auto [x, y] = MenuPoint(c);
        Click(x, y);
    }
    // The key stays in the given state in the scripted input until set again.
    void Key(uint8_t code, bool down) { GetScriptedInput().SetKey(code, down); }
    static std::vector<uint32_t> Times(const std::vector<Report>& reports)
    {
        std::vector<uint32_t> out;
        for (const Report& r : reports)
            out.push_back(r.time);
        return out;
    }

    std::vector<std::pair<int, int>> results;
};

// Each case checks the exact frame a report lands in by comparing its timestamp with the clock
// after the frame that should produce it.
TEST_F(ButtonBench, ReportsLandInTheirFrames)
{
    Dialog* d = OpenDialog(100, 100);
    CButton* plain = CreateButton(d, 10, 10, 100, 20);
    CButton* repeat = CreateButton(d, 10, 50, 100, 20);
    CButton* other = CreateButton(d, 10, 90, 100, 20);
    repeat->autoRepeat = 1;
    // This makes plain the focused control, which the confirm-key case asserts.
    d->FocusFirstControl();
    RunFrames(1);
    const auto [px, py] = Inside(plain);
    const auto [rx, ry] = Inside(repeat);
    {
        SCOPED_TRACE("press and release over it: one report on release");
        MouseTo(px, py);
        Button(0, true);
        // Two held frames with no report show that a plain button reports only on release.
        RunFrames(2);
        EXPECT_TRUE(d->reports.empty());
        Button(0, false);
        RunFrames(1);
        EXPECT_EQ(Times(d->reports), std::vector<uint32_t> { clock.Now() });
        d->reports.clear();
    }
    {
        SCOPED_TRACE("release outside: nothing, raised again");
        MouseTo(px, py);
        Button(0, true);
        RunFrames(1);
        EXPECT_EQ(plain->pressed, 1);
        // The pointer leaves the button before the release, so the release must not count.
        MouseTo(px + 200, py);
        Button(0, false);
        RunFrames(1);
        EXPECT_EQ(plain->pressed, 0);
        // One more frame makes sure no report arrives late.
        RunFrames(1);
        EXPECT_TRUE(d->reports.empty());
    }
    {
        SCOPED_TRACE("confirm held on the focused button: one report on its release");
        ASSERT_EQ(d->focusedControl, plain);
        Key(key::kKeyReturn, true);
        // Holding confirm for four frames must not repeat on a button without autoRepeat.
        RunFrames(4);
        EXPECT_TRUE(d->reports.empty());
        Key(key::kKeyReturn, false);
        RunFrames(1);
        EXPECT_EQ(Times(d->reports), std::vector<uint32_t> { clock.Now() });
        RunFrames(2);
        EXPECT_EQ(d->reports.size(), 1u);
        d->reports.clear();
    }
    {
        SCOPED_TRACE("auto-repeat across the clock's wrap: at the press, then past every 100 ms");
        // 0xFFFFFF80 is 128 below 2^32, so the 20 frames below cross the clock's wrap to zero.
        clock.Set(0xFFFFFF80u);
        RunFrames(1);
        MouseTo(rx, ry);
        Button(0, true);
        std::vector<uint32_t> expected;
        uint32_t last = 0;
        for (int frame = 0; frame < 20; ++frame) {
            RunFrames(1);
            // The expected model: a report in the first held frame, then one whenever more than
            // 100 ms passed since the last; unsigned subtraction keeps this right across the wrap,
            // e.g. last 0xFFFFFFF0, now 0x60 gives 0x70 = 112.
            if (frame == 0 || clock.Now() - last > 100) {
                last = clock.Now();
                expected.push_back(last);
            }
        }
        EXPECT_EQ(Times(d->reports), expected);
        EXPECT_GE(expected.size(), 4u);
        EXPECT_LT(expected.back(), expected.front()); // the clock wrapped in between
        Button(0, false);
        // Three frames after the release show the repeat stopped.
        RunFrames(3);
        EXPECT_EQ(d->reports.size(), expected.size());
        d->reports.clear();
    }
    {
        SCOPED_TRACE("losing the focus mid-press clears the press");
        MouseTo(px, py);
        Button(0, true);
        RunFrames(1);
        ASSERT_EQ(plain->pressed, 1);
        // Changing the focus clears the press at once, without a frame in between.
        d->SetFocusControl(other);
        EXPECT_EQ(plain->pressed, 0);
        Button(0, false);
        RunFrames(1);
        EXPECT_TRUE(d->reports.empty());
    }
    d->Close();
    RunFrames(2);
}

// The dialog is opened without OpenDialog so the first click happens while it is still fading in.
TEST_F(ButtonBench, PressesWhileTheWindowOpensOrClosesAreIgnored)
{
    auto* d = new Dialog(100, 100, false, true);
    g_pWindowManager->OpenWindow(d, 1);
    CButton* button = CreateButton(d, 10, 10, 100, 20);
    RunFrames(2);
    // Two frames in, the fade-in is still running, so the press is ignored.
    ClickOn(button);
    EXPECT_EQ(button->pressed, 0);
    RunFrames(20);
    ASSERT_EQ(d->currentPhase, d->runningPhase);
    ClickOn(button);
    EXPECT_EQ(d->reports.size(), 1u);
    // Close starts the fade-out at once, so the following click is ignored; the 22 frames after
    // let it finish.
    d->Close();
    ClickOn(button);
    EXPECT_EQ(d->reports.size(), 1u);
    RunFrames(22);
}

TEST_F(ButtonBench, RaisedAndPressedFacesOnTheFrame)
{
    Dialog* d = OpenDialog(100, 100);
    CButton* button = CreateButton(d, 20, 20, 100, 24);
    RunFrames(1);
    // L and T are the button's top-left on screen; with a 100 x 24 button the right and bottom
    // edges are at L + 99 and T + 23.
    const int32_t L = ui::Trunc(d->clientX) + 20, T = ui::Trunc(d->clientY) + 20;
    struct Look {
        uint32_t topLeft, bottomRight, top, left, bottom, right;
    };
    const Look raised { 0xBDB6AD, 0x7B7573, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000 };
    const Look pressed { 0xFFFAEF, 0xBFB9B7, 0x333333, 0x333333, 0x333333, 0x333333 };
    MouseTo(L + 50, T + 10);
    for (bool down : { false, true }) {
        SCOPED_TRACE(down ? "pressed" : "raised");
        Button(0, down);
        RunFrames(1);
        ASSERT_EQ(button->pressed, down ? 1 : 0);
        const Look& look = down ? pressed : raised;
        // The corner probes allow a tolerance of 6, the edge probes must match exactly.
        EXPECT_TRUE(Near(Probe(L + 1, T + 1), look.topLeft, 6));
        EXPECT_TRUE(Near(Probe(L + 97, T + 21), look.bottomRight, 6));
        EXPECT_EQ(Probe(L + 50, T), look.top);
        EXPECT_EQ(Probe(L, T + 12), look.left);
        EXPECT_EQ(Probe(L + 50, T + 23), look.bottom);
        EXPECT_EQ(Probe(L + 99, T + 12), look.right);
    }
    // Releasing leaves the button raised for the closing frame.
    Button(0, false);
    RunFrames(1);
}

// A one-line box's client width after opening, for a text measured at an exact width.
float OpenedClientWidth(Dialog* owner, float measured)
{
    // 64 bytes at a power-of-two scale measure exactly.
    const std::string text(64, 'w');
    // The font scale is set only while ShowMessageBox runs, so the box is sized from the text at
    // that scale; it is put back to 0.99 right after.
    g_pFontRenderer->scaleX = measured / 512.0f;
    CMessageBox* box = ShowMessageBox(owner, "Width", text.c_str(), 0, 0);
    g_pFontRenderer->scaleX = 0.99f;
    const float width = box->clientWidth;
    // The box is closed at once; the caller runs frames afterwards to let it go.
    box->Close();
    return width;
}

TEST_F(ButtonBench, MessageBoxTable)
{
    Dialog* owner = OpenDialog(100, 100);
    // From 345 to 346 the width steps from 366 to 466, while from 346 to 350 it grows one-for-one,
    // so the table pins where the step falls.
    for (auto [measured, width] : { std::pair { 345.0f, 366.0f }, { 346.0f, 466.0f }, { 350.0f, 470.0f } })
        EXPECT_EQ(OpenedClientWidth(owner, measured), width) << measured;
    RunFrames(22);

    struct Layout {
        uint32_t kind;
        std::vector<int32_t> xs;
        std::vector<int> slots; // left to right
    };
    // For each box kind: the buttons' x offsets in the client area and the slot each answers, left
    // to right; kind 4 has no buttons.
    const Layout layouts[] = {
        { 0, { 135 }, { 0 } },
        { 1, { 60, 210 }, { 0, 1 } },
        { 2, { 60, 210 }, { 2, 3 } },
        { 3, { 20, 135, 250 }, { 2, 3, 1 } },
        { 4, {}, {} },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.kind);
        // The max with 1 makes kind 4 run once though it has no buttons to pick.
        for (size_t pick = 0; pick < std::max<size_t>(layout.xs.size(), 1); ++pick) {
            const int32_t beeps = window->Beeps();
            // The value 40 + pick makes each pick's answer distinct; every box must beep exactly
            // once when shown.
            CMessageBox* box = ShowMessageBox(owner, "Ask", "Question", 40 + static_cast<int>(pick), layout.kind);
            EXPECT_EQ(window->Beeps(), beeps + 1);
            EXPECT_EQ(owner->messageBoxChild, box);
            EXPECT_EQ(g_pWindowManager->focusedWindow, box);
            std::vector<int32_t> xs;
            for (CControl* c : box->controls)
                if (auto* b = dynamic_cast<CButton*>(c)) {
                    xs.push_back(ui::Trunc(b->x));
                    // Every button of every kind sits at client y 50.
                    EXPECT_EQ(b->y, 50.0f);
                }
            EXPECT_EQ(xs, layout.xs);
            RunFrames(1);
            if (layout.xs.empty()) {
                // No buttons: only the owner's close takes it away.
                owner->Close();
                RunFrames(22);
                EXPECT_EQ(FindWindow<CMessageBox>(), nullptr);
                break;
            }
            results.clear();
            // The click lands 5 pixels inside the picked button, at client y 55.
            Click(ui::Trunc(box->clientX) + layout.xs[pick] + 5, ui::Trunc(box->clientY) + 55);
            EXPECT_EQ(results, (std::vector<std::pair<int, int>> { { layout.slots[pick], 40 + static_cast<int>(pick) } }));
            EXPECT_EQ(owner->messageBoxChild, nullptr);
            EXPECT_EQ(g_pWindowManager->focusedWindow, owner);
            // These frames let the answered box finish closing before the next one opens.
            RunFrames(21);
        }
    }
}

TEST_F(ButtonBench, MessageBoxSitsOverItsOwnerInsideTheDisplay)
{
    struct Case {
        float ownerX, ownerY;
        float boxX, boxY;
    };
    // Owner 360 x 260: client centre (178, 118) from its client origin; the box is 370 x 103.
    const Case cases[] = {
        { 100, 100, 102 + 178 - 185, 121 + 118 - 51 },
        { 600, 100, 800 - 370, 121 + 118 - 51 },
        { 100, 480, 102 + 178 - 185, 600 - 103 },
        { 0, 0, 0, 21 + 118 - 51 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerX);
        Dialog* owner = OpenDialog(c.ownerX, c.ownerY);
        CMessageBox* box = ShowMessageBox(owner, "Where", "Text", 0, 0);
        EXPECT_EQ(box->x, c.boxX);
        EXPECT_EQ(box->y, c.boxY);
        // Closing the owner closes its box too, so both are gone after the 22 frames.
        owner->Close();
        RunFrames(22);
    }
}

TEST_F(ButtonBench, MessageBoxFocusAndOwnership)
{
    Dialog* owner = OpenDialog(100, 100);
    {
        SCOPED_TRACE("FocusButton chooses the default the confirm key presses");
        CMessageBox* box = ShowMessageBox(owner, "Ask", "Sure?", 5, 1);
        // Slot 7 does not exist for this kind, and the focus stays on slot 1.
        box->FocusButton(1);
        box->FocusButton(7);
        EXPECT_EQ(box->focusedControl, box->slots[1]);
        RunFrames(1);
        // The confirm key presses the focused slot, answering slot 1 with the box's value 5.
        Press(key::kKeyReturn);
        EXPECT_EQ(results, (std::vector<std::pair<int, int>> { { 1, 5 } }));
        RunFrames(22);
    }
    {
        SCOPED_TRACE("the focus goes back to the owner's dialog child");
        Dialog* child = OpenDialog(150, 150);
        // The child link is set both ways by hand, so the answered box hands the focus to the
        // owner's dialog child rather than to the owner.
        child->owner = owner;
        owner->dialogChild = child;
        CMessageBox* box = ShowMessageBox(owner, "Ask", "Sure?", 0, 0);
        RunFrames(1);
        ClickOn(box->slots[0]);
        EXPECT_EQ(g_pWindowManager->focusedWindow, child);
        // The link is undone before the child closes so the owner points at no closed window.
        owner->dialogChild = nullptr;
        child->Close();
        RunFrames(22);
    }
    {
        SCOPED_TRACE("clicking the owner brings the box back on top with the focus");
        CMessageBox* box = ShowMessageBox(owner, "Ask", "Sure?", 0, 0);
        Dialog* elsewhere = OpenDialog(420, 400);
        ASSERT_EQ(g_pWindowManager->focusedWindow, elsewhere);
        // This click lands inside the owner near its bottom-left, away from the box centred above
        // it.
        Click(ui::Trunc(owner->x) + 20, ui::Trunc(owner->y) + 250);
        const auto& list = g_pWindowManager->windows;
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[list.size() - 2], owner);
        EXPECT_EQ(list.back(), box);
        EXPECT_EQ(g_pWindowManager->focusedWindow, box);
        elsewhere->Close();
        box->Close();
        RunFrames(22);
    }
    {
        SCOPED_TRACE("closing the owner closes the box and no answer follows");
        bool deleted = false;
        // The owner is deleted during these frames, so the flag shows it really went away.
        owner->deleted = &deleted;
        CMessageBox* box = ShowMessageBox(owner, "Ask", "Sure?", 0, 1);
        RunFrames(1);
        results.clear();
        owner->Close();
        // The box leaves its running phase in the same call that closes the owner.
        EXPECT_NE(box->currentPhase, box->runningPhase);
        RunFrames(25);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(FindWindow<CMessageBox>(), nullptr);
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(ButtonBench, MultiLineBoxGrowsDownwardsAndCentresItsLongestLine)
{
    Dialog* owner = OpenDialog(100, 100);
    // A one-line box holding the longest line gives the reference height and label x.
    CMessageBox* single = ShowMessageBox(owner, "One", "the longest line of all", 0, 0);
    const float oneLineHeight = single->height;
    const float longestX = single->textLabel->x;
    single->Close();
    RunFrames(22);
    for (const char* text : { "short\nthe longest line of all\nmid", "short\nmid\nthe longest line of all\n" }) {
        SCOPED_TRACE(text);
        CMultiLineMessageBox* box = ShowMultiLineMessageBox(owner, "Many", text, 0, 0);
        EXPECT_EQ(box->lines.size(), 3u);
        // The box's text is its longest line, whichever position that line has.
        EXPECT_EQ(box->Text(), "the longest line of all");
        // Each extra line adds 20: two more lines make the box 40 taller, with labels at 20, 40
        // and 60.
        EXPECT_EQ(box->height, oneLineHeight + 40);
        std::vector<float> ys;
        for (CControl* c : box->controls)
            if (auto* label = dynamic_cast<CLabel*>(c)) {
                ys.push_back(label->y);
                EXPECT_EQ(label->x, longestX);
            }
        EXPECT_EQ(ys, (std::vector<float> { 20, 40, 60 }));
        // Kind 0's button follows the grown height.
        EXPECT_EQ(box->slots[0]->y, box->height - 53);
        box->Close();
        RunFrames(22);
    }
}

TEST_F(ButtonBench, APostedBoxOutlivesThePostersBuffersAndNeedsALiveOwner)
{
    Dialog* owner = OpenDialog(100, 100);
    // The poster overwrites and frees its buffers right after posting, and the box must still show
    // the text as posted.
    std::thread poster([owner] {
        char* title = static_cast<char*>(std::malloc(32));
        char* text = static_cast<char*>(std::malloc(32));
        std::strcpy(title, "Posted title");
        std::strcpy(text, "Posted text");
        PostMessageBox(owner, title, text, 1);
        std::memset(text, 'x', 31);
        std::free(title);
        std::free(text);
    });
    poster.join();
    // The box appears only once frames run, not during the post itself.
    RunFrames(2);
    CMessageBox* box = FindWindow<CMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->owner, owner);
    EXPECT_STREQ(box->caption, "Posted title");
    EXPECT_EQ(box->Text(), "Posted text");
    // Kind 1 gives the box a second slot.
    EXPECT_NE(box->slots[1], nullptr);
    RunFrames(2);
    ClickOn(box->slots[0]);
    EXPECT_EQ(results, (std::vector<std::pair<int, int>> { { 0, 0 } }));

    // Once the owner is gone the text goes to the log instead.
    owner->Close();
    RunFrames(22);
    std::vector<std::string> lines;
    // A log sink collects what the late post writes; it is cleared again after the frames.
    plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // With the owner closed, the post makes no box and goes to the log as "title: text".
    std::thread late([owner] { PostMessageBox(owner, "Late", "Nobody asks", 0); });
    late.join();
    RunFrames(2);
    plat::SetLogSink({});
    EXPECT_EQ(FindWindow<CMessageBox>(), nullptr);
    EXPECT_EQ(lines, std::vector<std::string> { "Late: Nobody asks" });
}

TEST_F(ButtonBench, MenuStateTable)
{
    Dialog* d = OpenDialog(100, 100, true);
    auto* bar = static_cast<CMenuBar*>(d->menuBar);
    // The button lies under the File popup, so a press there tests that the popup keeps it from
    // the button.
    CButton* under = CreateButton(d, 2, 20, 80, 20); // below the file popup's second row
    RunFrames(1);
    auto openTitle = [&] { return bar->activeTitle; };
    // Drains the reports so each case sees only its own.
    auto reports = [&] {
        std::vector<CControl*> out;
        for (const Report& r : d->reports)
            out.push_back(r.control);
        d->reports.clear();
        return out;
    };
    {
        SCOPED_TRACE("a title click opens, another title switches in one click, in either order");
        // ClickMenu presses and releases in one call, so each state below is after a full click.
        ClickMenu(d->file);
        EXPECT_EQ(openTitle(), d->file);
        EXPECT_EQ(bar->openPopup, d->file->popup);
        EXPECT_EQ(d->file->pressed, 1);
        ClickMenu(d->edit);
        EXPECT_EQ(bar->openPopup, d->edit->popup);
        EXPECT_EQ(d->file->popup->open, 0);
        EXPECT_EQ(d->file->pressed, 0);
        ClickMenu(d->file);
        EXPECT_EQ(bar->openPopup, d->file->popup);
    }
    {
        SCOPED_TRACE("while a popup is open other titles do not hover");
        auto [ex, ey] = MenuPoint(d->edit);
        MouseTo(ex, ey);
        RunFrames(1);
        EXPECT_EQ(d->edit->hover, 0);
    }
    {
        SCOPED_TRACE("a second click on the open title closes it and leaves it hovered");
        ClickMenu(d->file);
        EXPECT_EQ(bar->openPopup, nullptr);
        EXPECT_EQ(openTitle(), nullptr);
        EXPECT_EQ(d->file->hover, 1);
    }
    {
        SCOPED_TRACE("a press outside closes");
        ClickMenu(d->file);
        Click(ui::Trunc(d->clientX) + 300, ui::Trunc(d->clientY) + 200);
        EXPECT_EQ(bar->openPopup, nullptr);
    }
    {
        SCOPED_TRACE("a press inside the popup off the items closes nothing and reaches nothing below");
        ClickMenu(d->file);
        // The disabled item's point is inside the open popup but on no active item.
        auto [x, y] = MenuPoint(d->disabled);
        ASSERT_TRUE(under->HitTest(static_cast<float>(x), static_cast<float>(y)));
        MouseTo(x, y);
        Button(0, true);
        RunFrames(1);
        EXPECT_EQ(under->pressed, 0);
        Button(0, false);
        RunFrames(1);
        EXPECT_EQ(bar->openPopup, d->file->popup);
        EXPECT_TRUE(reports().empty());
    }
    {
        SCOPED_TRACE("an item click reports the item, then closes");
        ClickMenu(d->close);
        EXPECT_EQ(reports(), std::vector<CControl*> { d->close });
        EXPECT_EQ(bar->openPopup, nullptr);
        // The hidden item between them takes no row, so Close sits in the third row.
        EXPECT_EQ(d->close->y, 60.0f); // the hidden item takes no row
    }
    {
        SCOPED_TRACE("a popup-less title reports on the press and is neither pressed nor active after");
        // Run has no popup, so it reports on the press itself, and the release adds nothing.
        auto [x, y] = MenuPoint(d->run);
        MouseTo(x, y);
        Button(0, true);
        RunFrames(1);
        EXPECT_EQ(reports(), std::vector<CControl*> { d->run });
        RunFrames(1);
        EXPECT_EQ(d->run->pressed, 0);
        EXPECT_EQ(openTitle(), nullptr);
        Button(0, false);
        RunFrames(1);
        EXPECT_TRUE(reports().empty());
    }
    {
        SCOPED_TRACE("a disabled title neither hovers nor opens");
        ClickMenu(d->off);
        EXPECT_EQ(d->off->hover, 0);
        EXPECT_EQ(bar->openPopup, nullptr);
    }
    {
        SCOPED_TRACE("losing the window focus closes the menu");
        ClickMenu(d->edit);
        ASSERT_EQ(bar->openPopup, d->edit->popup);
        // The new dialog takes the window focus, which closes the open menu and raises its title.
        OpenDialog(420, 400);
        EXPECT_EQ(bar->openPopup, nullptr);
        EXPECT_EQ(d->edit->pressed, 0);
    }
}

// A regression snapshot of one dialog holding every kind of button with its File menu open.
// After an intended change regenerate it with VELDRAN_REGENERATE_GOLDEN=1 and look at it.
TEST_F(ButtonBench, ControlsDialogGolden)
{
    // Every kind of button sits in one dialog, with the File menu open and the pointer on its Open
    // item, for the snapshot.
    Dialog* d = OpenDialog(100, 100, true);
    CButton* ok = CreateButton(d, 200, 10, 100, 20);
    ok->caption = "OK";
    CButton* disabled = CreateButton(d, 200, 40, 100, 20);
    disabled->caption = "Off";
    disabled->enabled = 0;
    CImageButton* image = CreateImageButton(d, 200, 70, 20, 20);
    image->SetImageRect(17 / 512.0f, 450 / 512.0f, 31 / 512.0f, 463 / 512.0f);
    CCheckBox* tick = CreateCheckBox(d, 200, 100);
    tick->label = "Ticked";
    tick->ticked = 1;
    CGroupCaption* frame = CreateGroupCaption(d, 10, 100, 170, 80);
    frame->caption = "Group";
    CImageButtonGroup* group = CreateImageButtonGroup(d);
    for (int i = 0; i < 3; ++i) {
        CImageToggleButton* t = CreateImageToggleButton(d, 20.0f + 30 * i, 125, 24, 24);
        t->SetImage(nullptr, 17 / 512.0f, 450 / 512.0f, 31 / 512.0f, 463 / 512.0f);
        group->AddButton(t);
    }
    // The middle member of the group is selected.
    group->members[1]->state = 1;
    ClickMenu(d->file);
    auto [x, y] = MenuPoint(d->open);
    MouseTo(x, y);
    RunFrames(2);
    // The crop is the dialog's own 360 x 260 area at (100, 100).
    ExpectGolden("buttons_dialog.png", Crop(100, 100, 360, 260), 360, 260);
}

} // namespace

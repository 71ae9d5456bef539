// The main menu on the bench (the real operator start-up on the null window system): the boot
// screen opens it; the exit roads by icon, Escape, the close message and Alt+F4 with and without a
// client, all of which leave an exit window that exists as the only one, unanswered, and bring it
// back from under another window; the quit, also with an area that must stop first; and golden
// frames of the running menu and of the exit confirmation (regenerate with
// VELDRAN_REGENERATE_GOLDEN=1 and look at them).
#include "UiBench.h"

#include "app/DisplayDevice.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/KeyCodes.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"

#include <cstdlib>

namespace {

class MenuBench : public UiBench {
protected:
    void SetUp() override
    {
        // The bars draw from the interface thread's generator: a known start for the snapshots.
        ::ui::SeedRand(1);
        UiBench::SetUp();
    }

    // Frames until the boot screen has opened the menu. The boot screen's animation runs on the
    // frame clock, so long frames hurry it; the menu restarts the clock's measure when it opens.
    CMainMenuScreen* WaitForMenu()
    {
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        return g_pMainMenuScreen;
    }
    CMainMenuScreen* RunningMenu()
    {
        CMainMenuScreen* s = WaitForMenu();
        if (s == nullptr)
            return nullptr;
        for (int n = 0; n < 400 && s->currentPhase != MainMenuRunningPhase; ++n)
            RunFrames(1);
        return s->currentPhase == MainMenuRunningPhase ? s : nullptr;
    }
    template <typename T>
    int Count() const
    {
        int n = 0;
        for (CWindowBase* w : g_pWindowManager->windows)
            n += dynamic_cast<T*>(w) != nullptr ? 1 : 0;
        return n;
    }
    void ClickButton(CWindowBase* w, const CControl* button)
    {
        Click(::ui::Trunc(w->clientX + button->x) + button->width / 2, ::ui::Trunc(w->clientY + button->y) + button->height / 2);
    }
    // Loop passes until the loop ends (its exit code) or `limit` passes ran (-1).
    int RunUntilExit(int limit)
    {
        int code = -1;
        for (int n = 0; n < limit; ++n) {
            clock.Advance(kFrameMs);
            if (!app->RunOnce(&code))
                return code;
        }
        return -1;
    }
    void CloseExitWindows()
    {
        if (g_pExitConfirmDialog != nullptr)
            g_pExitConfirmDialog->Close();
        if (g_pExitNotice != nullptr)
            g_pExitNotice->Close();
        RunFrames(23);
        ASSERT_EQ(g_pExitConfirmDialog, nullptr);
        ASSERT_EQ(g_pExitNotice, nullptr);
    }
    // The rows above the credit line, every other pixel.
    std::vector<uint32_t> Snapshot(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t every) const
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < h; y += every)
            for (int32_t x = 0; x < w; x += every)
                out.push_back(0xFF000000u | Probe(x0 + x, y0 + y));
        return out;
    }

    static constexpr int32_t kExitIconX = 55, kExitIconY = 430;
};

TEST_F(MenuBench, TheRevealShowsTheSceneOnlyThroughItsShapesAndTheIntroGivesTheDepthBufferUp)
{
    CMainMenuScreen* s = WaitForMenu();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g_pWindowManager->root, s);
    EXPECT_TRUE(ui->IsMainMenuOpen());
    for (int n = 0; n < 100 && !(s->currentPhase == MainMenuRevealPhase && s->phaseTicks >= 60); ++n)
        RunFrames(1);
    ASSERT_EQ(s->currentPhase, MainMenuRevealPhase);
    ASSERT_EQ(s->phaseTicks, 60u);
    // At tick 60 the black box spans x 60..512 and top-down y 67..317; beside it, above the box
    // and right of the white bars (x 74..390), the cleared depth keeps the scene out.
    EXPECT_EQ(Probe(703, 31), 0x000000u);
    // Inside the box the sky shows under the fading veil.
    EXPECT_NE(Probe(469, 200), 0x000000u);
    EXPECT_TRUE(g_pDisplayDevice->depthSurface != nullptr);
    for (int n = 0; n < 200 && s->currentPhase != MainMenuRunningPhase; ++n)
        RunFrames(1);
    ASSERT_EQ(s->currentPhase, MainMenuRunningPhase);
    EXPECT_EQ(g_pDisplayDevice->depthSurfaceFlag, 0);
    EXPECT_EQ(g_pDisplayDevice->depthSurface, nullptr);
    // The left column is black, the sky is drawn.
    RunFrames(1);
    EXPECT_EQ(Probe(108, 300), 0x000000u);
    EXPECT_NE(Probe(700, 20), 0x000000u);
}

TEST_F(MenuBench, TheExitTable)
{
    ASSERT_NE(RunningMenu(), nullptr);
    // Every road asks alike: with no exit window the confirmation opens, or the notice with a client;
    // an exit window that exists stays the only one, unanswered, and no second opens beside it (a
    // close of the program window does not answer the question), but comes back on top with the
    // focus from under the control window clicked over it.
    ASSERT_TRUE(CreateMainMenuIconWindow(MENU_ICON_CONTROL));
    CWindowBase* control = MainMenuIconWindow(MENU_ICON_CONTROL);
    ASSERT_NE(control, nullptr);
    // At the right edge, clear of the exit icon, and faded in: only a running window is raised.
    control->MoveTo(800 - control->width, 0);
    RunFrames(30);
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    const Trigger triggers[] = {
        { "exit icon", [&] { Click(kExitIconX, kExitIconY); } },
        { "Escape", [&] { Press(plat::input::kKeyEscape); } },
        { "close message", [&] { PostToWindow({ WM_CLOSE, 0, 0 }); } },
        { "Alt+F4", [&] { PostToWindow({ WM_SYSKEYDOWN, VK_F4, 1 << 29 }); } },
    };
    for (const Trigger& t : triggers)
        for (bool client : { false, true })
            for (bool alreadyOpen : { false, true }) {
                SCOPED_TRACE(std::string(t.name) + (client ? ", a client" : ", no client")
                             + (alreadyOpen ? ", an exit window open" : ""));
                CWindowBase* existing = nullptr;
                if (alreadyOpen) {
                    // The other window of the two, so a second one of either would show.
                    if (client)
                        existing = CreateExitConfirmDialog();
                    else
                        existing = CreateExitNotice();
                    ASSERT_NE(existing, nullptr);
                    RunFrames(1);
                    // Out of the icon's way.
                    existing->MoveTo(400, 400);
                    // Opened on top, it would pass for brought back whether the road brought it or not.
                    ASSERT_TRUE(RaiseByClick(control))
                        << "the exit window is not buried under the control window";
                }
                game.slotInUse = client;
                const int confirmations = Count<CExitConfirmDialog>(), notices = Count<CExitNotice>();
                t.fire();
                const bool opens = !alreadyOpen;
                EXPECT_EQ(Count<CExitConfirmDialog>(), confirmations + (opens && !client ? 1 : 0));
                EXPECT_EQ(Count<CExitNotice>(), notices + (opens && client ? 1 : 0));
                EXPECT_EQ(Count<CExitConfirmDialog>() + Count<CExitNotice>(), 1);
                if (existing != nullptr) {
                    // Unanswered (not on its way out), and back on top with the focus.
                    EXPECT_NE(existing->currentPhase, existing->closingPhase);
                    EXPECT_EQ(g_pWindowManager->windows.back(), existing);
                    EXPECT_EQ(g_pWindowManager->focusedWindow, existing);
                }
                game.slotInUse = false;
                ASSERT_NO_FATAL_FAILURE(CloseExitWindows());
            }
}

TEST_F(MenuBench, StayAndTheCloseBoxOnlyCloseAndAClientArrivingTurnsTheQuitIntoTheNotice)
{
    ASSERT_NE(RunningMenu(), nullptr);
    Press(plat::input::kKeyEscape);
    ASSERT_NE(g_pExitConfirmDialog, nullptr);
    RunFrames(20);
    ClickButton(g_pExitConfirmDialog, g_pExitConfirmDialog->stayButton);
    RunFrames(22);
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    // The close box.
    Press(plat::input::kKeyEscape);
    CExitConfirmDialog* d = g_pExitConfirmDialog;
    ASSERT_NE(d, nullptr);
    RunFrames(20);
    Click(::ui::Trunc(d->x + d->width) - 13, ::ui::Trunc(d->y) + 11);
    RunFrames(22);
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    // A client connects while the question is open: quit brings the notice, and the program runs on.
    Press(plat::input::kKeyEscape);
    RunFrames(20);
    game.slotInUse = true;
    ClickButton(g_pExitConfirmDialog, g_pExitConfirmDialog->quitButton);
    RunFrames(22);
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    ASSERT_NE(g_pExitNotice, nullptr);
    ClickButton(g_pExitNotice, g_pExitNotice->closeButton);
    RunFrames(22);
    EXPECT_EQ(g_pExitNotice, nullptr);
    journal.Take();
    RunFrames(5);
    EXPECT_EQ(window->FrameWindowExists(), true);
}

TEST_F(MenuBench, QuitWithoutClientsEndsTheProgramWithStatusZero)
{
    ASSERT_NE(RunningMenu(), nullptr);
    Press(plat::input::kKeyEscape);
    RunFrames(20);
    ClickButton(g_pExitConfirmDialog, g_pExitConfirmDialog->quitButton);
    EXPECT_EQ(RunUntilExit(50), 0);
}

TEST_F(MenuBench, QuitStopsARunningAreaBeforeTheProgramGoesDown)
{
    ASSERT_NE(RunningMenu(), nullptr);
    game.areaMainTask = true;
    Press(plat::input::kKeyEscape);
    RunFrames(20);
    journal.Take();
    ClickButton(g_pExitConfirmDialog, g_pExitConfirmDialog->quitButton);
    // The stop is posted once; the loop and the game thread go on while the area's task lives.
    EXPECT_EQ(RunUntilExit(40), -1);
    int stops = 0;
    for (const std::string& call : journal.Take())
        stops += call == "BeginAreaStop()" ? 1 : 0;
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(window->FrameWindowExists());
    game.areaMainTask = false;
    EXPECT_EQ(RunUntilExit(50), 0);
}

TEST_F(MenuBench, GoldenRunningMenuAtFrame200)
{
    ASSERT_NE(WaitForMenu(), nullptr);
    RunFrames(200);
    // The credit line at the foot pulses from the program's start, not the menu's: left out.
    ExpectGolden("main_menu_200.png", Snapshot(0, 0, 800, 584, 2), 400, 292);
}

TEST_F(MenuBench, GoldenExitConfirmation)
{
    ASSERT_NE(RunningMenu(), nullptr);
    // The mouse off the icons, so every label shows its normal look.
    MouseTo(700, 590);
    Press(plat::input::kKeyEscape);
    RunFrames(25);
    CExitConfirmDialog* d = g_pExitConfirmDialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x, 200);
    EXPECT_EQ(d->y, 245);
    EXPECT_EQ(d->focusedControl, d->stayButton);
    ExpectGolden("exit_confirmation.png", Snapshot(200, 245, 400, 110, 1), 400, 110);
}

} // namespace

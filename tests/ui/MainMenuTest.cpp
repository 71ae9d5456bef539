// The main menu screen on a bare null device driven frame by frame: the intro's timing at two frame
// steps, the buttons (hover look, covered icons, presses only once the intro is over, one window
// per icon), Escape in each phase, the banners that follow the focused exit window, and the
// interface's own random generator.
#include "UiTestEnv.h"

#include "../app/FakeServices.h"
#include "draw/QuadBatch.h"
#include "platform/CRand.h"
#include "platform/input/KeyCodes.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/window/UiRandom.h"
#include "ui/window/WindowManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The icon windows the hooks make: a plain test window each, counted.
struct IconWindows {
    static inline TestWindow* control = nullptr;
    static inline int controlMade = 0;
    static inline bool noticesQueued = false;
    static inline int imeWindows = 0;
};

class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quads.CreateBuffer());
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        IconWindows::control = nullptr;
        IconWindows::controlMade = 0;
        IconWindows::noticesQueued = false;
        IconWindows::imeWindows = 0;
        MenuWindowHook control;
        control.instance = [] { return static_cast<CWindowBase*>(IconWindows::control); };
        control.create = [] {
            ++IconWindows::controlMade;
            IconWindows::control = new TestWindow();
            IconWindows::control->deleted = &controlDeleted;
            g_pWindowManager->OpenWindow(IconWindows::control, 1);
        };
        SetMainMenuWindowHook(MENU_ICON_CONTROL, control);
        MainMenuIntroHooks intro;
        intro.createImeModeWindow = [] { ++IconWindows::imeWindows; };
        intro.openNoticeQueueDialog = [] { return IconWindows::noticesQueued; };
        SetMainMenuIntroHooks(intro);
        g_pGameServices = &game;
    }
    void TearDown() override
    {
        env.tasks.DeleteAll();
        ClearMainMenuHooks();
        g_pGameServices = nullptr;
        quads.ReleaseBuffer();
    }

    CMainMenuScreen* Open(int32_t step)
    {
        CMainMenuScreen* screen = CreateMainMenuScreen();
        // Opening restarts the frame clock's measure; the frames that follow take this step.
        env.SetStep(step);
        env.vsync.step = static_cast<float>(step);
        return screen;
    }
    void Frame() { env.tasks.Run(); }
    // Frames until the phase changes; -1 after `limit` frames.
    int FramesInPhase(CWindowBase* w, int limit = 400)
    {
        const WindowPhase phase = w->currentPhase;
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (w->currentPhase != phase)
                return n;
        }
        return -1;
    }
    void RunIntro(CMainMenuScreen* s)
    {
        for (int n = 0; n < 400 && s->currentPhase != MainMenuRunningPhase && s->currentPhase != MainMenuWaitPhase; ++n)
            Frame();
        ASSERT_TRUE(s->currentPhase == MainMenuRunningPhase || s->currentPhase == MainMenuWaitPhase);
    }
    // Screen pixels of a point inside icon k.
    static int32_t IconX() { return 55; }
    static int32_t IconY(int32_t k) { return 55 + 125 * k; }
    void PressAt(int32_t x, int32_t y)
    {
        env.Mouse(x, y, true);
        Frame();
        env.Mouse(x, y, false);
        Frame();
    }
    void PressEscape()
    {
        env.input.keys[plat::input::kKeyEscape] = 0x80;
        Frame();
        env.input.prevKeys[plat::input::kKeyEscape] = 0x80;
        env.input.keys[plat::input::kKeyEscape] = 0;
        Frame();
        env.input.prevKeys[plat::input::kKeyEscape] = 0;
    }

    UiTestEnv env;
    CQuadBatch quads;
    CWindowManager* manager = nullptr;
    CallJournal journal;
    FakeGame game { &journal };
    static inline bool controlDeleted = false;
};

TEST_F(MainMenu, TheIntroTakesTheSameTicksAtAnyFrameStep)
{
    struct Case {
        int32_t step;
        int flash, reveal, buttons;
    };
    for (const Case& c : { Case { 1, 33, 60, 70 }, Case { 4, 9, 15, 18 } }) {
        SCOPED_TRACE(c.step);
        CMainMenuScreen* s = Open(c.step);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(manager->root, s);
        EXPECT_EQ(FramesInPhase(s), c.flash);
        EXPECT_EQ(s->currentPhase, MainMenuRevealPhase);
        EXPECT_EQ(FramesInPhase(s), c.reveal);
        EXPECT_EQ(s->currentPhase, MainMenuButtonsPhase);
        EXPECT_EQ(IconWindows::imeWindows, 1);
        EXPECT_EQ(s->sprites[2].v[5].colour, 0xFF000000u);
        EXPECT_EQ(s->buttonsActive, 0);
        EXPECT_EQ(FramesInPhase(s), c.buttons);
        EXPECT_EQ(s->currentPhase, MainMenuRunningPhase);
        EXPECT_EQ(s->buttonsActive, 1);
        // Every icon has slid home and every label is opaque.
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(s->sprites[CMainMenuScreen::kFirstIcon + k].v[0].x, 3.0f);
            EXPECT_EQ(s->sprites[CMainMenuScreen::kFirstLabel + k].v[3].colour >> 24, 0xFFu);
        }
        env.tasks.DeleteAll();
        IconWindows::imeWindows = 0;
        EXPECT_EQ(g_pMainMenuScreen, nullptr);
        manager = CreateWindowManagerTask();
    }
}

TEST_F(MainMenu, TheScreenLiesUnderAWindowOpenedBeforeIt)
{
    auto* w = new TestWindow();
    manager->OpenWindow(w, 1);
    CMainMenuScreen* s = Open(1);
    EXPECT_EQ(manager->windows.front(), s);
    EXPECT_EQ(manager->windows.back(), w);
    PressAt(100, 100);
    EXPECT_EQ(w->leftDowns, 1);
    EXPECT_EQ(manager->focusedWindow, w);
}

TEST_F(MainMenu, IconsReactOnlyWhenTheIntroIsOverAndOpenOneWindow)
{
    CMainMenuScreen* s = Open(4);
    // Presses during the intro do nothing.
    for (int i = 0; i < 10; ++i)
        PressAt(IconX(), IconY(0));
    EXPECT_EQ(IconWindows::controlMade, 0);
    RunIntro(s);
    // Hover: only the label under the mouse takes the hover look.
    env.Mouse(IconX(), IconY(0), false);
    Frame();
    const MainMenuSprite& label0 = s->sprites[CMainMenuScreen::kFirstLabel];
    EXPECT_EQ(label0.v[4].colour, 0xFF22BBFFu);
    EXPECT_FLOAT_EQ(label0.v[0].v, 0.9375f);
    EXPECT_FLOAT_EQ(label0.v[5].v, 1.0f);
    EXPECT_EQ(s->sprites[CMainMenuScreen::kFirstLabel + 1].v[0].colour, 0xFFFFFFFFu);
    // A press opens the window once; its label goes back to the normal look.
    PressAt(IconX(), IconY(0));
    EXPECT_EQ(IconWindows::controlMade, 1);
    ASSERT_NE(IconWindows::control, nullptr);
    // The window now lies over the icon: no hover, and a second press makes nothing.
    PressAt(IconX(), IconY(0));
    EXPECT_EQ(IconWindows::controlMade, 1);
    EXPECT_EQ(label0.v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(label0.v[0].v, 0.876953125f);
    // Moved away, the window still exists: the free icon hovers but a press makes no second one.
    IconWindows::control->MoveTo(500, 400);
    env.Mouse(IconX(), IconY(0), false);
    Frame();
    EXPECT_EQ(label0.v[0].colour, 0xFFFFFFFFu);
    PressAt(IconX(), IconY(0));
    EXPECT_EQ(IconWindows::controlMade, 1);
    // Icon 1 has no hook: it hovers, and its press does nothing.
    env.Mouse(IconX(), IconY(1), true);
    Frame();
    EXPECT_EQ(s->sprites[CMainMenuScreen::kFirstLabel + 1].v[0].colour, 0xFF22BBFFu);
}

TEST_F(MainMenu, TheExitIconAndEscapeOpenTheWindowThatTheClientsAllow)
{
    for (bool clients : { false, true }) {
        SCOPED_TRACE(clients);
        game.slotInUse = clients;
        CMainMenuScreen* s = Open(4);
        PressEscape();
        EXPECT_EQ(g_pExitConfirmDialog, nullptr);
        RunIntro(s);
        PressEscape();
        EXPECT_EQ(g_pExitConfirmDialog != nullptr, !clients);
        EXPECT_EQ(g_pExitNotice != nullptr, clients);
        // While one exists nothing opens another, also from the icon: the one that exists is asked
        // for again.
        CWindowBase* open = clients ? static_cast<CWindowBase*>(g_pExitNotice) : g_pExitConfirmDialog;
        open->MoveTo(500, 400);
        game.slotInUse = !clients;
        PressEscape();
        PressAt(IconX(), IconY(3));
        EXPECT_EQ(g_pExitConfirmDialog != nullptr, !clients);
        EXPECT_EQ(g_pExitNotice != nullptr, clients);
        env.tasks.DeleteAll();
        manager = CreateWindowManagerTask();
        game.slotInUse = clients;
        // The icon, with nothing open.
        s = Open(4);
        RunIntro(s);
        PressAt(IconX(), IconY(3));
        EXPECT_EQ(g_pExitConfirmDialog != nullptr, !clients);
        EXPECT_EQ(g_pExitNotice != nullptr, clients);
        env.tasks.DeleteAll();
        manager = CreateWindowManagerTask();
    }
}

// A request finds the exit window that stands: one on its way out lets no other open beside it,
// whatever the clients; a standing one buried under another window comes back on top with the
// focus.
TEST_F(MainMenu, EscapeBringsBackTheStandingExitWindowAndLetsOneOnItsWayOutGo)
{
    CMainMenuScreen* s = Open(4);
    RunIntro(s);
    PressEscape();
    CExitConfirmDialog* confirmation = g_pExitConfirmDialog;
    ASSERT_NE(confirmation, nullptr);
    confirmation->Close();
    game.slotInUse = true;
    PressEscape();
    EXPECT_EQ(g_pExitNotice, nullptr);
    EXPECT_EQ(g_pExitConfirmDialog, confirmation);
    for (int n = 0; n < 60 && g_pExitConfirmDialog != nullptr; ++n)
        Frame();
    ASSERT_EQ(g_pExitConfirmDialog, nullptr);

    PressEscape();
    CExitNotice* notice = g_pExitNotice;
    ASSERT_NE(notice, nullptr);
    PressAt(IconX(), IconY(0));
    ASSERT_EQ(manager->windows.back(), IconWindows::control);
    ASSERT_EQ(manager->focusedWindow, IconWindows::control);
    game.slotInUse = false;
    PressEscape();
    EXPECT_EQ(g_pExitNotice, notice);
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    EXPECT_EQ(manager->windows.back(), notice);
    EXPECT_EQ(manager->focusedWindow, notice);
    EXPECT_EQ(s->highlight, CMainMenuScreen::HIGHLIGHT_EXIT);
}

TEST_F(MainMenu, QueuedNoticesHoldTheButtonsUntilTheyAreAcknowledged)
{
    IconWindows::noticesQueued = true;
    CMainMenuScreen* s = Open(4);
    RunIntro(s);
    EXPECT_EQ(s->currentPhase, MainMenuWaitPhase);
    EXPECT_EQ(s->buttonsActive, 0);
    PressEscape();
    PressAt(IconX(), IconY(0));
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    EXPECT_EQ(IconWindows::controlMade, 0);
    s->EnableButtons();
    EXPECT_EQ(s->currentPhase, MainMenuRunningPhase);
    PressAt(IconX(), IconY(0));
    EXPECT_EQ(IconWindows::controlMade, 1);
}

TEST_F(MainMenu, TheExitBannerFollowsTheFocusedExitWindow)
{
    CMainMenuScreen* s = Open(1);
    RunIntro(s);
    s->bannerFade[0] = 200;
    PressEscape();
    ASSERT_NE(g_pExitConfirmDialog, nullptr);
    EXPECT_EQ(s->highlight, CMainMenuScreen::HIGHLIGHT_EXIT);
    // The focused window's banner rises 30 a tick to 255 (nine ticks from focusing), the others
    // fall 10 a tick.
    const int32_t risen = s->bannerFade[3], other = s->bannerFade[0];
    EXPECT_EQ(risen, 30);
    int frames = 0;
    while (s->bannerFade[3] < 255 && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames + 1, 9);
    EXPECT_EQ(s->bannerFade[0], other - 10 * frames);
    // Closing it fades every banner out.
    g_pExitConfirmDialog->Close();
    EXPECT_EQ(s->highlight, CMainMenuScreen::HIGHLIGHT_NONE);
    for (int i = 0; i < 26; ++i)
        Frame();
    EXPECT_EQ(s->bannerFade[3], 0);
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
}

TEST_F(MainMenu, LevelBarsDrawFromTheInterfaceThreadsOwnGenerator)
{
    // The runtime's first draws from seed 1 are 41, 18467, 6334, 26500, 19169: heights 1, 2, 4, 0, 4.
    ui::SeedRand(1);
    plat::srand(77);
    const int shared = plat::rand();
    plat::srand(77);
    CMainMenuScreen* s = Open(1);
    const uint8_t expected[5] = { 1, 2, 4, 0, 4 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->barHeights[i], expected[i]) << i;
    RunIntro(s);
    // The bars moved every few ticks without touching the process's generator.
    EXPECT_EQ(plat::rand(), shared);
    // Another thread starts from seed 1 whatever this one drew.
    int first = 0;
    std::thread([&] { first = ui::Rand(); }).join();
    EXPECT_EQ(first, 41);
}

} // namespace

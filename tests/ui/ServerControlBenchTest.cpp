// The server control window in the real operator start-up on the null window system: main menu
// icon 0 opens it (once), its first menu's item 76 opens the area slot list, and the close box's
// exit question stops the area on the game thread, whose report closes the window.
#include "UiBench.h"

#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "data/SystemSettings.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/InfoWindow.h"
#include "ui/console/ExitDialogs.h"
#include "ui/controls/Button.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/UiFrame.h"

namespace {

class ControlBench : public UiBench {
protected:
    CMainMenuScreen* RunningMenu()
    {
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        CMainMenuScreen* s = g_pMainMenuScreen;
        for (int n = 0; s != nullptr && n < 400 && s->currentPhase != MainMenuRunningPhase; ++n)
            RunFrames(1);
        return s;
    }
    // The screen point of the middle of main menu icon k (the scene's 512 x 384 space, y up).
    static void IconCentre(const CMainMenuScreen* s, int32_t k, int32_t* x, int32_t* y)
    {
        const MainMenuSprite& sprite = s->sprites[CMainMenuScreen::kFirstIcon + k];
        const float sx = (sprite.v[0].x + sprite.v[5].x) / 2, sy = (sprite.v[0].y + sprite.v[5].y) / 2;
        *x = static_cast<int32_t>((sx - 256.0f) * 800.0f / 512.0f + 400.0f);
        *y = static_cast<int32_t>(300.0f - (sy - 192.0f) * 600.0f / 384.0f);
    }
    // The control window opened by its icon, with a server name stored (so item 76 shows).
    CServerControlWindow* OpenControlWindow()
    {
        CMainMenuScreen* menu = RunningMenu();
        if (menu == nullptr)
            return nullptr;
        int32_t x = 0, y = 0;
        IconCentre(menu, MENU_ICON_CONTROL, &x, &y);
        Click(x, y);
        RunFrames(30);
        GetSystemSettings().SetServerName("Host");
        if (g_pServerControlWindow != nullptr)
            g_pServerControlWindow->UpdateMenuStates();
        return g_pServerControlWindow;
    }
    void TearDown() override
    {
        GetSystemSettings().SetServerName("");
        UiBench::TearDown();
    }
    // A menu control's middle on screen: controls of the bar sit at (window x + 2, window y + 21).
    static void ControlCentre(const CWindowBase* w, const CControl* c, int32_t* x, int32_t* y)
    {
        *x = ::ui::Trunc(w->x + 2 + c->x) + c->width / 2;
        *y = ::ui::Trunc(w->y + 21 + c->y) + c->height / 2;
    }
};

TEST_F(ControlBench, IconZeroOpensTheWindowAndItsMenuOpensTheSlotList)
{
    CMainMenuScreen* menu = RunningMenu();
    ASSERT_NE(menu, nullptr);
    int32_t x = 0, y = 0;
    IconCentre(menu, MENU_ICON_CONTROL, &x, &y);
    Click(x, y);
    RunFrames(1);
    CServerControlWindow* window = g_pServerControlWindow;
    ASSERT_NE(window, nullptr);
    Click(x, y);
    RunFrames(30);
    EXPECT_EQ(g_pServerControlWindow, window) << "one control window";
    // The data set's profile stores no server name: the Browser item shows instead of 76.
    GetSystemSettings().SetServerName("Host");
    window->UpdateMenuStates();
    RunFrames(1);
    ControlCentre(window, window->menuTitle, &x, &y);
    Click(x, y);
    RunFrames(1);
    ASSERT_EQ(window->popupMenu->open, 1);
    ControlCentre(window, window->openAreaItem, &x, &y);
    Click(x, y);
    RunFrames(2);
    ASSERT_NE(g_pAreaSlotListWindow, nullptr);
    EXPECT_EQ(window->dialogChild, g_pAreaSlotListWindow);
    g_pAreaSlotListWindow->Close();
    RunFrames(30);

    // The close box asks the exit question; the first button stops; the report closes.
    window->OnCloseBox();
    auto* box = dynamic_cast<CMessageBox*>(window->messageBoxChild);
    ASSERT_NE(box, nullptr);
    window->OnMessageBoxResult(2, CServerControlWindow::QUESTION_EXIT);
    EXPECT_EQ(window->closing, 0) << "open until the game thread reports the stop";
    EXPECT_EQ(window->closeAfterStop, 1);
    RunFrames(60);
    EXPECT_EQ(g_pServerControlWindow, nullptr);
    GetSystemSettings().SetServerName("");
}

} // namespace

namespace {

// The game's command-state refresh decides on the viewer-return title; the open-area item keeps its
// own rules throughout, and a game-status notice holds the title's word until it closes.
TEST_F(ControlBench, TheControlMenuFlagReachesTheViewerReturnTitle)
{
    CServerControlWindow* window = OpenControlWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->openAreaItem->enabled, 1);
    ASSERT_EQ(window->viewerReturnTitle->enabled, 0);

    // A viewer in state 1 that takes commands, an area running with a player: it can be called back.
    game.areaRunning = game.areaMainTask = true;
    game.viewer = game.viewerAccepts = true;
    game.viewerSlotState = 1;
    game.clients = 1;
    ASSERT_TRUE(PostRefreshCommandState(1));
    EXPECT_TRUE(FramesUntil([&] { return window->viewerReturnTitle->enabled == 1; }));
    EXPECT_EQ(window->openAreaItem->enabled, 1);

    // The viewer leaves: the title greys, "open area" stays as it was.
    game.viewer = game.viewerAccepts = false;
    ASSERT_TRUE(PostRefreshCommandState(1));
    EXPECT_TRUE(FramesUntil([&] { return window->viewerReturnTitle->enabled == 0; }));
    EXPECT_EQ(window->openAreaItem->enabled, 1);

    // Under a game-status notice the flag goes into the saved word; the title stays disabled.
    ASSERT_TRUE(PostShowGameStatus("status"));
    RunFrames(2);
    ASSERT_EQ(window->rememberedReturnFlag, 0);
    game.viewer = game.viewerAccepts = true;
    ASSERT_TRUE(PostRefreshCommandState(1));
    EXPECT_TRUE(FramesUntil([&] { return window->rememberedReturnFlag == 1; }));
    EXPECT_EQ(window->viewerReturnTitle->enabled, 0);
    ASSERT_TRUE(PostCloseGameStatus());
    RunFrames(2);
    EXPECT_EQ(window->rememberedReturnFlag, -1);
}

// The viewer's Info window: only with a window that can act on the viewer, and the main menu's
// banners follow the focus onto it and back.
TEST_F(ControlBench, TheViewerInfoWindowNeedsItsOwnersAndTakesTheBanners)
{
    ASSERT_NE(RunningMenu(), nullptr);
    ASSERT_TRUE(PostShowViewerInfo());
    RunFrames(2);
    EXPECT_EQ(g_pInfoWindow, nullptr) << "neither the control window nor the editor exists";

    CServerControlWindow* window = OpenControlWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(g_pMainMenuScreen->highlight, CMainMenuScreen::HIGHLIGHT_CONTROL);
    ASSERT_TRUE(PostShowViewerInfo());
    RunFrames(2);
    CInfoWindow* info = g_pInfoWindow;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(g_pMainMenuScreen->highlight, CMainMenuScreen::HIGHLIGHT_NONE);
    info->OnControl(info->okButton);
    EXPECT_TRUE(FramesUntil([] { return g_pInfoWindow == nullptr; }));
    Click(::ui::Trunc(window->x) + 300, ::ui::Trunc(window->y) + 8);
    EXPECT_EQ(g_pMainMenuScreen->highlight, CMainMenuScreen::HIGHLIGHT_CONTROL);
}

// Closing the program window while the exit question is open answers nothing: the question stays,
// and comes back on top with the focus from under the control window clicked over it. Its quit
// button still decides: the busy notice takes its place when a client connected meanwhile, and the
// program quits when none did.
TEST_F(ControlBench, AClosedWindowLeavesTheExitQuestionToItsButtons)
{
    CServerControlWindow* control = OpenControlWindow();
    ASSERT_NE(control, nullptr);
    for (bool client : { true, false }) {
        SCOPED_TRACE(client ? "a client connected" : "no client");
        game.slotInUse = client;
        g_pUiServices->OpenExitWindow();
        RunFrames(30);
        CExitConfirmDialog* question = g_pExitConfirmDialog;
        ASSERT_NE(question, nullptr);
        // Opened on top, the question would pass for brought back whether the close brought it or not.
        ASSERT_TRUE(RaiseByClick(control)) << "the question is not buried under the control window";
        PostToWindow({ WM_CLOSE, 0, 0 });
        ASSERT_FALSE(HasFailure()) << "the close was not taken";
        ASSERT_EQ(g_pExitConfirmDialog, question);
        EXPECT_NE(question->currentPhase, question->closingPhase) << "the close answered the question";
        EXPECT_EQ(g_pExitNotice, nullptr);
        EXPECT_EQ(g_pWindowManager->windows.back(), question) << "the close left the question buried";
        EXPECT_EQ(g_pWindowManager->focusedWindow, question);
        question->OnControl(question->quitButton);
        if (client) {
            ASSERT_TRUE(FramesUntil([] { return g_pExitConfirmDialog == nullptr; }));
            ASSERT_NE(g_pExitNotice, nullptr) << "the quit with a client brings the notice";
            g_pExitNotice->Close();
            ASSERT_TRUE(FramesUntil([] { return g_pExitNotice == nullptr; }));
            continue;
        }
        int code = -1;
        bool runs = true;
        for (int n = 0; n < 100 && runs; ++n) {
            clock.Advance(kFrameMs);
            runs = app->RunOnce(&code);
        }
        EXPECT_FALSE(runs) << "the program quits";
        EXPECT_EQ(code, 0);
    }
}

} // namespace

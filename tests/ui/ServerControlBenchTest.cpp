// The server control window in the real operator start-up on the null window system: main menu
// icon 0 opens it (once), its first menu's item 76 opens the area slot list, and the close box's
// exit question stops the area on the game thread, whose report closes the window.
#include "UiBench.h"

#include "data/SystemSettings.h"
#include "ui/boxes/MessageBox.h"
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
        for (int n = 0; n < 3000 && g_pMainMenuScreen == nullptr; ++n)
            RunFrames(1, 250);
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

// The Browser status window under the server control window on a bare null device with recording
// services: item 75 opens it and starts listening, the registration result changes its lines and
// the control menu, a result opens it when needed but never under a closing control window, and
// the close post ends it (and the message hub's admission gate with it).
#include "UiTestEnv.h"

#include "../app/FakeServices.h"
#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/BrowserStatusWindow.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/MenuBar.h"
#include "ui/ime/ImeAndDialogHooks.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <string>
#include "support/BuildPaths.h"

namespace {

class BrowserStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        GetSystemSettings().SetServerName("");
        GetAreaStore()->clientSlots.ClearAll();
        fakes.net.socketTask = false;
        InstallImeAndDialogHooks();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        g_pUiServices = &ui;
        control = CreateServerControlWindow();
        ASSERT_NE(control, nullptr);
        fakes.journal.Take();
    }
    void TearDown() override
    {
        env.tasks.DeleteAll();
        g_pUiServices = nullptr;
        SetServerControlHooks({});
        ClearMainMenuHooks();
        RegisterOverlayWindowMakers({});
        GetSystemSettings().SetServerName("");
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            env.tasks.Run();
    }
    // Which of the items 75 (registration), 76 (open area), 77 (stop) and 78 (exit) show.
    std::string ShownItems() const
    {
        std::string shown;
        for (auto [item, name] : { std::pair<CMenuItem*, const char*> { control->browserItem, "75 " },
                                   { control->openAreaItem, "76 " }, { control->stopItem, "77 " },
                                   { control->exitItem, "78 " } })
            if (item->hidden == 0)
                shown += name;
        return shown;
    }
    std::vector<std::string> DrainGame()
    {
        gameQueue.Drain();
        return fakes.journal.Take();
    }

    InstalledFakes fakes;
    CTextTable texts;
    UiTestEnv env;
    CGameCallQueue gameQueue;
    CUiCallQueue uiQueue;
    CProgramUiServices ui;
    CWindowManager* manager = nullptr;
    CServerControlWindow* control = nullptr;
};

TEST_F(BrowserStatus, RegistrationItemOpensTheWindowAndAResultChangesIt)
{
    EXPECT_EQ(ShownItems(), "75 78 ");
    control->OnControl(control->browserItem);
    CBrowserStatusWindow* w = g_pBrowserStatusWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(control->dialogChild, w);
    EXPECT_EQ(manager->focusedWindow, w);
    EXPECT_TRUE(ui.BrowserStatusWindowExists());
    const auto calls = DrainGame();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateServerSocketTask()"), calls.end());
    EXPECT_STREQ(w->firstLabel->text, GetText(544));
    EXPECT_STREQ(w->secondLabel->text, GetText(545));
    EXPECT_EQ(w->button->caption, std::string(GetText(90)));

    // Other values change nothing; failure and success replace the lines.
    ui.SetBrowserStatus(7);
    EXPECT_STREQ(w->firstLabel->text, GetText(544));
    ui.SetBrowserStatus(2);
    EXPECT_STREQ(w->firstLabel->text, GetText(94));
    EXPECT_STREQ(w->secondLabel->text, "");
    EXPECT_EQ(w->button->caption, std::string(GetText(95)));
    GetSystemSettings().SetServerName("Host");
    ui.SetBrowserStatus(1);
    EXPECT_STREQ(w->firstLabel->text, GetText(92));
    EXPECT_EQ(w->button->caption, std::string(GetText(93)));
    EXPECT_EQ(ShownItems(), "76 77 78 ");

    // The button closes it; closing it does not stop listening.
    w->OnControl(w->button);
    Frames(60);
    EXPECT_EQ(g_pBrowserStatusWindow, nullptr);
    EXPECT_FALSE(ui.BrowserStatusWindowExists());
}

TEST_F(BrowserStatus, AResultOpensTheWindowOnlyUnderAnOpenControlWindow)
{
    ui.SetBrowserStatus(1);
    ASSERT_NE(g_pBrowserStatusWindow, nullptr);
    EXPECT_EQ(g_pBrowserStatusWindow->owner, control);
    EXPECT_STREQ(g_pBrowserStatusWindow->firstLabel->text, GetText(92));

    ui.CloseBrowserStatusWindow();
    Frames(60);
    EXPECT_EQ(g_pBrowserStatusWindow, nullptr);

    control->closing = 1;
    ui.SetBrowserStatus(1);
    EXPECT_EQ(g_pBrowserStatusWindow, nullptr);
    control->closing = 0;
}

} // namespace

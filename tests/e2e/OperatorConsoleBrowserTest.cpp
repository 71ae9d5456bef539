// The Browser registration on the null window system: a host whose system.dat holds no server name
// offers only registration and exit; item 75 opens the Browser status window, which starts
// listening; the scripted viewer connects, takes the viewer slot and sends its name, which the
// host stores once (cut to what the settings keep) and which turns the menu to its area commands.
#include "OperatorConsoleFixture.h"

#include "app/CallArgs.h"
#include "app/CallQueue.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/console/BrowserStatusWindow.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/MenuBar.h"

#include <atomic>
#include <cstring>

namespace operator_e2e {
namespace {

std::atomic<bool> g_fenceReached { false };

class NullBrowserRegistration : public OperatorConsole {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override { return std::make_unique<CNullWindowSystem>(); }
    void SetUp() override
    {
        OperatorConsole::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The run directory's system.dat names a host; this one has never been registered.
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard lock(settings.lock);
        settings.SetServerName("");
        ASSERT_EQ(settings.Save(), 1);
    }

    // Which of the items 75 (registration), 76 (open area), 77 (stop) and 78 (exit) show.
    static std::string ShownItems(const CServerControlWindow* control)
    {
        std::string shown;
        for (auto [item, name] : { std::pair<CMenuItem*, const char*> { control->browserItem, "75 " },
                                   { control->openAreaItem, "76 " }, { control->stopItem, "77 " },
                                   { control->exitItem, "78 " } })
            if (item->hidden == 0)
                shown += name;
        return shown;
    }

    // The server name system.dat holds now.
    std::string StoredName()
    {
        CSystemSettings file;
        file.SetDirectory(dir.Path());
        EXPECT_EQ(file.Load(), 1);
        return file.serverName;
    }

    // Everything the game thread was asked before this call has run.
    bool GameQueueDrained()
    {
        g_fenceReached = false;
        if (!CCallArgs().PostTo(g_pGameCallQueue.load(), [](CallRecord*) { g_fenceReached = true; }))
            return false;
        return Until([] { return g_fenceReached.load(); });
    }

};

TEST_F(NullBrowserRegistration, TheViewerRegistersTheServerNameOnceAndOpensTheAreaCommands)
{
    CMainMenuScreen* menu = RunningMenu();
    ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
    ClickIcon(menu, MENU_ICON_CONTROL);
    ASSERT_TRUE(Until([] { return Running(g_pServerControlWindow); }));
    CServerControlWindow* control = g_pServerControlWindow;
    EXPECT_EQ(ShownItems(control), "75 78 ");

    ClickMenuControl(control, control->menuTitle);
    ASSERT_EQ(control->popupMenu->open, 1);
    ClickMenuControl(control, control->browserItem);
    ASSERT_TRUE(Until([] { return Running(g_pBrowserStatusWindow); }));
    CBrowserStatusWindow* window = g_pBrowserStatusWindow;
    EXPECT_STREQ(window->firstLabel->text, GetText(544));
    EXPECT_STREQ(window->secondLabel->text, GetText(545));

    // The window had the server listen; no area is open, yet the viewer is let in.
    peers::ScriptedClient link;
    peers::ScriptedViewer viewer(link);
    ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
    ASSERT_TRUE(link.Handshake());
    ASSERT_EQ(viewer.RequestViewerSlot(), peers::kViewerAccepted);

    // The whole 65-byte block without a NUL: the settings keep 63 bytes at most, and never half a
    // character, so the two-byte character at bytes 62-63 goes with the rest.
    const std::string longName = std::string(62, 'h') + "\x82\xa0" + "x";
    ASSERT_EQ(longName.size(), 65u);
    const std::string kept(62, 'h');
    ASSERT_TRUE(viewer.SendServerName(longName));
    ASSERT_TRUE(Until([&] { return std::strcmp(window->firstLabel->text, GetText(92)) == 0; }));
    EXPECT_EQ(g_pBrowserStatusWindow, window);
    EXPECT_STREQ(window->secondLabel->text, "");
    EXPECT_EQ(window->button->caption, std::string(GetText(93)));
    EXPECT_EQ(ShownItems(control), "76 77 78 ");
    EXPECT_EQ(control->openAreaItem->enabled, 1);
    EXPECT_EQ(std::string(GetSystemSettings().serverName), kept);
    EXPECT_EQ(StoredName(), kept);

    // A second name changes nothing, in memory or on disk.
    ASSERT_TRUE(viewer.SendServerName("another host"));
    ASSERT_TRUE(viewer.Send(peers::kEcho));
    peers::ClientMessage echo;
    ASSERT_EQ(link.ReceiveFamily(peers::kEchoAnswer, echo), peers::LinkResult::kGot);
    ASSERT_TRUE(GameQueueDrained());
    Frames(3);
    EXPECT_EQ(std::string(GetSystemSettings().serverName), kept);
    EXPECT_EQ(StoredName(), kept);
    EXPECT_STREQ(window->firstLabel->text, GetText(92));
    EXPECT_EQ(ShownItems(control), "76 77 78 ");

    // The button closes the window; the menu keeps its area commands.
    ClickControl(window, window->button);
    ASSERT_TRUE(Until([] { return g_pBrowserStatusWindow == nullptr; }));
    EXPECT_EQ(ShownItems(control), "76 77 78 ");
    link.Close();
}

} // namespace
} // namespace operator_e2e

// Every caption of the console's screens against its box, screen by screen on the bench (the real
// operator start-up): each row of the table opens a screen, and every window then shown, with its
// panels, has its captions measured with the font (see CaptionBoxes.h). The input method's mode box
// draws its text itself and is measured in every mode.
#include "CaptionBoxes.h"
#include "UiBench.h"

#include "app/UiCalls.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/StatusNotice.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/BrowserStatusWindow.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/InfoPanel.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/console/NoticeQueueDialog.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/console/ScreenModeDialog.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/MenuBar.h"
#include "ui/ime/ImeProvider.h"
#include "ui/ime/ImeWindows.h"

#include <functional>

namespace {

// Fixture for the screen sweep: each helper advances the bench by whole frames, so windows are
// laid out before anything is measured.
class Captions : public UiBench {
protected:
    // Clears the server name that the first test sets, before the bench tears down, so later tests
    // start without one.
    void TearDown() override
    {
        GetSystemSettings().SetServerName("");
        UiBench::TearDown();
    }
    // Waits up to 250 frames for the main menu screen to exist, then steps single frames, at most
    // 400, until it reaches its running phase. It returns the screen even if the 400 frames run
    // out first, so callers only check for null.
    CMainMenuScreen* RunningMenu()
    {
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        CMainMenuScreen* s = g_pMainMenuScreen;
        for (int n = 0; s != nullptr && n < 400 && s->currentPhase != MainMenuRunningPhase; ++n)
            RunFrames(1);
        return s;
    }
    // Walks every top-level window the manager holds; captions::Sweep skips windows that are not
    // shown and recurses into their children, so panels are covered too.
    std::vector<std::string> SweepAll()
    {
        std::vector<std::string> faults;
        for (const CWindowBase* w : g_pWindowManager->windows)
            if (w != nullptr)
                captions::Sweep(*w, faults);
        return faults;
    }
    // A null window from a failed create is ignored, and the sweep then sees only what is already
    // open.
    static void OpenWithFocus(CWindowBase* w)
    {
        if (w != nullptr)
            g_pWindowManager->OpenWindow(w, 1);
    }
    // Creates the control window through its main menu icon on first use and runs 40 frames so it
    // is open. Later calls reuse the global.
    CServerControlWindow* Control()
    {
        if (g_pServerControlWindow == nullptr) {
            CreateMainMenuIconWindow(MENU_ICON_CONTROL);
            RunFrames(40);
        }
        return g_pServerControlWindow;
    }
};

TEST_F(Captions, EveryCaptionOfTheConsoleFitsItsBox)
{
    ASSERT_NE(RunningMenu(), nullptr);
    // A non-empty server name is set before any screen opens; TearDown clears it again.
    GetSystemSettings().SetServerName("Host");
    struct Screen {
        const char* name;
        std::function<void()> open;
    };
    // A player in slot 0, so that the broadcast dialog stays open.
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    // Slot 0 is written between Lock and Unlock, as every other write to the slot table in these
    // tests is.
    slots.Lock();
    slots.Player(0).inUse = 1;
    slots.Player(0).valid = 1;
    slots.Unlock();
    // No row closes what it opened, so windows from earlier rows stay open and are swept again on
    // later rows. A fault can therefore be reported under several row traces.
    const Screen screens[] = {
        { "control window and its panels", [&] { Control()->UpdateMenuStates(); } },
        { "info panel on a field",
            [&] {
                g_pUiServices->InfoPanelShowAreaName("Word", "Word", "Word");
                g_pUiServices->InfoPanelShowField(2, 1, 0);
            } },
        { "info panel in a dungeon", [&] { g_pUiServices->InfoPanelShowDungeon(1, 10, 9, 0); } },
        { "slot list", [&] { Control()->OnControl(static_cast<CControl*>(Control()->openAreaItem)); } },
        { "broadcast dialog", [&] { OpenWithFocus(CreateBroadcastDialog(Control())); } },
        { "player info", [&] { Control()->OpenPlayerInfo(&GetAreaStore()->clientSlots.Player(0)); } },
        { "Browser status", [&] { OpenWithFocus(CreateBrowserStatusWindow(Control())); } },
        { "game status and publication notices",
            [&] {
                g_pUiServices->ShowGameStatus(GetText(143));
                g_pUiServices->ShowPublishStatus(GetText(143));
            } },
        { "lobby countdown", [&] { g_pUiServices->ShowLobbyFailureInfo(); } },
        { "server wait box", [&] { g_pUiServices->ShowServerWaitBox(GetText(82)); } },
        { "viewer's Info window", [&] { g_pUiServices->ShowViewerInfo(); } },
        { "screen mode", [&] { CreateMainMenuIconWindow(MENU_ICON_SCREEN_MODE); } },
        { "exit question", [&] { CreateExitConfirmDialog(); } },
        { "exit refusal", [&] { CreateExitNotice(); } },
        { "notice queue",
            [&] {
                g_pUiServices->PushNotice("Area", "World A", "World B");
                CreateNoticeQueueDialog();
            } },
    };
    for (const Screen& screen : screens) {
        // Each failure carries the row's name; the 40 frames let the new windows open and lay out
        // before the sweep.
        SCOPED_TRACE(screen.name);
        screen.open();
        RunFrames(40);
        for (const std::string& fault : SweepAll())
            ADD_FAILURE() << fault;
    }
    // Slot 0 is emptied again so later tests see no player.
    slots.Lock();
    slots.Player(0).inUse = slots.Player(0).valid = 0;
    slots.Unlock();
}

// The mode box draws its text a pixel from its shadow, 7 pixels in, inside its dark right edge.
TEST_F(Captions, TheInputMethodsModeFitsItsBoxInEveryMode)
{
    ASSERT_NE(RunningMenu(), nullptr);
    // The mode window appears on its own after start-up; up to 400 frames are allowed for it.
    for (int n = 0; n < 400 && g_pImeModeWindow == nullptr; ++n)
        RunFrames(1);
    const CImeModeWindow* box = g_pImeModeWindow;
    ASSERT_NE(box, nullptr);
    const uint32_t shapes[] = { 0, IME_CMODE_FULLSHAPE };
    const uint32_t kinds[] = { 0, IME_CMODE_NATIVE, IME_CMODE_KATAKANA | IME_CMODE_NATIVE };
    // Closed, and open with no conversion, come first. The loops below add 2 roman × 2 shape × 3
    // kind = 12 open modes, 14 in all.
    std::vector<std::pair<bool, uint32_t>> modes = { { false, 0 }, { true, IME_CMODE_NOCONVERSION } };
    for (uint32_t roman : { 0u, static_cast<uint32_t>(IME_CMODE_ROMAN) })
        for (uint32_t shape : shapes)
            for (uint32_t kind : kinds)
                modes.push_back({ true, roman | shape | kind });
    for (const auto& [open, mode] : modes) {
        char text[256];
        FormatImeModeText(open, mode, text);
        // The text starts 7 pixels in, and its shadow a pixel right of that, so 8 plus its width
        // must fit the width less the 1-pixel dark right edge. In a 60-pixel box, a text of up to
        // 51 pixels passes.
        EXPECT_LE(8.0f + captions::Measure(text), box->width - 1)
            << "mode " << mode << " (open " << open << ")";
    }
}

} // namespace

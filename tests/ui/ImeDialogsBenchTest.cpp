// The input-method windows, the screen mode dialog and the notice queue on the bench (the real
// operator start-up on the null window system): the mode window at the end of the menu's reveal,
// notices that hold the menu's buttons back, display-mode changes that reach the device and
// system.dat, and golden frames of the composition window and the screen mode dialog (regenerate
// with VELDRAN_REGENERATE_GOLDEN=1 and look at them).
#include "UiBench.h"

#include "app/DisplayDevice.h"
#include "app/DisplayModeList.h"
#include "data/TextTable.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/ImeContext.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/console/NoticeQueueDialog.h"
#include "ui/console/ScreenModeDialog.h"
#include "ui/controls/Button.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListView.h"
#include "ui/ime/ImeWindows.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"

#include <cstdlib>

namespace {

using plat::gfx::DisplayMode;
using plat::gfx::Format;

class ImeDialogsBench : public UiBench {
protected:
    void SetUp() override
    {
        ::ui::SeedRand(1);
        ClearNoticeQueue();
        UiBench::SetUp();
    }
    void TearDown() override
    {
        UiBench::TearDown();
        ClearNoticeQueue();
    }

    CMainMenuScreen* WaitForMenu()
    {
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        return g_pMainMenuScreen;
    }
    CMainMenuScreen* RunningMenu()
    {
        CMainMenuScreen* s = WaitForMenu();
        for (int n = 0; s != nullptr && n < 400 && s->currentPhase != MainMenuRunningPhase; ++n)
            RunFrames(1);
        return s != nullptr && s->currentPhase == MainMenuRunningPhase ? s : nullptr;
    }
    // Frames until the window has faded in.
    void UntilRunning(const CWindowBase* w)
    {
        for (int n = 0; n < 200 && w->currentPhase != w->runningPhase; ++n)
            RunFrames(1);
        ASSERT_EQ(w->currentPhase, w->runningPhase);
    }
    void ClickControl(const CWindowBase* w, const CControl* c)
    {
        Click(::ui::Trunc(w->clientX + c->x) + c->width / 2, ::ui::Trunc(w->clientY + c->y) + c->height / 2);
    }
    // The adapter offers these modes and the desktop has this size from now on.
    void SetModes(std::vector<DisplayMode> modes, int32_t desktopWidth, int32_t desktopHeight)
    {
        window->Gfx().SetModes(modes);
        g_pDisplayDevice->adapterModes = std::move(modes);
        g_pDisplayDevice->screenWidth = desktopWidth;
        g_pDisplayDevice->screenHeight = desktopHeight;
        g_pDisplayModeList->Fill(g_pDisplayDevice);
    }
    CScreenModeDialog* OpenScreenMode()
    {
        EXPECT_TRUE(CreateMainMenuIconWindow(MENU_ICON_SCREEN_MODE));
        CScreenModeDialog* d = g_pScreenModeDialog;
        if (d != nullptr)
            UntilRunning(d);
        return d;
    }
    void CloseScreenMode(CScreenModeDialog* d)
    {
        ClickControl(d, d->closeButton);
        for (int n = 0; n < 100 && g_pScreenModeDialog != nullptr; ++n)
            RunFrames(1);
        ASSERT_EQ(g_pScreenModeDialog, nullptr);
    }
    // Picks a row and presses a button; then the frame queue runs the change.
    void Request(CScreenModeDialog* d, int32_t row, CButton* button)
    {
        d->modeList->selectedRow = row;
        ClickControl(d, button);
        RunFrames(2);
    }
    // system.dat as it lies on disk.
    struct Stored {
        int32_t width, format, fullScreen, vsync;
    };
    Stored StoredSettings() const
    {
        CSystemSettings s;
        s.SetDirectory(dir.Path());
        EXPECT_EQ(s.Load(), 1);
        return { s.width, s.format, s.fullScreen, s.vsync };
    }
};

TEST_F(ImeDialogsBench, QueuedNoticesHoldTheMenuUntilAcknowledged)
{
    g_pUiServices->PushNotice("Area", "World A", "World B");
    g_pUiServices->PushNotice("Area", "World C", nullptr);
    CMainMenuScreen* s = WaitForMenu();
    ASSERT_NE(s, nullptr);
    for (int n = 0; n < 400 && g_pNoticeQueueDialog == nullptr; ++n)
        RunFrames(1);
    CNoticeQueueDialog* d = g_pNoticeQueueDialog;
    ASSERT_NE(d, nullptr);
    ASSERT_NE(g_pImeModeWindow, nullptr) << "the reveal's end opened the mode window";
    UntilRunning(d);
    EXPECT_EQ(s->currentPhase, MainMenuWaitPhase);
    EXPECT_EQ(s->buttonsActive, 0);

    ClickControl(d, d->button);
    RunFrames(10);
    EXPECT_EQ(d->index, 1);
    EXPECT_EQ(s->currentPhase, MainMenuWaitPhase) << "one notice is still waiting";
    ClickControl(d, d->button);
    for (int n = 0; n < 100 && g_pNoticeQueueDialog != nullptr; ++n)
        RunFrames(1);
    EXPECT_EQ(g_pNoticeQueueDialog, nullptr);
    EXPECT_EQ(s->currentPhase, MainMenuRunningPhase);
    EXPECT_EQ(s->buttonsActive, 1);
}

TEST_F(ImeDialogsBench, EmptyQueueLetsTheMenuRun)
{
    ASSERT_NE(RunningMenu(), nullptr);
    EXPECT_EQ(g_pNoticeQueueDialog, nullptr);
    EXPECT_EQ(g_pMainMenuScreen->buttonsActive, 1);
}

TEST_F(ImeDialogsBench, ScreenModeChangesReachTheDeviceAndTheSettings)
{
    ASSERT_NE(RunningMenu(), nullptr);
    SetModes({ { 800, 600, 60, Format::X8R8G8B8 }, { 1024, 768, 60, Format::X8R8G8B8 },
               { 1024, 768, 60, Format::R5G6B5 } },
             1280, 1024);
    CScreenModeDialog* d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modeList->selectedRow, 0) << "the current mode";
    EXPECT_EQ(d->vsyncCheck->ticked, 1);
    ASSERT_EQ(d->modeList->RowCount(), 3);
    EXPECT_STREQ(d->modeList->rows[2]->texts[0], "1024");
    EXPECT_STREQ(d->modeList->rows[2]->texts[2], "16");

    // Windowed 1024 x 768 in 16 bits.
    Request(d, 2, d->windowedButton);
    EXPECT_EQ(g_pDisplayDevice->presentParams.backBufferWidth, 1024u);
    EXPECT_EQ(g_pDisplayDevice->presentParams.backBufferFormat, Format::R5G6B5);
    const Stored stored = StoredSettings();
    EXPECT_EQ(stored.width, 1024);
    EXPECT_EQ(stored.format, static_cast<int32_t>(Format::R5G6B5));
    EXPECT_EQ(stored.fullScreen, 0);
    CloseScreenMode(d);

    // R5G6B5 counts as 16 bits when the next dialog looks for the current mode.
    d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modeList->selectedRow, 2);
    Request(d, 0, d->windowedButton);
    EXPECT_EQ(g_pDisplayDevice->presentParams.backBufferWidth, 800u);
    EXPECT_EQ(StoredSettings().width, 800);
    CloseScreenMode(d);

    // A list without the current mode selects nothing, and the buttons then do nothing.
    SetModes({ { 1024, 768, 60, Format::X8R8G8B8 } }, 1280, 1024);
    d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modeList->selectedRow, -1);
    ClickControl(d, d->windowedButton);
    RunFrames(2);
    EXPECT_EQ(g_pDisplayDevice->presentParams.backBufferWidth, 800u);
    CloseScreenMode(d);
}

TEST_F(ImeDialogsBench, FullScreenLargerThanTheDesktopAsksFirst)
{
    ASSERT_NE(RunningMenu(), nullptr);
    SetModes({ { 800, 600, 60, Format::X8R8G8B8 }, { 1024, 768, 60, Format::X8R8G8B8 } }, 800, 600);
    CScreenModeDialog* d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    d->vsyncCheck->ticked = 0;
    for (uint8_t answer : { uint8_t { 3 }, uint8_t { 2 } }) {
        SCOPED_TRACE(answer);
        Request(d, 1, d->fullScreenButton);
        auto* box = dynamic_cast<CMessageBox*>(d->messageBoxChild);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->caption, GetText(188));
        UntilRunning(box);
        ClickControl(box, box->slots[answer]);
        RunFrames(3);
    }
    // Only the first button changed the mode: full screen with vsync off.
    EXPECT_EQ(g_pDisplayDevice->presentParams.backBufferWidth, 1024u);
    EXPECT_EQ(g_pDisplayDevice->fullScreen, 1);
    const Stored stored = StoredSettings();
    EXPECT_EQ(stored.fullScreen, 1);
    EXPECT_EQ(stored.vsync, 0);
}

TEST_F(ImeDialogsBench, ResultNotesReachTheOpenDialog)
{
    ASSERT_NE(RunningMenu(), nullptr);
    CScreenModeDialog* d = OpenScreenMode();
    ASSERT_NE(d, nullptr);

    // A change asked for while the program is not the active application fails.
    window->PostMessage({ WM_ACTIVATEAPP, 0, 0 });
    RunFrames(1);
    d->modeList->selectedRow = 0;
    d->OnControl(d->windowedButton);
    RunFrames(2);
    window->PostMessage({ WM_ACTIVATEAPP, 1, 0 });
    RunFrames(3);
    auto* box = dynamic_cast<CMessageBox*>(d->messageBoxChild);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->caption, GetText(113));
    UntilRunning(box);
    ClickControl(box, box->slots[0]);
    RunFrames(20);

    // A success pulls a window that lies off the screen back.
    d->MoveTo(1500, 1200);
    g_pUiServices->ScreenModeApplied();
    EXPECT_LE(d->x + d->width, static_cast<float>(::ui::DisplayWidth()));
    EXPECT_LE(d->y + d->height, static_cast<float>(::ui::DisplayHeight()));
}

// A mode change releases the default-pool textures for the reset and makes them again: the text,
// the pictures and the backgrounds look as before, the same mode chosen again or another one and back.
TEST_F(ImeDialogsBench, AModeChangeKeepsEveryTexture)
{
    ASSERT_NE(RunningMenu(), nullptr);
    SetModes({ { 800, 600, 60, Format::X8R8G8B8 }, { 1024, 768, 60, Format::R5G6B5 } }, 1280, 1024);
    CScreenModeDialog* d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    MouseTo(799, 0);
    // Without a focused control no focus frame pulses in the pictures.
    auto still = [&] {
        d->modeList->selectedRow = 0;
        d->SetFocusControl(nullptr);
        RunFrames(2);
        return Crop(::ui::Trunc(d->x), ::ui::Trunc(d->y), 340, 385);
    };
    const std::vector<uint32_t> before = still();
    const std::vector<int32_t> rounds[] = { { 0 }, { 1, 0 } };
    for (const std::vector<int32_t>& rows : rounds) {
        for (int32_t row : rows)
            Request(d, row, d->windowedButton);
        ASSERT_EQ(g_pDisplayDevice->presentParams.backBufferWidth, 800u);
        const std::vector<uint32_t> after = still();
        int differing = 0;
        for (size_t i = 0; i < before.size(); ++i)
            differing += before[i] != after[i];
        EXPECT_EQ(differing, 0) << "rows " << ::testing::PrintToString(rows);
    }
}

TEST_F(ImeDialogsBench, ScreenModeDialogLooksRight)
{
    ASSERT_NE(RunningMenu(), nullptr);
    SetModes({ { 800, 600, 60, Format::X8R8G8B8 }, { 1024, 768, 60, Format::X8R8G8B8 },
               { 1024, 768, 60, Format::R5G6B5 } },
             1280, 1024);
    CScreenModeDialog* d = OpenScreenMode();
    ASSERT_NE(d, nullptr);
    MouseTo(799, 0);
    RunFrames(2);
    ExpectGolden("screen_mode_dialog.png", Crop(::ui::Trunc(d->x), ::ui::Trunc(d->y), 340, 385), 340, 385);
}

// A window with one focused edit box for the composition.
class EditWindow : public CWindowBase {
public:
    EditWindow() { runningPhase = StandardRunningPhase; }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = "Edit";
        SetSize(300, 80);
        MoveTo(200, 200);
        edit = CreateEditBox(this, 10, 10, 30, 0, 20);
    }
    void Draw() override { DrawStandard(); }
    CEditBox* edit = nullptr;
};

TEST_F(ImeDialogsBench, CompositionWindowLooksRight)
{
    ASSERT_NE(RunningMenu(), nullptr);
    auto* w = new EditWindow();
    g_pWindowManager->OpenWindow(w, 1);
    RunFrames(2);
    Click(200 + 2 + 10 + 5, 200 + 21 + 10 + 5);
    Type("abc");
    // "へんかん" with "かん" being converted and the cursor after "へん".
    plat::input::GetImeContext().OnComposition("へんかん", 2, 2);
    RunFrames(2);
    ASSERT_NE(g_pImeCompositionWindow, nullptr);
    ASSERT_EQ(g_pImeCompositionWindow->state, WINDOW_SHOWN);
    EXPECT_EQ(::ui::Trunc(g_pImeCompositionWindow->x), ::ui::Trunc(200 + 2 + 10 + 3 + 3 * 8 * 0.99f));
    ExpectGolden("ime_composition.png", Crop(200, 200, 160, 60), 160, 60);
    plat::input::GetImeContext().OnComposition("", 0, 0);
    RunFrames(1);
    EXPECT_EQ(g_pImeCompositionWindow->state, WINDOW_HIDDEN);
}

} // namespace

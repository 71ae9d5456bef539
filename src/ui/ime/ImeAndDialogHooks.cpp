/*
 * Registers the input-method overlay makers, then gives the main menu its intro hooks and its
 * screen-mode icon hook, and finally installs the Browser status window. The intro hook opens the
 * mode window only when none exists. The notice-queue hook reports whether a dialog was made. The
 * screen-mode hook pairs an instance getter with a creator.
 */
#include "ui/ime/ImeAndDialogHooks.h"

#include "ui/console/BrowserStatusWindow.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/NoticeQueueDialog.h"
#include "ui/console/ScreenModeDialog.h"
#include "ui/ime/ImeWindows.h"

namespace {

void OpenImeModeWindow()
{
    if (g_pImeModeWindow == nullptr)
        CreateImeModeWindow();
}

bool OpenNoticeQueue()
{
    return CreateNoticeQueueDialog() != nullptr;
}

CWindowBase* ScreenModeInstance()
{
    return g_pScreenModeDialog;
}

void OpenScreenMode()
{
    CreateScreenModeDialog();
}

} // namespace

void InstallImeAndDialogHooks()
{
    RegisterImeWindows();
    MainMenuIntroHooks intro;
    intro.createImeModeWindow = OpenImeModeWindow;
    intro.openNoticeQueueDialog = OpenNoticeQueue;
    SetMainMenuIntroHooks(intro);
    MenuWindowHook screenMode;
    screenMode.instance = ScreenModeInstance;
    screenMode.create = OpenScreenMode;
    SetMainMenuWindowHook(MENU_ICON_SCREEN_MODE, screenMode);
    InstallBrowserStatusWindow();
}

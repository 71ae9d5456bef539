// The clipboard through SDL on a private X server: text copied from one edit box and pasted into
// another keeps its code page 932 bytes, the desktop sees it as UTF-8, and characters without a
// code page 932 form are left out when they come back. Skipped with a message when no X server can
// be started.
#include "UiTestEnv.h"

#include "platform/sdl/SdlWindowSystem.h"
#include "ui/controls/EditBox.h"

#include "support/Process.h"
#include "support/Xvfb.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

// libdbus (SDL talks to the session bus) keeps one buffer for the life of the process; the leak
// check of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

class XvfbClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why << "; the clipboard test is skipped";
        setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
        std::string error;
        windows = plat::sdl::CreateSdlWindowSystem(&error);
        if (!windows)
            GTEST_SKIP() << "SDL cannot use the X server (" << error << "); the clipboard test is skipped";
        ASSERT_TRUE(windows->CreateFrameWindow("VELDRAN CLIPBOARD", 800, 600));
        windows->ShowFrameWindow();
        g_pWindowSystem = windows.get();
        window.Open();
    }
    void TearDown() override
    {
        window.ReleaseControls();
        g_pWindowSystem = nullptr;
        if (windows)
            windows->DestroyFrameWindow();
        windows.reset();
        SDL_Quit();
        xvfb.Stop();
    }

    static void SelectAll(CEditBox* box)
    {
        box->RebuildCharTable();
        box->m_anchor = 0;
        box->m_caret = box->GetCharCount();
        box->NormalizeSelection();
    }

    XvfbServer xvfb;
    std::unique_ptr<IWindowSystem> windows;
    UiTestEnv env;
    TestWindow window;
};

TEST_F(XvfbClipboard, CopiedTextKeepsItsBytesFromBoxToBox)
{
    CEditBox* from = CreateEditBox(&window, 10, 10, 40, 0, 20);
    CEditBox* to = CreateEditBox(&window, 10, 40, 40, 0, 20);
    // "日本語" and ASCII, in code page 932.
    from->text = "\x93\xfa\x96\x7b\x8c\xea abc";
    SelectAll(from);
    from->Copy();
    ASSERT_TRUE(windows->HasClipboardText());
    char* desktop = SDL_GetClipboardText();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(std::string(desktop), "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e abc") << "the desktop holds UTF-8";
    SDL_free(desktop);
    to->Paste();
    EXPECT_EQ(to->text, from->text);

    // What another program leaves there: an emoji has no code page 932 form and goes; its line
    // break goes with the paste.
    ASSERT_EQ(SDL_SetClipboardText("x\xf0\x9f\x98\x80y\n\xe6\x97\xa5"), 0);
    to->ClearText();
    to->Paste();
    EXPECT_EQ(to->text, "xy\x93\xfa");

    // Copy without a selection leaves the clipboard without text.
    to->m_anchor = -1;
    to->NormalizeSelection();
    to->Copy();
    EXPECT_FALSE(windows->HasClipboardText());
}

} // namespace

// The input and the text input manager inside the running application (null window system): the
// core makes the input and switches the input method off, the frame window's messages reach the
// focused field and the input's latches, and the device-loss slots give the devices up and back.
#include "../shell/ShellFixture.h"

#include "app/Input.h"
#include "app/MainFrame.h"
#include "app/TextField.h"
#include "app/TextInputManager.h"
#include "platform/window/WindowMessages.h"

#include "platform/input/ImeContext.h"
#include "platform/input/InputBackend.h"
#include "support/seams/PlainTextField.h"

namespace {

using namespace plat::input;

TEST_F(ShellTest, InputAndTextInputJoinTheFrameWindow)
{
    GetImeContext().Reset();
    SetImeOpen(true);
    Started();
    ASSERT_NE(g_pInput, nullptr);
    EXPECT_FALSE(GetImeContext().GetOpenStatus()) << "the input method starts switched off";
    EXPECT_TRUE(GetScriptedInput().IsAcquired(Device::Keyboard));
    EXPECT_TRUE(GetScriptedInput().IsAcquired(Device::Mouse));

    std::string text;
    PlainTextField field;
    field.m_text = &text;
    GetTextInputManager().AttachField(&field);
    window->PostMessage({ WM_CHAR, 'x', 1 });
    window->PostMessage({ WM_CHAR, '\t', 1 });
    window->PostMessage({ WM_LBUTTONDBLCLK, 1, 0 });
    window->PostMessage({ WM_KEYDOWN, VK_TAB, 1 });
    // The input method's messages join the window's queue behind the typed ones.
    GetImeContext().OnComposition("にほん", 3);
    GetImeContext().OnTextInput("日本");
    GetImeContext().TypeText("!");
    // GETKEY polls the input in the frame after the messages: that frame sees the latches.
    RunPasses(1);
    EXPECT_EQ(g_pInput->doubleClick, 1);
    EXPECT_EQ(g_pInput->repeatKeys, INPUT_KEY_TAB);
    RunPasses(2);
    EXPECT_EQ(text, "x\x93\xfa\x96\x7b!");
    EXPECT_EQ(field.m_caret, 4);
    EXPECT_EQ(g_pInput->doubleClick, 0);

    // A lost device: the input gives up its devices and takes them back after the reset.
    app->GetCore()->ReleaseDeviceResources();
    EXPECT_FALSE(GetScriptedInput().IsAcquired(Device::Keyboard));
    app->GetCore()->RestoreDeviceResources();
    EXPECT_TRUE(GetScriptedInput().IsAcquired(Device::Keyboard));

    GetTextInputManager().DetachField();
    window->PostMessage({ WM_CLOSE, 0, 0 });
    EXPECT_EQ(RunPasses(50), 0);
    app.reset();
    EXPECT_EQ(g_pInput, nullptr);
    EXPECT_EQ(g_inputMessageHook, nullptr);
    GetImeContext().SetMessageSink(nullptr);
    GetImeContext().Reset();
}

} // namespace

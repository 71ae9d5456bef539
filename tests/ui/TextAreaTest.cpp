// The text area as a control, on a bare device with the window manager and the null window
// system's clipboard: its size, keys and characters through the text input manager, the Ctrl
// shortcuts and the edit menu, the mouse, and the input method's composition at the caret.
#include "UiTestEnv.h"

#include "app/TextInputManager.h"
#include "platform/input/ImeContext.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/NullWindowSystem.h"
#include "platform/window/WindowMessages.h"
#include "ui/controls/TextArea.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/WindowManager.h"
#include "Cp932Samples.h"

#include <string>

namespace {

using namespace plat::input;

// Stands in for the input method's composition window, which draws elsewhere.
class CompositionStandIn : public CWindowBase {
public:
    void Draw() override { }
};

class TextAreas : public ::testing::Test {
protected:
    // The window's client area starts at (52, 61); the area at (10, 10) puts the first cell at
    // (65, 74); a cell is 7.92 x 15.84 pixels.
    static constexpr int32_t kCellX = 65, kCellY = 74;

    void SetUp() override
    {
        g_pWindowSystem = &windows;
        GetImeContext().Reset();
        RegisterEditContextMenu();
        OverlayWindowMakers makers = GetOverlayWindowMakers();
        makers.composition = [] { return static_cast<CWindowBase*>(new CompositionStandIn()); };
        RegisterOverlayWindowMakers(makers);
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        manager->SetRootWindow(new RootWindow());
        window = new TestWindow();
        manager->OpenWindow(window, 1);
        EndOpening(window);
        area = CreateTextArea(window, 10, 10, 6, 3);
        window->SetFocusControl(area);
    }
    void TearDown() override
    {
        GetTextInputManager().DetachField();
        GetImeContext().Reset();
        RegisterOverlayWindowMakers({});
        g_pWindowSystem = nullptr;
    }

    void Frame(int32_t x, int32_t y, bool left, bool right = false)
    {
        env.Mouse(x, y, left, right);
        manager->Step();
        std::copy(std::begin(env.input.keys), std::end(env.input.keys), std::begin(env.input.prevKeys));
    }
    void Click(int32_t x, int32_t y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    void Ctrl(uint8_t key)
    {
        env.input.keys[kKeyLControl] = env.input.keys[key] = 0x80;
        Frame(0, 0, false);
        env.input.keys[kKeyLControl] = env.input.keys[key] = 0;
        Frame(0, 0, false);
    }
    static void Message(uint32_t message, uintptr_t wParam)
    {
        GetTextInputManager().HandleMessage(message, wParam, 1);
    }
    void Type(const std::string& bytes)
    {
        for (unsigned char c : bytes)
            Message(WM_CHAR, c);
    }
    void Select(int32_t fromCol, int32_t toCol)
    {
        CTextAreaModel& m = area->model;
        m.caretCol = m.anchorCol = m.remembered = fromCol;
        m.caretRow = m.anchorRow = 0;
        m.selActive = 0;
        for (int32_t i = fromCol; i < toCol; ++i)
            m.CaretRight(true);
    }

    UiTestEnv env;
    CNullWindowSystem windows;
    CWindowManager* manager = nullptr;
    TestWindow* window = nullptr;
    CTextArea* area = nullptr;
};

TEST_F(TextAreas, SizeFollowsTheGridAndTheFontScale)
{
    EXPECT_EQ(CreateTextArea(window, 0, 0, 40, 3)->width, 322);
    EXPECT_EQ(CreateTextArea(window, 0, 0, 40, 3)->height, 53);
    EXPECT_EQ(area->width, 53);
    EXPECT_EQ(area->height, 53);
    env.font.scaleX = env.font.scaleY = 1.0f;
    CTextArea* big = CreateTextArea(window, 0, 0, 40, 3);
    EXPECT_EQ(big->width, 326);
    EXPECT_EQ(big->height, 54);
}

TEST_F(TextAreas, CharactersAndKeysReachTheFocusedArea)
{
    Type("ab\rc");
    Message(WM_IME_CHAR, 0x93FA);
    EXPECT_EQ(area->GetText(), "ab\nc" + kNi);
    Message(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(area->model.caretRow, 0);
    EXPECT_EQ(area->model.caretCol, 2) << "row 0 ends at its break";
    Message(WM_KEYDOWN, VK_LEFT);
    Message(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(area->GetText(), "a\nc" + kNi);
    // Shift with an arrow selects; a typed character replaces the selection.
    env.input.keys[kKeyRShift] = 0x80;
    Message(WM_KEYDOWN, VK_DOWN);
    env.input.keys[kKeyRShift] = 0;
    EXPECT_EQ(area->model.selActive, 1);
    Type("z");
    EXPECT_EQ(area->GetText(), "az" + kNi);
    // A tab is no character for the area; after the focus moves nothing reaches it.
    Type("\t");
    window->SetFocusControl(nullptr);
    Type("q");
    EXPECT_EQ(area->GetText(), "az" + kNi);
}

TEST_F(TextAreas, ShortcutsAndTheEditMenuUseTheClipboard)
{
    area->SetText("abc\nde");
    windows.SetClipboardText("keep");
    Ctrl(kKeyC);
    EXPECT_FALSE(windows.HasClipboardText()) << "no selection empties the clipboard";
    Select(1, 3);
    Ctrl(kKeyC);
    EXPECT_EQ(windows.GetClipboardText(), "bc");
    Ctrl(kKeyX);
    EXPECT_EQ(area->GetText(), "a\nde");
    // Ctrl+X without a selection deletes nothing, even where an old selection stood.
    Ctrl(kKeyX);
    EXPECT_EQ(area->GetText(), "a\nde");
    windows.SetClipboardText("x\ty\r\n" + kNi + "\x93");
    Ctrl(kKeyV);
    // The pasted break pushes "de" out of the last row.
    EXPECT_EQ(area->GetText(), "ax y\n\n" + kNi + "\n");
    // The edit menu: Delete and Cut follow the selection.
    CEditContextMenu& menu = *g_pEditContextMenu;
    auto enabled = [&](int32_t i) { return (menu.items[i].flags & CEditContextMenu::kEnabled) != 0; };
    Select(0, 2);
    Frame(kCellX + 4, kCellY + 4, false, true);
    Frame(kCellX + 4, kCellY + 4, false, false);
    ASSERT_EQ(menu.state, WINDOW_SHOWN);
    EXPECT_TRUE(enabled(CEditContextMenu::CUT));
    EXPECT_TRUE(enabled(CEditContextMenu::DELETE_TEXT));
    // Keys wait while the menu is shown.
    Message(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(area->model.selActive, 1);
    area->OnEditMenuCommand(3);
    EXPECT_EQ(area->GetText(), " y\n\n" + kNi + "\n");
    Type("Q");
    EXPECT_EQ(menu.state, WINDOW_HIDDEN) << "typing hides the menu";
}

TEST_F(TextAreas, MousePlacesTheCaretUnlessTheInputMethodComposes)
{
    area->SetText("ab");
    // 'a' spans [65, 72.92): its right half puts the caret after it.
    Click(kCellX + 5, kCellY + 3);
    EXPECT_EQ(area->model.caretCol, 1);
    // Row 1 is empty under a row without a break: the caret stays.
    Click(kCellX + 5, kCellY + 20);
    EXPECT_EQ(area->model.caretCol, 1);
    EXPECT_EQ(area->model.caretRow, 0);
    // A drag selects.
    Frame(kCellX + 1, kCellY + 3, true);
    Frame(kCellX + 15, kCellY + 3, true);
    Frame(kCellX + 15, kCellY + 3, false);
    EXPECT_EQ(area->model.SelectedBytes(1023), "ab");
    GetImeContext().OnComposition("\xe3\x81\x82", 1);
    Click(kCellX + 1, kCellY + 3);
    EXPECT_EQ(area->model.caretCol, 2) << "clicks wait while the input method composes";
}

TEST_F(TextAreas, CompositionStandsAtTheCaretInsteadOfIt)
{
    area->SetText("ab\nc");
    area->model.caretCol = 1;
    area->model.caretRow = 1;
    Frame(0, 0, false);
    CWindowBase* composition = g_pWindowManager->imeComposition;
    ASSERT_NE(composition, nullptr);
    EXPECT_EQ(composition->state, WINDOW_HIDDEN);
    const int32_t caretX = static_cast<int32_t>(kCellX + 7.92f), caretY = static_cast<int32_t>(kCellY + 15.84f);
    EXPECT_EQ(GetImeContext().GetTextInputRect().x, caretX);
    EXPECT_EQ(GetImeContext().GetTextInputRect().y, caretY);
    // The area's quads with and without a composition: the caret is the one left out.
    auto quads = [&] {
        env.batcher.Begin(500);
        area->Draw();
        const uint32_t n = env.batcher.Ring().GetQuadsWritten();
        env.batcher.End();
        return n;
    };
    const uint32_t withCaret = quads();
    GetImeContext().OnComposition("\xe3\x81\x82", 1);
    EXPECT_EQ(quads() + 1, withCaret);
    Frame(0, 0, false);
    EXPECT_EQ(composition->state, WINDOW_SHOWN);
    EXPECT_EQ(static_cast<int32_t>(composition->x), caretX);
    EXPECT_EQ(static_cast<int32_t>(composition->y), caretY);
    // An empty composition hides the window again; a result inserts its characters.
    GetImeContext().OnComposition("", 0);
    Frame(0, 0, false);
    EXPECT_EQ(composition->state, WINDOW_HIDDEN);
    GetImeContext().InjectResult("\x82\xa0x");
    // Id 0 names the latest result.
    GetTextInputManager().HandleMessage(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(area->GetText(), "ab\nc\x82\xa0x");
    // Losing the focus hides the composition window.
    GetImeContext().OnComposition("\xe3\x81\x82", 1);
    Frame(0, 0, false);
    window->SetFocusControl(nullptr);
    EXPECT_EQ(composition->state, WINDOW_HIDDEN);
}

} // namespace

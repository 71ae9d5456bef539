// Edit boxes on a bare device with the window manager and the null window system's clipboard: the
// size rule, the mouse on single- and double-byte characters, the clipboard walk, the shortcuts and
// the edit menu, the masked and number boxes, and where typed characters go.
#include "UiTestEnv.h"

#include "app/TextInputManager.h"
#include "platform/input/ImeContext.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/NullWindowSystem.h"
#include "platform/window/WindowMessages.h"
#include "ui/controls/EditBox.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/WindowManager.h"
#include "Cp932Samples.h"

#include <climits>
#include <string>

namespace {

using namespace plat::input;

// "日本" in code page 932.
class EditBoxes : public ::testing::Test {
protected:
    // The window's client area starts at (52, 61); the first box at (10, 10) puts the text origin at
    // (65, 74) and a character cell is 0.99 x 8 = 7.92 pixels.
    static constexpr int32_t kTextX = 65, kTextY = 74;

    void SetUp() override
    {
        g_pWindowSystem = &windows;
        GetImeContext().Reset();
        RegisterEditContextMenu();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        manager->SetRootWindow(new RootWindow());
        window = new TestWindow();
        manager->OpenWindow(window, 1);
        EndOpening(window);
        // The fourth argument is the maximum length and sets the width: 20 × 8 + 6 = 166, whatever
        // the 999 passed as width. The number box allows 5 bytes and the masked box 8, each 30
        // pixels below the one before.
        box = CreateEditBox(window, 10, 10, 20, 999, 20);
        number = CreateNumberEditBox(window, 10, 40, 5, 0, 20);
        masked = CreateAlnumEditBox(window, 10, 70, 8, 0, 20);
    }
    void TearDown() override
    {
        // The field is detached from the text input manager first, so no box of this fixture stays
        // attached into the next test.
        GetTextInputManager().DetachField();
        RegisterOverlayWindowMakers({});
        g_pWindowSystem = nullptr;
    }

    // Copying the keys to prevKeys after the step makes a key set before one Frame count as new in
    // that frame only and as held afterwards.
    void Frame(int32_t x, int32_t y, bool left, bool right = false)
    {
        env.Mouse(x, y, left, right);
        manager->Step();
        // A poll moves this frame's keys back.
        std::copy(std::begin(env.input.keys), std::end(env.input.keys), std::begin(env.input.prevKeys));
    }
    void Click(int32_t x, int32_t y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    void Focus(CEditBox* b) { window->SetFocusControl(b); }
    CEditBox* Pick(char kind) const
    {
        return kind == 'n' ? number : kind == 'm' ? static_cast<CEditBox*>(masked) : box;
    }
    // Ctrl with a letter for one frame.
    void Ctrl(uint8_t key)
    {
        // 0x80 marks a key as down. The second frame with both keys up lets the shortcut act once
        // and leaves nothing held for the next case.
        env.input.keys[kKeyLControl] = env.input.keys[key] = 0x80;
        Frame(0, 0, false);
        env.input.keys[kKeyLControl] = env.input.keys[key] = 0;
        Frame(0, 0, false);
    }
    // Each byte is its own WM_CHAR, so a double-byte character arrives as lead byte then trail
    // byte.
    void Type(const std::string& bytes)
    {
        for (unsigned char c : bytes)
            GetTextInputManager().HandleMessage(WM_CHAR, c, 1);
    }
    // The caret is counted in characters: "a" + kNi + "b" is four bytes but three characters, so
    // it becomes 3. With the anchor on the caret, NormalizeSelection leaves m_selStart and
    // m_selEnd at −1.
    void SetText(CEditBox* b, const std::string& text)
    {
        b->text = text;
        b->RebuildCharTable();
        b->m_caret = b->GetCharCount();
        b->m_anchor = b->m_caret;
        b->NormalizeSelection();
    }
    // The selection ends are inclusive character indices: anchor 1 and caret 3 select characters 1
    // and 2, giving m_selStart 1 and m_selEnd 2.
    void Select(CEditBox* b, int32_t from, int32_t to)
    {
        b->m_anchor = from;
        b->m_caret = to;
        b->NormalizeSelection();
    }

    UiTestEnv env;
    CNullWindowSystem windows;
    CWindowManager* manager = nullptr;
    TestWindow* window = nullptr;
    CEditBox* box = nullptr;
    CNumberEditBox* number = nullptr;
    CAlnumEditBox* masked = nullptr;
};

TEST_F(EditBoxes, WidthComesFromTheMaximumLength)
{
    // The width is 8 pixels a character plus 6: a maximum of 20 gives 166 and 40 gives 326.
    EXPECT_EQ(box->width, 166) << "max 20, whatever width was passed";
    EXPECT_EQ(box->height, 20);
    EXPECT_EQ(CreateEditBox(window, 0, 0, 40, 10, 22)->width, 326);
    EXPECT_EQ(CreateEditBox(window, 0, 0, 300, 10, 22)->m_maxLength, CEditBox::kMaxBytes);
    EXPECT_EQ(CreateEditBox(window, 0, 0, 0, 10, 22)->m_maxLength, 1) << "the text field reads 0 as no limit";
}

TEST_F(EditBoxes, MousePlacesTheCaretAndSelects)
{
    // "a", "日", "b": cells [0, 7.92), [7.92, 23.76), [23.76, 31.68).
    SetText(box, "a" + kNi + "b");
    Focus(box);
    struct Case {
        const char* what;
        int32_t dx;
        bool shift;
        int32_t caret, selStart, selEnd;
    };
    // The double-byte character spans 7.92 to 23.76 with its middle at 15.84: dx 12 falls left of
    // it and leaves the caret at 1, dx 20 falls right and gives 2. The Shift cases keep the anchor
    // at 3 left by the case before, so the first selects characters 0 to 2 and the second only 2.
    const Case cases[] = {
        { "left half of a", 2, false, 0, -1, -1 },
        { "right half of a", 6, false, 1, -1, -1 },
        { "left half of the double-byte character", 12, false, 1, -1, -1 },
        { "right half of the double-byte character", 20, false, 2, -1, -1 },
        { "right of the text", 80, false, 3, -1, -1 },
        { "Shift+click on a extends from the end", 2, true, 0, 0, 2 },
        { "Shift+click further right keeps the anchor", 20, true, 2, 2, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.input.keys[kKeyLShift] = c.shift ? 0x80 : 0;
        Click(kTextX + c.dx, kTextY + 5);
        EXPECT_EQ(box->m_caret, c.caret);
        EXPECT_EQ(box->m_selStart, c.selStart);
        EXPECT_EQ(box->m_selEnd, c.selEnd);
    }
    env.input.keys[kKeyLShift] = 0;
    // A drag from the start to the right of the text selects everything.
    Frame(kTextX + 1, kTextY + 5, true);
    // While held at dx 12 the caret is at 1, so only character 0 is selected; releasing right of
    // the text ends with characters 0 to 2 selected and the caret at 3.
    Frame(kTextX + 12, kTextY + 5, true);
    EXPECT_EQ(box->m_selStart, 0);
    EXPECT_EQ(box->m_selEnd, 0);
    Frame(kTextX + 100, kTextY + 5, true);
    Frame(kTextX + 100, kTextY + 5, false);
    EXPECT_EQ(box->m_selStart, 0);
    EXPECT_EQ(box->m_selEnd, 2);
    EXPECT_EQ(box->m_caret, 3);
}

TEST_F(EditBoxes, PasteWalksTheClipboardAsTyping)
{
    struct Case {
        const char* what;
        char target; // b plain, n number, m masked
        std::string before;
        int32_t caret;
        std::string clipboard;
        std::string after;
    };
    // In the trimming case "3456" goes in at caret 1 of "12", giving "134562"; six bytes exceed
    // the maximum of 5, so one is cut from the end, leaving "13456".
    const Case cases[] = {
        { "tab becomes a blank, line breaks go", 'b', "", 0, "ab\tc\r\n", "ab c" },
        { "double-byte characters whole", 'b', "", 0, kNi + "x" + kHon, kNi + "x" + kHon },
        { "a trailing lone lead byte is dropped", 'b', "", 0, "x\x93", "x" },
        { "the walk ends at a NUL", 'b', "", 0, std::string("a\0b", 3), "a" },
        { "other control bytes go", 'b', "q", 1, "\x08z\x01", "qz" },
        { "at the caret", 'b', "ad", 1, "bc", "abcd" },
        { "no double-byte in a number box", 'n', "", 0, "1" + kNi + "2", "12" },
        { "an over-long paste keeps the maximum", 'n', "", 0, "1234567", "12345" },
        { "the text field trims from the end", 'n', "12", 1, "3456", "13456" },
        { "letters and digits in a masked box", 'm', "", 0, "a" + kNi + "B-9", "aB9" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditBox* b = Pick(c.target);
        Focus(b);
        SetText(b, c.before);
        // SetText moved caret and anchor to the end; they are placed again so the paste lands at
        // the case's caret.
        b->m_caret = b->m_anchor = c.caret;
        windows.SetClipboardText(c.clipboard);
        Ctrl(kKeyV);
        EXPECT_EQ(b->text, c.after);
    }
    // A clipboard without text pastes nothing.
    Focus(box);
    SetText(box, "k");
    windows.EmptyClipboard();
    Ctrl(kKeyV);
    EXPECT_EQ(box->text, "k");
}

TEST_F(EditBoxes, CopyAndCutByShortcut)
{
    Focus(box);
    SetText(box, "a" + kNi + "bc");
    Select(box, 1, 3);
    // Characters 1 and 2 of "a" + kNi + "bc" are the double-byte character and "b", three bytes;
    // cutting them leaves "ac" with the caret at 1.
    Ctrl(kKeyC);
    EXPECT_EQ(windows.GetClipboardText(), kNi + "b");
    Ctrl(kKeyX);
    EXPECT_EQ(box->text, "ac");
    EXPECT_EQ(box->m_caret, 1);
    // Without a selection Ctrl+C empties the clipboard.
    Ctrl(kKeyC);
    EXPECT_FALSE(windows.HasClipboardText());

    // The masked box neither copies nor cuts.
    Focus(masked);
    SetText(masked, "abc");
    Select(masked, 0, 3);
    windows.SetClipboardText("keep");
    Ctrl(kKeyC);
    Ctrl(kKeyX);
    EXPECT_EQ(windows.GetClipboardText(), "keep");
    EXPECT_EQ(masked->text, "abc");
}

TEST_F(EditBoxes, EditMenuFollowsTheSelectionAndTheClipboard)
{
    CEditContextMenu& menu = *g_pEditContextMenu;
    auto enabled = [&](int32_t i) { return (menu.items[i].flags & CEditContextMenu::kEnabled) != 0; };
    struct Case {
        char target; // b plain, m masked
        bool selection, clipboard;
        bool cut, copy, paste, del;
    };
    const Case cases[] = {
        { 'b', false, false, false, false, false, false },
        { 'b', true, true, true, true, true, true },
        { 'm', true, true, false, false, true, true },
    };
    for (const Case& c : cases) {
        CEditBox* b = Pick(c.target);
        Focus(b);
        SetText(b, "abc");
        if (c.selection)
            Select(b, 0, 2);
        if (c.clipboard)
            windows.SetClipboardText("xy");
        else
            windows.EmptyClipboard();
        // The client area starts 61 pixels down, so this is the box's top on the screen; 8 below
        // it lies within its 20-pixel height.
        const int32_t top = static_cast<int32_t>(b->y) + 61;
        Frame(kTextX + 4, top + 8, false, true);
        Frame(kTextX + 4, top + 8, false, false);
        ASSERT_EQ(menu.state, WINDOW_SHOWN);
        EXPECT_EQ(menu.client, static_cast<CEditMenuClient*>(b));
        EXPECT_EQ(enabled(CEditContextMenu::CUT), c.cut);
        EXPECT_EQ(enabled(CEditContextMenu::COPY), c.copy);
        EXPECT_EQ(enabled(CEditContextMenu::PASTE), c.paste);
        EXPECT_EQ(enabled(CEditContextMenu::DELETE_TEXT), c.del);
        // Keys wait while the menu is shown; a second right press hides it.
        GetTextInputManager().HandleMessage(WM_KEYDOWN, VK_LEFT, 1);
        // The expected caret is where Select (2) or SetText (3) left it, not one step further
        // left.
        EXPECT_EQ(b->m_caret, c.selection ? 2 : 3);
        Frame(kTextX + 4, top + 8, false, true);
        Frame(kTextX + 4, top + 8, false, false);
        EXPECT_EQ(menu.state, WINDOW_HIDDEN);
    }
    // Paste from the menu inserts at the caret.
    Focus(box);
    SetText(box, "abc");
    windows.SetClipboardText("Z");
    Frame(kTextX + 4, kTextY + 4, false, true);
    Frame(kTextX + 4, kTextY + 4, false, false);
    const int32_t mx = static_cast<int32_t>(menu.x), my = static_cast<int32_t>(menu.y);
    // The row 40 pixels below the menu's top is Paste; "Z" goes in at the caret, which SetText
    // left at the end.
    Click(mx + 10, my + 40);
    EXPECT_EQ(box->text, "abcZ");
    EXPECT_EQ(menu.state, WINDOW_HIDDEN);
}

TEST_F(EditBoxes, KeysMoveAndDeleteInTheFocusedBox)
{
    Focus(box);
    SetText(box, "a" + kNi + "b");
    // The caret starts at 3; two steps left pass "b" and then the whole double-byte character,
    // landing at 1, and Delete then removes both of that character's bytes.
    GetTextInputManager().HandleMessage(WM_KEYDOWN, VK_LEFT, 1);
    GetTextInputManager().HandleMessage(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(box->m_caret, 1);
    GetTextInputManager().HandleMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(box->text, "ab");
    GetTextInputManager().HandleMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(box->m_caret, 2);
}

TEST_F(EditBoxes, TypedCharactersReachOnlyTheFocusedBox)
{
    // The first click focuses the plain box; the one 30 pixels lower hits the number box, which
    // keeps "7" and "8" and drops the "x".
    Click(kTextX + 4, kTextY + 4);
    EXPECT_EQ(GetTextInputManager().GetFocusedField(), static_cast<CTextField*>(box));
    Type("ab");
    Click(kTextX + 4, kTextY + 34);
    Type("7x8");
    EXPECT_EQ(box->text, "ab");
    EXPECT_EQ(number->text, "78");
    // A window that loses the focus takes its box's input with it, and the selection goes.
    Select(number, 0, 1);
    auto* other = new TestWindow();
    manager->OpenWindow(other, 1);
    Type("9");
    EXPECT_EQ(number->text, "78");
    EXPECT_EQ(number->m_selStart, -1);
    EXPECT_EQ(GetTextInputManager().GetFocusedField(), nullptr);
}

// GetValue answers the last value parsed: clearing the text keeps 123, and eleven nines in a
// 20-byte box saturate at INT32_MAX, 2147483647.
TEST_F(EditBoxes, NumberBoxKeepsItsLastValue)
{
    EXPECT_EQ(number->GetValue(), 0) << "nothing typed yet";
    SetText(number, "123");
    EXPECT_EQ(number->GetValue(), 123);
    number->ClearText();
    EXPECT_EQ(number->GetValue(), 123);
    auto* wide = CreateNumberEditBox(window, 0, 0, 20, 0, 20);
    SetText(wide, "99999999999");
    EXPECT_EQ(wide->GetValue(), INT32_MAX);
}

TEST_F(EditBoxes, MaskedBoxDrawsOneAsteriskPerByte)
{
    // Queueing one "*" records the glyph cell the font uses for it, so the check below needs
    // nothing else from the font.
    env.font.ResetQueues();
    env.font.QueueText(0, 0, "*", 0);
    const uint16_t asterisk = env.font.GetPageQueue(0)[0].cell;
    SetText(masked, "ab12");
    for (bool withFocus : { false, true }) {
        SCOPED_TRACE(withFocus ? "focused" : "unfocused");
        Focus(withFocus ? static_cast<CEditBox*>(masked) : box);
        env.font.ResetQueues();
        env.batcher.Begin(100);
        masked->Draw();
        env.batcher.End();
        // The four bytes of "ab12" give four queued cells on page 0, each the asterisk, with the
        // focus on the masked box or elsewhere.
        ASSERT_EQ(env.font.GetPageCount(0), 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(env.font.GetPageQueue(0)[i].cell, asterisk);
    }
}

TEST_F(EditBoxes, FocusedBoxPutsTheInputMethodAtItsCaret)
{
    Focus(box);
    SetText(box, "abc");
    // A frame is stepped before the rectangle is read. Three characters put the caret at 65 + 3 ×
    // 7.92 = 88.76, read as 88.
    Frame(0, 0, false);
    const ImeContext::TextInputRect rect = GetImeContext().GetTextInputRect();
    EXPECT_EQ(rect.x, static_cast<int32_t>(kTextX + 3 * 7.92f));
    EXPECT_EQ(rect.y, kTextY);
}

} // namespace

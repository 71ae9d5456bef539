// The input method's windows on a bare device with the window manager: the composition window at
// the caret of a focused edit box with its target-clause marks, the candidate window driven by a
// scripted candidate provider, and the mode window's text.
#include "UiTestEnv.h"

#include "app/TextInputManager.h"
#include "data/TextTable.h"
#include "platform/input/ImeContext.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/ime/ImeWindows.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

#include <cstring>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

namespace {

using namespace plat::input;

// A candidate provider the test scripts: its list, mode and the notifications it received.
class ScriptedProvider : public IImeProvider {
public:
    // An empty scripted list reports that there are no candidates and leaves out untouched.
    // Otherwise the whole list, selection included, is copied, so a test can change list or
    // selection between messages and the next read sees the change.
    bool GetCandidateList(ImeCandidateList* out) override
    {
        if (list.candidates.empty())
            return false;
        *out = list;
        return true;
    }
    // The mode is written even when the input method is closed. Only the return value carries
    // open, so callers must check it before trusting the mode.
    bool GetConversionMode(uint32_t* m) override
    {
        *m = mode;
        return open;
    }
    // Every notification is kept in order of arrival. The tests compare the whole vector, so an
    // extra, missing or reordered notification fails them.
    void Notify(uint32_t action, uint32_t index, uint32_t value) override
    {
        notes.push_back({ action, index, value });
    }
    // Replaces the candidates with c1..cN and sets the selection. For example, Fill(3, 1) gives
    // c1, c2, c3 with c2 selected. Open and mode are left as they were.
    void Fill(int count, int selection)
    {
        list.candidates.clear();
        for (int i = 0; i < count; ++i)
            list.candidates.push_back("c" + std::to_string(i + 1));
        list.selection = selection;
    }

    ImeCandidateList list;
    bool open = false;
    uint32_t mode = 0;
    struct Note {
        uint32_t action, index, value;
        // Field-by-field equality lets EXPECT_EQ compare the recorded notes against the expected
        // vector.
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
};

class ImeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode texts and captions come from GetText, so the table must load (Load returns 1)
        // before any window formats text.
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        g_pWindowSystem = &windows;
        GetImeContext().Reset();
        // Every message the context raises goes into the text input manager as if the system had
        // sent it. This is how OnComposition and OnTextInput reach the edit box and the
        // input-method windows.
        GetImeContext().SetMessageSink(
            [](const ImeMessage& m) { GetTextInputManager().HandleMessage(m.message, m.wParam, m.lParam); });
        SetImeProvider(&provider);
        RegisterImeWindows();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(g_pImeCompositionWindow, nullptr);
        ASSERT_NE(g_pImeCandidateWindowObject, nullptr);
        // The candidate window that RegisterImeWindows made must also be the one the program
        // addresses globally.
        ASSERT_EQ(g_pImeCandidateWindow, g_pImeCandidateWindowObject);
        manager->SetRootWindow(new RootWindow());
        window = new TestWindow();
        manager->OpenWindow(window, 1);
        EndOpening(window);
        // The box is focused so that a composition has a caret to follow.
        box = CreateEditBox(window, 10, 10, 20, 999, 20);
        window->SetFocusControl(box);
    }
    void TearDown() override
    {
        // The field is detached before the tasks are deleted. The context, provider, sink and
        // global window system are then cleared so the next test starts from nothing.
        GetTextInputManager().DetachField();
        env.tasks.DeleteAll();
        RegisterOverlayWindowMakers({});
        SetImeProvider(nullptr);
        GetImeContext().SetMessageSink(nullptr);
        GetImeContext().Reset();
        g_pWindowSystem = nullptr;
    }
    // One mouse state, then one manager step. A click therefore takes two frames: one with the
    // button down, one with it up.
    void Frame(int32_t x = 0, int32_t y = 0, bool left = false)
    {
        env.Mouse(x, y, left);
        manager->Step();
    }
    // The box's caret in screen pixels (the text starts 3 pixels into the field).
    float CaretX() const { return window->clientX + box->x + 3 + static_cast<float>(box->text.size()) * 8 * 0.99f; }

    UiTestEnv env;
    CTextTable texts;
    CNullWindowSystem windows;
    ScriptedProvider provider;
    CWindowManager* manager = nullptr;
    TestWindow* window = nullptr;
    CEditBox* box = nullptr;
};

TEST_F(ImeWindows, CompositionShowsAtTheCaretWithItsTargetClause)
{
    box->text = "ab";
    // The text was set directly, so the character table is rebuilt to match it. Caret and anchor
    // both at 2 put the caret after "ab" with nothing selected.
    box->RebuildCharTable();
    box->m_caret = box->m_anchor = 2;
    Frame();
    EXPECT_EQ(g_pImeCompositionWindow->state, WINDOW_HIDDEN);

    // "にほんご" with the cursor after "に" and "ほん" being converted: bytes 2..5 are the target.
    GetImeContext().OnComposition("にほんご", 1, 2);
    Frame();
    CImeCompositionWindow* c = g_pImeCompositionWindow;
    EXPECT_EQ(c->state, WINDOW_SHOWN);
    // With "ab" the caret is 3 + 2 * 8 * 0.99 = 18.84 pixels past the box's left edge.
    EXPECT_FLOAT_EQ(c->x, CaretX());
    EXPECT_EQ(std::string(c->composition), "\x82\xc9\x82\xd9\x82\xf1\x82\xb2");
    EXPECT_EQ(c->cursor, 2);
    // Four double-byte characters give 8 bytes with one mark each. The cursor of 1 character
    // becomes byte 2.
    ASSERT_EQ(c->attributeCount, 8);
    const uint8_t marks[8] = { 0, 0, 1, 1, 1, 1, 0, 0 };
    EXPECT_EQ(std::memcmp(c->attributes, marks, 8), 0);
    // 8 bytes * 8 pixels * 0.99 = 63.36, truncated to 63.
    EXPECT_EQ(c->width, static_cast<float>(ui::Trunc(8 * 0.99f * 8)));

    // Without a range nothing is marked.
    GetImeContext().OnComposition("にほんご", 4, 0);
    Frame();
    EXPECT_EQ(std::count(c->attributes, c->attributes + c->attributeCount, 1), 0);
    // A cursor of 4 characters lands at byte 8, the end of the composition.
    EXPECT_EQ(c->cursor, 8);

    // The system commits: the characters go into the box and the window hides.
    GetImeContext().OnTextInput("日本");
    Frame();
    // The committed characters are appended after the existing "ab".
    EXPECT_EQ(box->text, "ab\x93\xfa\x96\x7b");
    EXPECT_EQ(c->state, WINDOW_HIDDEN);

    GetImeContext().OnComposition("に", 1, 0);
    Frame();
    EXPECT_EQ(c->state, WINDOW_SHOWN);
    GetImeContext().OnComposition("", 0, 0);
    Frame();
    EXPECT_EQ(c->state, WINDOW_HIDDEN) << "an empty composition hides the window";
    // Reading again after the empty composition yields an empty string and a cursor of 0.
    c->ReadComposition();
    EXPECT_STREQ(c->composition, "");
    EXPECT_EQ(c->cursor, 0);
}

TEST_F(ImeWindows, CandidateRowsTakeTheirFormatFromTheCount)
{
    struct Case {
        int count;
        const char* firstRow;
        const char* page;
    };
    // The row number is padded to the digit count of the total. 9 gives "1", 10 gives " 1", 100
    // gives "  1". The page reads selection + 1 over the count.
    const Case cases[] = { { 9, "1 c1", "1/9" }, { 10, " 1 c1", "1/10" }, { 100, "  1 c1", "1/100" } };
    CImeCandidateWindow* w = g_pImeCandidateWindowObject;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        provider.Fill(k.count, 0);
        GetTextInputManager().HandleMessage(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
        EXPECT_TRUE(w->IsVisible());
        ASSERT_EQ(w->listBox->RowCount(), k.count);
        EXPECT_STREQ(w->listBox->rowTexts[0], k.firstRow);
        EXPECT_STREQ(w->pageText, k.page);
        // The last row has the most digits, so it is the longest. For 10 candidates, "10 c10" is 6
        // bytes, giving a list box of 6 * 8 + 40 = 88 and a window of 94.
        const auto longest = static_cast<int32_t>(w->rows.back().size());
        EXPECT_EQ(w->listBox->width, longest * 8 + 40);
        EXPECT_EQ(w->width, static_cast<float>(longest * 8 + 46));
    }
    GetTextInputManager().HandleMessage(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 0);
    EXPECT_FALSE(w->IsVisible());
}

TEST_F(ImeWindows, OutsizedCandidatesAreCutOnACharacterBoundary)
{
    // 200 double-byte characters: the row keeps whole characters within its bound.
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += "\x82\xa0";
    provider.list.candidates = { big };
    provider.list.selection = 0;
    GetTextInputManager().HandleMessage(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
    const std::string& row = g_pImeCandidateWindowObject->rows.at(0);
    EXPECT_LE(row.size(), CImeCandidateWindow::kRowBytes);
    EXPECT_EQ(row.substr(0, 2), "1 ");
    EXPECT_EQ((row.size() - 2) % 2, 0u) << "no half character at the end";
}

TEST_F(ImeWindows, SelectionScrollsIntoViewAndAClickCompletes)
{
    provider.Fill(30, 0);
    // A composition is shown first so the candidate window has a composition window to sit under.
    GetImeContext().OnComposition("か", 1, 1);
    Frame();
    GetTextInputManager().HandleMessage(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
    provider.list.selection = 24;
    GetTextInputManager().HandleMessage(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 0);
    CImeCandidateWindow* w = g_pImeCandidateWindowObject;
    EXPECT_EQ(w->listBox->selectedRow, 24);
    EXPECT_LE(w->listBox->firstVisible, 24);
    EXPECT_GT(w->listBox->firstVisible + w->listBox->visibleRows, 24);
    // The page shows the selection one-based: 24 becomes "25/30".
    EXPECT_STREQ(w->pageText, "25/30");

    // The window sits under the composition window; a click on its second visible row picks it.
    Frame();
    const CImeCompositionWindow* c = g_pImeCompositionWindow;
    EXPECT_FLOAT_EQ(w->x, c->x);
    EXPECT_FLOAT_EQ(w->y, c->y + c->height);
    const int32_t rowX = ui::Trunc(w->clientX + w->listBox->x) + 10;
    // 2 pixels in, past one 16-pixel row, then half of the next row, which lands in the second
    // visible row.
    const int32_t rowY = ui::Trunc(w->clientY + w->listBox->y) + 2 + 16 + 8;
    Frame(rowX, rowY, true);
    Frame(rowX, rowY, false);
    // The second visible row is one past firstVisible, wherever the scroll left it.
    const uint32_t picked = static_cast<uint32_t>(w->listBox->firstVisible + 1);
    const std::vector<ScriptedProvider::Note> expected
        = { { NI_SELECTCANDIDATESTR, 0, picked }, { NI_COMPOSITIONSTR, CPS_COMPLETE, 0 } };
    EXPECT_EQ(provider.notes, expected);
    EXPECT_EQ(window->leftDowns, 0) << "the click belongs to the candidate window";
}

TEST_F(ImeWindows, ModeTextFollowsTheConversionMode)
{
    const std::string direct = GetText(226);
    struct Case {
        bool open;
        uint32_t mode;
        std::vector<int32_t> parts;
    };
    // A closed input method and no-conversion both give only text 226. Other modes join several
    // texts in the listed order.
    const Case cases[] = {
        { false, IME_CMODE_NATIVE, { 226 } },
        { true, IME_CMODE_NOCONVERSION | IME_CMODE_NATIVE, { 226 } },
        { true, IME_CMODE_ROMAN | IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE, { 227, 228, 231 } },
        { true, IME_CMODE_FULLSHAPE | IME_CMODE_KATAKANA | IME_CMODE_NATIVE, { 228, 230 } },
        { true, 0, { 229, 232 } },
    };
    for (const Case& k : cases) {
        char text[256];
        FormatImeModeText(k.open, k.mode, text);
        std::string expected;
        for (int32_t part : k.parts)
            expected += GetText(part);
        EXPECT_EQ(text, expected) << k.mode;
    }

    // The program's own provider: direct input while idle, Japanese input while composing.
    SetImeProvider(nullptr);
    uint32_t mode = 0;
    EXPECT_FALSE(GetImeProvider().GetConversionMode(&mode));
    GetImeContext().OnComposition("か", 1, 0);
    ASSERT_TRUE(GetImeProvider().GetConversionMode(&mode));
    EXPECT_EQ(mode, static_cast<uint32_t>(IME_CMODE_ROMAN | IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE));
}

TEST_F(ImeWindows, ModeWindowOpensAtTheBottomRightCorner)
{
    // The mode window sits 50 pixels from the right and 20 from the bottom, can be dragged by any
    // point and takes focus on creation.
    CImeModeWindow* m = CreateImeModeWindow();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->x, static_cast<float>(ui::DisplayWidth() - 50));
    EXPECT_FLOAT_EQ(m->y, static_cast<float>(ui::DisplayHeight() - 20));
    EXPECT_EQ(m->dragAnywhere, 1);
    EXPECT_EQ(manager->focusedWindow, m);
}

} // namespace

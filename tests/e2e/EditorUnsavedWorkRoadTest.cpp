// Unsaved editor work on the operator program's own roads (null window system): the quit through
// the exit confirmation, reached by Escape or by closing the program window (its close box or
// Alt+F4), asks the editor's save question, whose answer saves and quits, quits or stays; the
// session's end asks nothing. The editor's Open and New take the same question while the area holds
// changes, and keep their own question while it holds none. While any of these questions stands, or
// the box reporting the save it or the save command made, no road to the exit windows opens one over
// it, nor brings back one that a click on the editor buried; otherwise every road, the close and
// Alt+F4 as well, brings the exit window that exists back on top. No road answers it: only its own
// buttons do, and its quit, clicked beside a standing question, brings the question back instead.
#include "EditorViewerRoad.h"

#include "area/SaveFiles.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaSlotDialogs.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/NullWindowSystem.h"
#include "support/ReadFile.h"
#include "ui/console/ExitDialogs.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <optional>

namespace operator_e2e {
namespace {

using Kind = CAreaEditorWindow::Kind;

// The roads to the exit windows: Escape, a close of the program window by its close box or by
// Alt+F4, the main menu's exit icon.
enum class ExitBy { Escape, WindowClose, AltF4, ExitIcon };
constexpr ExitBy kEveryExitRoad[] = { ExitBy::Escape, ExitBy::WindowClose, ExitBy::AltF4, ExitBy::ExitIcon };
// The exit icon comes after the icons of the three windows.
constexpr int32_t kExitIcon = MENU_ICON_WINDOW_COUNT;

const char* NameOf(ExitBy road)
{
    switch (road) {
    case ExitBy::Escape:
        return "Escape";
    case ExitBy::WindowClose:
        return "window close";
    case ExitBy::AltF4:
        return "Alt+F4";
    case ExitBy::ExitIcon:
        return "exit icon";
    }
    return "?";
}

class EditorUnsavedWork : public EditorViewerRoad {
protected:
    // The editor opened from the main menu with slot 0's area, a world without an event selected.
    void OpenEditorOnSlotZero()
    {
        OpenEditor();
        if (!HasFatalFailure())
            LoadSlotZero();
    }
    void LoadSlotZero()
    {
        world = nullptr;
        LoadAndSelect([](CWorldData& w) { return w.EventFlag() == 0; }, 0);
    }
    // The start of a table's case: a dialog the last case left open is closed, and slot 0 loaded.
    void LoadSlotZeroAfresh()
    {
        if (CWindowBase* dialog = editor->dialogChild) {
            dialog->Close();
            ASSERT_TRUE(Until([&] { return editor->dialogChild == nullptr; }));
        }
        ASSERT_NO_FATAL_FAILURE(LoadSlotZero());
    }

    // The edit: the selected world deleted through the editor's menu.
    void DeleteTheWorld()
    {
        const size_t before = editor->area->Worlds().size();
        ClickMenuControl(editor, editor->worldTitle);
        ClickMenuControl(editor, editor->deleteWorldItem);
        ASSERT_EQ(EditorBox(), BoxOf(252, 253, Kind::KIND_DELETE_WORLD));
        AnswerEditorBox(2);
        world = nullptr;
        ASSERT_EQ(editor->area->Worlds().size(), before - 1);
    }

    // Escape pressed for a frame, let go for the next.
    void PressEscape()
    {
        plat::input::GetScriptedInput().SetKey(plat::input::kKeyEscape, true);
        Frame();
        plat::input::GetScriptedInput().SetKey(plat::input::kKeyEscape, false);
        Frame();
    }
    // The quit through the exit confirmation, opened by Escape and answered with its quit button;
    // the confirmation gone.
    void QuitByEscape()
    {
        PressEscape();
        ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
        ClickControl(g_pExitConfirmDialog, g_pExitConfirmDialog->quitButton);
        ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
    }

    // The editor dragged by its title bar to the right, to `to`: by default off the main menu's
    // exit icon (a window over the icon takes its clicks), further off the exit confirmation's
    // quit button.
    void DragEditorAside(int32_t to = 150)
    {
        auto& input = plat::input::GetScriptedInput();
        const int32_t x = ::ui::Trunc(editor->x) + 300, y = ::ui::Trunc(editor->y) + 10;
        MouseTo(x, y);
        input.SetButton(0, true);
        Frame();
        MouseTo(x + to - ::ui::Trunc(editor->x), y);
        Frame();
        input.SetButton(0, false);
        Frame();
        ASSERT_EQ(editor->x, static_cast<float>(to)) << "the editor was not dragged";
    }
    // The area edited with the editor at `editorX`, the exit confirmation opened by Escape, and
    // Open's save question asked from the editor's menu over it (the click raises the editor over
    // the confirmation), on top with the focus: the confirmation, and the worlds the edit left.
    void AskOpensQuestionBesideTheConfirmation(
        int32_t editorX, CExitConfirmDialog*& confirmation, size_t& edited)
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
        ASSERT_NO_FATAL_FAILURE(DragEditorAside(editorX));
        ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
        edited = editor->area->Worlds().size();
        PressEscape();
        ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
        confirmation = g_pExitConfirmDialog;
        ClickMenuControl(editor, editor->fileTitle);
        ClickMenuControl(editor, editor->openItem);
        ASSERT_EQ(EditorBox(), BoxOf(250, 256, Kind::KIND_OPEN_UNSAVED));
        ASSERT_TRUE(OnTopWithFocus(editor->messageBoxChild));
    }
    // A message to the program window. The loop's next pass takes every posted message and hands
    // each to the frame at once, before it drains the interface queues: a queue found empty after
    // the pass shows the message was handled, whatever it did.
    void PostToWindow(const WindowMessage& message)
    {
        window->PostMessage(message);
        Frame();
        WindowMessage left {};
        EXPECT_FALSE(window->PeekMessage(&left)) << "the message was not taken: " << left.message;
    }
    void TakeExitRoad(ExitBy road)
    {
        switch (road) {
        case ExitBy::Escape:
            PressEscape();
            break;
        case ExitBy::WindowClose:
            PostToWindow({ WM_CLOSE, 0, 0 });
            break;
        case ExitBy::AltF4:
            PostToWindow({ WM_SYSKEYDOWN, VK_F4, 1 << 29 });
            break;
        case ExitBy::ExitIcon:
            ClickIcon(g_pMainMenuScreen, kExitIcon);
            break;
        }
    }
    // The road, and frames enough for its request to act, open no exit window over the editor's
    // box, which stays. A confirmation that opened all the same goes, so that each road is judged
    // alone.
    void NothingOpensOver(ExitBy road, const std::string& box)
    {
        SCOPED_TRACE(NameOf(road));
        TakeExitRoad(road);
        Frames(30);
        EXPECT_EQ(g_pExitConfirmDialog, nullptr);
        EXPECT_EQ(g_pExitNotice, nullptr);
        EXPECT_EQ(EditorBox(), box);
        if (CExitConfirmDialog* opened = g_pExitConfirmDialog) {
            ClickControl(opened, opened->stayButton);
            Until([] { return g_pExitConfirmDialog == nullptr; });
        }
    }
    // With nothing in its way the road opens the exit confirmation, which is answered with stay.
    void ConfirmationOpensAndStays(ExitBy road)
    {
        SCOPED_TRACE(NameOf(road));
        TakeExitRoad(road);
        ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); })) << "no exit confirmation";
        ClickControl(g_pExitConfirmDialog, g_pExitConfirmDialog->stayButton);
        ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
    }

    // A click on the editor's title bar raises it over the exit window, as any clicked window is
    // raised.
    void RaiseEditorOver(const CWindowBase* exitWindow)
    {
        Click(::ui::Trunc(editor->x) + 300, ::ui::Trunc(editor->y) + 10);
        ASSERT_TRUE(OnTopWithFocus(editor));
        int32_t below = -1, above = -1;
        ASSERT_TRUE(g_pWindowManager->IndexOfWindow(const_cast<CWindowBase*>(exitWindow), &below));
        ASSERT_TRUE(g_pWindowManager->IndexOfWindow(editor, &above));
        ASSERT_LT(below, above) << "the exit window is not behind the editor";
    }
    // The window a click on the middle of the control reaches: the topmost one there.
    static const CWindowBase* WindowUnder(const CWindowBase* w, const CControl* c)
    {
        const int32_t x = ::ui::Trunc(w->clientX + c->x) + c->width / 2;
        const int32_t y = ::ui::Trunc(w->clientY + c->y) + c->height / 2;
        const std::vector<CWindowBase*>& windows = g_pWindowManager->windows;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if ((*it)->HitTest(x, y))
                return *it;
        return nullptr;
    }
    // The window lies on top of the manager's stack and holds the focus.
    static ::testing::AssertionResult OnTopWithFocus(const CWindowBase* w)
    {
        const CWindowManager* manager = g_pWindowManager;
        if (w == nullptr || manager->windows.empty())
            return ::testing::AssertionFailure() << "no window";
        if (manager->windows.back() != w)
            return ::testing::AssertionFailure() << "not on top";
        if (manager->focusedWindow != w || w->focused == 0)
            return ::testing::AssertionFailure() << "on top without the focus";
        return ::testing::AssertionSuccess();
    }

    // Presses button slot n of the editor's open box and runs no frame: the answer may end the
    // program.
    void PressEditorBox(int32_t n)
    {
        auto* box = dynamic_cast<CMessageBox*>(editor->messageBoxChild);
        ASSERT_TRUE(box != nullptr && box->slots[n] != nullptr) << "no box with a button " << n;
        box->OnControl(box->slots[n]);
    }

    // The box that reports the save: text 262, or text 261 naming the world where the save's roll,
    // a random draw, started an event.
    ::testing::AssertionResult IsSavedBox(int32_t kind)
    {
        const std::string box = EditorBox();
        if (box == BoxOf(235, 262, kind))
            return ::testing::AssertionSuccess();
        const std::string withEvent = GetText(261);
        const std::string head = std::string(GetText(235)) + "|" + withEvent.substr(0, withEvent.find("%s"));
        const std::string tail = "|" + std::to_string(kind);
        if (box.starts_with(head) && box.ends_with(tail))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not the saved box of kind " << kind << ": " << box;
    }

    static size_t SavedWorlds()
    {
        CAreaData area;
        EXPECT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        return area.Worlds().size();
    }
};

// The quit by a road to the exit confirmation and its quit button, or by the session's end. While
// the confirmation stands, the close and Alt+F4 ask for it again: it stays, unanswered, on top with
// the focus, and nothing is asked until its quit button is pressed.
TEST_F(EditorUnsavedWork, TheQuitAsksTheEditorsSaveQuestionAndFollowsTheAnswer)
{
    constexpr int32_t kNoQuestion = -1;
    constexpr std::optional<ExitBy> kSessionEnd = std::nullopt;
    struct Case {
        const char* name;
        bool edited;
        std::optional<ExitBy> road; // to the confirmation, which is then answered with quit
        int32_t answer; // the button pressed on the save question
        bool ends;
        bool saved;
    };
    const Case cases[] = {
        { "unchanged: nothing is asked", false, ExitBy::WindowClose, kNoQuestion, true, false },
        { "cancel stays with the edit", true, ExitBy::Escape, 1, false, false },
        { "no quits without saving", true, ExitBy::AltF4, 3, true, false },
        { "the session's end asks nothing", true, kSessionEnd, kNoQuestion, true, false },
        { "yes saves, then quits", true, ExitBy::Escape, 2, true, true },
    };
    const std::string original = ReadFile(GetAreaDataPath(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0])
            Restart();
        ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
        const size_t worlds = editor->area->Worlds().size();
        if (c.edited) {
            ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
        }
        const size_t edited = editor->area->Worlds().size();

        if (c.road == kSessionEnd) {
            CNullWindowSystem::RequestSessionEnd();
        } else {
            TakeExitRoad(*c.road);
            ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
            CExitConfirmDialog* confirmation = g_pExitConfirmDialog;
            for (ExitBy again : { ExitBy::WindowClose, ExitBy::AltF4 }) {
                SCOPED_TRACE(NameOf(again));
                ASSERT_NO_FATAL_FAILURE(TakeExitRoad(again));
                ASSERT_EQ(g_pExitConfirmDialog, confirmation) << "the confirmation went";
                EXPECT_TRUE(Running(confirmation)) << "the close answered the confirmation";
                EXPECT_TRUE(OnTopWithFocus(confirmation));
                EXPECT_EQ(EditorBox(), "none") << "the close asked the quit's question";
            }
            ClickControl(confirmation, confirmation->quitButton);
        }
        if (c.answer != kNoQuestion) {
            EXPECT_EQ(EditorBox(), BoxOf(254, 256, Kind::KIND_QUIT_UNSAVED));
            ASSERT_NO_FATAL_FAILURE(PressEditorBox(c.answer));
            if (c.answer == 2) {
                EXPECT_TRUE(IsSavedBox(Kind::KIND_SAVED_ON_QUIT));
                ASSERT_NO_FATAL_FAILURE(PressEditorBox(0));
            }
        }
        if (c.ends) {
            ASSERT_TRUE(RunUntilEnded()) << "the program did not end";
        } else {
            Frames(60);
            ASSERT_EQ(g_pAreaEditorWindow, editor);
            EXPECT_FALSE(Closing(editor));
            EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
        }
        if (c.saved) {
            EXPECT_EQ(SavedWorlds(), worlds - 1) << "the reload shows the edit";
        } else {
            EXPECT_EQ(ReadFile(GetAreaDataPath(0)), original) << "the slot is unchanged";
        }
    }
}

// While the save question of a quit stands, and the box reporting the save its yes made, another
// Escape, close of the program window, Alt+F4 or click on the exit icon opens no exit window over
// it; once the question is cancelled, Escape asks again.
TEST_F(EditorUnsavedWork, NothingOpensOverTheSaveQuestionOfAQuit)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    auto nothingOpensOver = [&](const std::string& box) {
        for (ExitBy road : kEveryExitRoad)
            NothingOpensOver(road, box);
    };

    ASSERT_NO_FATAL_FAILURE(QuitByEscape());
    const std::string question = BoxOf(254, 256, Kind::KIND_QUIT_UNSAVED);
    ASSERT_EQ(EditorBox(), question);
    nothingOpensOver(question);
    ASSERT_NO_FATAL_FAILURE(PressEditorBox(1)); // cancel
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(QuitByEscape()) << "asked again after the cancel";

    ASSERT_EQ(EditorBox(), question);
    ASSERT_NO_FATAL_FAILURE(PressEditorBox(2)); // yes: saved, and the report stands
    ASSERT_TRUE(IsSavedBox(Kind::KIND_SAVED_ON_QUIT));
    nothingOpensOver(EditorBox());
    ASSERT_NO_FATAL_FAILURE(PressEditorBox(0));
    EXPECT_TRUE(RunUntilEnded()) << "the quit goes on after the report";
}

// The same for the save questions of Open and New: no road opens an exit window over the question
// or over the box reporting the save its yes made; the answer goes on as it would without the try,
// and afterwards the road opens the exit confirmation again.
TEST_F(EditorUnsavedWork, NothingOpensOverTheSaveQuestionsOfOpenAndNew)
{
    enum Answer : int32_t { kCancel = 1, kYes = 2, kNo = 3 };
    struct Case {
        const char* name;
        CMenuItem* CAreaEditorWindow::*item;
        int32_t title;
        int32_t question, saved;
        ExitBy road;
        Answer answer;
    };
    constexpr auto kOpen = &CAreaEditorWindow::openItem;
    constexpr auto kNew = &CAreaEditorWindow::newAreaItem;
    const Case cases[] = {
        { "open, yes", kOpen, 250, Kind::KIND_OPEN_UNSAVED, Kind::KIND_SAVED_ON_OPEN, ExitBy::Escape, kYes },
        { "open, cancel", kOpen, 250, Kind::KIND_OPEN_UNSAVED, Kind::KIND_SAVED_ON_OPEN, ExitBy::WindowClose, kCancel },
        { "open, no", kOpen, 250, Kind::KIND_OPEN_UNSAVED, Kind::KIND_SAVED_ON_OPEN, ExitBy::ExitIcon, kNo },
        { "new, no", kNew, 244, Kind::KIND_NEW_UNSAVED, Kind::KIND_SAVED_ON_NEW, ExitBy::Escape, kNo },
        { "new, yes", kNew, 244, Kind::KIND_NEW_UNSAVED, Kind::KIND_SAVED_ON_NEW, ExitBy::WindowClose, kYes },
        { "new, cancel", kNew, 244, Kind::KIND_NEW_UNSAVED, Kind::KIND_SAVED_ON_NEW, ExitBy::ExitIcon, kCancel },
    };
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadSlotZeroAfresh());
        ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
        const size_t edited = editor->area->Worlds().size();
        const std::string before = ReadFile(GetAreaDataPath(0));

        ClickMenuControl(editor, editor->fileTitle);
        ClickMenuControl(editor, editor->*c.item);
        const std::string question = BoxOf(c.title, 256, c.question);
        ASSERT_EQ(EditorBox(), question);
        ASSERT_NO_FATAL_FAILURE(NothingOpensOver(c.road, question));
        ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(c.answer));
        if (c.answer == kYes) {
            ASSERT_TRUE(IsSavedBox(c.saved));
            ASSERT_NO_FATAL_FAILURE(NothingOpensOver(c.road, EditorBox()));
            ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(0));
        }
        Frames(20);
        if (c.answer == kCancel) {
            ASSERT_NE(editor->area, nullptr);
            EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
            EXPECT_EQ(editor->dialogChild, nullptr);
        } else {
            EXPECT_EQ(editor->area, nullptr);
            if (c.item == kOpen) {
                EXPECT_NE(g_pAreaLoadDialog, nullptr);
            } else {
                EXPECT_NE(dynamic_cast<CNewAreaDialog*>(editor->dialogChild), nullptr);
            }
        }
        if (c.answer == kYes) {
            EXPECT_EQ(SavedWorlds(), edited) << "saved before the area went";
        } else {
            EXPECT_EQ(ReadFile(GetAreaDataPath(0)), before) << "the slot is unchanged";
        }
        ASSERT_NO_FATAL_FAILURE(ConfirmationOpensAndStays(c.road)) << "the road stays shut after the answer";
    }
}

// An exit confirmation that a click on the editor buried is asked for again: Escape, the exit icon,
// the close of the program window and Alt+F4 bring it back on top with the focus and answer nothing,
// and its answers work as before (stay closes it, quit asks the quit's save question).
TEST_F(EditorUnsavedWork, ABuriedExitConfirmationComesBackOnTopWhenAskedForAgain)
{
    enum class Then { Stay, Quit };
    struct Case {
        ExitBy road;
        Then then;
    };
    const Case cases[] = {
        { ExitBy::Escape, Then::Stay },
        { ExitBy::ExitIcon, Then::Quit },
        { ExitBy::WindowClose, Then::Quit },
        { ExitBy::AltF4, Then::Stay },
    };
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    const size_t edited = editor->area->Worlds().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.road));
        PressEscape();
        ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
        CExitConfirmDialog* confirmation = g_pExitConfirmDialog;
        ASSERT_NO_FATAL_FAILURE(RaiseEditorOver(confirmation));

        TakeExitRoad(c.road);
        EXPECT_TRUE(Until([&] { return static_cast<bool>(OnTopWithFocus(g_pExitConfirmDialog)); }))
            << "not brought back";
        ASSERT_EQ(g_pExitConfirmDialog, confirmation) << "a second confirmation";
        EXPECT_TRUE(Running(confirmation)) << "the road answered the confirmation";
        EXPECT_EQ(EditorBox(), "none") << "the road asked the quit's question";
        EXPECT_EQ(g_pMainMenuScreen->highlight, CMainMenuScreen::HIGHLIGHT_EXIT);
        CButton* answer = c.then == Then::Stay ? confirmation->stayButton : confirmation->quitButton;
        ClickControl(confirmation, answer);
        ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
        if (c.then == Then::Stay) {
            EXPECT_EQ(EditorBox(), "none");
        } else {
            ASSERT_EQ(EditorBox(), BoxOf(254, 256, Kind::KIND_QUIT_UNSAVED));
            EXPECT_TRUE(OnTopWithFocus(editor->messageBoxChild));
            ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(1)); // cancel
        }
        Frames(30);
        ASSERT_EQ(g_pAreaEditorWindow, editor);
        EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
    }
}

// Open's save question, asked over a buried exit confirmation, keeps the top: no road brings the
// confirmation over it, and none answers it (the close and Alt+F4 neither), so the program runs on
// with the confirmation where it lay. Once the question is cancelled, with the edit kept, Escape
// brings the confirmation back.
TEST_F(EditorUnsavedWork, OpensSaveQuestionKeepsTheTopOverABuriedConfirmation)
{
    CExitConfirmDialog* confirmation = nullptr;
    size_t edited = 0;
    ASSERT_NO_FATAL_FAILURE(AskOpensQuestionBesideTheConfirmation(150, confirmation, edited));
    const std::string question = BoxOf(250, 256, Kind::KIND_OPEN_UNSAVED);
    const CWindowBase* box = editor->messageBoxChild;

    for (ExitBy road : kEveryExitRoad) {
        SCOPED_TRACE(NameOf(road));
        TakeExitRoad(road);
        Frames(30);
        EXPECT_EQ(EditorBox(), question);
        EXPECT_TRUE(OnTopWithFocus(box)) << "the question lost the top";
        ASSERT_EQ(g_pExitConfirmDialog, confirmation) << "the confirmation went";
        EXPECT_TRUE(Running(confirmation)) << "the road answered the confirmation";
        EXPECT_EQ(g_pExitNotice, nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(1)); // cancel
    ASSERT_TRUE(Until([&] { return editor->messageBoxChild == nullptr; })) << "the question stays";
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
    PressEscape();
    ASSERT_EQ(g_pExitConfirmDialog, confirmation);
    EXPECT_TRUE(OnTopWithFocus(confirmation));
    ClickControl(confirmation, confirmation->stayButton);
    ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
}

// The exit confirmation lies beside the editor, where a click reaches it past Open's save question.
// Its quit button is not taken while the question stands: the confirmation stays as it is, the
// question comes back on top with the focus (Return answers it), and the program runs on. Once the
// question is cancelled, the same button quits as before, through the quit's own save question.
TEST_F(EditorUnsavedWork, TheConfirmationsQuitBesideOpensSaveQuestionBringsTheQuestionBack)
{
    CExitConfirmDialog* confirmation = nullptr;
    size_t edited = 0;
    ASSERT_NO_FATAL_FAILURE(AskOpensQuestionBesideTheConfirmation(450, confirmation, edited));
    const CWindowBase* question = editor->messageBoxChild;
    ASSERT_EQ(WindowUnder(confirmation, confirmation->quitButton), confirmation)
        << "the quit button is covered";

    ClickControl(confirmation, confirmation->quitButton);
    ASSERT_NO_FATAL_FAILURE(Frames(30)) << "the loop ended: the click posted the quit";
    ASSERT_EQ(g_pExitConfirmDialog, confirmation) << "the confirmation went";
    EXPECT_TRUE(Running(confirmation)) << "the click answered the confirmation";
    EXPECT_EQ(editor->messageBoxChild, question);
    EXPECT_TRUE(OnTopWithFocus(question)) << "the question was not brought back";
    EXPECT_EQ(g_pExitNotice, nullptr);

    // Return presses the question's focused button, its default: cancel.
    plat::input::GetScriptedInput().SetKey(plat::input::kKeyReturn, true);
    Frame();
    plat::input::GetScriptedInput().SetKey(plat::input::kKeyReturn, false);
    ASSERT_TRUE(Until([&] { return editor->messageBoxChild == nullptr; }))
        << "Return did not reach the question";
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
    EXPECT_EQ(editor->dialogChild, nullptr) << "no load dialog after the cancel";

    ClickControl(confirmation, confirmation->quitButton);
    ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
    ASSERT_EQ(EditorBox(), BoxOf(254, 256, Kind::KIND_QUIT_UNSAVED));
    EXPECT_TRUE(OnTopWithFocus(editor->messageBoxChild));
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(1)); // cancel
}

// The box reporting the save command's own save is answered first, like the other save boxes: no
// road opens an exit window over it, and it keeps the top and the focus. Once it is read, the
// road opens the confirmation again.
TEST_F(EditorUnsavedWork, NothingOpensOverTheReportOfTheSaveCommand)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    ClickMenuControl(editor, editor->fileTitle);
    ClickMenuControl(editor, editor->saveItem);
    ASSERT_EQ(EditorBox(), BoxOf(247, 248, Kind::KIND_SAVE));
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(2));
    ASSERT_TRUE(IsSavedBox(Kind::KIND_SAVED_ON_SAVE));
    const std::string report = EditorBox();
    for (ExitBy road : kEveryExitRoad) {
        ASSERT_NO_FATAL_FAILURE(NothingOpensOver(road, report));
        EXPECT_TRUE(OnTopWithFocus(editor->messageBoxChild)) << NameOf(road);
    }
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(0));
    ASSERT_NO_FATAL_FAILURE(ConfirmationOpensAndStays(ExitBy::Escape)) << "the road opens after the report";
}

// With a client connected the roads open the exit notice instead; buried under the server control
// window, each road brings it back on top with the focus, and no confirmation opens beside it.
TEST_F(EditorUnsavedWork, ABuriedExitNoticeComesBackOnTopOnEveryRoad)
{
    ServeLobby();
    ASSERT_NO_FATAL_FAILURE(HostSlotZero());
    lobbyThread.join();
    ASSERT_TRUE(served);
    Join("Ann");
    ASSERT_TRUE(Until([&] {
        const std::vector<std::string> names = SlotNames();
        return std::find(names.begin(), names.end(), "Ann") != names.end();
    }));
    CServerControlWindow* control = g_pServerControlWindow;
    ASSERT_NE(control, nullptr);
    // Off the exit icon, whose clicks it would take.
    control->MoveTo(300, 0);
    PressEscape();
    ASSERT_TRUE(Until([] { return Running(g_pExitNotice); }));
    CExitNotice* notice = g_pExitNotice;
    EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    for (ExitBy road : kEveryExitRoad) {
        SCOPED_TRACE(NameOf(road));
        Click(::ui::Trunc(control->x) + 100, ::ui::Trunc(control->y) + 10);
        ASSERT_TRUE(OnTopWithFocus(control)) << "the control window was not raised";
        TakeExitRoad(road);
        Frames(2);
        EXPECT_EQ(g_pExitNotice, notice);
        EXPECT_TRUE(OnTopWithFocus(notice));
        EXPECT_EQ(g_pExitConfirmDialog, nullptr);
    }
    ClickControl(notice, notice->closeButton);
    ASSERT_TRUE(Until([] { return g_pExitNotice == nullptr; }));
}

TEST_F(EditorUnsavedWork, OpenAndNewAskTheSaveQuestionOnlyForUnsavedWork)
{
    enum After { kKept, kDroppedForTheNewAreaDialog, kSavedForTheLoadDialog };
    struct Case {
        const char* name;
        CMenuItem* CAreaEditorWindow::*item;
        bool edited;
        int32_t title, text, kind;
        int32_t answer;
        After after;
    };
    const Case cases[] = {
        { "open, unchanged", &CAreaEditorWindow::openItem, false, 250, 251, Kind::KIND_OPEN, 3, kKept },
        { "new, unchanged", &CAreaEditorWindow::newAreaItem, false, 244, 245, Kind::KIND_NEW_AREA, 3, kKept },
        { "open, changed, cancel", &CAreaEditorWindow::openItem, true, 250, 256, Kind::KIND_OPEN_UNSAVED, 1, kKept },
        { "new, changed, no", &CAreaEditorWindow::newAreaItem, true, 244, 256, Kind::KIND_NEW_UNSAVED, 3,
          kDroppedForTheNewAreaDialog },
        { "open, changed, yes", &CAreaEditorWindow::openItem, true, 250, 256, Kind::KIND_OPEN_UNSAVED, 2,
          kSavedForTheLoadDialog },
    };
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    const size_t worlds = editor->area->Worlds().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadSlotZeroAfresh());
        if (c.edited) {
            ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
        }
        const std::string before = ReadFile(GetAreaDataPath(0));

        ClickMenuControl(editor, editor->fileTitle);
        ClickMenuControl(editor, editor->*c.item);
        EXPECT_EQ(EditorBox(), BoxOf(c.title, c.text, c.kind));
        ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(c.answer));
        if (c.answer == 2) {
            EXPECT_TRUE(IsSavedBox(Kind::KIND_SAVED_ON_OPEN));
            ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(0));
        }
        Frames(20);
        switch (c.after) {
        case kKept:
            ASSERT_NE(editor->area, nullptr);
            EXPECT_EQ(editor->area->Worlds().size(), c.edited ? worlds - 1 : worlds);
            EXPECT_EQ(editor->dialogChild, nullptr);
            break;
        case kDroppedForTheNewAreaDialog:
            EXPECT_EQ(editor->area, nullptr);
            EXPECT_NE(dynamic_cast<CNewAreaDialog*>(editor->dialogChild), nullptr);
            break;
        case kSavedForTheLoadDialog:
            EXPECT_EQ(editor->area, nullptr);
            EXPECT_NE(g_pAreaLoadDialog, nullptr);
            EXPECT_EQ(SavedWorlds(), worlds - 1) << "saved before the area went";
            break;
        }
        if (c.after != kSavedForTheLoadDialog) {
            EXPECT_EQ(ReadFile(GetAreaDataPath(0)), before) << "the slot is unchanged";
        }
    }
}

} // namespace
} // namespace operator_e2e

// Unsaved editor work on the operator program's own roads (null window system): the quit through
// the exit confirmation, reached by Escape or by closing the program window, asks the editor's save
// question, whose answer saves and quits, quits or stays; the session's end asks nothing. The
// editor's Open and New take the same question while the area holds changes, and keep their own
// question while it holds none. While any of these questions stands, or the box reporting the save
// it or the save command made, no road to the exit windows opens one over it, nor brings back one
// that a click on the editor buried; otherwise a road brings the buried exit window back on top.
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

namespace operator_e2e {
namespace {

using Kind = CAreaEditorWindow::Kind;

// The roads to the exit windows: Escape, a close of the program window, the main menu's exit icon.
enum class ExitBy { Escape, WindowClose, ExitIcon };
// The exit icon comes after the icons of the three windows.
constexpr int32_t kExitIcon = MENU_ICON_WINDOW_COUNT;

const char* NameOf(ExitBy road)
{
    switch (road) {
    case ExitBy::Escape:
        return "Escape";
    case ExitBy::WindowClose:
        return "window close";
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

    // The editor dragged by its title bar to the right, off the main menu's exit icon: a window
    // over the icon takes its clicks.
    void DragEditorAside()
    {
        auto& input = plat::input::GetScriptedInput();
        const int32_t x = ::ui::Trunc(editor->x) + 300, y = ::ui::Trunc(editor->y) + 10;
        MouseTo(x, y);
        input.SetButton(0, true);
        Frame();
        MouseTo(x + 150, y);
        Frame();
        input.SetButton(0, false);
        Frame();
        ASSERT_EQ(editor->x, 150.0f) << "the editor was not dragged";
    }
    void TakeExitRoad(ExitBy road)
    {
        switch (road) {
        case ExitBy::Escape:
            PressEscape();
            break;
        case ExitBy::WindowClose:
            window->PostMessage({ WM_CLOSE, 0, 0 });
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

enum class QuitBy { EscapeAndQuitButton, TwoCloses, SessionEnd };

TEST_F(EditorUnsavedWork, TheQuitAsksTheEditorsSaveQuestionAndFollowsTheAnswer)
{
    constexpr int32_t kNoQuestion = -1;
    struct Case {
        const char* name;
        bool edited;
        QuitBy road;
        int32_t answer; // the button pressed on the save question
        bool ends;
        bool saved;
    };
    const Case cases[] = {
        { "unchanged: nothing is asked", false, QuitBy::TwoCloses, kNoQuestion, true, false },
        { "cancel stays with the edit", true, QuitBy::EscapeAndQuitButton, 1, false, false },
        { "no quits without saving", true, QuitBy::TwoCloses, 3, true, false },
        { "the session's end asks nothing", true, QuitBy::SessionEnd, kNoQuestion, true, false },
        { "yes saves, then quits", true, QuitBy::EscapeAndQuitButton, 2, true, true },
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

        if (c.road == QuitBy::SessionEnd) {
            CNullWindowSystem::RequestSessionEnd();
        } else {
            if (c.road == QuitBy::EscapeAndQuitButton) {
                PressEscape();
            } else {
                window->PostMessage({ WM_CLOSE, 0, 0 });
            }
            ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
            if (c.road == QuitBy::EscapeAndQuitButton) {
                ClickControl(g_pExitConfirmDialog, g_pExitConfirmDialog->quitButton);
            } else {
                window->PostMessage({ WM_CLOSE, 0, 0 }); // a second close answers the confirmation
                Frame();
            }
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
// Escape, close of the program window or click on the exit icon opens no exit window over it; once
// the question is cancelled, Escape asks again.
TEST_F(EditorUnsavedWork, NothingOpensOverTheSaveQuestionOfAQuit)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    auto nothingOpensOver = [&](const std::string& box) {
        for (ExitBy road : { ExitBy::Escape, ExitBy::WindowClose, ExitBy::ExitIcon })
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

// The other order: an exit confirmation already open when the save question of Open comes, and
// answered with quit by a second close of the program window while the question stands, asks
// nothing over it. The quit waits for that answer, and the program runs on.
TEST_F(EditorUnsavedWork, AQuitAnsweredWhileTheSaveQuestionOfOpenStandsAsksNothingOverIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    const size_t edited = editor->area->Worlds().size();
    window->PostMessage({ WM_CLOSE, 0, 0 });
    ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
    ClickMenuControl(editor, editor->fileTitle);
    ClickMenuControl(editor, editor->openItem);
    const std::string question = BoxOf(250, 256, Kind::KIND_OPEN_UNSAVED);
    ASSERT_EQ(EditorBox(), question);
    ASSERT_NE(g_pExitConfirmDialog, nullptr);

    window->PostMessage({ WM_CLOSE, 0, 0 }); // answers the confirmation with quit
    ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
    Frames(30);
    EXPECT_EQ(EditorBox(), question) << "a second question stands over Open's";
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(1)); // cancel
    Frames(30);
    EXPECT_EQ(EditorBox(), "none");
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->area->Worlds().size(), edited) << "the edit stays";
}

// An exit confirmation that a click on the editor buried is asked for again: Escape and the exit
// icon bring it back on top with the focus, and its answers work as before (stay closes it, quit
// asks the quit's save question). A close of the program window answers it with quit, as it always
// does while it is open, wherever it lies.
TEST_F(EditorUnsavedWork, ABuriedExitConfirmationComesBackOnTopWhenAskedForAgain)
{
    enum class Then { Stay, Quit, AnsweredByTheClose };
    struct Case {
        ExitBy road;
        Then then;
    };
    const Case cases[] = {
        { ExitBy::Escape, Then::Stay },
        { ExitBy::ExitIcon, Then::Quit },
        { ExitBy::WindowClose, Then::AnsweredByTheClose },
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
        Frames(2);
        if (c.then == Then::AnsweredByTheClose) {
            ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
        } else {
            ASSERT_EQ(g_pExitConfirmDialog, confirmation) << "a second confirmation";
            EXPECT_TRUE(OnTopWithFocus(confirmation));
            EXPECT_EQ(g_pMainMenuScreen->highlight, CMainMenuScreen::HIGHLIGHT_EXIT);
            CButton* answer = c.then == Then::Stay ? confirmation->stayButton : confirmation->quitButton;
            ClickControl(confirmation, answer);
            ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
        }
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
// confirmation over it. Once it is answered, Escape brings the confirmation back.
TEST_F(EditorUnsavedWork, OpensSaveQuestionKeepsTheTopOverABuriedConfirmation)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorOnSlotZero());
    ASSERT_NO_FATAL_FAILURE(DragEditorAside());
    ASSERT_NO_FATAL_FAILURE(DeleteTheWorld());
    PressEscape();
    ASSERT_TRUE(Until([] { return Running(g_pExitConfirmDialog); }));
    CExitConfirmDialog* confirmation = g_pExitConfirmDialog;
    // The click on the menu raises the editor over the confirmation and reaches the menu.
    ClickMenuControl(editor, editor->fileTitle);
    ClickMenuControl(editor, editor->openItem);
    const std::string question = BoxOf(250, 256, Kind::KIND_OPEN_UNSAVED);
    ASSERT_EQ(EditorBox(), question);
    const CWindowBase* box = editor->messageBoxChild;
    ASSERT_TRUE(OnTopWithFocus(box));

    // The close of the program window answers the confirmation instead (another test follows it).
    for (ExitBy road : { ExitBy::Escape, ExitBy::ExitIcon }) {
        SCOPED_TRACE(NameOf(road));
        TakeExitRoad(road);
        Frames(30);
        EXPECT_EQ(EditorBox(), question);
        EXPECT_TRUE(OnTopWithFocus(box)) << "the question lost the top";
        EXPECT_EQ(g_pExitConfirmDialog, confirmation);
        EXPECT_EQ(g_pExitNotice, nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(AnswerEditorBox(1)); // cancel
    PressEscape();
    ASSERT_EQ(g_pExitConfirmDialog, confirmation);
    EXPECT_TRUE(OnTopWithFocus(confirmation));
    ClickControl(confirmation, confirmation->stayButton);
    ASSERT_TRUE(Until([] { return g_pExitConfirmDialog == nullptr; }));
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
    for (ExitBy road : { ExitBy::Escape, ExitBy::WindowClose, ExitBy::ExitIcon }) {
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
    for (ExitBy road : { ExitBy::Escape, ExitBy::WindowClose, ExitBy::ExitIcon }) {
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

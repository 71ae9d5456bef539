// The area editor window on the interface bench: opening from the main menu, the world list of
// the fixture area, deleting a world and saving it, the close confirmations, the answers while
// the viewer is in the game, and the command and button states.
#include "EditorBench.h"

#include "app/CallQueue.h"
#include "app/Task.h"
#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "editor/AreaSlotDialogs.h"
#include "platform/window/WindowMessages.h"
#include "ui/console/ExitDialogs.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"

#include <atomic>

#include <algorithm>
#include <functional>

namespace {

using Kind = CAreaEditorWindow::Kind;

// Opens the editor through the main menu icon and checks its geometry, its caption, the area panel
// and the services' view of both windows, then closes it with no area loaded and waits until both
// global window pointers are gone.
TEST_F(EditorBench, MainMenuIconOpensTheEditorWithItsPanelsAndStartsTheServerSocket)
{
    // The bench's socketTask flag is cleared before the editor opens; the journal is then searched
    // for the CreateServerSocketTask call that opening records.
    net.socketTask = false;
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // The window sits at the origin with a 692 by 588 frame, and the area panel is placed at a
    // fixed offset of 340, 244 from the window's client corner.
    EXPECT_EQ(editor->x, 0.0f);
    EXPECT_EQ(editor->y, 0.0f);
    EXPECT_EQ(editor->width, 692.0f);
    EXPECT_EQ(editor->height, 588.0f);
    EXPECT_STREQ(editor->caption, GetText(243));
    ASSERT_NE(editor->menuBar, nullptr);
    ASSERT_NE(g_pAreaSelectPanel, nullptr);
    EXPECT_EQ(g_pAreaSelectPanel->x, editor->clientX + 340);
    EXPECT_EQ(g_pAreaSelectPanel->y, editor->clientY + 244);
    EXPECT_EQ(editor->currentPhase, editor->runningPhase);
    EXPECT_TRUE(services.IsEditorOpen());
    EXPECT_TRUE(services.IsAreaSelectPanelOpen());
    RunFrames(20);
    // Take drains the recorded calls, so the search only asks that the socket creation call
    // appears somewhere among the calls since start-up, not at any position.
    const auto calls = journal.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateServerSocketTask()"), calls.end());

    // Without an area only new and open act; the world list is off.
    EXPECT_EQ(editor->newAreaItem->enabled, 1);
    EXPECT_EQ(editor->openItem->enabled, 1);
    EXPECT_EQ(editor->saveItem->enabled, 0);
    EXPECT_EQ(editor->worldTitle->enabled, 0);
    EXPECT_EQ(g_pAreaSelectPanel->worldList->enabled, 0);

    // Closing without an area asks kind 3; its first button closes.
    editor->OnCloseBox();
    // Describe joins the open box's caption, text and result value, and Expect builds the same
    // string from text ids, so one comparison checks title, text and kind together.
    EXPECT_EQ(Describe(), Expect(254, 255, Kind::KIND_CLOSE));
    Answer(2);
    EXPECT_TRUE(EditorClosing());
    // Sixty frames let the closing phase run out and the window be deleted, after which the editor
    // and its panel have both cleared their globals.
    RunFrames(60);
    EXPECT_EQ(g_pAreaEditorWindow, nullptr);
    EXPECT_EQ(g_pAreaSelectPanel, nullptr);
}

// A stand-in for the server socket task (id 10000) on the game list, and a probe that reads it on
// the game thread: queued calls run in posting order, so the probe sees every post made before it.
enum SocketSeen { SOCKET_UNKNOWN, SOCKET_RUNNING, SOCKET_STOPPED };
// Atomic because ProbeSocket writes it on the game thread while the test thread polls it.
std::atomic<int> g_socketSeen { SOCKET_UNKNOWN };

// Adds a task with id and order 10000 and a no-op state function to the game task list; it runs as
// a queued call, so the list is touched only on the game thread.
void AddSocketStandIn(CallRecord*)
{
    auto* task = new CTask();
    task->id = 10000;
    task->order = 10000;
    task->stateFunction = TaskNoop;
    g_pGameTaskList->AddTask(task);
}

// A missing task and a task in any state other than TASK_RUN both count as stopped.
void ProbeSocket(CallRecord*)
{
    const CTask* task = g_pGameTaskList->FindTask(10000);
    g_socketSeen.store(task != nullptr && task->state == TASK_RUN ? SOCKET_RUNNING : SOCKET_STOPPED);
}

// Resets the answer to unknown first, so the wait cannot return a previous probe's result; when
// the post is refused it returns unknown at once, which fails every caller's comparison.
int SocketAfterThePosts()
{
    g_socketSeen.store(SOCKET_UNKNOWN);
    if (!g_pGameCallQueue.load()->Post(ProbeSocket, nullptr, 0))
        return SOCKET_UNKNOWN;
    WaitUntil([] { return g_socketSeen.load() != SOCKET_UNKNOWN; });
    return g_socketSeen.load();
}

TEST_F(EditorBench, ServerSocketStartsWithTheEditorAndStopsOnlyWhenItsWindowIsDeleted)
{
    net.socketTask = false;
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // Posted after the editor opened; the probe posted next then sees this task by posting order.
    ASSERT_TRUE(g_pGameCallQueue.load()->Post(AddSocketStandIn, nullptr, 0));
    ASSERT_EQ(SocketAfterThePosts(), SOCKET_RUNNING);
    const auto calls = journal.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateServerSocketTask()"), calls.end());

    // Running, then closing: the socket stays while the window exists.
    RunFrames(10);
    EXPECT_EQ(SocketAfterThePosts(), SOCKET_RUNNING);
    editor->OnCloseBox();
    Answer(2);
    ASSERT_TRUE(EditorClosing());
    // Answering the close only starts the closing phase; the window object and its global stay
    // until later frames delete it.
    ASSERT_EQ(g_pAreaEditorWindow, editor) << "the closing window is deleted later";
    EXPECT_EQ(SocketAfterThePosts(), SOCKET_RUNNING);
    // Polls up to 200 frames for the deletion, and only after it does the probe expect the task
    // stopped.
    for (int n = 0; n < 200 && g_pAreaEditorWindow != nullptr; ++n)
        RunFrames(1);
    ASSERT_EQ(g_pAreaEditorWindow, nullptr);
    EXPECT_EQ(SocketAfterThePosts(), SOCKET_STOPPED);
}

// Checks the world list text against the area's word table, and that selecting the selected world
// again keeps the tool, the map mode and the selection.
TEST_F(EditorBench, WorldListShowsTheJoinedWordsAndReselectingChangesNothing)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    CAreaData* area = editor->area;
    ASSERT_FALSE(area->Worlds().empty());
    CComboBox* list = g_pAreaSelectPanel->worldList;
    ASSERT_EQ(list->ItemCount(), static_cast<int32_t>(area->Worlds().size()));
    CWorldData* first = area->Worlds()[0];
    std::string joined;
    // FormatWorldName joins the area's words for the world's three ids; the first list item must
    // read exactly that string.
    ASSERT_TRUE(area->Words().FormatWorldName(joined, first->Id1(), first->Id2(), first->Id3()));
    EXPECT_EQ(std::string(list->itemTexts[0]), joined);
    // LoadSlot selected no world, so the list shows no selection, index -1.
    EXPECT_EQ(list->selectedIndex, -1);

    g_pAreaSelectPanel->SelectWorld(first);
    EXPECT_EQ(editor->worldSelected, 1);
    EXPECT_EQ(list->selectedIndex, 0);
    const uint8_t mode = g_pAreaSelectPanel->mapMode;
    // Tool 2 is set between the two selections, so a reselect that reset the panel's state would
    // show here.
    g_pAreaSelectPanel->SetEditTool(2);
    g_pAreaSelectPanel->SelectWorld(first);
    EXPECT_EQ(g_pAreaSelectPanel->editTool, 2) << "reselecting only refills the list";
    EXPECT_EQ(g_pAreaSelectPanel->mapMode, mode);
    EXPECT_EQ(list->selectedIndex, 0);
    // The delete command follows the event flag: flag 0 gives enabled 1, any other flag gives 0.
    EXPECT_EQ(editor->deleteWorldItem->enabled, first->EventFlag() == 0 ? 1 : 0);
}

// Deletes the second world through its question, saves through the save question, checks the dump
// of the file, then reloads and saves again to compare bytes.
TEST_F(EditorBench, DeletedWorldIsSavedAndAReloadSavesTheSameBytes)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    const size_t worlds = editor->area->Worlds().size();
    ASSERT_GE(worlds, 2u);
    // The describer's dump of the slot 0 file before any edit; the expected dump is derived from
    // it.
    const std::vector<std::string> before = DumpLines(GetAreaDataPath(0));
    // The second world goes: its block of the dump is the whole difference.
    const CWorldData* doomed = editor->area->Worlds()[1];
    // Each world's block in the dump starts with a line of this form; ids 3, 1, 2 would give "
    // world 3 1 2:".
    const std::string header = "  world " + std::to_string(doomed->Id1()) + " " + std::to_string(doomed->Id2()) + " "
        + std::to_string(doomed->Id3()) + ":";
    std::vector<std::string> expected;
    bool inBlock = false;
    // Any line starting with "  world " begins a block, marked as the deleted world's when it
    // starts with the header; lines of that block are dropped, the "worlds: N" line becomes N-1,
    // and all other lines are kept.
    for (const std::string& line : before) {
        if (line.rfind("  world ", 0) == 0)
            inBlock = line.rfind(header, 0) == 0;
        if (line == "worlds: " + std::to_string(worlds))
            expected.push_back("worlds: " + std::to_string(worlds - 1));
        else if (!inBlock)
            expected.push_back(line);
    }
    // The count line is replaced, not dropped, so expected is shorter by at least two lines only
    // when the block holds its header and at least one more line.
    ASSERT_LT(expected.size() + 1, before.size()) << "the world has lines of its own";
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[1]);

    editor->AskDeleteWorld();
    EXPECT_EQ(Describe(), Expect(252, 253, Kind::KIND_DELETE_WORLD));
    // Slot 3 holds the focus when the question opens, so a bare confirm keys nothing destructive.
    EXPECT_EQ(Box()->focusedControl, Box()->slots[3]) << "the negative button is the default";
    Answer(2);
    EXPECT_EQ(editor->area->Worlds().size(), worlds - 1);
    // The deletion also clears the panel's selected world.
    EXPECT_EQ(g_pAreaSelectPanel->selectedWorld, nullptr);

    // The save question is answered with slot 2, which writes the file and opens a report box of
    // its own kind.
    editor->CommandSave();
    EXPECT_EQ(Describe(), Expect(247, 248, Kind::KIND_SAVE));
    EXPECT_EQ(Box()->focusedControl, Box()->slots[3]);
    Answer(2);
    EXPECT_EQ(Describe(), Expect(235, 262, Kind::KIND_SAVED_ON_SAVE));
    // While the report stands the exit windows are barred; answering slot 0 dismisses it and lifts
    // the bar.
    EXPECT_TRUE(EditorSaveQuestionStands()) << "the save command's report bars the exit windows";
    Answer(0);
    EXPECT_FALSE(EditorSaveQuestionStands());
    EXPECT_EQ(DumpLines(GetAreaDataPath(0)), expected);
    const std::vector<char> first = ReadFile(GetAreaDataPath(0));

    // Save, load, save: the same bytes.
    LoadSlot(editor);
    EXPECT_EQ(editor->area->Worlds().size(), worlds - 1);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    Answer(0);
    EXPECT_EQ(ReadFile(GetAreaDataPath(0)), first);

    // Unchanged since the save: closing asks kind 3.
    editor->OnCloseBox();
    // The reload followed by a save leaves no change, so closing asks the plain close kind.
    EXPECT_EQ(Describe(), Expect(254, 255, Kind::KIND_CLOSE));
    Answer(2);
    EXPECT_TRUE(EditorClosing());
}

// What closing asks, by the state of the area.
TEST_F(EditorBench, CloseAsksByTheStateOfTheArea)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // Each case names itself for the trace, prepares the area, and gives the text id and kind the
    // close question must show.
    struct Case {
        const char* name;
        void (*prepare)(EditorBench* bench, CAreaEditorWindow* editor);
        int32_t text;
        int32_t kind;
    };
    // All cases share one editor in order; each prepare starts with CloseArea or LoadSlot, and
    // LoadSlot starts a new record, so no state carries from the case before.
    const Case cases[] = {
        { "no area", [](EditorBench*, CAreaEditorWindow* e) { e->CloseArea(); }, 255, Kind::KIND_CLOSE },
        { "new, never saved",
          [](EditorBench*, CAreaEditorWindow* e) {
              e->CloseArea();
              e->NewAreaRecord();
          },
          248, Kind::KIND_CLOSE_NEVER_SAVED },
        { "loaded, unchanged", [](EditorBench* b, CAreaEditorWindow* e) { b->LoadSlot(e); }, 255, Kind::KIND_CLOSE },
        { "world deleted",
          [](EditorBench* b, CAreaEditorWindow* e) {
              b->LoadSlot(e);
              g_pAreaSelectPanel->SelectWorld(e->area->Worlds()[0]);
              e->DeleteSelectedWorld();
          },
          256, Kind::KIND_CLOSE_CHANGED },
        // An edit the content digest does not see still counts.
        { "only marked",
          [](EditorBench* b, CAreaEditorWindow* e) {
              b->LoadSlot(e);
              // MarkEdited changes no content, yet closing still reports the area as changed.
              e->MarkEdited();
          },
          256, Kind::KIND_CLOSE_CHANGED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(this, editor);
        editor->OnCloseBox();
        // Every case asks under title 254; only the text and the kind vary.
        EXPECT_EQ(Describe(), Expect(254, c.text, c.kind));
        if (c.kind != Kind::KIND_CLOSE) {
            EXPECT_EQ(Box()->focusedControl, Box()->slots[1]) << "the third button is the default";
        }
        // Slot 3 for the plain close and slot 1 for the others both leave the editor open, so the
        // next case can run on the same window.
        Answer(c.kind == Kind::KIND_CLOSE ? 3 : 1);
        EXPECT_FALSE(EditorClosing());
    }
}

TEST_F(EditorBench, ChangedAreaKeepsClosesOrSavesByTheButton)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // The file's bytes before any save, compared at the end to show the closing save wrote
    // something.
    const std::vector<char> original = ReadFile(GetAreaDataPath(0));

    // Button 1 keeps everything.
    LoadSlot(editor);
    editor->MarkEdited();
    editor->OnCloseBox();
    // Slot 1 keeps the area and the editor and leaves no box behind.
    Answer(1);
    EXPECT_FALSE(EditorClosing());
    EXPECT_EQ(Describe(), "none");

    // Button 2 with a failing write: the edit and the editor stay.
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    editor->DeleteSelectedWorld();
    const size_t worlds = editor->area->Worlds().size();
    // The slot file is made read-only for its owner so the write in the closing save fails and
    // reports under title 113 with value 0.
    std::filesystem::permissions(dir.File("save/AreaData00.dat"), std::filesystem::perms::owner_read);
    editor->OnCloseBox();
    Answer(2);
    EXPECT_EQ(Describe(), Expect(113, 259, 0));
    Answer(0);
    EXPECT_FALSE(EditorClosing());
    // A failed closing save keeps the deletion in memory; the world count is still one less.
    EXPECT_EQ(editor->area->Worlds().size(), worlds);
    // Write permission comes back before the save that must succeed.
    std::filesystem::permissions(dir.File("save/AreaData00.dat"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Button 2 that saves: closed on the result box.
    editor->OnCloseBox();
    Answer(2);
    EXPECT_EQ(Describe(), Expect(235, 262, Kind::KIND_SAVED_ON_CLOSE));
    // A successful closing save opens its report first; the editor enters its closing phase only
    // when slot 0 of the report is pressed.
    EXPECT_FALSE(EditorClosing()) << "open until the result is read";
    Answer(0);
    EXPECT_TRUE(EditorClosing());
    EXPECT_NE(ReadFile(GetAreaDataPath(0)), original);
}

TEST_F(EditorBench, ChangedAreaClosedWithoutSavingLeavesTheFile)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    const std::vector<char> original = ReadFile(GetAreaDataPath(0));
    LoadSlot(editor);
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    editor->DeleteSelectedWorld();
    editor->OnCloseBox();
    EXPECT_EQ(Describe(), Expect(254, 256, Kind::KIND_CLOSE_CHANGED));
    // Slot 3 closes without writing, so the file keeps its original bytes.
    Answer(3);
    EXPECT_TRUE(EditorClosing());
    EXPECT_EQ(ReadFile(GetAreaDataPath(0)), original);
}

// Button 2 while the viewer is in the game only explains; the other buttons still act.
TEST_F(EditorBench, AnswersWhileTheViewerIsInTheGame)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    const size_t worlds = editor->area->Worlds().size();
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    viewerInGame = true;
    // Each listed kind answered with slot 2 must give the same refusal box, whatever that kind
    // would otherwise do.
    for (int32_t kind : { 0, 3, 4, 6 }) {
        SCOPED_TRACE(kind);
        // Calls the result handler directly with a button and a kind, as if a box of that kind had
        // been answered, without opening one.
        editor->OnMessageBoxResult(2, kind);
        EXPECT_EQ(Describe(), Expect(60, 537, Kind::KIND_VIEWER_IN_GAME));
        Answer(0);
        EXPECT_EQ(Describe(), "none") << "the refusal's own button asks nothing more";
    }
    // A world was selected, yet no answer removed it.
    EXPECT_EQ(editor->area->Worlds().size(), worlds);
    EXPECT_FALSE(EditorClosing());
    // Kinds past the table do nothing.
    viewerInGame = false;
    // A kind equal to KIND_COUNT falls outside the handled kinds: no box opens and the editor
    // stays, even with the viewer out of the game.
    editor->OnMessageBoxResult(2, Kind::KIND_COUNT);
    EXPECT_EQ(Describe(), "none");
    EXPECT_FALSE(EditorClosing());
    viewerInGame = true;
    // Slot 3 of the changed-area close question closes even while the viewer is in the game.
    editor->OnMessageBoxResult(3, Kind::KIND_CLOSE_CHANGED);
    EXPECT_TRUE(EditorClosing()) << "the negative button closes even now";
}

TEST_F(EditorBench, CommandAndButtonStatesFollowAreaWorldsAndViewer)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    CAreaData* area = editor->area;
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    // Recomputes both the editor's commands and the panel's buttons; the checks after each change
    // depend on this call.
    auto refresh = [&] {
        editor->UpdateCommandStates();
        panel->UpdateButtonStates();
    };
    refresh();
    EXPECT_EQ(editor->saveItem->enabled, 1);
    EXPECT_EQ(editor->deleteWorldItem->enabled, 0) << "no world selected";
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_DELETE_WORLD]->enabled, 0);

    // 99 worlds allow one more, 100 do not.
    ASSERT_TRUE(CAreaEditorWindow::CanAddWorld(*area));
    // Adds worlds with world 0's first two ids and a third id equal to the current count; with 5
    // worlds the next takes third id 5, until there are 99.
    while (area->Worlds().size() < 99)
        ASSERT_NE(area->AddWorld(area->Worlds()[0]->Id1(), area->Worlds()[0]->Id2(),
                                 static_cast<int32_t>(area->Worlds().size())), nullptr);
    refresh();
    EXPECT_EQ(editor->newWorldItem->enabled, 1);
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_NEW_WORLD]->enabled, 1);
    // The hundredth world takes third id 99, after which both new-world controls turn off.
    area->AddWorld(area->Worlds()[0]->Id1(), area->Worlds()[0]->Id2(), 99);
    refresh();
    EXPECT_EQ(editor->newWorldItem->enabled, 0);
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_NEW_WORLD]->enabled, 0);

    // A world with an event cannot be deleted.
    CWorldData* world = area->Worlds()[0];
    panel->SelectWorld(world);
    refresh();
    EXPECT_EQ(editor->deleteWorldItem->enabled, 1);
    // Setting the flag to 1 turns delete off; it goes back to 0 so the later checks do not depend
    // on it.
    world->SetEventFlag(1);
    refresh();
    EXPECT_EQ(editor->deleteWorldItem->enabled, 0);
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_DELETE_WORLD]->enabled, 0);
    world->SetEventFlag(0);

    // The viewer in the game turns everything off but close.
    viewerInGame = true;
    refresh();
    for (CControl* c : std::initializer_list<CControl*> { editor->newAreaItem, editor->openItem, editor->saveItem,
                                                          editor->worldTitle, editor->deleteWorldItem, panel->worldList })
        EXPECT_EQ(c->enabled, 0);
    // The close button stays enabled while everything in the list above is off.
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_CLOSE]->enabled, 1);
    viewerInGame = false;

    // Without an area nothing but new and open.
    editor->CloseArea();
    EXPECT_EQ(editor->saveItem->enabled, 0);
    EXPECT_EQ(editor->areaTitle->enabled, 0);
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_SAVE]->enabled, 0);
    EXPECT_EQ(panel->buttons[CAreaSelectPanel::BUTTON_OPEN]->enabled, 1);
    EXPECT_EQ(panel->worldList->enabled, 0);
}

// Without a slot, yes sends the operator to the save dialog: the road that asked (the close, Open,
// New, the program's quit) goes on only after a real save. While the dialog stands it bars the exit
// windows.
struct SaveDialogStandIn {
    // Read by the saveDialogExists hook; clearing it makes the dialog count as gone.
    static inline bool open = false;
    // Counts openSave calls, reset for each road.
    static inline int opened = 0;
};

TEST_F(EditorBench, RoadsThroughTheSaveDialogWaitForARealSave)
{
    // A few frames: whether the road went on.
    auto closing = [&] {
        RunFrames(3);
        return EditorClosing();
    };
    // Advances the clock one frame per step for up to ten steps; RunOnce returning false means the
    // application ended, which counts as the road going on.
    auto quitting = [&] {
        int code = -1;
        for (int n = 0; n < 10; ++n) {
            clock.Advance(kFrameMs);
            if (!app->RunOnce(&code))
                return true;
        }
        return false;
    };
    // Without the dialogs' makers the area only goes.
    auto areaGone = [&] {
        RunFrames(3);
        return g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->area == nullptr;
    };
    struct Road {
        const char* name;
        int32_t title;
        int32_t kind;
        void (*ask)(CAreaEditorWindow* editor);
        std::function<bool()> wentOn;
    };
    const Road roads[] = {
        { "close", 254, Kind::KIND_CLOSE_NEVER_SAVED, [](CAreaEditorWindow* e) { e->OnCloseBox(); }, closing },
        { "open", 250, Kind::KIND_OPEN_UNSAVED, [](CAreaEditorWindow* e) { e->CommandOpen(250, 251); }, areaGone },
        { "new", 244, Kind::KIND_NEW_UNSAVED, [](CAreaEditorWindow* e) { e->CommandNewArea(); }, areaGone },
        // Last: the program ends.
        { "quit", 254, Kind::KIND_QUIT_UNSAVED,
          [](CAreaEditorWindow* e) {
              // Both calls return true, and the second leaves the same box open instead of asking
              // again.
              EXPECT_TRUE(e->AskSaveBeforeQuit());
              const CWindowBase* box = e->messageBoxChild;
              EXPECT_TRUE(e->AskSaveBeforeQuit());
              EXPECT_EQ(e->messageBoxChild, box) << "a quit asked again waits for the standing question";
          },
          quitting },
    };
    // openSave records that a dialog opened, and saveDialogExists reports it until the test clears
    // the flag.
    EditorDialogHooks hooks;
    hooks.openSave = [](CWindowBase*) {
        SaveDialogStandIn::open = true;
        ++SaveDialogStandIn::opened;
    };
    hooks.saveDialogExists = [] { return SaveDialogStandIn::open; };
    SetEditorDialogHooks(hooks);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // A closed editor goes before the next road opens one; Open and New keep theirs.
        for (int n = 0; n < 60 && g_pAreaEditorWindow != nullptr && EditorClosing(); ++n)
            RunFrames(1);
        CAreaEditorWindow* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        // Reset so the later count covers only this road's yes.
        SaveDialogStandIn::opened = 0;
        // A new record has no slot and was never saved, so each question uses text 248 and yes
        // opens the save dialog.
        ASSERT_EQ(editor->NewAreaRecord(), 1);

        // Cancelled: back to running with the area.
        road.ask(editor);
        EXPECT_EQ(Describe(), Expect(road.title, 248, road.kind));
        EXPECT_TRUE(EditorSaveQuestionStands()) << "the question bars the exit windows";
        // Slot 2 answers yes: with no slot, the road opens the save dialog through the hook
        // exactly once.
        Answer(2);
        EXPECT_EQ(SaveDialogStandIn::opened, 1);
        EXPECT_FALSE(road.wentOn()) << "waits while the dialog is open";
        EXPECT_TRUE(EditorSaveQuestionStands()) << "the save dialog bars the exit windows";
        // Clearing the flag without a save must neither let the road go on nor drop the area, and
        // it lifts the bar.
        SaveDialogStandIn::open = false;
        EXPECT_FALSE(road.wentOn()) << "nothing was saved";
        EXPECT_NE(editor->area, nullptr);
        EXPECT_FALSE(EditorSaveQuestionStands()) << "the bar went with the dialog";

        // Saved into slot 1 by the dialog: the road goes on once it is gone.
        road.ask(editor);
        Answer(2);
        // The slot is set and a save done while the dialog flag is still raised, its report
        // answered; the road goes on only once the flag then drops.
        editor->SetSlot(1);
        ASSERT_EQ(editor->SaveToSlot(0), 1);
        Answer(0);
        SaveDialogStandIn::open = false;
        EXPECT_TRUE(road.wentOn());
    }
    // Empty hooks go back in so later tests open the editor's own dialogs.
    SetEditorDialogHooks({});
}

// Buried under the exit confirmation (as a click on it beside the editor raises it), what stands
// of a save road is asked back on top with the keyboard focus: the question, the save dialog its
// yes opened, the report of that dialog's save. With nothing standing nothing moves.
TEST_F(EditorBench, WhatStandsOfASaveRoadComesBackOnTopWithTheFocus)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->NewAreaRecord(), 1);
    // A real exit confirmation is created and given thirty frames to settle before the burying
    // starts.
    CExitConfirmDialog* confirmation = CreateExitConfirmDialog();
    ASSERT_NE(confirmation, nullptr);
    RunFrames(30);
    CWindowManager* manager = g_pWindowManager;
    // On top means last in the manager's window list, the manager's focused window, and focused
    // itself; all three must hold.
    auto onTop = [manager](const CWindowBase* w) {
        return w != nullptr && manager->windows.back() == w && manager->focusedWindow == w && w->focused != 0;
    };
    // Raises the confirmation over everything, checks that it took the top, then requires
    // BringBackSaveQuestion to return true and put the given window back on top; each failing step
    // names itself.
    auto buriedThenBroughtBack = [&](const CWindowBase* modal) -> ::testing::AssertionResult {
        manager->RaiseAndFocus(confirmation);
        if (!onTop(confirmation))
            return ::testing::AssertionFailure() << "not buried";
        if (!services.BringBackSaveQuestion())
            return ::testing::AssertionFailure() << "nothing stands";
        if (!onTop(modal))
            return ::testing::AssertionFailure() << "not back on top with the focus";
        return ::testing::AssertionSuccess();
    };

    // With no question standing the call returns false and the confirmation keeps the top.
    EXPECT_FALSE(services.BringBackSaveQuestion());
    EXPECT_TRUE(onTop(confirmation)) << "brought back with nothing standing";

    editor->CommandOpen(250, 251);
    ASSERT_EQ(Describe(), Expect(250, 248, Kind::KIND_OPEN_UNSAVED));
    EXPECT_TRUE(buriedThenBroughtBack(editor->messageBoxChild)) << "the question";

    Answer(2); // yes: the area was never saved, so the save dialog opens
    // Yes on a never-saved area opens the editor's save dialog, held as its dialog child.
    auto* save = dynamic_cast<CAreaSaveDialog*>(editor->dialogChild);
    ASSERT_NE(save, nullptr);
    // The dialog must be running and done scanning the slots before it takes control presses.
    ASSERT_TRUE(
        FramesUntil([&] { return save->currentPhase == save->runningPhase && !save->IsScanRunning(); }));
    EXPECT_TRUE(buriedThenBroughtBack(save)) << "the save dialog";

    // Row 7 is selected and the first button pressed; the dialog's save opens its report as the
    // dialog's own message box.
    save->slotList->selectedRow = 7;
    save->OnControl(save->slotList);
    save->OnControl(save->firstButton);
    ASSERT_NE(save->messageBoxChild, nullptr) << "no report of the save";
    EXPECT_TRUE(buriedThenBroughtBack(save->messageBoxChild)) << "the report of the dialog's save";
}

TEST_F(EditorBench, SuspendQueryWarnsTheClientsThenLetsTheViewerGo)
{
    ASSERT_NE(OpenEditor(), nullptr);
    CAreaStore* store = GetAreaStore();
    ASSERT_NE(store, nullptr);
    // The viewer's player key 9 is what the last call must name; it goes back to -1 at the end.
    store->clientSlots.Viewer().playerKey = 9;
    // Drained so that only calls following the message are collected.
    journal.Take();
    // Posts the Win32 power broadcast that asks permission to suspend.
    window->PostMessage({ WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0 });
    RunFrames(1);
    // The posts run on the game thread: wait for the last one.
    std::vector<std::string> seen;
    // Keeps only the three call kinds of interest and waits until the latest kept call is a
    // CloseClient, after which their order must be ping, clear, close.
    WaitUntil([&] {
        for (std::string& call : journal.Take())
            if (call == "PingClients()" || call == "ClearTradeSessions()" || call.rfind("CloseClient(", 0) == 0)
                seen.push_back(call);
        return !seen.empty() && seen.back().rfind("CloseClient(", 0) == 0;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "PingClients()", "ClearTradeSessions()", "CloseClient(9)" }));
    store->clientSlots.Viewer().playerKey = -1;
}

TEST_F(EditorBench, ClearCommandsActOnlyInTheirMapMode)
{
    CAreaEditorWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    LoadSlot(editor);
    // The last world with a field and a first dungeon but no second dungeon is used.
    CWorldData* world = nullptr;
    for (CWorldData* w : editor->area->Worlds())
        if (w->Field() != nullptr && w->Dungeon1() != nullptr && w->Dungeon2() == nullptr)
            world = w;
    ASSERT_NE(world, nullptr);
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    panel->SelectWorld(world);
    ASSERT_EQ(panel->mapMode, 0);
    // Objects of types 0 and 7 survive a field clear, so their count is what a clear must leave.
    auto kept = [](const CFieldLayout& f) { return f.CountType0Objects() + f.CountType7Objects(); };
    const int32_t keep = kept(*world->Field());
    // The field holds more than the kept objects, so a clear has something to remove.
    ASSERT_GT(world->Field()->CountObjects(), keep);
    // Counts plain rooms over every floor slot that has a floor.
    auto roomsWithoutMark = [](const CDungeonLayout& d) {
        int32_t n = 0;
        for (int32_t f = 0; f < kDungeonFloorSlots; ++f)
            if (d.Floor(f) != nullptr)
                n += d.Floor(f)->CountPlainRooms();
        return n;
    };
    ASSERT_GT(roomsWithoutMark(*world->Dungeon1()), 0);

    // All floors of the first dungeon: only in map mode 1.
    editor->OnMessageBoxResult(2, CAreaEditorWindow::KIND_CLEAR_FLOORS_FIRST);
    EXPECT_GT(roomsWithoutMark(*world->Dungeon1()), 0);
    // The field clear acts in mode 0 and leaves exactly the type 0 and 7 objects.
    editor->OnMessageBoxResult(2, CAreaEditorWindow::KIND_CLEAR_FIELD);
    EXPECT_EQ(world->Field()->CountObjects(), keep) << "types 0 and 7 stay";
    EXPECT_EQ(kept(*world->Field()), keep);
    panel->SetMapMode(1);
    // In mode 1 the second dungeon's clear acts on nothing here, while the first dungeon's clear
    // then removes every plain room.
    editor->OnMessageBoxResult(2, CAreaEditorWindow::KIND_CLEAR_FLOORS_SECOND);
    EXPECT_GT(roomsWithoutMark(*world->Dungeon1()), 0) << "kind 12 belongs to mode 2";
    editor->OnMessageBoxResult(2, CAreaEditorWindow::KIND_CLEAR_FLOORS_FIRST);
    EXPECT_EQ(roomsWithoutMark(*world->Dungeon1()), 0);
    // The area now counts as changed on close.
    editor->OnCloseBox();
    EXPECT_EQ(Describe(), Expect(254, 256, Kind::KIND_CLOSE_CHANGED));
}

} // namespace

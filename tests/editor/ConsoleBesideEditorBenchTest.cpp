// The console's control window beside the area editor on the bench: the slot the editor has open is
// refused by the slot list until the editor closes; "open area" keeps its state when the editor
// selects a world and comes back when the editor's wait box closes; the object tool and the room's
// map text open over the editor window, where the tool's tooltips show.
#include "ObjectToolBench.h"

#include "app/UiCalls.h"
#include "data/SystemSettings.h"
#include "editor/ViewerSend.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/MenuBar.h"

namespace {

using namespace objtool_bench;

class ConsoleBesideEditor : public EditorBench {
protected:
    void TearDown() override
    {
        GetSystemSettings().SetServerName("");
        EditorBench::TearDown();
    }
    // The control window opened from its main menu icon, with a server name so that item 76 shows.
    CServerControlWindow* OpenControl()
    {
        EXPECT_TRUE(CreateMainMenuIconWindow(MENU_ICON_CONTROL));
        RunFrames(30);
        GetSystemSettings().SetServerName("Host");
        if (g_pServerControlWindow != nullptr)
            g_pServerControlWindow->UpdateMenuStates();
        return g_pServerControlWindow;
    }
    // The slot list opened by item 76, once its worker has read every slot.
    CAreaSlotListWindow* OpenSlotList(CServerControlWindow* control)
    {
        control->OnControl(control->openAreaItem);
        RunFrames(2);
        CAreaSlotListWindow* list = g_pAreaSlotListWindow;
        if (list != nullptr)
            FramesUntil([&] { return !list->IsWorkerRunning(); });
        RunFrames(2);
        return list;
    }
    static std::string NameCell(CAreaSlotListWindow* list, int32_t slot)
    {
        plat::LockGuard guard(list->slotList->lock);
        const char* text = list->slotList->rows[static_cast<size_t>(slot)]->texts[1];
        return text != nullptr ? text : "";
    }
};

TEST_F(ConsoleBesideEditor, TheEditorsSlotIsRefusedUntilTheEditorCloses)
{
    CAreaEditorWindow* editor = OpenLoadedEditor();
    ASSERT_NE(editor, nullptr);
    const std::string name = editor->area->GetName();
    // Saving records the slot's digest, without which the list reads the slot as damaged.
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    CServerControlWindow* control = OpenControl();
    ASSERT_NE(control, nullptr);
    CAreaSlotListWindow* list = OpenSlotList(control);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(NameCell(list, 0), GetText(109));
    EXPECT_EQ(list->slotList->IsRowSelectable(0), 0);

    list->slotList->selectedRow = 0;
    list->OpenSelected();
    auto* box = dynamic_cast<CMessageBox*>(list->messageBoxChild);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->caption, GetText(113));
    EXPECT_EQ(box->Text(), GetText(114));
    EXPECT_EQ(control->areaSlot, -1) << "nothing was started";
    box->OnControl(box->slots[0]);
    RunFrames(30);

    // The editor goes: its slot is read again and can be hosted.
    editor->Close();
    ASSERT_TRUE(FramesUntil([] { return g_pAreaEditorWindow == nullptr; }));
    ASSERT_TRUE(FramesUntil([&] { return !list->IsWorkerRunning() && NameCell(list, 0) != GetText(109); }));
    EXPECT_EQ(NameCell(list, 0), name);
    EXPECT_EQ(list->slotList->IsRowSelectable(0), 1);
}

TEST_F(ConsoleBesideEditor, OpenAreaStaysThroughTheEditorsWorldAndComesBackAfterItsWaitBox)
{
    CAreaEditorWindow* editor = OpenLoadedEditor();
    ASSERT_NE(editor, nullptr);
    CServerControlWindow* control = OpenControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->openAreaItem->enabled, 1);

    // Selecting a world asks the game thread for the command states: with a viewer that takes
    // commands and no area running, the console's flag is 0 and the editor's 1.
    game.viewerAccepts = true;
    journal.Take();
    ShowWorld(editor->area->Worlds().front(), 0);
    ASSERT_TRUE(FramesUntil([&] {
        for (const std::string& call : journal.Take())
            if (call == "SetViewerRequestState(0)")
                return true;
        return false;
    }));
    RunFrames(3);
    EXPECT_EQ(control->openAreaItem->enabled, 1);
    EXPECT_EQ(control->viewerReturnTitle->enabled, 0);
    game.viewerAccepts = false;

    // The viewer sent into the area disables the command while the editor's wait box shows.
    editor->viewerReady = 1;
    ASSERT_EQ(BeginViewerSend(), editor);
    RunFrames(2);
    ASSERT_NE(g_pEditorWaitBox, nullptr);
    EXPECT_EQ(control->openAreaItem->enabled, 0);
    ASSERT_TRUE(PostCloseEditorWaitBox());
    EXPECT_TRUE(FramesUntil([] { return g_pEditorWaitBox == nullptr; }));
    EXPECT_EQ(control->openAreaItem->enabled, 1);
}

class ToolOverEditor : public ObjectToolBench { };

// Centred on the editor window's client area, so the tool's own tooltips show under the mouse; the
// chest dialog opened from it centres on the tool.
TEST_F(ToolOverEditor, TheObjectToolOpensOverTheEditorWithItsTooltips)
{
    SetItemLevelTableLookup(FixtureItemTables);
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->owner, editor);
    EXPECT_FLOAT_EQ(t->x, 64.0f);
    EXPECT_FLOAT_EQ(t->y, 102.0f);

    const CButton* b = t->scrollUpButton;
    MouseTo(::ui::Trunc(t->clientX + b->x) + b->width / 2, ::ui::Trunc(t->clientY + b->y) + b->height / 2);
    RunFrames(5);
    EXPECT_GT(b->tooltipFade, 0.0f) << "the tooltip is drawn";

    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    RightClickRoom(t, 0, 0); // back to picking
    EXPECT_EQ(MenuOf(t, chest), "2+ 3+ 0+ ");
    Choose(t, 2);
    auto* dialog = t->dialogChild;
    ASSERT_NE(dialog, nullptr);
    int32_t cx = 0, cy = 0;
    t->GetClientCentre(&cx, &cy);
    EXPECT_NEAR(dialog->x + dialog->width / 2, static_cast<float>(cx), 1.0f) << "centred on the tool";
    EXPECT_NEAR(dialog->y + dialog->height / 2, static_cast<float>(cy), 1.0f);
    EXPECT_LE(dialog->y + dialog->height, 600.0f) << "on the screen, not pushed against its edge";
    dialog->Close();
    RunFrames(30);
    CloseTool(t);

    // The room's map text centres on the editor as well.
    view->OnContextMenuCommand(5, RoomIndex(room));
    RunFrames(30);
    CWindowBase* text = editor->dialogChild;
    ASSERT_NE(text, nullptr);
    editor->GetClientCentre(&cx, &cy);
    EXPECT_NEAR(text->x + text->width / 2, static_cast<float>(cx), 1.0f);
    EXPECT_NEAR(text->y + text->height / 2, static_cast<float>(cy), 1.0f);
    text->Close();
    RunFrames(30);
}

} // namespace

// The floor-map view sending the scripted viewer into the edited dungeon, in process on the null
// window system: the real editor with slot 0's area, the viewer ready over loopback. The first
// send enters (458), a send without edits jumps, one after an edit moves (471); the viewer's 462
// brings it into the game and readies the editor again; after its 469 or 541 the next send enters
// anew. While the viewer is in the game (a transition waits for it) no click or confirmation edits,
// until its 469 ends the walk.
#include "EditorViewerRoad.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "editor/FloorMapView.h"

namespace operator_e2e {
namespace {

constexpr uint8_t kSendViewerItem = 3;
constexpr uint8_t kClearFloorItem = 6;

class EditorViewerFloorRoad : public EditorViewerRoad {
protected:
    // A world whose first dungeon can be played and has plain rooms on its first floor.
    static bool Wanted(CWorldData& w)
    {
        const CDungeonLayout* d = w.Dungeon1();
        return d != nullptr && d->IsPlayable() && d->Floor(0) != nullptr && d->Floor(0)->CountPlainRooms() > 1;
    }

    // Both dungeons so: the viewer can be sent from one to the other.
    static bool WantedBoth(CWorldData& w)
    {
        const CDungeonLayout* d = w.Dungeon2();
        return Wanted(w) && d != nullptr && d->IsPlayable() && d->Floor(0) != nullptr && d->Floor(0)->CountPlainRooms() > 0;
    }

    CDungeonFloor* Floor() { return view->dungeon->Floor(view->floorIndex); }

    // The room's context-menu command 3 (its index in its floor), as the operator's choice.
    void SendViewer(size_t roomIndex)
    {
        view->OnContextMenuCommand(kSendViewerItem, static_cast<int32_t>(roomIndex));
        Frames(1);
    }
    // The viewer's 462 answered by 463: in the game, the editor's wait box gone and the editor's
    // viewer commands on again.
    void ViewerEntersGame()
    {
        const size_t mark = viewer->Mark();
        ASSERT_TRUE(viewer->SendPreviewEnterGame());
        ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcPreviewInGame, mark));
        ASSERT_TRUE(AwaitWithViewer([&] { return g_pEditorWaitBox == nullptr && editor->viewerReady == 1; }))
            << "wait box " << (g_pEditorWaitBox != nullptr) << ", ready " << editor->viewerReady;
    }
    void ClickCell(int32_t cx, int32_t cy)
    {
        const int32_t mx = static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 3.7f);
        const int32_t my = static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 3.7f);
        Click(static_cast<int32_t>(view->clientX + CFloorMapView::kMapLeft) + mx,
              static_cast<int32_t>(view->clientY + CFloorMapView::kMapTop) + my);
    }

    CFloorMapView* view = nullptr;
};

TEST_F(EditorViewerFloorRoad, SendingTheViewerEntersJumpsAndMovesUntilItsWalkEnds)
{
    OpenEditorWithReadyViewer(Wanted);
    ASSERT_FALSE(HasFatalFailure());
    view = g_pFloorMapView1;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->dungeon, world->Dungeon1());
    view->SelectFloor(0);
    ASSERT_GE(Floor()->Rooms().size(), 2u);
    const uint8_t first = Floor()->Rooms()[0]->number;
    const uint8_t second = Floor()->Rooms()[1]->number;

    // The first send: the wait box 295 and the operator's enter into the room.
    size_t mark = viewer->Mark();
    SendViewer(0);
    ASSERT_NE(g_pEditorWaitBox, nullptr);
    EXPECT_STREQ(g_pEditorWaitBox->captionText, GetText(295));
    EXPECT_EQ(editor->viewerReady, 0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark));
    EXPECT_EQ(viewer->LastEnterKind(), 2) << "a dungeon";
    SlotView slot = ViewerSlot();
    EXPECT_EQ(slot.mode, 2);
    EXPECT_EQ(slot.at.kind, 2);
    EXPECT_EQ(slot.at.sub, 0);
    EXPECT_EQ(slot.at.floor, 0);
    EXPECT_EQ(slot.at.room, first);
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ViewerSlot().state, 3);

    // Again without an edit: a jump within the dungeon moves the viewer to the other room (471)
    // and it goes on walking.
    mark = viewer->Mark();
    SendViewer(1);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcMove, mark));
    EXPECT_FALSE(viewer->Received(peers::kBrowserControlFamily, peers::kBcEnter, mark));
    slot = ViewerSlot();
    EXPECT_EQ(slot.mode, 2) << "still walking the edited area";
    EXPECT_EQ(slot.at.room, second);
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());

    // An edit (the delete tool on the last plain room), then a send: the viewer is moved, which
    // takes it out of the game until its next 462.
    const CDungeonRoom* last = Floor()->Rooms().back();
    ASSERT_EQ(last->mark, 0);
    const size_t rooms = Floor()->Rooms().size();
    g_pAreaSelectPanel->SetFloorTool(2);
    ClickCell(last->x, last->y);
    ASSERT_EQ(Floor()->Rooms().size(), rooms - 1);
    mark = viewer->Mark();
    SendViewer(0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcMove, mark));
    slot = ViewerSlot();
    EXPECT_EQ(slot.state, 2) << "a move takes the viewer back to joining";
    EXPECT_EQ(slot.at.room, first);
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());

    // Its 469 ends the walk (470): the editor is ready again, and its next send enters anew.
    mark = viewer->Mark();
    ASSERT_TRUE(viewer->SendPreviewEnd(1));
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcPreviewEnded, mark));
    slot = ViewerSlot();
    EXPECT_EQ(slot.state, 1);
    EXPECT_EQ(slot.mode, 0);
    ASSERT_TRUE(AwaitWithViewer([&] { return editor->viewerReady == 1; }));
    mark = viewer->Mark();
    SendViewer(0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark));
    EXPECT_FALSE(viewer->Received(peers::kBrowserControlFamily, peers::kBcMove, mark));
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());

    // Its 541 quits the walk without an answer: connected again, and again the next send enters.
    ASSERT_TRUE(viewer->SendPreviewQuit());
    ASSERT_TRUE(AwaitWithViewer([&] { return ViewerSlot().state == 1 && editor->viewerReady == 1; }));
    EXPECT_EQ(ViewerSlot().mode, 0);
    mark = viewer->Mark();
    SendViewer(0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark));
    EXPECT_EQ(viewer->BadBodies(), 0);
}

TEST_F(EditorViewerFloorRoad, WhileTheViewerIsInTheGameNoEditTakesUntilItsWalkEnds)
{
    OpenEditorWithReadyViewer(WantedBoth);
    ASSERT_FALSE(HasFatalFailure());
    view = g_pFloorMapView1;
    view->SelectFloor(0);
    size_t mark = viewer->Mark();
    SendViewer(0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark));
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());

    // Walking the first dungeon, the viewer is moved into the second...
    g_pAreaSelectPanel->SetMapMode(2);
    Frames(2);
    view = g_pFloorMapView2;
    ASSERT_EQ(view->dungeon, world->Dungeon2());
    view->SelectFloor(0);
    mark = viewer->Mark();
    SendViewer(0);
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcMove, mark));
    ViewerEntersGame();
    ASSERT_FALSE(HasFatalFailure());

    // ...and jumped back into the first: another place, so the party's transition runs, and it
    // holds until the viewer answers. The clear asked before the jump is answered after it.
    g_pAreaSelectPanel->SetMapMode(1);
    Frames(2);
    view = g_pFloorMapView1;
    view->SelectFloor(0);
    view->OnContextMenuCommand(kClearFloorItem, 0);
    Frames(1);
    ASSERT_EQ(EditorBox(), BoxOf(297, 298, CAreaEditorWindow::KIND_CLEAR_FLOOR));
    SendViewer(1);
    ASSERT_TRUE(AwaitWithViewer([] { return IsViewerInGame(); })) << "the viewer never counted as in the game";
    const size_t rooms = Floor()->Rooms().size();
    AnswerEditorBox(2);
    EXPECT_EQ(EditorBox(), BoxOf(60, 537, CAreaEditorWindow::KIND_VIEWER_IN_GAME));
    EXPECT_EQ(Floor()->Rooms().size(), rooms) << "the clear went through";
    AnswerEditorBox(0);

    // The delete tool on a plain room does nothing.
    const CDungeonRoom* last = Floor()->Rooms().back();
    ASSERT_EQ(last->mark, 0);
    g_pAreaSelectPanel->SetFloorTool(2);
    ClickCell(last->x, last->y);
    Frames(2);
    EXPECT_EQ(Floor()->Rooms().size(), rooms) << "a click edited the floor";

    // Its 469 ends the walk: the same click (the wait box still up) deletes the room.
    mark = viewer->Mark();
    ASSERT_TRUE(viewer->SendPreviewEnd(1));
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcPreviewEnded, mark));
    ASSERT_TRUE(AwaitWithViewer([] { return !IsViewerInGame(); }));
    ClickCell(last->x, last->y);
    EXPECT_EQ(Floor()->Rooms().size(), rooms - 1);
}

} // namespace
} // namespace operator_e2e

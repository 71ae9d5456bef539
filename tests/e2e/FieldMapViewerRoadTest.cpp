// The field-map view sending the scripted viewer into the edited field, on the in-process road: the
// field's menu brings it in (458); once it stands in the field, after an edit, the same item moves
// it (471).
#include "EditorViewerRoad.h"

#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "client/BrowserCodec.h"
#include "editor/FieldMapView.h"
#include "ui/menus/ContextMenu.h"

namespace operator_e2e {
namespace {

class FieldMapViewerRoad : public EditorViewerRoad {
protected:
    // The field's menu on a cell no object covers, item 2 chosen.
    void SendFromTheMenu()
    {
        CFieldMapView* view = g_pFieldMapView;
        ASSERT_NE(view, nullptr);
        int32_t cell = -1;
        for (int32_t i = 0; i < 1600 && cell < 0; ++i)
            if (world->Field()->GetObjectAt(i / 40, i % 40) == nullptr)
                cell = i;
        ASSERT_GE(cell, 0);
        const float s = view->viewWidth / view->clientWidth;
        const float mx = view->clientWidth / 2 - ((cell / 40 + 0.5f) * 1200.0f - view->CentreX()) / s;
        const float my = view->clientHeight / 2 + ((cell % 40 + 0.5f) * 1200.0f - view->CentreZ()) / s;
        editor->SetActivePanel(view);
        view->OnRButtonDown(view->clientX + mx, view->clientY + my);
        ASSERT_NE(g_pFieldMapContextMenu, nullptr);
        bool offered = false;
        for (const ContextMenuItem& item : g_pFieldMapContextMenu->items)
            offered = offered || (item.id == 2 && item.enabled != 0);
        ASSERT_TRUE(offered) << "the menu has no send item";
        g_pFieldMapContextMenu->Close();
        Frames(2);
        view->OnContextMenuCommand(2, 0);
    }
};

TEST_F(FieldMapViewerRoad, TheFieldMenuSendsTheViewerInThenMovesIt)
{
    OpenEditorWithReadyViewer([](CWorldData& w) { return w.Field() != nullptr && w.Field()->IsPlayable(); }, 0);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NE(g_pFieldMapView, nullptr);
    ASSERT_EQ(g_pFieldMapView->fieldLayout, world->Field());

    size_t mark = viewer->ReceivedCodes().size();
    SendFromTheMenu();
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark)) << "no enter";
    EXPECT_EQ(ViewerSlot().at.kind, 1) << "the field";
    EXPECT_EQ(editor->viewerReady, 0);

    // The viewer walks into the field; once it stands there the editor may send it again.
    mark = viewer->ReceivedCodes().size();
    ASSERT_TRUE(viewer->SendPreviewEnterGame());
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcPreviewInGame, mark));
    ASSERT_TRUE(AwaitWithViewer([&] { return editor->viewerReady == 1 && !IsViewerInGame(); }))
        << "the editor never saw the viewer ready again";

    // An edit, then the viewer is moved rather than brought in again.
    g_pAreaSelectPanel->SetEditTool(2);
    for (int32_t i = 0; i < 1600; ++i)
        if (const CFieldObject* o = world->Field()->AnchorAt(i / 40, i % 40); o != nullptr && o->type != 0 && o->type != 7) {
            g_pFieldMapView->DeleteObjectAt(o->x, o->z);
            break;
        }
    g_pAreaSelectPanel->SetEditTool(0);
    mark = viewer->ReceivedCodes().size();
    SendFromTheMenu();
    ASSERT_TRUE(AwaitViewer(peers::kBrowserControlFamily, peers::kBcMove, mark)) << "no move";
    EXPECT_EQ(ViewerSlot().at.kind, 1);
    EXPECT_FALSE(viewer->Received(peers::kBrowserControlFamily, peers::kBcEnter, mark));
}

} // namespace
} // namespace operator_e2e

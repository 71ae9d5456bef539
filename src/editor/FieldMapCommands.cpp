// The field-map view's context menu and its commands: the spawn point's enemies, deleting an
// object, the field's text, clearing the field and sending the viewer client into the field.
#include "editor/FieldMapView.h"

#include "app/GameCalls.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/EditorLinks.h"
#include "editor/ObjectDialogs.h"
#include "editor/ViewerSend.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/WindowManager.h"

namespace {

enum MenuItem : uint8_t {
    ITEM_DELETE = 0,
    ITEM_ENEMIES = 1,
    ITEM_SEND_VIEWER = 2,
    ITEM_MAP_TEXT = 4,
    ITEM_CLEAR = 5,
};

// Object items carry the object's anchor cell; the command finds it there again, so an object
// that went in between is never touched.
int32_t ValueOf(const CFieldObject& object)
{
    return object.x * CFieldMapView::kCells + object.z;
}

CFieldObject* ObjectByValue(const CFieldLayout& field, int32_t value)
{
    if (value < 0 || value >= CFieldMapView::kCells * CFieldMapView::kCells)
        return nullptr;
    return field.AnchorAt(value / CFieldMapView::kCells, value % CFieldMapView::kCells);
}

} // namespace

void CFieldMapView::OpenContextMenu(float sx, float sy, CFieldObject* object)
{
    if (IsEditLocked() || fieldLayout == nullptr)
        return;
    // The main structure and the lake have nothing to offer.
    if (object != nullptr && (object->type == 0 || object->type == 7))
        return;
    CFieldMapContextMenu* menu = CreateFieldMapContextMenu(g_pAreaEditorWindow, this, sx, sy);
    if (menu == nullptr)
        return;
    if (object != nullptr) {
        const int32_t value = ValueOf(*object);
        if (object->type == 8)
            menu->AddItem(ITEM_ENEMIES, GetText(305), value, 1);
        menu->AddItem(ITEM_DELETE, GetText(306), value, 1);
    } else {
        menu->AddItem(ITEM_MAP_TEXT, GetText(303), 0, 1);
        menu->AddItem(ITEM_CLEAR, GetText(304), 0, HasRemovableObjects() ? 1 : 0);
        const CAreaEditorWindow* editor = g_pAreaEditorWindow;
        if (editor != nullptr && editor->viewerReady == 1 && !IsViewerInGame() && g_pAreaSlotListWindow == nullptr)
            menu->AddItem(ITEM_SEND_VIEWER, GetText(293), 0, 1);
    }
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(menu, 1);
    else
        menu->Open();
}

void CFieldMapView::OnContextMenuCommand(uint8_t item, int32_t value)
{
    // The lock is read again: a command chosen before the viewer entered the game arrives after.
    FollowSelection();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (fieldLayout == nullptr || editor == nullptr || IsEditLocked())
        return;
    switch (item) {
    case ITEM_DELETE: {
        CFieldObject* object = ObjectByValue(*fieldLayout, value);
        if (object == nullptr || object->type == 0 || object->type == 7)
            return;
        fieldLayout->DeleteObject(object);
        AfterObjectsChanged(true);
        return;
    }
    case ITEM_ENEMIES: {
        CFieldObject* object = ObjectByValue(*fieldLayout, value);
        if (object == nullptr || object->type != 8)
            return;
        OpenEnemyPickDialogForSpawnPoint(editor, static_cast<CFieldSpawnPoint*>(object), fieldLayout->World(), 0);
        return;
    }
    case ITEM_SEND_VIEWER:
        SendViewer();
        return;
    case ITEM_MAP_TEXT:
        // The dialog stores the text (and sets the edit mark) only on its OK.
        OpenMapTextDialogForField(editor, fieldLayout);
        return;
    case ITEM_CLEAR: {
        CMessageBox* box = ShowMessageBox(editor, GetText(307), GetText(308), CAreaEditorWindow::KIND_CLEAR_FIELD,
                                          MESSAGE_BOX_YES_NO);
        if (box != nullptr)
            box->FocusButton(3);
        return;
    }
    default:
        return;
    }
}

void CFieldMapView::SendViewer()
{
    CAreaEditorWindow* editor = BeginViewerSend();
    if (editor == nullptr)
        return;
    // Kind 1 is a field; area 19 is the area's own field.
    const ViewerTarget target { { 1, -1, 19, -1, -1, -1 } };
    if ((editor->viewerSentFlags & 1) != 0)
        PostViewerMove(target);
    else
        PostViewerEnter(target);
    editor->viewerSentFlags |= 1;
}

// Which of the five statue kinds a statue object is. Only OK changes the object.
#include "editor/ObjectDialogs.h"

#include "area/RoomObject.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/EditorLinks.h"
#include "editor/FloorMapView.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListBox.h"
#include "ui/window/BoundedFormat.h"

namespace {

// Row i of the list stands for variant i, so this order is the order of the variants.
constexpr int32_t kStatueKindTexts[] = { 321, 322, 323, 324, 325 };

// All buttons share y 130 and a 70 by 20 size; only x and caption differ.
CButton* MakeButton(CWindowBase* w, float x, int32_t text)
{
    CButton* button = CreateButton(w, x, 130, 70, 20);
    button->caption = GetText(text);
    return button;
}

} // namespace

CStatueDialog::CStatueDialog(CWindowBase* ownerWindow, CRoomObject* statue) : object(statue)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    CreateLabel(this, 5, 7, GetText(320), 0xFFFFFFFF, 1);
    list = CreateListBox(this, 8, 30, 180, 5);
    for (int32_t text : kStatueKindTexts)
        list->AddItem(GetText(text), 0, 0xFF000000);
    okButton = MakeButton(this, 20, 326);
    cancelButton = MakeButton(this, 110, 105);
}

// OK closes the dialog even when nothing changes, but marks the area edited only when the variant
// actually changes. Under the edit lock the dialog stays open.
void CStatueDialog::OnControl(CControl* control)
{
    if (control == okButton) {
        // Without a chosen row the variant stays; while the edit lock holds OK does nothing.
        if (CFloorMapView::IsEditLocked())
            return;
        if (object != nullptr && list->HasSelection() && object->variant != list->selectedRow) {
            object->variant = list->selectedRow;
            if (g_pAreaEditorWindow != nullptr)
                g_pAreaEditorWindow->MarkEdited();
        }
        Close();
    } else if (control == cancelButton) {
        Close();
    }
}

void CStatueDialog::Open()
{
    // The caption names the object's type, or type -1 without an object.
    caption = ui::FormatText(GetText(327), GetObjectTypeName(object != nullptr ? object->type : -1));
    OpenCentredDialog(this, DialogRunningPhase, 200, 190, caption.c_str());
    // A stored variant beyond the rows selects nothing.
    const int32_t variant = object != nullptr ? object->variant : -1;
    // Set after the dialog opens: variant 3 selects the fourth row.
    list->selectedRow = variant >= 0 && variant < list->RowCount() ? variant : -1;
    FocusFirstControl();
}

void CStatueDialog::Draw()
{
    DrawStandard();
}

// Creates the dialog as a child of owner and hands it to OpenEditorDialog.
void OpenStatueDialog(CWindowBase* owner, CRoomObject* object)
{
    OpenEditorDialog(MakeDialogChild<CStatueDialog>(owner, object));
}

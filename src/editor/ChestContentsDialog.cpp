// The contents of a chest or a trap chest: a row of the world's item table for the room's floor.
// Only OK changes the object; without item tables installed the list is empty.
#include "editor/ObjectDialogs.h"

#include "area/ItemLevelTables.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/EditorLinks.h"
#include "editor/FloorMapView.h"
#include "game/records/GameRecords.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListView.h"
#include "ui/window/BoundedFormat.h"

#include <algorithm>

namespace {

CButton* MakeButton(CWindowBase* w, float x, float y, int32_t text)
{
    CButton* button = CreateButton(w, x, y, 100, 20);
    button->caption = GetText(text);
    return button;
}

// A usable item's name (categories 10-14), else an equipment piece's; empty for neither.
const char* ItemName(uint32_t item)
{
    if (const UsableItemRecord* usable = GetUsableItemRecord(item); usable != nullptr && usable->name != nullptr)
        return usable->name;
    if (const EquipmentRecord* piece = GetEquipmentRecordById(item); piece != nullptr && piece->name != nullptr)
        return piece->name;
    return "";
}

// The rows of an item table kind for the floor: none without a table, never past its end.
int32_t TableRows(const CWorldData* world, int32_t kind, int32_t floorArgument, const uint32_t** table)
{
    *table = nullptr;
    if (world == nullptr)
        return 0;
    const int32_t n = world->GetItemTable(table, kind, floorArgument);
    return *table != nullptr ? std::clamp(n, 0, kItemLevelEntries) : 0;
}

} // namespace

CChestContentsDialog::CChestContentsDialog(CWindowBase* ownerWindow, CRoomObject* chest, CWorldData* worldData,
                                           int32_t floorArg, bool trap)
    : object(chest), world(worldData), floorArgument(floorArg), trapChest(trap)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    for (int32_t i = 0; i < kItemLevelEntries; ++i)
        ui::FormatBounded(rowNumbers[i], sizeof rowNumbers[i], "%d", trap ? i : i + 1);
    if (trap) {
        CreateLabel(this, 20, 5, GetText(426), 0xFFFFFFFF, 1);
        CreateLabel(this, 20, 21, GetText(427), 0xFFFFFFFF, 1);
        list = CreateListView(this, 10, 41, 20);
        list->AddColumn(30, GetText(98));
        list->AddColumn(210, GetText(428));
        okButton = MakeButton(this, 35, 390, 366);
        cancelButton = MakeButton(this, 155, 390, 105);
    } else {
        list = CreateListView(this, 10, 10, 20);
        list->AddColumn(30, GetText(363));
        list->AddColumn(210, GetText(364));
        list->AddColumn(210, GetText(365));
        okButton = MakeButton(this, 95, 365, 366);
        cancelButton = MakeButton(this, 295, 365, 105);
    }
}

void CChestContentsDialog::FillList()
{
    list->ClearRows();
    const uint32_t* b = nullptr;
    const int32_t m = TableRows(world, 1, floorArgument, &b);
    const uint32_t* a = b;
    const int32_t n = trapChest ? m : TableRows(world, 0, floorArgument, &a);
    for (int32_t i = 0; i < n; ++i)
        list->AddRow(rowNumbers[i], static_cast<uint32_t>(i));
    if (!trapChest)
        for (int32_t i = 0; i < n; ++i)
            list->SetCellText(i, 1, ItemName(a[i]));
    const int32_t column = trapChest ? 1 : 2;
    for (int32_t i = 0; i < std::min(m, n); ++i)
        list->SetCellText(i, column, ItemName(b[i]));
    // A stored variant beyond the rows selects nothing.
    const int32_t variant = object != nullptr ? object->variant : -1;
    list->selectedRow = variant >= 0 && variant < list->RowCount() ? variant : -1;
}

void CChestContentsDialog::StoreSelection()
{
    // OK without a chosen row keeps the variant.
    if (object == nullptr || list->selectedRow < 0 || list->selectedRow >= list->RowCount()
        || object->variant == list->selectedRow)
        return;
    object->variant = list->selectedRow;
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

void CChestContentsDialog::OnControl(CControl* control)
{
    if (control == okButton) {
        // The viewer may have entered the game while the dialog was open: OK then does nothing.
        if (CFloorMapView::IsEditLocked())
            return;
        StoreSelection();
        Close();
    } else if (control == cancelButton) {
        Close();
    }
}

void CChestContentsDialog::Open()
{
    caption = ui::FormatText(GetText(trapChest ? 429 : 367), GetObjectTypeName(object != nullptr ? object->type : -1));
    if (trapChest)
        OpenCentredDialog(this, DialogRunningPhase, 290, 440, caption.c_str());
    else
        OpenCentredDialog(this, DialogRunningPhase, 490, 420, caption.c_str());
    FillList();
    FocusFirstControl();
}

void CChestContentsDialog::Draw()
{
    DrawStandard();
}

void OpenChestContentsDialog(CWindowBase* owner, CRoomObject* object, CWorldData* world, int32_t floorArgument)
{
    OpenEditorDialog(MakeDialogChild<CChestContentsDialog>(owner, object, world, floorArgument, false));
}

void OpenTrapChestContentsDialog(CWindowBase* owner, CRoomObject* object, CWorldData* world, int32_t floorArgument)
{
    OpenEditorDialog(MakeDialogChild<CTrapChestContentsDialog>(owner, object, world, floorArgument));
}

// The enemies a portal or a field spawn point brings: up to four picks among the world's three
// enemies, within a total weight of 4.0. Changes go to the target at once; the dialog cannot be
// closed while the target has no choice.
#include "editor/ObjectDialogs.h"

#include "area/FieldObject.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/FloorMapView.h"
#include "game/records/GameRecords.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListView.h"
#include "ui/window/BoundedFormat.h"

namespace {

// Text colour for the dialog's two heading labels.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Builds a three-column list of name, level and group size. Each row carries the enemy's slot
// index (0 to 2) as its value, not the enemy id.
CListView* MakeEnemyList(CWindowBase* w, float x, float y, int32_t rows)
{
    CListView* list = CreateListView(w, x, y, rows);
    list->AddColumn(140, GetText(176));
    list->AddColumn(50, GetText(377));
    list->AddColumn(50, GetText(378));
    return list;
}

CButton* MakeButton(CWindowBase* w, float x, float y, float width, int32_t text)
{
    CButton* button = CreateButton(w, x, y, width, 20);
    button->caption = GetText(text);
    return button;
}

// A selection of -1, or one left past the end after the rows were rebuilt, counts as no row.
bool HasRow(const CListView* list)
{
    return list->selectedRow >= 0 && list->selectedRow < list->RowCount();
}

} // namespace

// The two Open helpers at the end pass exactly one target and a null for the other. The world list
// is three rows tall for the world's three enemy slots, and the choice list four.
CEnemyPickDialog::CEnemyPickDialog(CWindowBase* ownerWindow, CRoomObject* portalObject, CFieldSpawnPoint* point,
                                   CWorldData* worldData, int32_t floorArg)
    : world(worldData), floorArgument(floorArg), portal(portalObject), spawnPoint(point)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    CreateLabel(this, 10, 10, GetText(376), kWhite, 1);
    worldList = MakeEnemyList(this, 10, 30, 3);
    addButton = MakeButton(this, 262, 60, 20, 379);
    CreateLabel(this, 290, 10, GetText(380), kWhite, 1);
    choiceList = MakeEnemyList(this, 290, 30, 4);
    removeButton = MakeButton(this, 380, 125, 70, 306);
    closeButton = MakeButton(this, 225, 150, 100, 105);
}

// The portal wins if both targets are set. With neither, a static empty list lets callers loop
// without a null check.
const std::vector<int32_t>& CEnemyPickDialog::Choices() const
{
    static const std::vector<int32_t> kNone;
    if (portal != nullptr)
        return portal->enemyChoices;
    return spawnPoint != nullptr ? spawnPoint->choices : kNone;
}

// Same order as Choices. A null result means there is no target, and AddChoice and RemoveChoice
// then do nothing.
std::vector<int32_t>* CEnemyPickDialog::MutableChoices()
{
    if (portal != nullptr)
        return &portal->enemyChoices;
    return spawnPoint != nullptr ? &spawnPoint->choices : nullptr;
}

// Slots outside 0 to 2, and slots with no record, both fall through to EnemyGroupWeight(0).
float CEnemyPickDialog::WeightOf(int32_t index) const
{
    // An id without a record weighs as the area code weighs an unknown class: it comes alone.
    const EnemyRecord* record = index >= 0 && index < 3 ? records[index] : nullptr;
    return EnemyGroupWeight(record != nullptr ? static_cast<int32_t>(record->groupSize) : 0);
}

void CEnemyPickDialog::AddEnemyRow(CListView* list, int32_t index)
{
    // A row is added even for an empty slot, with an empty name and no other cells. This keeps the
    // world list's row numbers equal to slot indices 0 to 2, which AddChoice and UpdateButtons
    // rely on when they pass selectedRow as the index.
    const EnemyRecord* record = index >= 0 && index < 3 ? records[index] : nullptr;
    list->AddRow(record != nullptr && record->displayName != nullptr ? record->displayName : "",
                 static_cast<uint32_t>(index));
    if (record == nullptr)
        return;
    const int32_t row = list->RowCount() - 1;
    // The list keeps the pointer: the text lives in the dialog.
    list->SetCellText(row, 1, levelTexts[index]);
    // Group sizes 4 and 3 each have their own text; every other size shares the third text.
    const int32_t sizeText = record->groupSize == 4 ? 382 : record->groupSize == 3 ? 383 : 384;
    list->SetCellText(row, 2, GetText(sizeText));
}

// Records and level strings must be cached before the lists are filled, because AddEnemyRow reads
// both and the list keeps pointers into levelTexts. Both lists are then rebuilt and the buttons
// judged again.
void CEnemyPickDialog::SetWorldEnemies(const int32_t ids[3])
{
    for (int32_t i = 0; i < 3; ++i) {
        enemyIds[i] = ids[i];
        records[i] = GetEnemyRecord(ids[i]);
        levelTexts[i][0] = '\0';
        if (records[i] != nullptr)
            ui::FormatBounded(levelTexts[i], sizeof levelTexts[i], "%d", static_cast<int32_t>(records[i]->level));
    }
    FillWorldEnemies();
    FillChoices();
    UpdateButtons();
}

void CEnemyPickDialog::FillWorldEnemies()
{
    worldList->ClearRows();
    for (int32_t i = 0; i < 3; ++i)
        AddEnemyRow(worldList, i);
}

void CEnemyPickDialog::FillChoices()
{
    choiceList->ClearRows();
    for (int32_t choice : Choices())
        AddEnemyRow(choiceList, choice);
}

void CEnemyPickDialog::UpdateButtons()
{
    removeButton->enabled = HasRow(choiceList) ? 1 : 0;
    // Adding needs a selected world row, fewer than kMaxEnemyChoices picks, and a total no greater
    // than kEnemyGroupWeightLimit. The total is the candidate's weight plus the weight of every
    // current pick.
    bool canAdd = HasRow(worldList) && Choices().size() < static_cast<size_t>(kMaxEnemyChoices);
    if (canAdd) {
        float sum = WeightOf(worldList->selectedRow);
        for (int32_t choice : Choices())
            sum += WeightOf(choice);
        canAdd = sum <= kEnemyGroupWeightLimit;
    }
    addButton->enabled = canAdd ? 1 : 0;
    DropDisabledFocus();
}

void CEnemyPickDialog::AddChoice()
{
    std::vector<int32_t>* choices = MutableChoices();
    // The button's state was judged before the edit lock could have changed, and a key may press it.
    UpdateButtons();
    if (choices == nullptr || addButton->enabled == 0 || CFloorMapView::IsEditLocked())
        return;
    // The selected world row is the slot index itself, because FillWorldEnemies adds one row per
    // slot.
    const int32_t index = worldList->selectedRow;
    // The target's own AddEnemyChoice has the final say; when it refuses, nothing is marked or
    // redrawn.
    const bool added = portal != nullptr ? portal->AddEnemyChoice(index) : spawnPoint->AddEnemyChoice(index);
    if (!added)
        return;
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
    FillChoices();
}

void CEnemyPickDialog::RemoveChoice()
{
    std::vector<int32_t>* choices = MutableChoices();
    const int32_t row = choiceList->selectedRow;
    // FillChoices adds one row per choice in order, so the row number indexes the vector directly.
    // The size check still guards against a list that has fallen out of step with it.
    if (choices == nullptr || !HasRow(choiceList) || static_cast<size_t>(row) >= choices->size()
        || CFloorMapView::IsEditLocked())
        return;
    choices->erase(choices->begin() + row);
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
    FillChoices();
}

void CEnemyPickDialog::TryClose()
{
    // The dialog closes only with at least one pick. Otherwise a message box opens and the dialog
    // stays.
    if (!Choices().empty()) {
        Close();
        return;
    }
    ShowMessageBox(this, GetText(385), GetText(386), 0, MESSAGE_BOX_OK);
}

void CEnemyPickDialog::OnCloseBox()
{
    // The close box takes the same path as the close button, so it cannot close an empty choice
    // list either.
    TryClose();
}

void CEnemyPickDialog::OnControl(CControl* control)
{
    // Returns before UpdateButtons because the dialog may have just closed.
    if (control == closeButton) {
        TryClose();
        return;
    }
    if (control == addButton)
        AddChoice();
    else if (control == removeButton)
        RemoveChoice();
    // Runs after every other control too, including plain selection changes, so the add and remove
    // states follow the lists.
    UpdateButtons();
}

void CEnemyPickDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 550, 210, GetText(381));
    // With no world the ids stay at -1.
    int32_t ids[3] = {-1, -1, -1};
    if (world != nullptr)
        world->GetEnemyIds(ids, floorArgument, 0);
    // Fills both lists and sets the button states before focus is placed.
    SetWorldEnemies(ids);
    FocusFirstControl();
}

void CEnemyPickDialog::Draw()
{
    DrawStandard();
}

void OpenEnemyPickDialogForPortal(CWindowBase* owner, CRoomObject* portal, CWorldData* world, int32_t floorArgument)
{
    // The typed null picks the spawn-point argument's type, so the constructor receives exactly
    // one target.
    OpenEditorDialog(MakeDialogChild<CEnemyPickDialog>(owner, portal, static_cast<CFieldSpawnPoint*>(nullptr), world,
                                                       floorArgument));
}

void OpenEnemyPickDialogForSpawnPoint(CWindowBase* owner, CFieldSpawnPoint* spawnPoint, CWorldData* world,
                                      int32_t floorArgument)
{
    // As above, with the portal left null.
    OpenEditorDialog(MakeDialogChild<CEnemyPickDialog>(owner, static_cast<CRoomObject*>(nullptr), spawnPoint, world,
                                                       floorArgument));
}

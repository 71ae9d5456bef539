/*
 * Shows the edited area's name, tag icon, average level and home town in a small panel, and
 * provides the dialog that sets the area's editor byte to one of five levels. Both read the area
 * through the area editor window, so without an editor or an edited area the panel shows its
 * empty, disabled look and the dialog writes nothing. The panel registers itself in
 * g_pAreaPropertiesPanel, so other code can call RefreshAreaPropertiesPanel after changing the
 * area. Open builds the controls and ends with Refresh; Refresh does nothing until Open has run.
 */
#include "editor/AreaPropertiesPanel.h"

#include "app/services/GameServices.h"
#include "area/AreaData.h"
#include "area/AreaTownNames.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Label.h"

#include <cstdio>

CAreaPropertiesPanel* g_pAreaPropertiesPanel = nullptr;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The tag icon (352, 320)-(365, 335) of the interface atlas.
constexpr float kTagUv[4] = { 0.6875f, 0.625f, 0.712890625f, 0.654296875f };

// Null when there is no editor window or the editor has no area; every caller checks for that.
CAreaData* EditedArea()
{
    return g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
}

} // namespace

CAreaPropertiesPanel::CAreaPropertiesPanel()
{
    // The last constructed panel is the one that RefreshAreaPropertiesPanel reaches.
    g_pAreaPropertiesPanel = this;
    userValue = 2;
}

CAreaPropertiesPanel::~CAreaPropertiesPanel()
{
    // Only clears the global when it still points here, so a newer panel's registration survives
    // the destruction of an older one.
    if (g_pAreaPropertiesPanel == this)
        g_pAreaPropertiesPanel = nullptr;
}

void CAreaPropertiesPanel::Open()
{
    // The phases are set before CWindowBase::Open runs.
    openingPhase = PanelFadeIn;
    runningPhase = PanelRunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    CreateLabel(this, 5, 10, GetText(265), kWhite, 1);
    CreateLabel(this, 80, 10, nameText, kWhite, 1);
    // The rename button stays disabled until Refresh finds an edited area.
    renameButton = CreateButton(this, 304, 10, 20, 20);
    renameButton->caption = " ";
    renameButton->enabled = 0;
    tagIcon = CreateImageRect(this, 65, 10, 10, 12);
    tagIcon->SetUV(kTagUv[0], kTagUv[1], kTagUv[2], kTagUv[3]);
    tagIcon->hidden = 1;
    CreateLabel(this, 5, 30, GetText(266), kWhite, 1);
    CreateLabel(this, 80, 30, levelText, kWhite, 1);
    CreateLabel(this, 5, 50, GetText(267), kWhite, 1);
    // All town names are listed up front; the list stays disabled until there is an area whose
    // town it can show.
    townList = CreateComboBox(this, 80, 48, 240, 20);
    townList->enabled = 0;
    for (const char* town : kAreaTownNames)
        townList->AddItem(town, 0);
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(340, 100);
    alpha = 0.0f;
    backgroundAlpha = 0.2f;
    alphaByte = 0;
    // 51 is 0.2 × 255, the byte form of backgroundAlpha above.
    backgroundAlphaByte = 51;
    caption = GetText(264);
    // Placement needs the owner that CreateAreaPropertiesPanel set before Open.
    if (owner != nullptr)
        PlaceInParent(owner, 0, 0);
    FocusFirstControl();
    Refresh();
}

void CAreaPropertiesPanel::Refresh()
{
    // Returns early when the controls do not exist yet, that is, before Open.
    if (townList == nullptr)
        return;
    const CAreaData* area = EditedArea();
    if (area == nullptr) {
        nameText[0] = levelText[0] = '\0';
        tagIcon->hidden = 1;
        townList->selectedIndex = 0;
        townList->enabled = 0;
        renameButton->enabled = 0;
        return;
    }
    std::snprintf(nameText, sizeof nameText, "%s", area->GetName().c_str());
    // Bit 0 of the area flags decides whether the tag icon is shown.
    tagIcon->hidden = (area->flags & 1) != 0 ? 0 : 1;
    // Text 272 is the format for the average level.
    std::snprintf(levelText, sizeof levelText, GetText(272), area->GetAverageLevel());
    townList->enabled = 1;
    // A home town past the end of the town list shows the first entry rather than indexing out of
    // range.
    townList->selectedIndex = area->homeTown < static_cast<uint32_t>(kAreaTownCount) ? static_cast<int32_t>(area->homeTown) : 0;
    renameButton->enabled = 1;
}

void CAreaPropertiesPanel::ApplyViewerState()
{
    // Only ever disables the button. Refresh turns it back on, so this has to run after any
    // Refresh that it should override.
    if (renameButton != nullptr && g_pGameServices != nullptr && g_pGameServices->GetViewerSlotState() == 2)
        renameButton->enabled = 0;
}

void CAreaPropertiesPanel::OnControl(CControl* control)
{
    if (control == townList) {
        // The selected index is truncated to a byte by SetOptionByte's argument.
        if (CAreaData* area = EditedArea())
            area->SetOptionByte(static_cast<uint8_t>(townList->selectedIndex));
    } else if (control == renameButton) {
        // Off until the rename dialog refreshes the panel as it closes.
        renameButton->enabled = 0;
        OpenRenameAreaDialog(owner);
    }
}

CAreaPropertiesPanel* CreateAreaPropertiesPanel(CWindowBase* owner)
{
    // The owner is set before Open, which uses it for placement.
    auto* panel = new CAreaPropertiesPanel();
    panel->owner = owner;
    return panel;
}

void RefreshAreaPropertiesPanel()
{
    if (g_pAreaPropertiesPanel != nullptr)
        g_pAreaPropertiesPanel->Refresh();
}

// The settings dialog.

CAreaSettingsDialog::CAreaSettingsDialog(CWindowBase* ownerWindow)
{
    // The close box is shown and active but starts unarmed.
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    const struct {
        float y;
        int32_t text;
    } lines[] = { { 10, 564 }, { 26, 565 }, { 42, 566 }, { 58, 567 }, { 74, 568 }, { 106, 569 }, { 122, 570 } };
    for (const auto& line : lines)
        CreateLabel(this, 10, line.y, GetText(line.text), kWhite, 1);
    CreateLabel(this, 10, 160, GetText(571), kWhite, 0);
    levelList = CreateComboBox(this, 160, 158, 160, 20);
    levelList->visibleRows = 5;
    for (uint32_t i = 0; i < 5; ++i)
        levelList->AddItem(GetText(572 + static_cast<int32_t>(i)), i);
    okButton = CreateButton(this, 100, 200, 100, 20);
    okButton->caption = GetText(533);
    cancelButton = CreateButton(this, 300, 200, 100, 20);
    cancelButton->caption = GetText(90);
}

void CAreaSettingsDialog::OnControl(CControl* control)
{
    if (control == okButton) {
        if (CAreaData* area = EditedArea())
            area->editorByte = static_cast<uint8_t>(levelList->selectedIndex);
        Close();
    } else if (control == cancelButton) {
        Close();
    }
    // Runs after either button, because the focus may sit on a control that is now closed or
    // disabled.
    DropDisabledFocus();
}

void CAreaSettingsDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 500, 260, GetText(563));
    if (const CAreaData* area = EditedArea())
        levelList->selectedIndex = area->editorByte < 5 ? area->editorByte : 0;
    FocusFirstControl();
}

void CAreaSettingsDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

void OpenAreaSettingsDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CAreaSettingsDialog>(owner));
}

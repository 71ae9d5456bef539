// The word editor's controls: the tabs and lists, the edit side and the preview side, at their
// places in the client area.
#include "editor/AreaWordEditor.h"

#include "area/AreaDefinition.h"
#include "area/AreaKindNames.h"
#include "data/TextTable.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TabControl.h"

#include <iterator>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPreviewColour = 0xFF5588FF;
constexpr int32_t kUnset = 432;

} // namespace

CAreaWordEditor::CAreaWordEditor(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    tabControl = CreateTabControl(this, 5, 5, 504, 317);
    const int32_t tabTexts[4] = { 452, 453, 454, 455 };
    for (int32_t i = 0; i < 4; ++i) {
        // The three list tabs are 80 wide and the fourth, the preview, is 120.
        tabs[i] = CreateTabButton(this, i < 3 ? 80 : 120, 20, GetText(tabTexts[i]));
        tabControl->AddTab(tabs[i]);
    }
    tabControl->LayoutTabs();
    tabControl->SelectTab(0);
    // All three lists share one rectangle, and SelectKind decides which one is visible.
    for (auto& list : lists)
        list = CreateListBox(this, 10, 50, 180, 15);
    BuildEditSide();
    BuildPreviewSide();
}

void CAreaWordEditor::BuildEditSide()
{
    auto button = [this](float x, float y, float w, int32_t text) {
        CButton* b = CreateButton(this, x, y, w, 20);
        b->caption = GetText(text);
        return b;
    };
    addButton = button(210, 291, 70, 444);
    changeButton = button(310, 291, 70, 458);
    changeButton->enabled = 0;
    deleteButton = button(410, 291, 70, 306);
    closeButton = button(207, 330, 100, 105);
    orderButton = button(60, 298, 70, 457);
    priorityBox = CreateNumberEditBox(this, 330, 77, 3, 0, 20);

    const float comboY[6] = { 107, 137, 167, 197, 227, 257 };
    const int32_t comboWidth[6] = { 130, 150, 130, 130, 130, 130 };
    for (int32_t n = 0; n < 6; ++n) {
        combos[n] = CreateComboBox(this, 330, comboY[n], comboWidth[n], 20);
        // Each combo's first item is text 432 carrying its keep value, so ShowSelectedWord can
        // reselect it by value and DeleteSelectedWord by index 0.
        combos[n]->AddItem(GetText(kUnset), kWordComboKeep[n]);
    }
    for (int32_t t = 0; t < kFieldTypeCount; ++t)
        combos[0]->AddItem(GetFieldTypeName(t), static_cast<uint32_t>(t));
    // Row 0 of the dungeon scale table gets no item, so the sizes offered start at 1.
    for (int32_t s = 1; s < kDungeonScaleRows; ++s)
        combos[1]->AddItem(GetDungeonScaleRow(s).label, static_cast<uint32_t>(s));
    for (uint32_t i = 0; i < 10; ++i)
        combos[2]->AddItem(subKindRows[i], i);
    const int32_t valueTexts[3][3] = { { 436, 441, 438 }, { 440, 441, 442 }, { 440, 441, 442 } };
    for (int32_t n = 3; n < 6; ++n) {
        // Four visible rows fit the keep item and the three values 0..2.
        combos[n]->visibleRows = 4;
        for (uint32_t v = 0; v < 3; ++v)
            combos[n]->AddItem(GetText(valueTexts[n - 3][v]), v);
    }

    // editControls holds everything SelectKind hides on the preview tab, and the label helper adds
    // each label to it as it is made.
    editControls = { addButton, changeButton, deleteButton, orderButton, priorityBox };
    editControls.insert(editControls.end(), std::begin(combos), std::end(combos));
    auto label = [this](float x, float y, const char* text) {
        CLabel* l = CreateLabel(this, x, y, text, kWhite, 1);
        editControls.push_back(l);
        return l;
    };
    label(16, 32, GetText(456));
    // The label starts at x 192; UpdateWordCount moves it left by the width of its text.
    wordCountLabel = label(192, 300, wordCountText);
    label(210, 50, GetText(430));
    wordTextLabel = label(330, 50, "");
    const int32_t fieldLabels[7] = { 431, 329, 433, 434, 435, 439, 443 };
    // Rows at y 80, 110 ... 260 line up with the priority box at 77 and the six combos at
    // 107..257.
    for (int32_t i = 0; i < 7; ++i)
        label(210, static_cast<float>(80 + 30 * i), GetText(fieldLabels[i]));
}

void CAreaWordEditor::BuildPreviewSide()
{
    const struct {
        float lx, ly, vx;
        int32_t text;
        const char* value;
    } rows[] = {
        { 15, 50, 110, 430, worldName },      { 15, 80, 110, 329, fieldTypeName },
        { 190, 80, 280, 459, elementName },   { 350, 80, 450, 460, tableKindName },
        { 15, 110, 110, 461, floorsText },    { 190, 110, 280, 462, roomsText },
        { 350, 110, 450, 435, valueAText },   { 15, 140, 110, 439, valueBText },
        { 190, 140, 280, 443, valueCText },
    };
    // Each row is a white caption at lx with a value label at vx on the same line, showing one of
    // the editor's text buffers.
    for (const auto& r : rows) {
        previewControls.push_back(CreateLabel(this, r.lx, r.ly, GetText(r.text), kWhite, 1));
        previewControls.push_back(CreateLabel(this, r.vx, r.ly, r.value, kPreviewColour, 0));
    }
    previewControls.push_back(CreateLabel(this, 15, 170, GetText(463), kWhite, 1));
    previewControls.push_back(CreateLabel(this, 260, 170, GetText(464), kWhite, 1));
    fieldEnemies = CreateListBox(this, 15, 190, 230, 6);
    dungeonEnemies = CreateListBox(this, 260, 190, 230, 6);
    previewControls.push_back(fieldEnemies);
    previewControls.push_back(dungeonEnemies);
    // The preview side starts hidden because the editor opens on a word tab. The two enemy lists
    // are also hidden through SetHidden, the call SelectKind uses for them.
    for (CControl* c : previewControls)
        c->hidden = 1;
    fieldEnemies->SetHidden(1);
    dungeonEnemies->SetHidden(1);
}

/*
 * A dialog that builds one new word for the area its owner edits, from a text box, a number box
 * and six combo boxes. The add button checks the cleaned text and takes a free id. It then copies
 * the combo values into a new AreaWord, digests it with the number box's value and adds it under
 * the editor's kind. Finally it refreshes the editor window, the select panel and the editor
 * before closing. The sub-kind rows depend on the chosen field type, so they are rebuilt on open
 * and on each change of the first combo.
 */
#include "editor/AreaWordDialogs.h"

#include "area/AreaData.h"
#include "area/AreaDefinition.h"
#include "area/AreaWord.h"
#include "area/WordDigestTables.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaSelectPanel.h"
#include "editor/AreaWordEditor.h"
#include "editor/AreaWordRules.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// "Not set", code page 932.
constexpr const char* kUnsetRow = "\x95\x73\x92\xe8";

} // namespace

CAddWordDialog::CAddWordDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    // Eight labels sit at y 10, 40, and so on up to 220; the edit boxes (y 7, 37) and the combos
    // (y 67 to 217) sit 3 pixels above their labels.
    const int32_t labels[8] = { 430, 431, 329, 433, 434, 435, 439, 443 };
    for (int32_t i = 0; i < 8; ++i)
        CreateLabel(this, 10, static_cast<float>(10 + 30 * i), GetText(labels[i]), kWhite, 1);
    textBox = CreateEditBox(this, 120, 7, 10, 0, 20);
    numberBox = CreateNumberEditBox(this, 120, 37, 3, 0, 20);
    SetEditText(numberBox, "0");
    const int32_t widths[6] = { 130, 150, 130, 130, 130, 130 };
    const uint32_t keep[6] = { kKeepValue, kKeepSize, kKeepValue, kKeepValue, kKeepValue, kKeepValue };
    for (int32_t n = 0; n < 6; ++n) {
        combos[n] = CreateComboBox(this, 120, static_cast<float>(67 + 30 * n), widths[n], 20);
        // Each combo's first row carries kKeepValue (the size combo kKeepSize) as its value, and
        // AddWord stores whatever value is selected into the word field unchanged.
        combos[n]->AddItem(GetText(432), keep[n]);
    }
    for (int32_t t = 0; t < kFieldTypeCount; ++t)
        combos[0]->AddItem(GetText(339 + t), static_cast<uint32_t>(t));
    // Scale rows start at 1, so row 0 is not offered.
    for (int32_t s = 1; s < kDungeonScaleRows; ++s)
        combos[1]->AddItem(GetDungeonScaleRow(s).label, static_cast<uint32_t>(s));
    // These ten rows show the texts that FillSubKindRows writes into subKindRows.
    for (uint32_t i = 0; i < 10; ++i)
        combos[2]->AddItem(subKindRows[i], i);
    const int32_t valueTexts[3][3] = { { 436, 437, 438 }, { 440, 441, 442 }, { 440, 441, 442 } };
    for (int32_t n = 3; n < 6; ++n) {
        // Four rows: the first row plus the three values 0-2.
        combos[n]->visibleRows = 4;
        for (uint32_t v = 0; v < 3; ++v)
            combos[n]->AddItem(GetText(valueTexts[n - 3][v]), v);
    }
    addButton = CreateButton(this, 30, 255, 100, 20);
    addButton->caption = GetText(444);
    cancelButton = CreateButton(this, 170, 255, 100, 20);
    cancelButton->caption = GetText(105);
}

void CAddWordDialog::FillSubKindRows()
{
    FormatSubKindRows(subKindRows[0], kRowBytes, static_cast<int32_t>(combos[0]->GetSelectedValue()), kUnsetRow,
                      "%s/%s");
}

void CAddWordDialog::AddWord()
{
    auto* editor = dynamic_cast<CAreaWordEditor*>(owner);
    CAreaData* area = editor != nullptr ? editor->Area() : nullptr;
    // Only editor kinds 0 to 2 take words.
    if (area == nullptr || editor->kind > 2)
        return;
    const std::string cleaned = CleanWordText(textBox->text);
    // A non-zero result is the text id of the refusal, shown under title text 113 while the dialog
    // stays open.
    if (const int32_t refusal = CheckNewWordText(cleaned, area->Words())) {
        ShowMessageBox(this, GetText(113), GetText(refusal), 0, MESSAGE_BOX_OK);
        return;
    }
    const int32_t id = area->Words().FindFreeWordId();
    // The editor's add button is off once all ids are taken; a dialog opened before stays harmless.
    if (id < 0)
        return;
    auto* word = new AreaWord();
    word->text = cleaned;
    word->id = id;
    word->fieldType = static_cast<int32_t>(combos[0]->GetSelectedValue());
    word->size = static_cast<int32_t>(combos[1]->GetSelectedValue());
    word->subKind = static_cast<int32_t>(combos[2]->GetSelectedValue());
    word->hills = static_cast<int32_t>(combos[3]->GetSelectedValue());
    word->density = static_cast<int32_t>(combos[4]->GetSelectedValue());
    word->spawnClass = static_cast<int32_t>(combos[5]->GetSelectedValue());
    ApplyWordDigest(*word, cleaned, numberBox->GetValue());
    area->Words().AddWord(editor->kind, word);
    // The area changes before these refreshes, so each of them reads the new word.
    if (g_pAreaEditorWindow != nullptr) {
        g_pAreaEditorWindow->MarkEdited();
        g_pAreaEditorWindow->UpdateCommandStates();
    }
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
    editor->RefillLists();
    editor->ShowSelectedWord();
    editor->UpdateWordCount();
    editor->UpdateControls();
    // Reached only on success; a refusal or a missing area or id returns with the dialog still
    // open.
    Close();
}

void CAddWordDialog::OnControl(CControl* control)
{
    if (control == combos[0])
        FillSubKindRows();
    else if (control == addButton)
        AddWord();
    else if (control == cancelButton)
        Close();
}

void CAddWordDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 300, 310, GetText(445));
    // Runs after opening so that the sub-kind rows match the field type selected at the start.
    FillSubKindRows();
    FocusFirstControl();
}

void CAddWordDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

void OpenAddWordDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CAddWordDialog>(owner));
}

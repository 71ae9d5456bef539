/*
 * The word editor edits the area held by the area editor window, reached through Area(), which is
 * null when that window does not exist. The current kind picks one of three list boxes, and its
 * selected row indexes the area's word list of the same kind. The priority box and six combos show
 * and edit that word's fields through ComboField. Change and delete go through a question box
 * whose answer returns in OnMessageBoxResult, and every control event ends in UpdateControls so
 * the buttons follow the selection.
 */
#include "editor/AreaWordEditor.h"

#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaSelectPanel.h"
#include "editor/AreaWordDialogs.h"
#include "editor/AreaWordRules.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TabControl.h"
#include "ui/window/BoundedFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kBlue = 0xFF0000FF;

} // namespace

CAreaData* CAreaWordEditor::Area() const
{
    return g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
}

AreaWord* CAreaWordEditor::SelectedWordOf(int32_t list) const
{
    const CAreaData* area = Area();
    // Null when no area is open, the list index is outside 0..2, or nothing is selected. The row
    // is also checked against the area's list, so a list box out of step with the area yields
    // null.
    if (area == nullptr || list < 0 || list > 2 || !lists[list]->HasSelection())
        return nullptr;
    const auto& words = area->Words().List(list);
    const auto row = static_cast<size_t>(lists[list]->selectedRow);
    return row < words.size() ? words[row] : nullptr;
}

AreaWord* CAreaWordEditor::SelectedWord() const
{
    // Kind 3 is the preview tab, which has no list.
    return kind < 3 ? SelectedWordOf(kind) : nullptr;
}

void CAreaWordEditor::FillLists()
{
    const CAreaData* area = Area();
    if (area == nullptr)
        return;
    // Appends without clearing, so this runs once on a fresh editor and otherwise through
    // RefillLists. In list 0 the word with kProtectedWordId is drawn blue; it is the one AskDelete
    // refuses.
    for (int32_t k = 0; k < 3; ++k)
        for (const AreaWord* w : area->Words().List(k))
            lists[k]->AddItem(w->text.c_str(), 0, k == 0 && w->id == kProtectedWordId ? kBlue : kBlack);
}

void CAreaWordEditor::RefillLists()
{
    for (CListBox* list : lists)
        list->Clear();
    FillLists();
    // A cleared list box shows itself again; only the current kind's may.
    for (int32_t k = 0; k < 3; ++k)
        lists[k]->SetHidden(k == kind ? 0 : 1);
}

void CAreaWordEditor::FillSubKindRows()
{
    FormatSubKindRows(subKindRows[0], kRowBytes, static_cast<int32_t>(combos[0]->GetSelectedValue()), GetText(506),
                      GetText(507));
}

int32_t& CAreaWordEditor::ComboField(AreaWord& word, int32_t n)
{
    // Returning a reference lets ShowSelectedWord and HasChanges read, and ApplyChanges write, the
    // same field for each combo index. n must be 0..5.
    int32_t* fields[6] = { &word.fieldType, &word.size, &word.subKind, &word.hills, &word.density, &word.spawnClass };
    return *fields[n];
}

void CAreaWordEditor::ShowSelectedWord()
{
    if (AreaWord* word = SelectedWord()) {
        wordText = word->text;
        // The box shows only the hundreds of sortValue: 1234 shows 12.
        SetEditText(priorityBox, std::to_string(word->sortValue / 100));
        for (int32_t n = 0; n < 6; ++n)
            combos[n]->SelectValue(static_cast<uint32_t>(ComboField(*word, n)));
    } else {
        wordText.clear();
        priorityBox->ClearText();
        // With no word, or on the preview tab, each combo goes back to its keep value.
        for (int32_t n = 0; n < 6; ++n)
            combos[n]->SelectValue(kWordComboKeep[n]);
    }
    wordTextLabel->text = wordText.c_str();
    FillSubKindRows();
}

void CAreaWordEditor::UpdateWordCount()
{
    const CAreaData* area = Area();
    if (kind > 2 || area == nullptr)
        return;
    ui::FormatBounded(wordCountText, sizeof wordCountText, GetText(132),
                      static_cast<int32_t>(area->Words().List(kind).size()), kMaxWordsPerList);
    // Right-aligns the label at x 192 at 8 units per character: a 6-character text sits at 192 -
    // 48 = 144.
    wordCountLabel->SetPosition(static_cast<float>(192 - 8 * static_cast<int32_t>(std::strlen(wordCountText))), 300);
}

void CAreaWordEditor::SelectKind(int32_t k)
{
    for (CListBox* list : lists)
        list->SetHidden(1);
    // Kind 3 swaps the edit side for the preview side and shows no list; kinds 0..2 show only
    // their own list.
    const bool previewing = k == 3;
    for (CControl* c : editControls)
        c->hidden = previewing ? 1 : 0;
    for (CControl* c : previewControls)
        c->hidden = previewing ? 0 : 1;
    fieldEnemies->SetHidden(previewing ? 0 : 1);
    dungeonEnemies->SetHidden(previewing ? 0 : 1);
    if (!previewing)
        lists[k]->SetHidden(0);
    kind = static_cast<uint8_t>(k);
    ShowSelectedWord();
    UpdateWordCount();
}

void CAreaWordEditor::UpdateControls()
{
    const CAreaData* area = Area();
    const bool selected = kind < 3 && lists[kind]->HasSelection();
    const uint8_t on = selected ? 1 : 0;
    deleteButton->enabled = on;
    priorityBox->enabled = on;
    for (CComboBox* combo : combos)
        combo->enabled = on;
    if (!selected) {
        wordText.clear();
        wordTextLabel->text = wordText.c_str();
    }
    // The preview tab is enabled only while each of the three lists has a selection.
    tabs[3]->enabled = lists[0]->HasSelection() && lists[1]->HasSelection() && lists[2]->HasSelection() ? 1 : 0;
    if (kind < 3 && area != nullptr) {
        const size_t count = area->Words().List(kind).size();
        // A new word needs an id as well as room in the list.
        addButton->enabled = count < kMaxWordsPerList && area->Words().FindFreeWordId() >= 0 ? 1 : 0;
        orderButton->enabled = count >= 2 ? 1 : 0;
    }
}

bool CAreaWordEditor::HasChanges()
{
    AreaWord* word = SelectedWord();
    // An empty priority box counts as no change, so the change button stays off until a number is
    // typed.
    if (word == nullptr || priorityBox->text.empty())
        return false;
    if (static_cast<uint32_t>(priorityBox->GetValue()) != word->sortValue / 100)
        return true;
    for (int32_t n = 0; n < 6; ++n)
        if (combos[n]->GetSelectedValue() != static_cast<uint32_t>(ComboField(*word, n)))
            return true;
    return false;
}

void CAreaWordEditor::AskChange()
{
    const CAreaData* area = Area();
    const AreaWord* word = SelectedWord();
    if (area == nullptr || word == nullptr)
        return;
    // A word that some world uses is refused with a box whose value, REFUSED, matches neither
    // branch in OnMessageBoxResult.
    if (IsWordUsedByWorld(*area, word->id)) {
        const std::string text = ui::FormatText(GetText(465), word->text.c_str());
        ShowMessageBox(this, GetText(466), text.c_str(), REFUSED, MESSAGE_BOX_OK);
        return;
    }
    if (CMessageBox* box = ShowMessageBox(this, GetText(466), GetText(467), ASK_CHANGE, MESSAGE_BOX_YES_NO))
        box->FocusButton(3);
}

void CAreaWordEditor::AskDelete()
{
    const CAreaData* area = Area();
    const AreaWord* word = SelectedWord();
    if (area == nullptr || word == nullptr)
        return;
    // The protected word in list 0 is always refused.
    if (kind == 0 && word->id == kProtectedWordId) {
        ShowMessageBox(this, GetText(468), GetText(469), REFUSED, MESSAGE_BOX_OK);
        return;
    }
    if (IsWordUsedByWorld(*area, word->id)) {
        const std::string text = ui::FormatText(GetText(471), word->text.c_str());
        ShowMessageBox(this, GetText(468), text.c_str(), REFUSED, MESSAGE_BOX_OK);
        return;
    }
    const std::string text = ui::FormatText(GetText(470), word->text.c_str());
    if (CMessageBox* box = ShowMessageBox(this, GetText(468), text.c_str(), ASK_DELETE, MESSAGE_BOX_YES_NO))
        box->FocusButton(3);
}

void CAreaWordEditor::OnMessageBoxResult(uint8_t button, int32_t value)
{
    // Button 3, which both questions focus, returns without acting. Otherwise value picks the
    // step, and REFUSED (255) matches neither.
    if (button == 3)
        return;
    if (value == ASK_CHANGE)
        ApplyChanges();
    else if (value == ASK_DELETE)
        DeleteSelectedWord();
}

void CAreaWordEditor::ApplyChanges()
{
    AreaWord* word = SelectedWord();
    if (word == nullptr || priorityBox->text.empty())
        return;
    // Only the hundreds and above are replaced: sortValue 1234 with 7 in the box becomes 34 + 700
    // = 734.
    word->sortValue = word->sortValue % 100 + static_cast<uint32_t>(priorityBox->GetValue()) * 100;
    for (int32_t n = 0; n < 6; ++n)
        ComboField(*word, n) = static_cast<int32_t>(combos[n]->GetSelectedValue());
    // Value B is outside the words' content digest; the mark keeps the change from being lost.
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

void CAreaWordEditor::DeleteSelectedWord()
{
    CAreaData* area = Area();
    AreaWord* word = SelectedWord();
    if (area == nullptr || word == nullptr)
        return;
    // The word leaves the area's list first and the lists are rebuilt from the area. It is freed
    // only afterwards, once nothing rebuilt can reach it.
    area->Words().RemoveWord(kind, word);
    if (g_pAreaEditorWindow != nullptr) {
        g_pAreaEditorWindow->MarkEdited();
        g_pAreaEditorWindow->UpdateCommandStates();
    }
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
    UpdateWordCount();
    RefillLists();
    delete word;
    UpdateControls();
    priorityBox->ClearText();
    for (CComboBox* combo : combos)
        combo->selectedIndex = 0;
    // UpdateControls just disabled the delete button and the combos, so focus is moved off them if
    // it sat there.
    DropDisabledFocus();
}

void CAreaWordEditor::OnControl(CControl* control)
{
    for (int32_t k = 0; k < 4; ++k)
        if (control == tabs[k]) {
            // The preview is computed before SelectKind shows the preview side.
            if (k == 3)
                UpdatePreview();
            SelectKind(k);
            FocusFirstControl();
        }
    for (CListBox* list : lists)
        if (control == list)
            ShowSelectedWord();
    if (control == combos[0])
        FillSubKindRows();
    else if (control == changeButton)
        AskChange();
    else if (control == deleteButton)
        AskDelete();
    else if (control == addButton)
        OpenAddWordDialog(this);
    else if (control == orderButton)
        OpenWordOrderDialog(this);
    else if (control == closeButton)
        Close();
    // Every event ends here so the buttons follow the new selection, tab or list size.
    UpdateControls();
}

void CAreaWordEditor::OnCloseBox()
{
    Close();
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
}

void CAreaWordEditor::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaWordEditor*>(window);
    self->UpdateCloseBox();
    self->FocusNextControl();
    // Rechecked every frame so the change button follows the typed priority and the combo choices.
    // DropDisabledFocus then moves focus off the button if it just went off.
    self->changeButton->enabled = self->HasChanges() ? 1 : 0;
    self->DropDisabledFocus();
    self->Draw();
}

void CAreaWordEditor::Open()
{
    OpenCentredDialog(this, RunningPhase, 520, 380, GetText(238));
    SelectKind(0);
    UpdateControls();
    FocusFirstControl();
}

void CAreaWordEditor::Draw()
{
    DrawDialogWithOverlays(this);
}

void OpenAreaWordEditor(CWindowBase* owner)
{
    // FillLists runs once here, before opening; later rebuilds go through RefillLists.
    auto* editor = MakeDialogChild<CAreaWordEditor>(owner);
    editor->FillLists();
    OpenEditorDialog(editor);
}

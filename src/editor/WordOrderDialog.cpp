/*
 * Rewrites the order of one kind of area word. Words move from a left list, in their present
 * order, to a right list that builds the new order. Open reads the words from the owning word
 * editor and puts all of them on the left. Each move transfers the selected rows, Rebuild
 * refreshes lists and counters, and OnControl then recomputes the buttons. OK applies the right
 * list only once every word has moved.
 */
#include "editor/AreaWordDialogs.h"

#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaWordEditor.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/MultiSelectListBox.h"
#include "ui/window/BoundedFormat.h"

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

CButton* MakeButton(CWindowBase* w, float x, float y, float width, int32_t text)
{
    CButton* b = CreateButton(w, x, y, width, 20);
    b->caption = GetText(text);
    return b;
}

// The words whose rows are selected, in list order.
std::vector<AreaWord*> SelectedOf(const CMultiSelectListBox* list, const std::vector<AreaWord*>& words)
{
    std::vector<AreaWord*> out;
    // Stops at the shorter of the word list and the selection flags.
    for (size_t i = 0; i < words.size() && i < list->selection.size(); ++i)
        if (list->selection[i] != 0)
            out.push_back(words[i]);
    return out;
}

void Fill(CMultiSelectListBox* list, const std::vector<AreaWord*>& words)
{
    list->Clear();
    for (size_t i = 0; i < words.size(); ++i)
        list->AddItem(words[i]->text.c_str(), static_cast<uint32_t>(i), 0xFF000000);
}

} // namespace

CWordOrderDialog::CWordOrderDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    CreateLabel(this, 10, 10, GetText(526), kWhite, 1);
    CreateLabel(this, 230, 10, GetText(527), kWhite, 1);
    leftList = CreateMultiSelectListBox(this, 10, 30, 180, 15);
    rightList = CreateMultiSelectListBox(this, 230, 30, 180, 15);
    CreateLabel(this, 136, 280, leftCounter, kWhite, 1);
    CreateLabel(this, 356, 280, rightCounter, kWhite, 1);
    moveRightButton = MakeButton(this, 196, 125, 30, 528);
    moveLeftButton = MakeButton(this, 196, 170, 30, 529);
    okButton = MakeButton(this, 70, 300, 100, 530);
    cancelButton = MakeButton(this, 250, 300, 100, 90);
}

// Null when the owner is not a word editor; CollectWords then finds no words and Apply does
// nothing.
CAreaWordEditor* CWordOrderDialog::Editor() const
{
    return dynamic_cast<CAreaWordEditor*>(owner);
}

void CWordOrderDialog::CollectWords()
{
    allWords.clear();
    CAreaWordEditor* editor = Editor();
    const CAreaData* area = editor != nullptr ? editor->Area() : nullptr;
    if (area != nullptr && editor->kind < 3)
        allWords = area->Words().List(editor->kind);
}

// Each counter shows a list's size against the total: with 10 words and 3 moved, the left gets 7
// and 10, the right 3 and 10.
void CWordOrderDialog::UpdateCounters()
{
    const auto all = static_cast<int32_t>(allWords.size());
    ui::FormatBounded(leftCounter, sizeof leftCounter, GetText(532), static_cast<int32_t>(left.size()), all);
    ui::FormatBounded(rightCounter, sizeof rightCounter, GetText(532), static_cast<int32_t>(right.size()), all);
}

void CWordOrderDialog::FillLeftList()
{
    Fill(leftList, left);
}

void CWordOrderDialog::FillRightList()
{
    Fill(rightList, right);
}

void CWordOrderDialog::UpdateButtons()
{
    moveRightButton->enabled = leftList->CountSelected() > 0 ? 1 : 0;
    moveLeftButton->enabled = rightList->CountSelected() > 0 ? 1 : 0;
    // OK is enabled only once the left list is empty, the same condition Apply checks.
    okButton->enabled = leftList->RowCount() == 0 ? 1 : 0;
}

int32_t CWordOrderDialog::IndexOfWord(const AreaWord* word) const
{
    const auto it = std::find(allWords.begin(), allWords.end(), word);
    return it == allWords.end() ? -1 : static_cast<int32_t>(it - allWords.begin());
}

void CWordOrderDialog::Rebuild()
{
    UpdateCounters();
    FillLeftList();
    FillRightList();
}

void CWordOrderDialog::MoveRight()
{
    // SelectedOf returns a copy, so erasing from left in the loop cannot disturb it; words append
    // to the right in left-list order.
    for (AreaWord* word : SelectedOf(leftList, left)) {
        right.push_back(word);
        left.erase(std::find(left.begin(), left.end(), word));
    }
    Rebuild();
}

void CWordOrderDialog::MoveLeft()
{
    for (AreaWord* word : SelectedOf(rightList, right)) {
        const int32_t index = IndexOfWord(word);
        // Back to its place of opening among the words still on the left.
        const auto at = std::find_if(left.begin(), left.end(),
                                     [&](const AreaWord* w) { return IndexOfWord(w) > index; });
        // With opening order A B C D and A, D on the left, C (index 2) goes before D, giving A C
        // D; a word later than all left words goes to the end.
        left.insert(at, word);
        right.erase(std::find(right.begin(), right.end(), word));
    }
    Rebuild();
}

void CWordOrderDialog::Apply()
{
    CAreaWordEditor* editor = Editor();
    CAreaData* area = editor != nullptr ? editor->Area() : nullptr;
    // Rewriting the list with a word still on the left would lose that word.
    if (area == nullptr || editor->kind > 2 || !left.empty() || right.size() != allWords.size())
        return;
    CAreaWordData& words = area->Words();
    // Every word of the kind is removed, then the right list is added back in its order.
    for (AreaWord* word : allWords)
        words.RemoveWord(editor->kind, word);
    for (AreaWord* word : right)
        words.AddWord(editor->kind, word);
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
    editor->RefillLists();
    editor->ShowSelectedWord();
    editor->UpdateControls();
}

void CWordOrderDialog::OnControl(CControl* control)
{
    if (control == moveRightButton) {
        MoveRight();
    } else if (control == moveLeftButton) {
        MoveLeft();
    } else if (control == okButton) {
        Apply();
        Close();
    } else if (control == cancelButton) {
        Close();
    }
    // Runs after every control, also after OK or Cancel closed the dialog.
    UpdateButtons();
}

void CWordOrderDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 425, 360, GetText(531));
    CollectWords();
    // Read again on each open, so a reopened dialog starts from the area's current order with
    // nothing moved.
    left = allWords;
    right.clear();
    Rebuild();
    UpdateButtons();
    FocusFirstControl();
}

void CWordOrderDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

void OpenWordOrderDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CWordOrderDialog>(owner));
}

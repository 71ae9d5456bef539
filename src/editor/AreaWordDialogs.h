#pragma once
// The word editor's two dialogs over the list of its current tab: adding a word (the typed text
// cleaned and checked; level and offsets drawn from the text's digest) and setting the list's order
// (every word moved from the left list to the right in the wanted order).
#include "ui/window/WindowBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CAreaWordEditor;
class CButton;
class CComboBox;
class CEditBox;
class CLabel;
class CMultiSelectListBox;
class CNumberEditBox;
struct AreaWord;

class CAddWordDialog : public CDialogWindow {
public:
    static constexpr size_t kRowBytes = 32;

    explicit CAddWordDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    void FillSubKindRows();
    void AddWord();

    CEditBox* textBox = nullptr;
    CNumberEditBox* numberBox = nullptr;
    // Field type, size, sub-kind, values A, B and C.
    CComboBox* combos[6] = {};
    CButton* addButton = nullptr;
    CButton* cancelButton = nullptr;
    char subKindRows[10][kRowBytes] = {};
};

class CWordOrderDialog : public CDialogWindow {
public:
    explicit CWordOrderDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    void CollectWords();
    void UpdateCounters();
    void FillLeftList();
    void FillRightList();
    void UpdateButtons();
    void MoveRight();
    void MoveLeft();
    // The area's list rewritten in the right list's order; nothing while a word is still left.
    void Apply();
    int32_t IndexOfWord(const AreaWord* word) const;

    std::vector<AreaWord*> allWords;
    std::vector<AreaWord*> left;
    std::vector<AreaWord*> right;
    CMultiSelectListBox* leftList = nullptr;
    CMultiSelectListBox* rightList = nullptr;
    CButton* moveRightButton = nullptr;
    CButton* moveLeftButton = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
    char leftCounter[10] = {};
    char rightCounter[10] = {};

private:
    CAreaWordEditor* Editor() const;
    void Rebuild();
};

void OpenAddWordDialog(CWindowBase* owner);
void OpenWordOrderDialog(CWindowBase* owner);

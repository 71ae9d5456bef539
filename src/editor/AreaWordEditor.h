#pragma once
// The area-word editor: the area's three word lists on three tabs, the selected word's priority and
// overrides (changed or deleted only while no world uses the word), the add-word and word order
// dialogs, and on the fourth tab a preview of the world the three selected words would make.
// Every change goes to the area at once.
#include "area/WorldSettings.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CAreaData;
class CButton;
class CComboBox;
class CLabel;
class CListBox;
class CNumberEditBox;
class CTabButton;
class CTabControl;
struct AreaWord;

// The combos' "keep" values: field type, size, sub-kind, values A, B and C.
constexpr uint32_t kWordComboKeep[6] = { kKeepValue, kKeepSize, kKeepValue, kKeepValue, kKeepValue, kKeepValue };

class CAreaWordEditor : public CDialogWindow {
public:
    // The user values of its message boxes.
    enum : int32_t { ASK_CHANGE = 0, ASK_DELETE = 1, REFUSED = 255 };
    static constexpr int32_t kMaxWordsPerList = 200;
    static constexpr int32_t kProtectedWordId = 131;
    static constexpr size_t kRowBytes = 32;

    explicit CAreaWordEditor(CWindowBase* ownerWindow);

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    void OnCloseBox() override;
    void Open() override;
    void Draw() override;

    virtual void UpdateControls();
    virtual void ShowSelectedWord();
    virtual void ApplyChanges();
    virtual void SelectKind(int32_t k);

    void FillLists();
    void RefillLists();
    void FillSubKindRows();
    void UpdateWordCount();
    bool HasChanges();
    void DeleteSelectedWord();
    void UpdatePreview();
    uint32_t NextRandom(uint32_t n);
    void FillFieldEnemies();
    void FillDungeonEnemies();

    CAreaData* Area() const;
    // The word selected in the list of the current kind, or null (and null on the preview tab).
    AreaWord* SelectedWord() const;
    AreaWord* SelectedWordOf(int32_t list) const;

    uint8_t kind = 0;
    CTabControl* tabControl = nullptr;
    CTabButton* tabs[4] = {};
    CListBox* lists[3] = {};
    CButton* addButton = nullptr;
    CButton* changeButton = nullptr;
    CButton* deleteButton = nullptr;
    CButton* closeButton = nullptr;
    CButton* orderButton = nullptr;
    CNumberEditBox* priorityBox = nullptr;
    // Field type, size, sub-kind, values A, B and C.
    CComboBox* combos[6] = {};
    CLabel* wordTextLabel = nullptr;
    CLabel* wordCountLabel = nullptr;
    CListBox* fieldEnemies = nullptr;
    CListBox* dungeonEnemies = nullptr;
    // The edit side and the preview side, shown in turn.
    std::vector<CControl*> editControls;
    std::vector<CControl*> previewControls;

    WorldSettings preview;
    char subKindRows[10][kRowBytes] = {};
    std::string wordText;
    char worldName[64] = {};
    char fieldTypeName[kRowBytes] = {};
    char floorsText[kRowBytes] = {};
    char roomsText[kRowBytes] = {};
    char elementName[kRowBytes] = {};
    char valueAText[kRowBytes] = {};
    char valueBText[kRowBytes] = {};
    char valueCText[kRowBytes] = {};
    char tableKindName[kRowBytes] = {};
    char wordCountText[kRowBytes] = {};
    uint32_t previewState = 0;
    int32_t previewFloors = 0;

private:
    void BuildEditSide();
    void BuildPreviewSide();
    void AskChange();
    void AskDelete();
    // The word's field that combo n edits.
    static int32_t& ComboField(AreaWord& word, int32_t n);
    static void RunningPhase(CWindowBase* window);
};

// Makes the editor over the area editor window with its lists filled and opens it.
void OpenAreaWordEditor(CWindowBase* owner);

#pragma once
// The frame of the area editor: one window, opened from the main menu, that owns the edited area,
// holds the editor's panels at fixed places, carries the editor's menu and runs every flow that
// touches the whole area (new, open, save, close, delete a world, the clear commands) so that no
// edit is lost unless the operator says so.
#include "ui/window/PanelContainer.h"

#include <cstddef>
#include <cstdint>

class CAreaData;
class CWorldData;
class CMenuItem;
class CMenuTitle;
class CPopupMenu;

class CAreaEditorWindow : public CPanelContainer {
public:
    // The user values of the editor's message boxes.
    enum Kind : int32_t {
        KIND_DELETE_WORLD = 0,
        KIND_NEW_AREA = 1,
        KIND_OPEN = 2,
        KIND_CLOSE = 3,
        KIND_SAVE = 4,
        KIND_CLOSE_NEVER_SAVED = 5,
        KIND_CLOSE_CHANGED = 6,
        KIND_SAVED_ON_CLOSE = 7,
        KIND_CLEAR_FIELD = 8,
        KIND_CLEAR_FLOOR = 9,
        KIND_CLEAR_FLOORS_KIND8 = 10,
        KIND_CLEAR_FLOORS_FIRST = 11,
        KIND_CLEAR_FLOORS_SECOND = 12,
        KIND_VIEWER_IN_GAME = 13,
        // The save question of the roads that would drop unsaved work besides the close (the
        // program's quit, a new area, another area opened), and the result box of the save it
        // leads to; the road goes on once the result is read.
        KIND_QUIT_UNSAVED = 14,
        KIND_SAVED_ON_QUIT = 15,
        KIND_NEW_UNSAVED = 16,
        KIND_SAVED_ON_NEW = 17,
        KIND_OPEN_UNSAVED = 18,
        KIND_SAVED_ON_OPEN = 19,
        // The result box of the save command's own save.
        KIND_SAVED_ON_SAVE = 20,
        KIND_COUNT = 21,
    };
    static constexpr int32_t kMaxWorlds = 100;

    CAreaEditorWindow();
    ~CAreaEditorWindow() override;

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t kind) override;
    uint8_t OnActivate(uint8_t active) override;
    void OnCloseBox() override;
    void Close() override;
    void Open() override;
    void ReleaseControls() override { }
    void Draw() override;

    void AddPanel(CWindowBase* panel);
    void ActivatePanelAfter(CWindowBase* after, CWindowBase* panel);
    CWindowBase* FindChildById(int32_t id) const;
    void UpdateCommandStates();
    void SetSlot(int32_t slot);
    int32_t NewAreaRecord();
    void CloseArea();
    void CloseEditor();
    int32_t SaveToSlot(int32_t userValue);
    // The write of a save (the editor's own and the save dialog's): the views' pending edits
    // entered, ranking boards of changed worlds taken out, the event rolled, the file written and
    // the digest stored, the pending edits taken out again; a failed write puts everything back
    // (0). The world whose event the save started, or null.
    int32_t WriteAreaToSlot(int32_t slot, CWorldData** eventWorld);
    // Text 261 with the event world's three words.
    void FormatEventSavedText(const CWorldData* eventWorld, char* text, size_t size) const;
    void DeleteSelectedWorld();
    // The clear commands of the map views' context menus (kinds 8-12).
    void ClearFieldObjects();
    void ClearCurrentFloor();
    void ClearAllFloors();
    void OnQuerySuspend();
    // Every edit command of every panel and dialog marks the area: the content digest does not see
    // every field, and an edit it misses must still count on close.
    void MarkEdited() { editMark = 1; }
    // The mark, or the digest with the views' pending edits entered for the compare.
    bool IsAreaChanged();
    // The close box's test of the area: text 248 for an area never saved, 256 for a changed one,
    // 0 when closing loses nothing.
    int32_t UnsavedWorkText();
    // The program's quit asks the save question while the area holds unsaved work (true); the
    // answer goes on with the quit. While another save question stands the quit asks nothing over
    // it (true).
    bool AskSaveBeforeQuit();
    // A save question stands (of the close, the quit, a new area, another area opened or the save
    // command), or the save dialog, or the report of the save a question or the save command made.
    bool SaveQuestionStands() const;
    // That question, dialog or report back on top of the windows with the keyboard focus (true);
    // false when none stands.
    bool BringBackSaveQuestion();
    // The controls of the panels that edit the selected world follow the selection.
    void EnableWorldPanels(bool on);

    // The commands the menu and the select panel's buttons share.
    void CommandNewArea();
    void CommandOpen(int32_t title, int32_t text);
    void CommandSave();
    void CommandNewWorld();
    void AskDeleteWorld();
    void CommandAreaWords();

    // A new world may be added: every word list holds a word and the area is not full.
    static bool CanAddWorld(const CAreaData& area);

    CAreaData* area = nullptr;
    int32_t worldSelected = 0;
    uint32_t backgroundColour = 0xFF555555;
    CMenuTitle* fileTitle = nullptr;
    CMenuTitle* wordsTitle = nullptr;
    CMenuTitle* worldTitle = nullptr;
    CMenuTitle* areaTitle = nullptr;
    CPopupMenu* filePopup = nullptr;
    CPopupMenu* worldPopup = nullptr;
    CPopupMenu* areaPopup = nullptr;
    CMenuItem* newAreaItem = nullptr;
    CMenuItem* saveItem = nullptr;
    CMenuItem* openItem = nullptr;
    CMenuItem* closeItem = nullptr;
    CMenuItem* newWorldItem = nullptr;
    CMenuItem* deleteWorldItem = nullptr;
    CMenuItem* settingsItem = nullptr;
    CMenuItem* freeTextItem = nullptr;
    int32_t saveSlot = -1;
    int32_t viewerReady = 0;
    uint8_t viewerSentFlags = 0;
    uint8_t editMark = 0;

private:
    void BuildMenu();
    void CreatePanels();
    void Ask(int32_t title, int32_t text, int32_t kind, uint32_t layout, int32_t defaultButton);
    void Answer(uint8_t button, int32_t kind);
    // The answers of the save questions and of the result boxes of their saves; false for any
    // other kind.
    bool AnswerSaveRoad(uint8_t button, int32_t kind);
    // Goes on with the road a save question held, named by the kind of its result box.
    void ContinueRoad(int32_t savedKind);
    void ReleaseArea();
    void DispatchPanelMouse();
    void DrawBackground();
    static void RunningPhase(CWindowBase* window);
    static void AwaitSavePhase(CWindowBase* window);
    static void ClosingPhase(CWindowBase* window);

    // The result kind of the road that waits for the save dialog (KIND_SAVED_ON_...).
    int32_t m_savedKindAfterDialog = KIND_SAVED_ON_CLOSE;
};

extern CAreaEditorWindow* g_pAreaEditorWindow;
// The slot's AreaData file exists and its owner may not write it (a failed stat counts as writable).
bool IsWriteProtected(int32_t slot);
CAreaEditorWindow* CreateAreaEditorWindow();

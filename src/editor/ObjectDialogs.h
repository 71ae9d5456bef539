#pragma once
// The small dialogs of a room's objects and texts: the statue kind, the enemies a portal or a field
// spawn point brings, and the map text of a field or a room. Each is a dialog child of the window
// that asked for it; a commit reads the edit lock again and does nothing while it holds.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CButton;
class CDungeonRoom;
class CFieldLayout;
class CFieldSpawnPoint;
class CListBox;
class CListView;
class CRoomObject;
class CTextArea;
class CWorldData;
struct EnemyRecord;

class CStatueDialog : public CDialogWindow {
public:
    CStatueDialog(CWindowBase* ownerWindow, CRoomObject* object);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    CRoomObject* object = nullptr;
    std::string caption;
    CListBox* list = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
};

// A group weighs at most 4.0: a large enemy (size class 1) 4.0, a middle one (3) 1.5, a small one
// (4) 1.0; an enemy without a record weighs as a large one, so it comes alone.
constexpr float kEnemyGroupWeightLimit = 4.0f;

class CEnemyPickDialog : public CDialogWindow {
public:
    CEnemyPickDialog(CWindowBase* ownerWindow, CRoomObject* portal, CFieldSpawnPoint* spawnPoint, CWorldData* world,
                     int32_t floorArgument);
    void OnControl(CControl* control) override;
    void OnCloseBox() override;
    void Open() override;
    void Draw() override;

    // The world's three enemies for the floor; list A follows them, list B is filled again.
    void SetWorldEnemies(const int32_t ids[3]);
    void FillWorldEnemies();
    void FillChoices();
    void UpdateButtons();
    void AddChoice();
    void RemoveChoice();
    // The weight of world enemy 0-2.
    float WeightOf(int32_t index) const;
    // The target's choices (the portal's or the spawn point's).
    const std::vector<int32_t>& Choices() const;

    CWorldData* world = nullptr;
    int32_t floorArgument = 0;
    CRoomObject* portal = nullptr;
    CFieldSpawnPoint* spawnPoint = nullptr;
    int32_t enemyIds[3] = {-1, -1, -1};
    const EnemyRecord* records[3] = {};
    char levelTexts[3][16] = {};
    CListView* worldList = nullptr;
    CListView* choiceList = nullptr;
    CButton* addButton = nullptr;
    CButton* removeButton = nullptr;
    CButton* closeButton = nullptr;

private:
    void AddEnemyRow(CListView* list, int32_t index);
    std::vector<int32_t>* MutableChoices();
    void TryClose();
};

class CMapTextDialog : public CDialogWindow {
public:
    CMapTextDialog(CWindowBase* ownerWindow, CFieldLayout* field, CDungeonRoom* room);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void Accept();

    CFieldLayout* field = nullptr;
    CDungeonRoom* room = nullptr;
    CTextArea* textArea = nullptr;
    CButton* okButton = nullptr;
    CButton* clearButton = nullptr;
    CButton* cancelButton = nullptr;
};

// Each makes its dialog as the owner's dialog child and opens it with the focus.
void OpenStatueDialog(CWindowBase* owner, CRoomObject* object);
void OpenEnemyPickDialogForPortal(CWindowBase* owner, CRoomObject* portal, CWorldData* world, int32_t floorArgument);
void OpenEnemyPickDialogForSpawnPoint(CWindowBase* owner, CFieldSpawnPoint* spawnPoint, CWorldData* world,
                                      int32_t floorArgument);
void OpenMapTextDialogForField(CWindowBase* owner, CFieldLayout* field);
void OpenMapTextDialogForRoom(CWindowBase* owner, CDungeonRoom* room);

// What a chest (type 0) or a trap chest (type 1) holds: the row of the world's item table for the
// room's floor, stored as the object's variant. The chest numbers its rows from 1 and shows both
// tables; the trap chest numbers from 0 and shows the second table only.
class CChestContentsDialog : public CDialogWindow {
public:
    CChestContentsDialog(CWindowBase* ownerWindow, CRoomObject* object, CWorldData* world, int32_t floorArgument,
                         bool trapChest = false);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void FillList();
    void StoreSelection();

    CRoomObject* object = nullptr;
    CWorldData* world = nullptr;
    int32_t floorArgument = 0;
    bool trapChest = false;
    std::string caption;
    CListView* list = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
    // The shown row numbers; the list keeps pointers into them.
    char rowNumbers[650][4] = {};
};

class CTrapChestContentsDialog : public CChestContentsDialog {
public:
    CTrapChestContentsDialog(CWindowBase* ownerWindow, CRoomObject* object, CWorldData* world, int32_t floorArgument)
        : CChestContentsDialog(ownerWindow, object, world, floorArgument, true)
    {
    }
};

void OpenChestContentsDialog(CWindowBase* owner, CRoomObject* object, CWorldData* world, int32_t floorArgument);
void OpenTrapChestContentsDialog(CWindowBase* owner, CRoomObject* object, CWorldData* world, int32_t floorArgument);

#pragma once
// The editor's panel that chooses what is edited: the worlds of the edited area in a combo box,
// the selected world, the map mode and the edit tools, and the editor's main commands as seven
// image buttons. It follows the viewer client between the field and the dungeons of the area.
#include "app/UiCalls.h"
#include "ui/window/WindowBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CComboBox;
class CImageButton;
class CLabel;
class CWorldData;

struct WorldListEntry {
    static constexpr size_t kNameBytes = 256;
    char text[kNameBytes] = {};
    CWorldData* world = nullptr;
};

class CAreaSelectPanel : public CPanelWindow {
public:
    enum Command : int32_t {
        BUTTON_NEW_AREA = 0,
        BUTTON_OPEN,
        BUTTON_SAVE,
        BUTTON_NEW_WORLD,
        BUTTON_DELETE_WORLD,
        BUTTON_AREA_WORDS,
        BUTTON_CLOSE,
        BUTTON_COUNT,
    };

    CAreaSelectPanel();
    ~CAreaSelectPanel() override;
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    void SelectWorld(CWorldData* world);
    void SetMapMode(int32_t mode);
    void ApplyMapMode();
    void SetEditTool(int32_t tool);
    void SetFloorTool(int32_t tool);
    void UpdateButtonStates();
    void RefreshWorldAfterSave(CWorldData* world);
    void FillWorldList(CWorldData* selected);
    // Switches map mode and floor to where the viewer client went, when the target changed.
    void FollowViewer();

    CWorldData* selectedWorld = nullptr;
    uint8_t mapMode = 0;
    uint8_t editTool = 0;
    uint8_t floorTool = 0;
    CImageButton* buttons[BUTTON_COUNT] = {};
    CComboBox* worldList = nullptr;
    std::vector<WorldListEntry*> entries;

private:
    void FreeEntries();
    static void RunningPhase(CWindowBase* window);
    // The viewer targets as last seen: a new post changes one of them.
    ViewerTargetRecord m_seenCurrent { { -1, -1, -1, -1 }, 0 };
    ViewerTargetRecord m_seenPrevious { { -1, -1, -1, -1 }, 0 };
};

extern CAreaSelectPanel* g_pAreaSelectPanel;
CAreaSelectPanel* CreateAreaSelectPanel(CWindowBase* owner);

#pragma once
// The editor's small status panel under the properties panel: how full the part being edited is.
// For a field its type and the placed objects against their limits; for a dungeon floor the
// dungeon's kind, the rooms, portals and item objects against their limits and whether the dungeon
// holds a virus crystal. Every part of the editor that changes the area refreshes it.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

class CLabel;

class CAreaInfoPanel : public CPanelWindow {
public:
    // Limits the editor keeps a field to.
    static constexpr int32_t kType1Limit = 20;
    static constexpr int32_t kSubObjectLimit = 30;
    static constexpr int32_t kBaseObjectLimit = 35;
    static constexpr int32_t kTreeLimit = 35;
    static constexpr int32_t kRoomLimit = 15;

    CAreaInfoPanel();
    ~CAreaInfoPanel() override;
    void Open() override;
    void Draw() override;

    // The labels again from the select panel's map mode and selected world.
    void Refresh();

    // Captions and values in reading order: row by row, left caption, value, right caption, value.
    std::vector<CLabel*> fieldLabels;
    std::vector<CLabel*> dungeonLabels;

    char fieldTypeText[64] = {};
    char spawnPointText[32] = {};
    char type1Text[32] = {};
    char subObjectText[32] = {};
    char baseObjectText[32] = {};
    char treeText[32] = {};
    char dungeonKindText[64] = {};
    char roomText[32] = {};
    char portalText[32] = {};
    char itemObjectText[32] = {};
    char crystalText[64] = {};

private:
    void ShowSet(std::vector<CLabel*>& set, bool shown);
    void RefreshField();
    void RefreshDungeon(int32_t mode);
};

extern CAreaInfoPanel* g_pAreaInfoPanel;

CAreaInfoPanel* CreateAreaInfoPanel(CWindowBase* owner);
// Refresh of the panel when it exists.
void RefreshAreaInfoPanel();

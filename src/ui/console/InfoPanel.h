#pragma once
// The control window's top-right panel: a few lines that say where the running area's players are
// (a town and its name; a field with its area name and type; a dungeon with its kind and floor) and,
// in fields and dungeons, a count line. The game's area change fills it through the frame queue.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

class CLabel;

class CInfoPanel : public CPanelWindow {
public:
    static constexpr int32_t kLines = 7;
    static constexpr int32_t kGroups = 4;

    CInfoPanel();
    ~CInfoPanel() override;

    void Open() override;
    void Draw() override { DrawStandard(); }

    // Hides all four groups.
    void Reset();
    void ShowTown(int32_t town);
    // Built-in words are shown as they are, the others through the NG-word mask.
    void ShowAreaName(const char* word1, const char* word2, const char* word3);
    void ShowField(int32_t type, int32_t eventWorld, int32_t flagB);
    void ShowDungeon(int32_t kind, int32_t floorCount, int32_t floorIndex);
    void SetTotal(int32_t value) { total = value; }
    // The count line of the running phase (fields and dungeons only).
    void UpdateCount();

    // Line n (1..7) shows: its value label is not hidden.
    bool LineShown(int32_t line) const;

    std::vector<CLabel*> groups[kGroups];
    CLabel* captions[kLines] = {};
    CLabel* values[kLines] = {};
    char placeText[128] = {};
    char townText[256] = {};
    char areaName[256] = {};
    char fieldText[64] = {};
    // Room for any two integers the count and floor formats are given.
    char countText[32] = {};
    char dungeonText[64] = {};
    char floorText[32] = {};
    int32_t total = -1;

private:
    static void RunningPhase(CWindowBase* window);
    void ShowGroups(bool g0, bool g1, bool g2, bool g3);
    void SetLineHidden(int32_t line, int32_t hidden);
};

extern CInfoPanel* g_pInfoPanel;

CInfoPanel* CreateInfoPanel(CWindowBase* owner, int32_t openDelay);

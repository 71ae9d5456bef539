#pragma once
// The top-left panel of the server control window: the hosted area's state, its name with a lock
// icon when an entry password is set, its average level and player count, and one row per player
// slot with the name and two pairs of the slot's numbers. A click on a player's name opens the player
// info dialog through the control window.
#include "ui/window/WindowBase.h"

#include <cstdint>

class CImageRect;
class CLabel;

class CAreaStatusPanel : public CPanelWindow {
public:
    static constexpr int32_t kRows = 3;

    CAreaStatusPanel(CWindowBase* ownerWindow, int32_t delay);
    ~CAreaStatusPanel() override;

    void Open() override;
    void Draw() override;

    // The running phase's steps: hover and click over the names, then the four lines.
    void UpdateHover();
    void UpdateLines();
    // The three row frames, the header line and the players, queued on the font without a flush.
    void DrawRows() const;
    // The screen origin of row i (0..2).
    float RowX() const;
    float RowY(int32_t row) const;

    CImageRect* lockIcon = nullptr;
    CLabel* stateLabel = nullptr;
    CLabel* nameLabel = nullptr;
    CLabel* levelLabel = nullptr;
    CLabel* playerLabel = nullptr;
    int32_t rowHover[kRows] = {};
    // Room for any integer the formats are given, whatever the text table says.
    char levelText[64] = {};
    char playerText[64] = {};

private:
    static void RunningPhase(CWindowBase* window);
    void DrawRowFrames() const;
    void DrawHeaderLine() const;
    void DrawPlayers() const;
};

// Set by the constructor and cleared by the destructor.
extern CAreaStatusPanel* g_pAreaStatusPanel;

// The control window adds it with its AddChild.
CAreaStatusPanel* CreateAreaStatusPanel(CWindowBase* owner, int32_t openDelay);

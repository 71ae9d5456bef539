#pragma once
// The area-wide values of the edited area: the properties panel in the editor's top-left corner
// (name with its tag icon, average level, home town, the rename button) and the settings dialog that
// sets the area's setting byte to one of five levels.
#include "ui/window/WindowBase.h"

#include <cstdint>

class CButton;
class CComboBox;
class CImageRect;

class CAreaPropertiesPanel : public CPanelWindow {
public:
    CAreaPropertiesPanel();
    ~CAreaPropertiesPanel() override;
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override { DrawStandard(); }

    // Everything again from the edited area (or the empty look without one).
    void Refresh();
    // The viewer slot in state 2 takes the rename away.
    void ApplyViewerState();

    CImageRect* tagIcon = nullptr;
    CComboBox* townList = nullptr;
    char nameText[128] = {};
    char levelText[16] = {};
    CButton* renameButton = nullptr;
};

class CAreaSettingsDialog : public CDialogWindow {
public:
    explicit CAreaSettingsDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
    CComboBox* levelList = nullptr;
};

extern CAreaPropertiesPanel* g_pAreaPropertiesPanel;

CAreaPropertiesPanel* CreateAreaPropertiesPanel(CWindowBase* owner);
// Refresh of the panel when it exists.
void RefreshAreaPropertiesPanel();
void OpenAreaSettingsDialog(CWindowBase* owner);

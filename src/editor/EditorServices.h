#pragma once
// What the core asks of the area editor, answered by the editor itself, and the installation of
// every hook through which the interface reaches the editor.
#include "app/services/EditorServices.h"

class CAreaData;
class CWorldData;

class CEditorServices : public IEditorServices {
public:
    bool AllocEditorScratch() override;
    void FreeEditorScratch() override;
    bool IsEditorOpen() override;
    bool IsViewerDialogFree() override;
    void CloseViewerDialog() override;
    void ClearViewerRequestMark() override;
    void EditorQuerySuspend() override;
    bool IsAreaSelectPanelOpen() override;
    bool ReadSelectedArea(EditedAreaView& out) override;
};

// The view of a world of an area as the viewer's preview reads it: the field's placement grid, the
// dungeons' rooms and the world's words and record. Exposed for the editor's tests.
void DescribeEditedWorld(const CAreaData& area, const CWorldData& world, EditedAreaView& out);

// The main menu's editor icon, the interface-queue halves and the services; the program calls it
// once its interface services exist, and RemoveAreaEditor before they go.
void InstallAreaEditor(CEditorServices& services);
void RemoveAreaEditor();

// The viewer preview reads the edited area and the selected world on the game thread: both are
// taken under the interface lock, which the window manager holds while the select panel exists.
struct EditorPreview {
    bool areaLoaded = false;
    int32_t wordIds[3] = { -1, -1, -1 };
    bool hasField = false;
    bool hasDungeon[2] = {};
};
EditorPreview ReadEditorPreview();

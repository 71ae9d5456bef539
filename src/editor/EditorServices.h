#pragma once
// What the core asks of the area editor, answered by the editor itself, and the installation of
// every hook through which the interface reaches the editor.
#include "app/services/EditorServices.h"
#include "net/messages/PartyMoveFamilyPreview.h"

class CAreaData;
class CWorldData;
class CDungeonLayout;

class CEditorServices : public IEditorServices, public IEditedFloorSource {
public:
    bool AllocEditorScratch() override;
    void FreeEditorScratch() override;
    bool IsEditorOpen() override;
    bool IsViewerDialogFree() override;
    void CloseViewerDialog() override;
    void ClearViewerRequestMark() override;
    void EditorQuerySuspend() override;
    bool AskSaveBeforeQuit() override;
    bool SaveQuestionStands() override;
    bool BringBackSaveQuestion() override;
    bool IsAreaSelectPanelOpen() override;
    bool ReadSelectedArea(EditedAreaView& out) override;
    // The floor-map views take their redraw bit at their next frame.
    void MarkMapViewsForRedraw() override;
    // A floor of the selected world's dungeon 0 or 1, in the clients' frame.
    bool ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out) override;
};

// The view of a world of an area as the viewer's preview reads it: the field's placement grid, the
// dungeons' rooms and the world's words and record. Exposed for the editor's tests.
void DescribeEditedWorld(const CAreaData& area, const CWorldData& world, EditedAreaView& out);

// A floor of an edited dungeon as the preview shows it: its room rows and client objects rebuilt
// afresh (the layout's cached tables stay as they are), the floor number, the floor count, the room
// budget and the world's field type. False for a floor the layout does not have.
bool DescribeEditedFloor(const CWorldData& world, const CDungeonLayout& layout, int32_t floor, EditedFloorView& out);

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

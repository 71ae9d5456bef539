/*
 * Test doubles of the editor seam start from these answers: the editor is shut, the viewer dialog
 * is free and no save question is pending. Scratch allocation reports success, so code needing
 * scratch space goes on.
 */
#pragma once
// The defaults of the editor seam for test doubles: the editor is closed.
#include "app/services/EditorServices.h"

class EditorServicesBase : public IEditorServices {
public:
    bool AllocEditorScratch() override { return true; }
    void FreeEditorScratch() override { }
    bool IsEditorOpen() override { return false; }
    bool IsViewerDialogFree() override { return true; }
    void CloseViewerDialog() override { }
    void ClearViewerRequestMark() override { }
    void EditorQuerySuspend() override { }
    // False from the three save-question calls means no question is asked or kept.
    bool AskSaveBeforeQuit() override { return false; }
    bool SaveQuestionStands() override { return false; }
    bool BringBackSaveQuestion() override { return false; }
    bool IsAreaSelectPanelOpen() override { return false; }
    bool ReadSelectedArea(EditedAreaView&) override { return false; }
    void MarkMapViewsForRedraw() override { }
};

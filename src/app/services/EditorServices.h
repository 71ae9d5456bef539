#pragma once
// What the application core asks of the area editor. The editor installs its implementation in
// g_pEditorServices; without it the editor is closed and owns no scratch memory.
#include <cstdint>

class IEditorServices {
public:
    virtual ~IEditorServices() = default;

    // The editor's 1 MB scratch buffer, made at start-up and freed at shut-down; false when it
    // cannot be allocated.
    virtual bool AllocEditorScratch() = 0;
    virtual void FreeEditorScratch() = 0;

    // The editor's main window exists.
    virtual bool IsEditorOpen() = 0;
    // The editor's viewer request dialog is absent, or present with its flag set.
    virtual bool IsViewerDialogFree() = 0;
    // Closes the viewer request dialog (before a viewer return or entry is posted).
    virtual void CloseViewerDialog() = 0;
    // Clears the editor's viewer request mark.
    virtual void ClearViewerRequestMark() = 0;
    // The editor window's answer to a suspend query (only while the editor is open).
    virtual void EditorQuerySuspend() { }

    // The editor's area select panel exists: the window manager then holds the interface lock for
    // its whole frame step.
    virtual bool IsAreaSelectPanelOpen() { return false; }
};

// Installed before the game thread starts and removed after it ended; read from every thread.
inline IEditorServices* g_pEditorServices = nullptr;

/*
 * Guards each send on viewerReady being exactly 1. The wait box and the slot-list change are each
 * skipped when their window is absent. Clearing the flag makes any repeat call return null.
 */
#include "editor/ViewerSend.h"

#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "ui/common/WaitBox.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/window/WindowManager.h"

CAreaEditorWindow* BeginViewerSend()
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (editor == nullptr || editor->viewerReady != 1)
        return nullptr;
    CEditorWaitBox* box = CreateEditorWaitBox(editor);
    if (box != nullptr) {
        if (g_pWindowManager != nullptr)
            g_pWindowManager->OpenWindow(box, 1);
        box->SetCaption(GetText(295));
    }
    if (g_pServerControlWindow != nullptr)
        g_pServerControlWindow->EnableSlotListCommand(0);
    editor->viewerReady = 0;
    return editor;
}

#pragma once
// The editor's halves of the interface-queue handlers. The interface cannot see the editor, so the
// editor installs them; without it the handlers do only the interface's half.
#include <cstdint>

struct EditorUiHooks {
    // The viewer may (1) or may not (0) be sent into the edited area.
    void (*setViewerReady)(int32_t flag) = nullptr;
};
void SetEditorUiHooks(const EditorUiHooks& hooks);
const EditorUiHooks& GetEditorUiHooks();

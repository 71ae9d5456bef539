#pragma once
// The editor's halves of the interface-queue handlers and what the interface asks of the editor.
// The interface cannot see the editor, so the editor installs them; without it the handlers do only
// the interface's half and the questions have their answer for no editor.
#include <cstdint>

struct EditorUiHooks {
    // The viewer may (1) or may not (0) be sent into the edited area.
    void (*setViewerReady)(int32_t flag) = nullptr;
    // The editor asks whether to save before the program's quit, or saves for it: the quit is
    // under way, so no exit window opens over it.
    bool (*quitQuestionStands)() = nullptr;
};
void SetEditorUiHooks(const EditorUiHooks& hooks);
const EditorUiHooks& GetEditorUiHooks();

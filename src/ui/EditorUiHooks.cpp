/*
 * Holds one copy of the editor's hooks; each install replaces them all.
 */
#include "ui/EditorUiHooks.h"

namespace {

EditorUiHooks g_hooks;

} // namespace

void SetEditorUiHooks(const EditorUiHooks& hooks)
{
    g_hooks = hooks;
}

const EditorUiHooks& GetEditorUiHooks()
{
    return g_hooks;
}

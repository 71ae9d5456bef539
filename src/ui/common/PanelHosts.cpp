/*
 * Keeps the containers registered for the posts (the control window and the editor window) and the
 * installed post hooks. Unregistering clears a slot only while it still holds that same window, so
 * a window registered later is never cleared by an older one going away.
 */
#include "ui/common/PanelHosts.h"

#include <atomic>

namespace {

// Set and used on the interface thread; other threads' posts only ask whether a window exists.
std::atomic<CPanelContainer*> g_controlWindow { nullptr };
std::atomic<CPanelContainer*> g_editorWindow { nullptr };
PanelPostHooks g_postHooks;

} // namespace

void RegisterControlWindow(CPanelContainer* window)
{
    g_controlWindow.store(window);
}

void UnregisterControlWindow(CPanelContainer* window)
{
    // On a mismatch the slot keeps its newer window; the local copy of the argument takes the
    // current value and is not used again.
    g_controlWindow.compare_exchange_strong(window, nullptr);
}

CPanelContainer* GetControlWindow()
{
    return g_controlWindow.load();
}

void RegisterEditorWindow(CPanelContainer* window)
{
    g_editorWindow.store(window);
}

void UnregisterEditorWindow(CPanelContainer* window)
{
    g_editorWindow.compare_exchange_strong(window, nullptr);
}

CPanelContainer* GetEditorWindow()
{
    return g_editorWindow.load();
}

void SetPanelPostHooks(const PanelPostHooks& hooks)
{
    // Copied whole: a hook left null in the argument removes one installed earlier.
    g_postHooks = hooks;
}

const PanelPostHooks& GetPanelPostHooks()
{
    return g_postHooks;
}

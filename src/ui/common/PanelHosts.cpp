#include "ui/common/PanelHosts.h"

namespace {

// Interface thread only, like the windows themselves.
CPanelContainer* g_controlWindow = nullptr;
CPanelContainer* g_editorWindow = nullptr;
PanelPostHooks g_postHooks;

} // namespace

void RegisterControlWindow(CPanelContainer* window)
{
    g_controlWindow = window;
}

void UnregisterControlWindow(CPanelContainer* window)
{
    if (g_controlWindow == window)
        g_controlWindow = nullptr;
}

CPanelContainer* GetControlWindow()
{
    return g_controlWindow;
}

void RegisterEditorWindow(CPanelContainer* window)
{
    g_editorWindow = window;
}

void UnregisterEditorWindow(CPanelContainer* window)
{
    if (g_editorWindow == window)
        g_editorWindow = nullptr;
}

CPanelContainer* GetEditorWindow()
{
    return g_editorWindow;
}

void SetPanelPostHooks(const PanelPostHooks& hooks)
{
    g_postHooks = hooks;
}

const PanelPostHooks& GetPanelPostHooks()
{
    return g_postHooks;
}

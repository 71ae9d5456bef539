/*
 * Keeps the hooks in file-level tables: one slot per menu icon, one per off-screen view, and one
 * set of intro hooks. The setters ignore indices out of range. The getters answer null or false
 * for an empty slot. ClearMainMenuHooks resets every table to empty.
 */
#include "ui/console/MainMenuHooks.h"

namespace {

MenuWindowHook g_windowHooks[MENU_ICON_WINDOW_COUNT];
void (*g_viewHooks[OFFSCREEN_VIEW_COUNT])() = {};
MainMenuIntroHooks g_introHooks;

bool ValidIcon(int32_t icon)
{
    return icon >= 0 && icon < MENU_ICON_WINDOW_COUNT;
}

} // namespace

void SetMainMenuWindowHook(int32_t icon, const MenuWindowHook& hook)
{
    if (ValidIcon(icon))
        g_windowHooks[icon] = hook;
}

CWindowBase* MainMenuIconWindow(int32_t icon)
{
    if (!ValidIcon(icon) || g_windowHooks[icon].instance == nullptr)
        return nullptr;
    return g_windowHooks[icon].instance();
}

bool CreateMainMenuIconWindow(int32_t icon)
{
    if (!ValidIcon(icon) || g_windowHooks[icon].create == nullptr)
        return false;
    // Reports only that a maker existed and was called; whether a window now exists is not
    // checked.
    g_windowHooks[icon].create();
    return true;
}

void SetOffscreenViewHook(int32_t view, void (*render)())
{
    if (view >= 0 && view < OFFSCREEN_VIEW_COUNT)
        g_viewHooks[view] = render;
}

void RenderOffscreenViews()
{
    for (auto* render : g_viewHooks)
        if (render != nullptr)
            render();
}

void SetMainMenuIntroHooks(const MainMenuIntroHooks& hooks)
{
    g_introHooks = hooks;
}

const MainMenuIntroHooks& GetMainMenuIntroHooks()
{
    return g_introHooks;
}

void ClearMainMenuHooks()
{
    for (MenuWindowHook& hook : g_windowHooks)
        hook = {};
    for (auto*& render : g_viewHooks)
        render = nullptr;
    g_introHooks = {};
}

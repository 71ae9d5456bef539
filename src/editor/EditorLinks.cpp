/*
 * Keeps, in file-static storage, the links and hook sets that let editor parts reach each other
 * and the rest of the program. Each setter replaces a whole set, and each getter returns it by
 * reference, so a caller that changes one entry must read the set, edit it and store it back.
 */
#include "editor/EditorLinks.h"

#include "editor/AreaSelectPanel.h"

namespace {

MapViewLink g_views[kMapModeCount];
EditorDialogHooks g_dialogs;
bool (*g_viewerInGame)() = nullptr;

} // namespace

MapViewLink& MapViewOf(int32_t mode)
{
    static MapViewLink none;
    // An out-of-range mode gets a shared empty link that is reset on each call, so writes through
    // it never last.
    if (mode < 0 || mode >= kMapModeCount) {
        none = {};
        return none;
    }
    return g_views[mode];
}

CMapViewCamera* CurrentCamera()
{
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    // A map mode at or past the count gives null.
    if (panel == nullptr || panel->mapMode >= kMapModeCount)
        return nullptr;
    return g_views[panel->mapMode].camera;
}

void SetEditorDialogHooks(const EditorDialogHooks& hooks)
{
    g_dialogs = hooks;
}

const EditorDialogHooks& GetEditorDialogHooks()
{
    return g_dialogs;
}

void SetViewerInGameQuery(bool (*query)())
{
    g_viewerInGame = query;
}

bool IsViewerInGame()
{
    // Without an installed query, this answers false.
    return g_viewerInGame != nullptr && g_viewerInGame();
}

namespace {
FloorViewHooks g_floorViews;
} // namespace

void SetFloorViewHooks(const FloorViewHooks& hooks)
{
    g_floorViews = hooks;
}

const FloorViewHooks& GetFloorViewHooks()
{
    return g_floorViews;
}

namespace {
ObjectTypeNameFn g_objectTypeName = nullptr;
} // namespace

void SetObjectTypeNameLookup(ObjectTypeNameFn fn)
{
    g_objectTypeName = fn;
}

const char* GetObjectTypeName(int32_t type)
{
    const char* name = g_objectTypeName != nullptr ? g_objectTypeName(type) : nullptr;
    // A missing lookup or a null name both give the empty string.
    return name != nullptr ? name : "";
}

namespace {
FieldViewHooks g_fieldView;
} // namespace

void SetFieldViewHooks(const FieldViewHooks& hooks)
{
    g_fieldView = hooks;
}

const FieldViewHooks& GetFieldViewHooks()
{
    return g_fieldView;
}

#pragma once
// How the editor's parts find one another and what they ask of the rest of the program. Panels
// that come later (the map views, the placement palette, the dialogs) fill their entries; an empty
// entry stands for a part that does not exist, and a call into it does nothing.
#include <cstdint>

class CWindowBase;
class CMapViewCamera;

// The map views of the three map modes: 0 the field, 1 the first dungeon's floors, 2 the second's.
constexpr int32_t kMapModeCount = 3;
struct MapViewLink {
    CWindowBase* window = nullptr;
    CMapViewCamera* camera = nullptr;
    // The floor a floor-map view shows (its floor slot).
    int32_t floor = 0;
};
MapViewLink& MapViewOf(int32_t mode);
// The camera of the view the select panel's map mode names, or null.
CMapViewCamera* CurrentCamera();

struct EditorDialogHooks {
    void (*openNewArea)(CWindowBase* owner) = nullptr;
    void (*openLoad)(CWindowBase* owner) = nullptr;
    void (*openSave)(CWindowBase* owner) = nullptr;
    // The save dialog exists (the editor waits for it to go when a close sent the operator there).
    bool (*saveDialogExists)() = nullptr;
    void (*openNewWorld)(CWindowBase* owner) = nullptr;
    void (*openAreaWords)(CWindowBase* owner) = nullptr;
    void (*openSettings)(CWindowBase* owner) = nullptr;
    void (*openFreeText)(CWindowBase* owner) = nullptr;
};
void SetEditorDialogHooks(const EditorDialogHooks& hooks);
const EditorDialogHooks& GetEditorDialogHooks();

// The viewer client is in the game: the editor then refuses every change. The program links it to
// the message hub; without it the viewer is never in the game.
void SetViewerInGameQuery(bool (*query)());
bool IsViewerInGame();

// What the placement palette asks of the floor-map views (map modes 1 and 2); the views install
// them. Without them no room is lifted and a pick arms nothing.
class CDungeonRoom;
class CCatalogueEntry;
struct FloorViewHooks {
    // The room the view of the mode holds lifted off its floor, or null.
    CDungeonRoom* (*draggedRoom)(int32_t mode) = nullptr;
    // The view of the mode takes the entry as the part it places.
    void (*setPickedEntry)(int32_t mode, CCatalogueEntry* entry) = nullptr;
    // The map mode became the view's: it puts its lifted room back and draws its floor again.
    void (*showFloor)(int32_t mode) = nullptr;
    // The view of the mode shows the floor (the viewer client went there).
    void (*selectFloor)(int32_t mode, int32_t floor) = nullptr;
};
void SetFloorViewHooks(const FloorViewHooks& hooks);
const FloorViewHooks& GetFloorViewHooks();

// The display name of a room object type (the object tool's type table, installed with the tool).
// The statue dialog's caption names the object by it; without it the name is empty.
using ObjectTypeNameFn = const char* (*)(int32_t type);
void SetObjectTypeNameLookup(ObjectTypeNameFn fn);
const char* GetObjectTypeName(int32_t type);

// What the placement palette asks of the field-map view (map mode 0); the view installs them.
// Without them no object is held and a pick arms nothing.
class CFieldLayout;
class CFieldObject;
struct FieldViewHooks {
    // The object the view holds out of that field's grids, or null.
    CFieldObject* (*heldObject)(const CFieldLayout* field) = nullptr;
    // The palette's selected entry became the object to place.
    void (*armNewObject)() = nullptr;
    // The select panel's world or map mode may have changed.
    void (*followSelection)() = nullptr;
    // The map mode became the field's: the view puts its held object back and draws the field again.
    void (*showField)() = nullptr;
};
void SetFieldViewHooks(const FieldViewHooks& hooks);
const FieldViewHooks& GetFieldViewHooks();

// The field-map view's edit tools: picking and dragging with the move tool, the place tool's new
// object and the end of place mode, the delete tool, and the mask of cells the current object can
// never cover.
#include "editor/FieldMapView.h"

#include "area/FieldLayout.h"
#include "area/FieldObjectDef.h"
#include "area/WorldData.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/PlacementPalette.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <cstring>

namespace {

constexpr uint32_t kMaskColour = 0x44FF0000;
// FieldPlaceModeEnds compares these limits with the field's counts after each placement.
constexpr int32_t kSpawnPointLimit = 12;
constexpr int32_t kType1Limit = 20;
constexpr int32_t kSubObjectLimit = 30;
constexpr int32_t kBaseObjectLimit = 35;
constexpr int32_t kTreeLimit = 35;

void MarkEditorEdited()
{
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

// The footprint is half-open. For example, x = 3 with extentX 2 covers cells 3 and 4 only.
bool InCells(const CFieldObject& object, int32_t x, int32_t z)
{
    return x >= object.x && x < object.x + object.extentX && z >= object.z && z < object.z + object.extentZ;
}

} // namespace

// The anchor is narrowed to uint8_t, and the world position becomes the footprint's centre. For
// example, extentX 2 at x 5 gives worldX = 1200 + 5 * kCellSize.
void CFieldMapView::MoveObjectTo(CFieldObject& object, int32_t x, int32_t z)
{
    object.x = static_cast<uint8_t>(x);
    object.z = static_cast<uint8_t>(z);
    object.worldX = static_cast<float>(object.extentX) * 600.0f + static_cast<float>(x) * kCellSize;
    object.worldZ = static_cast<float>(object.extentZ) * 600.0f + static_cast<float>(z) * kCellSize;
}

// A copy is moved and tested, so the real object's cells and world position stay as they are
// whatever CanPlaceObject answers.
bool CFieldMapView::FitsAt(const CFieldObject& object, int32_t x, int32_t z) const
{
    // Anchors outside the grid are refused, as the layout's own test does.
    if (fieldLayout == nullptr || x < 0 || z < 0 || x >= kCells || z >= kCells)
        return false;
    CFieldObject copy(object.type, object.variant, 0, 0, object.extentX, object.extentZ, object.flags);
    MoveObjectTo(copy, x, z);
    return fieldLayout->CanPlaceObject(&copy);
}

// Tool 0 (move) gives the held object and tool 1 (place) the new object. Any other tool gives
// null. With no select panel, the tool counts as 0.
CFieldObject* CFieldMapView::CurrentObject() const
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    const int32_t tool = select != nullptr ? select->editTool : 0;
    if (tool == 0)
        return heldObject;
    if (tool == 1)
        return newObject;
    return nullptr;
}

// The mask is rebuilt before the quads because BuildMaskQuads reads it. The image, palette, info
// panel and edited mark then follow every change.
void CFieldMapView::AfterObjectsChanged(bool rebuildMask)
{
    if (rebuildMask) {
        BuildPlaceableMask();
        BuildMaskQuads();
    }
    RefreshImage();
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->UpdateEnabledStates();
    RefreshAreaInfoPanel();
    MarkEditorEdited();
}

// The mask.

void CFieldMapView::BuildPlaceableMask()
{
    // A mask cell of 1 is one the current object cannot cover. All cells start at 1, and every
    // anchor where the object fits clears its footprint. Without a current object or layout, the
    // old mask stays.
    const CFieldObject* current = CurrentObject();
    if (current == nullptr || fieldLayout == nullptr)
        return;
    std::memset(placeableMask, 1, sizeof placeableMask);
    for (int32_t x = 0; x < kCells; ++x) {
        for (int32_t z = 0; z < kCells; ++z) {
            if (!FitsAt(*current, x, z))
                continue;
            // A type-7 object keeps the 3 x 3 block around its anchor.
            const bool block = current->type == 7;
            // For example, a type-7 object fitting at anchor (0,0) clears cells -1..1, which clip
            // to 0..1.
            const int32_t x0 = block ? x - 1 : x, z0 = block ? z - 1 : z;
            const int32_t w = block ? 3 : current->extentX, d = block ? 3 : current->extentZ;
            for (int32_t u = x0; u < x0 + w; ++u)
                for (int32_t v = z0; v < z0 + d; ++v)
                    if (u >= 0 && v >= 0 && u < kCells && v < kCells)
                        placeableMask[u][v] = 0;
        }
    }
}

void CFieldMapView::BuildMaskQuads()
{
    // The counts are set from the mask before the lock. Without a buffer or a successful lock they
    // stay, and no vertices are written.
    int32_t quads = 0;
    for (const auto& column : placeableMask)
        for (uint8_t cell : column)
            quads += cell != 0 ? 1 : 0;
    maskQuadCount = quads;
    maskVertexCount = quads * 4;
    void* data = nullptr;
    if (maskVertices == nullptr || maskVertices->Lock(0, 0, &data, 0) != plat::gfx::Result::Ok || data == nullptr)
        return;
    auto* out = static_cast<mapview::WorldVertex*>(data);
    for (int32_t x = 0; x < kCells; ++x) {
        for (int32_t z = 0; z < kCells; ++z) {
            if (placeableMask[x][z] == 0)
                continue;
            const float x0 = static_cast<float>(x) * kCellSize, x1 = static_cast<float>(x + 1) * kCellSize;
            const float z0 = static_cast<float>(z) * kCellSize, z1 = static_cast<float>(z + 1) * kCellSize;
            *out++ = { x0, 0.0f, z0, kMaskColour, 0, 0.0f, 0.0f };
            *out++ = { x0, 0.0f, z1, kMaskColour, 0, 0.0f, 0.0f };
            *out++ = { x1, 0.0f, z0, kMaskColour, 0, 0.0f, 0.0f };
            *out++ = { x1, 0.0f, z1, kMaskColour, 0, 0.0f, 0.0f };
        }
    }
    maskVertices->Unlock();
}

// Move tool.

void CFieldMapView::PickObjectAt(int32_t x, int32_t z)
{
    if (fieldLayout == nullptr)
        return;
    // A press on the held object's own cells starts a new drag without picking again.
    if (heldObject != nullptr && InCells(*heldObject, x, z)) {
        dragging = 1;
        // The grab offset keeps the pressed cell under the mouse. For example, anchor (4,6)
        // pressed at (5,7) gives a grab of (1,1).
        grabX = x - heldObject->x;
        grabZ = z - heldObject->z;
        return;
    }
    CFieldObject* found = fieldLayout->GetObjectAt(x, z);
    if (found == nullptr)
        return;
    // The previous held object goes back into the layout first, so only one object is ever held.
    if (heldObject != nullptr)
        fieldLayout->PlaceObject(heldObject);
    heldObject = found;
    // The held object lives outside the layout until PlaceObject puts it back through the next
    // pick, DropHeldObject or LeaveHeldObject.
    fieldLayout->UnlinkObject(found);
    dragging = 1;
    grabX = x - found->x;
    grabZ = z - found->z;
    BuildPlaceableMask();
    BuildMaskQuads();
    RefreshImage();
}

// This runs each frame while dragging. The target anchor is the mouse cell minus the grab offset,
// and a mouse outside the client changes nothing.
void CFieldMapView::StepDrag()
{
    float mx = 0.0f, my = 0.0f;
    if (dragging == 0 || heldObject == nullptr || fieldLayout == nullptr
        || !ScreenToClientPoint(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
        return;
    int32_t cx = 0, cz = 0;
    ClientToCell(mx, my, &cx, &cz);
    dragTargetX = cx - grabX;
    dragTargetZ = cz - grabZ;
    // RunPhase sets dragValid to 1 before each call, so it reads 0 only for a frame whose target
    // does not fit.
    if (!FitsAt(*heldObject, dragTargetX, dragTargetZ)) {
        dragValid = 0;
        return;
    }
    // When the target matches the current anchor, nothing moves and the edit is not marked.
    if (dragTargetX == heldObject->x && dragTargetZ == heldObject->z)
        return;
    MoveObjectTo(*heldObject, dragTargetX, dragTargetZ);
    MarkEditorEdited();
}

// Place tool.

CFieldObject* CFieldMapView::CreatePaletteObject() const
{
    // The caller owns the returned heap object. The result is null with no palette, with an
    // out-of-range selection or with an unlisted type.
    const CPlacementPalette* palette = g_pPlacementPalette;
    if (palette == nullptr || palette->selectedEntry < 0
        || static_cast<size_t>(palette->selectedEntry) >= palette->entries.size())
        return nullptr;
    const PaletteEntry& entry = palette->entries[static_cast<size_t>(palette->selectedEntry)];
    const auto type = static_cast<uint8_t>(entry.type), variant = static_cast<uint8_t>(entry.variant);
    const auto w = static_cast<uint8_t>(entry.width), d = static_cast<uint8_t>(entry.depth);
    const auto flags = static_cast<uint8_t>(entry.flags);
    switch (entry.type) {
    // Types 0, 1, 2 and 7 become sub-objects, types 3 and 4 base objects, and type 8 a spawn
    // point.
    case 0: case 1: case 2: case 7:
        return new CFieldSubObject(type, variant, 0, 0, w, d, flags);
    case 3: case 4:
        return new CFieldBaseObject(type, variant, 0, 0, w, d, flags);
    case 8: {
        auto* point = new CFieldSpawnPoint(variant, 0, 0);
        point->flags = flags;
        // Without a world, the enemy group is rolled from three -1 ids.
        int32_t ids[3] = { -1, -1, -1 };
        if (fieldLayout != nullptr && fieldLayout->World() != nullptr)
            fieldLayout->World()->GetEnemyIds(ids, 0, 0);
        point->RollEnemyGroup(ids);
        return point;
    }
    default:
        return nullptr;
    }
}

// The old new object is always deleted. The mask is rebuilt only when the palette yields a new
// one.
void CFieldMapView::RenewNewObject()
{
    delete newObject;
    newObject = nullptr;
    newObjectPlaceable = 0;
    if (fieldLayout == nullptr)
        return;
    newObject = CreatePaletteObject();
    if (newObject == nullptr)
        return;
    BuildPlaceableMask();
    BuildMaskQuads();
    RefreshImage();
}

void CFieldMapView::StepNewObject()
{
    if (newObject == nullptr || fieldLayout == nullptr)
        return;
    float mx = 0.0f, my = 0.0f;
    // The result is ignored here, so the object follows the mouse even outside the client.
    ScreenToClientPoint(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my);
    int32_t cx = 0, cz = 0;
    ClientToCell(mx, my, &cx, &cz);
    // The object follows the mouse outside the client too; a cell off the grid is never placeable.
    newObjectPlaceable = FitsAt(*newObject, cx, cz) ? 1 : 0;
    if (cx >= 0 && cz >= 0 && cx < kCells && cz < kCells)
        MoveObjectTo(*newObject, cx, cz);
}

void CFieldMapView::PlaceNewObject()
{
    if (newObject == nullptr || newObjectPlaceable == 0 || fieldLayout == nullptr)
        return;
    // The layout takes placed, and newObject is refilled from the same palette entry so the next
    // press can place again.
    CFieldObject* placed = newObject;
    fieldLayout->PlaceObject(placed);
    newObject = CreatePaletteObject();
    newObjectPlaceable = 0;
    // The placed object is shown and counted even when nothing more can be made to place.
    AfterObjectsChanged(newObject != nullptr);
    // placed is still read after handing it over, to decide whether this placement ends place
    // mode.
    if (FieldPlaceModeEnds(*fieldLayout, *placed)) {
        if (g_pAreaSelectPanel != nullptr)
            g_pAreaSelectPanel->SetEditTool(0);
        FollowSelection();
    }
}

// The result is true when the placed type has reached its limit. Types 0 and 7 allow only one. On
// ruins, a tree ends the mode when another copy of its template would pass 35; for example, 30
// trees plus a 6-part template gives 36. A missing template also ends the mode.
bool FieldPlaceModeEnds(const CFieldLayout& field, const CFieldObject& placed)
{
    switch (placed.type) {
    case 8:
        return field.CountSpawnPoints() >= kSpawnPointLimit;
    case 0:
        return field.CountType0Objects() != 0;
    case 7:
        return field.CountType7Objects() != 0;
    case 1:
        return field.CountType1Objects() >= kType1Limit;
    case 2:
        return field.CountSubObjects() >= kSubObjectLimit;
    case 3:
        return field.CountBaseObjects() >= kBaseObjectLimit;
    case 4:
        if (field.GetFieldType() == kFieldRuins) {
            const TreeTemplate* tree = GetTreeTemplate(placed.variant);
            return tree == nullptr || field.CountTrees() + tree->partCount > kTreeLimit;
        }
        return field.CountTrees() >= kTreeLimit;
    default:
        return false;
    }
}

// Delete tool.

void CFieldMapView::DeleteObjectAt(int32_t x, int32_t z)
{
    if (fieldLayout == nullptr || x < 0 || z < 0 || x >= kCells || z >= kCells)
        return;
    CFieldObject* object = fieldLayout->CoveredAt(x, z);
    // The main structure and the lake stay: nothing could place them again.
    if (object == nullptr || !InCells(*object, x, z) || object->type == 0 || object->type == 7)
        return;
    fieldLayout->DeleteObject(object);
    AfterObjectsChanged(false);
}

bool CFieldMapView::HasRemovableObjects() const
{
    // A held object sits outside the layout, so the anchor scan below would miss it.
    if (heldObject != nullptr && heldObject->type != 0 && heldObject->type != 7)
        return true;
    if (fieldLayout == nullptr)
        return false;
    for (int32_t x = 0; x < kCells; ++x)
        for (int32_t z = 0; z < kCells; ++z)
            if (const CFieldObject* o = fieldLayout->AnchorAt(x, z); o != nullptr && o->type != 0 && o->type != 7)
                return true;
    return false;
}

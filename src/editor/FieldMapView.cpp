/*
 * Hosts the field map window and keeps the global view pointer and field-view hooks pointing at
 * it. The view owns the terrain and mask GPU buffers, a live zoomed camera and a full-field
 * camera. Each frame RunPhase calls FollowSelection, which tracks the select panel's world, tool
 * and map mode and reacts only to changes; the frame then steps the drag and the new object. Mouse
 * presses go from screen to client to world to cell before reaching the tool methods. The held and
 * new objects belong to the view while outside the layout; detaching and destruction put the held
 * one back when its field is still in the area and delete it otherwise.
 */
#include "editor/FieldMapView.h"

#include "app/Angle.h"
#include "app/DisplayDevice.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/MapToolPalette.h"
#include "editor/MiniMapViews.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cstring>

// The constructor sets this pointer. The destructor clears it only while it still points at that
// view.
CFieldMapView* g_pFieldMapView = nullptr;

namespace {

using namespace plat::gfx;

// XYZ | DIFFUSE | SPECULAR | TEX1.
constexpr uint32_t kWorldVertexFvf = 0x1C2;
constexpr uint32_t kWriteOnly = 0x8;

// The held object is returned only for the field the view currently shows, and null for any other
// field.
CFieldObject* HeldObjectHook(const CFieldLayout* field)
{
    const CFieldMapView* view = g_pFieldMapView;
    return view != nullptr && field != nullptr && view->fieldLayout == field ? view->HeldObjectInField() : nullptr;
}

void FollowSelectionHook()
{
    if (CFieldMapView* view = g_pFieldMapView)
        view->FollowSelection();
}

void ArmNewObjectHook()
{
    if (CFieldMapView* view = g_pFieldMapView)
        view->ArmNewObject();
}

// The view follows the selection first so fieldLayout is current; the held object then drops into
// that field.
void ShowFieldHook()
{
    if (CFieldMapView* view = g_pFieldMapView) {
        view->FollowSelection();
        view->DropHeldObject();
        view->RefreshImage();
    }
}

// The pointer is nulled after release, so a second call does nothing.
template <typename T> void ReleaseResource(T*& resource)
{
    if (resource != nullptr)
        resource->Release();
    resource = nullptr;
}

} // namespace

// The view takes map-view slot 0 as window and camera on floor 0. The viewer marker is a 1600-unit
// square centred on the origin. The mask starts all 0, so nothing is marked before the first
// build.
CFieldMapView::CFieldMapView()
{
    g_pFieldMapView = this;
    MapViewOf(0).window = this;
    MapViewOf(0).camera = this;
    MapViewOf(0).floor = 0;
    FieldViewHooks hooks;
    hooks.heldObject = HeldObjectHook;
    hooks.armNewObject = ArmNewObjectHook;
    hooks.followSelection = FollowSelectionHook;
    hooks.showField = ShowFieldHook;
    SetFieldViewHooks(hooks);
    constexpr float kU0 = 0.9375f, kU1 = 0.96484375f, kV0 = 0.46875f, kV1 = 0.50390625f;
    viewerMarker[0] = { -800, 0, 800, 0xFFFFFFFF, 0, kU0, kV0 };
    viewerMarker[1] = { -800, 0, -800, 0xFFFFFFFF, 0, kU0, kV1 };
    viewerMarker[2] = { 800, 0, 800, 0xFFFFFFFF, 0, kU1, kV0 };
    viewerMarker[3] = { 800, 0, -800, 0xFFFFFFFF, 0, kU1, kV1 };
    std::memset(placeableMask, 0, sizeof placeableMask);
}

// The order matters here: buffers are released, then the hooks are unregistered and slot 0 cleared
// only if they are still this view's. Finally the held object is returned to a field still in the
// area, or deleted, and the new object is deleted.
CFieldMapView::~CFieldMapView()
{
    ReleaseBuffers();
    if (g_pFieldMapView == this) {
        g_pFieldMapView = nullptr;
        SetFieldViewHooks({});
    }
    if (MapViewOf(0).window == this)
        MapViewOf(0) = {};
    ForgetMapImageOwner(this);
    LeaveHeldObject(fieldLayout != nullptr && FieldStillInArea(fieldLayout));
    delete newObject;
    newObject = nullptr;
}

CFieldMapView* CreateFieldMapView(CWindowBase* owner)
{
    auto* view = new CFieldMapView();
    view->owner = owner;
    return view;
}

void CFieldMapView::ReleaseBuffers()
{
    ReleaseResource(terrainVertices);
    ReleaseResource(terrainIndices);
    ReleaseResource(maskVertices);
    ReleaseResource(maskIndices);
    maskVertexCount = 0;
    maskQuadCount = 0;
}

// The phase callbacks are set before the base Open. Both cameras sit above the field's centre at
// kCameraHeight, turned by the two rotations. The full projection covers the whole field, and
// ApplyZoom sets up the live one. Buffers are created only where missing.
void CFieldMapView::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(kClientSize, kClientSize);
    alpha = 0.0f;
    backgroundAlpha = 1.0f;
    alphaByte = 0;
    backgroundAlphaByte = 255;
    caption = GetText(119);
    for (CViewTransform* camera : { &liveCamera, &fullCamera }) {
        camera->SetIdentity();
        camera->SetTranslation(kFieldSize / 2.0f, kCameraHeight, kFieldSize / 2.0f);
        camera->RotateX(kAnglePi / 2.0f);
        camera->RotateZ(kAnglePi);
        camera->UpdateViewMatrix();
    }
    plat::MatrixOrthoLH(&fullProjection, kFieldSize, kFieldSize, 0.0f, 5000.0f);
    ApplyZoom();
    CreateTerrainMesh();
    CreateMaskBuffers();
}

// The index pattern is written once when the index buffer is created, so BuildMaskQuads only
// rewrites vertices. The result of creating the vertex buffer is not checked here; BuildMaskQuads
// skips a null buffer.
void CFieldMapView::CreateMaskBuffers()
{
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    if (maskVertices == nullptr)
        device->CreateVertexBuffer(kMaskQuads * 4 * sizeof(mapview::WorldVertex), kWriteOnly, kWorldVertexFvf,
                                   Pool::Managed, &maskVertices);
    if (maskIndices != nullptr
        || device->CreateIndexBuffer(kMaskQuads * 6 * sizeof(uint16_t), kWriteOnly, Format::Index16, Pool::Managed,
                                     &maskIndices)
            != Result::Ok
        || maskIndices == nullptr)
        return;
    void* data = nullptr;
    if (maskIndices->Lock(0, 0, &data, 0) != Result::Ok || data == nullptr)
        return;
    auto* out = static_cast<uint16_t*>(data);
    for (int32_t k = 0; k < kMaskQuads; ++k) {
        // Each quad uses four consecutive vertices, and 4 * k must fit in 16 bits.
        const auto base = static_cast<uint16_t>(4 * k);
        const uint16_t quad[6] = { base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                   static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                   static_cast<uint16_t>(base + 3) };
        std::memcpy(out + 6 * k, quad, sizeof quad);
    }
    maskIndices->Unlock();
}

// Camera.

void CFieldMapView::ApplyZoom()
{
    // The view width is the field size divided by the zoom factor; factor 2 gives half the field.
    // The camera is then re-centred so the clamp applies to the new width.
    viewWidth = kFieldSize / kZoomFactors[zoomIndex];
    plat::MatrixOrthoLH(&liveProjection, viewWidth, viewWidth, 0.0f, 5000.0f);
    CentreCamera(CentreX(), CentreZ());
}

// The centre is clamped so the view stays on the field. With a view of half the field, x 0 becomes
// a quarter of kFieldSize. If the view were wider than the field, the later clamps win.
void CFieldMapView::CentreCamera(float x, float z)
{
    const float half = viewWidth / 2.0f;
    if (x - half < 0.0f)
        x = half;
    if (x + half > kFieldSize)
        x = kFieldSize - half;
    if (z - half < 0.0f)
        z = half;
    if (z + half > kFieldSize)
        z = kFieldSize - half;
    liveCamera.SetTranslation(x, kCameraHeight, z);
    liveCamera.UpdateViewMatrix();
}

// Each flag marks a side where more field lies beyond the view's edge.
void CFieldMapView::UpdateScrollFlags()
{
    // Screen right looks along -x, so the field's low x lies to the right.
    const float half = viewWidth / 2.0f;
    const float x = CentreX(), z = CentreZ();
    scrollFlags = 0;
    if (x - half > 0.0f)
        scrollFlags |= SCROLL_RIGHT;
    if (x + half < kFieldSize)
        scrollFlags |= SCROLL_LEFT;
    if (z - half > 0.0f)
        scrollFlags |= SCROLL_UP;
    if (z + half < kFieldSize)
        scrollFlags |= SCROLL_DOWN;
}

// Mouse.

void CFieldMapView::ClientToWorld(float mx, float my, float* wx, float* wz) const
{
    // Before a client size exists, kClientSize is used so the scale never divides by zero.
    const float width = clientWidth > 0.0f ? clientWidth : static_cast<float>(kClientSize);
    const float height = clientHeight > 0.0f ? clientHeight : static_cast<float>(kClientSize);
    // s is world units per client pixel. x is mirrored and z grows downward, so the client's
    // middle maps to the camera centre.
    const float s = viewWidth / width;
    *wx = CentreX() - s * (mx - width / 2.0f);
    *wz = CentreZ() + s * (my - height / 2.0f);
}

void CFieldMapView::ClientToCell(float mx, float my, int32_t* cx, int32_t* cz) const
{
    float wx = 0.0f, wz = 0.0f;
    ClientToWorld(mx, my, &wx, &wz);
    *cx = static_cast<int32_t>(wx / kCellSize);
    *cz = static_cast<int32_t>(wz / kCellSize);
}

// The converted point is written even when it falls outside the client; only the return value
// reports whether it is inside.
bool CFieldMapView::ScreenToClientPoint(float sx, float sy, float* mx, float* my) const
{
    float px = sx, py = sy;
    ScreenToClient(&px, &py);
    *mx = px;
    *my = py;
    return px >= 0.0f && py >= 0.0f && px < clientWidth && py < clientHeight;
}

// Selection.

bool CFieldMapView::IsEditLocked()
{
    // Editing is locked while the selected world's event flag is set or while the viewer is in the
    // game.
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select != nullptr && select->selectedWorld != nullptr && select->selectedWorld->EventFlag() != 0)
        return true;
    return IsViewerInGame();
}

bool CFieldMapView::FieldStillInArea(const CFieldLayout* field)
{
    const CAreaData* area = g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
    return area != nullptr && field != nullptr && area->FindWorldByField(field);
}

// This runs every frame and before presses. It attaches or detaches only when the world or field
// changes, and reacts to the tool only when the tool or map mode changes.
void CFieldMapView::FollowSelection()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    const CAreaData* area = g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
    CWorldData* world = select != nullptr && area != nullptr ? select->selectedWorld : nullptr;
    // A world the area no longer holds is never read.
    if (world != nullptr && std::find(area->Worlds().begin(), area->Worlds().end(), world) == area->Worlds().end())
        world = nullptr;
    CFieldLayout* field = world != nullptr ? world->Field() : nullptr;
    if (world != m_seenWorld || field != m_seenField) {
        m_seenWorld = world;
        m_seenField = field;
        // Losing the world only lets go of the field; the editor hides the view when it wants to.
        if (field != nullptr) {
            SetFieldLayout(field);
            RefreshImage();
        } else {
            DetachField();
        }
    }
    // Another tool or map mode puts the held object back; the place tool gets a fresh object.
    const int32_t tool = select != nullptr ? select->editTool : 0;
    const int32_t mode = select != nullptr ? select->mapMode : 0;
    if (tool == m_seenTool && mode == m_seenMode)
        return;
    // The place tool gets a fresh object only on entering tool 1 in mode 0 from any other tool or
    // mode combination.
    const bool toPlace = tool == 1 && (m_seenTool != 1 || m_seenMode != 0) && mode == 0;
    m_seenTool = tool;
    m_seenMode = mode;
    if (heldObject != nullptr) {
        DropHeldObject();
        RefreshImage();
    }
    if (toPlace)
        RenewNewObject();
}

// The held object is returned or deleted, and the new object is deleted, before the field is
// forgotten.
void CFieldMapView::DetachField()
{
    LeaveHeldObject(fieldLayout != nullptr && FieldStillInArea(fieldLayout));
    delete newObject;
    newObject = nullptr;
    newObjectPlaceable = 0;
    dragging = 0;
    fieldLayout = nullptr;
    // The next look at the selection attaches again, whatever world it finds.
    m_seenWorld = nullptr;
    m_seenField = nullptr;
}

void CFieldMapView::ArmNewObject()
{
    // Coming from another tool, following the selection makes the object; a pick while placing
    // replaces it here.
    const bool wasPlacing = m_seenTool == 1 && m_seenMode == 0;
    FollowSelection();
    if (wasPlacing)
        RenewNewObject();
}

// DetachField clears m_seenWorld, so the world is saved and restored. m_seenField is set to the
// layout so the next FollowSelection does not attach again. A null layout hides the window.
void CFieldMapView::SetFieldLayout(CFieldLayout* layout)
{
    CWorldData* seen = m_seenWorld;
    DetachField();
    m_seenWorld = seen;
    fieldLayout = layout;
    m_seenField = layout;
    if (layout != nullptr)
        RecolourTerrain();
    else
        state = WINDOW_HIDDEN;
}

// With true, fieldLayout must be non-null, since the held object is placed into it.
void CFieldMapView::LeaveHeldObject(bool worldStillThere)
{
    if (heldObject == nullptr)
        return;
    if (worldStillThere)
        fieldLayout->PlaceObject(heldObject);
    else
        delete heldObject;
    heldObject = nullptr;
    dragging = 0;
}

// Unlike LeaveHeldObject, this checks the field itself before choosing between placing and
// deleting.
void CFieldMapView::DropHeldObject()
{
    dragging = 0;
    if (heldObject == nullptr)
        return;
    if (fieldLayout != nullptr && FieldStillInArea(fieldLayout))
        fieldLayout->PlaceObject(heldObject);
    else
        delete heldObject;
    heldObject = nullptr;
}

CFieldObject* CFieldMapView::HeldObjectInField() const
{
    return fieldLayout != nullptr ? heldObject : nullptr;
}

// Frames.

uint8_t CFieldMapView::OnActivate(uint8_t active)
{
    // Losing activation ends any drag and clears both active flags.
    const uint8_t result = CWindowBase::OnActivate(active);
    if (active == 0) {
        activeFlags[0] = 0;
        activeFlags[1] = 0;
        dragging = 0;
    }
    return result;
}

// This is a static phase callback and receives the window it was set on.
void CFieldMapView::RunPhase(CWindowBase* window)
{
    auto* self = static_cast<CFieldMapView*>(window);
    self->FollowSelection();
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->worldSelected != 0 && self->fieldLayout != nullptr) {
        // A button released outside the window still ends the drag here.
        if (!ui::LeftHeld())
            self->dragging = 0;
        if (self->focused != 0 && g_pMapToolPalette != nullptr)
            g_pMapToolPalette->PollKeys();
        self->UpdateScrollFlags();
        self->dragValid = 1;
        self->StepDrag();
        self->StepNewObject();
    }
    PanelRunningPhase(window);
}

// Presses.

void CFieldMapView::OnLButtonDown(float x, float y)
{
    // The base handler and FollowSelection run first so fieldLayout is current. The cell is then
    // clamped to the grid; for example, -1 becomes 0.
    CWindowBase::OnLButtonDown(x, y);
    FollowSelection();
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    float mx = 0.0f, my = 0.0f;
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->worldSelected == 0 || select == nullptr
        || fieldLayout == nullptr || IsEditLocked() || !ScreenToClientPoint(x, y, &mx, &my))
        return;
    int32_t cx = 0, cz = 0;
    ClientToCell(mx, my, &cx, &cz);
    cx = cx < 0 ? 0 : cx >= kCells ? kCells - 1 : cx;
    cz = cz < 0 ? 0 : cz >= kCells ? kCells - 1 : cz;
    switch (select->editTool) {
    case 0:
        PickObjectAt(cx, cz);
        break;
    case 1:
        // The object goes where the press is, whatever the last frame saw.
        if (newObject != nullptr) {
            // The move comes before the test so placeability matches the pressed cell.
            MoveObjectTo(*newObject, cx, cz);
            newObjectPlaceable = FitsAt(*newObject, cx, cz) ? 1 : 0;
        }
        PlaceNewObject();
        break;
    case 2:
        DeleteObjectAt(cx, cz);
        break;
    default:
        break;
    }
}

void CFieldMapView::OnLButtonUp(float x, float y)
{
    CWindowBase::OnLButtonUp(x, y);
    dragging = 0;
}

namespace {

// The world point under the operator's right press, for the viewer's walk (unclamped).
void StoreViewerTarget(float x, float z)
{
    // The slot table is locked around the write so the three coordinates change together.
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    slots.Lock();
    slots.viewerTarget[0] = x;
    slots.viewerTarget[1] = 0.0f;
    slots.viewerTarget[2] = z;
    slots.Unlock();
}

} // namespace

// The press first leaves the place tool, then drops a held object. Only when neither applies, and
// no drag is running, does it store the target and open the menu. The menu may receive a null
// object for an empty cell.
void CFieldMapView::OnRButtonDown(float x, float y)
{
    FollowSelection();
    CAreaSelectPanel* select = g_pAreaSelectPanel;
    float mx = 0.0f, my = 0.0f;
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->area == nullptr || select == nullptr
        || fieldLayout == nullptr || !ScreenToClientPoint(x, y, &mx, &my))
        return;
    if (select->editTool == 1) {
        select->SetEditTool(0);
        FollowSelection();
        return;
    }
    if (dragging != 0)
        return;
    if (heldObject != nullptr) {
        DropHeldObject();
        RefreshImage();
        return;
    }
    float wx = 0.0f, wz = 0.0f;
    ClientToWorld(mx, my, &wx, &wz);
    int32_t cx = 0, cz = 0;
    ClientToCell(mx, my, &cx, &cz);
    cx = cx < 0 ? 0 : cx >= kCells ? kCells - 1 : cx;
    cz = cz < 0 ? 0 : cz >= kCells ? kCells - 1 : cz;
    StoreViewerTarget(wx, wz);
    OpenContextMenu(x, y, fieldLayout->GetObjectAt(cx, cz));
}

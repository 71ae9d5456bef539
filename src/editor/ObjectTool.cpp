// The object placement tool: making and opening it, its controls, the cell grid and the mapping
// between the room view, the world and the room.
#include "editor/ObjectPlacementTool.h"

#include "area/DungeonFloor.h"
#include "area/DungeonRoom.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomAttrMap.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/FloorMapView.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A 20 x 20 button whose caption and tooltip come from the text table; autoRepeat fires it again
// every interval while held, 50 for the scroll buttons and 200 for the zoom buttons here.
CButton* MakeStepButton(CWindowBase* w, float x, float y, int32_t text, int32_t tip, int32_t interval)
{
    CButton* button = CreateButton(w, x, y, 20, 20);
    button->caption = GetText(text);
    button->tooltip = GetText(tip);
    button->autoRepeat = 1;
    button->repeatInterval = interval;
    w->AddTooltipControl(button);
    return button;
}

// A cell index of a room coordinate; below the grid's first cell it stays negative.
int32_t CellIndex(float v)
{
    // Rounding is toward minus infinity, not toward zero, so -0.5 gives cell -1 rather than 0 and
    // the bounds checks can refuse it.
    return static_cast<int32_t>(std::floor(v));
}

} // namespace

const char* ObjectToolTypeName(int32_t type)
{
    const char* name = ObjectTypeDisplayName(type);
    // Callers get an empty string instead of null for a type that has no name.
    return name != nullptr ? name : "";
}

CObjectPlacementTool::CObjectPlacementTool(CWindowBase* ownerWindow, CDungeonRoom* editedRoom, int32_t kind)
    : room(editedRoom)
    , dungeonKind(kind)
    , cellGrid(static_cast<size_t>(kGridSize * kGridSize), 0)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    // The dialogs opened from here name their object by the type table.
    SetObjectTypeNameLookup(ObjectToolTypeName);
    BuildControls();
    const CWorldData* world = SelectedWorld();
    // The world and its two dungeon pointers seen now are what StillOnItsWorld compares against on
    // each frame; with no world selected the dungeons stay null.
    m_seenWorld = world;
    if (world != nullptr) {
        m_seenDungeons[0] = world->Dungeon1();
        m_seenDungeons[1] = world->Dungeon2();
    }
}

bool CObjectPlacementTool::StillOnItsWorld()
{
    // Once the tool has closed for its world it keeps answering false, so later frames do nothing
    // more.
    if (m_closedForWorld)
        return false;
    const CWorldData* world = SelectedWorld();
    // Pointers are compared, not contents: the same world object with either dungeon replaced
    // counts as a change.
    const bool same = world == m_seenWorld
        && (world == nullptr
            || (world->Dungeon1() == m_seenDungeons[0] && world->Dungeon2() == m_seenDungeons[1]));
    // A match with no world at all still closes the tool, since there is no room to edit; a tool
    // opened without a selected world closes on its first frame.
    if (same && world != nullptr)
        return true;
    // The room is not read again: drop what points into it and close.
    m_closedForWorld = true;
    room = nullptr;
    selectedObject = nullptr;
    menuObject = nullptr;
    draggingObject = 0;
    Close();
    return false;
}

CObjectPlacementTool::~CObjectPlacementTool()
{
    // The managed floor buffer is released, and an object still pending when the tool goes is
    // deleted here.
    ReleaseViewGeometry();
    delete pendingObject;
    pendingObject = nullptr;
}

void CObjectPlacementTool::BuildControls()
{
    CGroupCaption* view = CreateGroupCaption(this, 370, 178, 186, 57);
    view->caption = GetText(273);
    scrollUpButton = MakeStepButton(this, 420, 195, 274, 278, 50);
    scrollDownButton = MakeStepButton(this, 420, 216, 275, 279, 50);
    scrollLeftButton = MakeStepButton(this, 399, 205, 276, 280, 50);
    scrollRightButton = MakeStepButton(this, 441, 205, 277, 281, 50);
    zoomInButton = MakeStepButton(this, 477, 205, 282, 284, 200);
    zoomOutButton = MakeStepButton(this, 500, 205, 283, 285, 200);
    CGroupCaption* objects = CreateGroupCaption(this, 370, 244, 186, 135);
    objects->caption = GetText(310);
    portalCounterLabel = CreateLabel(this, 375, 262, counterText1, 0xFFFFFFFF, 1);
    objectCounterLabel = CreateLabel(this, 465, 262, counterText2, 0xFFFFFFFF, 1);
    iconGroup = CreateImageButtonGroup(this);
    // Twenty icons in five columns and four rows at a 33-pixel pitch: icon 7 sits at (382 + 33 x
    // 2, 282 + 33 x 1) = (448, 315). All join one image button group and carry tooltips.
    for (int32_t i = 0; i < kIconCount; ++i) {
        const float x = 382.0f + 33.0f * static_cast<float>(i % 5);
        const float y = 282.0f + 33.0f * static_cast<float>(i / 5);
        icons[i] = CreateImageToggleButton(this, x, y, 32, 32);
        iconGroup->AddButton(icons[i]);
        AddTooltipControl(icons[i]);
    }
    closeButton = CreateButton(this, 150, 374, 100, 20);
    closeButton->caption = GetText(105);
}

void CObjectPlacementTool::Open()
{
    OpenCentredDialog(this, RunPhase, 565, 425, GetText(311));
    // alpha starts at 0, and Draw gives the two views' quads an alpha taken from it; the
    // background opacity is 0.2, also kept as the byte 51 (0.2 x 255).
    alpha = 0.0f;
    backgroundAlpha = 0.2f;
    alphaByte = 0;
    backgroundAlphaByte = 51;

    // Both cameras sit 10000 above the room's centre and are turned a quarter turn about x, so
    // they look straight down.
    for (CViewTransform* camera : { &roomCamera, &previewCamera }) {
        camera->SetIdentity();
        camera->SetTranslation(0.0f, 10000.0f, 0.0f);
        camera->RotateX(std::numbers::pi_v<float> / 2.0f);
        camera->UpdateViewMatrix();
    }
    zoomLevel = 0;
    visibleWidth = kRoomExtent;
    // The orthographic depth of 0 to 25000 takes in the camera height of 10000. The room view
    // starts unzoomed at the full 12000-unit room, and the preview always shows all of it.
    plat::MatrixOrthoLH(&roomProjection, visibleWidth, visibleWidth, 0.0f, 25000.0f);
    plat::MatrixOrthoLH(&previewProjection, kRoomExtent, kRoomExtent, 0.0f, 25000.0f);
    CreateViewGeometry();
    BuildCellGrid();
    // Without a room the rotation is the identity. The inverse serves WorldToRoom, so clicks in
    // the view land in the room's own axes.
    const float turn = room != nullptr ? room->drawRotation : 0.0f;
    plat::MatrixRotationY(&roomRotation, turn);
    plat::MatrixInverse(&inverseRotation, nullptr, &roomRotation);
    FillIcons();
    UpdateCounters();
    UpdateIconStates();
    FocusFirstControl();
    UpdateScrollButtons();
    UpdateZoomButtons();
}

void CObjectPlacementTool::BuildCellGrid()
{
    // The grid is cleared first, so a failed load leaves no cells from an earlier opening.
    std::fill(cellGrid.begin(), cellGrid.end(), uint8_t { 0 });
    // A room whose model has no attribute map keeps an empty grid: nothing can be placed in it.
    const CRoomAttrMap* cached = room != nullptr ? room->GetAttrMap() : nullptr;
    if (cached == nullptr || cached->ModelName() == nullptr)
        return;
    // A fresh map is loaded by the cached map's model name, and its cell data is freed once the
    // grid is filled.
    CRoomAttrMap map;
    if (map.Load(cached->ModelName()) == 0)
        return;
    const auto& positions = map.CellPositions();
    const auto& attributes = map.CellAttributes();
    for (size_t i = 0; i < positions.size() && i < attributes.size(); ++i) {
        // A cell record starts with its row, then its column.
        const int32_t row = positions[i] & 0xFF, column = positions[i] >> 8;
        // Records whose row or column is 80 or more are skipped. For example, position 0x0512
        // gives row 0x12 = 18 and column 5, so index 18 x 80 + 5 = 1445.
        if (row < kGridSize && column < kGridSize)
            cellGrid[static_cast<size_t>(row * kGridSize + column)] = attributes[i];
    }
    map.FreeCells();
}

uint8_t CObjectPlacementTool::CellAt(int32_t column, int32_t row) const
{
    // Off the grid reads as 0, which lacks the 0x02 bit, so cells out of range refuse placement.
    if (column < 0 || row < 0 || column >= kGridSize || row >= kGridSize)
        return 0;
    return cellGrid[static_cast<size_t>(row * kGridSize + column)];
}

void CObjectPlacementTool::ViewToWorld(float px, float py, float* wx, float* wz) const
{
    // Pixels scale by visibleWidth / 352, which unzoomed is 12000 / 352 ≈ 34.1 units a pixel. The
    // view's centre (176, 176) maps to the camera's x and z, and y is flipped because view y grows
    // downward while z grows upward.
    const float scale = visibleWidth / kViewPixels;
    *wx = roomCamera(3, 0) + (px - kViewPixels / 2.0f) * scale;
    *wz = roomCamera(3, 2) + (kViewPixels / 2.0f - py) * scale;
}

void CObjectPlacementTool::WorldToRoom(float wx, float wz, float* rx, float* rz) const
{
    // Vec3TransformNormal ignores translation, so only the room's turn is undone; in this mapping
    // the room and the world share their origin.
    const plat::Vec3 world { wx, 0.0f, wz };
    plat::Vec3 local;
    plat::Vec3TransformNormal(&local, &world, &inverseRotation);
    *rx = local.x;
    *rz = local.z;
}

void CObjectPlacementTool::RoomToWorld(float rx, float rz, float* wx, float* wz) const
{
    // The reverse of WorldToRoom, through roomRotation.
    const plat::Vec3 local { rx, 0.0f, rz };
    plat::Vec3 world;
    plat::Vec3TransformNormal(&world, &local, &roomRotation);
    *wx = world.x;
    *wz = world.z;
}

void CObjectPlacementTool::ViewToRoom(float px, float py, float* rx, float* rz) const
{
    float wx = 0.0f, wz = 0.0f;
    ViewToWorld(px, py, &wx, &wz);
    WorldToRoom(wx, wz, rx, rz);
}

// Columns count from the room's -6000 edge in 150-unit cells, and rows count downward from the
// +6000 edge. Room (0, 0) gives column 6000 / 150 = 40 and row 80 - 40 = 40; rz = 5999 gives row
// floor(80 - 79.99) = 0.
void CObjectPlacementTool::RoomToCell(float rx, float rz, int32_t* column, int32_t* row)
{
    *column = CellIndex((rx + kRoomHalf) / kCellSize);
    *row = CellIndex(80.0f - (rz + kRoomHalf) / kCellSize);
}

bool CObjectPlacementTool::CellsAllowSquare(float rx, float rz, float side) const
{
    // Cells are counted downward (floor), so a square reaching past any edge of the grid is refused
    // on every side alike.
    const int32_t c0 = CellIndex((rx - side / 2.0f + kRoomHalf) / kCellSize);
    // A side of 300 at (0, 0) gives c0 = floor(5850 / 150) = 39, c1 = floor(6150 / 150) = 41, r0 =
    // floor(80 - 41) = 39 and r1 = floor(80 - 39) = 41, so nine cells are checked.
    const int32_t c1 = CellIndex((rx + side / 2.0f + kRoomHalf) / kCellSize);
    const int32_t r0 = CellIndex(80.0f - (rz + side / 2.0f + kRoomHalf) / kCellSize);
    const int32_t r1 = CellIndex(80.0f - (rz - side / 2.0f + kRoomHalf) / kCellSize);
    // Checking the lower bounds on the first cell and the upper bounds on the last is enough,
    // because c0 <= c1 and r0 <= r1.
    if (c0 < 0 || r0 < 0 || c1 >= kGridSize || r1 >= kGridSize)
        return false;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if ((CellAt(c, r) & 0x02) == 0)
                return false;
    return true;
}

bool CObjectPlacementTool::FootprintFits(float rx, float rz, float side) const
{
    if (!CellsAllowSquare(rx, rz, side) || room == nullptr)
        return false;
    // A probe object with the square's position and size asks the room whether it fits among the
    // objects; without a room nothing fits.
    CRoomObject probe;
    probe.SetPosition(rx, rz);
    probe.SetSize(side);
    return room->CanPlaceObject(probe) != 0;
}

bool CObjectPlacementTool::IsLocked()
{
    return CFloorMapView::IsEditLocked();
}

int32_t CObjectPlacementTool::FloorArgument() const
{
    // Kinds 8 and 9 give 0; elsewhere floor index 2 gives 3, and a room without a floor gives 1.
    if (dungeonKind == 8 || dungeonKind == 9)
        return 0;
    return room != nullptr && room->floor != nullptr ? room->floor->GetIndex() + 1 : 1;
}

CWorldData* CObjectPlacementTool::SelectedWorld() const
{
    // Null while the area panel does not exist.
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->selectedWorld : nullptr;
}

void CObjectPlacementTool::OnControl(CControl* control)
{
    // The close button is checked before the view's own controls.
    if (control == closeButton) {
        Close();
        return;
    }
    // The view's controls are tried first. Only a control they do not claim is matched against the
    // icons, and an icon without an entry is ignored; a matched icon starts picking with a new
    // pending object.
    if (!OnViewControl(control)) {
        for (int32_t i = 0; i < kIconCount; ++i) {
            if (control == icons[i] && iconEntries[i] != nullptr) {
                pickedEntry = iconEntries[i];
                pickingMode = 1;
                CreatePendingObject();
                break;
            }
        }
    }
    // DropDisabledFocus runs after every control, handled or not.
    DropDisabledFocus();
}

void CObjectPlacementTool::Run()
{
    // The world check comes first: once it has closed the tool, room is null and nothing below
    // runs this frame.
    if (!StillOnItsWorld())
        return;
    FocusNextControl();
    HandleKeys();
    UpdateDrag();
    UpdatePendingValidity();
    UpdatePreviewDrag();
    UpdateZoomButtons();
    UpdateScrollButtons();
    // Drawing comes last, after keys, drag, pending validity and the buttons' states have been
    // updated for this frame.
    Draw();
}

void CObjectPlacementTool::RunPhase(CWindowBase* window)
{
    window->UpdateCloseBox();
    // The cast holds because Open registers this function for the tool's own window.
    static_cast<CObjectPlacementTool*>(window)->Run();
}

CObjectPlacementTool* OpenObjectPlacementTool(CWindowBase* owner, CDungeonRoom* room, int32_t dungeonKind)
{
    return MakeDialogChild<CObjectPlacementTool>(owner, room, dungeonKind);
}

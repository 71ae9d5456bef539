// Where an exit under the viewer leads in the area being edited, and the viewer's move through it.
#include <cmath>
#include <memory>

#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"
#include "area/AreaStore.h"
#include "game/players/ViewPlayer.h"

namespace {

// The four door bits 0x01 to 0x08 share room.exits with the two stair bits; kNoExit also bounds
// the room numbers that the stair search tries.
constexpr int32_t kFloors = 15;
constexpr int32_t kCells = 80;
constexpr uint8_t kNoExit = 15;
constexpr uint8_t kStairsUp = 0x10;
constexpr uint8_t kStairsDown = 0x20;
constexpr float kCellsPerUnit = 0.0013333333f; // 750 units a cell

struct ExitCell {
    uint8_t bits = 0;
    uint8_t target = kNoExit;
};

// 15 floors of 80 x 80 cells: too large for the stack.
struct ExitGrid {
    // Cells are indexed floor, then x, then z.
    ExitCell cells[kFloors][kCells][kCells];

    // Cells outside the grid belong to no room the viewer can stand in.
    void Mark(int32_t floor, int32_t x, int32_t z, uint8_t bit, uint8_t target)
    {
        if (floor < 0 || floor >= kFloors || x < 0 || x >= kCells || z < 0 || z >= kCells)
            return;
        cells[floor][x][z] = { bit, target };
    }
};

void MarkRoomExits(ExitGrid& grid, const EditedRoomRecord& room)
{
    // Per room size, t is the side in cells and u is the offset of the door pair. Size 1 at cell
    // (10,20) gives t 8 and u 3: exit 0x01 marks (13,20) and (14,20), exit 0x02 marks z 27, exit
    // 0x04 marks x 10 at z 23 and 24, and exit 0x08 marks x 17.
    static const int32_t sizes[3][2] = { { 4, 1 }, { 8, 3 }, { 16, 7 } };
    if (room.size > 2)
        return;
    int32_t t = sizes[room.size][0];
    int32_t u = sizes[room.size][1];
    int32_t x = room.cellX;
    int32_t z = room.cellZ;
    // A room whose floor or exits fall outside the grid is skipped rather than written past it.
    if (room.floor < 0 || room.floor >= kFloors || x < 0 || z < 0 || x + t > kCells || z + t > kCells)
        return;
    const struct {
        uint8_t bit;
        int32_t x0, z0, x1, z1;
    } exits[4] = {
        { 0x01, x + u, z, x + u + 1, z },
        { 0x02, x + u, z + t - 1, x + u + 1, z + t - 1 },
        { 0x04, x, z + u, x, z + u + 1 },
        { 0x08, x + t - 1, z + u, x + t - 1, z + u + 1 },
    };
    for (int32_t i = 0; i < 4; ++i) {
        if ((room.exits & exits[i].bit) == 0)
            continue;
        // Rooms later in the list overwrite cells that earlier rooms marked.
        grid.Mark(room.floor, exits[i].x0, exits[i].z0, exits[i].bit, room.targets[i]);
        grid.Mark(room.floor, exits[i].x1, exits[i].z1, exits[i].bit, room.targets[i]);
    }
}

int32_t ToCell(float value)
{
    // 1600 units give cell 2; 70000 units give 93, clamped to 79.
    float cell = std::trunc(value * kCellsPerUnit);
    if (!(cell >= 0.0f)) // also NaN
        return 0;
    return cell > kCells - 1 ? kCells - 1 : static_cast<int32_t>(cell);
}

const EditedRoomRecord* FindRoom(const EditedDungeon& dungeon, int32_t floor, int32_t room)
{
    for (const EditedRoomRecord& record : dungeon.rooms)
        if (record.floor == floor && record.room == room)
            return &record;
    return nullptr;
}

bool Playable(const EditedDungeon& dungeon)
{
    return dungeon.present && dungeon.playable;
}

// Stairs up from the first floor of dungeon 1: dungeon 0's first floor, at its marked room.
bool StairsUpToDungeon0(const EditedAreaView& area, ViewerLocation& out)
{
    const EditedDungeon& first = area.dungeons[0];
    int16_t marked = 0;
    for (const EditedRoomRecord& record : first.rooms)
        if (record.floor == 0 && record.goalMarker != 0) {
            marked = record.room;
            break;
        }
    out = { 2, 0, 0, marked };
    return Playable(first);
}

bool ResolveDungeonExit(const EditedAreaView& area, const CViewPlayer& viewer, const float* position, ViewerLocation& out)
{
    // Resolve has already limited locSub to 0 or 1.
    const EditedDungeon& dungeon = area.dungeons[viewer.locSub];
    // The grid is rebuilt on the heap on each call.
    auto grid = std::make_unique<ExitGrid>();
    for (const EditedRoomRecord& room : dungeon.rooms)
        MarkRoomExits(*grid, room);
    int32_t cx = ToCell(position[0]);
    int32_t cz = ToCell(position[1]);
    const EditedRoomRecord* current = FindRoom(dungeon, viewer.locFloor, viewer.locRoom);
    // With no record for the current floor and room, the result is false and out is untouched.
    if (!current)
        return false;
    uint8_t target = kNoExit;
    if (viewer.locFloor >= 0 && viewer.locFloor < kFloors)
        target = grid->cells[viewer.locFloor][cx][cz].target;
    // A door under the viewer takes priority over stairs.
    if (target < kNoExit) {
        out = { 2, viewer.locSub, viewer.locFloor, static_cast<int16_t>(target) };
        return true;
    }
    if ((current->exits & kStairsUp) != 0) {
        if (viewer.locFloor > 0) {
            int16_t above = static_cast<int16_t>(viewer.locFloor - 1);
            int32_t found = -1;
            // The loop does not break, so the highest-numbered room with stairs down wins.
            for (int32_t room = 0; room < kNoExit; ++room) {
                const EditedRoomRecord* record = FindRoom(dungeon, above, room);
                if (record && (record->exits & kStairsDown) != 0)
                    found = room;
            }
            if (found < 0)
                return false;
            out = { 2, viewer.locSub, above, static_cast<int16_t>(found) };
            return true;
        }
        if (viewer.locSub == 1)
            return StairsUpToDungeon0(area, out);
        // From floor 0 of dungeon 0, stairs up lead out to the area's field, with floor and room
        // -1.
        out = { 1, area.fieldNumber, -1, -1 };
        return true;
    }
    if ((current->exits & kStairsDown) != 0) {
        // Stairs down from dungeon 0 lead to dungeon 1 when it is present; otherwise they lead to
        // room 0 of the next floor.
        if (viewer.locSub == 0 && area.dungeons[1].present) {
            out = { 2, 1, 0, 0 };
            return Playable(area.dungeons[1]);
        }
        out = { 2, viewer.locSub, static_cast<int16_t>(viewer.locFloor + 1), 0 };
        return true;
    }
    // A room with no door under the viewer and no stairs returns true and leaves the caller's
    // preset in out.
    return true;
}

bool Resolve(const CViewPlayer& viewer, const float* position, ViewerLocation& out)
{
    EditedAreaView area;
    if (!g_pEditorServices || !g_pEditorServices->ReadSelectedArea(area))
        return false;
    switch (viewer.locKind) {
    case 1:
        if (!area.hasField)
            return false;
        // Stepping out of the field leads to room 0 on floor 0 of dungeon 0, and the result is
        // true only if that dungeon is playable.
        out = { 2, 0, 0, 0 };
        return Playable(area.dungeons[0]);
    case 2: {
        if (viewer.locSub != 0 && viewer.locSub != 1)
            return false;
        const EditedDungeon& dungeon = area.dungeons[viewer.locSub];
        if (!dungeon.present || !dungeon.hasRoomList)
            return false;
        return ResolveDungeonExit(area, viewer, position, out);
    }
    default:
        // Towns and other kinds return true with out untouched.
        return true;
    }
}

} // namespace

bool CViewPlayer::LocateInDungeon(const float* position, ViewerLocation& out)
{
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    // The area is read and resolved entirely under the interface lock.
    bool found = Resolve(*this, position, out);
    lock.Unlock();
    return found;
}

void CViewPlayer::RefreshLocation(const float* position)
{
    // ViewerStep stops mirroring and the task stays frozen until the area change completes.
    readyBit = false;
    state = TASK_FROZEN;
    ViewerLocation out;
    // out starts at -1 in every word, and SetLocation takes -1; on false, the location is
    // unchanged.
    if (LocateInDungeon(position, out))
        SetLocation(out);
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    if (CAreaStore* store = GetAreaStore()) {
        CClientSlotTable& table = store->clientSlots;
        // The table lock is taken inside the interface lock, the same order the destructor uses.
        table.Lock();
        table.Viewer().valid = 0;
        store->status.SetSessionIds(locKind, locSub, locFloor, locRoom, 0);
        table.Unlock();
    }
    lock.Unlock();
    // The field number goes in the third place of the target, while a dungeon takes the fourth
    // with its floor and room; kind 0 posts nothing.
    if (locKind == 1)
        PostSetViewerTarget({ { 1, -1, locSub, -1, -1, -1 } });
    else if (locKind == 2)
        PostSetViewerTarget({ { 2, -1, -1, locSub, locFloor, locRoom } });
}

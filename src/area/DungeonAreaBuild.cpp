// The play dungeon's construction and the build of its floors: copied from the world's client tables
// or grown by the dungeon's own generator from AreaRandom.
#include <cmath>
#include <cstring>
#include <string>

#include "area/AreaGameServices.h"
#include "area/AreaModelLists.h"
#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonMapCopy.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonLayout.h"
#include "area/RoomAnimation.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "platform/Log.h"

// Clamps the requested floor count to 1..kPlayFloors, marks every map cell empty and every copied
// row as belonging to no floor, and finds the room-set model file. It then takes the world's
// client tables, so IsWorldDataRoad is settled once construction ends.
CDungeonArea::CDungeonArea(const DungeonAreaSetup& setup)
    : m_setup(setup)
    , m_rows(kPlayRoomRows)
    , m_maps(kMapBytes * kPlayFloors)
    , m_models(kPlayRoomSlots)
    , m_rowCopies(kPlayRoomSlots)
    , m_ground(kGroundBytes * kPlayFloors, 0)
    , m_spawns(kSpawnPointCount)
{
    if (m_setup.floorCount < 1)
        m_setup.floorCount = 1;
    if (m_setup.floorCount > kPlayFloors)
        m_setup.floorCount = kPlayFloors;
    // Each cell is three bytes: a door bit in byte 0, the neighbouring room in byte 1 and the
    // owning room in byte 2. An empty cell has no door and kNoRoom in both room bytes.
    for (size_t i = 0; i < m_maps.size(); i += 3) {
        m_maps[i] = 0;
        m_maps[i + 1] = kNoRoom;
        m_maps[i + 2] = kNoRoom;
    }
    // No floor index equals kPlayFloors, so the w[0] != floor tests in MapFloorFromRows and
    // BuildFloorFromRows skip every slot that no accepted world row filled.
    for (DungeonRoomRow& r : m_rowCopies)
        r.w[0] = kPlayFloors; // a floor that does not exist
    for (int32_t f = 0; f < kPlayFloors; ++f) {
        m_startRoom[f] = kNoRoom;
        m_goalRoom[f] = kNoRoom;
    }
    // The alternate room set is chosen only when altRoomSet is exactly 1. A missing row or an
    // unloaded file leaves m_roomSet empty and is only logged, so construction still completes.
    if (const RoomSetRow* row = GetRoomSetRow(m_setup.kind, m_setup.altRoomSet == 1))
        m_roomSet = FindModelFile(row->prefix);
    if (!m_roomSet)
        plat::WriteLogLine("dungeon: the room set of kind " + std::to_string(m_setup.kind)
            + " is not loaded; its rooms have no models");
    TakeClientTables();
}

// Clears this area's published map copy first, then the scenery and the room instances. The
// layout's client tables are freed last, and only when a layout was given.
CDungeonArea::~CDungeonArea()
{
    ClearDungeonMapCopy(this);
    ReleaseScenery();
    for (auto& inst : m_instances)
        inst.reset();
    if (m_setup.layout)
        FreeClientTables(m_setup.layout);
}

// True once BuildClientTables returned tables, even if every row then fails CheckWorldRow.
bool CDungeonArea::IsWorldDataRoad() const
{
    return m_tables != nullptr;
}

void CDungeonArea::TakeClientTables()
{
    // A numbered area without a world record has no tables (nothing fills the run-time table) and
    // is built by the generated road.
    if (!m_setup.layout)
        return;
    // The context carries the event-boss mode and this area's number; the area kind passed here is
    // always 2.
    ClientTableContext context;
    context.eventBossMode = m_setup.eventBossMode;
    context.areaKind = 2;
    context.areaNumber = m_setup.index;
    m_tables = BuildClientTables(m_setup.layout, m_setup.index, context);
    if (!m_tables)
        return;
    // m_worldRoad is set before any row is checked, so Build takes the rows road even when every
    // row below is rejected.
    m_worldRoad = true;
    int32_t taken = 0;
    // At most kPlayRoomRows rows are accepted. Rows are stored by the (floor, room) slot in w[0]
    // and w[1], so a later row with the same slot overwrites an earlier one and still counts
    // toward the limit.
    for (const DungeonRoomRow& row : m_tables->rooms) {
        if (taken >= kPlayRoomRows)
            break;
        std::string why;
        if (!CheckWorldRow(row, m_setup.kind, &why)) {
            plat::WriteLogLine("dungeon: room row skipped (" + why + ")");
            continue;
        }
        m_rowCopies[Slot(row.w[0], row.w[1])] = row;
        ++taken;
    }
}

// Each floor takes kMapBytes, with cells in row-major order, kPlayGrid to a row, three bytes each.
// For example, floor 1, row 2, column 5 starts at kMapBytes + (2 * kPlayGrid + 5) * 3. Nothing is
// bounds-checked here.
uint8_t* CDungeonArea::Cell(int32_t floor, int32_t row, int32_t col)
{
    return &m_maps[static_cast<size_t>(floor) * kMapBytes + static_cast<size_t>(row * kPlayGrid + col) * 3];
}

const uint8_t* CDungeonArea::Cell(int32_t floor, int32_t row, int32_t col) const
{
    return &m_maps[static_cast<size_t>(floor) * kMapBytes + static_cast<size_t>(row * kPlayGrid + col) * 3];
}

// Returns `none` for a floor outside 0..kPlayFloors-1 or a position off the grid; otherwise
// returns the requested byte of the cell under the position.
uint8_t CDungeonArea::CellByte(int32_t floor, const AreaPos& p, int32_t byte, uint8_t none) const
{
    int32_t row, col;
    if (floor < 0 || floor >= kPlayFloors || !CellOfPosition(p, &row, &col))
        return none;
    return Cell(floor, row, col)[byte];
}

// On the world road all kPlayFloors are mapped from rows before any floor is built. Kinds 8 and 9
// build and report a single floor. Each floor is built with its own room target in m_roomCount,
// with m_currentFloor pointing at it while it is built.
void CDungeonArea::Build()
{
    int32_t floors = m_setup.floorCount;
    if (m_worldRoad) {
        floors = kPlayFloors;
        for (int32_t f = 0; f < kPlayFloors; ++f)
            MapFloorFromRows(f);
    }
    if (m_setup.kind == 8 || m_setup.kind == 9) {
        floors = 1;
        m_floorCount = 1;
    } else {
        m_floorCount = m_setup.floorCount;
    }
    m_totalRows = 0;
    for (int32_t f = 0; f < floors; ++f) {
        // With roomBudget 11, a draw that adds 4 gives 15, which is cut to 12, while a draw that
        // adds 3 keeps 14. With a budget of 0, a sum of 0 or 1 is raised to 2.
        int32_t count = static_cast<int32_t>(AreaRandom(5)) + m_setup.roomBudget;
        if (count >= 15)
            count = 12;
        // A single room can never show two dead ends, so generation would never end.
        if (count < 2)
            count = 2;
        m_roomCount = count;
        m_currentFloor = f;
        BuildFloor(f);
    }
    // Floor 0 is made current again before the event groups are updated; m_entry takes floor 0's
    // start position, and room 0 of floor 0 is entered.
    m_currentFloor = 0;
    AreaGame().UpdateEventGroups(8);
    m_entry = m_startPos[0];
    EnterRoom(0, 0);
}

// Stamps each accepted row's span-by-span square with its room number in byte 2. Then, for each
// door bit set in w[9], it marks both door cells with that bit in byte 0 and the neighbour from
// w[14 + i] in byte 1. A neighbour outside 0..kNoRoom-1 is stored as kNoRoom.
void CDungeonArea::MapFloorFromRows(int32_t floor)
{
    for (int32_t room = 0; room < kPlayRoomsPerFloor; ++room) {
        const DungeonRoomRow& row = m_rowCopies[Slot(floor, room)];
        if (row.w[0] != floor)
            continue;
        const int32_t span = RowSpan(row, m_tables, floor, room);
        for (int32_t r = 0; r < span; ++r)
            for (int32_t c = 0; c < span; ++c)
                Cell(floor, row.w[2] + r, row.w[3] + c)[2] = static_cast<uint8_t>(room);
        for (int32_t i = 0; i < 4; ++i) {
            const uint8_t bit = kDoorBits[i];
            if (!(row.w[9] & bit))
                continue;
            int32_t door[2][2], across[2][2];
            PlayDoorCells(row.w[2], row.w[3], span, bit, door, across);
            const int32_t n = row.w[14 + i];
            for (auto& d : door) {
                uint8_t* cell = Cell(floor, d[0], d[1]);
                cell[0] = bit;
                cell[1] = (n >= 0 && n < kNoRoom) ? static_cast<uint8_t>(n) : kNoRoom;
            }
        }
    }
}

void CDungeonArea::BuildFloor(int32_t floor)
{
    if (m_worldRoad)
        BuildFloorFromRows(floor);
    else
        BuildFloorGenerated(floor);
}

// Room 0 is always the start. On every floor but the last, the goal is the highest-numbered room
// whose w[9] has kPatternGoal, because later matches overwrite earlier ones. Only the listed words
// reach m_rows, so w[6..8] stay zero.
void CDungeonArea::BuildFloorFromRows(int32_t floor)
{
    m_startRoom[floor] = 0;
    if (floor != kPlayFloors - 1) {
        for (int32_t room = 0; room < kPlayRoomsPerFloor; ++room) {
            const DungeonRoomRow& row = m_rowCopies[Slot(floor, room)];
            if (row.w[0] == floor && (row.w[9] & kPatternGoal))
                m_goalRoom[floor] = room;
        }
    }
    for (int32_t room = 0; room < kPlayRoomsPerFloor; ++room) {
        const DungeonRoomRow& row = m_rowCopies[Slot(floor, room)];
        if (row.w[0] != floor)
            continue;
        ChooseRowModel(row);
        // The model is chosen before this check, so a room past the kPlayRoomRows limit still gets
        // a model but no row.
        if (m_totalRows >= kPlayRoomRows)
            continue;
        DungeonRoomRow& out = m_rows[static_cast<size_t>(m_totalRows++)];
        out = DungeonRoomRow {};
        for (int32_t w : { 0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17 })
            out.w[w] = row.w[w];
    }
}

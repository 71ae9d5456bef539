// Rooms in play: showing and releasing the one live room, the exits between rooms and floors, the
// spawn points the room models carry, and the small look-ups other code asks of the dungeon.
#include <algorithm>
#include <cmath>
#include <string>

#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonAreaNodes.h"
#include "area/RoomAnimation.h"
#include "model/ModelInstance.h"
#include "platform/Log.h"

namespace {

// How far the entry point moves through a door into the neighbour, along that door's axis.
constexpr float kExitStep = 1125.0f;

bool ValidRoom(int32_t floor, int32_t room)
{
    return floor >= 0 && floor < kPlayFloors && room >= 0 && room < kPlayRoomsPerFloor;
}

} // namespace

// The Place steps read the instance from m_instances, so they must run after MakeInstance; nothing
// here releases a previously shown room, so callers release first. If no instance can be made, the
// shown room stays as it was.
void CDungeonArea::EnterRoom(int32_t floor, int32_t room)
{
    if (!ValidRoom(floor, room))
        return;
    CModelInstance* inst = MakeInstance(floor, room);
    if (!inst)
        return;
    inst->SetObjectsShown(true);
    inst->EnableCollision();
    inst->UpdateCollisionTransforms();
    m_shownFloor = floor;
    m_shownRoom = room;
    PlaceFloorGimmick(floor, room);
    PlaceStatuesAndWater(floor, room);
    PlaceGates(floor, room);
    PlaceBlocker(floor, room);
    PlaceWallGimmicks(floor, room);
}

// Scenery belongs to the shown room only, so it is released just when that room goes; the instance
// slot is reset either way.
void CDungeonArea::ReleaseRoom(int32_t floor, int32_t room)
{
    if (!ValidRoom(floor, room))
        return;
    if (floor == m_shownFloor && room == m_shownRoom) {
        ReleaseScenery();
        m_shownFloor = m_shownRoom = -1;
    }
    m_instances[Slot(floor, room)].reset();
}

void CDungeonArea::ReleaseShown()
{
    if (m_shownFloor >= 0 && m_shownRoom >= 0)
        ReleaseRoom(m_shownFloor, m_shownRoom);
}

// Releases scenery and every instance and marks no room as shown (-1).
void CDungeonArea::ReleaseAllRooms()
{
    ReleaseScenery();
    m_shownFloor = m_shownRoom = -1;
    for (auto& inst : m_instances)
        inst.reset();
}

// Everything of the old floor is released before the floor changes; then one room is entered and
// the map copy republished.
void CDungeonArea::ShowFloorAtRoom(int32_t floor, int32_t room)
{
    if (!ValidRoom(floor, room))
        return;
    ReleaseAllRooms();
    m_currentFloor = floor;
    EnterRoom(floor, room);
    PublishMapCopy();
}

// Only the floor number moves and rooms stay as they are; at floor 0 nothing changes and no map is
// published.
int32_t CDungeonArea::StepFloorUp()
{
    if (m_currentFloor > 0) {
        --m_currentFloor;
        PublishMapCopy();
    }
    return m_currentFloor;
}

AreaPos CDungeonArea::GetGoalPosition(int32_t floor)
{
    return (floor >= 0 && floor < kPlayFloors) ? m_goalPos[floor] : AreaPos {};
}

int32_t CDungeonArea::GetGoalRoom(int32_t floor)
{
    return (floor >= 0 && floor < kPlayFloors) ? m_goalRoom[floor] : kNoRoom;
}

// UseExit may rewrite the entry held in m_entry through its reference.
int32_t CDungeonArea::GetFloorChange(const AreaPos& entry, const AreaPos& at)
{
    m_entry = entry;
    return UseExit(m_entry, at);
}

// Returns -100 when nothing happens, kNoRoom after start stairs, -1 after goal stairs, -255 for a
// special neighbour, otherwise the neighbour room entered; entry is rewritten only when a room is
// entered.
int32_t CDungeonArea::UseExit(AreaPos& entry, const AreaPos& player)
{
    int32_t row, col;
    if (!CellOfPosition(player, &row, &col))
        return -100;
    const int32_t floor = m_currentFloor;
    const int32_t room = RoomAt(player);
    const int32_t next = NeighbourAt(player);
    const uint8_t bits = DoorBitsAt(player);
    // A position inside the grid but not on a room gives kNoRoom or above here.
    if (room >= kNoRoom)
        return -100;
    if (next >= kNoRoom) {
        // Start stairs lead to the previous floor's goal room and goal position; this branch
        // leaves m_currentFloor as it is, and on floor 0 only the room is released.
        if (room == m_startRoom[floor]) {
            ReleaseShown();
            if (floor > 0) {
                entry = m_goalPos[floor - 1];
                EnterRoom(floor - 1, m_goalRoom[floor - 1]);
            }
            return kNoRoom;
        }
        if (room == m_goalRoom[floor]) {
            ReleaseShown();
            // Kinds 8 and 9 and the last floor end at the goal: the room is released and entry
            // kept.
            if (m_setup.kind == 8 || m_setup.kind == 9 || floor + 1 >= m_floorCount)
                return -1;
            // The next floor's start position and start room are used, so both must have been
            // filled when its rooms were built.
            entry = m_startPos[floor + 1];
            m_currentFloor = floor + 1;
            EnterRoom(floor + 1, m_startRoom[floor + 1]);
            PublishMapCopy();
            return -1;
        }
        // Neither a door nor stairs: nothing happens and the room stays shown.
        return -100;
    }
    // A neighbour with a special variant is never entered; the caller handles -255.
    if (GetSpecialVariant(m_tables, floor, next) > 15) {
        ReleaseShown();
        return -255;
    }
    ReleaseShown();
    // E.g. door bit 8 moves entry 1125 along +x and sets facing pi/2; any bits other than a single
    // 1, 2, 4 or 8 keep the player's position and facing.
    entry = player;
    switch (bits) {
    case 1:
        entry.v[1] -= kExitStep, entry.v[3] = 0.0f;
        break;
    case 2:
        entry.v[1] += kExitStep, entry.v[3] = kPlayPi;
        break;
    case 4:
        entry.v[0] -= kExitStep, entry.v[3] = -kPlayPi / 2.0f;
        break;
    case 8:
        entry.v[0] += kExitStep, entry.v[3] = kPlayPi / 2.0f;
        break;
    default:
        break;
    }
    EnterRoom(floor, next);
    return next;
}

void CDungeonArea::SetViewCentre(float x, float y)
{
    m_viewCentre[0] = x;
    m_viewCentre[1] = y;
}

// Searches only the first m_totalRows rows; the first match wins.
const DungeonRoomRow* CDungeonArea::FindRow(int32_t floor, int32_t room) const
{
    for (int32_t i = 0; i < m_totalRows; ++i) {
        const DungeonRoomRow& r = m_rows[static_cast<size_t>(i)];
        if (r.w[0] == floor && r.w[1] == room)
            return &r;
    }
    return nullptr;
}

// Null tables give nullptr, so callers need not test them.
const DungeonRoomRow* CDungeonArea::FindClientRow(
    const DungeonClientTables* tables, int32_t floor, int32_t room)
{
    if (!tables)
        return nullptr;
    for (const DungeonRoomRow& r : tables->rooms)
        if (r.w[0] == floor && r.w[1] == room)
            return &r;
    return nullptr;
}

// A missing row or one without a special variant gives 0, so callers compare against 15.
int32_t CDungeonArea::GetSpecialVariant(const DungeonClientTables* tables, int32_t floor, int32_t room)
{
    const DungeonRoomRow* r = FindClientRow(tables, floor, room);
    return (r && r->w[4] > 15) ? r->w[4] : 0;
}

// Reuses the first free slot (type 255); the floor stored is m_currentFloor, not one passed in.
// When no slot is free the overflow is logged once and -1 returned.
int32_t CDungeonArea::AddSpawnPoint(
    const float position[4], const float orientation[4], int32_t room, uint8_t type)
{
    for (size_t i = 0; i < m_spawns.size(); ++i) {
        DungeonSpawnPoint& s = m_spawns[i];
        if (s.type != 255)
            continue;
        for (int32_t k = 0; k < 4; ++k) {
            s.position[k] = position[k];
            s.orientation[k] = orientation[k];
        }
        s.floor = static_cast<uint8_t>(m_currentFloor);
        s.room = static_cast<uint8_t>(room);
        s.type = type;
        return static_cast<int32_t>(i);
    }
    if (!m_spawnOverflowLogged) {
        m_spawnOverflowLogged = true;
        plat::WriteLogLine(
            "dungeon: the rooms carry more spawn nodes than the 750 spawn points; the rest are dropped");
    }
    return -1;
}

// Claims the first point of the type and frees its slot for AddSpawnPoint; -1 when there is none.
int32_t CDungeonArea::TakeSpawnPoint(uint8_t type)
{
    for (size_t i = 0; i < m_spawns.size(); ++i)
        if (m_spawns[i].type == type) {
            m_spawns[i].type = 255;
            return static_cast<int32_t>(i);
        }
    return -1;
}

// In road worlds a room with an object of type 0 to 4 or a nonzero w[8] refuses; otherwise the
// roll passes when AreaRandom(100) is 20 or more, drawn once per chest node.
bool CDungeonArea::CanPlaceChest(int32_t floor, int32_t room)
{
    if (m_worldRoad) {
        for (const DungeonObjectRow& o : m_tables->objects)
            if (o.floor == floor && o.room == room && o.type >= 0 && o.type <= 4)
                return false;
        const DungeonRoomRow* row = FindClientRow(m_tables, floor, room);
        if (row && row->w[8] != 0)
            return false;
    }
    return AreaRandom(100) >= 20;
}

// Outside road worlds a room takes one circle: once a type 1 point exists for it later ones are
// refused, which relies on AddSpawnPoint storing m_currentFloor.
bool CDungeonArea::CanPlaceCircle(int32_t floor, int32_t room) const
{
    if (!m_worldRoad) {
        for (const DungeonSpawnPoint& s : m_spawns)
            if (s.type == 1 && s.floor == floor && s.room == room)
                return false;
        return true;
    }
    for (const DungeonObjectRow& o : m_tables->objects)
        if (o.floor == floor && o.room == room && o.type >= 1 && o.type <= 4)
            return false;
    const DungeonRoomRow* row = FindClientRow(m_tables, floor, room);
    return !(row && row->w[8] != 0);
}

// Only a positive w[8] is a mark; a negative one reads as 0 here though CanPlaceChest and
// CanPlaceCircle still refuse that room.
uint32_t CDungeonArea::EventMarkOf(int32_t floor, int32_t room) const
{
    if (!m_worldRoad)
        return 0;
    const DungeonRoomRow* row = FindClientRow(m_tables, floor, room);
    return row && row->w[8] > 0 ? static_cast<uint32_t>(row->w[8]) : 0;
}

// Types stored: 0 for OBJ_0ppi nodes, 1 for OBJ_0ppm, 2 for the two idol names, 3 to 6 for the
// decorations in table order.
void CDungeonArea::CollectSpawnPoints(int32_t floor, int32_t room, CModelInstance* inst)
{
    auto add = [&](const NodePose& pose, const plat::Vec3& at, const float orientation[4], uint8_t type) {
        const float position[4] = { at.x, at.y, at.z, 1.0f };
        (void)pose;
        AddSpawnPoint(position, orientation, room, type);
    };
    ForEachNode(inst, "OBJ_0ppi*", [&](CSceneNode* node) {
        const NodePose pose = PoseOfNode(node);
        if (!CanPlaceChest(floor, room))
            return;
        const plat::Vec3 p = NodePoint(pose, 0.0f, -150.0f, 0.0f);
        // Heading from the node toward a point 150 units along its local -y, as atan2 of dx and
        // -dy.
        const float heading = std::atan2(p.x - pose.position[0], -(p.y - pose.position[1]));
        const float o[4] = { 0.0f, 0.0f, heading, 0.0f };
        add(pose, plat::Vec3 { pose.position[0], pose.position[1], pose.position[2] }, o, 0);
    });
    const uint32_t mark = EventMarkOf(floor, room);
    int32_t marked = 0;
    ForEachNode(inst, "OBJ_0ppm*", [&](CSceneNode* node) {
        const NodePose pose = PoseOfNode(node);
        if (mark != 0) {
            // A marked room keeps its circle places for the event that marked it.
            DungeonEventObject& o = m_eventObjects.emplace_back();
            o.floor = floor;
            o.room = room;
            // objectIndex counts this room's marked nodes from 0, and no spawn point is made for
            // them.
            o.objectIndex = marked++;
            o.mark = mark;
            std::copy(pose.position, pose.position + 3, o.position);
            return;
        }
        if (!CanPlaceCircle(floor, room))
            return;
        const plat::Vec3 p = NodePoint(pose, 0.0f, -150.0f, 0.0f);
        const float o[4] = { 0.0f, 0.0f, std::atan2(p.x, p.y), 0.0f };
        add(pose, plat::Vec3 { pose.position[0], pose.position[1], pose.position[2] }, o, 1);
    });
    for (const char* idol : { "OBJ_0ppg", "OBJ_o_fountain_l0_" })
        ForEachNode(inst, idol, [&](CSceneNode* node) {
            const NodePose pose = PoseOfNode(node);
            const float o[4] = { pose.rotation[0], pose.rotation[1], pose.rotation[2], 0.0f };
            add(pose, plat::Vec3 { pose.position[0], pose.position[1], pose.position[2] }, o, 2);
        });
    struct Decoration {
        const char* name;
        float offset[3];
    };
    static constexpr Decoration kDecorations[]
        = { { "OBJ_0ps0*", { 0.0f, -400.0f, 0.0f } }, { "OBJ_0ps1*", { -200.0f, -100.0f, 150.0f } },
              { "OBJ_0ps2*", { 0.0f, 0.0f, 150.0f } }, { "OBJ_0ps3*", { 0.0f, -150.0f, 0.0f } } };
    for (uint8_t k = 0; k < 4; ++k)
        ForEachNode(inst, kDecorations[k].name, [&](CSceneNode* node) {
            const NodePose pose = PoseOfNode(node);
            // A decoration is dropped when the roll is 30 or less.
            if (AreaRandom(100) <= 30)
                return;
            const float* off = kDecorations[k].offset;
            // The offset is turned by the node's rotation only and then added to its position.
            const plat::Vec3 t = NodeTurn(pose, off[0], off[1], off[2]);
            const plat::Vec3 at { pose.position[0] + t.x, pose.position[1] + t.y, pose.position[2] + t.z };
            const float o[4] = { pose.rotation[0], pose.rotation[1], pose.rotation[2], 0.0f };
            add(pose, at, o, static_cast<uint8_t>(3 + k));
        });
}

// Rows are copied into member vectors on each call; the pointers handed out last until the next
// call replaces them.
bool CDungeonArea::GetClientRows(const DungeonRoomSpawnRow** rooms, int32_t* roomCount,
    const DungeonObjectSpawnRow** objects, int32_t* objectCount)
{
    if (!m_tables)
        return false;
    m_spawnRoomRows.clear();
    for (const DungeonRoomRow& r : m_tables->rooms)
        m_spawnRoomRows.push_back(DungeonRoomSpawnRow { r.w[0], r.w[1], r.w[8] });
    m_spawnObjectRows.clear();
    for (const DungeonObjectRow& o : m_tables->objects)
        m_spawnObjectRows.push_back(
            DungeonObjectSpawnRow { o.floor, o.room, o.type, o.parameter, o.direction, o.x, o.z });
    *rooms = m_spawnRoomRows.data();
    *roomCount = static_cast<int32_t>(m_spawnRoomRows.size());
    *objects = m_spawnObjectRows.data();
    *objectCount = static_cast<int32_t>(m_spawnObjectRows.size());
    return true;
}

// With client tables the rooms are a view of theirs; otherwise of the first m_totalRows built
// rows, with fromTables left at its default.
DungeonFloorRecords CDungeonArea::GetFloorRecords() const
{
    DungeonFloorRecords out;
    if (m_tables) {
        out.fromTables = true;
        out.first = m_tables->marker;
        out.second = m_tables->argument;
        out.rooms = m_tables->rooms;
        return out;
    }
    out.rooms = std::span<const DungeonRoomRow>(m_rows.data(), static_cast<size_t>(m_totalRows));
    return out;
}

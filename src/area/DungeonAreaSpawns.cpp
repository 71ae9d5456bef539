// What the dungeon spawns through the actor manager when an area starts: chests, circles, idols and
// breakables on the generated road, the world's own objects on the world-data road; and the dungeon
// value, the path cost over all floors.
#include <cmath>
#include <cstring>

#include "app/Angle.h"
#include "area/ActorSpawnRecord.h"
#include "area/AreaCtrl.h"
#include "area/AreaGameServices.h"
#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonAreaNodes.h"
#include "area/DungeonLayout.h"
#include "area/FieldLayout.h"
#include "area/ItemLevelTables.h"
#include "area/WorldData.h"
#include "model/ModelInstance.h"
#include "platform/CRand.h"

namespace {

constexpr int32_t kChest = 0;
constexpr int32_t kFood = 22;
constexpr int32_t kMagicCircle = 15;
constexpr int32_t kSymbol = 18;
constexpr int32_t kFountain = 20;
constexpr int32_t kVirusCrystal = 6;
// The kind bits FloorPathCost searches for when a floor has no goal room.
constexpr uint32_t kIdolKindBits = 0x200000;
// The cost for a missing neighbour or a room already on the search path; PathCost accepts only
// costs up to 65535, so this one never wins.
constexpr int32_t kNoWay = 65536;

// Turns a row's direction code (0 to 3, as DirectionCode writes it) into a heading in radians; any
// unknown code faces 0.
float HeadingOfCode(int32_t code)
{
    switch (code) {
    case 1:
        return kPlayPi;
    case 2:
        return kPlayPi / 2.0f;
    case 3:
        return -kPlayPi / 2.0f;
    default:
        return 0.0f;
    }
}

int32_t ElementIdol(int32_t element)
{
    static constexpr int32_t kIdols[6] = { 42, 38, 39, 40, 41, 43 };
    // An element outside 0 to 5 falls back to the first entry, 42.
    return element >= 0 && element < 6 ? kIdols[element] : 42;
}

} // namespace

CActor* CDungeonArea::SpawnPlaced(int32_t floor, int32_t room, const float pos[4], float heading,
    int32_t type, int32_t source, bool snap, const int32_t* extra)
{
    // Only x, y and z are copied from pos and w is forced to 1. Without extra, the extra fields
    // keep the values InitSpawnRecord gave them. The result may be null; SpawnWorldCircles checks
    // for that.
    ActorSpawnRecord rec;
    InitSpawnRecord(rec);
    rec.location[0] = 2;
    rec.location[1] = static_cast<uint16_t>(m_setup.index);
    rec.location[2] = static_cast<uint16_t>(floor);
    rec.location[3] = static_cast<uint16_t>(room);
    for (int32_t k = 0; k < 3; ++k)
        rec.position[k] = pos[k];
    rec.position[3] = 1.0f;
    rec.orientation[2] = heading;
    rec.kind = kSpawnKindPlacedObject;
    rec.type = type;
    rec.source = source;
    rec.groundSnap = snap ? -1 : 0;
    if (extra)
        for (int32_t k = 0; k < 3; ++k)
            rec.extra[k] = extra[k];
    return AreaGame().SpawnFromRecord(rec);
}

void CDungeonArea::SpawnChests()
{
    // Takes category-0 spawn points until TakeSpawnPoint returns a negative index.
    for (int32_t i; (i = TakeSpawnPoint(0)) >= 0;) {
        const DungeonSpawnPoint s = m_spawns[static_cast<size_t>(i)];
        // With r from AreaRandom(100), values below 10 give kFood, or the setup's food type in
        // kinds 8 and 9; values from 10 to 29 give the food type; everything else gives a chest.
        const uint32_t r = AreaRandom(100);
        int32_t type = kChest;
        if (r < 10)
            type = (m_setup.kind == 8 || m_setup.kind == 9) ? m_setup.foodType : kFood;
        else if (r < 30)
            type = m_setup.foodType;
        // The chest's room is shown around the spawn so that it can snap to that room's floor.
        EnterRoom(s.floor, s.room);
        SpawnPlaced(s.floor, s.room, s.position, s.orientation[2], type, -1, true);
        ReleaseRoom(s.floor, s.room);
    }
    ShowReturnRoom();
}

void CDungeonArea::ShowReturnRoom()
{
    // The return room comes from area control only while its two-dungeon return flag is set; the
    // flag is then cleared, so the next call falls back to room 0.
    int32_t back = 0;
    if (g_pAreaCtrl && g_pAreaCtrl->GetTwoDungeonReturnFlag())
        back = g_pAreaCtrl->GetTwoDungeonReturnRoom();
    ShowFloorAtRoom(0, back);
    if (g_pAreaCtrl)
        g_pAreaCtrl->ClearTwoDungeonReturnFlag();
}

void CDungeonArea::SpawnDecorations()
{
    // Only kinds 8 and 9 get decorations: every spawn point of categories 3 to 6 becomes a symbol
    // that is not ground-snapped. This runs only after circles have been spawned.
    if (m_setup.kind != 8 && m_setup.kind != 9)
        return;
    for (uint8_t t = 3; t <= 6; ++t)
        for (int32_t i; (i = TakeSpawnPoint(t)) >= 0;) {
            const DungeonSpawnPoint s = m_spawns[static_cast<size_t>(i)];
            SpawnPlaced(s.floor, s.room, s.position, s.orientation[2], kSymbol, -1, false);
        }
}

void CDungeonArea::SpawnMagicCircles()
{
    for (int32_t i; (i = TakeSpawnPoint(1)) >= 0;) {
        const DungeonSpawnPoint s = m_spawns[static_cast<size_t>(i)];
        SpawnPlaced(s.floor, s.room, s.position, s.orientation[2], kMagicCircle, -1, true);
    }
    SpawnDecorations();
}

int32_t CDungeonArea::IdolType() const
{
    // Checked in order: kinds 8 and 9 with the statue flag give a fountain, word131 outside those
    // kinds gives 44, and everything else goes by element. For example, kind 9 with the flag clear
    // and element 2 gives 39.
    const bool kind89 = m_setup.kind == 8 || m_setup.kind == 9;
    if (kind89 && m_statueFlag89)
        return kFountain;
    if (m_setup.word131 && !kind89)
        return 44;
    return ElementIdol(m_setup.element);
}

void CDungeonArea::SpawnIdols()
{
    for (int32_t i; (i = TakeSpawnPoint(2)) >= 0;) {
        const DungeonSpawnPoint s = m_spawns[static_cast<size_t>(i)];
        // The idol faces the room model's rotation plus 3.14, that is, about half a turn from it.
        float heading = m_models[Slot(s.floor, s.room)].rotation;
        AddWrappedAngle(&heading, 3.14f);
        SpawnPlaced(s.floor, s.room, s.position, heading, IdolType(), -1, false);
    }
}

void CDungeonArea::PlaceRoomBreakables()
{
    const int32_t k = m_setup.kind;
    // No breakables are placed in kinds 8 and 9, in area 15, when no room is shown, or when the
    // shown room's row has a nonzero boss role (w[8]).
    if (k == 8 || k == 9 || m_setup.areaNumber == 15)
        return;
    const int32_t floor = m_shownFloor, room = m_shownRoom;
    if (floor < 0 || room < 0)
        return;
    if (const DungeonRoomRow* row = FindClientRow(m_tables, floor, room); row && row->w[8] != 0)
        return;
    CModelInstance* inst = m_instances[Slot(floor, room)].get();
    // Random set, then the types of pr4, pr5 and pr6 (pr7 is always 12).
    int32_t set[4] = { 8, 10, 7, 12 }, pr4 = 8, pr5 = 10, pr6 = 7;
    // Kinds 1/5, 2/6 and 3/7 each pick their own set; every other kind keeps the defaults. For
    // example, kind 2 makes pr2 nodes draw from {10, 9, 11, 12} and pr4 nodes 10.
    if (k == 1 || k == 5)
        set[1] = 9, set[0] = 8, set[2] = 7, pr4 = 8, pr5 = 9, pr6 = 7;
    else if (k == 2 || k == 6)
        set[0] = 10, set[1] = 9, set[2] = 11, pr4 = 10, pr5 = 9, pr6 = 11;
    else if (k == 3 || k == 7)
        set[0] = 13, set[1] = 14, set[2] = 11, pr4 = 13, pr5 = 14, pr6 = 11;
    auto place = [&](const char* pattern, int32_t fixed) {
        ForEachNode(inst, pattern, [&](CSceneNode* node) {
            const NodePose pose = PoseOfNode(node);
            // A fixed value of -1 draws a fresh random member of the set for each node; source 2
            // matches the one SpawnWorldBreakables uses.
            const int32_t type = fixed >= 0 ? fixed : set[AreaRandom(4)];
            const float pos[4] = { pose.position[0], pose.position[1], pose.position[2], 1.0f };
            SpawnPlaced(floor, room, pos, pose.rotation[2], type, 2, false);
        });
    };
    place("OBJ_0pr2*", -1);
    place("OBJ_0pr4*", pr4);
    place("OBJ_0pr5*", pr5);
    place("OBJ_0pr6*", pr6);
    place("OBJ_0pr7*", 12);
}

void CDungeonArea::SpawnWorldObjects()
{
    if (!m_tables)
        return;
    // Releases one floor-0 room before the per-object enter/release pairs: the shown room when
    // floor 0 is shown, otherwise room 0.
    ReleaseRoom(0, m_shownFloor == 0 ? m_shownRoom : 0);
    for (const DungeonObjectRow& o : m_tables->objects) {
        const int32_t t = o.type;
        int32_t extra[3] = { -1, -1, -1 };
        int32_t source = 0;
        // Types 0 to 5 carry the row's item id in extra[0], except type 1, which carries it in
        // extra[1]. Types 7 to 14, 15 and 38 to 43 are skipped here and handled by
        // SpawnWorldBreakables, SpawnWorldCircles and SpawnWorldIdol.
        if (t >= 0 && t <= 5) {
            extra[t == 1 ? 1 : 0] = o.itemId;
        } else if (t == kVirusCrystal) {
            // Without a world, only 0xE0000 is stored and no item is rolled.
            extra[0] = m_setup.world ? (RollCrystalItem(o.floor) | 0xE0000) : 0xE0000;
        } else if (t == 17 || t == 19) {
        } else if (t >= 22 && t <= 37) {
            source = -1;
        } else {
            continue;
        }
        // The row's z goes into the second position component, and the height is 0.
        const float pos[4] = { static_cast<float>(o.x), static_cast<float>(o.z), 0.0f, 1.0f };
        EnterRoom(o.floor, o.room);
        SpawnPlaced(o.floor, o.room, pos, HeadingOfCode(o.direction), t, source, false, extra);
        ReleaseRoom(o.floor, o.room);
    }
}

void CDungeonArea::SpawnWorldCircles()
{
    if (!m_tables)
        return;
    for (const DungeonObjectRow& o : m_tables->objects) {
        if (o.type != kMagicCircle)
            continue;
        const float pos[4] = { static_cast<float>(o.x), static_cast<float>(o.z), 0.0f, 1.0f };
        EnterRoom(o.floor, o.room);
        CActor* circle = SpawnPlaced(o.floor, o.room, pos, HeadingOfCode(o.direction), kMagicCircle, 0, true);
        ReleaseRoom(o.floor, o.room);
        // The choices are passed only when the circle actually spawned, and at most 4 of them,
        // which is what the row's choice array holds.
        if (circle)
            AreaGame().SetPortalEnemyChoices(circle, o.choices, o.choiceCount > 4 ? 4 : o.choiceCount);
    }
    SpawnDecorations();
}

void CDungeonArea::SpawnWorldIdol()
{
    // Uses only one category-2 spawn point. The idol's item id comes from the first row of an idol
    // type (38 to 43); the return room is shown even when no point or table exists.
    const int32_t i = TakeSpawnPoint(2);
    if (i >= 0 && m_tables) {
        const DungeonSpawnPoint s = m_spawns[static_cast<size_t>(i)];
        int32_t extra[3] = { -1, -1, -1 };
        for (const DungeonObjectRow& o : m_tables->objects)
            if (o.type >= 38 && o.type <= 43) {
                extra[0] = o.itemId;
                break;
            }
        int32_t spawnTotal = 0;
        if (m_setup.world) {
            if (m_setup.world->Field())
                spawnTotal += m_setup.world->Field()->CountSpawnPoints();
            for (CDungeonLayout* d : { m_setup.world->Dungeon1(), m_setup.world->Dungeon2() })
                if (d)
                    spawnTotal += d->PortalCount();
        }
        // Because of short-circuit evaluation, UpdateEventGroups runs only when the world counts
        // some spawn points or portals. extra[1] stays -1 unless that count is 0 or the call
        // returns true.
        if (spawnTotal == 0 || AreaGame().UpdateEventGroups(0x2000))
            extra[1] = 0;
        float heading = m_models[Slot(s.floor, s.room)].rotation;
        AddWrappedAngle(&heading, 3.14f);
        ActorSpawnRecord rec;
        InitSpawnRecord(rec);
        rec.location[0] = 2;
        rec.location[1] = static_cast<uint16_t>(m_setup.index);
        rec.location[2] = s.floor;
        rec.location[3] = s.room;
        for (int32_t k = 0; k < 3; ++k)
            rec.position[k] = s.position[k];
        rec.orientation[2] = heading;
        rec.kind = kSpawnKindPlacedObject;
        rec.type = IdolType();
        rec.source = -1;
        rec.groundSnap = 0;
        for (int32_t k = 0; k < 3; ++k)
            rec.extra[k] = extra[k];
        // The record is built here rather than through SpawnPlaced so that the spawned actor can
        // be kept for a fountain.
        CActor* actor = AreaGame().SpawnFromRecord(rec);
        if (rec.type == kFountain && g_pAreaCtrl)
            g_pAreaCtrl->fountainActor = actor;
    }
    ShowReturnRoom();
}

void CDungeonArea::SpawnWorldBreakables(CWorldData*)
{
    if (!m_tables)
        return;
    for (const DungeonObjectRow& o : m_tables->objects) {
        // Only rows of types 7 to 14 on the shown floor and room are placed.
        if (o.floor != m_shownFloor || o.room != m_shownRoom || o.type < 7 || o.type > 14)
            continue;
        const float pos[4] = { static_cast<float>(o.x), static_cast<float>(o.z), 0.0f, 1.0f };
        SpawnPlaced(o.floor, o.room, pos, HeadingOfCode(o.direction), o.type, 2, false);
    }
}

int32_t CDungeonArea::RollCrystalItem(int32_t floor) const
{
    const CWorldData* world = m_setup.world;
    if (!world)
        return 0;
    const WorldSettings& st = world->Settings();
    // The level index is truncated and clamped to 0 to 640, so count below is always at least 1.
    double cv = world->Level() * 0.01010101 * (20.0 * st.level - 20.0) + st.offset1 + 10.0;
    int32_t c = static_cast<int32_t>(cv);
    c = c < 0 ? 0 : c > 640 ? 640 : c;
    // The weights always total 100, since w2 + w3 is 2 * floor. For example, floor 5 with c 320
    // gives 76, 14, 5 and 5, so e from 0 to 75 picks bucket 0, 76 to 89 bucket 1, 90 to 94 bucket
    // 2 and 95 to 99 bucket 3.
    const int32_t w0 = (24 - floor) * 4, w1 = 2 * floor + 4;
    const int32_t w3 = static_cast<int32_t>(2.0 * floor * c * 0.0015625);
    const int32_t w2 = 2 * floor - w3;
    const int32_t weights[4] = { w0, w1, w2, w3 };
    const int32_t e = plat::rand() % 100;
    int32_t bucket = -1, sum = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (e >= sum && e < sum + weights[i]) {
            bucket = i;
            break;
        }
        sum += weights[i];
    }
    if (bucket < 0)
        bucket = 0;
    // The four lists are the item-level tables of categories 0, 1, 3 and 4 for the world's table
    // kind, up to the level index c; a list that is not installed gives no item.
    static constexpr int32_t kCategories[4] = { 0, 1, 3, 4 };
    const uint32_t* table = GetItemLevelTable(kCategories[bucket], world->GetTableKind());
    const int32_t count = c + 1;
    if (!table || count <= 0)
        return 0;
    return static_cast<int32_t>(table[plat::rand() % count]);
}

// A depth-first search over the row's four neighbour words. It returns 1 at the goal, -1 for a
// missing row or when no neighbour reaches the goal, and otherwise this room's cost plus the
// cheapest neighbour path. For example, 2 circles with size class 1 cost 10 + 5 + 7 = 22, and a
// neighbour that is the goal makes it 23.
int32_t CDungeonArea::PathCost(int32_t floor, int32_t room, int32_t goal)
{
    if (room == kNoNeighbourRow)
        return kNoWay;
    const DungeonRoomRow* row = FindRow(floor, room);
    if (!row)
        return -1;
    for (int32_t v : m_visitStack)
        if (v == room)
            return kNoWay;
    if (room == goal)
        return 1;
    const int32_t circles = AreaGame().CountCirclesInRoom(floor, room);
    int32_t cost = 5 * circles + (circles > 0 ? 5 : 0);
    cost += row->w[5] == 0 ? 5 : row->w[5] == 1 ? 7 : 11;
    // The room stays on the stack only while its own neighbours are searched, so other branches
    // may still pass through it.
    m_visitStack.push_back(room);
    int32_t best = -1;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t c = PathCost(floor, row->w[14 + k], goal);
        // Both -1 and kNoWay are ignored, so only real paths compete.
        if (c >= 1 && c <= 65535 && (best < 0 || c < best))
            best = c;
    }
    m_visitStack.pop_back();
    return best < 0 ? -1 : cost + best;
}

int32_t CDungeonArea::FloorPathCost(int32_t floor)
{
    int32_t goal = m_goalRoom[floor];
    if (goal >= kNoRoom) {
        int16_t where[4] = { -1, -1, -1, -1 };
        // Without a goal room, the room of the placed object of the idol kind is used as the goal,
        // but only when that object is on this floor.
        if (!AreaGame().FindPlacedObjectByKind(kIdolKindBits, where) || where[2] != floor)
            return -1;
        goal = where[3];
    }
    m_visitStack.clear();
    return PathCost(floor, m_startRoom[floor], goal);
}

int32_t CDungeonArea::ComputeDungeonValue()
{
    // Each floor adds 10 to the base and its path cost is added on top. The sum stops at the first
    // floor without a path: 3 floors costing 23, 30 and -1 give 40 + 23 + 30 = 93.
    int32_t value = 10 + 10 * m_floorCount;
    for (int32_t f = 0; f < m_floorCount; ++f) {
        const int32_t c = FloorPathCost(f);
        if (c < 0)
            break;
        value += c;
    }
    return value;
}

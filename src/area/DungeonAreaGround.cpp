// The ground-type map of a floor for the dungeon map view: each room is instanced with its collision
// registered just for the sampling, probed downward on a 300-unit grid, and released again.
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonMapCopy.h"
#include "model/Collision.h"
#include "model/ModelInstance.h"

namespace {

// The tests run in order and the first match wins, so 0x20000 gives 3 even when 0x80000 is also
// set. A value that passes no earlier test and lacks any 0x303030 bit gives 1; only one with all
// of those bits gives 0.
uint8_t GroundTypeOf(uint32_t flags)
{
    if (flags & 0x20000)
        return 3;
    if (flags & 0x80000)
        return 2;
    if ((flags & 0xF0F0F0) == 0xC0C0)
        return 4;
    if ((flags & 0x303030) != 0x303030)
        return 1;
    return 0;
}

} // namespace

// Casts vertical segments from 1500 down to -500 over an n-by-n grid of 300-unit steps around the
// room's centre. Each hit's ground type goes into the ground-map cell under it. The room is marked
// sampled before it is instanced, so one whose instance cannot be made is not tried again by
// SampleNextRoomGround.
void CDungeonArea::SampleRoomGround(int32_t room)
{
    const int32_t floor = m_currentFloor;
    if (floor < 0 || floor >= kPlayFloors || room < 0 || room >= kPlayRoomsPerFloor)
        return;
    DungeonRoomModel& m = m_models[Slot(floor, room)];
    m.sampled = 1;
    const bool special = GetSpecialVariant(m_tables, floor, room) > 15;
    static constexpr int32_t kSamples[3] = { 12, 22, 42 };
    static constexpr float kLead[3] = { 1800.0f, 3300.0f, 6300.0f };
    // A class above 2 samples like class 0. For class 1, 22 samples with a lead of 3300 run from
    // centre - 3150 to centre + 3150 on x.
    const int32_t size = m.sizeClass <= 2 ? m.sizeClass : 0;
    const int32_t n = special ? 82 : kSamples[size];
    const float lead = special ? 6300.0f : kLead[size];
    // The shown room already has its collision registered; any other is instanced for the sampling.
    const bool shown = floor == m_shownFloor && room == m_shownRoom;
    CModelInstance* inst = shown ? m_instances[Slot(floor, room)].get() : MakeInstance(floor, room);
    if (!inst)
        return;
    if (!shown) {
        inst->EnableCollision();
        inst->UpdateCollisionTransforms();
    }
    uint8_t* map = &m_ground[static_cast<size_t>(floor) * kGroundBytes];
    const float x0 = m.centre[0] - lead + 150.0f, y0 = m.centre[1] - lead + 165.0f;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const float x = x0 + 300.0f * static_cast<float>(i), y = y0 + 300.0f * static_cast<float>(j);
            const plat::Vec4 a { x, y, 1500.0f, 1.0f };
            plat::Vec4 b { x, y, -500.0f, 1.0f };
            if (SegmentQueryAny(a, b, 0xFFFFFFFFu) < 0.0f)
                continue;
            // Coordinates map to 300-unit ground cells; x = 4550 gives gx = 15.
            const int32_t gx = static_cast<int32_t>(b.x / 300.0f), gy = static_cast<int32_t>(b.y / 300.0f);
            if (gx < 0 || gy < 0 || gx >= kGroundMapUsed || gy >= kGroundMapUsed)
                continue;
            uint8_t& cell = map[gx * kGroundMapSize + gy];
            // Zero marks an unsampled cell, so the first room to write a cell keeps it, and a hit
            // of type 0 leaves the cell open for a later room.
            if (cell == 0)
                cell = GroundTypeOf(CollisionResult().attribute);
        }
    if (!shown)
        m_instances[Slot(floor, room)].reset();
}

// Samples at most one room per call, moving m_sampleCursor past it, and returns 0. Once no
// unsampled room with a model and a row remains, it resets the cursor and copies the floor's
// ground map under m_publishLock for CopyPublishedGround. It then returns 1.
int32_t CDungeonArea::SampleNextRoomGround()
{
    const int32_t floor = m_currentFloor;
    for (; m_sampleCursor < kPlayRoomsPerFloor; ++m_sampleCursor) {
        const DungeonRoomModel& m = m_models[Slot(floor, m_sampleCursor)];
        if (!m.sampled && m.hasModel && FindRow(floor, m_sampleCursor)) {
            SampleRoomGround(m_sampleCursor++);
            return 0;
        }
    }
    m_sampleCursor = 0;
    const uint8_t* map = &m_ground[static_cast<size_t>(floor) * kGroundBytes];
    std::lock_guard<std::mutex> lock(m_publishLock);
    m_publishedGround.assign(map, map + kGroundBytes);
    m_publishedFloor = floor;
    return 1;
}

bool CDungeonArea::CopyPublishedGround(int32_t floor, std::vector<uint8_t>& out) const
{
    std::lock_guard<std::mutex> lock(m_publishLock);
    if (floor != m_publishedFloor)
        return false;
    out = m_publishedGround;
    return true;
}

// Reuses the current floor's published ground when there is one; otherwise it samples from room 0
// first. The start and goal positions and rooms complete the copy before it is handed on.
void CDungeonArea::PublishMapCopy()
{
    const int32_t floor = m_currentFloor;
    if (floor < 0 || floor >= kPlayFloors)
        return;
    DungeonMapCopy copy;
    // The sampling instances each room once; a floor already published is not sampled again.
    if (!CopyPublishedGround(floor, copy.ground)) {
        m_sampleCursor = 0;
        // The guard allows one call per room plus the final call that publishes.
        for (int32_t guard = 0; guard <= kPlayRoomsPerFloor && SampleNextRoomGround() == 0; ++guard) { }
        if (!CopyPublishedGround(floor, copy.ground))
            return;
    }
    copy.owner = this;
    copy.kind = m_setup.kind;
    copy.floor = floor;
    copy.pointA[0] = m_startPos[floor].v[0];
    copy.pointA[1] = m_startPos[floor].v[1];
    copy.pointB[0] = m_goalPos[floor].v[0];
    copy.pointB[1] = m_goalPos[floor].v[1];
    copy.roomA = m_startRoom[floor];
    copy.roomB = m_goalRoom[floor];
    PublishDungeonMapCopy(std::move(copy));
}

// The choice of each room's model, the start and goal positions its stairs node gives, and the spawn
// points its other nodes carry. Rooms are instanced only while this runs, then released again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/DungeonAreaNodes.h"
#include "area/RoomAnimation.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "platform/Log.h"

namespace {

// Kinds share a statue node in pairs (0/4, 1/5, 2/6, 3/7, 8/9, 10/11); any other kind gets
// nullptr, so a statue room of that kind ends with hasModel false.
const char* StatueNode(int32_t kind)
{
    switch (kind) {
    case 0:
    case 4:
        return "ANM_sd1m0n90";
    case 1:
    case 5:
        return "ANM_sd2m0n90";
    case 2:
    case 6:
        return "ANM_sd3m0n90";
    case 3:
    case 7:
        return "ANM_sd5m0n90";
    case 8:
    case 9:
        return "ANM_sd4m0n80";
    case 10:
    case 11:
        return "ANM_sdbm0n90";
    default:
        return nullptr;
    }
}

// Variants that take their own model file and node rather than the room set; SetSpecialNode
// searches this list linearly.
struct SpecialModel {
    int32_t variant;
    const char* file;
    const char* node;
};
constexpr SpecialModel kSpecialModels[] = {
    { 26, "se1_7_2", "ANM_se1_7sh2a" },
    { 28, "se1_4", "ANM_se1_4_1a" },
    { 29, "se2_2", "ANM_se2_2_1a" },
    { 30, "se3_1", "ANM_se3_1_1a" },
    { 31, "se3_3", "ANM_se3_3_1a" },
    { 32, "se4_2", "ANM_se4_2_1a" },
    { 33, "se4_6", "ANM_se4_6_1a" },
    { 35, "se3_5_2", "ANM_se3_5_2a" },
};

// Counts how many of kDoorBits are set in the pattern, e.g. a pattern with two door bits gives 2.
int32_t LinkedCount(uint8_t pattern)
{
    int32_t n = 0;
    for (uint8_t b : kDoorBits)
        if (pattern & b)
            ++n;
    return n;
}

// Start is tested before goal, so a room flagged with both gets 3. With two doors the code is 5
// when both bits of mask 3 or both of mask 12 are set (pattern 3 gives 5, pattern 5 gives 6); any
// other count gives 128.
uint8_t ShapeCode(uint8_t pattern)
{
    if (pattern & kPatternStart)
        return 3;
    if (pattern & kPatternGoal)
        return 4;
    switch (LinkedCount(pattern)) {
    case 1:
        return 2;
    case 2:
        return ((pattern & 3) == 3 || (pattern & 12) == 12) ? 5 : 6;
    case 3:
        return 0;
    case 4:
        return 1;
    default:
        return 128;
    }
}

} // namespace

// Gives a half turn while staying near the input's range: 0 gives pi, pi/2 gives -pi/2, -pi/2
// gives pi/2.
float TurnedByPi(float rotation)
{
    if (rotation == 0.0f)
        return kPlayPi;
    return rotation > 0.0f ? rotation - kPlayPi : rotation + kPlayPi;
}

// A room whose client-table variant is above 15 spans 16 cells whatever its size class; others
// take the span of w[5].
int32_t RowSpan(const DungeonRoomRow& row, const DungeonClientTables* tables, int32_t floor, int32_t room)
{
    if (CDungeonArea::GetSpecialVariant(tables, floor, room) > 15)
        return 16;
    return PlaySpan(row.w[5]);
}

// Rows use w[0] floor, w[1] room, w[2]/w[3] cell, w[4] variant, w[5] size class and w[9] door
// pattern; the first failed check writes its reason to why, which must not be null, and returns
// false.
bool CheckWorldRow(const DungeonRoomRow& row, int32_t kind, std::string* why)
{
    const int32_t floor = row.w[0], room = row.w[1], variant = row.w[4], size = row.w[5];
    if (floor < 0 || floor >= kPlayFloors || room < 0 || room >= kPlayRoomsPerFloor) {
        *why = "floor " + std::to_string(floor) + " room " + std::to_string(room);
        return false;
    }
    if (size < 0 || size > 2 || variant < 0 || variant > 35) {
        *why = "size class " + std::to_string(size) + " variant " + std::to_string(variant);
        return false;
    }
    // Same span rule as RowSpan, but from the row's own variant, since client tables are not
    // consulted here.
    const int32_t span = variant > 15 ? 16 : PlaySpan(size);
    // The whole span must fit, e.g. a special room at cell 10 needs 10 + 16 within kPlayGrid.
    if (row.w[2] < 0 || row.w[3] < 0 || row.w[2] + span > kPlayGrid || row.w[3] + span > kPlayGrid) {
        *why = "cell " + std::to_string(row.w[2]) + "," + std::to_string(row.w[3]) + " outside the grid";
        return false;
    }
    // Special variants use their own models, so the room-set pattern checks don't apply to them.
    if (variant > 15)
        return true;
    const RoomAnimationRecord* rec = FindRoomRecord(
        GetRoomSetsBySize(kind, size), GetRoomSetCountBySize(kind, size), static_cast<uint8_t>(row.w[9]));
    // The pattern is looked up as a byte, so bits outside the low six are rejected separately even
    // if the truncated byte found a record.
    if (!rec || (row.w[9] & ~0x3F) != 0) {
        *why = "pattern " + std::to_string(row.w[9]) + " has no room model";
        return false;
    }
    // Variants 12 to 15 skip the name-count check; ChooseRowModel gives 12 and 13 the first name
    // and 14 the statue node.
    if (variant < 12 && variant >= rec->nameCount) {
        *why = "variant " + std::to_string(variant) + " beyond its model list";
        return false;
    }
    return true;
}

// Each name is written to the log once per dungeon; later misses of the same name are silent.
void CDungeonArea::LogMissing(const char* what, const char* name)
{
    if (std::find(m_loggedMissing.begin(), m_loggedMissing.end(), name) != m_loggedMissing.end())
        return;
    m_loggedMissing.push_back(name);
    plat::WriteLogLine(
        std::string("dungeon: ") + what + " \"" + name + "\" is missing; the room has no model");
}

// Only one-door rooms of size class 1 that are neither start nor goal qualify; the first one
// chosen sets the flag, which refuses later candidates while it stays set (one flag for kinds 8
// and 9, one for the last floor of other kinds).
bool CDungeonArea::IsStatueCandidate(
    int32_t floor, uint8_t pattern, int32_t linkedCount, uint8_t sizeClass) const
{
    if ((pattern & (kPatternStart | kPatternGoal)) || linkedCount != 1 || sizeClass != 1)
        return false;
    if (m_setup.kind == 8 || m_setup.kind == 9)
        return !m_statueFlag89;
    return IsLastFloor(floor) && !m_statueFlag;
}

void CDungeonArea::ChooseRoomModel(int32_t floor, GenRoom& room)
{
    // Door bits are counted before the start and goal flags are added, so the statue test sees
    // doors only.
    uint8_t pattern = LinkDoors(floor, room.row, room.col, PlaySpan(room.sizeClass));
    const int32_t linked = LinkedCount(pattern);
    if (room.index == m_startRoom[floor])
        pattern |= kPatternStart;
    if (room.index == m_goalRoom[floor])
        pattern |= kPatternGoal;
    room.pattern = pattern;
    const RoomAnimationRecord* table = GetPlayRoomSetsBySize(m_setup.kind, room.sizeClass);
    const int32_t count = GetRoomSetCountBySize(m_setup.kind, room.sizeClass);
    // The centre is stored before the record lookup, so a pattern with no record still leaves a
    // placed slot, with hasRecord not set and no instance made.
    DungeonRoomModel& m = m_models[Slot(floor, room.index)];
    m.centre[0] = room.centre[0];
    m.centre[1] = room.centre[1];
    const RoomAnimationRecord* rec = FindRoomRecord(table, count, pattern);
    if (!rec)
        return;
    // The random variant indexes the record's names; a statue room overrides it with 14
    // afterwards.
    room.variant = static_cast<int32_t>(AreaRandom(static_cast<uint32_t>(rec->nameCount)));
    m.hasRecord = true;
    // The record's position in its size table, recovered by pointer difference.
    m.entry = static_cast<uint8_t>(rec - table);
    m.table = table;
    m.sizeClass = room.sizeClass;
    m.rotation = rec->rotation;
    m.file = m_roomSet;
    if (IsStatueCandidate(floor, pattern, linked, room.sizeClass)) {
        if (m_setup.kind == 8 || m_setup.kind == 9)
            m_statueFlag89 = true;
        else
            m_statueFlag = true;
        room.variant = 14;
        m_statueFloor = floor;
        m_statueRoom = room.index;
        m.node = StatueNode(m_setup.kind);
    } else {
        m.node = rec->names[room.variant];
    }
    m.variant = static_cast<uint8_t>(room.variant);
    // The statue node is null for kinds outside 0 to 11, which leaves the room without a model; a
    // missing room set is caught later by MakeInstance.
    m.hasModel = m.node != nullptr;
    // Passing true takes start positions for every kind, unlike ChooseRowModel.
    FinishRoomModel(floor, room.index, pattern, true);
}

// A variant absent from kSpecialModels leaves the model as the caller set it.
void CDungeonArea::SetSpecialNode(DungeonRoomModel& m, int32_t variant)
{
    for (const SpecialModel& s : kSpecialModels) {
        if (s.variant != variant)
            continue;
        m.file = FindModelFile(s.file);
        m.node = s.node;
        if (!m.file)
            LogMissing("model file", s.file);
        return;
    }
}

// Builds the slot from a world row: variant and pattern come from the row instead of a random
// choice, and a statue variant sets the statue flag without the candidate test.
void CDungeonArea::ChooseRowModel(const DungeonRoomRow& row)
{
    const int32_t floor = row.w[0], room = row.w[1], variant = row.w[4];
    const uint8_t size = static_cast<uint8_t>(row.w[5]);
    const uint8_t pattern = static_cast<uint8_t>(row.w[9]);
    const int32_t span = RowSpan(row, m_tables, floor, room);
    DungeonRoomModel& m = m_models[Slot(floor, room)];
    // The centre is the span's middle cell times kPlayCell, e.g. cell 4 with span 16 gives (4 + 8)
    // * kPlayCell.
    m.centre[0] = static_cast<float>(row.w[2] + span / 2) * kPlayCell;
    m.centre[1] = static_cast<float>(row.w[3] + span / 2) * kPlayCell;
    if ((variant >= 16 && variant <= 24) || variant == 34)
        return; // never shown: a door into it is a special exit
    const RoomAnimationRecord* table = GetRoomSetsBySize(m_setup.kind, size);
    const RoomAnimationRecord* rec
        = FindRoomRecord(table, GetRoomSetCountBySize(m_setup.kind, size), pattern);
    // hasRecord is set even when no record matched; entry and rotation then fall back to 0.
    m.hasRecord = true;
    m.entry = rec ? static_cast<uint8_t>(rec - table) : 0;
    m.table = table;
    m.variant = static_cast<uint8_t>(variant);
    m.sizeClass = size;
    m.rotation = rec ? rec->rotation : 0.0f;
    m.file = m_roomSet;
    // Order: a listed name for variants below 12, the first name for 12 and 13, the statue for 14,
    // and the special-model list for the rest.
    if (rec && variant < 12 && variant < rec->nameCount)
        m.node = rec->names[variant];
    else if (rec && (variant == 12 || variant == 13))
        m.node = rec->names[0];
    else if (variant == 14) {
        m.node = StatueNode(m_setup.kind);
        (m_setup.kind == 8 || m_setup.kind == 9 ? m_statueFlag89 : m_statueFlag) = true;
        m_statueFloor = floor;
        m_statueRoom = room;
    } else
        SetSpecialNode(m, variant);
    // A file is required too, since special variants may fail to find theirs.
    m.hasModel = m.node != nullptr && m.file != nullptr;
    // Kinds 8 and 9 take no start position from row-built rooms.
    FinishRoomModel(floor, room, pattern, m_setup.kind != 8 && m_setup.kind != 9);
}

// The instance stays owned by m_instances and the returned pointer lives until that slot is reset;
// a failure clears hasModel so later calls return null without logging again.
CModelInstance* CDungeonArea::MakeInstance(int32_t floor, int32_t room)
{
    DungeonRoomModel& m = m_models[Slot(floor, room)];
    if (!m.hasModel)
        return nullptr;
    if (!m.file) {
        LogMissing("room set for", m.node);
        m.hasModel = false;
        return nullptr;
    }
    if (!dynamic_cast<AnimationRecord*>(m.file->FindObject(m.node))) {
        LogMissing("room model", m.node);
        m.hasModel = false;
        return nullptr;
    }
    // Assigning the slot frees any instance it held, invalidating pointers from an earlier call.
    auto inst = std::make_unique<CModelInstance>(COwnerTag(
        2, static_cast<int16_t>(m_setup.index), static_cast<int16_t>(floor), static_cast<int16_t>(room)));
    inst->SetAnimationByName(m.file, m.node);
    inst->SetTransformXYZ(
        plat::Vec3 { m.centre[0], m.centre[1], 0.0f }, plat::Vec3 { 0.0f, 0.0f, m.rotation });
    inst->UpdateWorldMatrix();
    m_instances[Slot(floor, room)] = std::move(inst);
    return m_instances[Slot(floor, room)].get();
}

// Shape data is filled even if no instance can be made; the instance lives only while stairs and
// spawn nodes are read and is released at the end, so every result must be copied out.
void CDungeonArea::FinishRoomModel(int32_t floor, int32_t room, uint8_t pattern, bool startPositions)
{
    DungeonRoomModel& m = m_models[Slot(floor, room)];
    m.shapeSize = m.sizeClass;
    m.shapeCode = ShapeCode(pattern);
    CModelInstance* inst = MakeInstance(floor, room);
    if (!inst)
        return;
    // Goal positions are taken for every caller, start positions only when startPositions is true.
    if (room == m_startRoom[floor] && startPositions)
        TakeRoomPositions(floor, room, kPatternStart, inst);
    if (room == m_goalRoom[floor])
        TakeRoomPositions(floor, room, kPatternGoal, inst);
    CollectSpawnPoints(floor, room, inst);
    m_instances[Slot(floor, room)].reset();
}

void CDungeonArea::TakeRoomPositions(int32_t floor, int32_t room, uint8_t which, CModelInstance* inst)
{
    const DungeonRoomModel& m = m_models[Slot(floor, room)];
    AreaPos p;
    const bool kind89 = m_setup.kind == 8 || m_setup.kind == 9;
    // Kinds 8 and 9 start at the room centre at height 0 instead of a stairs node, with the fourth
    // value 1.0 except in room 0 of floor 0 of dungeon 0 in world type 4.
    if (which == kPatternStart && kind89) {
        p.v[0] = m.centre[0];
        p.v[1] = m.centre[1];
        p.v[2] = 0.0f;
        p.v[3] = 1.0f;
        if (m_setup.worldType == 4 && m_setup.index == 0 && floor == 0 && room == 0)
            p.v[3] = TurnedByPi(m.rotation);
        m_startPos[floor] = p;
        return;
    }
    // Other cases read the OBJ_0ppp node; when it is missing the centre is used and the height
    // stays as AreaPos defaults it.
    NodePose pose;
    if (!NodePoseOf(inst, "OBJ_0ppp", &pose)) {
        LogMissing("stairs node of", m.node);
        p.v[0] = m.centre[0];
        p.v[1] = m.centre[1];
    } else {
        p.v[0] = pose.position[0];
        p.v[1] = pose.position[1];
        p.v[2] = pose.position[2];
    }
    // Facing is the room rotation turned by pi whether the node was found or not.
    p.v[3] = TurnedByPi(m.rotation);
    (which == kPatternStart ? m_startPos : m_goalPos)[floor] = p;
}

/*
 * Models a room of a floor: its cell on the shared grid and its size class, its exits as the bits
 * 1, 2, 4 and 8 with their neighbour links, the model it draws and the objects it holds.
 * Generation places a room, rolls its exits and the size classes of rooms to grow, and closes
 * exits that cannot be used. Linking then fills the neighbours from the grid. The model is
 * resolved from the room's pattern (exits plus start and goal flags) together with its variant or
 * special mark. The attribute map pointer is tied to the cache generation it came from, and the
 * destructor deletes the listed objects.
 */
#include "area/DungeonRoom.h"

#include <algorithm>
#include <cstring>

#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/RoomAnimation.h"
#include "area/RoomAttrMap.h"

namespace {

// Straight-shape models whose drawing turns the other way for a quarter turn.
const char* const kMirroredStraightNames[] = {
    "ANM_sd1l1n00", "ANM_sd1m1n00", "ANM_sd1m1n60", "ANM_sd1m1n30", "ANM_sd1s1n00", "ANM_sd1s1n30",
    "ANM_sd1s1n60", "ANM_sd2l1n00", "ANM_sd2m1n00", "ANM_sd2m1n30", "ANM_sd2m1n31", "ANM_sd2s1n00",
    "ANM_sd2s1n30", "ANM_sd3l1n00", "ANM_sd3l1n30", "ANM_sd3l1n31", "ANM_sd3m1n00", "ANM_sd3m1n30",
    "ANM_sd3m1n41", "ANM_sd3s1n00", "ANM_sd3s1n01", "ANM_sd4m1n30", "ANM_sd4s1n01", "ANM_sd5l1n00",
    "ANM_sd5l1n30", "ANM_sd5l1n31", "ANM_sd5m1n00", "ANM_sd5s1n00", "ANM_sd5s1n30", "ANM_sd5s1n40",
    "ANM_sdbl1n00", "ANM_sdbm1n00", "ANM_sdbm1n60", "ANM_sdbm1n30", "ANM_sdbs1n00", "ANM_sdbs1n30",
    "ANM_sdbs1n60",
};

constexpr uint8_t kExitBits[4] = {1, 2, 4, 8};

// The name of a record's variant. A variant beyond the list (the boss room of event boss mode 1
// carries 16) takes the list's last name: for the medium dead ends that is the boss model "0n99".
const char* RecordName(const RoomAnimationRecord& record, uint8_t variant)
{
    if (record.nameCount <= 0)
        return nullptr;
    const int32_t index = variant < record.nameCount ? variant : record.nameCount - 1;
    return record.names[index];
}

} // namespace

// Maps an exit bit to its slot in neighbourClass and neighbours; anything else gives -1, which
// callers treat as no exit.
int32_t ExitIndex(uint8_t exit)
{
    switch (exit) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

CDungeonRoom::CDungeonRoom(CDungeonFloor* ownerFloor, CDungeonGrid* ownerGrid) : floor(ownerFloor), grid(ownerGrid) {}

CDungeonRoom::~CDungeonRoom() { DeleteAllObjects(); }

const CRoomAttrMap* CDungeonRoom::GetAttrMap() const
{
    // A stored map counts only while the cache is still at the generation it was taken from; once
    // the cache moves on, this returns null until SetAttrMap is called again.
    return m_attrGeneration == GetRoomAttrCache().Generation() ? m_attrMap : nullptr;
}

void CDungeonRoom::SetAttrMap(const CRoomAttrMap* map)
{
    m_attrMap = map;
    m_attrGeneration = GetRoomAttrCache().Generation();
}

void CDungeonRoom::ConstructNamed(const char* modelName, uint8_t modelVariant, uint8_t sizeClassValue,
                                  uint8_t pattern, float rotation)
{
    SetAttrMap(modelName ? GetRoomAttrCache().Find(modelName) : nullptr);
    variant = modelVariant;
    sizeClass = sizeClassValue;
    SetModelRotation(rotation, modelName);
    start = (pattern & kPatternStart) ? 1 : 0;
    goal = (pattern & kPatternGoal) ? 1 : 0;
    // The low four bits of the pattern are the exits; the start and goal flags are read separately
    // above.
    exits = pattern & 15;
    CountExits();
    bossRole = 0;
    mark = 0;
}

int32_t CDungeonRoom::GetSpan() const { return GetRoomSpan(sizeClass); }

int32_t CDungeonRoom::SetCell(int32_t cx, int32_t cy)
{
    x = static_cast<uint8_t>(cx);
    y = static_cast<uint8_t>(cy);
    const int32_t half = GetSpan() / 2;
    // The centre is in world units: a medium room (span 8) at x = 36 has its centre at (36 + 4) *
    // 750 = 30000.
    centreX = static_cast<float>(x + half) * kDungeonCellUnits;
    centreZ = static_cast<float>(y + half) * kDungeonCellUnits;
    return half;
}

void CDungeonRoom::PlaceAt(int32_t cx, int32_t cy, uint8_t exitBits, uint8_t sizeClassValue)
{
    sizeClass = sizeClassValue;
    SetCell(cx, cy);
    exits = exitBits;
    CountExits();
    // Every neighbour class starts empty, so the exit a grown room was entered by is never used to
    // grow further.
    std::fill(std::begin(neighbourClass), std::end(neighbourClass), kNoNeighbourClass);
    start = 0;
    goal = 0;
}

uint8_t CDungeonRoom::CountExits()
{
    uint8_t n = 0;
    for (uint8_t bit : kExitBits)
        if (exits & bit)
            ++n;
    exitCount = n;
    return n;
}

uint8_t CDungeonRoom::GetPattern() const
{
    return static_cast<uint8_t>(exits | (start ? kPatternStart : 0) | (goal ? kPatternGoal : 0));
}

uint32_t CDungeonRoom::Random(uint32_t n) { return floor->Random(n); }

uint8_t CDungeonRoom::RollSizeClass()
{
    const uint32_t r = Random(100);
    // For a draw of 100, values below 20 give small (0), 20 to 39 give large (2), and the rest
    // give medium (1).
    if (r < 20)
        return 0;
    if (r < 40)
        return 2;
    return 1;
}

void CDungeonRoom::InitFirstRoom()
{
    sizeClass = RollSizeClass();
    const int32_t half = GetSpan() / 2;
    // The room is centred on the middle of the 80-cell grid, e.g. a span of 8 lands at (36, 36);
    // its single exit 2 gets a rolled class so that growth starts there.
    SetCell(40 - half, 40 - half);
    std::fill(std::begin(neighbourClass), std::end(neighbourClass), kNoNeighbourClass);
    exits = 2;
    exitCount = 1;
    neighbourClass[ExitIndex(2)] = RollSizeClass();
    start = 1;
    goal = 0;
}

void CDungeonRoom::RollExits(int32_t flag)
{
    // The number of exits to add is the draw of 4000 divided by 1000, raised to 1 when it is 0;
    // new exits are added to those already set.
    uint32_t n = Random(4000) / 1000;
    if (n == 0)
        n = 1;
    std::fill(std::begin(neighbourClass), std::end(neighbourClass), kNoNeighbourClass);
    while (n > 0) {
        // Draws of 0 to 3 pick an exit; any larger value, or an exit already open, is drawn again.
        const uint32_t r = Random(400) / 4;
        if (r > 3)
            continue;
        const uint8_t bit = kExitBits[r];
        if (exits & bit)
            continue;
        exits |= bit;
        neighbourClass[r] = RollSizeClass();
        --n;
    }
    const CDungeonLayout* layout = floor ? floor->GetLayout() : nullptr;
    // On the last floor of kinds other than 8, every room to grow is medium, the size the special
    // rooms and boss rooms look for.
    if (flag == 0 && layout && layout->Kind() != 8 && floor->IsLastFloor()) {
        for (uint8_t& c : neighbourClass)
            if (c != kNoNeighbourClass)
                c = 1;
    }
    CountExits();
}

void CDungeonRoom::GetNeighbourCell(uint8_t exit, uint8_t nc, int32_t* nx, int32_t* ny) const
{
    const int32_t s = GetSpan();
    const int32_t t = GetRoomSpan(nc);
    // The neighbour is centred on the shared edge: from a span-8 room to a span-4 one, o = 2, so
    // exit 8 gives (x + 8, y + 2).
    const int32_t o = (s - t) / 2;
    switch (exit) {
    case 1: *nx = x + o, *ny = y - t; break;
    case 2: *nx = x + o, *ny = y + s; break;
    case 4: *nx = x - t, *ny = y + o; break;
    case 8: *nx = x + s, *ny = y + o; break;
    default: *nx = x, *ny = y; break;
    }
}

void CDungeonRoom::CloseExit(uint8_t exit)
{
    const int32_t i = ExitIndex(exit);
    if (i < 0)
        return;
    neighbourClass[i] = kNoNeighbourClass;
    // Without a grid, only the exit bits and the neighbour class change.
    if (grid) {
        int32_t door[2][2], outside[2][2];
        CDungeonGrid::DoorCells(x, y, GetSpan(), exit, door, outside);
        for (auto& d : door)
            if (CDungeonGrid::Cell* c = grid->At(d[0], d[1]))
                c->door = 0;
    }
    exits = static_cast<uint8_t>(exits & ~exit);
    CountExits();
}

void CDungeonRoom::LinkNeighbours()
{
    for (int32_t i = 0; i < 4; ++i) {
        neighbours[i] = nullptr;
        const uint8_t bit = kExitBits[i];
        if (!(exits & bit) || !grid)
            continue;
        int32_t door[2][2], outside[2][2];
        CDungeonGrid::DoorCells(x, y, GetSpan(), bit, door, outside);
        const CDungeonGrid::Cell* o0 = grid->At(outside[0][0], outside[0][1]);
        const CDungeonGrid::Cell* o1 = grid->At(outside[1][0], outside[1][1]);
        // Both facing cells must be doors; the neighbour is the room covering the first of them.
        if (o0 && o1 && o0->door && o1->door)
            neighbours[i] = o0->room;
    }
}

void CDungeonRoom::UpdateLinked()
{
    // A room is linked when every open exit has a neighbour, so a room with no exits counts as
    // linked.
    linked = 1;
    for (int32_t i = 0; i < 4; ++i)
        if ((exits & kExitBits[i]) && !neighbours[i])
            linked = 0;
}

CDungeonRoom* CDungeonRoom::GetNeighbour(uint8_t exit) const
{
    const int32_t i = ExitIndex(exit);
    return i < 0 ? nullptr : neighbours[i];
}

void CDungeonRoom::MarkReached()
{
    // An explicit stack keeps the flood safe however the rooms are chained.
    if (!reached)
        return;
    // The flood starts only from a room already flagged as reached, and it flags every room
    // reachable through neighbours; a room flagged beforehand is treated as visited and not
    // entered.
    std::vector<CDungeonRoom*> pending{this};
    while (!pending.empty()) {
        CDungeonRoom* room = pending.back();
        pending.pop_back();
        for (int32_t i = 3; i >= 0; --i) {
            CDungeonRoom* n = room->neighbours[i];
            if (n && !n->reached) {
                n->reached = 1;
                pending.push_back(n);
            }
        }
    }
}

const char* CDungeonRoom::GetModelName(int32_t kind) const
{
    const uint8_t p = GetPattern();
    // An ordinary room takes the name of its variant in the size record for its pattern. A marked
    // room needs a special record for its pattern but takes the name of the special animation for
    // its mark.
    if (mark == 0) {
        const RoomAnimationRecord* record =
            FindRoomRecord(GetRoomSetsBySize(kind, sizeClass), GetRoomSetCountBySize(kind, sizeClass), p);
        return record ? RecordName(*record, variant) : nullptr;
    }
    const RoomAnimationRecord* record = FindRoomRecord(GetSpecialRoomSets(kind), GetSpecialRoomSetCount(kind), p);
    const SpecialRoomAnimation* special = FindDungeonRoomAnimation(mark);
    return record && special ? special->name : nullptr;
}

const char* CDungeonRoom::GetModelName() const
{
    const CDungeonLayout* layout = floor ? floor->GetLayout() : nullptr;
    return layout ? GetModelName(layout->Kind()) : nullptr;
}

void CDungeonRoom::ApplyModel(int32_t kind)
{
    const uint8_t p = GetPattern();
    const RoomAnimationRecord* record = nullptr;
    const char* modelName = nullptr;
    if (mark == 0) {
        record = FindRoomRecord(GetRoomSetsBySize(kind, sizeClass), GetRoomSetCountBySize(kind, sizeClass), p);
        if (record)
            modelName = RecordName(*record, variant);
    } else {
        record = FindRoomRecord(GetSpecialRoomSets(kind), GetSpecialRoomSetCount(kind), p);
        const SpecialRoomAnimation* special = FindDungeonRoomAnimation(mark);
        modelName = special ? special->name : nullptr;
    }
    // When no record or name is found, the room keeps its previous attribute map and rotation.
    if (!record || !modelName)
        return;
    SetAttrMap(GetRoomAttrCache().Find(modelName));
    SetModelRotation(record->rotation, modelName);
}

void CDungeonRoom::SetModelRotation(float rotation, const char* modelName)
{
    modelRotation = rotation;
    float r = rotation;
    // Only an exact kRotationHalfPi is checked. A listed model then draws at -kRotationHalfPi +
    // kRotationPi instead of kRotationHalfPi + kRotationPi, while modelRotation keeps the value
    // given.
    if (modelName && r == kRotationHalfPi) {
        for (const char* n : kMirroredStraightNames) {
            if (std::strcmp(n, modelName) == 0) {
                r = -kRotationHalfPi;
                break;
            }
        }
    }
    drawRotation = r + kRotationPi;
}

void CDungeonRoom::RemoveObject(CRoomObject* object)
{
    // The object is taken out of the list but not freed here.
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it != objects.end())
        objects.erase(it);
}

void CDungeonRoom::DeleteObject(CRoomObject* object)
{
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end())
        return;
    objects.erase(it);
    delete object;
}

void CDungeonRoom::DeleteAllObjects()
{
    // Every listed object is freed, so pointers to them held elsewhere no longer point to live
    // objects.
    for (CRoomObject* o : objects)
        delete o;
    objects.clear();
}

int32_t CDungeonRoom::CanPlaceObject(const CRoomObject& object) const
{
    // Returns 0 as soon as any held object overlaps the candidate, so an empty room accepts any
    // object.
    for (const CRoomObject* o : objects)
        if (o->Overlaps(object))
            return 0;
    return 1;
}

CRoomObject* CDungeonRoom::FindObjectAt(float px, float pz) const
{
    for (CRoomObject* o : objects) {
        // The object covers a square of side size centred on (x, z); the low x edge and the high z
        // edge are inclusive and the others exclusive. For x = 100 and size 50, 75 <= px < 125 is
        // accepted.
        const float left = o->x - o->size / 2.0f;
        const float top = o->z + o->size / 2.0f;
        if (left <= px && px < left + o->size && top - o->size < pz && pz <= top)
            return o;
    }
    return nullptr;
}

namespace {

// Type 15 is counted on its own by the portal counters; types 20 and 38 to 44 are left out of
// every item count.
bool IsUncountedType(uint8_t type) { return type == 15 || type == 20 || (type >= 38 && type <= 44); }

} // namespace

int32_t CDungeonRoom::CountPortals() const
{
    return static_cast<int32_t>(std::count_if(objects.begin(), objects.end(), [](const CRoomObject* o) { return o->type == 15; }));
}

int32_t CDungeonRoom::CountItemObjects() const
{
    int32_t n = 0;
    for (const CRoomObject* o : objects)
        if (!IsUncountedType(o->type) && (!(o->placementFlags & kPlacementChestSpot) || (o->stateFlags & kStateActive)))
            ++n;
    return n;
}

int32_t CDungeonRoom::CountIdleSpots() const
{
    int32_t n = 0;
    for (const CRoomObject* o : objects)
        if ((o->placementFlags & kPlacementChestSpot) && !(o->stateFlags & kStateActive))
            ++n;
    return n;
}

int32_t CDungeonRoom::CountChargedObjects() const
{
    int32_t n = 0;
    // Objects flagged as generated are not charged.
    for (const CRoomObject* o : objects)
        if (!IsUncountedType(o->type) && !(o->stateFlags & kStateGenerated))
            ++n;
    return n;
}

int32_t CDungeonRoom::CountChargedPortals() const
{
    int32_t n = 0;
    for (const CRoomObject* o : objects)
        if (o->type == 15 && !(o->stateFlags & kStateGenerated))
            ++n;
    return n;
}

int32_t CDungeonRoom::CountClientObjects() const
{
    int32_t n = 0;
    // Every object except an inactive chest spot counts, so this count plus CountIdleSpots always
    // equals the number of objects.
    for (const CRoomObject* o : objects)
        if (!(o->placementFlags & kPlacementChestSpot) || (o->stateFlags & kStateActive))
            ++n;
    return n;
}

bool CDungeonRoom::FindObjectType6(int32_t* index) const
{
    for (size_t i = 0; i < objects.size(); ++i) {
        // Reports the first type 6 object only.
        if (objects[i]->type == 6) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

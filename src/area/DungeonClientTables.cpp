/*
 * Turns a dungeon layout into the row tables its clients receive and packs those rows into bytes.
 * BuildClientTables caches one table set per layout; when an event boss mode is set it builds a
 * temporary boss floor to stand in for the last floor slot. BuildRoomRows and BuildObjectRows then
 * walk every floor slot in order and convert each room, and each room object that is sent, into
 * the clients' frame. Room rows mirror the cell x and swap exits 4 and 8; object rows rotate each
 * object by its room's draw rotation and then mirror x about kClientExtent. StoreRoomRow and
 * StoreObjectRow write the little-endian wire form.
 */
#include "area/DungeonClientTables.h"

#include <memory>

#include "area/AreaGameServices.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/DungeonWorld.h"
#include "area/ItemLevelTables.h"
#include "area/RoomObject.h"
#include "platform/ByteOrder.h"
#include "platform/CRand.h"
#include "platform/Math3d.h"

namespace {

constexpr float kClientExtent = 60000.0f;
// The exit bit that guards each neighbour index in NeighbourNumber: index 0 is bit 1, index 1 is
// bit 2, index 2 is bit 4 and index 3 is bit 8.
constexpr uint8_t kExitOrder[4] = { 1, 2, 4, 8 };

// Exits 4 and 8 trade places in the mirrored frame.
uint8_t MirrorExits(uint8_t exits)
{
    // Bits 1 and 2 pass through unchanged, and any bit above 8 is dropped. For example, 0x05 (1|4)
    // becomes 0x09 (1|8), while 0x0D stays 0x0D.
    uint8_t out = exits & 0x3;
    if (exits & 4)
        out |= 8;
    if (exits & 8)
        out |= 4;
    return out;
}

// Gives kNoNeighbourRow both when the exit bit is clear and when the exit has no linked room
// behind it.
int32_t NeighbourNumber(const CDungeonRoom& room, int32_t exitIndex)
{
    if (!(room.exits & kExitOrder[exitIndex]))
        return kNoNeighbourRow;
    const CDungeonRoom* n = room.neighbours[exitIndex];
    return n ? n->number : kNoNeighbourRow;
}

// Because FloorSlots caps the slot count at kDungeonFloorSlots, a layout with more floors than
// that never reaches its last floor here, so the replacement goes unused.
const CDungeonFloor* FloorOfSlot(const CDungeonLayout& layout, const CDungeonFloor* replacement, int32_t slot)
{
    if (replacement && slot == layout.FloorCount() - 1)
        return replacement;
    return layout.Floor(slot);
}

int32_t FloorSlots(const CDungeonLayout& layout)
{
    return layout.FloorCount() < kDungeonFloorSlots ? layout.FloorCount() : kDungeonFloorSlots;
}

DungeonRoomRow MakeRoomRow(int32_t slot, const CDungeonRoom& room)
{
    DungeonRoomRow row;
    row.w[0] = slot;
    row.w[1] = room.number;
    // Mirrors the room along x: a room at x 2 with span 3 starts at kDungeonGridSize - 5, so its
    // far edge lands where its near edge was.
    row.w[2] = kDungeonGridSize - room.x - room.GetSpan();
    row.w[3] = room.y;
    row.w[4] = room.variant;
    row.w[5] = room.sizeClass;
    row.w[8] = room.bossRole;
    // The low four bits hold the mirrored exits, 0x10 marks the start room and 0x20 marks the goal
    // room; MirrorExits has already cleared any bit that could collide with these.
    row.w[9] = MirrorExits(room.exits) | (room.start ? 0x10 : 0) | (room.goal ? 0x20 : 0);
    // Indices 3 and 2 are written in swapped order because bits 8 and 4 trade places in the
    // mirrored frame. This keeps words 14 to 17 lined up with the doors 1, 2, 4 and 8 of the
    // mirrored exit bits.
    row.w[14] = NeighbourNumber(room, 0);
    row.w[15] = NeighbourNumber(room, 1);
    row.w[16] = NeighbourNumber(room, 3);
    row.w[17] = NeighbourNumber(room, 2);
    return row;
}

// f.z < -0.5 -> 1, f.z > 0.5 -> 0, f.x > 0.5 -> 3, f.x < -0.5 -> 2.
int32_t DirectionCode(const plat::Vec3& f)
{
    // z is tested before x, so a diagonal facing such as (0.6, 0, 0.6) gives 0.
    if (f.z < -0.5f)
        return 1;
    if (f.z > 0.5f)
        return 0;
    if (f.x > 0.5f)
        return 3;
    return 2;
}

DungeonObjectRow MakeObjectRow(
    const CDungeonLayout& layout, int32_t slot, const CDungeonRoom& room, const CRoomObject& o)
{
    plat::Mat4 turn;
    plat::MatrixRotationY(&turn, room.drawRotation);
    const plat::Vec3 local { o.x, 0.0f, o.z };
    plat::Vec3 p;
    // The position is turned as a point and the facing is turned as a normal, so the facing picks
    // up no translation from the matrix.
    plat::Vec3TransformCoord(&p, &local, &turn);
    const plat::Vec3 facing { o.facing[0], o.facing[1], o.facing[2] };
    plat::Vec3 f;
    plat::Vec3TransformNormal(&f, &facing, &turn);

    DungeonObjectRow row;
    row.floor = slot;
    row.room = room.number;
    // The casts truncate toward zero. For example, a room centred at x 30000 with a turned offset
    // of 250.7 gives 29749.
    row.x = static_cast<int32_t>(kClientExtent - room.centreX - p.x);
    row.z = static_cast<int32_t>(room.centreZ - p.z);
    row.type = o.type;
    row.parameter = o.parameter;
    // For types 0, 2 and 4 this draws from plat::rand, so each build consumes random numbers and
    // can choose different items.
    row.itemId = GetObjectItemId(layout, o);
    row.direction = DirectionCode(f);
    if (o.type == 15) {
        // The bytes hold four choices; a stored object never carries more, but a file might.
        const size_t n = o.enemyChoices.size() < 4 ? o.enemyChoices.size() : 4;
        row.choiceCount = static_cast<uint8_t>(n);
        for (size_t i = 0; i < n; ++i)
            row.choices[i] = static_cast<uint8_t>(o.enemyChoices[i]);
    }
    return row;
}

bool IsSent(const CRoomObject& o)
{
    // An object that is not a chest spot is always sent; a chest spot is sent only while it is
    // active.
    return !(o.placementFlags & kPlacementChestSpot) || (o.stateFlags & kStateActive);
}

int32_t TableEntry(int32_t category, int32_t tableKind, int32_t index)
{
    // Returns 0 when the table is not installed or when the index falls outside 0 to
    // kItemLevelEntries - 1.
    const uint32_t* table = GetItemLevelTable(category, tableKind);
    if (!table || index < 0 || index >= kItemLevelEntries)
        return 0;
    return static_cast<int32_t>(table[index]);
}

} // namespace

// The object's variant is used as the table index. Types 0, 2 and 4 take category 1 one time in
// eight (when rand() % 8 is 0) and category 0 otherwise; type 1 always takes category 1; idol
// types 38 to 43 return the variant itself; every other type gives 0. Without an owner world,
// table kind 0 is used.
int32_t GetObjectItemId(const CDungeonLayout& layout, const CRoomObject& object)
{
    const IDungeonWorld* world = layout.Owner();
    const int32_t e = world ? world->GetTableKind() : 0;
    const int32_t v = object.variant;
    switch (object.type) {
    case 0:
    case 2:
    case 4:
        return TableEntry(plat::rand() % 8 == 0 ? 1 : 0, e, v);
    case 1:
        return TableEntry(1, e, v);
    default:
        return object.type >= 38 && object.type <= 43 ? v : 0;
    }
}

void BuildRoomRows(const CDungeonLayout& layout, const CDungeonFloor* replacement,
    const ClientTableContext& context, std::vector<DungeonRoomRow>& out)
{
    out.clear();
    IAreaGameServices& game = AreaGame();
    // Whether to announce is read once, before the walk, so every named room of this build is
    // treated the same way.
    const bool announce = game.HasGameCtrlTask();
    for (int32_t slot = 0; slot < FloorSlots(layout); ++slot) {
        const CDungeonFloor* floor = FloorOfSlot(layout, replacement, slot);
        if (!floor)
            continue;
        for (const CDungeonRoom* room : floor->Rooms()) {
            out.push_back(MakeRoomRow(slot, *room));
            if (announce && !room->name.empty()) {
                const AnnouncementKey key { static_cast<uint16_t>(context.areaKind),
                    static_cast<uint16_t>(context.areaNumber), static_cast<uint16_t>(slot),
                    static_cast<uint16_t>(room->number) };
                game.AddAnnouncement(key, room->name.c_str());
            }
        }
    }
}

void BuildObjectRows(
    const CDungeonLayout& layout, const CDungeonFloor* replacement, std::vector<DungeonObjectRow>& out)
{
    out.clear();
    for (int32_t slot = 0; slot < FloorSlots(layout); ++slot) {
        const CDungeonFloor* floor = FloorOfSlot(layout, replacement, slot);
        if (!floor)
            continue;
        for (const CDungeonRoom* room : floor->Rooms())
            for (const CRoomObject* o : room->objects)
                if (IsSent(*o))
                    out.push_back(MakeObjectRow(layout, slot, *room, *o));
    }
}

// A cached table set is returned as it is, so a later call's argument and context have no effect.
// The row counts stored on the layout match the cached vectors.
DungeonClientTables* BuildClientTables(
    CDungeonLayout* layout, int32_t argument, const ClientTableContext& context)
{
    if (!layout)
        return nullptr;
    if (layout->clientTables)
        return layout->clientTables;
    auto* tables = new DungeonClientTables;
    tables->argument = argument;
    const int32_t last = layout->FloorCount() - 1;
    if (context.eventBossMode == -1 || layout->Kind() == 8 || last < 0) {
        BuildRoomRows(*layout, nullptr, context, tables->rooms);
        BuildObjectRows(*layout, nullptr, tables->objects);
    } else {
        // The boss floor borrows the layout's grid; the stored last floor takes it back afterwards
        // so that later room look-ups see the stored rooms.
        auto boss = std::make_unique<CDungeonFloor>(layout);
        boss->GenerateBossFloor(static_cast<uint8_t>(last), context.eventBossMode);
        BuildRoomRows(*layout, boss.get(), context, tables->rooms);
        BuildObjectRows(*layout, boss.get(), tables->objects);
        // The boss floor is destroyed before RebuildGrid, so the shared grid ends up marked with
        // the stored rooms only.
        boss.reset();
        if (CDungeonFloor* stored = layout->Floor(last))
            stored->RebuildGrid();
    }
    layout->clientTables = tables;
    layout->roomRowCount = static_cast<int32_t>(tables->rooms.size());
    layout->objectRowCount = static_cast<int32_t>(tables->objects.size());
    return tables;
}

void FreeClientTables(CDungeonLayout* layout)
{
    if (!layout)
        return;
    delete layout->clientTables;
    layout->clientTables = nullptr;
}

void StoreRoomRow(const DungeonRoomRow& row, uint8_t out[kRoomRowBytes])
{
    // 19 words of 4 bytes each fill the 76-byte row exactly.
    for (int32_t i = 0; i < kRoomRowWords; ++i)
        plat::StoreLe32(out + 4 * i, static_cast<uint32_t>(row.w[i]));
}

void StoreObjectRow(const DungeonObjectRow& row, uint8_t out[kObjectRowBytes])
{
    const int32_t words[8]
        = { row.floor, row.room, row.x, row.z, row.type, row.parameter, row.itemId, row.direction };
    for (int32_t i = 0; i < 8; ++i)
        plat::StoreLe32(out + 4 * i, static_cast<uint32_t>(words[i]));
    // The eight words fill bytes 0 to 31, the count goes in byte 32, the four choices in bytes 33
    // to 36, and bytes 37 to 39 are zeroed to complete the 40-byte row.
    out[32] = row.choiceCount;
    for (int32_t i = 0; i < 4; ++i)
        out[33 + i] = row.choices[i];
    out[37] = out[38] = out[39] = 0;
}

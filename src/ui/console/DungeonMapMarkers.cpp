// Where the dungeon map's markers go: every position P in world units is drawn at 200 - P / 300.
#include "ui/console/DungeonMapView.h"

#include "area/AreaStore.h"
#include "area/DungeonMapCopy.h"

#include <cstring>

namespace {

// When roomA or roomB equals this, that way marker is not drawn.
constexpr int32_t kNoRoom = 15;

// Example: p = 30000 gives 200 − 100 = 100, and p = 0 gives 200, so larger positions move toward
// 0.
float MapOf(float p)
{
    return 200.0f - p / 300.0f;
}

// Snapshots are placed by their truncated position, divided as integers.
float MapOfTrunc(float p)
{
    // Example: p = 29999.9 truncates to 29999, and 29999 / 300 = 99 gives 101, where MapOf gives
    // about 100.0003. p = −150.5 gives −150 / 300 = 0 and lands on 200.
    return 200.0f - static_cast<float>(static_cast<int32_t>(p) / 300);
}

bool IsPlacedObject(const CActorSnapshot& s)
{
    // Types 0–5 always count. Types 17 and 38–44 count only with a non-zero first parameter, and
    // every other type never does.
    if (s.type >= 0 && s.type <= 5)
        return true;
    const bool flagged = s.type == 17 || (s.type >= 38 && s.type <= 44);
    return flagged && s.parameters[0] != 0;
}

} // namespace

uint16_t DungeonGroundColour(uint8_t value)
{
    // Any value other than 1 to 4 maps to 0, a transparent texel.
    switch (value) {
    case 1:
    case 4:
        return 0xC200;
    case 2:
        return 0xFA00;
    case 3:
        return 0x801F;
    default:
        return 0;
    }
}

void BuildDungeonFloorTexels(const std::vector<uint8_t>& ground, std::vector<uint16_t>& texels)
{
    // Cleared first, so a ground map shorter than 256 × 256 leaves a fully transparent picture.
    texels.assign(256 * 256, 0);
    if (ground.size() < 256 * 256)
        return;
    // Only 200 × 200 of the 256 × 256 texels are written, transposed and mirrored. Ground index 5
    // (j = 0, i = 5) lands at texel 5 × 256 + 199 = 1479. The floor quad's texture coordinate
    // 0.78125 = 200/256 shows exactly this part.
    for (int32_t i = 0; i < 200; ++i)
        for (int32_t j = 0; j < 200; ++j)
            texels[static_cast<size_t>(i * 256 + 199 - j)] = DungeonGroundColour(ground[static_cast<size_t>(j * 256 + i)]);
}

std::vector<DungeonMarkerPlace> CollectDungeonMarkers()
{
    std::vector<DungeonMarkerPlace> out;
    CAreaStore* store = GetAreaStore();
    const DungeonMapCopy floor = GetDungeonMapCopy(false);
    // Without a valid floor copy, only the player arrows are collected.
    if (floor.valid) {
        // Floor kinds 8 and 9 drop the way-up marker and add the type-20 fountain markers from
        // list 2.
        const bool special = floor.kind == 8 || floor.kind == 9;
        CActorSnapshotLists& lists = store->snapshots;
        // One lock covers all three passes. It is released before the way markers, which read only
        // the floor copy.
        lists.Lock();
        for (const CActorSnapshot* s : lists.List(0))
            if (s->subLocation == floor.floor)
                out.push_back({ DUNGEON_MARK_PORTAL, MapOfTrunc(s->x), MapOfTrunc(s->y), 0.0f });
        for (const CActorSnapshot* s : lists.List(2))
            if (s->subLocation == floor.floor && IsPlacedObject(*s))
                out.push_back({ DUNGEON_MARK_OBJECT, MapOfTrunc(s->x), MapOfTrunc(s->y), 0.0f });
        if (special)
            for (const CActorSnapshot* s : lists.List(2))
                if (s->subLocation == floor.floor && s->type == 20)
                    out.push_back({ DUNGEON_MARK_FOUNTAIN, MapOfTrunc(s->x), MapOfTrunc(s->y), 0.0f });
        lists.Unlock();
        if (floor.roomA != kNoRoom && !special)
            out.push_back({ DUNGEON_MARK_WAY_UP, MapOf(floor.pointA[0]), MapOf(floor.pointA[1]), 0.0f });
        if (floor.roomB != kNoRoom)
            out.push_back({ DUNGEON_MARK_WAY_DOWN, MapOf(floor.pointB[0]), MapOf(floor.pointB[1]), 0.0f });
    }
    CClientSlotTable& slots = store->clientSlots;
    slots.Lock();
    // A player slot needs both inUse and valid to get an arrow.
    for (int32_t i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        const CClientSlot& slot = slots.Player(i);
        if (slot.inUse == 0 || slot.valid == 0)
            continue;
        float heading = 0.0f;
        // The bits of the slot's state word are read as the float heading. memcpy copies them
        // without a pointer cast.
        std::memcpy(&heading, &slot.stateWord, sizeof heading);
        // The map's second axis comes from position[2], not position[1].
        out.push_back({ DUNGEON_MARK_PLAYER, MapOf(slot.position[0]), MapOf(slot.position[2]), heading });
    }
    slots.Unlock();
    return out;
}

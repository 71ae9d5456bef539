#pragma once
// The room models a dungeon's kind offers to the editor, grouped as the placement palette shows them:
// four lists (large, medium, small and special rooms), each entry one model name with every exit
// variant the kind's room sets use it in. A name used both as a plain room and as a start or goal
// room gives two entries, so that a pick never mixes the two.
#include "area/RoomModelEntry.h"

#include <cstdint>
#include <vector>

class CDungeonFloor;
struct SpecialRoomAnimation;

// A catalogue entry and the model variant a room built from it gets: the name's place in its set
// record, or the special model's own variant.
class CCatalogueEntry : public CRoomModelEntry {
public:
    CCatalogueEntry(const char* modelName, uint8_t size, uint8_t roomMark, uint8_t modelValue)
        : CRoomModelEntry(modelName, size, roomMark), value(modelValue)
    {
    }
    uint8_t value;
};

enum RoomList : int32_t {
    ROOM_LIST_LARGE = 0,
    ROOM_LIST_MEDIUM = 1,
    ROOM_LIST_SMALL = 2,
    ROOM_LIST_SPECIAL = 3,
    ROOM_LIST_COUNT = 4,
};

// The special-room record whose node name equals the name, letter case ignored; null for none.
const SpecialRoomAnimation* FindDungeonRoomAnimationByName(const char* name);

class CRoomCatalogue {
public:
    CRoomCatalogue() = default;
    ~CRoomCatalogue() { Clear(); }
    CRoomCatalogue(const CRoomCatalogue&) = delete;
    CRoomCatalogue& operator=(const CRoomCatalogue&) = delete;

    void Clear();
    // Every room set record of the kind, in table order, into the four lists (after a Clear).
    void Build(int32_t kind);
    // Extends the matching entry of the list with the variant, or appends a new entry.
    void AddCatalogueEntry(int32_t list, const char* name, uint8_t value, uint8_t pattern, float rotation);
    // The first sized entry with the name that holds exactly the pattern, else the first special
    // entry with the name (whatever its patterns), else null.
    CCatalogueEntry* FindCatalogueEntry(const char* name, uint8_t pattern) const;

    const std::vector<CCatalogueEntry*>& List(int32_t list) const { return m_lists[list]; }

private:
    std::vector<CCatalogueEntry*> m_lists[ROOM_LIST_COUNT];
};

// Whether an entry may be placed on the floor as it stands: the floor is not full, a pond or statue
// room only once per dungeon and a statue room only on the last floor, one start and one goal per
// floor, and outside kind 8 no goal on the last floor. The palette enables its room buttons by it
// and the floor-map view ends its place mode when the placed part fails it.
bool CanPickRoomEntry(const CRoomModelEntry& entry, const CDungeonFloor& floor);
// Whether place mode ends after a place, judged on the new picked part (its room mark and its start
// and goal flags) against the floor it was placed on: the floor is full, a second pond, a second
// statue room or one off the last floor, a second start, or a goal the floor cannot take. The
// floor-map view ends its place mode by it.
bool RoomPlacingEnds(uint8_t mark, bool start, bool goal, const CDungeonFloor& floor);

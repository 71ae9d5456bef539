/*
 * Builds, per dungeon kind, lists of room model entries from the kind's room set tables, finds
 * entries by name and exit pattern, and judges whether a room may still go on a floor. Build feeds
 * every name of every set record to AddCatalogueEntry, which merges repeats of a name into one
 * entry's variants. The catalogue owns the entries it allocates and deletes them in Clear, which
 * Build and the destructor both call. CanPickRoomEntry judges a whole entry and RoomPlacingEnds
 * the flags of a placed part, with similar floor limits.
 */
#include "editor/RoomCatalogue.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/RoomAnimation.h"
#include "area/RoomModelEntry.h"

#include <strings.h>

namespace {

// A null name on either side never matches; case is ignored.
bool SameName(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

bool IsStartOrGoal(uint8_t pattern)
{
    return (pattern & (kPatternStart | kPatternGoal)) != 0;
}

// Size class of the entries of a sized list: large 2, medium 1, small 0.
uint8_t SizeClassOfList(int32_t list)
{
    // ROOM_LIST_SMALL minus the list: large (0) gives 2, medium (1) gives 1 and small (2) gives 0.
    // Only the three sized lists are passed here.
    return static_cast<uint8_t>(ROOM_LIST_SMALL - list);
}

} // namespace

// Tries marks 1 to 6 in order and returns the first record whose name matches.
const SpecialRoomAnimation* FindDungeonRoomAnimationByName(const char* name)
{
    for (int32_t mark = 1; mark <= 6; ++mark) {
        const SpecialRoomAnimation* record = FindDungeonRoomAnimation(mark);
        if (record != nullptr && SameName(record->name, name))
            return record;
    }
    return nullptr;
}

// Deletes every entry, so any pointer taken from List or FindCatalogueEntry dangles afterwards.
void CRoomCatalogue::Clear()
{
    for (auto& list : m_lists) {
        for (CCatalogueEntry* entry : list)
            delete entry;
        list.clear();
    }
}

// For sized lists an entry's value is the name's index in its record, and for the special list it
// is the model's own variant. A null table or zero count leaves that list empty.
void CRoomCatalogue::Build(int32_t kind)
{
    Clear();
    for (int32_t list = ROOM_LIST_LARGE; list < ROOM_LIST_COUNT; ++list) {
        const RoomAnimationRecord* table = nullptr;
        int32_t count = 0;
        if (list == ROOM_LIST_SPECIAL) {
            table = GetSpecialRoomSets(kind);
            count = GetSpecialRoomSetCount(kind);
        } else {
            table = GetRoomSetsBySize(kind, SizeClassOfList(list));
            count = GetRoomSetCountBySize(kind, SizeClassOfList(list));
        }
        for (int32_t r = 0; table != nullptr && r < count; ++r) {
            const RoomAnimationRecord& record = table[r];
            for (int32_t j = 0; j < record.nameCount; ++j) {
                const char* name = record.names[j];
                uint8_t value = static_cast<uint8_t>(j);
                if (list == ROOM_LIST_SPECIAL) {
                    const SpecialRoomAnimation* animation = FindDungeonRoomAnimationByName(name);
                    // A special table names only the six special models; anything else is skipped.
                    if (animation == nullptr)
                        continue;
                    value = static_cast<uint8_t>(animation->variant);
                }
                AddCatalogueEntry(list, name, value, record.pattern, record.rotation);
            }
        }
    }
}

// On sized lists a name merges only into an entry whose start-or-goal status matches the
// pattern's; on the special list the name alone decides. value counts only when the entry is
// created. A plain name first met at index 2 and later at index 0 keeps value 2 and gains a second
// variant.
void CRoomCatalogue::AddCatalogueEntry(int32_t list, const char* name, uint8_t value, uint8_t pattern, float rotation)
{
    if (list < 0 || list >= ROOM_LIST_COUNT || name == nullptr)
        return;
    CCatalogueEntry* target = nullptr;
    for (CCatalogueEntry* entry : m_lists[list]) {
        if (!SameName(entry->name, name))
            continue;
        if (list == ROOM_LIST_SPECIAL || entry->HasStartOrGoalVariant(nullptr) == IsStartOrGoal(pattern)) {
            target = entry;
            break;
        }
    }
    if (target == nullptr) {
        if (list == ROOM_LIST_SPECIAL) {
            const SpecialRoomAnimation* animation = FindDungeonRoomAnimationByName(name);
            if (animation == nullptr)
                return;
            target = new CCatalogueEntry(name, animation->sizeClass, animation->mark, value);
        } else {
            target = new CCatalogueEntry(name, SizeClassOfList(list), 0, value);
        }
        m_lists[list].push_back(target);
    }
    target->AddVariant(pattern, rotation);
}

CCatalogueEntry* CRoomCatalogue::FindCatalogueEntry(const char* name, uint8_t pattern) const
{
    for (int32_t list = ROOM_LIST_LARGE; list < ROOM_LIST_SPECIAL; ++list)
        for (CCatalogueEntry* entry : m_lists[list])
            if (SameName(entry->name, name) && entry->FindVariant(pattern, nullptr))
                return entry;
    for (CCatalogueEntry* entry : m_lists[ROOM_LIST_SPECIAL])
        if (SameName(entry->name, name))
            return entry;
    return nullptr;
}

// Start and goal are read from the first variant's pattern only, and an entry without variants
// counts as plain. For example, a goal entry on the last floor is refused in kind 3, but in kind 8
// it is allowed while the floor has no goal.
bool CanPickRoomEntry(const CRoomModelEntry& entry, const CDungeonFloor& floor)
{
    if (static_cast<int32_t>(floor.Rooms().size()) >= kMaxRoomsPerFloor)
        return false;
    const CDungeonLayout* layout = floor.GetLayout();
    if (layout == nullptr)
        return false;
    if (entry.mark == 5 && layout->HasRoomMarkFive())
        return false;
    // Special models (statue rooms and the pond) only on the last floor, and one statue room per
    // dungeon.
    if (entry.mark != 0)
        return !layout->HasSpecialRoom() && floor.IsLastFloor();
    const uint8_t first = entry.variants.empty() ? 0 : entry.variants.front().pattern;
    if ((first & kPatternStart) != 0 && floor.FindStartRoom(nullptr) != nullptr)
        return false;
    if ((first & kPatternGoal) != 0) {
        // The last floor has no way down, except in kind 8, whose goal ends the dungeon.
        if (floor.FindGoalRoom(nullptr) != nullptr || (floor.IsLastFloor() && layout->Kind() != 8))
            return false;
    }
    return true;
}

// A null layout also ends place mode. Marks 1 to 4 and 6 end it off the last floor or once the
// layout has a special room; mark 5 ends it only on a second one. A start flag ends it when a
// start exists, whatever the goal flag.
bool RoomPlacingEnds(uint8_t mark, bool start, bool goal, const CDungeonFloor& floor)
{
    const CDungeonLayout* layout = floor.GetLayout();
    if (layout == nullptr || static_cast<int32_t>(floor.Rooms().size()) >= kMaxRoomsPerFloor)
        return true;
    if (mark == 5 && layout->HasRoomMarkFive())
        return true;
    if (((mark >= 1 && mark <= 4) || mark == 6) && (layout->HasSpecialRoom() || !floor.IsLastFloor()))
        return true;
    if (start && floor.FindStartRoom(nullptr) != nullptr)
        return true;
    return goal && ((floor.IsLastFloor() && layout->Kind() != 8) || floor.FindGoalRoom(nullptr) != nullptr);
}

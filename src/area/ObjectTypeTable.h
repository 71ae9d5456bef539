#pragma once
// The placeable room-object types: what the editor's object tool offers, under which name, and how
// large a square each one covers. It is the one source of footprints; the dungeon room builder
// reads the sizes of the objects a room's gimmick file makes from it as well.
#include <cstdint>

struct ObjectTypeEntry {
    int32_t typeId;
    int32_t subId;
    // Code page 932 text, shown as the icon tooltip and in dialog captions.
    const char* displayName;
    float size;
};

constexpr int32_t kObjectTypeEntryCount = 44;
extern const ObjectTypeEntry kObjectTypeEntries[kObjectTypeEntryCount];

// The first row whose type and sub id match, or null.
const ObjectTypeEntry* FindObjectTypeEntry(int32_t type, int32_t sub);
// The display name of a type (sub id 0), or null when no row names it.
const char* ObjectTypeDisplayName(int32_t type);

#include "area/ObjectTypeTable.h"

// The names are stored as code page 932 bytes: the Japanese rows are written as escapes. The rows
// of the virus core, the fountain, the golden egg, the food and egg items and the idol of time carry
// the world's own names for what they hold.
const ObjectTypeEntry kObjectTypeEntries[kObjectTypeEntryCount] = {
    {0, 0, "Chest", 270.0f},
    {1, 0, "Trap Chest", 270.0f},
    {2, 0, "Breakable Box", 270.0f},
    {3, 0, "\x95\xa8\x91\x9b\x82\xc8\x96\xd8\x94\xa0", 270.0f},           // a dangerous wooden box
    {4, 0, "Brittle Barrel", 270.0f},
    {5, 0, "\x82\xa0\x82\xe2\x82\xb5\x82\xb0\x82\xc8\x83\x5e\x83\x8b", 270.0f},  // a suspicious barrel
    {7, 0, "Breakable Box", 270.0f},
    {8, 0, "Brittle Barrel", 270.0f},
    {9, 0, "Fragile Jar", 270.0f},
    {10, 0, "Fragile Jar", 270.0f},
    {11, 0, "Frail Skeleton", 270.0f},
    {12, 0, "Warrior's Corpse", 270.0f},
    {13, 0, "Breakable Egg", 270.0f},
    {14, 0, "Small Eggs", 270.0f},
    {15, 0, "Portal", 600.0f},
    {6, 0, "Virus Crystal", 270.0f},
    {19, 0, "\x83\x7b\x83\x58\x97\x5c\x8d\x90", 270.0f},                  // boss warning
    {20, 0, "Spring of Renewal", 500.0f},
    {21, 0, "\x93\xfc\x8c\xfb\x8d\x90\x92\x6d", 270.0f},                  // entrance notice
    {22, 0, "Golden Egg", 270.0f},
    {23, 0, "Roast Meat", 270.0f},
    {24, 0, "Fresh Bread", 270.0f},
    {25, 0, "Wild Berries", 270.0f},
    {26, 0, "Cheese Wheel", 270.0f},
    {27, 0, "Grilled Fish", 270.0f},
    {28, 0, "Mushroom Stew", 270.0f},
    {29, 0, "Honey Cake", 270.0f},
    {30, 0, "Red Apple", 270.0f},
    {31, 0, "Smoked Ham", 270.0f},
    {32, 0, "Vegetable Soup", 270.0f},
    {33, 0, "Travel Ration", 270.0f},
    {34, 0, "Spotted Egg", 270.0f},
    {35, 0, "Blue Egg", 270.0f},
    {36, 0, "Striped Egg", 270.0f},
    {37, 0, "Crimson Egg", 270.0f},
    {42, 0, "Statue", 500.0f},
    {43, 0, "Statue", 500.0f},
    {38, 0, "Statue", 500.0f},
    {39, 0, "Statue", 500.0f},
    {40, 0, "Statue", 500.0f},
    {41, 0, "Statue", 500.0f},
    {44, 0, "Idol of Time", 500.0f},
    {18, 0, "Special Object", 1000.0f},
    {17, 0, "Symbol", 500.0f},
};

const ObjectTypeEntry* FindObjectTypeEntry(int32_t type, int32_t sub)
{
    for (const ObjectTypeEntry& entry : kObjectTypeEntries)
        if (entry.typeId == type && entry.subId == sub)
            return &entry;
    return nullptr;
}

const char* ObjectTypeDisplayName(int32_t type)
{
    const ObjectTypeEntry* entry = FindObjectTypeEntry(type, 0);
    return entry != nullptr ? entry->displayName : nullptr;
}

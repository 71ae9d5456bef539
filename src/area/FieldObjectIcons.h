#pragma once
// Where the map icon of each field object lies in the interface atlas "sfmap.tga" (512 x 512): per
// field type 0-11 but 4 (a world of type 4 has no field), one icon for the main structure (object
// type 0) and one per variant of object types 1-4. The palette, the editor's field map and the
// console's area map all draw these.
#include <cstdint>

struct FieldIconRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t halfWidth = 0, halfHeight = 0;
};

// The icon of an object type 0-4 and variant on a field type; null for a type, field type or
// variant without one (object type 0 has variant 0 only).
const FieldIconRect* FieldObjectIconRect(int32_t objectType, int32_t fieldType, int32_t variant);
// The number of icons of an object type on a field type (1 for type 0; 0 where none exist).
int32_t FieldObjectIconCount(int32_t objectType, int32_t fieldType);

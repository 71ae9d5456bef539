#pragma once
// The map atlas rectangles of the floor-map view's object icons, one per object type, and the
// blink phase of the event badge that the map views share.

#include <cstdint>

struct IconRect {
    float left, top, right, bottom;
};

// The icon of an object type 0..45; the default icon for any other value.
IconRect GetObjectIconRect(int32_t type);
float& SharedBlinkPhase();

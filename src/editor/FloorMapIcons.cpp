/*
 * Maps an object type to the atlas rectangle of its floor-map icon and holds the blink phase
 * shared by the map views. A type listed in the grid table gets one 32-pixel cell of the icon
 * grid, two other types have rectangles of their own, and every other value, in range or not, gets
 * the default icon. SharedBlinkPhase hands out a reference to one file-level float, so every
 * caller reads and advances the same phase.
 */
#include "editor/FloorMapIcons.h"

namespace {

constexpr int32_t kTypeCount = 46;
constexpr IconRect kDefaultIcon { 0.5078125f, 0.0f, 0.546875f, 0.0390625f };

// A 32-pixel cell of the icon grid below row 320 of the atlas.
constexpr IconRect Cell(int32_t c, int32_t r)
{
    // Column c and row r each step by a sixteenth of the atlas, with rows starting at v 0.625; for
    // example, (3, 2) gives u 0.1875..0.25 and v 0.75..0.8125.
    const float u = static_cast<float>(c) / 16.0f, v = 0.625f + static_cast<float>(r) / 16.0f;
    return { u, v, u + 1.0f / 16.0f, v + 1.0f / 16.0f };
}

struct GridIcon {
    int32_t type, c, r;
};

constexpr GridIcon kGrid[] = {
    { 0, 0, 0 },  { 1, 1, 0 },  { 2, 2, 0 },  { 4, 3, 0 },  { 6, 4, 1 },  { 7, 4, 0 },  { 8, 5, 0 },
    { 9, 6, 0 },  { 10, 7, 0 }, { 11, 0, 1 }, { 12, 1, 1 }, { 13, 2, 1 }, { 14, 3, 1 }, { 17, 4, 3 },
    { 22, 5, 1 }, { 33, 2, 2 }, { 34, 6, 1 }, { 35, 7, 1 }, { 36, 0, 2 }, { 37, 1, 2 }, { 38, 3, 2 },
    { 39, 3, 2 }, { 40, 3, 2 }, { 41, 3, 2 }, { 42, 3, 2 }, { 43, 3, 2 }, { 44, 3, 2 },
};

float g_blink = 0.0f;

} // namespace

IconRect GetObjectIconRect(int32_t type)
{
    if (type < 0 || type >= kTypeCount)
        return kDefaultIcon;
    // A linear search of the table; the first entry with the type wins, and several types share
    // cell (3, 2).
    for (const GridIcon& g : kGrid)
        if (g.type == type)
            return Cell(g.c, g.r);
    if (type == 15)
        return { 0.390625f, 0.46484375f, 0.421875f, 0.49609375f };
    if (type == 20)
        return { 0.4296875f, 0.4609375f, 0.46484375f, 0.49609375f };
    return kDefaultIcon;
}

float& SharedBlinkPhase()
{
    return g_blink;
}

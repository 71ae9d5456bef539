#include "area/FieldObjectIcons.h"

#include "area/FieldObjectDef.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {

constexpr int32_t kFieldTypes = 12;
constexpr int32_t kObjectTypes = 5;
constexpr int32_t kCell = 20; // icons sit in 20 x 20 cells

// Each field type's block of icons: its top-left corner and its cells to a row; field type 4 has
// none. Field types 9-11 lie right of the wall-group pictures at (260, 320 + 20k), nine to a row;
// field types 7 and 8 keep clear of the floor map's object icon grid at (0, 320)-(256, 448).
struct IconBlock {
    int32_t x, y, columns;
};
constexpr IconBlock kBlocks[kFieldTypes] = {
    { 0, 0, 12 },   { 0, 40, 12 },  { 0, 80, 12 },  { 0, 120, 12 },   { -1, -1, 0 },    { 0, 160, 12 },
    { 0, 260, 12 }, { 0, 200, 10 }, { 88, 448, 8 }, { 330, 376, 9 }, { 330, 416, 9 }, { 330, 456, 9 },
};

// The icon size of a variant: the main structures, the large objects, the third base object and
// two of the sub-objects are drawn larger.
int32_t IconSize(int32_t objectType, int32_t variant)
{
    switch (objectType) {
    case 0:
    case 1:
        return 18;
    case 2:
        return variant == 3 || variant == 4 ? 18 : 12;
    case 3:
        return variant == 2 ? 18 : 12;
    default:
        return 12;
    }
}

struct IconTables {
    std::array<std::array<std::vector<FieldIconRect>, kObjectTypes>, kFieldTypes> rects;

    IconTables()
    {
        for (int32_t t = 0; t < kFieldTypes; ++t) {
            const IconBlock& block = kBlocks[t];
            if (block.columns == 0)
                continue;
            int32_t cell = 0;
            for (int32_t type = 0; type < kObjectTypes; ++type) {
                int32_t count = 0;
                GetFieldObjectDefs(type, t, &count);
                if (type == 0)
                    count = count > 0 ? 1 : 0;
                for (int32_t v = 0; v < count; ++v, ++cell) {
                    const int32_t size = IconSize(type, v);
                    FieldIconRect r;
                    r.x = block.x + (cell % block.columns) * kCell;
                    r.y = block.y + (cell / block.columns) * kCell;
                    r.w = r.h = size;
                    r.halfWidth = r.halfHeight = size / 2;
                    rects[t][type].push_back(r);
                }
            }
        }
    }
};

const IconTables& Tables()
{
    static const IconTables tables;
    return tables;
}

} // namespace

const FieldIconRect* FieldObjectIconRect(int32_t objectType, int32_t fieldType, int32_t variant)
{
    if (objectType < 0 || objectType >= kObjectTypes || fieldType < 0 || fieldType >= kFieldTypes || variant < 0)
        return nullptr;
    const std::vector<FieldIconRect>& list = Tables().rects[fieldType][objectType];
    return variant < static_cast<int32_t>(list.size()) ? &list[static_cast<size_t>(variant)] : nullptr;
}

int32_t FieldObjectIconCount(int32_t objectType, int32_t fieldType)
{
    if (objectType < 0 || objectType >= kObjectTypes || fieldType < 0 || fieldType >= kFieldTypes)
        return 0;
    return static_cast<int32_t>(Tables().rects[fieldType][objectType].size());
}

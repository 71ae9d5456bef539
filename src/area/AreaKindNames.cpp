#include "area/AreaKindNames.h"

#include "data/TextTable.h"

namespace {

constexpr int32_t kFieldTypeTexts[] = { 339, 340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350 };
// The later kinds were added after the first eight: their texts stand apart in the table.
constexpr int32_t kDungeonKindTexts[] = { 355, 356, 357, 358, 514, 515, 516, 517, 359, 518, 360, 519 };

template <size_t N>
const char* Lookup(const int32_t (&texts)[N], int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= N)
        return "";
    const char* text = GetText(texts[index]);
    return text != nullptr ? text : "";
}

} // namespace

const char* GetFieldTypeName(int32_t type)
{
    return Lookup(kFieldTypeTexts, type);
}

const char* GetDungeonKindName(int32_t kind)
{
    return Lookup(kDungeonKindTexts, kind);
}

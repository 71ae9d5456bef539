// Item conversion and the random item pick by level.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "area/WorldData.h"
#include "game/actors/LootRoll.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/records/GameRecords.h"

namespace {

// Fixed items: convert kind 1 gives the first, kind 2 the second, and a kind-0 item that finds no
// conversion is followed by both.
constexpr uint32_t kConvertedItemA = 0x3003C;
constexpr uint32_t kConvertedItemB = 0x3003D;
// Search lengths for ConversionBand's 0..19: 0-4 by level byte, 5-9 the same for category 2, and
// 10-14 and 15-19 those two rows again when the level value is above 16.
constexpr int32_t kBandLengths[20] = { 5, 15, 26, 38, 51, 11, 21, 36, 52, 69, 9, 19, 30, 42, 55, 15, 25, 40, 56, 73 };
constexpr int32_t kMaxPickLevel = 649;
constexpr int32_t kPickTries = 80;

// Example: level byte 45, level value 20, category 2 gives 45/20 = 2, +10 = 12, +5 = 17, so 40
// entries are searched. Without an area controller the band is 0, or 5 for category 2.
int32_t ConversionBand(int32_t category)
{
    int32_t levelByte = g_pAreaCtrl ? g_pAreaCtrl->typeLevel : 0;
    int32_t levelValue = g_pAreaCtrl ? g_pAreaCtrl->GetSettings().level : 1;
    int32_t band = std::min(levelByte / 20, 4);
    if (levelValue > 16)
        band += 10;
    band = std::min(band, 14);
    if (category == 2)
        band += 5;
    return std::clamp(band, 0, 19);
}

// Shift along the conversion list: sub-kinds 1 and 2 always move +1; sub-kinds 0 and 3 move
// categories below 6 by +2 and others by -1; any other sub-kind reverses that, -1 and +2.
int32_t ConversionStep(int32_t category, int32_t subKind)
{
    const bool weapon = category < 6;
    if (subKind == 0 || subKind == 3)
        return weapon ? 2 : -1;
    if (subKind == 1 || subKind == 2)
        return 1;
    return weapon ? -1 : 2;
}

// wanted 0 accepts categories 0-5; any other value w needs category w+5, e.g. 1 needs 6.
bool MatchesGroup(int32_t item, int32_t wanted)
{
    int32_t category = item >> 16;
    if (wanted == 0)
        return category >= 0 && category <= 5;
    return category == wanted + 5;
}

} // namespace

void CLootRoll::ConvertItem(uint8_t convertKind, uint32_t item)
{
    std::fill(std::begin(items), std::end(items), 0u);
    itemCount = 0;
    if (convertKind == 1 || convertKind == 2) {
        PutItem(convertKind == 1 ? kConvertedItemA : kConvertedItemB);
        return;
    }
    if (convertKind != 0)
        return;
    const int32_t category = static_cast<int32_t>(item >> 16);
    const int32_t index = static_cast<int32_t>(item & 0xFFFF);
    int32_t listSize = 0;
    // Only equipment (0..9) has a list; anything else is "not found".
    const int16_t* list = (category >= 0 && category <= 9) ? GetConversionList(category, &listSize) : nullptr;
    if (list != nullptr) {
        // Only the first n entries are searched, n being the band length capped at listSize-1, and
        // the new position is clamped to 0..n so it stays in the list: with n 15, a find at 14 and
        // step +2 gives 15.
        const int32_t n = std::min(kBandLengths[ConversionBand(category)], listSize - 1);
        const int16_t* end = list + n;
        const int16_t* found = std::find(list, end, static_cast<int16_t>(index));
        if (found != end) {
            int32_t subKind = g_pAreaCtrl ? g_pAreaCtrl->GetSubKind() : 0;
            int32_t position = std::clamp(static_cast<int32_t>(found - list) + ConversionStep(category, subKind), 0, n);
            PutItem(static_cast<uint32_t>(category) << 16 | static_cast<uint16_t>(list[position]));
            return;
        }
    }
    PutItem(item);
    PutItem(kConvertedItemA);
    PutItem(kConvertedItemB);
}

ItemPickWorld DescribeItemPickWorld(const CWorldData& world)
{
    ItemPickWorld d;
    d.tableKind = world.GetTableKind();
    d.levelByte = world.Level();
    d.levelValue = world.Settings().level;
    d.offset2 = world.Settings().offset2;
    return d;
}

// Example: level byte 99, level value 5, bonus 200 give f1 1, f2 clamped to 1 and base 80 + 10 =
// 90, so the level is 90 + offset2 + floor, clamped to 0..649.
int32_t ItemPickLevel(const ItemPickWorld& world, int32_t bonus, int32_t floor)
{
    const float f1 = static_cast<float>(world.levelByte) * (1.0f / 99.0f);
    const float f2 = std::clamp(static_cast<float>(bonus) * 0.01f, 0.0f, 1.0f);
    const int32_t base = static_cast<int32_t>(static_cast<float>(world.levelValue * 20 - 20) * f1 + 10.0f);
    const int32_t level = std::max(static_cast<int32_t>(static_cast<float>(base) * f2), 0) + world.offset2 + floor;
    return std::clamp(level, 0, kMaxPickLevel);
}

int32_t RandomItemPick(int32_t wanted, const ItemPickWorld* world, int32_t bonus, int32_t floor, int32_t level)
{
    if (world == nullptr)
        return 0;
    const int32_t L = ItemPickLevel(*world, bonus, floor);
    // threshold is the chance in 1000 of the direct pick: L 649 and level 0 give share 1 and
    // int(61 * 2.2) = 134; level 99 cuts share to 0.01 and threshold to 68.
    const int32_t r = std::abs(static_cast<int32_t>(MtRandom()) % 1000);
    const double share = static_cast<double>((L + 1) * (1.0f / 650.0f)) - level * 0.01;
    const int32_t threshold = static_cast<int32_t>(static_cast<int32_t>(share * 30.0 + 31.0) * 2.2);
    if (threshold > r)
        return PickItemByLevel(-1, 6, L, world->tableKind);
    int32_t item = 0;
    // Otherwise levels are tried outward from L as L, L, L+1, L-1, L+2, clamped; the first item in
    // the wanted group wins, else the last one tried is returned.
    for (int32_t i = 0; i < kPickTries; ++i) {
        const int32_t step = i / 2;
        const int32_t at = std::clamp(L + (i % 2 == 0 ? step : -step), 0, kMaxPickLevel);
        item = PickItemByLevel(-1, 4, at, world->tableKind);
        if (MatchesGroup(item, wanted))
            return item;
    }
    return item;
}

int32_t RandomItemPick(int32_t wanted, const CWorldData* world, int32_t bonus, int32_t floor, int32_t level)
{
    if (world == nullptr)
        return 0;
    ItemPickWorld d = DescribeItemPickWorld(*world);
    return RandomItemPick(wanted, &d, bonus, floor, level);
}

int32_t RandomItemForLevel(int32_t wanted, const CWorldData* world, int32_t floor)
{
    return RandomItemPick(wanted, world, 200, floor, 99);
}

int32_t RandomItemForArea(int32_t wanted, int32_t level)
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    int32_t bonus = mode.itemBonus;
    // The bonus is used up even when no world is present and 0 comes back.
    mode.itemBonus = 0;
    return RandomItemPick(wanted, g_pAreaCtrl ? g_pAreaCtrl->GetCurrentWorld() : nullptr, bonus, mode.floor, level);
}

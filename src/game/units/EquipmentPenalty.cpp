/*
 * Scales every stat of a piece toward or away from zero when the level parsed from its text
 * exceeds the wearer's level.
 */
#include "game/units/EquipmentPenalty.h"

#include <algorithm>

#include "game/records/GameRecords.h"

namespace {

constexpr int32_t kMaxPercent = 95;

} // namespace

void ApplyEquipmentLevelPenalty(int32_t wearerLevel, const char* levelText, int16_t* stats)
{
    int32_t gap = ParseLevelText(levelText) - wearerLevel;
    if (gap <= 0)
        return;
    int32_t percent = std::min(2 * gap, kMaxPercent);
    for (int i = 0; i < kRecordStatCount; ++i) {
        int32_t s = stats[i];
        // Integer division truncates toward zero for both signs.
        int32_t v = s >= 0 ? (100 - percent) * s / 100 : (100 + percent) * s / 100;
        stats[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
}

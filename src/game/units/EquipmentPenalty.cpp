#include "game/units/EquipmentPenalty.h"

#include <algorithm>

namespace {

constexpr int kPrefixBytes = 4;
constexpr uint8_t kDigitLead = 0x82;
constexpr uint8_t kDigitZero = 0x4F;
constexpr uint8_t kDigitNine = 0x58;
// No record names a level this high; reading stops here so a long text cannot overflow.
constexpr int32_t kLevelCap = 100000;
constexpr int32_t kMaxPercent = 95;

} // namespace

int32_t ParseEquipmentLevelText(const char* text)
{
    if (text == nullptr)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i < kPrefixBytes; ++i) {
        if (p[i] == 0)
            return 0;
    }
    p += kPrefixBytes;
    int32_t level = 0;
    while (p[0] == kDigitLead && p[1] >= kDigitZero && p[1] <= kDigitNine && level < kLevelCap) {
        level = level * 10 + (p[1] - kDigitZero);
        p += 2;
    }
    return level;
}

void ApplyEquipmentLevelPenalty(int32_t wearerLevel, const char* levelText, int16_t* stats)
{
    int32_t gap = ParseEquipmentLevelText(levelText) - wearerLevel;
    if (gap <= 0)
        return;
    int32_t percent = std::min(2 * gap, kMaxPercent);
    for (int i = 0; i < 16; ++i) {
        int32_t s = stats[i];
        // Integer division truncates toward zero for both signs.
        int32_t v = s >= 0 ? (100 - percent) * s / 100 : (100 + percent) * s / 100;
        stats[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
}

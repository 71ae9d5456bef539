#pragma once
// A piece of equipment above its wearer's level gives less: its level text names the level it is
// made for, and each level the wearer lacks takes 2 percent off every stat (at most 95 percent),
// positive stats shrinking and negative ones growing.
#include <cstdint>

// The level in a level text: a four-byte prefix followed by full-width digits (0x82, 0x4F..0x58
// each). Reading stops at the first pair that is no full-width digit; 0 when there are none.
int32_t ParseEquipmentLevelText(const char* text);

// Applies the penalty to the piece's 16 stats in place.
void ApplyEquipmentLevelPenalty(int32_t wearerLevel, const char* levelText, int16_t* stats);

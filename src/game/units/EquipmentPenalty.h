#pragma once
// A piece of equipment above its wearer's level gives less: its level text names the level it is
// made for, and each level the wearer lacks takes 2 percent off every stat (at most 95 percent),
// positive stats shrinking and negative ones growing.
#include <cstdint>

// Applies the penalty to the piece's 16 stats in place.
void ApplyEquipmentLevelPenalty(int32_t wearerLevel, const char* levelText, int16_t* stats);

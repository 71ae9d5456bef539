#pragma once
// The numbered stage areas: while a stage is shown, the party's field number is the stage's area
// number (1-21).
#include <cstdint>

// Stage area 21 places no enemies, portals or objects of its own.
constexpr int32_t kStageField21 = 21;

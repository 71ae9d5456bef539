#pragma once
// The five towns of the game world in their fixed order: an area's home town (its option byte) is an
// index into this table. The editor's town lists and the console show the same names.
#include <cstdint>

constexpr int32_t kAreaTownCount = 5;
inline constexpr const char* kAreaTownNames[kAreaTownCount] = {
    "Arvelholm", "Corrinford", "Duskmere", "Halvard Crossing", "Westmark",
};

// The name of a home town; an empty text for a value outside the table.
inline const char* AreaTownName(uint32_t town)
{
    return town < static_cast<uint32_t>(kAreaTownCount) ? kAreaTownNames[town] : "";
}

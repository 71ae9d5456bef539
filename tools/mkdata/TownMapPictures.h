#pragma once
// The five town map pictures "TownMap00.tga" ... "TownMap04.tga", 256 x 256, drawn by code: the
// town's plan in columns 0-139 (each town its own ground, streets and blocks), the facility label
// board at (164, 0)-(217, 58) and the five facility icons at column 230, rows 0, 24, 48, 72 and 120.
#include "Pictures.h"

#include <cstdint>

constexpr uint32_t kTownMapPictures = 5;
constexpr uint32_t kTownMapSide = 256;

// Town 0 .. 4; another number draws town 0.
Picture MakeTownMapPicture(uint32_t town);

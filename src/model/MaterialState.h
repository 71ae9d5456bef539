#pragma once
// The runtime state made for each material after loading; sub-mesh states of the scene graph refer
// to it and animated texture offsets write into it.
#include <cstdint>

#include "model/ModelRecords.h"

struct MaterialState {
    TextureRecord* texture = nullptr;  // none when unresolved
    PaletteRecord* palette = nullptr;  // the texture's palette; none when unresolved
    uint32_t zero = 0;
    MaterialRecord* material = nullptr;
    float value = 1.0f;
    uint16_t offsetU = 0, offsetV = 0;
};

// Fills a state for a material record (null: a state without material).
MaterialState MakeMaterialState(MaterialRecord* material);

#pragma once
// What the field map panel draws, copied from the field when it is populated and published under a
// lock: the panel reads the copy from its own thread and never touches the live field.
#include <cstdint>
#include <vector>

#include "area/FieldTerrain.h"

struct FieldMapItem {
    int32_t type = 0, variant = 0, anchorI = 0, anchorJ = 0;
    float x = 0.0f, z = 0.0f;
    bool operator==(const FieldMapItem&) const = default;
};

struct FieldMapCopy {
    bool valid = false;          // false while no field is built
    int32_t worldType = 0;
    uint32_t version = 0;        // changes with every publication
    uint8_t occupancy[kLayoutCells][kLayoutCells] = {};
    uint8_t hills[kLayoutCells][kLayoutCells] = {};
    // The terrain's height samples, [row i along z][column j along x].
    float heights[kHeightSamples][kHeightSamples] = {};
    std::vector<FieldMapItem> items;  // structures and scenery in placement order
    float startX = 0.0f, startZ = 0.0f;
};

// Replaces the published copy (game thread).
void PublishFieldMapCopy(FieldMapCopy copy);
// Marks the copy invalid and empties it (the field is gone).
void ClearFieldMapCopy();
// A copy of the published copy (any thread).
FieldMapCopy GetFieldMapCopy();

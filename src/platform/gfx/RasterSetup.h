#pragma once
// A triangle's set-up: snapped positions, pixel bounds and the attribute planes in fixed point.
// Internal to the rasteriser.
#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/Rasterizer.h"

#include <cstdint>

namespace plat::gfx {

struct Rasterizer::Setup {
    int64_t X[3], Y[3];
    int32_t ox, oy;
    int32_t minX, maxX, minY, maxY;
    bool perspective;
    uint32_t filter;
    int64_t A[raster::kAttrCount], B[raster::kAttrCount], C[raster::kAttrCount];
    double PA[raster::kPerspAttrs], PB[raster::kPerspAttrs], PC[raster::kPerspAttrs];
    double QA, QB, QC;
    bool flatColour; // the diffuse colour has no slope: every span starts from A
};

} // namespace plat::gfx

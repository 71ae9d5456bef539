#pragma once
// The field's ground height under a point of one terrain cell: the drop from 5000 down to -1200
// through the cell's two triangles, answered bit for bit as IntersectSegmentTriangle answers it
// for that segment, with the work the two triangles share done once.
#include "platform/Math3d.h"

// v0..v3: the cell's corners (0, 600), (0, 0), (600, 600), (600, 0) with their heights, in the
// cell's frame; n1, n2: the normals of the triangles (v0, v1, v2) and (v3, v2, v1). The height
// where the drop from (lx, lz) meets the first triangle it hits, in that order; -1 when neither.
float DropOntoCell(float lx, float lz, const plat::Vec4 v[4], const plat::Vec4& n1, const plat::Vec4& n2);

#pragma once
// What the editor's panels cover with opaque pixels, so the editor's background is not drawn where
// nothing of it would show: the map view's and the mini-map's composites write their pixels
// whatever lies below when their alpha is full.
#include <cstdint>

struct CoverRect {
    float x0, y0, x1, y1;
};

// Off makes the background drawn whole (for comparing frames with and without the covers).
extern bool g_opaqueEditorCovers;

// The screen rectangles the shown map view's and the mini-map's composites will cover with opaque
// pixels when drawn this frame; returns how many were written (at most 2).
int32_t OpaqueEditorCovers(CoverRect* out);

// `area` less the covers as disjoint rectangles, split along the covers' edges; returns their
// number, or -1 when more than `capacity` would be needed.
int32_t SubtractCovers(const CoverRect& area, const CoverRect* covers, int32_t count, CoverRect* out,
                       int32_t capacity);

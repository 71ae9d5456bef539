#pragma once
// What the floor-map view's drawing files share (FloorMapDraw.cpp: the frame pass;
// FloorMapDrawImage.cpp: the cached floor image; FloorMapDrawOverlays.cpp: the per-frame overlays):
// the atlas texel solid quads sample, the colours and the quad and mesh helpers.
#include <cstdint>

class CDungeonRoom;

namespace floormap {

constexpr float kTexelU = 0.48046875f, kTexelV = 0.44335938f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kLinkedColour = 0xAA0000FF;
constexpr uint32_t kUnlinkedColour = 0xAA888888;
constexpr uint32_t kRefusedColour = 0xAAFF0000;
constexpr uint32_t kExitCellColour = 0xFFFF5555;

// A quad strip from (x0, y0) to (x1, y1) with the texture's (u0, v0) at (x0, y0).
void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1, float v1);
void DrawSolid(float x0, float y0, float x1, float y1, uint32_t colour);
// The room's outline mesh through its matrix; a room without an attribute map draws nothing here.
void DrawRoomGeometry(const CDungeonRoom& room);
void SetFilter(uint32_t filter);
// A point of room space on the map.
void RoomPointOnMap(const CDungeonRoom& room, float px, float pz, float* mx, float* my);

// The per-frame pass queues its quads into the shared quad batch in runs that share the texture and
// the transforms: a run opens with the first queued quad (or OpenQuads, which reserves n quads at
// once) and FlushQuads draws it. Flush before any other draw or any change of texture, transform or
// state. Without the batch's buffer each quad is drawn on its own.
void OpenQuads(uint32_t n);
void QueueQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1, float v1);
void QueueSolid(float x0, float y0, float x1, float y1, uint32_t colour);
// A quad of any shape, its corners in the batch's order (x0, y0), (x0, y1), (x1, y0), (x1, y1).
void QueueCorners(const float pos[4][3], uint32_t colour, float u0, float v0, float u1, float v1);
void FlushQuads();

} // namespace floormap

#pragma once
// A recording of the calls a device receives, for tests that check exactly what the program drew:
// state changes, textures, transforms, clears and every draw with its vertices decoded.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {

enum class CallKind : uint32_t {
    BeginScene,
    EndScene,
    Present,
    Reset,
    Clear,
    SetRenderState,
    SetSamplerState,
    SetTextureStageState,
    SetTexture,
    SetTransform,
    SetViewport,
    SetRenderTarget,
    SetDepthStencil,
    SetFvf,
    SetStreamSource,
    SetIndices,
    Draw,
};

// A vertex as the draw used it: position as given (screen or world), colours, first texture
// coordinate; members the format lacks hold the device's defaults (white diffuse, zero specular).
struct RecordedVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

struct RecordedCall {
    RecordedCall() = default;
    explicit RecordedCall(CallKind k) : kind(k) {}

    CallKind kind = CallKind::Draw;
    // SetRenderState: state, value. SetSamplerState / SetTextureStageState: stage, state, value.
    // SetTexture: stage, texture id (0 = none). SetTransform: type. SetRenderTarget /
    // SetDepthStencil / SetIndices: surface or buffer id. SetFvf: fvf. SetStreamSource: stream,
    // buffer id, offset, stride. Clear: flags, colour. Draw: see DrawArgs.
    uint32_t a = 0, b = 0, c = 0, d = 0;
    // SetTransform: 16 matrix elements. SetViewport: x, y, width, height, minZ, maxZ. Clear: z.
    std::vector<float> floats;
    // Draw only.
    PrimitiveType primitive = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    bool indexed = false;
    bool userPointer = false;
    int32_t baseVertex = 0;
    uint32_t minIndex = 0, numVertices = 0, startIndex = 0;
    uint32_t fvf = 0;
    uint32_t textureId = 0;
    // The vertices of every primitive in drawing order (three per triangle, two per line), after
    // index look-up and strip expansion.
    std::vector<RecordedVertex> vertices;

    std::string ToString() const;
};

class CallRecorder {
public:
    std::vector<RecordedCall> calls;

    void Clear() { calls.clear(); }
    size_t Count(CallKind kind) const;
    // The recorded draws only, in order.
    std::vector<const RecordedCall*> Draws() const;
    std::string ToString() const;
};

} // namespace plat::gfx

#pragma once
// The shared index buffer of the quad batchers: two triangles for each of 5000 quads, (4q, 4q + 1,
// 4q + 2) and (4q + 2, 4q + 1, 4q + 3), so that one draw covers at most 5000 quads of any ring.
#include <cstdint>

namespace plat::gfx {
class IndexBuffer;
}

constexpr uint32_t kQuadIndexQuads = 5000;
constexpr uint32_t kQuadIndexCount = kQuadIndexQuads * 6;

class CQuadIndexBuffer {
public:
    CQuadIndexBuffer();
    virtual ~CQuadIndexBuffer();
    CQuadIndexBuffer(const CQuadIndexBuffer&) = delete;
    CQuadIndexBuffer& operator=(const CQuadIndexBuffer&) = delete;

    // Makes and fills the buffer (default pool) on the drawing device; 0 when it cannot be made.
    int32_t CreateBuffer();
    int32_t Restore() { return CreateBuffer(); }
    void ReleaseBuffer();

    plat::gfx::IndexBuffer* GetBuffer() const { return m_indexBuffer; }

private:
    plat::gfx::IndexBuffer* m_indexBuffer = nullptr;
};

extern CQuadIndexBuffer* g_pQuadIndexBuffer;

#pragma once
// The ring of quads that the quad batch and the screen-space batcher share in their logic: one
// dynamic write-only vertex buffer of 16383 quads (four vertices each) that batches append to with
// no-overwrite locks, discarded only when a batch would reach the ring's end. A batch reserves a
// number of quads; when its adds fill them it draws them and goes on in a fresh reservation of 100,
// so a batch of any length draws in pieces without the caller knowing.
#include <cstdint>

namespace plat::gfx {
class VertexBuffer;
}

constexpr uint32_t kQuadRingQuads = 0x3FFF;
// Quads reserved after a batch filled its reservation.
constexpr uint32_t kQuadContinuation = 100;

class CQuadRing {
public:
    // vertexBytes: 28 (world vertices) or 32 (screen vertices); fvf: their vertex format.
    CQuadRing(uint32_t vertexBytes, uint32_t fvf);
    ~CQuadRing();
    CQuadRing(const CQuadRing&) = delete;
    CQuadRing& operator=(const CQuadRing&) = delete;

    // Makes the buffer on the drawing device and fills every vertex with `fill` (one vertex of
    // vertexBytes); 0 when it cannot be made.
    int32_t CreateBuffer(const void* fill);
    void ReleaseBuffer();

    // Reserves and locks n quads. More than one draw can reach (5000 quads, the shared index
    // buffer) is not reserved at once: the adds continue in further pieces.
    void Begin(uint32_t n);
    // Where the next quad's four vertices go, or null when nothing is locked (no buffer, or a lock
    // that failed): the add is then dropped. Done() must follow every quad that was written.
    uint8_t* NextQuad();
    // Counts the quad written at NextQuad(); when the reservation is full, draws and reserves 100.
    void Done();
    // Unlocks and draws what was added, as one indexed triangle list.
    void Flush();

    plat::gfx::VertexBuffer* GetBuffer() const { return m_vertexBuffer; }
    uint32_t GetRingPosition() const { return m_ringPosition; }
    uint32_t GetReserved() const { return m_reserved; }
    uint32_t GetQuadsWritten() const { return m_quadsWritten; }
    uint32_t GetFirstVertex() const { return m_firstVertex; }
    // The flags of the latest lock (no-overwrite, or discard when the ring wrapped).
    uint32_t GetLastLockFlags() const { return m_lastLockFlags; }

private:
    void Lock(uint32_t n);

    const uint32_t m_vertexBytes;
    const uint32_t m_fvf;
    plat::gfx::VertexBuffer* m_vertexBuffer = nullptr;
    uint32_t m_ringPosition = 0;
    uint32_t m_reserved = 0;
    uint32_t m_verticesWritten = 0;
    uint32_t m_quadsWritten = 0;
    uint8_t* m_lockPointer = nullptr;
    uint32_t m_triangles = 0;
    uint32_t m_firstVertex = 0;
    uint32_t m_lastLockFlags = 0;
};

/*
 * Drives the vertex buffer of both batchers. CreateBuffer makes and pre-fills it, Begin reserves
 * and locks a run of quads, each NextQuad/Done pair fills one quad, and Flush unlocks and draws.
 * Reservations advance m_ringPosition by their full size whatever is written; one that would reach
 * the end restarts the ring at 0 with a discard lock. Flush passes m_firstVertex as the base
 * vertex, so the shared 0-based indices address the current reservation.
 */
#include "draw/QuadRing.h"

#include "draw/DrawingDevice.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstring>

using namespace plat::gfx;

CQuadRing::CQuadRing(uint32_t vertexBytes, uint32_t fvf)
    : m_vertexBytes(vertexBytes)
    , m_fvf(fvf)
{
}

CQuadRing::~CQuadRing()
{
    ReleaseBuffer();
}

int32_t CQuadRing::CreateBuffer(const void* fill)
{
    Device* device = GetDrawingDevice();
    ReleaseBuffer();
    // For 32-byte vertices this is 16383 x 4 x 32 = 2,097,024 bytes.
    const uint32_t length = kQuadRingQuads * 4 * m_vertexBytes;
    if (device == nullptr
        || Failed(device->CreateVertexBuffer(
            length, kUsageDynamic | kUsageWriteOnly, m_fvf, Pool::Default, &m_vertexBuffer))) {
        m_vertexBuffer = nullptr;
        return 0;
    }
    void* data = nullptr;
    if (Succeeded(m_vertexBuffer->Lock(0, length, &data, kLockNoOverwrite)) && data != nullptr) {
        auto* out = static_cast<uint8_t*>(data);
        for (uint32_t i = 0; i < kQuadRingQuads * 4; ++i)
            std::memcpy(out + static_cast<size_t>(i) * m_vertexBytes, fill, m_vertexBytes);
        m_vertexBuffer->Unlock();
    }
    // The buffer counts as made even when the fill lock fails, and the ring starts over at quad 0.
    m_ringPosition = 0;
    return 1;
}

void CQuadRing::ReleaseBuffer()
{
    if (m_vertexBuffer != nullptr) {
        if (m_lockPointer != nullptr)
            m_vertexBuffer->Unlock();
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    m_lockPointer = nullptr;
}

void CQuadRing::Lock(uint32_t n)
{
    // At least one quad, so that the first add has a place; at most one draw's worth.
    n = std::clamp<uint32_t>(n, 1, kQuadIndexQuads);
    uint32_t flags = kLockNoOverwrite;
    // Example: at position 16300 a reservation of 100 would reach 16400, so it starts at 0 with a
    // discard and leaves the position at 100.
    if (m_ringPosition + n >= kQuadRingQuads) {
        m_ringPosition = 0;
        flags = kLockDiscard;
    }
    m_firstVertex = m_ringPosition * 4;
    m_lastLockFlags = flags;
    m_lockPointer = nullptr;
    if (m_vertexBuffer != nullptr) {
        void* data = nullptr;
        const uint32_t quadBytes = 4 * m_vertexBytes;
        if (Succeeded(m_vertexBuffer->Lock(m_ringPosition * quadBytes, n * quadBytes, &data, flags)))
            m_lockPointer = static_cast<uint8_t*>(data);
    }
    m_reserved = n;
    m_verticesWritten = 0;
    m_quadsWritten = 0;
    m_triangles = 0;
    // This is advanced even when the lock fails, so the next reservation starts past this one.
    m_ringPosition += n;
}

void CQuadRing::Begin(uint32_t n)
{
    Lock(n);
}

uint8_t* CQuadRing::NextQuad()
{
    if (m_lockPointer == nullptr)
        return nullptr;
    return m_lockPointer + static_cast<size_t>(m_verticesWritten) * m_vertexBytes;
}

void CQuadRing::Done()
{
    m_verticesWritten += 4;
    m_quadsWritten += 1;
    m_triangles += 2;
    if (m_quadsWritten >= m_reserved) {
        Flush();
        Lock(kQuadContinuation);
    }
}

void CQuadRing::Flush()
{
    if (m_vertexBuffer == nullptr || m_lockPointer == nullptr)
        return;
    m_vertexBuffer->Unlock();
    m_lockPointer = nullptr;
    const uint32_t triangles = m_triangles;
    m_triangles = 0;
    Device* device = GetDrawingDevice();
    if (triangles == 0 || device == nullptr || g_pQuadIndexBuffer == nullptr)
        return;
    device->SetIndices(g_pQuadIndexBuffer->GetBuffer());
    device->SetStreamSource(0, m_vertexBuffer, 0, m_vertexBytes);
    // (triangles / 2) x 4 is the number of vertices the draw spans, two triangles for every four
    // vertices.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, static_cast<int32_t>(m_firstVertex), 0,
        (triangles / 2) * 4, 0, triangles);
}

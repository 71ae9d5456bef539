/*
 * Builds the index buffer that both quad rings draw through: 30000 16-bit indices, six per quad,
 * filled once after creation and again on Restore. The highest index, 4 x 4999 + 3 = 19999, fits
 * in 16 bits.
 */
#include "draw/QuadIndexBuffer.h"

#include "draw/DrawingDevice.h"
#include "platform/gfx/Device.h"

using namespace plat::gfx;

CQuadIndexBuffer* g_pQuadIndexBuffer = nullptr;

CQuadIndexBuffer::CQuadIndexBuffer()
{
    g_pQuadIndexBuffer = this;
}

CQuadIndexBuffer::~CQuadIndexBuffer()
{
    ReleaseBuffer();
    if (g_pQuadIndexBuffer == this)
        g_pQuadIndexBuffer = nullptr;
}

int32_t CQuadIndexBuffer::CreateBuffer()
{
    Device* device = GetDrawingDevice();
    // Releasing first lets Restore run on a live buffer without keeping the old one.
    ReleaseBuffer();
    if (device == nullptr
        || Failed(device->CreateIndexBuffer(kQuadIndexCount * 2, kUsageDynamic | kUsageWriteOnly,
            Format::Index16, Pool::Default, &m_indexBuffer))) {
        m_indexBuffer = nullptr;
        return 0;
    }
    void* data = nullptr;
    // A buffer that cannot be filled is of no use to the batches.
    if (Failed(m_indexBuffer->Lock(0, kQuadIndexCount * 2, &data, kLockNoOverwrite)) || data == nullptr) {
        // The buffer was made but cannot be filled, so it is released and the pointer nulled.
        ReleaseBuffer();
        return 0;
    }
    auto* out = static_cast<uint8_t*>(data);
    // Writes each index as two bytes, low byte first.
    auto put = [&out](uint32_t index) {
        *out++ = static_cast<uint8_t>(index);
        *out++ = static_cast<uint8_t>(index >> 8);
    };
    for (uint32_t q = 0; q < kQuadIndexQuads; ++q) {
        const uint32_t v = q * 4;
        put(v);
        put(v + 1);
        put(v + 2);
        put(v + 2);
        put(v + 1);
        put(v + 3);
    }
    m_indexBuffer->Unlock();
    return 1;
}

void CQuadIndexBuffer::ReleaseBuffer()
{
    if (m_indexBuffer != nullptr) {
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
}

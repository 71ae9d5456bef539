// The core's drawing services: the font renderer, the two quad batchers and the shared quad index
// buffer (made at start-up after the system textures, released at shut-down after the data, and
// the device-reset hooks).
#include "app/CacheTextureSource.h"
#include "app/ServerCore.h"
#include "app/services/TextureCacheServices.h"
#include "data/ProfileSettings.h"
#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "draw/QuadIndexBuffer.h"

int32_t CServerCore::MakeFontAndBatches()
{
    // The font's pages come from the pack, through the texture cache when the interface installed
    // one (it re-makes them after a device reset); a page that cannot be made draws untextured, so
    // the result is not tested.
    if (g_pTextureCache != nullptr)
        m_fontTextures = std::make_unique<CCacheTextureSource>(g_pTextureCache, m_pack.get());
    else
        m_fontTextures = std::make_unique<CPackTextureSource>(m_pack.get());
    m_font = std::make_unique<CFontRenderer>();
    m_font->Load(m_fontTextures.get(), GetProfileSettings().vramOnly);
    m_font->ResetQueues();
    // The batchers and the shared quad index buffer.
    m_primitiveBatcher = std::make_unique<CPrimitiveBatcher>();
    if (!m_primitiveBatcher->CreateBuffer()) {
        SetErrorTextNumber(TEXT_VERTEX_BUFFER);
        return 0;
    }
    m_quadBatch = std::make_unique<CQuadBatch>();
    if (!m_quadBatch->CreateBuffer()) {
        SetErrorTextNumber(TEXT_VERTEX_BUFFER);
        return 0;
    }
    m_quadIndexBuffer = std::make_unique<CQuadIndexBuffer>();
    if (!m_quadIndexBuffer->CreateBuffer()) {
        SetErrorTextNumber(TEXT_INDEX_BUFFER);
        return 0;
    }
    return 1;
}

void CServerCore::ReleaseFontAndBatches()
{
    if (m_quadIndexBuffer) {
        m_quadIndexBuffer->ReleaseBuffer();
        m_quadIndexBuffer.reset();
    }
    if (m_primitiveBatcher) {
        m_primitiveBatcher->ReleaseBuffer();
        m_primitiveBatcher.reset();
    }
    if (m_quadBatch) {
        m_quadBatch->ReleaseBuffer();
        m_quadBatch.reset();
    }
    if (m_font) {
        m_font->Release();
        m_font.reset();
    }
    m_fontTextures.reset();
}

void CServerCore::ReleaseBatchBuffers()
{
    if (m_primitiveBatcher)
        m_primitiveBatcher->ReleaseBuffer();
    if (m_quadBatch)
        m_quadBatch->ReleaseBuffer();
    if (m_quadIndexBuffer)
        m_quadIndexBuffer->ReleaseBuffer();
}

int32_t CServerCore::RestoreBatchBuffers()
{
    // A failed restore is not reported: the batches then draw nothing until the next reset.
    if (m_primitiveBatcher)
        m_primitiveBatcher->Restore();
    if (m_quadBatch)
        m_quadBatch->Restore();
    if (m_quadIndexBuffer)
        m_quadIndexBuffer->Restore();
    return 1;
}

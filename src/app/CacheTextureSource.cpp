/*
 * Lends font pages out of a texture cache. Each successful Load holds one cache reference and
 * stores an entry that pairs the handed-out texture with its record. Release drops the first
 * matching entry, and the destructor drops any entries that remain. Current maps a handed-out
 * pointer to the texture the record holds now, and passes unknown pointers through unchanged.
 */
#include "app/CacheTextureSource.h"

#include "app/services/TextureCacheServices.h"

using plat::gfx::Texture;

CCacheTextureSource::~CCacheTextureSource()
{
    for (Entry& e : m_entries)
        m_cache->Release(e.record);
}

int32_t CCacheTextureSource::Load(const char* name, plat::gfx::Format format, plat::gfx::Pool pool, Texture** out)
{
    *out = nullptr;
    CTexture* record = nullptr;
    if (m_cache == nullptr || !m_cache->Load(m_pack, name, &record, format, pool))
        return 0;
    Texture* texture = m_cache->GetTexture(record);
    // A record that yields no texture is released straight away, so a failed Load keeps no
    // reference.
    if (texture == nullptr) {
        m_cache->Release(record);
        return 0;
    }
    m_entries.push_back({ texture, record });
    *out = texture;
    return 1;
}

void CCacheTextureSource::Release(Texture* texture)
{
    if (texture == nullptr)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->handedOut == texture) {
            m_cache->Release(it->record);
            m_entries.erase(it);
            return;
        }
}

Texture* CCacheTextureSource::Current(Texture* loaded)
{
    if (loaded == nullptr)
        return nullptr;
    for (const Entry& e : m_entries)
        if (e.handedOut == loaded)
            return m_cache->GetTexture(e.record);
    return loaded;
}

#pragma once
// The font's pages through the interface's texture cache: counted, shared by name, and re-made by
// the cache after a device reset. The pointer Load hands out stays the page's name for the font;
// Current answers the texture the record holds now.
#include "draw/FontTextureSource.h"

#include <vector>

class CPackArchive;
class CTexture;
class ITextureCache;

class CCacheTextureSource : public IFontTextureSource {
public:
    CCacheTextureSource(ITextureCache* cache, CPackArchive* pack)
        : m_cache(cache)
        , m_pack(pack)
    {
    }
    ~CCacheTextureSource() override;

    int32_t Load(
        const char* name, plat::gfx::Format format, plat::gfx::Pool pool, plat::gfx::Texture** out) override;
    void Release(plat::gfx::Texture* texture) override;
    plat::gfx::Texture* Current(plat::gfx::Texture* loaded) override;

private:
    struct Entry {
        plat::gfx::Texture* handedOut;
        CTexture* record;
    };
    ITextureCache* m_cache;
    CPackArchive* m_pack;
    std::vector<Entry> m_entries;
};

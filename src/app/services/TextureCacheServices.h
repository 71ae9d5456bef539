#pragma once
// The operator interface's texture cache as the application core uses it: textures shared by name
// with a count, loaded from the pack, released and re-made around a device reset. The core makes
// the cache at start-up through the maker the interface installs; without a maker there is no
// cache, and the system textures stay empty (drawing with them draws untextured).
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CPackArchive;
class CTexture;
namespace plat::gfx {
class Texture;
}

class ITextureCache {
public:
    virtual ~ITextureCache() = default;
    // 1 with a counted texture in *out; 0 with the cache's null texture in *out.
    virtual int32_t Load(CPackArchive* pack, const char* name, CTexture** out, plat::gfx::Format format,
                         plat::gfx::Pool pool) = 0;
    // Null and the null texture are ignored.
    virtual void Release(CTexture* texture) = 0;
    virtual void ReleaseDefaultPool() = 0;
    virtual int32_t RestoreDefaultPool() = 0;
    // Forgets every texture without releasing it (shut-down).
    virtual void DropAll() = 0;
    // The graphics texture of a record, null for the null texture.
    virtual plat::gfx::Texture* GetTexture(CTexture* texture) = 0;
};

using TextureCacheMaker = ITextureCache* (*)();
// Installed by the operator interface before the core starts.
inline TextureCacheMaker g_makeTextureCache = nullptr;
// The cache the core made; null before start-up and after shut-down.
inline ITextureCache* g_pTextureCache = nullptr;

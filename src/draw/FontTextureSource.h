#pragma once
// Where the font gets its page textures: in the program the interface's texture cache (counted and
// shared by name, re-made across device resets). Until the cache is installed, CPackTextureSource
// reads them straight from the pack.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CPackArchive;

namespace plat::gfx {
class Texture;
}

class IFontTextureSource {
public:
    virtual ~IFontTextureSource() = default;
    // 1 with *out a texture made from the named picture; 0 with *out null when it cannot be made.
    virtual int32_t Load(
        const char* name, plat::gfx::Format format, plat::gfx::Pool pool, plat::gfx::Texture** out)
        = 0;
    // Gives back a texture from Load (null is ignored).
    virtual void Release(plat::gfx::Texture* texture) = 0;
    // The texture to draw with now for what Load handed out. A source that re-makes its textures
    // after a device reset keeps the first pointer as the texture's name and answers the new one.
    virtual plat::gfx::Texture* Current(plat::gfx::Texture* loaded) = 0;
};

// Pictures decoded from the pack onto the drawing device. Every texture is made in the managed pool
// whatever is asked, because nothing here re-makes default-pool textures after a device reset.
class CPackTextureSource : public IFontTextureSource {
public:
    explicit CPackTextureSource(const CPackArchive* pack)
        : m_pack(pack)
    {
    }
    int32_t Load(
        const char* name, plat::gfx::Format format, plat::gfx::Pool pool, plat::gfx::Texture** out) override;
    void Release(plat::gfx::Texture* texture) override;
    // Managed textures survive a device reset: the one handed out stays the one to draw with.
    plat::gfx::Texture* Current(plat::gfx::Texture* loaded) override { return loaded; }

private:
    const CPackArchive* m_pack;
};

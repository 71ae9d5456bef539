#pragma once
// Textures shared by name: a second request for a name (compared without regard to case) returns
// the same record with its count raised. Default-pool textures are lost by a device reset, so the
// cache can release them before one and re-make them afterwards from their recorded source. Every
// failure hands out the cache's own null texture, which draws untextured.
#include "app/services/TextureCacheServices.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

class CPackArchive;

enum TextureKind : uint8_t {
    TEXTURE_KIND_UNSET = 0,
    TEXTURE_KIND_LOADED = 1,  // from an archive or a file
    TEXTURE_KIND_CREATED = 2, // made empty
};

class CTexture {
public:
    CTexture() = default;
    virtual ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Makes the graphics texture again from the recorded source (the archive, else the name as a
    // path, else the name under the working directory). Created textures are left as they are (1):
    // their makers put them in the managed pool.
    int32_t Reload();
    // Releases the graphics texture, when there is one.
    void DropTexture();

    char name[256] = {};
    int8_t refCount = 0;
    plat::gfx::Texture* texture = nullptr;
    plat::gfx::Format format = plat::gfx::Format::Unknown;
    plat::gfx::Pool pool = plat::gfx::Pool::Default;
    CPackArchive* archive = nullptr;
    uint8_t kind = TEXTURE_KIND_UNSET;
};

class CTextureCache : public ITextureCache {
public:
    CTextureCache();
    ~CTextureCache() override;
    CTextureCache(const CTextureCache&) = delete;
    CTextureCache& operator=(const CTextureCache&) = delete;

    int32_t Load(CPackArchive* archive, const char* name, CTexture** out, plat::gfx::Format format,
                 plat::gfx::Pool pool) override;
    int32_t Create(CTexture** out, uint32_t width, uint32_t height, plat::gfx::Format format, plat::gfx::Pool pool);
    void Release(CTexture* texture) override;
    void ReleaseDefaultPool() override;
    int32_t RestoreDefaultPool() override;
    void DropAll() override;
    plat::gfx::Texture* GetTexture(CTexture* texture) override;

    void Init();
    CTexture* GetNullTexture() { return &m_null; }
    const std::vector<CTexture*>& GetList() const { return m_list; }

private:
    CTexture m_null;
    std::vector<CTexture*> m_list;
};

// The maker the core calls at start-up (installed in g_makeTextureCache by the operator road).
ITextureCache* MakeTextureCache();
// The running cache as this library's type, or null.
CTextureCache* GetTextureCache();

#pragma once
// The device's resources: surfaces, textures, vertex and index buffers. Each is counted twice: the
// program's own references (AddRef/Release) and the device's bindings (a texture set on a stage, the
// current render target). A resource dies when both are gone; while the program holds a reference
// the resource also holds its device.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace plat::gfx {

class Device;
class Texture;

class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    uint32_t AddRef();
    uint32_t Release();
    Pool GetPool() const { return m_pool; }
    uint32_t GetUsage() const { return m_usage; }
    // A number unique within the device, used by call recordings.
    uint32_t Id() const { return m_id; }
    Device* GetDevice() const { return m_device; }

protected:
    // A standalone resource registers with its device and holds it; a texture's levels do neither.
    Resource(Device* device, Pool pool, uint32_t usage, bool standalone = true);
    virtual ~Resource();
    // What a Release of a sub-resource forwards to (a texture level counts on its texture).
    virtual Resource* CountedResource() { return this; }

private:
    friend class Device;
    void Bind();
    void Unbind();
    Device* m_device;
    Pool m_pool;
    uint32_t m_usage;
    uint32_t m_id;
    bool m_standalone;
    uint32_t m_refs = 1;
    uint32_t m_binds = 0;
};

// A rectangle of pixels: the back buffer, a depth surface or one level of a texture.
class Surface : public Resource {
public:
    SurfaceDesc GetDesc() const { return {m_format, GetUsage(), GetPool(), m_width, m_height}; }
    Format GetFormat() const { return m_format; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t Pitch() const { return m_pitch; }
    // `rect` null locks the whole surface; a rectangle outside the surface is refused.
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockRect();
    Texture* GetContainer() const { return m_container; }

    // Direct access for the device, the rasteriser and tests (no lock needed on one thread).
    uint8_t* Bits() { return m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.data(); }
    uint32_t ReadArgb(uint32_t x, uint32_t y) const;
    // Bumped whenever the pixels may have changed: anywhere, or only inside `rect` (clipped here).
    uint64_t Version() const { return m_version; }
    void Touch();
    void Touch(const Rect& rect);
    // The smallest rectangle holding every change since the last call (empty when none), which
    // starts a new one: what a texture's converted copy has to refresh.
    Rect TakeChanged();

private:
    friend class Device;
    friend class Texture;
    Surface(Device* device, uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage,
            Texture* container);
    Resource* CountedResource() override;
    uint32_t m_width, m_height, m_pitch;
    Format m_format;
    Texture* m_container;
    bool m_locked = false;
    uint64_t m_version = 1;
    Rect m_changed;
    std::vector<uint8_t> m_bits;
};

class Texture : public Resource {
public:
    uint32_t GetLevelCount() const { return static_cast<uint32_t>(m_levels.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const;
    // Returns the level with a reference (counted on the texture).
    Result GetSurfaceLevel(uint32_t level, Surface** out);
    Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockRect(uint32_t level);
    Format GetFormat() const { return m_format; }
    uint32_t Width() const { return m_levels[0]->Width(); }
    uint32_t Height() const { return m_levels[0]->Height(); }
    Surface* Level(uint32_t level) const { return m_levels[level]; }

    // Level 0 as 0xAARRGGBB texels, what the sampler reads: refreshed where the level changed.
    const uint32_t* Texels();

private:
    friend class Device;
    Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, Format format, Pool pool,
            uint32_t usage);
    ~Texture() override;
    Format m_format;
    std::vector<Surface*> m_levels;
    std::vector<uint32_t> m_texels;
    uint64_t m_texelsVersion = 0;
};

class VertexBuffer : public Resource {
public:
    // offset 0 and size 0 lock the whole buffer.
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t Fvf() const { return m_fvf; }
    const uint8_t* Data() const { return m_data.data(); }

private:
    friend class Device;
    VertexBuffer(Device* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);
    std::vector<uint8_t> m_data;
    uint32_t m_fvf;
    bool m_locked = false;
};

class IndexBuffer : public Resource {
public:
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_data.size()); }
    Format GetFormat() const { return m_format; }
    const uint8_t* Data() const { return m_data.data(); }

private:
    friend class Device;
    IndexBuffer(Device* device, uint32_t length, uint32_t usage, Format format, Pool pool);
    std::vector<uint8_t> m_data;
    Format m_format;
    bool m_locked = false;
};

} // namespace plat::gfx

/*
 * Keeps the memory behind surfaces, textures and vertex and index buffers, and decides when each
 * is freed. A texture's level surfaces count their references on the texture, so AddRef and
 * Release always act on one shared count. Every resource is freed only when its program references
 * and its binds both reach zero. A surface records a version and a rectangle of changed pixels on
 * each write, and a texture reads these to keep an ARGB copy of its first level up to date,
 * converting only the rows that changed.
 */
#include "platform/gfx/Resources.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/PixelFormat.h"

#include <algorithm>

namespace plat::gfx {

Resource::Resource(Device* device, Pool pool, uint32_t usage, bool standalone)
    : m_device(device), m_pool(pool), m_usage(usage), m_standalone(standalone)
{
    // Ids come from one counter on the device, so they are taken under its lock. Only a standalone
    // resource, one not owned by a texture, registers itself and holds a device reference.
    LockGuard guard(device->m_lock);
    m_id = device->m_nextId++;
    if (standalone) {
        device->Register(this);
        ++device->m_refs;
    }
}

Resource::~Resource() = default;

uint32_t Resource::AddRef()
{
    Resource* r = CountedResource();
    LockGuard guard(m_device->m_lock);
    // A release that left the count at zero also dropped the device, so going back to one takes
    // that reference again.
    if (r->m_refs == 0)
        ++m_device->m_refs; // the program holds it again, so it holds its device again
    return ++r->m_refs;
}

uint32_t Resource::Release()
{
    Resource* r = CountedResource();
    Device* device = m_device;
    uint32_t left;
    bool dropDevice = false;
    {
        LockGuard guard(device->m_lock);
        // A release on a count already at zero does nothing and returns 0.
        if (r->m_refs == 0)
            return 0;
        left = --r->m_refs;
        if (left == 0) {
            dropDevice = true;
            // A resource that is still bound stays alive with no references, and Unbind frees it
            // later.
            if (r->m_binds == 0) {
                device->Unregister(r);
                delete r;
            }
        }
    }
    // The device is released after the lock is let go.
    if (dropDevice)
        device->Release();
    return left;
}

void Resource::Bind() { ++CountedResource()->m_binds; }

void Resource::Unbind()
{
    Resource* r = CountedResource();
    // The last unbind frees the resource only if the program no longer holds it.
    if (r->m_binds > 0 && --r->m_binds == 0 && r->m_refs == 0) {
        r->m_device->Unregister(r);
        delete r;
    }
}

Surface::Surface(Device* device, uint32_t width, uint32_t height, Format format, Pool pool, uint32_t usage,
                 Texture* container)
    : Resource(device, pool, usage, container == nullptr), m_width(width), m_height(height),
      m_pitch(width * BytesPerPixel(format)), m_format(format), m_container(container),
      m_changed{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}, m_bits(static_cast<size_t>(m_pitch) * height)
{
}

void Surface::Touch()
{
    Touch(Rect{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)});
}

void Surface::Touch(const Rect& rect)
{
    // The version moves even when the clipped rectangle is empty.
    ++m_version;
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, static_cast<int32_t>(m_width)),
                 std::min(rect.bottom, static_cast<int32_t>(m_height))};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (m_changed.left >= m_changed.right || m_changed.top >= m_changed.bottom) {
        m_changed = r;
        return;
    }
    // Both rectangles are non-empty here and are joined into their bounding box. On a 100x100
    // surface with {10,10,20,20} already changed, touching {5,15,30,40} gives {5,10,30,40}.
    m_changed = {std::min(m_changed.left, r.left), std::min(m_changed.top, r.top), std::max(m_changed.right, r.right),
                 std::max(m_changed.bottom, r.bottom)};
}

Rect Surface::TakeChanged()
{
    const Rect changed = m_changed;
    // The rectangle is emptied, so the next Touch starts a new one.
    m_changed = {0, 0, 0, 0};
    return changed;
}

Resource* Surface::CountedResource() { return m_container ? static_cast<Resource*>(m_container) : this; }

Result Surface::LockRect(LockedRect* out, const Rect* rect, uint32_t /*flags*/)
{
    LockGuard guard(GetDevice()->DeviceLock());
    // Only one lock at a time is allowed on a surface.
    if (!out || m_locked)
        return Result::InvalidCall;
    int32_t left = 0, top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom ||
            static_cast<uint32_t>(rect->right) > m_width || static_cast<uint32_t>(rect->bottom) > m_height)
            return Result::InvalidCall;
        left = rect->left;
        top = rect->top;
    }
    m_locked = true;
    out->pitch = static_cast<int32_t>(m_pitch);
    // The pitch stays that of a full row, so the caller steps down the rectangle with the
    // surface's own row length.
    out->bits = m_bits.data() + static_cast<size_t>(top) * m_pitch + static_cast<size_t>(left) * BytesPerPixel(m_format);
    return Result::Ok;
}

Result Surface::UnlockRect()
{
    LockGuard guard(GetDevice()->DeviceLock());
    if (!m_locked)
        return Result::InvalidCall;
    m_locked = false;
    // The whole surface counts as changed, whatever rectangle was locked.
    Touch();
    return Result::Ok;
}

uint32_t Surface::ReadArgb(uint32_t x, uint32_t y) const
{
    // Reads outside the surface, or in a format with no pixel size, give 0.
    if (x >= m_width || y >= m_height || BytesPerPixel(m_format) == 0)
        return 0;
    return PixelToArgb(m_format, m_bits.data() + static_cast<size_t>(y) * m_pitch + x * BytesPerPixel(m_format));
}

Texture::Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, Format format, Pool pool,
                 uint32_t usage)
    : Resource(device, pool, usage), m_format(format)
{
    for (uint32_t i = 0; i < levels; ++i) {
        m_levels.push_back(new Surface(device, width, height, format, pool, usage, this));
        // Each level halves the one before it and never drops below 1. With 100x30 and 4 levels,
        // the sizes are 100x30, 50x15, 25x7 and 12x3.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

Texture::~Texture()
{
    for (Surface* s : m_levels)
        delete s;
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const
{
    if (level >= m_levels.size() || !out)
        return Result::InvalidCall;
    *out = m_levels[level]->GetDesc();
    return Result::Ok;
}

Result Texture::GetSurfaceLevel(uint32_t level, Surface** out)
{
    if (level >= m_levels.size() || !out)
        return Result::InvalidCall;
    // The surface counts its references on this texture, so the reference it hands out is taken on
    // the texture.
    AddRef();
    *out = m_levels[level];
    return Result::Ok;
}

Result Texture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
{
    if (level >= m_levels.size())
        return Result::InvalidCall;
    return m_levels[level]->LockRect(out, rect, flags);
}

Result Texture::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size())
        return Result::InvalidCall;
    return m_levels[level]->UnlockRect();
}

const uint32_t* Texture::Texels()
{
    Surface* s = m_levels[0];
    // The copy is reused while the first level's version has not moved.
    if (m_texelsVersion == s->Version() && !m_texels.empty())
        return m_texels.data();
    // Only what changed since the last refresh is converted again: a render target composited
    // every frame is written only inside its viewport.
    Rect r = s->TakeChanged();
    // The first call has no copy yet, so it converts the whole level.
    if (m_texels.empty()) {
        m_texels.resize(static_cast<size_t>(s->Width()) * s->Height());
        r = {0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
    }
    const size_t bpp = BytesPerPixel(m_format);
    for (int32_t y = r.top; y < r.bottom; ++y)
        RowToArgb(m_format, s->Bits() + static_cast<size_t>(y) * s->Pitch() + static_cast<size_t>(r.left) * bpp,
                  m_texels.data() + static_cast<size_t>(y) * s->Width() + r.left, static_cast<uint32_t>(r.right - r.left));
    m_texelsVersion = s->Version();
    return m_texels.data();
}

VertexBuffer::VertexBuffer(Device* device, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool)
    : Resource(device, pool, usage), m_data(length), m_fvf(fvf)
{
}

// Shared rule of the buffer locks: offset and size 0 mean everything; a range past the end is refused.
static Result LockRange(std::vector<uint8_t>& data, bool& locked, uint32_t offset, uint32_t size, void** out)
{
    if (!out || locked)
        return Result::InvalidCall;
    // A size of 0 takes the rest of the buffer from the offset. In a 100-byte buffer, offset 40
    // gives 60 bytes. An offset past the end gives size 0, which the check below then refuses.
    if (size == 0)
        size = offset <= data.size() ? static_cast<uint32_t>(data.size()) - offset : 0;
    // The sum is taken in 64 bits so that it cannot wrap. In a 100-byte buffer, offset 90 with
    // size 20 reaches 110 and is refused.
    if (static_cast<uint64_t>(offset) + size > data.size())
        return Result::InvalidCall;
    locked = true;
    *out = data.data() + offset;
    return Result::Ok;
}

Result VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/)
{
    LockGuard guard(GetDevice()->DeviceLock());
    // Drawing is finished when a draw call returns, so DISCARD and NOOVERWRITE need no renaming.
    return LockRange(m_data, m_locked, offset, size, data);
}

Result VertexBuffer::Unlock()
{
    LockGuard guard(GetDevice()->DeviceLock());
    if (!m_locked)
        return Result::InvalidCall;
    m_locked = false;
    return Result::Ok;
}

IndexBuffer::IndexBuffer(Device* device, uint32_t length, uint32_t usage, Format format, Pool pool)
    : Resource(device, pool, usage), m_data(length), m_format(format)
{
}

Result IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/)
{
    LockGuard guard(GetDevice()->DeviceLock());
    return LockRange(m_data, m_locked, offset, size, data);
}

Result IndexBuffer::Unlock()
{
    LockGuard guard(GetDevice()->DeviceLock());
    if (!m_locked)
        return Result::InvalidCall;
    m_locked = false;
    return Result::Ok;
}

} // namespace plat::gfx

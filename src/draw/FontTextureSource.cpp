/*
 * Decodes a named picture read from the pack into a texture on the drawing device, and gives such
 * textures back.
 */
#include "draw/FontTextureSource.h"

#include "data/PackArchive.h"
#include "draw/DrawingDevice.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/TextureLoader.h"

#include <vector>

using namespace plat::gfx;

int32_t CPackTextureSource::Load(const char* name, Format format, Pool /*pool*/, Texture** out)
{
    *out = nullptr;
    Device* device = GetDrawingDevice();
    std::vector<uint8_t> data;
    if (device == nullptr || m_pack == nullptr || !m_pack->ReadEntry(name, data))
        return 0;
    Texture* texture = nullptr;
    // The texture takes the file's own size, one level, no filtering and always the managed pool;
    // on any failure *out stays null as set above.
    if (Failed(CreateTextureFromFileInMemoryEx(device, data.data(), data.size(), kSizeFromFile, kSizeFromFile,
            1, 0, format, Pool::Managed, kFilterNone, kSizeFromFile, 0, nullptr, &texture)))
        return 0;
    *out = texture;
    return 1;
}

void CPackTextureSource::Release(Texture* texture)
{
    if (texture != nullptr)
        texture->Release();
}

/*
 * Holds one process-wide set of interface textures. Load fills it from the pack through the
 * installed texture cache and makes the scratch texture on the device. Release hands everything
 * back and nulls the fields, so a later Load starts over.
 */
#include "app/SystemTextures.h"

#include "app/DisplayDevice.h"
#include "app/services/TextureCacheServices.h"
#include "data/ProfileSettings.h"

using plat::gfx::Format;
using plat::gfx::Pool;

CSystemTextures& GetSystemTextures()
{
    static CSystemTextures textures;
    return textures;
}

int32_t CSystemTextures::Load(CPackArchive* pack)
{
    Pool pool = GetProfileSettings().vramOnly ? Pool::Default : Pool::Managed;
    if (g_pTextureCache != nullptr) {
        g_pTextureCache->Load(pack, "xgtdig01.bmp", &noise, Format::A4R4G4B4, pool);
        g_pTextureCache->Load(pack, "sfmap.tga", &atlas, Format::A4R4G4B4, pool);
        g_pTextureCache->Load(pack, "Release.tga", &release, Format::A4R4G4B4, pool);
    }
    // The scratch texture is made only once and is nulled again if creation fails, so Release
    // never releases a failed pointer.
    if (g_pD3DDevice != nullptr && scratch == nullptr &&
        plat::gfx::Failed(g_pD3DDevice->CreateTexture(512, 512, 1, 0, Format::R5G6B5, Pool::Managed, &scratch)))
        scratch = nullptr;
    return 1;
}

void CSystemTextures::Release()
{
    if (g_pTextureCache != nullptr) {
        g_pTextureCache->Release(noise);
        g_pTextureCache->Release(atlas);
        g_pTextureCache->Release(release);
    }
    noise = atlas = release = nullptr;
    if (scratch != nullptr)
        scratch->Release();
    scratch = nullptr;
}

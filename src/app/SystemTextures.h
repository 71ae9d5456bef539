#pragma once
// The three shared interface textures ("xgtdig01.bmp", "sfmap.tga", "Release.tga") from the pack,
// and a 512x512 texture the interface and editor fill.
#include <cstdint>

class CPackArchive;
class CTexture;
namespace plat::gfx {
class Texture;
}

class CSystemTextures {
public:
    CSystemTextures() = default;
    virtual ~CSystemTextures() = default;
    CSystemTextures(const CSystemTextures&) = delete;
    CSystemTextures& operator=(const CSystemTextures&) = delete;

    // Loads the textures from `pack` (null: none can be found). Always 1: a texture that cannot be
    // made stays the cache's null texture or null.
    int32_t Load(CPackArchive* pack);
    void Release();

    CTexture* noise = nullptr;    // "xgtdig01.bmp"
    CTexture* atlas = nullptr;    // "sfmap.tga"
    CTexture* release = nullptr;  // "Release.tga"
    plat::gfx::Texture* scratch = nullptr; // 512x512 R5G6B5, managed
};

CSystemTextures& GetSystemTextures();

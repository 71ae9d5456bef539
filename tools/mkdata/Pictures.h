#pragma once
// The pictures of the data set, drawn by code: the tileable noise, the interface atlas from its
// manifest and the release badge, written as 32-bit TGA or 24-bit BMP. Pixels are 0xAARRGGBB,
// rows top first.
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Grey static that wraps at both edges, the same for the same seed.
Picture MakeNoisePicture(uint32_t width, uint32_t height, uint32_t seed);
// The atlas from its manifest text (see data-src/pack/atlas/); false with the reason in `error`.
bool MakeAtlasPicture(uint32_t width, uint32_t height, const std::string& manifest, Picture& out, std::string& error);
Picture MakeReleasePicture(uint32_t width, uint32_t height);
// One of the five start-up logos (design 0-4): the product's name and simple marks on a
// transparent ground.
Picture MakeLogoPicture(uint32_t width, uint32_t height, uint32_t design);

// Uncompressed 32-bit TGA, top-left origin.
std::vector<uint8_t> EncodeTga(const Picture& picture);
// Uncompressed 24-bit BMP (alpha dropped), bottom-up rows as the format has them.
std::vector<uint8_t> EncodeBmp(const Picture& picture);

// Builds the picture a pack manifest line names: GENERATOR ARGS...; the file kind follows the
// entry's name (.tga or .bmp). `dir` is the folder of the manifest.
bool BuildPicture(const std::string& name, const std::vector<std::string>& args, const std::string& dir,
                  std::vector<uint8_t>& out, std::string& error);

#pragma once
// The pictures of the data set, drawn by code: the tileable noise, the interface atlas from its
// manifest and the release badge, written as 32-bit TGA or 24-bit BMP. Pixels are 0xAARRGGBB,
// rows top first.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Grey static that wraps at both edges, the same for the same seed.
Picture MakeNoisePicture(uint32_t width, uint32_t height, uint32_t seed);
// One rectangle of the atlas manifest: NAME X Y W H STYLE ARGUMENTS [shares=NAME...] | WHAT IT SHOWS.
// Styles: solid C; gradient, round-left, round-right and balloon C0 C1; pixels FILE (character art
// beside the manifest). A rectangle may overlap only those it declares with shares=.
struct AtlasRect {
    std::string name;
    uint32_t x = 0, y = 0, w = 0, h = 0;
    std::string style;
    std::vector<std::string> args;
    std::vector<std::string> shares;
    int line = 0;
};
bool ParseAtlasManifest(const std::string& manifest, std::vector<AtlasRect>& out, std::string& error);

// Reads a file named by the manifest (relative to its folder); false when it cannot.
using AtlasFileReader = std::function<bool(const std::string& file, std::string& content)>;
// The atlas from its manifest text (see data-src/pack/atlas/); false with the reason in `error`.
bool MakeAtlasPicture(uint32_t width, uint32_t height, const std::string& manifest, Picture& out, std::string& error,
                      const AtlasFileReader& readFile = {});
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

#pragma once
// The font pages "FontTex00.tga" to "FontTex11.tga" and the emoji sheet "emoji.tga".
//
// A page is 512 x 512 texels: 32 x 32 cells of 16 x 16. Glyph number 0-255 on page 0 is the
// single-byte character of that value; a double-byte character with first byte L and second byte T
// is 256 + 189 k + (T - 0x40), k = L - 0x81 up to 0x9F and L - 0xE0 + 31 from 0xE0; its page is the
// number >> 10 and its cell the number & 0x3FF, at column cell & 31 and row cell >> 5.
// Single-byte glyphs use the left 8 columns of their cell; double-byte glyphs the top-left 15 x 15,
// so the last row and column stay empty and a texture rectangle slightly larger than the glyph never
// catches its neighbour. Texels are white with the glyph's coverage as alpha (the program modulates
// them with the vertex colour). Glyphs come from GNU Unifont's .hex files: the Japanese forms first,
// then the main file.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kFontPageCount = 12;
constexpr int kFontPageSize = 512;
constexpr int kFontCellSize = 16;

// One Unifont glyph: 16 rows of up to 16 columns (bit 15 is the leftmost), 8 or 16 wide.
struct UnifontGlyph {
    int width = 0;
    uint16_t rows[16] {};
};

class UnifontSet {
public:
    // Adds the glyphs of a .hex file ("CODE:HEX" lines) that are not there yet. False with a reason
    // when the file cannot be read or a line is malformed.
    bool AddHexFile(const std::string& path, std::string& error);
    const UnifontGlyph* Find(uint32_t codePoint) const;
    size_t Size() const { return m_glyphs.size(); }

private:
    std::map<uint32_t, UnifontGlyph> m_glyphs;
};

// The Unifont files the pages are drawn from, under `dir` (the Debian package puts them in
// /usr/share/unifont; VELDRAN_UNIFONT_DIR overrides). False with a message naming the package when
// they are missing.
bool LoadUnifont(const std::string& dir, UnifontSet& font, std::string& error);
std::string DefaultUnifontDir();

// The code page 932 bytes of glyph number g (one or two bytes), or an empty string when no code has
// that number (glyphs 0-255 are the single bytes; a second byte 0x7F has no character).
std::string GlyphCode(int glyph);

// Coverage of a page, 512 x 512 values 0 or 255, row-major from the top.
std::vector<uint8_t> MakeFontPageCoverage(int page, const UnifontSet& font, int* drawn = nullptr);

// A 32-bit TGA (run-length encoded, top-left origin) of width x height BGRA texels.
std::vector<uint8_t> EncodeTga32(int width, int height, const std::vector<uint32_t>& argb);
// A font page as its TGA file: white texels with the coverage as alpha.
std::vector<uint8_t> MakeFontPageTga(int page, const UnifontSet& font);

// The emoji sheet: 13 pictures a row, each 14 x 16 texels at (20 (i % 13), 20 (i / 13)), on a
// 256 x 256 sheet. `source` holds the 47 pictures as text (see data-src/font/emoji.txt).
constexpr int kEmojiCount = 47;
constexpr int kEmojiSheetSize = 256;
constexpr int kEmojiWidth = 14;
constexpr int kEmojiHeight = 16;
constexpr int kEmojiPitch = 20;
bool MakeEmojiSheet(const std::string& source, const std::string& sourceName, std::vector<uint32_t>& argb,
    std::string& error);

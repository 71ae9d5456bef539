// Textures from TGA and BMP pictures in memory: decoding, conversion and power-of-two padding.
#include "GfxTestUtil.h"

#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/TextureLoader.h"

using namespace gfxtest;

namespace {

// Builds the 18-byte TGA header with every field zero except the image type, the width and height
// (each split low byte first), the bits per pixel and the descriptor byte.
std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor)
{
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), bits, descriptor};
}

// Takes ints rather than uint8_t so that brace lists of literals such as 0xFF need no casts at the
// call site; each value is narrowed to its low byte here.
void Append(std::vector<uint8_t>& v, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        v.push_back(static_cast<uint8_t>(b));
}

// 3 x 2, top-left origin, 8 alpha bits.
std::vector<uint8_t> Tga32()
{
    auto f = TgaHeader(2, 3, 2, 32, 0x28);
    Append(f, {0x00, 0x88, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x88, 0x00, 0xFF, 0x00, 0xFF});
    Append(f, {0x00, 0x00, 0x00, 0x00, 0x88, 0x88, 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return f;
}

// 3 x 2, run-length, bottom-left origin: the bottom row is one repeated grey, the top row raw.
std::vector<uint8_t> Tga24Rle()
{
    auto f = TgaHeader(10, 3, 2, 24, 0x00);
    Append(f, {0x82, 0x88, 0x88, 0x88});
    Append(f, {0x02, 0x00, 0x88, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00});
    return f;
}

// 3 x 1, 5-5-5 with the alpha bit.
std::vector<uint8_t> Tga16()
{
    auto f = TgaHeader(2, 3, 1, 16, 0x21);
    Append(f, {0x20, 0xFE, 0x1F, 0x00, 0x31, 0xC6});
    return f;
}

// The picture of Tga24Rle as a bottom-up 24-bit BMP (rows padded to 4 bytes).
std::vector<uint8_t> Bmp24()
{
    // The 54-byte header followed by two rows; each row is 3 pixels of 3 bytes, which is 9 bytes,
    // so three zero bytes pad it to 12.
    std::vector<uint8_t> f = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                              1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Stored bottom-up, so this first row is the picture's bottom row, the repeated grey.
    Append(f, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0, 0, 0});
    Append(f, {0x00, 0x88, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0, 0, 0});
    return f;
}

struct Loaded {
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> texels;
};

// Loads with the size taken from the file and reads back level 0. It copies exactly 2 bytes per
// texel, so it fits only the 16-bit formats the tests pass in.
Loaded Load(TestDevice& t, const std::vector<uint8_t>& file, Format format)
{
    Texture* tex = nullptr;
    Loaded out;
    EXPECT_EQ(CreateTextureFromFileInMemoryEx(t.device, file.data(), file.size(), kSizeFromFile, kSizeFromFile, 1, 0,
                                              format, Pool::Managed, 1, kSizeFromFile, 0, nullptr, &tex),
              Result::Ok);
    // The failure is already reported by the EXPECT above; returning an empty result makes the
    // callers' size checks fail instead of dereferencing null.
    if (!tex)
        return out;
    out.width = tex->Width();
    out.height = tex->Height();
    LockedRect lr;
    tex->LockRect(0, &lr, nullptr, kLockReadOnly);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            uint16_t v;
            // Rows are stepped by the lock's pitch, which may be wider than width * 2, so the
            // texels are not read as one flat block.
            std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 2, 2);
            out.texels.push_back(v);
        }
    tex->UnlockRect(0);
    tex->Release();
    return out;
}

} // namespace

TEST(TextureLoad, PicturesDecodeToTheExpectedTexelsPaddedToAPowerOfTwo)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Format format;
        uint32_t width, height;
        std::vector<uint16_t> texels;
    };
    // Every width is the picture's 3 rounded up to 4. Index 3 of each row (and index 7 in two-row
    // cases) is the zero padding column.
    const Case cases[] = {
        {"tga32 a4", Tga32(), Format::A4R4G4B4, 4, 2, {0xFF80, 0x800F, 0xF0F0, 0, 0x0000, 0xF888, 0xFFFF, 0}},
        {"tga32 565", Tga32(), Format::R5G6B5, 4, 2, {0xFC40, 0x001F, 0x07E0, 0, 0x0000, 0x8C51, 0xFFFF, 0}},
        {"tga24 rle a4", Tga24Rle(), Format::A4R4G4B4, 4, 2, {0xFF80, 0xF00F, 0xF0F0, 0, 0xF888, 0xF888, 0xF888, 0}},
        {"tga24 rle 565", Tga24Rle(), Format::R5G6B5, 4, 2, {0xFC40, 0x001F, 0x07E0, 0, 0x8C51, 0x8C51, 0x8C51, 0}},
        {"tga16 a4", Tga16(), Format::A4R4G4B4, 4, 1, {0xFF80, 0x000F, 0xF888, 0}},
        {"tga16 565", Tga16(), Format::R5G6B5, 4, 1, {0xFC60, 0x001F, 0x8C71, 0}},
        {"bmp a4", Bmp24(), Format::A4R4G4B4, 4, 2, {0xFF80, 0xF00F, 0xF0F0, 0, 0xF888, 0xF888, 0xF888, 0}},
        {"bmp 565", Bmp24(), Format::R5G6B5, 4, 2, {0xFC40, 0x001F, 0x07E0, 0, 0x8C51, 0x8C51, 0x8C51, 0}},
    };
    TestDevice t;
    for (const Case& c : cases) {
        // One device serves all eight cases; each Load releases its texture before the next
        // begins.
        Loaded l = Load(t, c.file, c.format);
        EXPECT_EQ(l.width, c.width) << c.name;
        EXPECT_EQ(l.height, c.height) << c.name;
        EXPECT_EQ(l.texels, c.texels) << c.name;
    }
}

TEST(TextureLoad, UnknownFormatKeepsTheFilesOwn)
{
    TestDevice t;
    struct Case {
        std::vector<uint8_t> file;
        Format natural;
    } cases[] = {{Tga32(), Format::A8R8G8B8}, {Tga24Rle(), Format::X8R8G8B8}, {Tga16(), Format::A1R5G5B5},
                 {Bmp24(), Format::X8R8G8B8}};
    for (const Case& c : cases) {
        Texture* tex = nullptr;
        ImageInfo info;
        // ASSERT rather than EXPECT, because tex is dereferenced just below.
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(t.device, c.file.data(), c.file.size(), kSizeFromFile, kSizeFromFile, 1,
                                                  0, Format::Unknown, Pool::Managed, 1, 0, 0, &info, &tex),
                  Result::Ok);
        EXPECT_EQ(tex->GetFormat(), c.natural);
        EXPECT_EQ(info.format, c.natural);
        // The info reports the picture's own width of 3, not a padded one.
        EXPECT_EQ(info.width, 3u);
        tex->Release();
    }
}

TEST(TextureLoad, ASevenByFivePictureGetsAnEightByEightTexture)
{
    // Descriptor 0x20 alone gives a top-left origin with no alpha bits, and 7 * 5 = 35 white
    // pixels of 3 bytes each follow.
    auto f = TgaHeader(2, 7, 5, 24, 0x20);
    for (int i = 0; i < 35; ++i)
        Append(f, {0xFF, 0xFF, 0xFF});
    TestDevice t;
    Loaded l = Load(t, f, Format::A4R4G4B4);
    ASSERT_EQ(l.width, 8u);
    ASSERT_EQ(l.height, 8u);
    // With an 8-texel pitch, index 6 is row 0, column 6 (the last picture column), and 4 * 8 + 6 =
    // 38 is the last picture texel. Index 40 is column 0 of row 5, the first padding row.
    EXPECT_EQ(l.texels[6], 0xFFFF);
    EXPECT_EQ(l.texels[7], 0);          // padding column
    EXPECT_EQ(l.texels[4 * 8 + 6], 0xFFFF);
    EXPECT_EQ(l.texels[5 * 8 + 0], 0);  // padding rows
}

TEST(TextureLoad, BrokenPicturesAreRefused)
{
    TestDevice t;
    auto truncated = Tga32();
    // Dropping one byte leaves the last pixel incomplete; dropping two from the run-length file
    // cuts into its final raw packet.
    truncated.resize(truncated.size() - 1);
    auto rle = Tga24Rle();
    rle.resize(rle.size() - 2);
    auto noSize = TgaHeader(2, 0, 5, 24, 0);
    auto badBits = TgaHeader(2, 1, 1, 17, 0);
    Append(badBits, {1, 2, 3});
    auto bmp = Bmp24();
    // 40 bytes ends inside the 54-byte header.
    bmp.resize(40);
    // The header of an 8192 x 8192 picture in front of the 3 x 2 picture's few rows.
    auto shortBmp = Bmp24();
    // Bytes 18-19 and 22-23 are the little-endian width and height, so each becomes 0x2000.
    shortBmp[19] = shortBmp[23] = 0x20;
    shortBmp[18] = shortBmp[22] = 0;
    for (const auto& file : {truncated, rle, noSize, badBits, bmp, shortBmp}) {
        // A non-null start value, so the check below proves that a failed load writes nullptr
        // itself.
        Texture* tex = reinterpret_cast<Texture*>(1);
        EXPECT_NE(CreateTextureFromFileInMemoryEx(t.device, file.data(), file.size(), kSizeFromFile, kSizeFromFile, 1, 0,
                                                  Format::A4R4G4B4, Pool::Managed, 1, 0, 0, nullptr, &tex),
                  Result::Ok);
        EXPECT_EQ(tex, nullptr);
    }
}

TEST(TextureLoad, ColourKeyTurnsMatchingTexelsTransparent)
{
    TestDevice t;
    auto file = Tga24Rle();
    Texture* tex = nullptr;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(t.device, file.data(), file.size(), kSizeFromFile, kSizeFromFile, 1, 0,
                                              Format::A8R8G8B8, Pool::Managed, 1, 0, 0xFF888888u, nullptr, &tex),
              Result::Ok);
    // The grey bottom row of a bottom-left-origin file lands in texture row 1. It matches the
    // 0xFF888888 key, so texel (0, 1) becomes 0 with its alpha cleared, while (0, 0) stays opaque.
    EXPECT_EQ(tex->Level(0)->ReadArgb(0, 1), 0u);
    EXPECT_EQ(tex->Level(0)->ReadArgb(0, 0), 0xFFFF8800u);
    tex->Release();
}

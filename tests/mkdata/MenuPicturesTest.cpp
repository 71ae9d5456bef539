// The main menu's pictures: the sheet's places the program reads by texture coordinate, the words
// drawn into them (with a two-glyph font as fixture), the refusals, and the animation frames.
#include "MenuPictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// 'A' half width and U+3042 full width, both solid.
UnifontSet TinyFont()
{
    TempDir dir;
    std::ofstream(dir.File("tiny.hex")) << "0041:" << std::string(32, 'F') << "\n3042:" << std::string(64, 'F') << "\n";
    UnifontSet font;
    std::string error;
    EXPECT_TRUE(font.AddHexFile(dir.File("tiny.hex"), error)) << error;
    return font;
}

MenuWords Words(const std::string& label0)
{
    MenuWords w;
    w.title = "AAA";
    for (std::string& l : w.labels)
        l = "A|A";
    w.labels[0] = label0;
    for (std::string& b : w.banners)
        b = "\xE3\x81\x82"; // U+3042
    return w;
}

bool AnyWhite(const Picture& p, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) == 0xFFFFFFFFu)
                return true;
    return false;
}

TEST(MenuPictures, TheSheetHasEveryPlaceTheProgramReads)
{
    const UnifontSet font = TinyFont();
    Picture p;
    std::string error;
    ASSERT_TRUE(MakeMenuBackPicture(Words("AAAAAAAA"), font, p, error)) << error;
    ASSERT_EQ(p.width, 512u);
    ASSERT_EQ(p.height, 512u);
    // The untextured sprites sample u 0.019496977, v 0.83057123 (texel 9.98, 425.25) with a
    // bilinear filter: its neighbourhood is opaque white.
    for (uint32_t y = 423; y < 428; ++y)
        for (uint32_t x = 8; x < 12; ++x)
            EXPECT_EQ(p.At(x, y), 0xFFFFFFFFu) << x << "," << y;
    // The picture is opaque, and the row under it repeats its last row for the filter.
    for (uint32_t y = 0; y < 384; y += 17)
        for (uint32_t x = 0; x < 512; x += 31)
            EXPECT_EQ(p.At(x, y) >> 24, 0xFFu) << x << "," << y;
    for (uint32_t x = 0; x < 512; ++x)
        ASSERT_EQ(p.At(x, 384), p.At(x, 383)) << x;
    // Words: the title, each banner, a label's two looks (a label of 64 pixels fits exactly).
    EXPECT_TRUE(AnyWhite(p, 0, 385, 104, 410));
    const int banners[4][4] = { { 128, 392, 381, 416 }, { 32, 425, 252, 449 }, { 256, 425, 404, 449 }, { 384, 392, 464, 416 } };
    for (const auto& b : banners)
        EXPECT_TRUE(AnyWhite(p, b[0], b[1], b[2], b[3])) << b[0];
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(AnyWhite(p, 256 + 64 * k, 449, 320 + 64 * k, 480)) << k;
        EXPECT_TRUE(AnyWhite(p, 256 + 64 * k, 480, 320 + 64 * k, 512)) << k;
        // The icon's plate is opaque at its centre.
        EXPECT_EQ(p.At(static_cast<uint32_t>(64 * k + 32), 470) >> 24, 0xFFu) << k;
    }
}

TEST(MenuPictures, WordsThatCannotBeDrawnFailTheBuild)
{
    const UnifontSet font = TinyFont();
    Picture p;
    for (const char* label : { "B", "AAAAAAAAA", "A|A|A", "\xE3\x81" }) {
        SCOPED_TRACE(label);
        std::string error;
        EXPECT_FALSE(MakeMenuBackPicture(Words(label), font, p, error));
        EXPECT_FALSE(error.empty());
    }
    MenuWords words;
    std::string error;
    EXPECT_TRUE(ParseMenuWords("# words\ntitle X\nbanner3 Y\n", words, error)) << error;
    EXPECT_EQ(words.title, "X");
    EXPECT_EQ(words.banners[3], "Y");
    EXPECT_FALSE(ParseMenuWords("label4 X\n", words, error));
    EXPECT_FALSE(ParseMenuWords("title\n", words, error));
}

TEST(MenuPictures, AnimationFramesLoadWithoutLossAsA4R4G4B4AndMove)
{
    Picture previous = MakeMenuAnimPicture(kMenuAnimFrames - 1);
    for (uint32_t f = 0; f < kMenuAnimFrames; ++f) {
        const Picture p = MakeMenuAnimPicture(f);
        ASSERT_EQ(p.width, kMenuAnimSide);
        ASSERT_EQ(p.height, kMenuAnimSide);
        for (uint32_t px : p.pixels)
            for (int shift = 0; shift < 32; shift += 8)
                ASSERT_EQ(((px >> shift) & 0xFF) % 0x11, 0u) << f;
        EXPECT_NE(p.pixels, previous.pixels) << f;
        previous = p;
    }
    std::vector<uint8_t> out;
    std::string error;
    UnifontSet font;
    bool loaded = false;
    EXPECT_FALSE(BuildMenuPicture("menuanim", { "24" }, ".", font, loaded, out, error));
    EXPECT_FALSE(BuildMenuPicture("menuback", { "missing.txt" }, ".", font, loaded, out, error));
    EXPECT_TRUE(BuildMenuPicture("menuanim", { "3" }, ".", font, loaded, out, error)) << error;
    EXPECT_FALSE(out.empty());
}

} // namespace

// The system textures of the data set: drawn by the data tool, decoded by the texture loader.
#include "Pictures.h"

#include "data/PackArchive.h"

#include "platform/gfx/ImageDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "support/BuildPaths.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BuiltPictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pack.Open(std::string(BinaryDir()) + "/data/pack.bin"), CPackArchive::kOpenOk); }
    // The entry decoded as the program's loader decodes it.
    plat::gfx::DecodedImage Decode(const char* name)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(pack.ReadEntry(name, bytes), 1) << name;
        plat::gfx::DecodedImage image;
        EXPECT_TRUE(plat::gfx::DecodeImage(bytes.data(), bytes.size(), image)) << name;
        return image;
    }
    CPackArchive pack;
};

uint32_t Pixel(const plat::gfx::DecodedImage& image, uint32_t x, uint32_t y)
{
    return image.argb[static_cast<size_t>(y) * image.width + x];
}

TEST_F(BuiltPictures, AtlasHasTheWhiteBlockAndTheBootBar)
{
    auto atlas = Decode("sfmap.tga");
    ASSERT_EQ(atlas.width, 512u);
    ASSERT_EQ(atlas.height, 512u);
    // At least 4x4 opaque white texels around (246, 227), so filtering there stays white.
    for (uint32_t y = 225; y <= 229; ++y)
        for (uint32_t x = 244; x <= 248; ++x)
            EXPECT_EQ(Pixel(atlas, x, y), 0xFFFFFFFFu) << x << "," << y;
    // The three bar pieces fill x 42-84, y 448-496: opaque along their middle row, the middle
    // piece opaque everywhere, the caps' outer corners see-through.
    for (uint32_t x = 42; x < 84; ++x)
        EXPECT_GT(Pixel(atlas, x, 472) >> 24, 0x80u) << x;
    for (uint32_t y = 448; y < 496; ++y)
        for (uint32_t x = 56; x < 70; ++x)
            ASSERT_EQ(Pixel(atlas, x, y) >> 24, 0xFFu);
    EXPECT_LT(Pixel(atlas, 42, 448) >> 24, 0x40u);
    EXPECT_LT(Pixel(atlas, 83, 495) >> 24, 0x40u);
    // Outside the manifest's rectangles the sheet is transparent.
    EXPECT_EQ(Pixel(atlas, 320, 400), 0u);
    EXPECT_EQ(Pixel(atlas, 260, 300), 0u);
}

TEST_F(BuiltPictures, NoiseAndBadgeArePowerOfTwoPictures)
{
    for (const char* name : { "xgtdig01.bmp", "Release.tga", "sfmap.tga" }) {
        auto image = Decode(name);
        EXPECT_EQ(image.width & (image.width - 1), 0u) << name;
        EXPECT_EQ(image.height & (image.height - 1), 0u) << name;
    }
    auto noise = Decode("xgtdig01.bmp");
    // Static: many different grey levels, opaque.
    std::vector<bool> seen(256);
    for (uint32_t p : noise.argb) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
        seen[p & 0xFF] = true;
    }
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 100);
}

TEST(Pictures, AtlasManifestDescribesEveryRectangle)
{
    const std::string atlasDir = std::string(SourceDir()) + "/data-src/pack/atlas";
    std::string manifest = ReadText(atlasDir + "/sfmap.txt");
    Picture p;
    std::string error;
    // Character art lies beside the manifest.
    auto beside = [&](const std::string& file, std::string& content) {
        content = ReadText(atlasDir + "/" + file);
        return !content.empty();
    };
    ASSERT_TRUE(MakeAtlasPicture(512, 512, manifest, p, error, beside)) << error;
    // Errors name their line: a rectangle without its description, one off the sheet, a bad style.
    const char* bad[] = {
        "a 0 0 4 4 solid FFFFFFFF\n",
        "a 510 0 4 4 solid FFFFFFFF | off the sheet\n",
        "a 0 0 4 4 sparkle FFFFFFFF FFFFFFFF | unknown\n",
        "a 0 0 4 4 gradient FFFFFFFF | one colour short\n",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(MakeAtlasPicture(512, 512, text, p, error)) << text;
        EXPECT_EQ(error.rfind("line 1:", 0), 0u) << error;
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(BuildPicture("x.tga", { "noise", "100", "128", "1" }, ".", out, error));
    EXPECT_FALSE(BuildPicture("x.png", { "noise", "128", "128", "1" }, ".", out, error));
    EXPECT_TRUE(BuildPicture("x.bmp", { "noise", "128", "128", "1" }, ".", out, error)) << error;
}

TEST(Pictures, NoiseWrapsAndRepeatsForItsSeed)
{
    Picture a = MakeNoisePicture(64, 64, 7), b = MakeNoisePicture(64, 64, 7), c = MakeNoisePicture(64, 64, 8);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, c.pixels);
}

} // namespace

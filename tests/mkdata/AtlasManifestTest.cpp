// The interface atlas's manifest: every rectangle on the sheet, no two overlapping unless one
// declares the other shared, the white texel block pure white, and the tooltip balloon as the
// interface samples it. Later parts of the interface add their rectangles to the same manifest.
#include "Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include "support/BuildPaths.h"

namespace {

const std::string kAtlasDir = std::string(SourceDir()) + "/data-src/pack/atlas";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ReadBeside(const std::string& file, std::string& content)
{
    std::ifstream in(kAtlasDir + "/" + file, std::ios::binary);
    if (!in)
        return false;
    content = ReadText(kAtlasDir + "/" + file);
    return true;
}

bool Overlap(const AtlasRect& a, const AtlasRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Declared(const AtlasRect& a, const AtlasRect& b)
{
    for (const std::string& s : a.shares)
        if (s == b.name)
            return true;
    return false;
}

class AtlasManifest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manifest = ReadText(kAtlasDir + "/sfmap.txt");
        std::string error;
        ASSERT_TRUE(ParseAtlasManifest(manifest, rects, error)) << error;
        ASSERT_TRUE(MakeAtlasPicture(512, 512, manifest, sheet, error, ReadBeside)) << error;
    }
    const AtlasRect* Find(const std::string& name) const
    {
        for (const AtlasRect& r : rects)
            if (r.name == name)
                return &r;
        return nullptr;
    }

    std::string manifest;
    std::vector<AtlasRect> rects;
    Picture sheet;
};

TEST_F(AtlasManifest, RectanglesLieOnTheSheetAndOverlapOnlyWhenShared)
{
    ASSERT_FALSE(rects.empty());
    for (size_t i = 0; i < rects.size(); ++i) {
        const AtlasRect& a = rects[i];
        EXPECT_LE(a.x + a.w, 512u) << a.name;
        EXPECT_LE(a.y + a.h, 512u) << a.name;
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const AtlasRect& b = rects[j];
            EXPECT_NE(a.name, b.name);
            if (Overlap(a, b)) {
                EXPECT_TRUE(Declared(a, b) || Declared(b, a)) << a.name << " overlaps " << b.name;
            }
        }
    }
}

TEST_F(AtlasManifest, TheWhiteTexelBlockIsPureWhiteAndFree)
{
    const AtlasRect* white = Find("white");
    ASSERT_NE(white, nullptr);
    // The interface's untextured shapes sample (246, 227) with a linear filter: a neighbourhood of
    // it must be white, and no other rectangle may touch the block.
    EXPECT_LE(white->x + 2, 246u);
    EXPECT_LE(white->y + 2, 227u);
    EXPECT_GE(white->x + white->w, 246u + 3);
    EXPECT_GE(white->y + white->h, 227u + 3);
    for (uint32_t y = white->y; y < white->y + white->h; ++y)
        for (uint32_t x = white->x; x < white->x + white->w; ++x)
            ASSERT_EQ(sheet.At(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (const AtlasRect& r : rects)
        if (&r != white) {
            EXPECT_FALSE(Overlap(r, *white)) << r.name;
        }
}

TEST_F(AtlasManifest, TheTooltipBalloonStretchesItsMiddleColumn)
{
    // Left cap u 416-438, middle column 438 stretched, right cap 438-460, v 256-288.
    const AtlasRect* balloon = Find("balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->x, 416u);
    EXPECT_EQ(balloon->y, 256u);
    EXPECT_EQ(balloon->x + balloon->w, 460u);
    EXPECT_EQ(balloon->y + balloon->h, 288u);
    for (uint32_t y = 256; y < 288; ++y)
        EXPECT_EQ(sheet.At(437, y), sheet.At(438, y)) << "row " << y - 256;
    // An opaque, light body behind the text rows; colours in steps the 4-bit sheet keeps.
    for (uint32_t y = 256 + 3; y <= 256 + 23; ++y) {
        const uint32_t p = sheet.At(438, y);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_GE(p & 0xFF, 0xCCu);
        EXPECT_EQ((p & 0xFF) % 0x11, 0u);
    }
    // The tail hangs below the left cap only.
    bool tail = false;
    for (uint32_t y = 256 + 26; y < 288; ++y)
        for (uint32_t x = 416; x < 438; ++x)
            tail = tail || (sheet.At(x, y) >> 24) != 0;
    EXPECT_TRUE(tail);
    for (uint32_t y = 256 + 26; y < 288; ++y)
        for (uint32_t x = 438; x < 460; ++x)
            EXPECT_EQ(sheet.At(x, y) >> 24, 0u);
}

// Every character-art picture shows something, and no two of one size are the same picture: an
// icon copied over another's place or file would leave two objects looking alike.
TEST_F(AtlasManifest, ThePicturesDrawnFromArtAreVisibleAndDistinct)
{
    auto pixels = [this](const AtlasRect& r) {
        std::vector<uint32_t> out;
        for (uint32_t y = r.y; y < r.y + r.h; ++y)
            for (uint32_t x = r.x; x < r.x + r.w; ++x)
                out.push_back(sheet.At(x, y));
        return out;
    };
    std::vector<const AtlasRect*> art;
    for (const AtlasRect& r : rects)
        if (r.style == "pixels")
            art.push_back(&r);
    ASSERT_FALSE(art.empty());
    for (size_t i = 0; i < art.size(); ++i) {
        const std::vector<uint32_t> a = pixels(*art[i]);
        size_t opaque = 0;
        for (uint32_t p : a)
            opaque += (p >> 24) == 0xFF ? 1 : 0;
        EXPECT_GE(opaque * 4, a.size()) << art[i]->name << " is mostly empty";
        for (size_t j = i + 1; j < art.size(); ++j)
            if (art[j]->w == art[i]->w && art[j]->h == art[i]->h) {
                EXPECT_NE(a, pixels(*art[j])) << art[i]->name << " and " << art[j]->name;
            }
    }
}

// The floor map's event badge and kind-8 start label carry a word each: inside their frame, five
// separate glyphs standing out from the fill. The kind-8 label's fill must not pass for the green
// of the other kinds' start label.
TEST_F(AtlasManifest, TheFloorMapLabelsCarryTheirWordsAndTheKind8StartStandsApart)
{
    auto luminance = [](uint32_t p) { return (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100; };
    auto fillOf = [this](const AtlasRect& r) {
        std::map<uint32_t, size_t> counts;
        for (uint32_t y = r.y + 1; y + 1 < r.y + r.h; ++y)
            for (uint32_t x = r.x + 1; x + 1 < r.x + r.w; ++x)
                ++counts[sheet.At(x, y)];
        uint32_t fill = 0;
        size_t most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) {
                fill = colour;
                most = n;
            }
        return fill;
    };
    for (const char* name : { "event_badge", "kind8_start_label" }) {
        SCOPED_TRACE(name);
        const AtlasRect* r = Find(name);
        ASSERT_NE(r, nullptr);
        const uint32_t fill = fillOf(*r);
        EXPECT_EQ(fill >> 24, 0xFFu);
        // Glyph pixels: inside the frame, far from the fill's brightness; counted as 4-connected runs.
        const uint32_t w = r->w - 2, h = r->h - 2;
        std::vector<int> glyph(static_cast<size_t>(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const int diff = luminance(sheet.At(r->x + 1 + x, r->y + 1 + y)) - luminance(fill);
                glyph[y * w + x] = std::abs(diff) > 0x40 ? 1 : 0;
            }
        int glyphs = 0;
        for (size_t start = 0; start < glyph.size(); ++start) {
            if (glyph[start] != 1)
                continue;
            ++glyphs;
            std::vector<size_t> todo { start };
            glyph[start] = 2;
            while (!todo.empty()) {
                const size_t i = todo.back();
                todo.pop_back();
                const uint32_t x = static_cast<uint32_t>(i % w), y = static_cast<uint32_t>(i / w);
                const size_t next[4] = { x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i };
                for (size_t n : next)
                    if (glyph[n] == 1) {
                        glyph[n] = 2;
                        todo.push_back(n);
                    }
            }
        }
        EXPECT_EQ(glyphs, 5);
    }
    const AtlasRect* kind8 = Find("kind8_start_label");
    const AtlasRect* start = Find("dungeon_mark_m3");
    ASSERT_NE(kind8, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->x, 480u);
    ASSERT_EQ(start->y, 286u);
    const uint32_t fill = fillOf(*kind8);
    int nearest = 3 * 255;
    for (uint32_t y = start->y; y < start->y + start->h; ++y)
        for (uint32_t x = start->x; x < start->x + start->w; ++x) {
            const uint32_t p = sheet.At(x, y);
            if ((p >> 24) == 0)
                continue;
            int distance = 0;
            for (int shift : { 16, 8, 0 })
                distance += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((fill >> shift) & 0xFF));
            nearest = std::min(nearest, distance);
        }
    EXPECT_GT(nearest, 0x60) << "the kind-8 start label's fill is close to the start label's green";
}

TEST(AtlasManifestParser, RefusesWhatItCannotDraw)
{
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        { "a 0 0 4 4 solid FFFFFFFF\n", "'|'" },
        { "a 0 0 4 4 sparkle FFFFFFFF | x\n", "unknown style" },
        { "a 0 0 4 4 balloon FFFFFFFF | x\n", "two colours" },
        { "a 510 0 4 4 solid FFFFFFFF | x\n", "outside" },
        { "a 0 0 4 2 pixels art.txt | x\n", "art.txt" },
    };
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(MakeAtlasPicture(512, 512, c.line, p, error)) << c.line;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Character art: the palette first, then rows of exactly the rectangle's width.
    auto art = [](const std::string& text) {
        return [text](const std::string&, std::string& out) {
            out = text;
            return true;
        };
    };
    Picture p;
    std::string error;
    ASSERT_TRUE(MakeAtlasPicture(512, 512, "a 3 4 3 2 pixels art | x\n", p, error, art(". 00000000\nK FF112233\nK.K\n.K.\n")))
        << error;
    EXPECT_EQ(p.At(3, 4), 0xFF112233u);
    EXPECT_EQ(p.At(4, 4), 0u);
    EXPECT_EQ(p.At(4, 5), 0xFF112233u);
    EXPECT_FALSE(MakeAtlasPicture(512, 512, "a 3 4 3 2 pixels art | x\n", p, error, art(". 00000000\nK.K\n.X.\n")));
    EXPECT_FALSE(MakeAtlasPicture(512, 512, "a 3 4 3 2 pixels art | x\n", p, error, art(". 00000000\nK FF000000\nK.KK\n")));
}

} // namespace

// The font pages of the data set: glyph numbering of the generator, the cell layout drawn from
// GNU Unifont, the pack entries, and the clear failure without the unifont package. Also the core's
// start-up steps 13 and 14 and its device-reset hooks on the null device.
#include "FontTestDevice.h"

#include "FontPages.h"
#include "PackManifest.h"
#include "app/ServerCore.h"
#include "data/PackArchive.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/TextureLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "support/BuildPaths.h"

using namespace plat::gfx;

namespace {

// Loads the unifont set on the first call only and keeps it in function statics for every later
// test in the process. A failed load is reported as a non-fatal expectation, yet loaded is still
// set, so later calls return the same set without trying again.
const UnifontSet& Unifont()
{
    static UnifontSet font;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        EXPECT_TRUE(LoadUnifont("/usr/share/unifont", font, error)) << error;
        loaded = true;
    }
    return font;
}

// Ink of one cell: columns and rows that hold any, as bit masks.
void CellInk(const std::vector<uint8_t>& cover, int cell, uint32_t& columns, uint32_t& rows)
{
    columns = rows = 0;
    // The coverage image is 512 bytes wide and holds 32 by 32 cells of 16 by 16 pixels. The low
    // five bits of the cell number pick the column and the rest pick the row. Cell 541, for
    // example, gives column 29 and row 16, so x0 = 464 and y0 = 256.
    const int x0 = (cell & 31) * 16, y0 = (cell >> 5) * 16;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            if (cover[static_cast<size_t>(y0 + r) * 512 + static_cast<size_t>(x0 + c)]) {
                // Bit c of columns and bit r of rows are set when any pixel in that column or row
                // has ink, so a zero mask means an empty cell.
                columns |= 1u << c;
                rows |= 1u << r;
            }
}

TEST(FontPages, GlyphNumbersNameTheirCodes)
{
    // Numbers below 256 are single bytes. From 256 on, each first byte in 0x81–0x9F and then
    // 0xE0–0xFC owns 189 numbers, one per second byte 0x40–0xFC. 541 is 256 + 189 + 96, which
    // gives first byte 0x82 and second byte 0x40 + 96 = 0xA0. 11595 is the last slot of the
    // sixtieth first byte, 0xFC.
    EXPECT_EQ(GlyphCode(65), "A");
    EXPECT_EQ(GlyphCode(541), "\x82\xA0");
    EXPECT_EQ(GlyphCode(1674), "\x88\x9F");
    EXPECT_EQ(GlyphCode(6114), "\x9F\xFC");
    EXPECT_EQ(GlyphCode(6115), "\xE0\x40");
    EXPECT_EQ(GlyphCode(11595), "\xFC\xFC");
    EXPECT_EQ(GlyphCode(256 + 0x3F), ""); // second byte 0x7F
    // 11596 is 256 + 60 × 189, one past the last double-byte slot, so it names no code.
    EXPECT_EQ(GlyphCode(11596), "");
    // Every code the font renderer maps comes back to the same glyph number.
    for (int g = 256; g < 11596; ++g) {
        const std::string code = GlyphCode(g);
        if (code.empty())
            continue;
        FontCell fc {};
        ASSERT_TRUE(
            CFontRenderer::DoubleByteCell(static_cast<uint8_t>(code[0]), static_cast<uint8_t>(code[1]), fc));
        // A page holds 1024 cells, so a glyph number splits into page and cell; 1674 is page 1,
        // cell 650.
        ASSERT_EQ(fc.page * 1024 + fc.cell, g);
    }
}

TEST(FontPages, GlyphsKeepToTheirPartOfTheCell)
{
    int drawnTotal = 0;
    for (int page = 0; page < kFontPageCount; ++page) {
        int drawn = 0;
        const std::vector<uint8_t> cover = MakeFontPageCoverage(page, Unifont(), &drawn);
        drawnTotal += drawn;
        for (int cell = 0; cell < 1024; ++cell) {
            uint32_t columns, rows;
            CellInk(cover, cell, columns, rows);
            // The last row and column of every cell stay empty.
            ASSERT_EQ(columns & 0x8000u, 0u) << page << "/" << cell;
            ASSERT_EQ(rows & 0x8000u, 0u) << page << "/" << cell;
            // Cells 0 to 255 of page 0 are the single-byte glyphs, and they must leave columns 8
            // to 15 blank, which is the 0xFF00 part of the mask.
            if (page == 0 && cell < 256) {
                ASSERT_EQ(columns & 0xFF00u, 0u) << "single byte " << cell;
            }
        }
        if (page == 0) {
            uint32_t columns, rows;
            for (int cell : { int('A'), int('g'), 0xB1 /* half-width katakana */, 541 /* hiragana */ }) {
                CellInk(cover, cell, columns, rows);
                EXPECT_NE(columns, 0u) << cell;
            }
            for (int cell : { int(' '), 0x00, 0x81, 0xA0 }) {
                CellInk(cover, cell, columns, rows);
                EXPECT_EQ(columns, 0u) << cell;
            }
        }
    }
    // JIS level 1 and 2 kanji, kana and symbols: several thousand characters.
    EXPECT_GT(drawnTotal, 7000);
}

TEST(FontPages, PackHoldsThePagesAndTheEmojiSheet)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(BinaryDir() + "/data/pack.bin"), CPackArchive::kOpenOk);
    FontTestDevice dev;
    for (const char* name : { "FontTex00.tga", "FontTex05.tga", "FontTex11.tga", "emoji.tga" }) {
        std::vector<uint8_t> data;
        ASSERT_EQ(pack.ReadEntry(name, data), 1) << name;
        Texture* t = nullptr;
        ImageInfo info;
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(dev.device, data.data(), data.size(), kSizeFromFile,
                      kSizeFromFile, 1, 0, Format::A4R4G4B4, Pool::Managed, 0, 0, 0, &info, &t),
            Result::Ok)
            << name;
        // The emoji sheet decodes as 256 by 256 texels and each font page as 512 by 512.
        const uint32_t side = std::string(name) == "emoji.tga" ? 256 : 512;
        EXPECT_EQ(info.width, side);
        EXPECT_EQ(info.height, side);
        // Texels are white; only their alpha carries the glyph.
        if (std::string(name) == "FontTex00.tga") {
            const uint32_t* texels = t->Texels();
            uint32_t inked = 0;
            for (uint32_t i = 0; i < 512 * 512; ++i) {
                // Only fully opaque texels count as ink here; partly transparent ones pass the
                // colour check but are not counted.
                ASSERT_EQ(texels[i] & 0xFFFFFF, 0xFFFFFFu);
                inked += (texels[i] >> 24) == 0xFF;
            }
            EXPECT_GT(inked, 1000u);
        }
        t->Release();
    }
}

TEST(FontPages, MissingUnifontStopsTheBuildWithAClearMessage)
{
    UnifontSet font;
    std::string error;
    EXPECT_FALSE(LoadUnifont("/nonexistent-unifont", font, error));
    EXPECT_NE(error.find("unifont"), std::string::npos);
    EXPECT_NE(error.find("install"), std::string::npos);

    // The pack build reads its unifont directory from this variable. It is unset before the error
    // is checked, so a failing expectation still leaves the environment unchanged for the tests
    // that follow.
    setenv("VELDRAN_UNIFONT_DIR", "/nonexistent-unifont", 1);
    std::vector<PackSource> entries;
    error.clear();
    EXPECT_FALSE(BuildPackSources(SourceDir() + "/data-src/pack", entries, error));
    unsetenv("VELDRAN_UNIFONT_DIR");
    EXPECT_NE(error.find("Debian package unifont"), std::string::npos) << error;
}

TEST(FontPages, EmojiSourceErrorsNameTheLine)
{
    std::vector<uint32_t> sheet;
    std::string error;
    // All three sources must be rejected. The first must name its failing line as e.txt:2, and the
    // last, which holds only a colour line, must report that emoji 0 is missing.
    EXPECT_FALSE(MakeEmojiSheet("colour . 00FFFFFF\nemoji 47 x\n", "e.txt", sheet, error));
    EXPECT_NE(error.find("e.txt:2"), std::string::npos) << error;
    EXPECT_FALSE(MakeEmojiSheet("emoji 0 x\n..\n", "e.txt", sheet, error));
    EXPECT_FALSE(MakeEmojiSheet("colour . 00FFFFFF\n", "e.txt", sheet, error));
    EXPECT_NE(error.find("emoji 0 is missing"), std::string::npos) << error;
}

TEST(CoreDrawing, StartUpMakesTheFontAndBatchesAndTheyFollowDeviceResets)
{
    FontTestDevice dev;
    {
        CServerCore core;
        // Start-up makes the font, the screen batcher, the quad batch and the shared index buffer,
        // registers them in the globals, and holds default-pool resources on the device.
        ASSERT_EQ(core.MakeFontAndBatches(), 1);
        EXPECT_EQ(g_pFontRenderer, core.GetFont());
        ASSERT_NE(g_pPrimitiveBatcher, nullptr);
        ASSERT_NE(g_pQuadBatch, nullptr);
        ASSERT_NE(g_pQuadIndexBuffer, nullptr);
        EXPECT_GT(dev.device->HeldDefaultPoolResources(), 0u);

        // Releasing must drop every default-pool resource before the device reset. Restoring
        // afterwards re-creates the index buffer and the vertex buffers of both rings.
        core.ReleaseDeviceResources();
        EXPECT_EQ(dev.device->HeldDefaultPoolResources(), 0u);
        PresentParams pp = dev.device->GetPresentParams();
        ASSERT_EQ(dev.device->Reset(pp), Result::Ok);
        EXPECT_EQ(core.RestoreDeviceResources(), 1);
        EXPECT_NE(g_pQuadIndexBuffer->GetBuffer(), nullptr);
        EXPECT_NE(g_pQuadBatch->Ring().GetBuffer(), nullptr);
        EXPECT_NE(g_pPrimitiveBatcher->Ring().GetBuffer(), nullptr);

        core.ShutDown();
        EXPECT_EQ(g_pFontRenderer, nullptr);
        EXPECT_EQ(g_pQuadBatch, nullptr);
        EXPECT_EQ(dev.device->HeldDefaultPoolResources(), 0u);
    }
    // Without a device the vertex buffers cannot be made: text 11.
    SetDrawingDevice(nullptr);
    CServerCore core;
    // Failure is reported by a 0 return, and the reason is left in the core's error state.
    EXPECT_EQ(core.MakeFontAndBatches(), 0);
    EXPECT_TRUE(core.IsErrorSet());
    EXPECT_NE(core.GetErrorText().find("11"), std::string::npos) << core.GetErrorText();
    SetDrawingDevice(dev.device);
}

} // namespace

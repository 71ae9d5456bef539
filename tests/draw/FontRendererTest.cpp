// The bitmap font: glyph numbers, metrics, queues and their growth, emoji, and what its flushes and
// immediate draws hand to the device (through the screen batcher and the call recording).
#include "FontTestDevice.h"

#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::gfx;

namespace {

// Hands out small textures and remembers what was asked.
class RecordingSource : public IFontTextureSource {
public:
    // Records each request as its name plus its pool. Unless default-pool loads are set to fail,
    // it creates a 4 by 4 texture in the managed pool, whatever pool was asked for. It returns 1
    // on success and 0 on a refused or failed load, with out set to null before any attempt.
    int32_t Load(const char* name, Format format, Pool pool, Texture** out) override
    {
        requests.push_back(std::string(name) + (pool == Pool::Default ? " default" : " managed"));
        *out = nullptr;
        EXPECT_EQ(format, Format::A4R4G4B4);
        if (failDefault && pool == Pool::Default)
            return 0;
        if (Failed(GetDrawingDevice()->CreateTexture(4, 4, 1, 0, format, Pool::Managed, out)))
            return 0;
        return 1;
    }
    Texture* Current(Texture* loaded) override { return loaded; }
    // Counts only non-null textures, so released tells how many loaded textures the renderer
    // handed back.
    void Release(Texture* texture) override
    {
        if (texture != nullptr) {
            ++released;
            texture->Release();
        }
    }
    std::vector<std::string> requests;
    bool failDefault = false;
    int released = 0;
};

// SetUp needs the index buffer and the screen batcher before the font is loaded with its pool
// choice set to 1. Clearing the recorder afterwards leaves each test only its own calls. Members
// are destroyed in reverse order, so dev outlives the buffers and the font.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(indices.CreateBuffer(), 1);
        ASSERT_EQ(prims.CreateBuffer(), 1);
        font.Load(&source, 1);
        font.ResetQueues();
        dev.recorder.Clear();
    }
    void TearDown() override { font.Release(); }

    FontTestDevice dev;
    CQuadIndexBuffer indices;
    CPrimitiveBatcher prims;
    RecordingSource source;
    CFontRenderer font;
};

TEST_F(FontTest, LoadAsksForTwelvePagesAndTheEmojiSheet)
{
    EXPECT_EQ(g_pFontRenderer, &font);
    // Twelve pages and one emoji sheet make thirteen requests, all of them in the default pool
    // when Load is given 1.
    ASSERT_EQ(source.requests.size(), 13u);
    EXPECT_EQ(source.requests[0], "FontTex00.tga default");
    EXPECT_EQ(source.requests[11], "FontTex11.tga default");
    EXPECT_EQ(source.requests[12], "emoji.tga default");
    for (int p = 0; p < kFontPages; ++p) {
        EXPECT_NE(font.GetPageTexture(p), nullptr);
        EXPECT_EQ(font.GetPageCapacity(p), 1000u);
    }
    EXPECT_EQ(font.GetEmojiCapacity(), 5u);
    // These scales account for the advances seen below: 16 × 0.99 = 15.84 for a double-byte glyph
    // and for the line height, and 8 × 0.99 = 7.92 for a single byte.
    EXPECT_EQ(font.scaleX, 0.99f);
    EXPECT_EQ(font.scaleY, 0.99f);

    // A failed default-pool load is tried again in the managed pool; without VRAM_ONLY only there.
    CFontRenderer other;
    RecordingSource fallback;
    fallback.failDefault = true;
    other.Load(&fallback, 1);
    // Each failed default-pool request is followed at once by a managed one, so thirteen pairs
    // make 26 requests, and the second request is page 0 again. With 0, only the 13 managed
    // requests are made.
    ASSERT_EQ(fallback.requests.size(), 26u);
    EXPECT_EQ(fallback.requests[1], "FontTex00.tga managed");
    EXPECT_NE(other.GetPageTexture(0), nullptr);
    other.Release();
    EXPECT_EQ(fallback.released, 13);
    RecordingSource managed;
    other.Load(&managed, 0);
    EXPECT_EQ(managed.requests.front(), "FontTex00.tga managed");
    EXPECT_EQ(managed.requests.size(), 13u);
    other.Release();
    EXPECT_EQ(g_pFontRenderer, &other); // the newest instance registered itself
}

TEST(FontGlyphNumbers, ShiftJisCodesMapToPageAndCell)
{
    struct Case {
        uint8_t lead, trail;
        int32_t page, cell;
    };
    for (Case c : { Case { 0x82, 0xA0, 0, 541 }, Case { 0x88, 0x9F, 1, 650 }, Case { 0x9F, 0xFC, 5, 994 },
             Case { 0xE0, 0x40, 5, 995 }, Case { 0xFC, 0xFC, 11, 331 }, Case { 0x81, 0x40, 0, 256 } }) {
        FontCell fc {};
        ASSERT_TRUE(CFontRenderer::DoubleByteCell(c.lead, c.trail, fc));
        EXPECT_EQ(fc.page, c.page) << std::hex << int(c.lead) << int(c.trail);
        EXPECT_EQ(fc.cell, c.cell) << std::hex << int(c.lead) << int(c.trail);
    }
    FontCell fc {};
    // These first bytes lie outside 0x81–0x9F and 0xE0–0xFC, so no second byte can make them a
    // double-byte character.
    for (uint8_t lead : { 0x41, 0x80, 0xA0, 0xDF, 0xFD, 0xFF })
        EXPECT_FALSE(CFontRenderer::DoubleByteCell(lead, 0x40, fc)) << int(lead);
}

TEST_F(FontTest, QueueTextUsesTruncatedMetricsAndFractionalPen)
{
    // The returned advance stays fractional (7.92 for one single byte). The queued position 10.7,
    // 20.2 and the size 15.84 are truncated to 10, 20 and 15.
    EXPECT_FLOAT_EQ(font.QueueText(10.7f, 20.2f, "A", 0xFFFFFFFF), 7.92f);
    ASSERT_EQ(font.GetPageCount(0), 1u);
    const FontGlyph& g = font.GetPageQueue(0)[0];
    EXPECT_EQ(g.x, 10);
    EXPECT_EQ(g.y, 20);
    EXPECT_EQ(g.width, 15);
    EXPECT_EQ(g.height, 15);
    EXPECT_EQ(g.cell, 65);
    EXPECT_EQ(g.colour, 0xFFFFFFFFu);

    font.ResetQueues();
    EXPECT_FLOAT_EQ(font.QueueText(0, 0, "\x82\xA0", 0xFF00FF00), 15.84f);
    EXPECT_EQ(font.GetPageQueue(0)[0].cell, 541);

    // One double-byte and one single-byte character: three half advances either way.
    font.ResetQueues();
    const char* mixed = "\x88\x9F"
                        "A";
    // 15.84 + 7.92 = 23.76, whether measured or queued.
    EXPECT_FLOAT_EQ(font.MeasureWidth(mixed), 23.76f);
    EXPECT_FLOAT_EQ(font.QueueText(0.5f, 0, mixed, 1), 23.76f);
    EXPECT_EQ(font.GetPageCount(1), 1u);
    EXPECT_EQ(font.GetPageQueue(1)[0].cell, 650);
    EXPECT_EQ(font.GetPageQueue(0)[0].x, 16); // 0.5 + 15.84, truncated
    EXPECT_FLOAT_EQ(font.GetLineHeight(), 15.84f);

    font.scaleX = 0.9f;
    font.scaleY = 0.5f;
    font.ResetQueues();
    // 16 × 0.9 = 14.4 is the advance, which truncates to width 14; 16 × 0.5 = 8 gives height 8.
    EXPECT_FLOAT_EQ(font.QueueText(0, 0, "\x82\xA0", 1), 14.4f);
    EXPECT_EQ(font.GetPageQueue(0)[0].width, 14);
    EXPECT_EQ(font.GetPageQueue(0)[0].height, 8);
}

TEST_F(FontTest, EmojiCodesComeFromTheEmojiSheet)
{
    struct Case {
        const char* text;
        int index;
    };
    // First bytes 0xED and 0xFA select emoji here, each with advance 13.86 and a 13 by 15 quad.
    // Different codes may share a sheet index: 0xED6E and 0xFA8B both give 46.
    for (Case c : { Case { "\xED\x40", 0 }, Case { "\xFA\x5C", 0 }, Case { "\xFA\x80", 35 },
             Case { "\xED\x6E", 46 }, Case { "\xFA\x8B", 46 }, Case { "\xFA\x7E", 34 } }) {
        font.ResetQueues();
        EXPECT_FLOAT_EQ(font.QueueTextWithEmoji(0, 0, c.text, 1), 13.86f);
        ASSERT_EQ(font.GetEmojiCount(), 1u) << c.text;
        EXPECT_EQ(font.GetEmojiQueue()[0].cell, c.index);
        EXPECT_EQ(font.GetEmojiQueue()[0].width, 13);
        EXPECT_EQ(font.GetEmojiQueue()[0].height, 15);
    }
    // Outside the emoji call the same codes are ordinary characters.
    font.ResetQueues();
    EXPECT_FLOAT_EQ(font.QueueText(0, 0, "\xFA\x80", 1), 15.84f);
    EXPECT_EQ(font.GetEmojiCount(), 0u);

    font.ResetQueues();
    font.QueueTextWithEmoji(0, 0, "\xFA\x80", 0xFFFFFFFF);
    dev.device->SetFVF(kFvfScreenVertex);
    font.Flush();
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->textureId, font.GetEmojiTexture()->Id());
    const auto& v = draws[0]->vertices;
    // On the 256-texel sheet these are texel 180, 40 and a 14 by 16 rectangle, while the vertex
    // reaches x 13 and y 15, the truncated emoji size.
    EXPECT_FLOAT_EQ(v[0].u, 0.703125f);
    EXPECT_FLOAT_EQ(v[0].v, 0.15625f);
    EXPECT_FLOAT_EQ(v[5].u, 0.703125f + 0.0546875f);
    EXPECT_FLOAT_EQ(v[5].v, 0.15625f + 0.0625f);
    EXPECT_EQ(v[5].x, 13);
    EXPECT_EQ(v[5].y, 15);
}

TEST_F(FontTest, QueuesGrowInStepsOfFiveHundred)
{
    // A page queue starts with room for 1000 glyphs; the 1001st add grows it to 1500 and keeps the
    // earlier entries.
    for (int i = 0; i < 1000; ++i)
        font.QueueText(static_cast<float>(i), 0, "A", 1);
    EXPECT_EQ(font.GetPageCapacity(0), 1000u);
    font.QueueText(0, 0, "B", 1);
    EXPECT_EQ(font.GetPageCapacity(0), 1500u);
    EXPECT_EQ(font.GetPageCount(0), 1001u);
    EXPECT_EQ(font.GetPageQueue(0)[999].x, 999);
    EXPECT_EQ(font.GetPageQueue(0)[1000].cell, 'B');

    // The emoji queue starts at 5 and grows by the same step of 500, reaching 505 on the sixth
    // add.
    for (int i = 0; i < 5; ++i)
        font.QueueTextWithEmoji(0, 0, "\xED\x40", 1);
    EXPECT_EQ(font.GetEmojiCapacity(), 5u);
    font.QueueTextWithEmoji(0, 0, "\xED\x41", 1);
    EXPECT_EQ(font.GetEmojiCapacity(), 505u);
    EXPECT_EQ(font.GetEmojiQueue()[5].cell, 1);

    // The arrays stay between passes.
    font.ResetQueues();
    EXPECT_EQ(font.GetPageCount(0), 0u);
    EXPECT_EQ(font.GetPageCapacity(0), 1500u);
}

TEST_F(FontTest, EmptyTextsQueueAndDrawNothing)
{
    EXPECT_EQ(font.QueueText(1, 1, "", 1), 0.0f);
    EXPECT_EQ(font.QueueTextWithEmoji(1, 1, "", 1), 0.0f);
    font.DrawTextNow(1, 1, "", 1);
    for (int p = 0; p < kFontPages; ++p)
        EXPECT_EQ(font.GetPageCount(p), 0u);
    font.Flush();
    // With nothing queued, Flush makes no device call at all, not even a state change.
    EXPECT_TRUE(dev.recorder.calls.empty());
}

TEST_F(FontTest, QueueAsciiTakesEveryByteAlone)
{
    // QueueAscii never treats a byte as a first byte: 0x82 and 0xA0 become two single-byte cells,
    // the second at x = trunc(7.92) = 7.
    font.QueueAscii(0, 0, "\x82\xA0", 1);
    ASSERT_EQ(font.GetPageCount(0), 2u);
    EXPECT_EQ(font.GetPageQueue(0)[0].cell, 0x82);
    EXPECT_EQ(font.GetPageQueue(0)[1].cell, 0xA0);
    EXPECT_EQ(font.GetPageQueue(0)[1].x, 7);
}

TEST_F(FontTest, BadCodesStayWithinTheTwelvePages)
{
    // A second byte with a first byte that starts no double-byte character names no glyph.
    for (uint16_t code : { 0x4041, 0xFFA0, 0xFCDF, 0x40FD, 0xFFFF })
        font.QueueChar(0, 0, code, 1);
    int total = 0;
    for (int p = 0; p < kFontPages; ++p)
        total += static_cast<int>(font.GetPageCount(p));
    EXPECT_EQ(total, 0);

    font.QueueChar(3.9f, 4.9f, 0x4041, 1); // second byte 0x40, first 0x41: no glyph
    font.QueueChar(3.9f, 4.9f, 0x0041, 1); // single byte
    // 0xFCFC lands on page 11, cell 331, and 0x9F88 is 0x88 0x9F, page 1, cell 650. Only the
    // single byte reaches page 0, with its pen 3.9, 4.9 truncated to 3, 4.
    font.QueueChar(3.9f, 4.9f, 0xFCFC, 1);
    font.QueueChar(0, 0, 0x9F88, 1); // first byte 0x88, second 0x9F
    EXPECT_EQ(font.GetPageCount(0), 1u);
    EXPECT_EQ(font.GetPageQueue(0)[0].x, 3);
    EXPECT_EQ(font.GetPageQueue(0)[0].y, 4);
    EXPECT_EQ(font.GetPageCount(11), 1u);
    EXPECT_EQ(font.GetPageQueue(11)[0].cell, 331);
    EXPECT_EQ(font.GetPageQueue(1)[0].cell, 650);
}

TEST_F(FontTest, LoneFirstByteAtTheEndIsNotReadPast)
{
    // The text ends right after the first byte: nothing beyond the terminator may be read.
    std::vector<char> text = { 'A', '\x82', '\0' };
    // The trailing 0x82 has no second byte, so it is taken as a single-byte cell: two single-byte
    // advances, 2 × 7.92 = 15.84.
    EXPECT_FLOAT_EQ(font.QueueText(0, 0, text.data(), 1), 15.84f);
    ASSERT_EQ(font.GetPageCount(0), 2u);
    EXPECT_EQ(font.GetPageQueue(0)[1].cell, 0x82);
    EXPECT_FLOAT_EQ(font.MeasureWidth(text.data()), 15.84f);
    font.ResetQueues();
    // The emoji path and the immediate path fall back the same way: one 7.92 advance and one draw.
    EXPECT_FLOAT_EQ(font.QueueTextWithEmoji(0, 0, text.data() + 1, 1), 7.92f);
    font.DrawTextNow(0, 0, text.data() + 1, 1);
    EXPECT_EQ(dev.recorder.Draws().size(), 1u);
}

TEST_F(FontTest, FlushDrawsEachPageOnceWithItsTexture)
{
    // Page 0 gets A and B, page 1 gets 0x88 0x9F, and page 11 gets 0xFC 0xFC.
    font.QueueText(0, 0,
        "\x88\x9F"
        "A"
        "\xFC\xFC"
        "B",
        0xFF123456);
    dev.device->SetFVF(kFvfScreenVertex);
    font.Flush();
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 3u);
    // Pages in order 0, 1, 11; every draw is one indexed batch.
    EXPECT_EQ(draws[0]->textureId, font.GetPageTexture(0)->Id());
    // The two quads on page 0 make 4 triangles in one draw.
    EXPECT_EQ(draws[0]->primitiveCount, 4u);
    EXPECT_EQ(draws[1]->textureId, font.GetPageTexture(1)->Id());
    EXPECT_EQ(draws[2]->textureId, font.GetPageTexture(11)->Id());
    const auto& v = draws[1]->vertices;
    // Cell 650: column 10, row 20; the rectangle extends 0.03.
    EXPECT_FLOAT_EQ(v[0].u, 10 / 32.0f);
    EXPECT_FLOAT_EQ(v[0].v, 20 / 32.0f);
    EXPECT_FLOAT_EQ(v[5].u, 10 / 32.0f + 0.03f);
    EXPECT_FLOAT_EQ(v[5].v, 20 / 32.0f + 0.03f);
    // v[5] is the last corner of the first quad, so x is pen 0 plus the truncated width 15, and
    // the colour passes through unchanged.
    EXPECT_EQ(v[5].x, 15);
    EXPECT_EQ(v[5].diffuse, 0xFF123456u);
    EXPECT_EQ(dev.recorder.Count(CallKind::SetTexture), 3u);
    // Flushing leaves the counts; the next pass's reset clears them.
    EXPECT_EQ(font.GetPageCount(0), 2u);
}

TEST_F(FontTest, SixThousandGlyphsOfOnePageDrawInTwoDraws)
{
    for (int i = 0; i < 6000; ++i)
        font.QueueChar(static_cast<float>(i % 60), static_cast<float>(i / 60), 0x9F88, 0xFFFFFFFF);
    ASSERT_EQ(font.GetPageCount(1), 6000u);
    dev.device->SetFVF(kFvfScreenVertex);
    font.FlushPages();
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Draws are capped at 5000 quads, the reach of the shared index buffer, so 6000 glyphs give
    // 10000 and 2000 triangles.
    EXPECT_EQ(draws[0]->primitiveCount, 10000u);
    EXPECT_EQ(draws[1]->primitiveCount, 2000u);
    // The last glyph is the last one drawn.
    EXPECT_EQ(draws[1]->vertices.back().x, 59 + 15);
    EXPECT_EQ(draws[1]->vertices.back().y, 99 + 15);
}

TEST_F(FontTest, DrawTextNowDrawsOneStripPerCharacter)
{
    // DrawTextNow draws each character at once as a two-triangle strip from user memory and sets
    // the vertex format only once; no queue is involved.
    font.DrawTextNow(2.5f, 3.0f,
        "\x82\xA0"
        "A\xED\x40",
        0xFF00FF00);
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(dev.recorder.Count(CallKind::SetFvf), 1u);
    EXPECT_EQ(dev.device->GetFVF(), kFvfScreenVertex);
    for (const RecordedCall* d : draws) {
        EXPECT_EQ(d->primitive, PrimitiveType::TriangleStrip);
        EXPECT_TRUE(d->userPointer);
        EXPECT_EQ(d->primitiveCount, 2u);
    }
    // Untruncated sizes: the pen moves 15.84, then 7.92; the emoji is an ordinary character.
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].x, 2.5f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[2].x, 2.5f + 15.84f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[1].y, 3.0f + 15.84f);
    // Cell 541 of page 0 is column 29, row 16 of the 32 by 32 grid.
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].u, 29 / 32.0f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].v, 16 / 32.0f);
    EXPECT_FLOAT_EQ(draws[1]->vertices[0].x, 2.5f + 15.84f);
    EXPECT_FLOAT_EQ(draws[2]->vertices[0].x, 2.5f + 15.84f + 7.92f);
    FontCell fc {};
    CFontRenderer::DoubleByteCell(0xED, 0x40, fc);
    // Here 0xED 0x40 is drawn from its font page, not from the emoji sheet.
    EXPECT_EQ(draws[2]->textureId, font.GetPageTexture(fc.page)->Id());
}

} // namespace

#pragma once
// The bitmap font: Shift-JIS texts drawn from twelve glyph pages of 32 x 32 cells ("FontTex00.tga"
// to "FontTex11.tga") and an emoji sheet ("emoji.tga"). A drawing pass resets the queues, queues
// texts (glyphs sorted by page as they come), and flushes once, so each page texture is set once and
// its glyphs go out as one batch of the screen-space batcher. The caller sets the vertex format of
// that batcher and the blending before the flush; the font sets only the texture of stage 0.
#include <cstdint>
#include <vector>

class CPackArchive;
class IFontTextureSource;

namespace plat::gfx {
class Texture;
}

constexpr int kFontPages = 12;
constexpr int kEmojiGlyphs = 47;
constexpr uint32_t kFontPageCapacity = 1000;
constexpr uint32_t kFontEmojiCapacity = 5;
constexpr uint32_t kFontQueueGrowth = 500;
// The texture extent of a page cell (a little less than the cell's 1/32).
constexpr float kFontCellExtent = 0.03f;

struct FontGlyph {
    int16_t x, y;
    uint8_t width, height;
    // The cell on its page (0-1023), or the emoji index (0-46).
    uint16_t cell;
    uint32_t colour;
};
static_assert(sizeof(FontGlyph) == 12);

// Where a code page 932 character is drawn from.
struct FontCell {
    int32_t page; // 0-11
    int32_t cell; // 0-1023
};

class CFontRenderer {
public:
    CFontRenderer();
    virtual ~CFontRenderer();
    CFontRenderer(const CFontRenderer&) = delete;
    CFontRenderer& operator=(const CFontRenderer&) = delete;

    // Loads the pages and the emoji sheet through `source` (the default pool first when vramOnly is
    // set, the managed pool after a failure or when it is not) and allocates the queues. Always 1:
    // a page that cannot be made stays null and its glyphs draw untextured.
    int32_t Load(IFontTextureSource* source, int32_t vramOnly);
    // Gives the textures back to the source they came from.
    void Release();
    void ResetQueues();

    // Queues a text on one line from the pen (x, y); returns the sum of the advances.
    float QueueText(float x, float y, const char* text, uint32_t colour);
    // The same, with the emoji codes drawn from the emoji sheet.
    float QueueTextWithEmoji(float x, float y, const char* text, uint32_t colour);
    // Every byte as a single-byte character.
    void QueueAscii(float x, float y, const char* text, uint32_t colour);
    // One character: the low byte is its first byte, the high byte its second (0: single-byte).
    void QueueChar(float x, float y, uint16_t code, uint32_t colour);
    void FlushPages();
    void Flush();
    // One draw call per character, at once, with the screen vertex format (which stays set).
    void DrawTextNow(float x, float y, const char* text, uint32_t colour);
    // Byte length x scaleX x 8: a double-byte character counts two bytes, its full advance.
    float MeasureWidth(const char* text) const;
    float GetLineHeight() const { return scaleY * 16.0f; }

    // The page and cell of a double-byte character, or false when its first byte starts none (such
    // a code would name a glyph beyond the twelve pages).
    static bool DoubleByteCell(uint8_t lead, uint8_t trail, FontCell& out);
    // The emoji index (0-46) of a double-byte code, or -1.
    static int32_t EmojiIndex(uint8_t lead, uint8_t trail);

    uint32_t GetPageCount(int page) const { return m_pageCounts[page]; }
    uint32_t GetPageCapacity(int page) const { return m_pageCapacities[page]; }
    const FontGlyph* GetPageQueue(int page) const { return m_pageQueues[page].data(); }
    uint32_t GetEmojiCount() const { return m_emojiCount; }
    uint32_t GetEmojiCapacity() const { return m_emojiCapacity; }
    const FontGlyph* GetEmojiQueue() const { return m_emojiQueue.data(); }
    plat::gfx::Texture* GetPageTexture(int page) const { return m_pageTextures[page]; }
    plat::gfx::Texture* GetEmojiTexture() const { return m_emojiTexture; }
    // The texture the glyphs of a page (0-11) or, with kFontPages, of the emoji sheet are drawn
    // from now (the source may have re-made it since the load).
    plat::gfx::Texture* DrawnTexture(int page) const;

    // Read by every operation when it is called; the interface changes them around small text.
    float scaleX = 0.99f;
    float scaleY = 0.99f;

private:
    float Queue(float x, float y, const char* text, uint32_t colour, bool emoji);
    static void Append(
        std::vector<FontGlyph>& queue, uint32_t& count, uint32_t& capacity, const FontGlyph& g);
    void AppendToPage(int page, const FontGlyph& g);
    void DrawQueue(
        plat::gfx::Texture* texture, const std::vector<FontGlyph>& queue, uint32_t count, bool emoji);

    IFontTextureSource* m_source = nullptr;
    plat::gfx::Texture* m_pageTextures[kFontPages] {};
    plat::gfx::Texture* m_emojiTexture = nullptr;
    std::vector<FontGlyph> m_pageQueues[kFontPages];
    std::vector<FontGlyph> m_emojiQueue;
    uint32_t m_pageCounts[kFontPages] {};
    uint32_t m_pageCapacities[kFontPages] {};
    uint32_t m_emojiCount = 0;
    uint32_t m_emojiCapacity = kFontEmojiCapacity;
};

extern CFontRenderer* g_pFontRenderer;

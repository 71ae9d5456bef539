/*
 * Turns code page 932 strings into textured glyph quads. Queue, QueueAscii and QueueChar only
 * append glyphs to per-page queues or the emoji queue. Flush draws each non-empty queue through
 * the primitive batcher but leaves the counts alone, so ResetQueues must run before text is queued
 * again, or old glyphs are drawn twice. Load fetches the page and emoji textures from the source,
 * and Release hands them back. DrawTextNow skips the queues and draws at once.
 */
#include "draw/FontRenderer.h"

#include "draw/DrawingDevice.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/Cp932.h"
#include "platform/gfx/Device.h"

#include <cstdio>
#include <cstring>

using namespace plat::gfx;

// Set by the constructor; the destructor clears it only while it still points at that object.
CFontRenderer* g_pFontRenderer = nullptr;

namespace {

// Whole pixels toward zero, through a 32-bit integer.
int32_t Trunc(float v)
{
    return static_cast<int32_t>(v);
}

int16_t Trunc16(float v)
{
    return static_cast<int16_t>(Trunc(v));
}

// The emoji sheet holds 13 pictures a row.
constexpr float kEmojiPitch = 0.078125f;
constexpr float kEmojiExtentU = 0.0546875f;
constexpr float kEmojiExtentV = 0.0625f;

} // namespace

CFontRenderer::CFontRenderer()
{
    g_pFontRenderer = this;
    // Every page queue starts at kFontPageCapacity, and Load sizes the arrays to these capacities.
    for (uint32_t& c : m_pageCapacities)
        c = kFontPageCapacity;
}

CFontRenderer::~CFontRenderer()
{
    if (g_pFontRenderer == this)
        g_pFontRenderer = nullptr;
}

int32_t CFontRenderer::Load(IFontTextureSource* source, int32_t vramOnly)
{
    m_source = source;
    char name[32];
    auto load = [&](const char* textureName, Texture** slot) {
        *slot = nullptr;
        if (source == nullptr)
            return;
        // With vramOnly set, a non-zero result from the default-pool attempt ends it; otherwise
        // the texture goes to the managed pool. A null source leaves every slot null.
        if (vramOnly != 0 && source->Load(textureName, Format::A4R4G4B4, Pool::Default, slot) != 0)
            return;
        source->Load(textureName, Format::A4R4G4B4, Pool::Managed, slot);
    };
    for (int i = 0; i < kFontPages; ++i) {
        std::snprintf(name, sizeof name, "FontTex%02d.tga", i);
        load(name, &m_pageTextures[i]);
    }
    load("emoji.tga", &m_emojiTexture);
    for (int i = 0; i < kFontPages; ++i)
        m_pageQueues[i].assign(m_pageCapacities[i], FontGlyph {});
    m_emojiQueue.assign(m_emojiCapacity, FontGlyph {});
    return 1;
}

void CFontRenderer::Release()
{
    for (Texture*& t : m_pageTextures) {
        if (m_source != nullptr)
            m_source->Release(t);
        t = nullptr;
    }
    if (m_source != nullptr)
        m_source->Release(m_emojiTexture);
    m_emojiTexture = nullptr;
}

void CFontRenderer::ResetQueues()
{
    for (uint32_t& c : m_pageCounts)
        c = 0;
    m_emojiCount = 0;
}

bool CFontRenderer::DoubleByteCell(uint8_t lead, uint8_t trail, FontCell& out)
{
    if (!plat::IsLeadByte(lead))
        return false;
    // Leads 0x81 to 0x9F give k 0 to 30, and leads from 0xE0 carry on at 31; each lead spans 189
    // trail codes from 0x40. Example: lead 0x88 and trail 0x9F give k = 7 and glyph = 256 + 1323 +
    // 95 = 1674, which is page 1, cell 650. Glyphs 0 to 255 of page 0 are the single bytes.
    const int32_t k = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    const int32_t glyph = 256 + 189 * k + (trail - 0x40);
    out.page = glyph >> 10;
    out.cell = glyph & 0x3FF;
    return true;
}

int32_t CFontRenderer::EmojiIndex(uint8_t lead, uint8_t trail)
{
    // All three ranges map onto indices 0 to 46. 0xED40..0xED6E maps directly, 0xFA5C..0xFA7E maps
    // to 0..34, and 0xFA80..0xFA8B maps to 35..46, where the offset 0xFA5D skips 0xFA7F.
    const int32_t code = lead << 8 | trail;
    if (code >= 0xED40 && code <= 0xED6E)
        return code - 0xED40;
    if (code >= 0xFA5C && code <= 0xFA7E)
        return code - 0xFA5C;
    if (code >= 0xFA80 && code <= 0xFA8B)
        return code - 0xFA5D;
    return -1;
}

void CFontRenderer::Append(
    std::vector<FontGlyph>& queue, uint32_t& count, uint32_t& capacity, const FontGlyph& g)
{
    // A full queue grows by kFontQueueGrowth, so a frame can queue any number of glyphs.
    if (count >= capacity)
        capacity += kFontQueueGrowth;
    // Queues are allocated by Load; one used before it gets its array here.
    if (queue.size() < capacity)
        queue.resize(capacity);
    queue[count++] = g;
}

void CFontRenderer::AppendToPage(int page, const FontGlyph& g)
{
    Append(m_pageQueues[page], m_pageCounts[page], m_pageCapacities[page], g);
}

float CFontRenderer::Queue(float x, float y, const char* text, uint32_t colour, bool emoji)
{
    if (text == nullptr || *text == '\0')
        return 0.0f;
    // At scaleX 1.5 a cell is 24 pixels wide, a double-byte character advances 24 and a single
    // byte advances 12.
    const auto w = static_cast<uint8_t>(Trunc(16.0f * scaleX));
    const auto h = static_cast<uint8_t>(Trunc(16.0f * scaleY));
    const int16_t yq = Trunc16(y);
    const float advance = 16.0f * scaleX;
    float sum = 0.0f;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        // A first byte at the very end has no second byte: it is taken as a single byte.
        if (plat::IsLeadByte(p[0]) && p[1] != 0) {
            // A pair goes to the emoji queue, with a 14 x scaleX advance, only when emoji is on
            // and EmojiIndex knows the code; every other pair goes to its font page.
            const int32_t index = emoji ? EmojiIndex(p[0], p[1]) : -1;
            if (index >= 0) {
                const float emojiAdvance = 14.0f * scaleX;
                Append(m_emojiQueue, m_emojiCount, m_emojiCapacity,
                    { Trunc16(x), yq, static_cast<uint8_t>(Trunc(emojiAdvance)), h,
                        static_cast<uint16_t>(index), colour });
                x += emojiAdvance;
                sum += emojiAdvance;
            } else {
                FontCell fc {};
                DoubleByteCell(p[0], p[1], fc);
                AppendToPage(fc.page, { Trunc16(x), yq, w, h, static_cast<uint16_t>(fc.cell), colour });
                x += advance;
                sum += advance;
            }
            p += 2;
        } else {
            // A single byte is its own cell on page 0; for example 'A' (0x41) is cell 65.
            AppendToPage(0, { Trunc16(x), yq, w, h, p[0], colour });
            x += advance / 2;
            sum += advance / 2;
            p += 1;
        }
    }
    // The width of the queued text in pixels.
    return sum;
}

float CFontRenderer::QueueText(float x, float y, const char* text, uint32_t colour)
{
    return Queue(x, y, text, colour, false);
}

float CFontRenderer::QueueTextWithEmoji(float x, float y, const char* text, uint32_t colour)
{
    return Queue(x, y, text, colour, true);
}

void CFontRenderer::QueueAscii(float x, float y, const char* text, uint32_t colour)
{
    if (text == nullptr)
        return;
    const auto w = static_cast<uint8_t>(Trunc(16.0f * scaleX));
    const auto h = static_cast<uint8_t>(Trunc(16.0f * scaleY));
    const int16_t yq = Trunc16(y);
    const float advance = 16.0f * scaleX;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
        AppendToPage(0, { Trunc16(x), yq, w, h, *p, colour });
        x += advance / 2;
    }
}

void CFontRenderer::QueueChar(float x, float y, uint16_t code, uint32_t colour)
{
    const auto w = static_cast<uint8_t>(Trunc(16.0f * scaleX));
    const auto h = static_cast<uint8_t>(Trunc(16.0f * scaleY));
    // The first byte sits in the low half of code: 0xA082 gives lead 0x82 and trail 0xA0. A zero
    // high half marks a single byte.
    const auto lead = static_cast<uint8_t>(code & 0xFF);
    const auto trail = static_cast<uint8_t>(code >> 8);
    if (trail == 0) {
        AppendToPage(0, { Trunc16(x), Trunc16(y), w, h, lead, colour });
        return;
    }
    // A first byte that starts no double-byte character has no glyph on any page.
    FontCell fc {};
    if (!DoubleByteCell(lead, trail, fc))
        return;
    AppendToPage(fc.page, { Trunc16(x), Trunc16(y), w, h, static_cast<uint16_t>(fc.cell), colour });
}

void CFontRenderer::DrawQueue(
    Texture* texture, const std::vector<FontGlyph>& queue, uint32_t count, bool emoji)
{
    Device* device = GetDrawingDevice();
    if (count == 0 || device == nullptr || g_pPrimitiveBatcher == nullptr)
        return;
    device->SetTexture(0, m_source != nullptr ? m_source->Current(texture) : texture);
    // One draw reaches 5000 quads of the shared index buffer, so a longer queue goes in pieces.
    for (uint32_t first = 0; first < count; first += kQuadIndexQuads) {
        // For example, 12000 glyphs go in pieces of 5000, 5000 and 2000.
        const uint32_t n = count - first < kQuadIndexQuads ? count - first : kQuadIndexQuads;
        g_pPrimitiveBatcher->Begin(n);
        for (uint32_t i = first; i < first + n; ++i) {
            const FontGlyph& g = queue[i];
            float u, v, du, dv;
            if (emoji) {
                // The sheet holds 13 emoji a row: index 35 is column 9, row 2, so u = 0.703125 and
                // v = 0.15625.
                u = static_cast<float>(g.cell % 13) * kEmojiPitch;
                v = static_cast<float>(g.cell / 13) * kEmojiPitch;
                du = kEmojiExtentU;
                dv = kEmojiExtentV;
            } else {
                // Pages are 32 x 32 cells: cell 541 is column 29, row 16, so u = 29/32 and v =
                // 0.5.
                u = static_cast<float>(g.cell & 31) / 32.0f;
                v = static_cast<float>(g.cell >> 5) / 32.0f;
                du = dv = kFontCellExtent;
            }
            const float x0 = g.x, y0 = g.y;
            g_pPrimitiveBatcher->AddQuad(x0, y0, x0 + g.width, y0 + g.height, g.colour, u, v, u + du, v + dv);
        }
        g_pPrimitiveBatcher->End();
    }
}

Texture* CFontRenderer::DrawnTexture(int page) const
{
    // Pages 0 to kFontPages - 1 give their own texture; any higher number gives the emoji texture.
    Texture* texture = page < kFontPages ? m_pageTextures[page] : m_emojiTexture;
    return m_source != nullptr ? m_source->Current(texture) : texture;
}

void CFontRenderer::FlushPages()
{
    for (int p = 0; p < kFontPages; ++p)
        DrawQueue(m_pageTextures[p], m_pageQueues[p], m_pageCounts[p], false);
}

void CFontRenderer::Flush()
{
    FlushPages();
    DrawQueue(m_emojiTexture, m_emojiQueue, m_emojiCount, true);
}

void CFontRenderer::DrawTextNow(float x, float y, const char* text, uint32_t colour)
{
    Device* device = GetDrawingDevice();
    if (text == nullptr || *text == '\0' || device == nullptr)
        return;
    // Draws one quad per character, with its own SetTexture and DrawPrimitiveUP, outside the
    // batcher and the queues; emoji are not recognised here.
    const float w = 16.0f * scaleX;
    const float h = 16.0f * scaleY;
    device->SetFVF(kFvfScreenVertex);
    struct Vertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 32);
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        FontCell fc { 0, p[0] };
        bool wide = false;
        if (plat::IsLeadByte(p[0]) && p[1] != 0) {
            DoubleByteCell(p[0], p[1], fc);
            wide = true;
        }
        const float u = static_cast<float>(fc.cell & 31) / 32.0f;
        const float v = static_cast<float>(fc.cell >> 5) / 32.0f;
        const float e = kFontCellExtent;
        // The strip order top-left, bottom-left, top-right, bottom-right makes two triangles that
        // cover the cell.
        const Vertex quad[4] = {
            { x, y, 0, 1, colour, 0, u, v },
            { x, y + h, 0, 1, colour, 0, u, v + e },
            { x + w, y, 0, 1, colour, 0, u + e, v },
            { x + w, y + h, 0, 1, colour, 0, u + e, v + e },
        };
        Texture* page = m_pageTextures[fc.page];
        device->SetTexture(0, m_source != nullptr ? m_source->Current(page) : page);
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
        x += wide ? w : w / 2;
        p += wide ? 2 : 1;
    }
}

float CFontRenderer::MeasureWidth(const char* text) const
{
    if (text == nullptr)
        return 0.0f;
    // Every byte counts as half a cell, 8 x scaleX, so a double-byte character counts 16 x scaleX,
    // matching how Queue advances for text without emoji.
    return static_cast<float>(std::strlen(text)) * scaleX * 8.0f;
}

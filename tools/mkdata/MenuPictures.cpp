/*
 * Draws the menu's 512 x 512 background sheet and the frames of a small looping animation, and
 * encodes either one as a TGA. The background is built in a fixed order. DrawScene first paints a
 * night scene into the top 384 rows. Then a title plate, a white block, four banners, four icons
 * and four labels with two looks are written at the fixed boxes below it that the program reads.
 * All drawing goes through a few primitives on Picture pixels: Blend for source-over compositing,
 * Fill, Outline, and the soft-edged Line and Disc; text is stamped from Unifont glyphs.
 * BuildMenuPicture picks the kind, reads the words file and loads the font at most once through
 * the caller's fontLoaded flag.
 */
#include "MenuPictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The sheet is square, 512 texels a side.
constexpr uint32_t kSheet = 512;
// Rows 0-383 hold the scene, row 384 repeats the scene's last row, and the plates lie in rows
// 385-511.
constexpr uint32_t kPictureRows = 384;

struct Box {
    int x0, y0, x1, y1; // right and bottom outside
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// Places the program reads with its texture coordinates (pixel = coordinate x 512).
constexpr Box kTitlePlate { 0, 385, 104, 410 };
// Filled with opaque white; nothing else is drawn on it.
constexpr Box kWhiteBlock { 0, 412, 30, 447 };
// Four strips, each holding a word over a dark band that fades to the right.
constexpr Box kBanners[4] = { { 128, 392, 381, 416 }, { 32, 425, 252, 449 }, { 256, 425, 404, 449 },
                              { 384, 392, 464, 416 } };
// Icon k takes x 64k to 64k + 64 in rows 449-511, so the four icons fill x 0-255 and never meet
// the labels, which start at x 256.
constexpr int kIconTop = 449;
constexpr int kLabelLeft = 256;
// Label k takes x 256 + 64k to 320 + 64k. Its normal look covers rows 449-479 (31 rows) and its
// hover look rows 480-511 (32 rows).
constexpr int kLabelNormalTop = 449, kLabelHoverTop = 480, kLabelBottom = 512;

// Mixes the bits of a seed so that the same seed gives the same value, and the stars fall in the
// same places on every build.
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Interpolates each of the four bytes linearly, alpha included, with t clamped to 0-1. Example:
// channels 0x00 and 0xFF at t 0.5 give lround(127.5) = 128.
uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Blends `colour` (with its alpha times the coverage) over the pixel.
void Blend(Picture& p, int x, int y, uint32_t colour, double coverage = 1.0)
{
    // Pixels outside the picture and coverage of zero or less are ignored, so shapes may be drawn
    // partly off the picture.
    if (x < 0 || y < 0 || x >= static_cast<int>(p.width) || y >= static_cast<int>(p.height) || coverage <= 0.0)
        return;
    uint32_t& dst = p.pixels[static_cast<size_t>(y) * p.width + static_cast<size_t>(x)];
    const double a = ((colour >> 24) & 0xFF) / 255.0 * std::min(coverage, 1.0);
    const double da = ((dst >> 24) & 0xFF) / 255.0;
    // Uses source-over with straight alpha: out alpha is a + da (1 - a), and each colour is
    // weighted by its alpha and divided by the out alpha. Example: colour alpha 0x80 over an
    // opaque pixel gives alpha 255 and a colour about halfway between the two.
    const double oa = a + da * (1.0 - a);
    uint32_t out = static_cast<uint32_t>(std::lround(oa * 255.0)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double sc = (colour >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        const double c = oa > 0.0 ? (sc * a + dc * da * (1.0 - a)) / oa : 0.0;
        out |= static_cast<uint32_t>(std::clamp<long>(std::lround(c), 0, 255)) << shift;
    }
    dst = out;
}

// Writes the colour as given, alpha included, with no blending or bounds test, so the box must lie
// inside the picture.
void Fill(Picture& p, const Box& b, uint32_t colour)
{
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + static_cast<size_t>(x)] = colour;
}

void Outline(Picture& p, const Box& b, uint32_t colour)
{
    for (int x = b.x0; x < b.x1; ++x) {
        Blend(p, x, b.y0, colour);
        Blend(p, x, b.y1 - 1, colour);
    }
    // The side loops skip the corner rows so that no pixel is blended twice, which would make a
    // translucent outline stronger at its corners.
    for (int y = b.y0 + 1; y < b.y1 - 1; ++y) {
        Blend(p, b.x0, y, colour);
        Blend(p, b.x1 - 1, y, colour);
    }
}

// A line of the given width with soft edges, kept inside `clip`.
void Line(Picture& p, const Box& clip, double ax, double ay, double bx, double by, double width, uint32_t colour)
{
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = clip.y0; y < clip.y1; ++y)
        for (int x = clip.x0; x < clip.x1; ++x) {
            // Measures the distance from the pixel centre to the nearest point of the segment.
            // Coverage is full within half the width and falls to zero over the next pixel.
            // Example: width 1 gives coverage 1 at distance 0, 0.5 at 0.5 and 0 at 1. A
            // zero-length segment draws a dot round (ax, ay).
            const double px = x + 0.5 - ax, py = y + 0.5 - ay;
            const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            Blend(p, x, y, colour, width / 2 - d + 0.5);
        }
}

// Uses the same one-pixel soft edge as Line: coverage is r - distance + 0.5, measured from each
// pixel centre.
void Disc(Picture& p, const Box& clip, double cx, double cy, double r, uint32_t colour)
{
    for (int y = clip.y0; y < clip.y1; ++y)
        for (int x = clip.x0; x < clip.x1; ++x)
            Blend(p, x, y, colour, r - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5);
}

// UTF-8 to code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The sequence's last byte must lie inside the text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
            return false;
        // Example: C3 A9 has one extra byte, so the lead keeps 5 bits (3), and 3 << 6 | 0x29 gives
        // 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (t & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// A line of text in Unifont's glyphs, centred on cx with its top at `top`, with a dark shadow one
// pixel down and right. False when a glyph is missing or the text leaves `clip`.
bool Stamp(Picture& p, const UnifontSet& font, const std::string& text, int cx, int top, uint32_t colour,
           const Box& clip, std::string& error)
{
    std::vector<uint32_t> cps;
    if (!DecodeUtf8(text, cps)) {
        error = "\"" + text + "\" is not UTF-8";
        return false;
    }
    std::vector<const UnifontGlyph*> glyphs;
    int width = 0;
    for (uint32_t cp : cps) {
        const UnifontGlyph* g = font.Find(cp);
        if (g == nullptr) {
            error = "\"" + text + "\" has a character Unifont lacks";
            return false;
        }
        glyphs.push_back(g);
        width += g->width;
    }
    // The width is the sum of the glyph widths (8 or 16 each); the text is centred by starting
    // half of it left of cx.
    const int left = cx - width / 2;
    // A glyph's blank bottom rows may hang out of the place; its ink may not.
    int lastInkRow = -1;
    for (const UnifontGlyph* g : glyphs)
        for (int row = 0; row < 16; ++row)
            if (g->rows[row] != 0)
                lastInkRow = std::max(lastInkRow, row);
    // The fit test covers only the glyphs, not the shadow; shadow texels past the right or bottom
    // edge are dropped one by one below.
    if (left < clip.x0 || left + width > clip.x1 || top < clip.y0 || top + lastInkRow >= clip.y1) {
        error = "\"" + text + "\" does not fit its place";
        return false;
    }
    // The shadow pass runs first so that the text is blended over the shadow, not under it.
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass == 0 ? 1 : 0;
        // 0xC0000000 is black at alpha 0xC0.
        const uint32_t c = pass == 0 ? 0xC0000000u : colour;
        int x = left;
        for (const UnifontGlyph* g : glyphs) {
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < g->width; ++col)
                    if ((g->rows[row] & (0x8000 >> col)) != 0 && x + col + shift < clip.x1 && top + row + shift < clip.y1)
                        Blend(p, x + col + shift, top + row + shift, c);
            x += g->width;
        }
    }
    return true;
}

// Lines split at '|', stacked and centred in the box.
bool StampLines(Picture& p, const UnifontSet& font, const std::string& text, const Box& box, uint32_t colour,
                std::string& error)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line, '|');)
        lines.push_back(line);
    // Lines close up by a row when the place is a pixel short of whole lines (the labels' normal
    // look has 31 rows); Unifont leaves the glyphs' last row blank.
    const int count = static_cast<int>(lines.size());
    // Example: a two-line label in its 31-row normal look gets pitch 15 and starts at the top of
    // its box, while the 32-row hover look keeps pitch 16. A one-line title in the 25-row plate
    // starts (25 - 16) / 2 = 4 rows down. Empty text gives no lines and stamps nothing.
    const int pitch = count > 1 ? std::min(16, box.Height() / count) : 16;
    int top = box.y0 + std::max(0, (box.Height() - pitch * count) / 2);
    for (const std::string& line : lines) {
        if (!Stamp(p, font, line, box.x0 + box.Width() / 2, top, colour, box, error))
            return false;
        top += pitch;
    }
    return true;
}

void DrawScene(Picture& p)
{
    const Box all { 0, 0, static_cast<int>(kSheet), static_cast<int>(kPictureRows) };
    for (uint32_t y = 0; y < kPictureRows; ++y) {
        // The sky brightens from row 0 to row 249. Below that the ground darkens from row 250 to
        // row 383, where t reaches 133/134.
        const uint32_t row = y < 250 ? Mix(0xFF070B24u, 0xFF1D3A6Au, y / 250.0) : Mix(0xFF2A5A8Au, 0xFF050A1Cu, (y - 250) / 134.0);
        for (uint32_t x = 0; x < kSheet; ++x)
            p.pixels[static_cast<size_t>(y) * kSheet + x] = row;
    }
    // Stars in the upper sky, fewer towards the horizon.
    for (uint32_t i = 0; i < 260; ++i) {
        // Positions come from Hash, so they never change. x comes from the low bits, y lies in
        // rows 0-239, and brightness comes from bits 20-27, dimmed further down the sky.
        const uint32_t h = Hash(i * 7919u + 17u);
        const int x = static_cast<int>(h % kSheet), y = static_cast<int>((h >> 9) % 240);
        Blend(p, x, y, 0xFFFFFFFFu, 0.35 + 0.65 * ((h >> 20) & 0xFF) / 255.0 * (1.0 - y / 300.0));
    }
    // A pale moon over the right half.
    Disc(p, all, 402, 92, 58, 0x50A8C8F0u);
    // Three translucent discs make a halo, the moon and a darker spot on it.
    Disc(p, all, 402, 92, 50, 0xC0D8E8FFu);
    Disc(p, all, 384, 78, 14, 0x30607090u);
    // A grid floor running to the horizon at y 250.
    for (int k = 1; k < 14; ++k) {
        // Squaring k makes the spacing grow towards the bottom: k 1 gives row 250.8 and k 12 row
        // 364.2, while k 13 would reach row 384, outside the scene.
        const double y = 250.0 + 134.0 * (k * k) / 169.0;
        Line(p, all, 0, y, kSheet, y, 1.0, 0x6060C0FFu);
    }
    for (int k = -12; k <= 12; ++k)
        Line(p, all, 256.0 + k * 6.0, 250.0, 256.0 + k * 64.0, 384.0, 1.0, 0x5060C0FFu);
    Line(p, all, 0, 250, kSheet, 250, 2.0, 0xA090E0FFu);
    // The texture's bilinear filter reads one row past the picture: it repeats the last row.
    std::copy_n(p.pixels.begin() + (kPictureRows - 1) * kSheet, kSheet, p.pixels.begin() + kPictureRows * kSheet);
}

// `ok` carries the first failure. Once it is false the text is not stamped, and `error` keeps the
// earlier message.
void DrawTitlePlate(Picture& p, const UnifontSet& font, const std::string& title, std::string& error, bool& ok)
{
    const Box& b = kTitlePlate;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            p.pixels[static_cast<size_t>(y) * kSheet + static_cast<size_t>(x)] =
                Mix(0xFF1A2540u, 0xFF06080Fu, static_cast<double>(y - b.y0) / b.Height());
    // The outline is blended over the plate's own gradient, which runs from top to bottom.
    Outline(p, b, 0xFFE0B040u);
    ok = ok && StampLines(p, font, title, b, 0xFFFFFFFFu, error);
}

void DrawBanner(Picture& p, const UnifontSet& font, const Box& b, const std::string& word, std::string& error, bool& ok)
{
    // A dark strip that thins out to the right, with a light rule under the word.
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            // Alpha falls from 200 at the left edge to 60 at the right. Example: the middle texel
            // has fade 0.65 and alpha 130. These pixels are overwritten, not blended.
            const double fade = 1.0 - 0.7 * (x - b.x0) / b.Width();
            p.pixels[static_cast<size_t>(y) * kSheet + static_cast<size_t>(x)] =
                static_cast<uint32_t>(std::lround(200 * fade)) << 24 | 0x101830u;
        }
    for (int x = b.x0; x < b.x1; ++x)
        Blend(p, x, b.y1 - 2, 0xFF60B0FFu, 1.0 - 0.8 * (x - b.x0) / b.Width());
    ok = ok && StampLines(p, font, word, { b.x0, b.y0, b.x1, b.y1 - 2 }, 0xFFFFFFFFu, error);
}

void DrawIconPlate(Picture& p, const Box& b)
{
    // A two-texel margin is left as it was, which is transparent on a fresh sheet.
    for (int y = b.y0 + 2; y < b.y1 - 2; ++y)
        for (int x = b.x0 + 2; x < b.x1 - 2; ++x)
            p.pixels[static_cast<size_t>(y) * kSheet + static_cast<size_t>(x)] =
                Mix(0xFF2C4C7Cu, 0xFF0C1428u, static_cast<double>(y - b.y0) / b.Height());
    Outline(p, { b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2 }, 0xFF90C0F0u);
}

void DrawIcon(Picture& p, int k)
{
    // The box spans rows 449-511, one row short of 64, with its bottom at the sheet's edge.
    const Box b { 64 * k, kIconTop, 64 * k + 64, kIconTop + 63 };
    DrawIconPlate(p, b);
    const double x = b.x0, y = b.y0;
    const uint32_t ink = 0xFFF0F4FFu;
    // k 3, and any other value, draws the door.
    switch (k) {
    case 0: // a server rack with its lamps
        for (int shelf = 0; shelf < 3; ++shelf) {
            const int top = b.y0 + 12 + 14 * shelf;
            Outline(p, { b.x0 + 16, top, b.x1 - 16, top + 11 }, ink);
            Disc(p, b, x + 42, top + 5.5, 2.2, 0xFF60F080u);
            Line(p, b, x + 20, top + 5.5, x + 34, top + 5.5, 1.5, ink);
        }
        break;
    case 1: // a map grid and a pencil across it
        for (int i = 0; i < 4; ++i) {
            Line(p, b, x + 12 + 11 * i, y + 12, x + 12 + 11 * i, y + 45, 1.0, 0xFF90B0D0u);
            Line(p, b, x + 12, y + 12 + 11 * i, x + 45, y + 12 + 11 * i, 1.0, 0xFF90B0D0u);
        }
        Line(p, b, x + 22, y + 48, x + 50, y + 16, 6.0, 0xFFE0B040u);
        Line(p, b, x + 18, y + 52, x + 22, y + 48, 3.0, ink);
        break;
    case 2: // a monitor on its stand
        Outline(p, { b.x0 + 10, b.y0 + 12, b.x1 - 10, b.y0 + 44 }, ink);
        Outline(p, { b.x0 + 11, b.y0 + 13, b.x1 - 11, b.y0 + 43 }, ink);
        Fill(p, { b.x0 + 14, b.y0 + 16, b.x1 - 14, b.y0 + 40 }, 0xFF3070B0u);
        Line(p, b, x + 32, y + 44, x + 32, y + 50, 3.0, ink);
        Line(p, b, x + 22, y + 51, x + 42, y + 51, 2.0, ink);
        break;
    default: // a door with an arrow leaving it
        Outline(p, { b.x0 + 14, b.y0 + 10, b.x0 + 36, b.y0 + 53 }, ink);
        Outline(p, { b.x0 + 15, b.y0 + 11, b.x0 + 35, b.y0 + 52 }, ink);
        Disc(p, b, x + 31, y + 32, 1.8, ink);
        Line(p, b, x + 30, y + 32, x + 52, y + 32, 3.0, 0xFFF06060u);
        Line(p, b, x + 52, y + 32, x + 44, y + 24, 3.0, 0xFFF06060u);
        Line(p, b, x + 52, y + 32, x + 44, y + 40, 3.0, 0xFFF06060u);
        break;
    }
}

bool DrawLabels(Picture& p, const UnifontSet& font, const MenuWords& words, std::string& error)
{
    for (int k = 0; k < 4; ++k) {
        const int x0 = kLabelLeft + 64 * k;
        // Hover look: a light plate that the sprite's blue tint turns into a glow.
        const Box hover { x0, kLabelHoverTop, x0 + 64, kLabelBottom };
        // Coverage peaks at the centre row 496 and falls by 1/18 a row. Example: row 481 gets 1 -
        // 15/18, about 0.17. The one-texel border is left untouched.
        for (int y = hover.y0 + 1; y < hover.y1 - 1; ++y)
            for (int x = hover.x0 + 1; x < hover.x1 - 1; ++x)
                Blend(p, x, y, 0x90FFFFFFu, 1.0 - std::fabs(y - (hover.y0 + hover.y1) / 2.0) / 18.0);
        // Both looks carry the same words, and the first failure returns at once.
        if (!StampLines(p, font, words.labels[k], { x0, kLabelNormalTop, x0 + 64, kLabelHoverTop }, 0xFFFFFFFFu, error)
            || !StampLines(p, font, words.labels[k], hover, 0xFFFFFFFFu, error))
            return false;
    }
    return true;
}

uint32_t Quantize4(uint32_t argb)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (argb >> shift) & 0xFF;
        // Rounds each byte to the nearest multiple of 17, which gives the 16 levels whose two hex
        // digits are equal. Example: 0x80 (128) becomes 136 = 0x88, and 0xFF stays 255.
        out |= ((c + 8) / 17 * 17) << shift;
    }
    return out;
}

} // namespace

// Resets `out` first, so keys absent from the source keep MenuWords' defaults; a repeated key
// takes its last value.
bool ParseMenuWords(const std::string& source, MenuWords& out, std::string& error)
{
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    out = MenuWords {};
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string key, text;
        // Blank lines fail the read of a key and are skipped, as are lines whose first word starts
        // with '#'.
        if (!(words >> key) || key[0] == '#')
            continue;
        // Only one word after the key is read and the rest of the line is ignored, so a text holds
        // no spaces and uses '|' for line breaks.
        words >> text;
        std::string* slot = key == "title" ? &out.title : nullptr;
        for (int k = 0; k < 4 && slot == nullptr; ++k) {
            if (key == "label" + std::to_string(k))
                slot = &out.labels[k];
            else if (key == "banner" + std::to_string(k))
                slot = &out.banners[k];
        }
        if (slot == nullptr || text.empty()) {
            error = "line " + std::to_string(number) + ": expected KEY TEXT with a key of title, label0-3, banner0-3";
            return false;
        }
        *slot = text;
    }
    return true;
}

// Starts from a fully transparent sheet and draws the scene first, because the plates overwrite
// their boxes. A failed title or banner skips the remaining banners and the labels but not the
// icons, and the first error is kept.
bool MakeMenuBackPicture(const MenuWords& words, const UnifontSet& font, Picture& out, std::string& error)
{
    out = Picture { kSheet, kSheet, std::vector<uint32_t>(static_cast<size_t>(kSheet) * kSheet, 0) };
    DrawScene(out);
    bool ok = true;
    DrawTitlePlate(out, font, words.title, error, ok);
    Fill(out, kWhiteBlock, 0xFFFFFFFFu);
    for (int k = 0; k < 4 && ok; ++k)
        DrawBanner(out, font, kBanners[k], words.banners[k], error, ok);
    for (int k = 0; k < 4; ++k)
        DrawIcon(out, k);
    return ok && DrawLabels(out, font, words, error);
}

Picture MakeMenuAnimPicture(uint32_t frame)
{
    Picture p { kMenuAnimSide, kMenuAnimSide, std::vector<uint32_t>(kMenuAnimSide * kMenuAnimSide, 0) };
    const Box all { 0, 0, static_cast<int>(kMenuAnimSide), static_cast<int>(kMenuAnimSide) };
    const double c = kMenuAnimSide / 2.0;
    // Twenty-four beads on a ring; the bright one goes round once a loop with a fading tail.
    for (uint32_t i = 0; i < kMenuAnimFrames; ++i) {
        // Bead i sits at angle 2πi/n measured from the top. Because y points down, the beads
        // advance clockwise.
        const double angle = 2.0 * kPi * i / kMenuAnimFrames - kPi / 2;
        // Counts how many steps bead i lags the frame, modulo the loop. Example: at frame 0, bead
        // 0 has glow 1, bead 23 lags 1 step and glows 7/8, and bead 17 lags 7 and glows 1/8; beads
        // 8 or more behind glow 0.
        const uint32_t behind = (frame + kMenuAnimFrames - i) % kMenuAnimFrames;
        const double glow = behind < 8 ? 1.0 - behind / 8.0 : 0.0;
        const uint32_t colour = Mix(0x6040A0E0u, 0xFFE0F4FFu, glow);
        // The ring has radius 24 around the centre, and each bead grows from radius 2 to 3.5 with
        // its glow.
        Disc(p, all, c + 24 * std::cos(angle), c + 24 * std::sin(angle), 2.0 + 1.5 * glow, colour);
    }
    // The core breathes once a loop.
    const double breath = 0.5 + 0.5 * std::sin(2.0 * kPi * frame / kMenuAnimFrames);
    // breath is 0.5 at frame 0, 1 a quarter loop later and 0 at three quarters. It sets both the
    // halo radius (9-12) and its colour, and the opaque core of radius 5 is drawn over the halo.
    Disc(p, all, c, c, 9.0 + 3.0 * breath, Mix(0x803060C0u, 0xE060A0F0u, breath));
    Disc(p, all, c, c, 5.0, 0xFFE0F0FFu);
    // Every texel is quantized, transparent ones included.
    for (uint32_t& px : p.pixels)
        px = Quantize4(px);
    return p;
}

bool BuildMenuPicture(const std::string& kind, const std::vector<std::string>& args, const std::string& dir,
                      UnifontSet& font, bool& fontLoaded, std::vector<uint8_t>& out, std::string& error)
{
    // Any kind other than menuanim is built as the menu background.
    if (kind == "menuanim") {
        char* end = nullptr;
        // Without exactly one argument no number is parsed, and the size test below rejects the
        // call before `end` is read.
        const unsigned long frame = args.size() == 1 ? std::strtoul(args[0].c_str(), &end, 10) : kMenuAnimFrames;
        // Rejects text with no digits, text with trailing characters, and any frame of
        // kMenuAnimFrames or more.
        if (args.size() != 1 || end == args[0].c_str() || *end != '\0' || frame >= kMenuAnimFrames) {
            error = "menuanim: expected the frame number (0-23)";
            return false;
        }
        out = EncodeTga(MakeMenuAnimPicture(static_cast<uint32_t>(frame)));
        return true;
    }
    // The words file is found relative to `dir`. With a wrong argument count the stream is given
    // an empty path, and the test below reports the problem.
    std::ifstream in(args.size() == 1 ? dir + "/" + args[0] : std::string(), std::ios::binary);
    if (args.size() != 1 || !in) {
        error = "menuback: expected the path of a readable words file";
        return false;
    }
    std::stringstream text;
    // Reads the whole file into memory before parsing.
    text << in.rdbuf();
    MenuWords words;
    if (!ParseMenuWords(text.str(), words, error)) {
        // The parse error is prefixed with the words file's name.
        error = args[0] + ": " + error;
        return false;
    }
    // The font is read from DefaultUnifontDir, not from `dir`, and only on the first background
    // built with a given flag; later calls reuse the caller's set.
    if (!fontLoaded) {
        if (!LoadUnifont(DefaultUnifontDir(), font, error))
            return false;
        fontLoaded = true;
    }
    Picture picture;
    if (!MakeMenuBackPicture(words, font, picture, error)) {
        // Drawing errors are prefixed with the words file's name as well.
        error = args[0] + ": " + error;
        return false;
    }
    out = EncodeTga(picture);
    return true;
}

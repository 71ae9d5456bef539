/*
 * Draws the pack's pictures in code and encodes them. BuildPicture checks an entry's GENERATOR
 * WIDTH HEIGHT arguments, makes a Picture with the noise, atlas, release, logo or town map
 * generator, and writes it as TGA or BMP depending on the entry name's extension. Pixels are
 * 0xAARRGGBB words, stored row by row from the top. The atlas path first parses a rectangle
 * manifest, then paints each rectangle in order with the band, balloon or character-art painter.
 * The logo and badge text share one 5 x 7 capital font and a straight-alpha blend, and the noise
 * uses its own integer hash, so a rebuild gives the same pixels.
 */
#include "Pictures.h"
#include "TownMapPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Zero is excluded because 0 & (0 - 1) is also 0. Example: 64 & 63 = 0 passes, while 96 & 95 = 64
// fails.
bool IsPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// A small integer hash, so the pictures never depend on a library's generator.
uint32_t Hash(uint32_t x)
{
    // Xor-shifts and multiplies by odd constants are each invertible mod 2^32, so distinct inputs
    // stay distinct, and neighbouring pixel indices give unrelated outputs.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Each of the four bytes, alpha included, moves from a to b on its own: t = 0 gives a and t = 1
// gives b. Example channel 0x20 to 0xA0 at t = 0.25: 32 + 128 * 0.25 = 64. The clamp guards t
// outside 0 to 1.
uint32_t Lerp(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        auto c = static_cast<int32_t>(std::lround(ca + (cb - ca) * t));
        out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

// Exactly eight hex digits in AARRGGBB order, and strtoul must stop at the end, so "FF00GG00"
// fails.
bool ParseColour(const std::string& text, uint32_t& out)
{
    if (text.size() != 8)
        return false;
    char* end = nullptr;
    out = static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 16));
    return end == text.c_str() + 8;
}

// Nine digits at most keep any value below 10^9, so stoul cannot throw, and x + w or y + h of two
// values stays below 2^32 in MakeAtlasPicture's bounds check.
bool ParseUint(const std::string& text, uint32_t& out)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    out = static_cast<uint32_t>(std::stoul(text));
    return true;
}

// Capitals of the badge, 5 x 7 cells, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
// Eight capitals, enough for RELEASE and VELDRAN. StampText leaves a blank cell for any other
// character, while MakeReleasePicture uses the table directly for its fixed word.
constexpr Glyph kGlyphs[] = {
    { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
    { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } },
    { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
    { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } },
    { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'D', { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E } },
    { 'N', { 0x11, 0x19, 0x15, 0x15, 0x13, 0x11, 0x11 } },
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// Stamps capitals of `scale` pixels a cell, centred on (cx, top).
void StampText(Picture& p, const char* text, uint32_t scale, uint32_t cx, uint32_t top, uint32_t colour)
{
    // The text spans count * 6 cells less the last gap column. Example "VELDRAN" at scale 4: 7 *
    // 24 - 4 = 164 pixels, so left = cx - 82. The min keeps left from wrapping below zero when the
    // text is wider than 2 * cx.
    const uint32_t count = static_cast<uint32_t>(std::strlen(text));
    const uint32_t advance = 6 * scale;
    const uint32_t left = cx - std::min(cx, (count * advance - scale) / 2);
    for (uint32_t k = 0; k < count; ++k) {
        const Glyph* glyph = FindGlyph(text[k]);
        if (glyph == nullptr)
            continue;
        for (uint32_t row = 0; row < 7; ++row)
            for (uint32_t col = 0; col < 5; ++col) {
                // 0x10 >> col tests the columns left to right: the row 0x1E of 'R' lights columns
                // 0 to 3.
                if ((glyph->rows[row] & (0x10 >> col)) == 0)
                    continue;
                for (uint32_t dy = 0; dy < scale; ++dy)
                    for (uint32_t dx = 0; dx < scale; ++dx) {
                        uint32_t px = left + k * advance + col * scale + dx, py = top + row * scale + dy;
                        // Cells past the picture's right or bottom edge are dropped rather than
                        // wrapped.
                        if (px < p.width && py < p.height)
                            p.pixels[static_cast<size_t>(py) * p.width + px] = colour;
                    }
            }
    }
}

// Blends `colour` over the pixel with the given coverage (0-1) of its alpha.
void Cover(Picture& p, uint32_t x, uint32_t y, uint32_t colour, double coverage)
{
    // Zero coverage returns before the pixel is touched, so the whole-picture loops of DrawRing
    // and DrawDiamond leave pixels outside the shape unchanged.
    if (coverage <= 0.0)
        return;
    uint32_t& dst = p.pixels[static_cast<size_t>(y) * p.width + x];
    // Straight-alpha over: the source alpha is scaled by coverage, the output alpha is a + da(1 -
    // a), and the colours are weighted by their alphas and divided by the output alpha. Example:
    // an opaque source at coverage 0.5 over a transparent pixel keeps the source colour with alpha
    // lround(127.5) = 128; over an opaque pixel each channel becomes the average.
    const double a = ((colour >> 24) & 0xFF) / 255.0 * std::min(coverage, 1.0);
    const double da = ((dst >> 24) & 0xFF) / 255.0;
    const double oa = a + da * (1.0 - a);
    uint32_t out = static_cast<uint32_t>(std::lround(oa * 255.0)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double sc = (colour >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        // oa is zero only when both alphas are zero; the colour is then 0 rather than a division
        // by zero.
        const double c = oa > 0.0 ? (sc * a + dc * da * (1.0 - a)) / oa : 0.0;
        out |= static_cast<uint32_t>(std::clamp<long>(std::lround(c), 0, 255)) << shift;
    }
    dst = out;
}

// A ring between two radii (a disc when inner is 0), soft at both edges.
void DrawRing(Picture& p, double cx, double cy, double inner, double outer, uint32_t colour)
{
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            // The edge ramps measure from the pixel centre: outer - d + 0.5 gives full cover half
            // a pixel inside the radius and none half a pixel outside. Example outer 10: d = 9.5
            // gives 1, 10 gives 0.5, 10.5 gives 0. The inner edge mirrors this, and min keeps only
            // pixels inside both.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::min(std::clamp(outer - d + 0.5, 0.0, 1.0),
                                          inner > 0.0 ? std::clamp(d - inner + 0.5, 0.0, 1.0) : 1.0);
            Cover(p, x, y, colour, cover);
        }
}

// A square turned by 45 degrees (|dx| + |dy| below the radius), outlined when inner is non-zero.
void DrawDiamond(Picture& p, double cx, double cy, double inner, double outer, uint32_t colour)
{
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            // These are the same ramps with the sum of the axis distances, so the soft edges run
            // along the diamond's four sides.
            const double d = std::fabs(x + 0.5 - cx) + std::fabs(y + 0.5 - cy);
            const double cover = std::min(std::clamp(outer - d + 0.5, 0.0, 1.0),
                                          inner > 0.0 ? std::clamp(d - inner + 0.5, 0.0, 1.0) : 1.0);
            Cover(p, x, y, colour, cover);
        }
}

} // namespace

Picture MakeNoisePicture(uint32_t width, uint32_t height, uint32_t seed)
{
    Picture p { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height) };
    for (uint32_t y = 0; y < height; ++y) {
        // Faint scan lines every other row; the height is even, so the pattern wraps.
        uint32_t band = (y & 1) != 0 ? 24 : 0;
        for (uint32_t x = 0; x < width; ++x) {
            // Example: a hash byte of 255 becomes 40 + 200 = 240, and 0 becomes 40; odd rows are
            // 24 darker, so 216 and 16. Every pixel is an opaque grey with equal red, green and
            // blue.
            uint32_t v = Hash(seed * 0x9E3779B9u ^ (y * width + x)) & 0xFF;
            v = 40 + v * 200 / 255;
            v = v > band ? v - band : 0;
            p.pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    }
    return p;
}

namespace {

// Fills one rectangle in a top-to-bottom colour band (a lit tube) or as a cap of the boot bar.
void DrawBand(const AtlasRect& r, uint32_t c0, uint32_t c1, Picture& out)
{
    // Every style except solid blends two colours, the round caps included.
    const bool twoColours = r.style != "solid";
    const double radius = r.h / 2.0;
    for (uint32_t j = 0; j < r.h; ++j) {
        // Top colour to bottom colour and back, a lit tube.
        double t = r.h > 1 ? 1.0 - std::fabs(2.0 * j / (r.h - 1) - 1.0) : 0.0;
        // t is 0 on the first and last rows and 1 in the middle, and Lerp(c1, c0, t) puts the
        // second colour at the edges and the first in the middle. Example h = 5: t = 0, 0.5, 1,
        // 0.5, 0. A one-row band gets the second colour.
        uint32_t colour = twoColours ? Lerp(c1, c0, t) : c0;
        for (uint32_t i = 0; i < r.w; ++i) {
            uint32_t pixel = colour;
            if (r.style == "round-left" || r.style == "round-right") {
                // The cap is a half disc against the rectangle's outer side, soft at its edge.
                double cx = r.style == "round-left" ? r.w : 0.0;
                double dx = (i + 0.5) - cx, dy = (j + 0.5) - radius;
                // d is the ellipse distance, with semi-axes w and h / 2, from the centre on the
                // rectangle's inner side, so d = 1 on the curve. The cover ramps over about a
                // pixel, scaled by the shorter semi-axis, and only alpha drops while the colour is
                // kept.
                double d = std::sqrt((dx / r.w) * (dx / r.w) + (dy / radius) * (dy / radius));
                double cover = std::clamp((1.0 - d) * std::min<double>(radius, r.w) + 0.5, 0.0, 1.0);
                auto alpha = static_cast<uint32_t>(std::lround(((pixel >> 24) & 0xFF) * cover));
                pixel = (pixel & 0x00FFFFFFu) | alpha << 24;
            }
            // Pixels are overwritten, not blended; MakeAtlasPicture has already checked that the
            // rectangle lies inside the sheet.
            out.pixels[static_cast<size_t>(r.y + j) * out.width + (r.x + i)] = pixel;
        }
    }
}

// A speech balloon: a rounded body over rows 2 to h - 8 with a tail at the bottom left. Between
// the rounded ends every column is alike, so the middle column can be stretched.
void DrawBalloon(const AtlasRect& r, uint32_t body, uint32_t outline, Picture& out)
{
    const int w = static_cast<int>(r.w), h = static_cast<int>(r.h);
    // The body's corner radius is fixed at 5 pixels, and the tail takes rows bottom + 1 to h - 1.
    const int top = 2, bottom = h - 8, radius = 5;
    auto inside = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= w || j >= h)
            return false;
        if (j >= top && j <= bottom) {
            // The rounded ends: distance from the nearest corner centre.
            int cx = i < radius ? radius : (i >= w - radius ? w - 1 - radius : i);
            int cy = j < top + radius ? top + radius : (j > bottom - radius ? bottom - radius : j);
            int dx = i - cx, dy = j - cy;
            return dx * dx + dy * dy <= radius * radius;
        }
        // The tail below the left end: a wedge narrowing down and to the left.
        int depth = j - bottom;
        // Rows above `top` give a negative depth and stay empty. Tail example: depth 1 covers
        // columns 5 to 11, depth 4 columns 3 to 8, depth 7 columns 2 to 5, so it narrows and leans
        // left.
        return depth > 0 && depth < h - bottom && i >= 5 - depth / 2 && i <= 12 - depth;
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!inside(i, j))
                continue;
            // An inside pixel with any 4-neighbour outside, or on the rectangle's border, is
            // outline, giving a one-pixel line around body and tail alike.
            bool edge = !inside(i - 1, j) || !inside(i + 1, j) || !inside(i, j - 1) || !inside(i, j + 1);
            out.pixels[static_cast<size_t>(r.y + j) * out.width + (r.x + i)] = edge ? outline : body;
        }
}

// Character art: palette lines "C AARRGGBB", then one row of characters per pixel row.
bool DrawPixels(const AtlasRect& r, const std::string& text, Picture& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // The palette is keyed by byte value; `known` separates unset characters from a colour of
    // 00000000. A palette line applies to the rows after it.
    uint32_t palette[256] = {};
    bool known[256] = {};
    uint32_t row = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        uint32_t colour = 0;
        if (line.size() == 10 && line[1] == ' ' && ParseColour(line.substr(2), colour)) {
            known[static_cast<uint8_t>(line[0])] = true;
            palette[static_cast<uint8_t>(line[0])] = colour;
            continue;
        }
        // Too many rows fail here and too few after the loop.
        if (line.size() != r.w || row >= r.h) {
            error = r.name + ": every row is " + std::to_string(r.w) + " characters and there are " +
                std::to_string(r.h) + " rows";
            return false;
        }
        for (uint32_t i = 0; i < r.w; ++i) {
            auto c = static_cast<uint8_t>(line[i]);
            if (!known[c]) {
                error = r.name + ": '" + line.substr(i, 1) + "' is not in the palette";
                return false;
            }
            out.pixels[static_cast<size_t>(r.y + row) * out.width + (r.x + i)] = palette[c];
        }
        ++row;
    }
    if (row != r.h) {
        error = r.name + ": " + std::to_string(row) + " rows instead of " + std::to_string(r.h);
        return false;
    }
    return true;
}

} // namespace

bool ParseAtlasManifest(const std::string& manifest, std::vector<AtlasRect>& out, std::string& error)
{
    out.clear();
    std::istringstream lines(manifest);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        // Everything from the first '|' on is the description and is not parsed; shares= words are
        // collected wherever they stand before it and do not count as positional words.
        size_t bar = line.find('|');
        std::istringstream words(line.substr(0, bar));
        std::vector<std::string> w;
        AtlasRect r;
        for (std::string s; words >> s;) {
            if (s.rfind("shares=", 0) == 0)
                r.shares.push_back(s.substr(7));
            else
                w.push_back(s);
        }
        // Blank and '#' lines are skipped before the '|' check, so comments need no description.
        if (w.empty() || w[0][0] == '#')
            continue;
        if (bar == std::string::npos)
            return fail("every rectangle says what it shows after '|'");
        // Seven words at least: name, four numbers, style and one argument.
        if (w.size() < 7 || !ParseUint(w[1], r.x) || !ParseUint(w[2], r.y) || !ParseUint(w[3], r.w) ||
            !ParseUint(w[4], r.h))
            return fail("expected NAME X Y W H STYLE ARGUMENTS");
        r.name = w[0];
        r.style = w[5];
        r.args.assign(w.begin() + 6, w.end());
        r.line = lineNumber;
        const bool oneColour = r.style == "solid";
        const bool twoColours = r.style == "gradient" || r.style == "round-left" || r.style == "round-right" ||
            r.style == "balloon";
        if (!oneColour && !twoColours && r.style != "pixels")
            return fail("unknown style " + r.style);
        uint32_t colour = 0;
        if ((oneColour && r.args.size() != 1) || (twoColours && r.args.size() != 2))
            return fail(r.style + " takes " + (oneColour ? "one colour" : "two colours"));
        if (r.style == "pixels" && r.args.size() != 1)
            return fail("pixels takes the file of its character art");
        // Colours are only validated here and `colour` is discarded; MakeAtlasPicture parses them
        // again when drawing.
        if (r.style != "pixels")
            for (const std::string& c : r.args)
                if (!ParseColour(c, colour))
                    return fail("bad colour " + c);
        out.push_back(std::move(r));
    }
    return true;
}

bool MakeAtlasPicture(uint32_t width, uint32_t height, const std::string& manifest, Picture& out, std::string& error,
                      const AtlasFileReader& readFile)
{
    // The sheet starts fully transparent, and any area no rectangle covers stays so.
    out = Picture { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0) };
    std::vector<AtlasRect> rects;
    if (!ParseAtlasManifest(manifest, rects, error))
        return false;
    // Rectangles paint in manifest order and overwrite, so a later overlapping rectangle wins,
    // wholly for bands and art, only inside its shape for a balloon.
    for (const AtlasRect& r : rects) {
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(r.line) + ": " + reason;
            return false;
        };
        if (r.w == 0 || r.h == 0 || r.x + r.w > width || r.y + r.h > height)
            return fail(r.name + " lies outside the sheet");
        uint32_t c0 = 0, c1 = 0;
        if (r.style == "pixels") {
            std::string text;
            if (!readFile || !readFile(r.args[0], text))
                return fail(r.args[0] + " cannot be read");
            std::string reason;
            if (!DrawPixels(r, text, out, reason))
                return fail(reason);
            continue;
        }
        // The results are ignored because ParseAtlasManifest has already checked these colours; c1
        // stays 0 for solid.
        ParseColour(r.args[0], c0);
        if (r.args.size() > 1)
            ParseColour(r.args[1], c1);
        if (r.style == "balloon")
            DrawBalloon(r, c0, c1, out);
        else
            DrawBand(r, c0, c1, out);
    }
    return true;
}

Picture MakeReleasePicture(uint32_t width, uint32_t height)
{
    // Example height 64, row 32, not on the border: shade 0x30 + 32 * 0x40 / 64 = 0x50, so the
    // pixel is 0xE00050A0, a translucent blue darkening upward. Border pixels are opaque.
    Picture p { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0) };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            bool edge = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
            uint32_t shade = 0x30 + y * 0x40 / height;
            p.pixels[static_cast<size_t>(y) * width + x] = edge ? 0xFFE0C060u : (0xE0000000u | shade << 8 | (shade * 2));
        }
    const char* text = "RELEASE";
    // The word is 41 * scale wide and 7 * scale tall; width / 48 keeps it inside the width, and
    // height / 10 leaves a margin. Example 256 x 64: scale min(6, 5) = 5, text 205 x 35, left 25,
    // top 14.
    const uint32_t scale = std::max<uint32_t>(1, std::min(height / 10, width / 48));
    const uint32_t advance = 6 * scale, count = 7;
    uint32_t left = (width - std::min(width, count * advance - scale)) / 2;
    uint32_t top = (height - std::min(height, 7 * scale)) / 2;
    for (uint32_t k = 0; k < count; ++k) {
        const Glyph* glyph = nullptr;
        // Every letter of RELEASE is in kGlyphs, so glyph is set before use.
        for (const Glyph& g : kGlyphs)
            if (g.c == text[k])
                glyph = &g;
        for (uint32_t row = 0; row < 7; ++row)
            for (uint32_t col = 0; col < 5; ++col) {
                if ((glyph->rows[row] & (0x10 >> col)) == 0)
                    continue;
                for (uint32_t dy = 0; dy < scale; ++dy)
                    for (uint32_t dx = 0; dx < scale; ++dx) {
                        uint32_t px = left + k * advance + col * scale + dx, py = top + row * scale + dy;
                        if (px < width && py < height)
                            p.pixels[static_cast<size_t>(py) * width + px] = 0xFFFFFFFFu;
                    }
            }
    }
    return p;
}

Picture MakeLogoPicture(uint32_t width, uint32_t height, uint32_t design)
{
    Picture p { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0) };
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 2.0;
    // The name's cells follow the picture's size: seven letters fill about two thirds of its width.
    const uint32_t cell = std::max<uint32_t>(1, width / 64);
    const uint32_t textHeight = 7 * cell;
    // Any design number maps to one of five layouts, though BuildPicture passes only 0 to 4.
    switch (design % 5) {
    case 0: // the name on a night-blue disc inside a gold ring
        DrawRing(p, cx, cy, 0.0, r * 0.86, 0xFF142850u);
        DrawRing(p, cx, cy, r * 0.86, r * 0.96, 0xFFE0B040u);
        StampText(p, "VELDRAN", cell, width / 2, height / 2 - textHeight / 2, 0xFFFFFFFFu);
        break;
    case 1: // an outlined diamond above the name, for the grey background
        DrawDiamond(p, cx, cy * 0.8, r * 0.42, r * 0.52, 0xFFF0F0F0u);
        DrawDiamond(p, cx, cy * 0.8, 0.0, r * 0.2, 0xFF60A0E0u);
        StampText(p, "VELDRAN", cell, width / 2, height * 3 / 4, 0xFFF0F0F0u);
        break;
    case 2: // three bars of a growing length over the name
        for (uint32_t bar = 0; bar < 3; ++bar) {
            // Example width 256: half-widths 32, 57 and 83, so the bars are 64, 114 and 166 wide.
            // Each lower bar has red and green 0x10 less.
            const uint32_t half = width / 8 + bar * width / 10, top = height / 5 + bar * height / 9;
            for (uint32_t y = top; y < top + height / 16; ++y)
                for (uint32_t x = width / 2 - half; x < width / 2 + half; ++x)
                    Cover(p, x, y, 0xFF40C080u - bar * 0x00101000u, 1.0);
        }
        StampText(p, "VELDRAN", cell, width / 2, height * 2 / 3, 0xFFFFFFFFu);
        break;
    case 3: // dark marks for the white background: a red disc and the name below it
        DrawRing(p, cx, cy * 0.7, 0.0, r * 0.28, 0xFFC02030u);
        DrawRing(p, cx, cy * 0.7, r * 0.32, r * 0.36, 0xFF202020u);
        StampText(p, "VELDRAN", cell, width / 2, height * 2 / 3, 0xFF202020u);
        break;
    default: // the initial in a gold ring
        DrawRing(p, cx, cy, r * 0.78, r * 0.92, 0xFFE0B040u);
        // At six times the cell the initial is 42 cells tall, and textHeight * 3 is 21 cells, half
        // of that, so the V is centred vertically.
        StampText(p, "V", cell * 6, width / 2, height / 2 - textHeight * 3, 0xFFFFFFFFu);
        break;
    }
    return p;
}

std::vector<uint8_t> EncodeTga(const Picture& picture)
{
    // The 18-byte header sets type 2 at byte 2, 16-bit little-endian sides at bytes 12 and 14, and
    // 32 bits per pixel; BuildPicture's 4096 limit fits those 16 bits.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    out[12] = static_cast<uint8_t>(picture.width);
    out[13] = static_cast<uint8_t>(picture.width >> 8);
    out[14] = static_cast<uint8_t>(picture.height);
    out[15] = static_cast<uint8_t>(picture.height >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, top-left origin
    for (uint32_t p : picture.pixels) {
        // 0xAARRGGBB written low byte first gives blue, green, red, alpha, the order TGA stores,
        // rows from the top as the descriptor says.
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 24));
    }
    return out;
}

std::vector<uint8_t> EncodeBmp(const Picture& picture)
{
    // BMP rows pad to a multiple of four bytes: width 5 gives 15 bytes, padded to 16.
    uint32_t rowBytes = (picture.width * 3 + 3) & ~3u;
    uint32_t imageBytes = rowBytes * picture.height;
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header. A positive height, 24 bits and
    // no compression follow, and alpha is dropped.
    u32(54 + imageBytes);
    u32(0);
    u32(54);
    u32(40);
    u32(picture.width);
    u32(picture.height);
    u16(1);
    u16(24);
    u32(0);
    u32(imageBytes);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // A positive height means rows are stored bottom-up, so y runs from height - 1 down to 0.
    for (uint32_t y = picture.height; y-- > 0;) {
        size_t start = out.size();
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint32_t p = picture.At(x, y);
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        // resize adds the zero padding bytes.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

bool BuildPicture(const std::string& name, const std::vector<std::string>& args, const std::string& dir,
                  std::vector<uint8_t>& out, std::string& error)
{
    uint32_t width = 0, height = 0;
    if (args.size() < 3 || !ParseUint(args[1], width) || !ParseUint(args[2], height)) {
        error = "picture: expected GENERATOR WIDTH HEIGHT ...";
        return false;
    }
    // The side checks apply to every generator before its own arguments are read.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > 4096 || height > 4096) {
        error = "picture: sides must be powers of two up to 4096";
        return false;
    }
    Picture picture;
    const std::string& generator = args[0];
    if (generator == "noise") {
        uint32_t seed = 0;
        if (args.size() != 4 || !ParseUint(args[3], seed)) {
            error = "picture noise: expected WIDTH HEIGHT SEED";
            return false;
        }
        picture = MakeNoisePicture(width, height, seed);
    } else if (generator == "atlas") {
        if (args.size() != 4) {
            error = "picture atlas: expected WIDTH HEIGHT MANIFEST";
            return false;
        }
        // The manifest path is relative to the pack directory, and its character art is relative
        // to the manifest's own directory.
        std::ifstream in(dir + "/" + args[3], std::ios::binary);
        if (!in) {
            error = args[3] + " cannot be read";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        // Character art lies beside the manifest.
        const std::string manifestDir = std::filesystem::path(dir + "/" + args[3]).parent_path().string();
        auto readFile = [&](const std::string& file, std::string& content) {
            std::ifstream art(manifestDir + "/" + file, std::ios::binary);
            if (!art)
                return false;
            std::stringstream all;
            all << art.rdbuf();
            content = all.str();
            return true;
        };
        // Atlas errors already begin "line N: ", so the result reads "MANIFEST: line N: reason".
        if (!MakeAtlasPicture(width, height, text.str(), picture, error, readFile)) {
            error = args[3] + ": " + error;
            return false;
        }
    } else if (generator == "release") {
        if (args.size() != 3) {
            error = "picture release: expected WIDTH HEIGHT";
            return false;
        }
        picture = MakeReleasePicture(width, height);
    } else if (generator == "logo") {
        uint32_t design = 0;
        if (args.size() != 4 || !ParseUint(args[3], design) || design > 4) {
            error = "picture logo: expected WIDTH HEIGHT DESIGN (0-4)";
            return false;
        }
        picture = MakeLogoPicture(width, height, design);
    } else if (generator == "townmap") {
        uint32_t town = 0;
        // Town maps take only their fixed side and a town number below kTownMapPictures.
        if (args.size() != 4 || !ParseUint(args[3], town) || town >= kTownMapPictures || width != kTownMapSide
            || height != kTownMapSide) {
            error = "picture townmap: expected 256 256 TOWN (0-4)";
            return false;
        }
        picture = MakeTownMapPicture(town);
    } else {
        error = "picture: unknown generator " + generator;
        return false;
    }
    // The extension is compared case-insensitively and decides only the encoding; since the
    // picture is already drawn, any other extension fails after drawing.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0) {
        out = EncodeBmp(picture);
    } else if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0) {
        out = EncodeTga(picture);
    } else {
        error = "picture: the entry's name must end in .tga or .bmp";
        return false;
    }
    return true;
}

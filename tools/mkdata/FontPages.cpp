/*
 * Builds the font page textures and the emoji sheet from text sources. UnifontSet reads GNU
 * Unifont .hex lines into a map keyed by code point and keeps the first glyph seen for each code,
 * so the file order in LoadUnifont decides which form wins. MakeFontPageCoverage walks a page's
 * 1024 cells. For each cell it turns the glyph number into code page 932 bytes with GlyphCode,
 * converts those bytes to a code point, fits the Unifont glyph into its cell and sets coverage.
 * MakeFontPageTga turns that coverage into white texels with alpha and run-length encodes them
 * with EncodeTga32. MakeEmojiSheet parses a palette-and-picture text into ARGB texels.
 */
#include "FontPages.h"

#include "platform/ByteReader.h"
#include "platform/Cp932.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character; callers
// treat -1 as a malformed digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The code point of a UTF-8 text holding exactly one character, or -1.
int32_t SingleCodePoint(const std::string& s)
{
    if (s.empty())
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    // The lead byte fixes the sequence length, and the string must be exactly that long, so text
    // with more than one character gives -1.
    int len = p[0] < 0x80 ? 1 : (p[0] >> 5) == 6 ? 2 : (p[0] >> 4) == 14 ? 3 : (p[0] >> 3) == 30 ? 4 : 0;
    if (len == 0 || static_cast<size_t>(len) != s.size())
        return -1;
    if (len == 1)
        return p[0];
    // The lead keeps its payload bits and each further byte adds 6 bits. Example: E3 81 82 has
    // length 3, so the lead keeps its low 4 bits (3), then 3 becomes 0xC1, then 0x3042.
    int32_t cp = p[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i)
        cp = cp << 6 | (p[i] & 0x3F);
    return cp;
}

// The Unicode character of a code page 932 code, or -1 when the code has none.
int32_t CodePointOf(const std::string& code)
{
    std::string utf8 = plat::ToUtf8(code);
    int32_t cp = SingleCodePoint(utf8);
    // The converter answers '?' for codes it cannot map.
    if (cp == '?' && code != "?")
        return -1;
    // A code whose UTF-8 form is not exactly one character also ends here as -1, by way of
    // SingleCodePoint.
    return cp;
}

// Puts a 16 x 16 glyph into the 15 x 15 corner: a glyph whose last row (column) has ink moves up
// (left) by one when its first row (column) is empty, and otherwise loses that row (column).
void FitDoubleByte(const UnifontGlyph& g, uint16_t out[16])
{
    uint16_t rows[16];
    // Rows keep bit 15 as the leftmost column. An 8-wide glyph fills bits 15-8, so shifting it
    // right by 4 puts it in columns 4-11 of the 16.
    for (int r = 0; r < 16; ++r)
        rows[r] = g.width == 16 ? g.rows[r] : static_cast<uint16_t>(g.rows[r] >> 4); // 8 wide: centred
    uint16_t columns = 0;
    for (uint16_t r : rows)
        columns |= r;
    // Ink in the last column (bit 0) is kept by shifting every row left when the first column (bit
    // 15) is free; otherwise the mask below clears that column.
    if ((columns & 1) != 0 && (columns & 0x8000) == 0)
        for (uint16_t& r : rows)
            r = static_cast<uint16_t>(r << 1);
    for (uint16_t& r : rows)
        r &= 0xFFFE;
    // With shift 1, output row r takes row r + 1, so rows 1-15 land in rows 0-14. With shift 0,
    // row 15 is dropped. In both cases output row 15 is 0.
    int shift = (rows[15] != 0 && rows[0] == 0) ? 1 : 0;
    for (int r = 0; r < 16; ++r)
        out[r] = (r + shift < 15) ? rows[r + shift] : 0;
}

// A single-byte glyph keeps the left 8 columns and, like the double-byte ones, an empty last row.
void FitSingleByte(const UnifontGlyph& g, uint16_t out[16])
{
    // Uses the same row rule as FitDoubleByte; the mask 0xFF00 keeps columns 0-7, where AddHexFile
    // puts an 8-wide glyph.
    int shift = (g.rows[15] != 0 && g.rows[0] == 0) ? 1 : 0;
    for (int r = 0; r < 16; ++r)
        out[r] = (r + shift < 15) ? static_cast<uint16_t>(g.rows[r + shift] & 0xFF00) : 0;
}

} // namespace

// Reads line by line and tolerates CR endings and blank lines. The first malformed line stops the
// read and puts its line number in the error, but glyphs from earlier lines stay added.
bool UnifontSet::AddHexFile(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        std::string hex = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        // The code is 1 to 6 hex digits before the colon. 32 digits mean 16 rows of 2 digits (8
        // wide); 64 digits mean 16 rows of 4 digits (16 wide).
        if (colon == std::string::npos || colon == 0 || colon > 6 || (hex.size() != 32 && hex.size() != 64)) {
            error = path + ":" + std::to_string(lineNumber) + ": expected CODE:HEX with 32 or 64 digits";
            return false;
        }
        uint32_t code = 0;
        bool ok = true;
        // A bad digit only clears ok, and the error is reported once the line has been parsed.
        for (size_t i = 0; i < colon; ++i) {
            int v = HexValue(line[i]);
            ok = ok && v >= 0;
            code = code << 4 | static_cast<uint32_t>(v < 0 ? 0 : v);
        }
        UnifontGlyph g;
        g.width = hex.size() == 32 ? 8 : 16;
        const size_t digitsPerRow = static_cast<size_t>(g.width / 4);
        for (int r = 0; r < 16 && ok; ++r) {
            uint32_t row = 0;
            for (size_t d = 0; d < digitsPerRow; ++d) {
                int v = HexValue(hex[static_cast<size_t>(r) * digitsPerRow + d]);
                ok = ok && v >= 0;
                row = row << 4 | static_cast<uint32_t>(v < 0 ? 0 : v);
            }
            // An 8-wide row moves to the high byte so that bit 15 is the leftmost column for
            // either width. Example: row digits 3C become 0x3C00.
            g.rows[r] = static_cast<uint16_t>(g.width == 8 ? row << 8 : row);
        }
        if (!ok) {
            error = path + ":" + std::to_string(lineNumber) + ": not a hexadecimal glyph";
            return false;
        }
        // emplace does nothing when the code is already present, so a glyph from an earlier file
        // is never replaced.
        m_glyphs.emplace(code, g);
    }
    return true;
}

// Returns null when the set has no glyph for the code point.
const UnifontGlyph* UnifontSet::Find(uint32_t codePoint) const
{
    auto it = m_glyphs.find(codePoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

std::string DefaultUnifontDir()
{
    const char* dir = std::getenv("VELDRAN_UNIFONT_DIR");
    // An empty variable counts as unset.
    return dir && *dir ? dir : "/usr/share/unifont";
}

bool LoadUnifont(const std::string& dir, UnifontSet& font, std::string& error)
{
    // The order matters: the Japanese file is added first, and AddHexFile keeps the first glyph
    // for a code point, so its forms win over those of the main file.
    for (const char* name : { "unifont_jp.hex", "unifont.hex" }) {
        const std::string path = dir + "/" + name;
        // Each file is checked just before it is read. A missing second file ends the load after
        // the first file's glyphs were already added.
        if (!std::ifstream(path)) {
            error = path
                + " is missing: the font pages are drawn from GNU Unifont; install the Debian "
                  "package unifont (scripts/deps.sh does)";
            return false;
        }
        if (!font.AddHexFile(path, error))
            return false;
    }
    return true;
}

// Inverts the numbering in the header. Trail bytes run 0x40-0xFC (189 values); lead bytes run
// 0x81-0x9F (k 0-30), then 0xE0 onward. Example: glyph 256 gives 81 40, and glyph 6115 gives k 31,
// so E0 40.
std::string GlyphCode(int glyph)
{
    if (glyph < 0)
        return {};
    if (glyph < 256)
        return std::string(1, static_cast<char>(glyph));
    const int n = glyph - 256;
    const int k = n / 189;
    const int trail = 0x40 + n % 189;
    const int lead = k < 31 ? 0x81 + k : 0xE0 + (k - 31);
    // Numbers past lead 0xFC have no code, and trail 0x7F lies inside the range but never serves
    // as a second byte.
    if (lead > 0xFC || trail == 0x7F)
        return {};
    return std::string { static_cast<char>(lead), static_cast<char>(trail) };
}

// Stores in `drawn`, when the pointer is given, the number of cells that received a glyph.
std::vector<uint8_t> MakeFontPageCoverage(int page, const UnifontSet& font, int* drawn)
{
    std::vector<uint8_t> cover(static_cast<size_t>(kFontPageSize) * kFontPageSize, 0);
    int count = 0;
    for (int cell = 0; cell < 1024; ++cell) {
        const int glyph = page * 1024 + cell;
        const std::string code = GlyphCode(glyph);
        // A single byte that begins a double-byte code has no character of its own.
        if (code.empty() || (code.size() == 1 && plat::IsLeadByte(static_cast<unsigned char>(code[0]))))
            continue;
        const int32_t cp = CodePointOf(code);
        // Control characters and the space have nothing to draw.
        if (cp <= 0x20 || cp == 0x7F)
            continue;
        // A code with no Unicode character arrives as -1 and is caught by the test above, so this
        // cast never sees a negative value.
        const UnifontGlyph* g = font.Find(static_cast<uint32_t>(cp));
        if (!g)
            continue;
        uint16_t rows[16];
        if (code.size() == 1) {
            // A single-byte cell has only 8 columns, so a 16-wide Unifont glyph is left out.
            if (g->width != 8)
                continue;
            FitSingleByte(*g, rows);
        } else {
            FitDoubleByte(*g, rows);
        }
        // Example: cell 33 sits at column 1, row 1, so its texels start at (16, 16).
        const int x0 = (cell & 31) * kFontCellSize, y0 = (cell >> 5) * kFontCellSize;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (rows[r] & (0x8000 >> c))
                    cover[static_cast<size_t>(y0 + r) * kFontPageSize + static_cast<size_t>(x0 + c)] = 255;
        ++count;
    }
    if (drawn)
        *drawn = count;
    return cover;
}

// argb must hold width x height values, row after row from the top.
std::vector<uint8_t> EncodeTga32(int width, int height, const std::vector<uint32_t>& argb)
{
    plat::ByteWriter out;
    out.PutU8(0); // no image id
    out.PutU8(0); // no colour map
    out.PutU8(10); // run-length encoded true colour
    for (int i = 0; i < 5; ++i)
        out.PutU8(0); // no colour map: its five fields stay zero
    // The x and y origins are zero.
    out.PutU16(0);
    out.PutU16(0);
    out.PutU16(static_cast<uint16_t>(width));
    out.PutU16(static_cast<uint16_t>(height));
    out.PutU8(32);
    out.PutU8(0x28); // 8 alpha bits, top-left origin
    // A pixel is stored B, G, R, A: the ARGB word in little-endian order.
    auto put = [&](uint32_t p) { out.PutU32(p); };
    // Packets stay within one row, as readers expect.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        while (x < width) {
            int run = 1;
            // A run packet holds up to 128 copies of one pixel: the header 0x80 | (count - 1),
            // then the pixel once.
            while (x + run < width && run < 128 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                out.PutU8(static_cast<uint8_t>(0x80 | (run - 1)));
                put(row[x]);
                x += run;
                continue;
            }
            int raw = 1;
            // A raw packet stops before two equal neighbours so that they can start a run.
            // Example: A A A B C C encodes as a run of 3 A, a raw packet of 1 B and a run of 2 C.
            while (x + raw < width && raw < 128 && !(x + raw + 1 < width && row[x + raw] == row[x + raw + 1]))
                ++raw;
            out.PutU8(static_cast<uint8_t>(raw - 1));
            for (int i = 0; i < raw; ++i)
                put(row[x + i]);
            x += raw;
        }
    }
    return out.Bytes();
}

std::vector<uint8_t> MakeFontPageTga(int page, const UnifontSet& font)
{
    std::vector<uint8_t> cover = MakeFontPageCoverage(page, font);
    std::vector<uint32_t> argb(cover.size());
    for (size_t i = 0; i < cover.size(); ++i)
        argb[i] = static_cast<uint32_t>(cover[i]) << 24 | 0xFFFFFFu;
    return EncodeTga32(kFontPageSize, kFontPageSize, argb);
}

bool MakeEmojiSheet(
    const std::string& source, const std::string& sourceName, std::vector<uint32_t>& argb, std::string& error)
{
    // Texels that no picture covers stay transparent white.
    argb.assign(static_cast<size_t>(kEmojiSheetSize) * kEmojiSheetSize, 0x00FFFFFFu);
    // Colours are looked up while a picture is read, so a colour line must come before the
    // pictures that use its character. A later line for the same character applies only from then
    // on.
    std::map<char, uint32_t> palette;
    std::vector<bool> seen(kEmojiCount, false);
    std::istringstream lines(source);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = sourceName + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "colour") {
            std::string key, value;
            if (!(words >> key >> value) || key.size() != 1 || value.size() != 8)
                return fail("expected: colour CHAR AARRGGBB");
            char* end = nullptr;
            // The test on `end` rejects any non-hexadecimal character among the eight digits.
            unsigned long v = std::strtoul(value.c_str(), &end, 16);
            if (*end != '\0')
                return fail("bad colour " + value);
            palette[key[0]] = static_cast<uint32_t>(v);
        } else if (keyword == "emoji") {
            int index = -1;
            // The rest of the emoji line (its name) is not read.
            if (!(words >> index) || index < 0 || index >= kEmojiCount)
                return fail("expected: emoji INDEX NAME (index 0-46)");
            if (seen[static_cast<size_t>(index)])
                return fail("emoji " + std::to_string(index) + " is drawn twice");
            seen[static_cast<size_t>(index)] = true;
            // Example: index 14 is the second picture of row 1, at (20, 20); index 46 lands at
            // (140, 60).
            const int x0 = (index % 13) * kEmojiPitch, y0 = (index / 13) * kEmojiPitch;
            for (int r = 0; r < kEmojiHeight; ++r) {
                // Picture rows are counted too, so errors name the right line. Inside a picture,
                // blank lines and '#' lines count as rows and are not skipped.
                ++lineNumber;
                if (!std::getline(lines, line))
                    return fail("the picture ends early");
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (static_cast<int>(line.size()) != kEmojiWidth)
                    return fail("picture rows are " + std::to_string(kEmojiWidth) + " characters");
                for (int c = 0; c < kEmojiWidth; ++c) {
                    auto it = palette.find(line[static_cast<size_t>(c)]);
                    if (it == palette.end())
                        return fail(std::string("no colour for '") + line[static_cast<size_t>(c)] + "'");
                    argb[static_cast<size_t>(y0 + r) * kEmojiSheetSize + static_cast<size_t>(x0 + c)]
                        = it->second;
                }
            }
        } else {
            return fail("unknown line " + keyword);
        }
    }
    // Every index must appear once, and the first missing one is reported.
    for (int i = 0; i < kEmojiCount; ++i)
        if (!seen[static_cast<size_t>(i)]) {
            error = sourceName + ": emoji " + std::to_string(i) + " is missing";
            return false;
        }
    return true;
}

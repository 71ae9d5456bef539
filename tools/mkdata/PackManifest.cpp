/*
 * Turns the pack manifest into the ordered list of pack entries. BuildPackSources reads the
 * manifest line by line, skips blank and '#' lines, and hands each NAME KIND ARGS line to the
 * matching maker: plain or converted files, item and enemy id lists, pictures, font pages, the
 * emoji sheet and the menu pictures. The id lists come from MakeItemList and MakeEnemyList and
 * become bytes through ToBytes. One Unifont set and its loaded flag live for the whole run, so
 * font pages and the menu sheet share a single load. The first bad line ends the build.
 */
#include "PackManifest.h"

#include "FontPages.h"
#include "MenuPictures.h"
#include "Pictures.h"
#include "TextSource.h"
#include "platform/ByteReader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

// Lists are table-major: table t's 650 ids follow table t - 1's. Example with pairs 3:100 and
// 5:10, offset 0, table 0, level 325: the pair is (325 + 0) mod 2 = 1, so category 5; the index is
// min(9, 325 * 10 / 650 + 0) = 5; the id is 5 << 16 | 5 = 0x50005. Each later table rotates the
// pairs by one.
std::vector<int32_t> MakeItemList(int tables, int offset, const std::vector<ItemCategory>& categories)
{
    std::vector<int32_t> ids;
    // n is not zero when called from BuildPackSources, which refuses an items line without pairs;
    // the modulo below needs that.
    const int n = static_cast<int>(categories.size());
    for (int t = 0; t < tables; ++t) {
        for (int l = 0; l < kListLevels; ++l) {
            const ItemCategory& c = categories[static_cast<size_t>((l + t) % n)];
            // The min keeps the offset from pushing the index past the category's last entry.
            int32_t index = std::min(c.count - 1, l * c.count / kListLevels + offset);
            ids.push_back(c.category << 16 | index);
        }
    }
    return ids;
}

// Example FIRST 10, LAST 19: table 0 runs from 10 at level 0 to 10 + 649 * 10 / 650 = 19 at level
// 649. Table 3 starts at 13 and reaches 19 at level 390, where 390 * 10 / 650 = 6. Each table is
// shifted up by its number and capped at LAST.
std::vector<int32_t> MakeEnemyList(int tables, int32_t first, int32_t last)
{
    std::vector<int32_t> ids;
    for (int t = 0; t < tables; ++t)
        for (int l = 0; l < kListLevels; ++l)
            ids.push_back(std::min(last, first + l * (last - first + 1) / kListLevels + t));
    return ids;
}

namespace {

// The values go out in list order, giving TABLES * 650 values per entry.
std::vector<uint8_t> ToBytes(const std::vector<int32_t>& values)
{
    plat::ByteWriter out;
    for (int32_t v : values)
        out.PutI32(v);
    return out.Bytes();
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Accepts only a whole base-10 number in [lo, hi]. stol throws on text without a number or beyond
// long's range, and `used` short of the size catches trailing text such as "12x".
bool ParseInt(const std::string& s, long lo, long hi, int32_t& out)
{
    if (s.empty())
        return false;
    size_t used = 0;
    long v;
    try {
        v = std::stol(s, &used, 10);
    } catch (...) {
        return false;
    }
    if (used != s.size() || v < lo || v > hi)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

} // namespace

bool BuildPackSources(const std::string& packDir, std::vector<PackSource>& entries, std::string& error)
{
    const std::string manifestPath = packDir + "/manifest.txt";
    std::string manifest;
    if (!ReadFile(manifestPath, manifest)) {
        error = manifestPath + ": cannot be read";
        return false;
    }
    entries.clear();
    // Unifont is read once, by the first font page.
    UnifontSet unifont;
    bool unifontLoaded = false;
    std::istringstream lines(manifest);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        auto fail = [&](const std::string& reason) {
            error = manifestPath + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        // Drops the carriage return of CRLF files, so the last word of a line does not end in
        // '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string name, kind;
        if (!(words >> name) || name[0] == '#')
            continue;
        if (!(words >> kind))
            return fail("expected NAME KIND ...");
        // A longer name fails the line; it is never cut short.
        if (name.size() > 255)
            return fail("names are at most 255 bytes");
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);

        PackSource entry;
        entry.name = name;
        // The two kinds differ only in that text is converted from UTF-8 to code page 932, and a
        // character without a form there fails the line.
        if (kind == "file" || kind == "text") {
            if (args.size() != 1)
                return fail(kind + " takes one path");
            std::string content;
            if (!ReadFile(packDir + "/" + args[0], content))
                return fail(args[0] + " cannot be read");
            if (kind == "text") {
                std::string converted;
                if (!ConvertToCp932(content, converted))
                    return fail(args[0] + " has a character without a code page 932 form");
                content = converted;
            }
            entry.data.assign(content.begin(), content.end());
        } else if (kind == "items") {
            int32_t tables = 0, offset = 0;
            size_t i = 0;
            // Order matters: TABLES first, then offset= only as the second word, then the pairs;
            // an offset= later in the line fails as a malformed pair.
            if (args.empty() || !ParseInt(args[i++], 1, 64, tables))
                return fail("items: expected the number of tables (1-64)");
            if (i < args.size() && args[i].rfind("offset=", 0) == 0) {
                if (!ParseInt(args[i++].substr(7), 0, kListLevels, offset))
                    return fail("items: bad offset");
            }
            std::vector<ItemCategory> categories;
            for (; i < args.size(); ++i) {
                size_t colon = args[i].find(':');
                ItemCategory c {};
                if (colon == std::string::npos || !ParseInt(args[i].substr(0, colon), 0, 255, c.category)
                    || !ParseInt(args[i].substr(colon + 1), 1, 65536, c.count))
                    return fail("items: expected CATEGORY:COUNT, not " + args[i]);
                categories.push_back(c);
            }
            if (categories.empty())
                return fail("items: no categories");
            entry.data = ToBytes(MakeItemList(tables, offset, categories));
        } else if (kind == "enemies") {
            int32_t tables = 0, first = 0, last = 0;
            // Passing `first` as LAST's lower bound keeps LAST - FIRST + 1 at least 1 in
            // MakeEnemyList.
            if (args.size() != 3 || !ParseInt(args[0], 1, 64, tables) || !ParseInt(args[1], 0, 65535, first)
                || !ParseInt(args[2], first, 65535, last))
                return fail("enemies: expected TABLES FIRST LAST");
            entry.data = ToBytes(MakeEnemyList(tables, first, last));
        } else if (kind == "picture") {
            std::string reason;
            if (!BuildPicture(name, args, packDir, entry.data, reason))
                return fail(reason);
        } else if (kind == "fontpage") {
            int32_t page = 0;
            if (args.size() != 1 || !ParseInt(args[0], 0, kFontPageCount - 1, page))
                return fail("fontpage: expected the page number (0-11)");
            // Unifont is loaded lazily, so a manifest without font pages or menu sheets never
            // reads it.
            if (!unifontLoaded) {
                std::string reason;
                if (!LoadUnifont(DefaultUnifontDir(), unifont, reason))
                    return fail(reason);
                unifontLoaded = true;
            }
            entry.data = MakeFontPageTga(page, unifont);
        } else if (kind == "emoji") {
            std::string content, reason;
            std::vector<uint32_t> sheet;
            if (args.size() != 1)
                return fail("emoji takes one path");
            if (!ReadFile(packDir + "/" + args[0], content))
                return fail(args[0] + " cannot be read");
            if (!MakeEmojiSheet(content, packDir + "/" + args[0], sheet, reason)) {
                error = reason;
                return false;
            }
            entry.data = EncodeTga32(kEmojiSheetSize, kEmojiSheetSize, sheet);
        } else if (kind == "menuback" || kind == "menuanim") {
            std::string reason;
            // The menu maker gets the same set and flag, so whichever of a font page or the menu
            // sheet comes first loads Unifont and the other reuses it.
            if (!BuildMenuPicture(kind, args, packDir, unifont, unifontLoaded, entry.data, reason))
                return fail(reason);
        } else {
            return fail("unknown kind " + kind);
        }
        // Entries keep manifest order, which is the pack order.
        entries.push_back(std::move(entry));
    }
    return true;
}

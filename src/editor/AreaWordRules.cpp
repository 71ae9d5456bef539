/*
 * Implements the world-kind rules declared in the header: it maps a field type and sub-kind to an
 * element class and an enemy table kind, gives their text-table names, and cleans and vets a typed
 * word. NormaliseSubKind passes straight to FixSubKind. FormatSubKindRows sends each of the ten
 * sub-kind indexes through it before the element and table lookups, so a row shows what a world
 * with that sub-kind would get. CleanWordText reads bytes by Shift_JIS lead-byte ranges, and
 * CheckNewWordText then tests the cleaned text in a fixed order.
 */
#include "editor/AreaWordRules.h"

#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/WorldData.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "editor/AreaTextRules.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/window/BoundedFormat.h"

namespace {

const char* TextOrEmpty(int32_t number)
{
    // GetText may yield null, and callers get the empty string in that case.
    const char* text = GetText(number);
    return text != nullptr ? text : "";
}

bool StartsDoubleByte(uint8_t b)
{
    // These are the Shift_JIS lead-byte ranges, where a byte begins a two-byte character.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The cleaned word is held to at most 1023 bytes.
constexpr size_t kCleanBufferBytes = 1024;

} // namespace

int32_t NormaliseSubKind(int32_t fieldType, int32_t subKind)
{
    return FixSubKind(fieldType, subKind);
}

int32_t GetElementClassGroup0(int32_t subKind)
{
    // Sub-kind 3 gives class 1, and every other value gives 0.
    return subKind == 3 ? 1 : 0;
}

int32_t GetElementClassGroup1(int32_t subKind)
{
    if (subKind == 3)
        return 1;
    if (subKind == 4 || subKind == 5)
        return 2;
    if (subKind == 6 || subKind == 7)
        return 3;
    return 0;
}

int32_t GetElementClassGroup2(int32_t subKind)
{
    // Sub-kinds 0 to 3 give class 4, and anything else, negatives included, gives 5.
    return subKind >= 0 && subKind <= 3 ? 4 : 5;
}

int32_t GetElementClass(int32_t fieldType, int32_t subKind)
{
    switch (fieldType) {
    case 0: case 1: case 2: case 3: case 11:
        return GetElementClassGroup0(subKind);
    case 4: case 7: case 8: case 9: case 10:
        return GetElementClassGroup1(subKind);
    default:
        // Types 5 and 6, and anything a file may hold beyond the table.
        return GetElementClassGroup2(subKind);
    }
}

int32_t GetTableKind(int32_t fieldType, int32_t subKind)
{
    // Only the type and sub-kind are set, and every other field keeps WorldSettings' default when
    // EnemyTableKindFor reads it.
    WorldSettings settings;
    settings.fieldType = fieldType;
    settings.subKind = subKind;
    return EnemyTableKindFor(settings);
}

const char* GetElementName(int32_t elementClass)
{
    // Classes 0 to 5 take consecutive text numbers, so class 2 reads text 510.
    return elementClass >= 0 && elementClass <= 5 ? TextOrEmpty(508 + elementClass) : "";
}

const char* GetTableKindName(int32_t tableKind)
{
    // Kinds 0 to 5 take consecutive text numbers, so kind 3 reads text 523.
    return tableKind >= 0 && tableKind <= 5 ? TextOrEmpty(520 + tableKind) : "";
}

void FormatSubKindRows(char* rows, size_t rowSize, int32_t fieldType, const char* unsetText, const char* rowFormat)
{
    for (int32_t i = 0; i < 10; ++i) {
        // `rows` is one flat block of ten `rowSize`-byte buffers, so row 4 starts at rows + 4 *
        // rowSize, and the caller must provide 10 * rowSize bytes.
        char* row = rows + static_cast<size_t>(i) * rowSize;
        if (fieldType == kKeepValue) {
            ui::FormatBounded(row, rowSize, "%s", unsetText);
            continue;
        }
        // The element and table come from the normalised sub-kind, not from the raw row index.
        const int32_t s = NormaliseSubKind(fieldType, i);
        ui::FormatBounded(row, rowSize, rowFormat, GetElementName(GetElementClass(fieldType, s)),
                          GetTableKindName(GetTableKind(fieldType, s)));
    }
}

std::string CleanWordText(const std::string& text)
{
    std::string out;
    const size_t n = text.size();
    // The scan stops at the first NUL byte or once 1023 bytes are written.
    for (size_t i = 0; i < n && out.size() < kCleanBufferBytes - 1;) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b == 0)
            break;
        if (StartsDoubleByte(b)) {
            // A lead byte at the end of the text or before a NUL ends the scan, and that lead byte
            // is dropped.
            if (i + 1 >= n || text[i + 1] == '\0')
                break;
            const auto t = static_cast<uint8_t>(text[i + 1]);
            // A character must fit whole; the full-width space goes like the half-width one.
            if (!(b == 0x81 && t == 0x40) && out.size() + 2 <= kCleanBufferBytes - 1)
                out.append(text, i, 2);
            // Both bytes are skipped even when the pair was not copied, which keeps the scan on
            // character boundaries.
            i += 2;
            continue;
        }
        // Space and control bytes (0x20 and below) are dropped; every other single byte is kept.
        if (b > 0x20)
            out.push_back(static_cast<char>(b));
        ++i;
    }
    return out;
}

int32_t CheckNewWordText(const std::string& cleaned, const CAreaWordData& words)
{
    // The order of these checks decides which refusal is returned: empty text gives 446 before any
    // other test runs.
    if (cleaned.empty())
        return 446;
    if (HasExtensionCharacter(cleaned.c_str()))
        return 447;
    if (HasColourCode(cleaned.c_str()))
        return 449;
    if (GetNGWordList().Contains(cleaned.c_str()))
        return 450;
    // A word with the same text in any of the three lists is refused, whichever list the new word
    // would join.
    if (words.FindFirstWordByText(cleaned) || words.FindSecondWordByText(cleaned) || words.FindThirdWordByText(cleaned))
        return 451;
    return 0;
}

bool IsWordUsedByWorld(const CAreaData& area, int32_t id)
{
    // Every world of the area is checked against each of its three word ids.
    for (const CWorldData* world : area.Worlds())
        if (world->Id1() == id || world->Id2() == id || world->Id3() == id)
            return true;
    return false;
}

/*
 * Texts are checked byte by byte, and a lead byte in either of two ranges opens a two-byte
 * character whose second byte is never read on its own. Names and comments share one sequence of
 * checks whose answers count up from a base refusal number, followed by a scan for extension
 * characters. Free text goes to the broadcast check.
 */
#include "editor/AreaTextRules.h"

#include "data/NGWordList.h"
#include "ui/console/PlayerInfoDialog.h"

namespace {

bool StartsDoubleByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr uint32_t kFullWidthSpace = 0x8140;

// The four checks a name and a comment share: empty, blank, colour code, NG word.
int32_t CheckCommon(const char* text, int32_t firstRefusal)
{
    // Answers count up from firstRefusal in check order, and the first failing check wins. For a
    // name (393), empty gives 393, blank 394, colour code 395 and NG word 396.
    if (text[0] == '\0')
        return firstRefusal;
    if (IsBlankText(text))
        return firstRefusal + 1;
    if (HasColourCode(text))
        return firstRefusal + 2;
    if (GetNGWordList().Contains(text))
        return firstRefusal + 3;
    return 0;
}

} // namespace

bool IsBlankText(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // An empty text answers false here, because emptiness has its own refusal.
    if (*p == 0)
        return false;
    while (*p != 0) {
        if (*p == 0x20) {
            ++p;
            continue;
        }
        // A pair counts only when both bytes are present and form the full-width space. Any other
        // byte, or a lead byte at the very end, makes the text not blank.
        if (!StartsDoubleByte(*p) || p[1] == 0 || (static_cast<uint32_t>(p[0]) << 8 | p[1]) != kFullWidthSpace)
            return false;
        p += 2;
    }
    return true;
}

bool HasExtensionCharacter(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        if (!StartsDoubleByte(*p)) {
            ++p;
            continue;
        }
        // A lead byte with nothing after it ends the scan with no match.
        if (p[1] == 0)
            return false;
        const uint32_t code = static_cast<uint32_t>(p[0]) << 8 | p[1];
        if ((code >= 0xED40 && code <= 0xEEEC) || (code >= 0xFA5C && code <= 0xFC4B))
            return true;
        p += 2;
    }
    return false;
}

int32_t CheckNewAreaTexts(const char* name, const char* comment)
{
    if (const int32_t refusal = CheckCommon(name, 393))
        return refusal;
    if (const int32_t refusal = CheckCommon(comment, 397))
        return refusal;
    if (HasExtensionCharacter(name))
        return 401;
    if (HasExtensionCharacter(comment))
        return 402;
    return 0;
}

int32_t CheckAreaNameText(const char* name)
{
    if (const int32_t refusal = CheckCommon(name, 393))
        return refusal;
    return HasExtensionCharacter(name) ? 401 : 0;
}

int32_t CheckFreeText(const char* text)
{
    return text[0] == '\0' ? 0 : CheckBroadcastText(text);
}

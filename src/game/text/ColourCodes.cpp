/*
 * Both filters walk the text byte by byte up to its first NUL and treat a Shift-JIS lead byte plus
 * the byte after it as one unit, so a trail byte is never read as '#'. StripColourCodes builds a
 * name capped at kStrippedNameMax bytes. StripMessageCodes builds a message text whose colour
 * letters are removed only on request.
 */
#include "game/text/ColourCodes.h"

namespace {

bool IsColourLetter(char c)
{
    // Only these five upper-case letters count; "#b" is not a colour code.
    return c == 'B' || c == 'G' || c == 'R' || c == 'W' || c == 'Y';
}

// The text up to its first NUL: both filters work on C strings.
std::string_view UpToNul(std::string_view text)
{
    size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

} // namespace

bool IsShiftJisLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF) || (b >= 0xFA && b <= 0xFC);
}

std::string StripColourCodes(std::string_view text)
{
    text = UpToNul(text);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        size_t take = 1;
        std::string_view piece = text.substr(i, 1);
        if (IsShiftJisLeadByte(static_cast<uint8_t>(c))) {
            // A lead byte without its second byte is half a character: it is dropped.
            if (i + 1 >= text.size())
                break;
            take = 2;
            piece = text.substr(i, take);
        } else if (c == '#' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '#') {
                take = 2;
                // "a##b" becomes "a#b": two bytes are consumed and one is written.
                piece = "#";
            } else if (IsColourLetter(next)) {
                take = 2;
                // A colour code consumes two bytes and adds nothing.
                piece = {};
            }
        }
        // A character that no longer fits the name buffer ends the copy; it is never split.
        if (out.size() + piece.size() > kStrippedNameMax)
            break;
        out.append(piece);
        i += take;
    }
    return out;
}

std::string StripMessageCodes(std::string_view text, bool removeColourLetters)
{
    text = UpToNul(text);
    std::string out;
    // The output is never longer than the input.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        bool hasNext = i + 1 < text.size();
        if (IsShiftJisLeadByte(static_cast<uint8_t>(c))) {
            // Unlike in StripColourCodes, a lead byte at the very end is kept on its own.
            size_t take = hasNext ? 2 : 1;
            out.append(text.substr(i, take));
            i += take;
            continue;
        }
        if (c == '#' && hasNext) {
            char next = text[i + 1];
            // When `removeColourLetters` is false, "#R" is kept whole here and never reaches the
            // removal below.
            if (next == '#' || (IsColourLetter(next) && !removeColourLetters)) {
                out.append(text.substr(i, 2));
                i += 2;
                continue;
            }
            // "#0" and "#1" are always removed. For "#Rhi#0", false gives "#Rhi" and true gives
            // "hi".
            if (next == '0' || next == '1' || IsColourLetter(next)) {
                i += 2;
                continue;
            }
        }
        // A '#' before any other byte stays, and that byte is handled by the next pass.
        out.push_back(c);
        ++i;
    }
    return out;
}

/*
 * Walks the pattern piece by piece, a piece running to the next '*' or the end. Without a star
 * before it, a piece must match where the text stands; after a star it is taken at its first fit.
 * A final star accepts any remaining text.
 */
#include "app/Wildcard.h"

#include <cstddef>

namespace {

// Whether the `length` pattern characters at `piece` match the text at `text`; '?' never matches
// the end of the text.
bool PieceMatches(const char* text, const char* piece, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0')
            return false;
        if (piece[i] != '?' && piece[i] != text[i])
            return false;
    }
    return true;
}

} // namespace

int32_t MatchWildcard(const char* text, const char* pattern)
{
    if (*pattern == '\0')
        return 1;
    const char* t = text;
    const char* p = pattern;
    for (;;) {
        bool star = false;
        while (*p == '*') {
            star = true;
            ++p;
        }
        if (*p == '\0')
            return (star || *t == '\0') ? 1 : 0;
        size_t length = 0;
        while (p[length] != '\0' && p[length] != '*')
            ++length;
        if (!star) {
            if (!PieceMatches(t, p, length))
                return 0;
        } else {
            while (*t != '\0' && !PieceMatches(t, p, length))
                ++t;
            if (*t == '\0')
                return 0;
        }
        t += length;
        p += length;
    }
}

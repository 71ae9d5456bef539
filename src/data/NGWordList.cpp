#include "data/NGWordList.h"

#include "data/PackArchive.h"
#include "platform/Cp932.h"

#include <cstdlib>
#include <cstring>

CNGWordList& GetNGWordList()
{
    static CNGWordList list;
    return list;
}

int CNGWordList::Load(const CPackArchive& pack)
{
    std::vector<uint8_t> data;
    if (!pack.ReadEntry("NGWordList.txt", data))
        return 0;
    return LoadText(reinterpret_cast<const char*>(data.data()), data.size());
}

int CNGWordList::LoadText(const char* text, size_t size)
{
    // Tokens are the non-empty runs between CR, LF and NUL bytes (a NUL ends a token as the
    // original's string handling did).
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < size) {
        while (i < size && (text[i] == '\r' || text[i] == '\n' || text[i] == '\0'))
            ++i;
        size_t start = i;
        while (i < size && text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
            ++i;
        if (i > start)
            tokens.emplace_back(text + start, i - start);
    }
    m_words.clear();
    if (tokens.empty())
        return 1;
    long count = std::atol(tokens[0].c_str());
    if (count < 0)
        count = 0;
    // A count beyond the tokens present names no more words: the list holds only the words given.
    size_t available = tokens.size() - 1;
    size_t n = static_cast<size_t>(count) < available ? static_cast<size_t>(count) : available;
    m_words.assign(tokens.begin() + 1, tokens.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    return 1;
}

std::string CNGWordList::Normalise(const char* text)
{
    std::string out;
    if (!text)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (plat::IsLeadByte(*p) && p[1] != '\0') {
            if (!(p[0] == 0x81 && p[1] == 0x40))
                out.append(reinterpret_cast<const char*>(p), 2);
            p += 2;
            continue;
        }
        // A lone lead byte at the end is kept as a single byte and the walk stops at the NUL.
        if (*p >= 0x21)
            out.push_back(static_cast<char>(*p));
        ++p;
    }
    return out;
}

bool CNGWordList::Contains(const char* text) const
{
    std::string copy = Normalise(text);
    for (const std::string& word : m_words) {
        if (plat::FindSubstring(copy.c_str(), word.c_str()))
            return true;
    }
    return false;
}

std::string CNGWordList::Mask(const char* text) const
{
    std::string out = text ? text : "";
    for (const std::string& word : m_words) {
        // An empty word has nothing to replace (the string's replace does nothing for it).
        if (word.empty())
            continue;
        size_t from = 0;
        while (from <= out.size()) {
            const char* hit = plat::FindSubstring(out.c_str() + from, word.c_str());
            if (!hit)
                break;
            size_t at = static_cast<size_t>(hit - out.c_str());
            out.replace(at, word.size(), word.size(), '?');
            from = at + word.size();
        }
    }
    return out;
}

#pragma once
// Forbidden words for the names and texts that players and the operator choose. The list comes from
// the pack entry "NGWordList.txt": tokens separated by runs of CR and LF, the first the word count,
// the next ones the words (code page 932, taken unchanged, spaces included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPackArchive;

class CNGWordList {
public:
    CNGWordList() = default;
    virtual ~CNGWordList() = default;

    // Loads "NGWordList.txt" from the pack; 0 when the pack lacks it.
    int Load(const CPackArchive& pack);
    // Loads the list from the text of the entry; always 1.
    int LoadText(const char* text, size_t size);

    // True when any listed word occurs in the normalised copy of the text (double-byte characters
    // kept except the full-width space, single bytes below 0x21 dropped).
    bool Contains(const char* text) const;

    // The text with every occurrence of every listed word replaced by as many '?' as the word has
    // bytes, word by word in list order.
    std::string Mask(const char* text) const;

    int32_t GetCount() const { return static_cast<int32_t>(m_words.size()); }
    const std::vector<std::string>& GetWords() const { return m_words; }

    // The normalised copy that Contains searches.
    static std::string Normalise(const char* text);

private:
    std::vector<std::string> m_words;
};

// The process-wide list, made on first use.
CNGWordList& GetNGWordList();

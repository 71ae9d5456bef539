#pragma once
// Splits a writable text into tokens in place: Init turns every delimiter into NUL, and Next hands
// out pointers to the runs between them.
#include <cstdint>

class CTokenizer {
public:
    CTokenizer() = default;
    virtual ~CTokenizer() = default;

    // Takes `data` (changed in place) and the delimiter characters; returns the data length.
    int32_t Init(char* data, const char* delimiters);
    // The next token inside the data, or nullptr at the end.
    char* Next();
    // 1 when `c` is one of the delimiters.
    int32_t IsDelimiter(char c) const;

private:
    char* m_data = nullptr;
    const char* m_delimiters = nullptr;
    int32_t m_position = 0;
    int32_t m_length = 0;
    int32_t m_delimiterCount = 0;
    int32_t m_end = 1;
};

/*
 * Init overwrites each delimiter with NUL in place; each Next then skips NUL runs and returns the
 * run after them, until the scan reaches the length Init measured.
 */
#include "app/Tokenizer.h"

#include <cstring>

int32_t CTokenizer::Init(char* data, const char* delimiters)
{
    m_data = data;
    m_delimiters = delimiters ? delimiters : "";
    m_position = 0;
    m_end = 0;
    m_length = data ? static_cast<int32_t>(std::strlen(data)) : 0;
    m_delimiterCount = static_cast<int32_t>(std::strlen(m_delimiters));
    for (int32_t i = 0; i < m_length; ++i) {
        if (IsDelimiter(m_data[i]))
            m_data[i] = '\0';
    }
    return m_length;
}

char* CTokenizer::Next()
{
    if (!m_data)
        return nullptr;
    while (m_position < m_length && m_data[m_position] == '\0')
        ++m_position;
    // E.g. "a,,b" with ",": Next gives "a", then "b" and sets the end flag, and the call after
    // that gives nullptr.
    if (m_position >= m_length)
        m_end = 1;
    if (m_end)
        return nullptr;
    char* token = m_data + m_position;
    while (m_position < m_length && m_data[m_position] != '\0')
        ++m_position;
    if (m_position >= m_length)
        m_end = 1;
    return token;
}

int32_t CTokenizer::IsDelimiter(char c) const
{
    for (int32_t i = 0; i < m_delimiterCount; ++i) {
        if (m_delimiters[i] == c)
            return 1;
    }
    return 0;
}

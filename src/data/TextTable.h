#pragma once
// The numbered texts of data/text.bin (code page 932). Code holds entry numbers, never the texts.
// The body of the checked file is an i32 count, then per entry an i32 length and that many bytes.
#include <cstdint>
#include <string>
#include <vector>

class CTextTable {
public:
    // Registers the object as the process-wide text table; the destructor clears the registration.
    CTextTable();
    virtual ~CTextTable();
    CTextTable(const CTextTable&) = delete;
    CTextTable& operator=(const CTextTable&) = delete;

    // Loads the table, replacing what was held. Returns 0 when the file cannot be opened or its
    // count or a length does not fit the body (the table is then left empty), else 1. The digest is
    // not tested.
    int Load(const std::string& path = "data/text.bin");
    // The same from a plain body already in memory.
    int LoadBody(const uint8_t* body, size_t size);

    // Frees every text; lookups then give empty texts.
    void FreeAll();

    int32_t GetCount() const { return static_cast<int32_t>(m_texts.size()); }

    // Entry n as a NUL-terminated string; an empty text when the number is not in the table.
    const char* Get(int32_t n) const;
    const char* operator[](int32_t n) const { return Get(n); }

    static CTextTable* GetInstance();

private:
    std::vector<std::string> m_texts;
};

// Entry n of the registered text table; an empty text when there is no table or no such entry.
const char* GetText(int32_t n);

// Writes a text table file whose entry i is texts[i]. Returns 1, or 0 when it cannot be written.
int WriteTextTable(const std::string& path, const std::vector<std::string>& texts);

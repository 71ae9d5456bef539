/*
 * Holds the numbered texts in memory and registers the table process-wide through an atomic
 * pointer, which is how GetText reaches it. Load reads a checked file's whole body and hands it to
 * LoadBody, which parses the count and the length-prefixed entries; WriteTextTable writes the same
 * layout. A pointer from Get stays valid only until the next Load, LoadBody or FreeAll.
 */
#include "data/TextTable.h"

#include "data/CheckedFile.h"
#include "platform/ByteReader.h"

#include <atomic>

namespace {
std::atomic<CTextTable*> g_textTable { nullptr };
}

CTextTable::CTextTable()
{
    g_textTable.store(this, std::memory_order_release);
}

CTextTable::~CTextTable()
{
    CTextTable* self = this;
    // The registration is cleared only while it still points at this object, so a table made later
    // stays registered.
    g_textTable.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

CTextTable* CTextTable::GetInstance()
{
    return g_textTable.load(std::memory_order_acquire);
}

int CTextTable::Load(const std::string& path)
{
    CCheckedFile file;
    if (!file.Open(path, 0))
        return 0;
    const int64_t size = file.GetBodySize();
    std::vector<uint8_t> body(static_cast<size_t>(size));
    if (size > 0 && file.ReadAt(0, body.data(), body.size()) != size) {
        m_texts.clear();
        return 0;
    }
    return LoadBody(body.data(), body.size());
}

int CTextTable::LoadBody(const uint8_t* body, size_t size)
{
    m_texts.clear();
    if (size < 4)
        return 0;
    const int32_t count = static_cast<int32_t>(plat::LoadLe32(body));
    // Each entry takes at least its 4-byte length, so the count is checked before anything is sized.
    if (count < 0 || static_cast<uint64_t>(count) * 4 > size - 4)
        return 0;
    // Entries collect in a local vector and replace m_texts only on success. m_texts was cleared
    // first, so any failure leaves the table empty.
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (size - at < 4)
            return 0;
        const int32_t length = static_cast<int32_t>(plat::LoadLe32(body + at));
        at += 4;
        // A 12-byte body with count 1 and length 4 fits exactly: the length is read at 4, at
        // becomes 8, 4 <= 12 - 8, and at ends at 12.
        if (length < 0 || static_cast<uint64_t>(length) > size - at)
            return 0;
        texts.emplace_back(reinterpret_cast<const char*>(body + at), static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
    m_texts = std::move(texts);
    return 1;
}

void CTextTable::FreeAll()
{
    m_texts.clear();
}

const char* CTextTable::Get(int32_t n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_texts.size())
        return "";
    return m_texts[static_cast<size_t>(n)].c_str();
}

const char* GetText(int32_t n)
{
    const CTextTable* table = CTextTable::GetInstance();
    return table ? table->Get(n) : "";
}

int WriteTextTable(const std::string& path, const std::vector<std::string>& texts)
{
    plat::ByteWriter body;
    body.PutI32(static_cast<int32_t>(texts.size()));
    for (const std::string& t : texts) {
        body.PutI32(static_cast<int32_t>(t.size()));
        body.PutBytes(t.data(), t.size());
    }
    return WriteCheckedFileAtomic(path, body.Bytes());
}

/*
 * Reads and writes a named-entry archive stored as a checked file. Open verifies the file's
 * digest, then walks the directory record by record and keeps the entries only when every record
 * fits the body. FindEntry and the ReadEntry overloads then read entries by name through
 * positional reads. WritePackArchive lays out the same format and saves it through
 * WriteCheckedFileAtomic, and a process-wide atomic pointer holds the archive in use.
 */
#include "data/PackArchive.h"

#include "platform/ByteReader.h"

#include <atomic>
#include <cstring>
#include <strings.h>

int CPackArchive::Open(const std::string& path)
{
    // Cleared first, so a failed Open leaves no entries from an earlier archive.
    m_entries.clear();
    if (!m_file.Open(path, 0))
        return kOpenMissing;
    if (!m_file.VerifyDigest())
        return kOpenBadDigest;

    const uint64_t bodySize = static_cast<uint64_t>(m_file.GetBodySize());
    uint8_t head[8];
    if (m_file.ReadAt(0, head, sizeof head) != static_cast<int64_t>(sizeof head)
        || std::memcmp(head, "PACK", 4) != 0)
        return kOpenBadFormat;
    const uint32_t count = plat::LoadLe32(head + 4);
    // Every record takes at least 9 bytes: a count the body cannot hold is refused before any
    // allocation is sized from it.
    if (static_cast<uint64_t>(count) * 9 > bodySize - 8)
        return kOpenBadFormat;

    std::vector<PackEntry> entries;
    entries.reserve(count);
    uint64_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        PackEntry e;
        uint8_t nameLength = 0;
        if (m_file.ReadAt(at, &nameLength, 1) != 1)
            return kOpenBadFormat;
        at += 1;
        // Room for the longest record: a 255-byte name plus the offset and the size.
        uint8_t record[255 + 8];
        const size_t rest = static_cast<size_t>(nameLength) + 8;
        if (m_file.ReadAt(at, record, rest) != static_cast<int64_t>(rest))
            return kOpenBadFormat;
        at += rest;
        e.nameLength = nameLength;
        e.name.assign(reinterpret_cast<const char*>(record), nameLength);
        e.offset = plat::LoadLe32(record + nameLength);
        e.size = plat::LoadLe32(record + nameLength + 4);
        // Summed in 64 bits so a large offset cannot wrap past the check: offset 0xFFFFFFF0 with
        // size 0x20 gives 0x100000010, not 0x10.
        if (static_cast<uint64_t>(e.offset) + e.size > bodySize)
            return kOpenBadFormat;
        entries.push_back(std::move(e));
    }
    // The directory replaces m_entries only once every record has passed.
    m_entries = std::move(entries);
    return kOpenOk;
}

const PackEntry* CPackArchive::FindEntry(const char* name) const
{
    if (!name)
        return nullptr;
    for (const PackEntry& e : m_entries) {
        // Names may hold a NUL byte in a damaged directory; compare whole stored names only.
        if (e.name.size() == std::strlen(name) && strncasecmp(e.name.data(), name, e.name.size()) == 0)
            return &e;
    }
    return nullptr;
}

int CPackArchive::ReadEntry(const PackEntry& entry, void* buffer) const
{
    // An empty entry succeeds without any read.
    if (entry.size == 0)
        return 1;
    return m_file.ReadAt(entry.offset, buffer, entry.size) == static_cast<int64_t>(entry.size) ? 1 : 0;
}

int CPackArchive::ReadEntry(const char* name, void* buffer) const
{
    const PackEntry* e = FindEntry(name);
    if (!e)
        return 0;
    return ReadEntry(*e, buffer);
}

int CPackArchive::ReadEntry(const char* name, std::vector<uint8_t>& out) const
{
    const PackEntry* e = FindEntry(name);
    if (!e)
        return 0;
    std::vector<uint8_t> data(e->size);
    if (!ReadEntry(*e, data.data()))
        return 0;
    // out changes only after a full read.
    out = std::move(data);
    return 1;
}

int ReadPackInt32List(const CPackArchive& pack, const char* name, int32_t* out, size_t count)
{
    std::vector<uint8_t> data;
    // Only whole words count: a 10-byte entry holds 2 values, so a count of 3 is refused.
    if (!pack.ReadEntry(name, data) || data.size() / 4 < count)
        return 0;
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int32_t>(plat::LoadLe32(data.data() + 4 * i));
    return 1;
}

int WritePackArchive(const std::string& path, const std::vector<PackSource>& entries)
{
    plat::ByteWriter body;
    body.PutBytes("PACK", 4);
    body.PutU32(static_cast<uint32_t>(entries.size()));
    // The directory size is 8 header bytes plus 1 + name + 8 per entry. Two entries named "a" and
    // "bc" give 8 + 10 + 11 = 29, which is the offset of the first entry's data.
    uint64_t directorySize = 8;
    for (const PackSource& e : entries) {
        if (e.name.size() > 255)
            return 0;
        directorySize += 1 + e.name.size() + 8;
    }
    uint64_t offset = directorySize;
    for (const PackSource& e : entries) {
        // Offsets and sizes are stored as u32, so a layout whose data would end beyond UINT32_MAX
        // bytes is refused before anything is written.
        if (offset + e.data.size() > UINT32_MAX)
            return 0;
        body.PutU8(static_cast<uint8_t>(e.name.size()));
        body.PutBytes(e.name.data(), e.name.size());
        body.PutU32(static_cast<uint32_t>(offset));
        body.PutU32(static_cast<uint32_t>(e.data.size()));
        offset += e.data.size();
    }
    for (const PackSource& e : entries)
        body.PutBytes(e.data.data(), e.data.size());
    return WriteCheckedFileAtomic(path, body.Bytes());
}

namespace {
std::atomic<CPackArchive*> g_packArchive{nullptr};
} // namespace

CPackArchive* GetPackArchive() { return g_packArchive.load(std::memory_order_acquire); }

void SetPackArchive(CPackArchive* pack) { g_packArchive.store(pack, std::memory_order_release); }

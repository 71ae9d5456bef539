#pragma once
// The pack archive data/pack.bin: named entries in one checked file. The body begins with "PACK",
// a u32 entry count and the directory records {u8 name length, name, u32 offset, u32 size}; offsets
// count from the start of the body. The archive is opened once and then read by name.
#include "data/CheckedFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct PackEntry {
    uint8_t nameLength = 0;
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};

class CPackArchive {
public:
    // Results of Open.
    static constexpr int kOpenMissing = 0;
    static constexpr int kOpenOk = 1;
    static constexpr int kOpenBadFormat = 2; // no "PACK", or a directory that does not fit the body
    static constexpr int kOpenBadDigest = 3;

    CPackArchive() = default;
    virtual ~CPackArchive() = default;
    CPackArchive(const CPackArchive&) = delete;
    CPackArchive& operator=(const CPackArchive&) = delete;

    // Opens the archive and reads its directory. Records whose data reach past the end of the body,
    // and directories that do not fit the body, are refused with kOpenBadFormat.
    int Open(const std::string& path);

    // The first entry whose name equals `name` without regard to ASCII case, or null.
    const PackEntry* FindEntry(const char* name) const;

    // Reads the whole entry, descrambled, into `buffer` (entry size bytes). Returns 1, or 0 when the
    // name is not in the directory (the buffer is untouched) or the file could not deliver it.
    // Reads use positional file access, so several threads may read at once.
    int ReadEntry(const char* name, void* buffer) const;
    int ReadEntry(const PackEntry& entry, void* buffer) const;
    // The same into a vector sized to the entry.
    int ReadEntry(const char* name, std::vector<uint8_t>& out) const;

    // Why the last Open could not open the file (see CCheckedFile::GetOpenRefusal).
    const plat::FileRefusal& GetOpenRefusal() const { return m_file.GetOpenRefusal(); }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }
    const std::vector<PackEntry>& GetEntries() const { return m_entries; }

private:
    CCheckedFile m_file;
    std::vector<PackEntry> m_entries;
};

// Reads a list entry of `count` little-endian i32 values into `out`. Returns 1, or 0 when the entry
// is missing or shorter than count * 4 bytes (then `out` is untouched). Longer entries are accepted
// and their extra bytes ignored.
int ReadPackInt32List(const CPackArchive& pack, const char* name, int32_t* out, size_t count);

// One entry to be written by WritePackArchive.
struct PackSource {
    std::string name;
    std::vector<uint8_t> data;
};

// Writes a pack archive: the directory in the given order, then the entries' data one after the
// other in the same order. Returns 1, or 0 when the file cannot be written or a name is longer than
// 255 bytes.
int WritePackArchive(const std::string& path, const std::vector<PackSource>& entries);

// The one pack archive the start-up opened and keeps open until shut-down (null before and after);
// readers that are not handed a pack (room files, textures) take their entries from it.
CPackArchive* GetPackArchive();
void SetPackArchive(CPackArchive* pack);

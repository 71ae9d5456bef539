#pragma once
// The program's own file format for settings, texts, the pack archive and the save files: a 16-byte
// MD5 digest H of the plain body, then the body scrambled byte by byte with H and the fixed table T.
//
//   stored:    c = (p XOR H[k mod 16]) - T[k mod 256]
//   read back: p = (c + T[k mod 256]) XOR H[k mod 16]
//
// where k is the index of the byte in the body. Every file access goes through positional reads
// and writes, so ReadAt may be called from several threads at once on a file opened for reading.
#include "data/Md5.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

class CCheckedFile : public CMd5 {
public:
    static constexpr int kHeaderSize = 16;

    CCheckedFile() = default;
    // Closes a file still open without finishing it: a file being written keeps its placeholder
    // header and plain body.
    ~CCheckedFile() override;
    CCheckedFile(const CCheckedFile&) = delete;
    CCheckedFile& operator=(const CCheckedFile&) = delete;

    // Opens for reading (write 0; the header digest is read) or creates an empty file for writing
    // (write 1; a placeholder header is written). Returns 1, or 0 when it cannot be opened. Reading
    // never waits: only a regular file is opened (plat::OpenRegularFileAnyCase).
    int Open(const std::string& path, int write);

    // Writing: adds the plain bytes to the running digest and the file. Returns the count of body
    // bytes written so far, or -1 when the write failed (Close then reports the failure too).
    int32_t Write(const void* data, int32_t n);

    // Reading: reads n body bytes at the position and descrambles them; the position moves by n.
    // Returns the count of bytes the file delivered; bytes beyond the end of the body are zero.
    int32_t Read(void* buffer, int32_t n);

    // Origin 0: from the start of the body; origin 1: from the position. Returns the new position,
    // the origin itself for any other origin, and -1 (position unchanged) for a place before the body.
    int32_t Seek(int32_t offset, int origin);

    // Writing: stores the digest as the header and scrambles the body in place, then closes.
    // Returns 1, or 0 when any write of this file failed. Reading: closes and returns 1.
    int Close();

    // 1 when the digest of the descrambled body equals the header; the position is not changed.
    int VerifyDigest() const;

    // Copies the 16 header bytes as stored; 1 on success.
    int ReadDigest(uint8_t out[16]) const;

    // Reads and descrambles n body bytes at `bodyOffset` without touching the position. Returns the
    // count delivered (the rest of the buffer is zeroed). Safe from several threads while open.
    int64_t ReadAt(uint64_t bodyOffset, void* buffer, size_t n) const;

    // Size of the body on disk in bytes (0 when the file is shorter than its header).
    int64_t GetBodySize() const;

    bool IsOpen() const { return m_fd >= 0; }
    // Writing: the system's error number of the first failed call (0 when none failed), so that a
    // failed save can say why.
    int GetError() const { return m_error; }
    // Reading: why the last Open failed (missing, or the reason in words).
    const plat::FileRefusal& GetOpenRefusal() const { return m_refusal; }
    int32_t GetPosition() const { return m_position; }
    const uint8_t* GetHeader() const { return m_header; }

    // The scrambling of body byte k, exposed for the tools and the tests.
    static uint8_t Scramble(uint8_t plain, uint32_t k, const uint8_t header[16]);
    static uint8_t Descramble(uint8_t stored, uint32_t k, const uint8_t header[16]);
    static const uint8_t* ScrambleTable();

private:
    bool WriteAll(uint64_t offset, const void* data, size_t n);
    void NoteError(int error);
    void CloseHandle();

    int m_fd = -1;
    uint8_t m_mode = 0; // 1 writing, 0 reading
    int32_t m_position = 0;
    bool m_failed = false;
    int m_error = 0;
    uint8_t m_header[16] = {};
    plat::FileRefusal m_refusal;
};

// Writes `body` as a checked file at `path` through a temporary file in the same folder: every write
// checked, flushed and synced, then renamed over `path` and the folder synced. What stands at `path`
// is never replaced when it is write-protected or not a regular file (plat::WhyNotReplaceable). On
// success the file's digest goes to `digest` (when given) and the result is 1; on any failure the
// temporary file is removed, the file at `path` is untouched, the failure is reported with its
// reason (ReportSaveFailure) and the result is 0.
int32_t WriteCheckedFileAtomic(const std::string& path, const std::vector<uint8_t>& body,
                               uint8_t digest[16] = nullptr);

// Files that record each other (a save slot's files and the digests system.dat and gamekif.dat keep
// of them) are saved as a set: one replaced without the others would leave them at odds. Before a
// set is written each of its files is checked by WriteCheckedFileAtomic's rule; each that may not
// be replaced is reported with its reason (ReportSaveFailure) and the result is 0, and the caller
// then writes none of them. 1 when every file may be written (a missing one may be made).
int32_t CheckSaveSet(const std::vector<std::string>& paths);

// A hook for the tests: called with the temporary file's path after its body is written and before
// the rename; answering false makes the save fail there, as a write error would.
using SaveFaultHook = bool (*)(const std::string& tempPath);
void SetSaveFaultHook(SaveFaultHook hook);

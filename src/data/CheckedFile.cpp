/*
 * Reads and writes the digest-headed, scrambled file format through positional pread and pwrite on
 * one descriptor. Writing opens with write 1, then Write feeds the plain bytes to the inherited
 * MD5 state and stores them unscrambled after a placeholder header. Close then finalises the
 * digest, writes it as the header and scrambles the body in place, keyed by that header. Reading
 * takes the stored header as the key, and ReadAt descrambles each byte by its body index. Read and
 * Seek only move m_position around ReadAt.
 */
#include "data/CheckedFile.h"

#include "platform/File.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// T: the top byte of each of the first 256 steps of the 32-bit generator s = s * 1664525 + 1013904223,
// seeded with the bytes "VELD" (0x56454C44). The table is part of the file format: changing it makes
// every existing checked file unreadable, which the golden-file test would catch.
constexpr std::array<uint8_t, 256> MakeScrambleTable()
{
    std::array<uint8_t, 256> t {};
    uint32_t s = 0x56454C44u;
    for (size_t i = 0; i < t.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        t[i] = static_cast<uint8_t>(s >> 24);
    }
    return t;
}

constexpr std::array<uint8_t, 256> kTable = MakeScrambleTable();

constexpr size_t kPiece = 1024;

// Retries after EINTR and short reads. It returns the count read up to end of file or an error,
// and -1 only when the error came before any byte.
ssize_t ReadFull(int fd, void* buffer, size_t n, uint64_t offset)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r
            = pread(fd, static_cast<uint8_t*>(buffer) + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

uint8_t CCheckedFile::Scramble(uint8_t plain, uint32_t k, const uint8_t header[16])
{
    // The header byte repeats every 16 body bytes and the table byte every 256; uint8_t arithmetic
    // wraps, so Descramble undoes this exactly.
    return static_cast<uint8_t>((plain ^ header[k & 15]) - kTable[k & 255]);
}

uint8_t CCheckedFile::Descramble(uint8_t stored, uint32_t k, const uint8_t header[16])
{
    // Adds the table byte back, then undoes the XOR, each modulo 256.
    return static_cast<uint8_t>(static_cast<uint8_t>(stored + kTable[k & 255]) ^ header[k & 15]);
}

const uint8_t* CCheckedFile::ScrambleTable()
{
    return kTable.data();
}

CCheckedFile::~CCheckedFile()
{
    CloseHandle();
}

void CCheckedFile::CloseHandle()
{
    // -1 means no handle, so a second close does nothing.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CCheckedFile::Open(const std::string& path, int write)
{
    CloseHandle();
    // Every field is reset first, so a reused object keeps no position, error or header from its
    // last file.
    m_position = 0;
    m_mode = write ? 1 : 0;
    m_failed = false;
    m_error = 0;
    m_refusal = {};
    std::memset(m_header, 0, sizeof m_header);
    if (m_mode) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            NoteError(errno);
            return 0;
        }
        // Init restarts the digest, so it covers only this file's bytes.
        Init();
        // The digest field is not known yet: a placeholder keeps the body at offset 16.
        if (!WriteAll(0, m_header, kHeaderSize)) {
            CloseHandle();
            return 0;
        }
        return 1;
    }
    m_fd = plat::OpenRegularFileAnyCase(path, &m_refusal);
    if (m_fd < 0)
        return 0;
    // A file shorter than its header keeps the missing header bytes zero; its digest check fails.
    if (ReadFull(m_fd, m_header, kHeaderSize, 0) < 0) {
        m_refusal.reason = std::error_code(errno, std::generic_category()).message();
        CloseHandle();
        return 0;
    }
    std::memcpy(m_digest, m_header, sizeof m_header);
    return 1;
}

bool CCheckedFile::WriteAll(uint64_t offset, const void* data, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = pwrite(
            m_fd, static_cast<const uint8_t*>(data) + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            NoteError(errno);
            return false;
        }
        if (r == 0) {
            NoteError(EIO);
            return false;
        }
        done += static_cast<size_t>(r);
    }
    return true;
}

void CCheckedFile::NoteError(int error)
{
    // Only the first error is kept, so later failures such as those in Close do not hide the
    // cause.
    if (m_error == 0)
        m_error = error;
}

int32_t CCheckedFile::Write(const void* data, int32_t n)
{
    // On an open file a refused write sets m_failed, so Close returns 0. On a closed file it just
    // returns -1.
    if (m_fd < 0 || !m_mode || n < 0 || m_failed) {
        m_failed = m_failed || m_fd >= 0;
        return -1;
    }
    // Positions stay within int32: at position 2147483000 a write of 1000 bytes is refused with
    // EFBIG.
    if (static_cast<int64_t>(m_position) + n > INT32_MAX) {
        NoteError(EFBIG);
        m_failed = true;
        return -1;
    }
    Update(data, static_cast<size_t>(n));
    // Body bytes sit kHeaderSize bytes into the file; if this write fails, m_failed makes Close
    // write neither the digest nor the scrambled body.
    if (!WriteAll(kHeaderSize + static_cast<uint64_t>(m_position), data, static_cast<size_t>(n))) {
        m_failed = true;
        return -1;
    }
    m_position += n;
    return m_position;
}

int64_t CCheckedFile::ReadAt(uint64_t bodyOffset, void* buffer, size_t n) const
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (n == 0)
        return 0;
    // Zeroing first makes bytes past the end of the body, or after an error, read as zero.
    std::memset(out, 0, n);
    if (m_fd < 0)
        return 0;
    ssize_t got = ReadFull(m_fd, out, n, kHeaderSize + bodyOffset);
    if (got <= 0)
        return 0;
    for (ssize_t i = 0; i < got; ++i)
        out[i] = Descramble(out[i], static_cast<uint32_t>(bodyOffset + static_cast<uint64_t>(i)), m_header);
    return got;
}

int32_t CCheckedFile::Read(void* buffer, int32_t n)
{
    if (n <= 0)
        return 0;
    int64_t got = ReadAt(static_cast<uint64_t>(m_position), buffer, static_cast<size_t>(n));
    // The position moves by n whatever was read, capped at INT32_MAX.
    m_position = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m_position) + n, INT32_MAX));
    return static_cast<int32_t>(got);
}

int32_t CCheckedFile::Seek(int32_t offset, int origin)
{
    int64_t target;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = static_cast<int64_t>(m_position) + offset;
    else
        return origin;
    // A place past the end is accepted; Read there yields zeros.
    if (target < 0 || target > INT32_MAX)
        return -1;
    m_position = static_cast<int32_t>(target);
    return m_position;
}

int CCheckedFile::Close()
{
    if (m_fd < 0)
        return 0;
    if (!m_mode) {
        CloseHandle();
        return 1;
    }
    bool ok = !m_failed;
    if (ok) {
        // Final completes the digest into m_digest, which becomes the header. The header must be
        // on disk and in m_header before scrambling, since it keys every body byte.
        Final();
        std::memcpy(m_header, m_digest, sizeof m_header);
        ok = WriteAll(0, m_header, kHeaderSize);
    }
    // Scramble the body in place, piece by piece, with k running on across the pieces.
    uint8_t piece[kPiece];
    uint64_t k = 0;
    // Reads back the plain body that Write left, 1024 bytes at a time, and writes each piece
    // scrambled over itself until a read returns nothing.
    while (ok) {
        ssize_t got = ReadFull(m_fd, piece, kPiece, kHeaderSize + k);
        if (got < 0) {
            NoteError(errno);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            piece[i] = Scramble(piece[i], static_cast<uint32_t>(k + static_cast<uint64_t>(i)), m_header);
        ok = WriteAll(kHeaderSize + k, piece, static_cast<size_t>(got));
        k += static_cast<uint64_t>(got);
    }
    // close runs even after a failure, and its error counts, since a delayed write error may only
    // show there.
    if (::close(m_fd) != 0) {
        NoteError(errno);
        ok = false;
    }
    m_fd = -1;
    m_failed = !ok;
    return ok ? 1 : 0;
}

int CCheckedFile::VerifyDigest() const
{
    if (m_fd < 0)
        return 0;
    // Digests the body as ReadAt descrambles it, piece by piece; a short or empty piece ends the
    // loop.
    CMd5 md5;
    uint8_t piece[kPiece];
    uint64_t k = 0;
    for (;;) {
        int64_t got = ReadAt(k, piece, kPiece);
        if (got <= 0)
            break;
        md5.Update(piece, static_cast<size_t>(got));
        k += static_cast<uint64_t>(got);
        if (static_cast<size_t>(got) < kPiece)
            break;
    }
    md5.Final();
    return std::memcmp(md5.GetDigest(), m_header, 16) == 0 ? 1 : 0;
}

int CCheckedFile::ReadDigest(uint8_t out[16]) const
{
    if (m_fd < 0)
        return 0;
    std::memset(out, 0, 16);
    // A file shorter than its header still counts as success; the missing bytes stay zero.
    return ReadFull(m_fd, out, kHeaderSize, 0) >= 0 ? 1 : 0;
}

int64_t CCheckedFile::GetBodySize() const
{
    struct stat st;
    // A failed fstat or a file shorter than the header gives 0.
    if (m_fd < 0 || fstat(m_fd, &st) != 0 || st.st_size < kHeaderSize)
        return 0;
    return static_cast<int64_t>(st.st_size) - kHeaderSize;
}

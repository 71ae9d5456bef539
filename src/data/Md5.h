#pragma once
// The MD5 message digest of RFC 1321. Used alone for the data-file check and the content digests of
// the save files, and as the running digest of every checked file.
#include <cstddef>
#include <cstdint>

class CMd5 {
public:
    CMd5();
    virtual ~CMd5() = default;

    // Starts a new digest: bit count 0 and the initial chaining words of RFC 1321.
    void Init();
    // Adds n bytes, transforming every full 64-byte block.
    void Update(const void* data, size_t n);
    // Pads (0x80, zeros to 56 mod 64, the bit count little-endian) and stores the 16-byte digest.
    void Final();

    const uint8_t* GetDigest() const { return m_digest; }

    // The digest of one buffer in one call.
    static void Compute(const void* data, size_t n, uint8_t out[16]);

protected:
    uint32_t m_bitCount[2]; // low word first
    uint32_t m_state[4]; // A, B, C, D
    uint8_t m_block[64];
    uint8_t m_digest[16];

private:
    void Transform(const uint8_t* block);
};

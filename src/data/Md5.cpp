/*
 * Computes MD5 digests incrementally. Update gathers input in m_block and hands each complete
 * 64-byte block to Transform, which mixes it into the four chaining words of m_state. Final feeds
 * the padding and the bit count through Update itself, then writes the chaining words out
 * little-endian as the digest. m_bitCount holds the total length and also tells how many bytes
 * wait in m_block. The order of calls is Init (the constructor does it), any number of Updates,
 * then Final; Compute runs all three on a fresh object.
 */
#include "data/Md5.h"

#include "platform/ByteOrder.h"

#include <cstring>

namespace {

// Every call below passes a shift from 4 to 23, so neither shift ever reaches 32.
inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

CMd5::CMd5()
{
    // The digest is cleared as well so that reading it before Final gives a defined value.
    std::memset(m_digest, 0, sizeof m_digest);
    Init();
}

void CMd5::Init()
{
    m_bitCount[0] = 0;
    m_bitCount[1] = 0;
    m_state[0] = 0x67452301u;
    m_state[1] = 0xEFCDAB89u;
    m_state[2] = 0x98BADCFEu;
    m_state[3] = 0x10325476u;
    std::memset(m_block, 0, sizeof m_block);
}

void CMd5::Update(const void* data, size_t n)
{
    if (n == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Bytes already waiting in m_block: the byte count modulo 64. After 70 bytes the count is 560
    // bits, 560 >> 3 = 70, and 70 & 63 = 6.
    size_t used = (m_bitCount[0] >> 3) & 63;
    // The sum is taken in 64 bits so a carry passes from the low word into the high word; inputs
    // past 2^32 bits (512 MiB) still count correctly.
    uint64_t bits
        = (static_cast<uint64_t>(m_bitCount[1]) << 32 | m_bitCount[0]) + static_cast<uint64_t>(n) * 8;
    m_bitCount[0] = static_cast<uint32_t>(bits);
    m_bitCount[1] = static_cast<uint32_t>(bits >> 32);

    // The waiting partial block is filled first: with 6 bytes waiting, 58 more complete it, and it
    // is transformed before any direct input.
    if (used != 0) {
        size_t take = 64 - used;
        if (n < take) {
            std::memcpy(m_block + used, in, n);
            return;
        }
        std::memcpy(m_block + used, in, take);
        Transform(m_block);
        in += take;
        n -= take;
    }
    // Whole blocks are transformed straight from the caller's data, without being copied into
    // m_block.
    while (n >= 64) {
        Transform(in);
        in += 64;
        n -= 64;
    }
    if (n != 0)
        std::memcpy(m_block, in, n);
}

void CMd5::Final()
{
    // The length is captured before padding, because the padding's own Update calls raise
    // m_bitCount.
    uint8_t length[8];
    plat::StoreLe32(length, m_bitCount[0]);
    plat::StoreLe32(length + 4, m_bitCount[1]);
    size_t used = (m_bitCount[0] >> 3) & 63;
    // Padding brings the byte count to 56 mod 64 so the 8-byte length ends a block. With 6 bytes
    // waiting, 50 pad bytes are added; with 60 waiting, 60 are added and spill into a second
    // block.
    size_t padLength = used < 56 ? 56 - used : 120 - used;
    static const uint8_t padding[64] = { 0x80 };
    Update(padding, padLength);
    Update(length, 8);
    for (int i = 0; i < 4; ++i)
        plat::StoreLe32(m_digest + 4 * i, m_state[i]);
}

void CMd5::Compute(const void* data, size_t n, uint8_t out[16])
{
    CMd5 md5;
    md5.Update(data, n);
    md5.Final();
    std::memcpy(out, md5.m_digest, 16);
}

// F and G are bitwise selections: F takes y where x has a 1 bit and z elsewhere, and G takes x
// where z has a 1 bit and y elsewhere.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// This expands to two statements, so it must stand as a statement of its own and never as the body
// of an unbraced if.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                     \
    a += f(b, c, d) + (x) + (t);                                                                             \
    a = Rotl(a, s) + (b)

void CMd5::Transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = plat::LoadLe32(block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // Each round runs 16 steps and rotates which of a, b, c, d is updated. The rounds differ in
    // their function, in the order they take the message words, and in their shifts.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105du, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14edu, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905u, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9u, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8au, 20);

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

    // Adding the results back into the chaining words links this block to every earlier one.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

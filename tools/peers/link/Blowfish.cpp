/*
 * Implements Blowfish's 16-round Feistel cipher over 32-bit word pairs. Rekey starts from the pi
 * tables, folds the key into the 18 subkeys, then overwrites subkeys and boxes with successive
 * encryptions of one running pair. Encrypt and Decrypt apply the pair functions block by block,
 * reading and writing each 8-byte block as two little-endian words. HasKey reports whether a Rekey
 * has succeeded.
 */
#include "link/Blowfish.h"

#include <cstddef>
#include <utility>

#include "link/PiWords.h"

namespace peers {

uint32_t Blowfish::F(uint32_t x) const
{
    // `a` is the most significant byte, and each byte indexes its own box. The sums wrap modulo
    // 2^32.
    uint8_t a = static_cast<uint8_t>(x >> 24), b = static_cast<uint8_t>(x >> 16);
    uint8_t c = static_cast<uint8_t>(x >> 8), d = static_cast<uint8_t>(x);
    return ((m_box[0][a] + m_box[1][b]) ^ m_box[2][c]) + m_box[3][d];
}

void Blowfish::EncryptPair(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // Each round XORs a subkey into the left half, XORs F of it into the right, then swaps. The
    // swap after the loop undoes the last one, and subkeys 16 and 17 whiten the output.
    for (int round = 0; round < 16; ++round) {
        l ^= m_p[round];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void Blowfish::DecryptPair(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // Runs the same rounds with the subkeys reversed, 17 down to 2, then whitens with 1 and 0,
    // which undoes EncryptPair exactly.
    for (int round = 17; round > 1; --round) {
        l ^= m_p[round];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

bool Blowfish::Rekey(const std::vector<uint8_t>& key)
{
    // The check comes before any table is touched, so an empty key leaves the previous key in
    // force and the modulo below never divides by zero.
    if (key.empty())
        return false;
    for (int i = 0; i < 18; ++i)
        m_p[i] = kPiSubkeys[i];
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 256; ++i)
            m_box[b][i] = kPiBoxes[b][i];
    // The key is taken as a cycling stream of bytes, four to a word, most significant first.
    size_t k = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t word = 0;
        for (int n = 0; n < 4; ++n) {
            // Bytes cycle most significant first: a 3-byte key k0 k1 k2 gives words k0k1k2k0, then
            // k1k2k0k1, and so on.
            word = word << 8 | key[k];
            k = (k + 1) % key.size();
        }
        m_p[i] ^= word;
    }
    // The pair starts at zero and carries from each encryption into the next, so every table entry
    // depends on all before it: 9 encryptions fill the subkeys and 4 × 128 fill the boxes.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptPair(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptPair(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
    m_keyed = true;
    return true;
}

namespace {

uint32_t Word(const std::vector<uint8_t>& d, size_t at)
{
    // The top byte is widened to uint32_t before its 24-bit shift so it is not shifted as a signed
    // int.
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

void PutWord(std::vector<uint8_t>& d, size_t at, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<uint8_t>(w >> (8 * i));
}

} // namespace

void Blowfish::Encrypt(std::vector<uint8_t>& data) const
{
    // A 13-byte buffer grows to 16 with three zero bytes, and an empty buffer stays empty. The
    // padding stays, so the caller sees the rounded length.
    data.resize((data.size() + 7) / 8 * 8, 0);
    for (size_t at = 0; at < data.size(); at += 8) {
        uint32_t l = Word(data, at), r = Word(data, at + 4);
        EncryptPair(l, r);
        PutWord(data, at, l);
        PutWord(data, at + 4, r);
    }
}

bool Blowfish::Decrypt(std::vector<uint8_t>& data) const
{
    // No padding is removed, so the true length must be carried inside the plaintext.
    if (data.size() % 8 != 0)
        return false;
    for (size_t at = 0; at < data.size(); at += 8) {
        uint32_t l = Word(data, at), r = Word(data, at + 4);
        DecryptPair(l, r);
        PutWord(data, at, l);
        PutWord(data, at + 4, r);
    }
    return true;
}

} // namespace peers

/*
 * Implements the 64-bit block cipher. An unmasked copy of the built-in tables seeds each key
 * schedule. SetKey mixes the key into the 18 subkeys, then regenerates every subkey and table word
 * by repeatedly enciphering a running block. Encipher and Decipher pass each 8-byte little-endian
 * block through the keyed rounds on its own. Init must come before SetKey, and SetKey must succeed
 * before either whole-buffer call, since both refuse while no key is set.
 */
#include "net/socket/BlockCipher64.h"

#include <cstring>
#include <mutex>
#include <new>

#include "net/socket/BlockCipherTables.h"
#include "platform/ByteOrder.h"

namespace blockcipher_tables {

namespace {
std::once_flag g_unmaskOnce;
}

void EnsureUnmasked()
{
    // call_once runs the unmasking exactly once per process, even when threads race; a second pass
    // would mask the tables again.
    std::call_once(g_unmaskOnce, [] {
        // The mask byte is repeated into all four bytes of a word, so one XOR unmasks a whole
        // stored word.
        constexpr uint32_t mask = uint32_t(kTableMask) * 0x01010101u;
        for (uint32_t& word : g_maskedP)
            word ^= mask;
        for (auto& table : g_maskedS)
            for (uint32_t& word : table)
                word ^= mask;
    });
}

// Every access goes through EnsureUnmasked, so no caller ever reads masked values.
const uint32_t (&InitialP())[18]
{
    EnsureUnmasked();
    return g_maskedP;
}

const uint32_t (&InitialS())[4][256]
{
    EnsureUnmasked();
    return g_maskedS;
}

} // namespace blockcipher_tables

// The subkeys and tables are zeroed here, while the base class destructor wipes the key bytes.
CBlockCipher64::~CBlockCipher64()
{
    // The subkeys give the key away as well as the key bytes do.
    if (m_p)
        std::memset(m_p.get(), 0, 18 * sizeof(uint32_t));
    if (m_s)
        std::memset(m_s.get(), 0, 4 * 256 * sizeof(uint32_t));
}

bool CBlockCipher64::Init(uint16_t capacity)
{
    if (!CCipherKey::Init(capacity))
        return false;
    // Each Init replaces both arrays and clears m_keyed, so the whole-buffer calls refuse until a
    // new SetKey succeeds. A failed allocation leaves a null pointer, which makes Init and SetKey
    // return false.
    m_p.reset(new (std::nothrow) uint32_t[18]);
    m_s.reset(new (std::nothrow) uint32_t[4][256]);
    m_keyed = false;
    return m_p && m_s;
}

bool CBlockCipher64::SetKey(const uint8_t* key, uint16_t length)
{
    // An empty key is refused before the base class stores anything; with length 0 the modulo in
    // the schedule would divide by zero.
    if (length == 0 || !m_p || !m_s)
        return false;
    if (!CCipherKey::SetKey(key, length))
        return false;
    const auto& initialP = blockcipher_tables::InitialP();
    const auto& initialS = blockcipher_tables::InitialS();
    // Every schedule starts from the initial tables, so re-keying never builds on the previous
    // key's subkeys.
    std::memcpy(m_p.get(), initialP, sizeof(initialP));
    std::memcpy(m_s.get(), initialS, sizeof(initialS));
    uint32_t j = 0;
    // Key bytes are taken cyclically, four per subkey, wrapping at the key length. For a 5-byte
    // key, subkey 0 takes bytes 0-3 and subkey 1 takes bytes 4, 0, 1, 2, after which j is 3.
    for (int i = 0; i < 18; ++i) {
        uint32_t word = uint32_t(key[j]) << 24 | uint32_t(key[(j + 1) % length]) << 16 |
                        uint32_t(key[(j + 2) % length]) << 8 | uint32_t(key[(j + 3) % length]);
        m_p[i] ^= word;
        j = (j + 4) % length;
    }
    // A block starting at zero is enciphered again and again, and each result replaces the next
    // two subkeys, then the next two words of each table (9 + 512 = 521 blocks). Each block
    // already uses the words replaced before it, so this order is part of the schedule.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncipherBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 256; i += 2) {
            EncipherBlock(left, right);
            m_s[t][i] = left;
            m_s[t][i + 1] = right;
        }
    }
    m_keyed = true;
    return true;
}

void CBlockCipher64::EncipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // Two rounds per pass over eight passes, with the halves alternating roles instead of being
    // swapped; subkeys 16 and 17 then whiten the output.
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= Round(l);
        r ^= m_p[i + 1];
        l ^= Round(r);
    }
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

void CBlockCipher64::DecipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // Runs the same rounds with the subkeys in reverse, 17 down to 2, and finishes with subkeys 0
    // and 1, which undoes EncipherBlock.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= Round(l);
        r ^= m_p[i - 1];
        l ^= Round(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

bool CBlockCipher64::Encipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity)
{
    // This is computed in 64 bits so a length near the top of uint32_t cannot wrap to a small
    // padded size; 13 bytes pad to 16, with 3 zero bytes appended.
    uint64_t padded = (uint64_t(length) + 7) & ~uint64_t(7);
    if (!destination || capacity < padded || !m_keyed || (length && !source))
        return false;
    // Enciphering in place is allowed, and memmove copies overlapping ranges correctly.
    if (length && source != destination)
        std::memmove(destination, source, length);
    std::memset(destination + length, 0, static_cast<size_t>(padded - length));
    for (uint32_t at = 0; at < padded; at += 8) {
        uint32_t left = plat::LoadLe32(destination + at), right = plat::LoadLe32(destination + at + 4);
        EncipherBlock(left, right);
        plat::StoreLe32(destination + at, left);
        plat::StoreLe32(destination + at + 4, right);
    }
    capacity = static_cast<uint32_t>(padded);
    return true;
}

bool CBlockCipher64::Decipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity)
{
    // Only whole blocks are accepted, and padding is not stripped. capacity comes back equal to
    // the input length, so the real length must come from the content.
    if (!destination || length % 8 != 0 || capacity < length || !m_keyed || (length && !source))
        return false;
    if (length && source != destination)
        std::memmove(destination, source, length);
    for (uint32_t at = 0; at < length; at += 8) {
        uint32_t left = plat::LoadLe32(destination + at), right = plat::LoadLe32(destination + at + 4);
        DecipherBlock(left, right);
        plat::StoreLe32(destination + at, left);
        plat::StoreLe32(destination + at + 4, right);
    }
    capacity = length;
    return true;
}

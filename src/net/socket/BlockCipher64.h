#pragma once
// The 64-bit block cipher of both links: the published 16-round Feistel structure with an 18-word
// subkey array and four 256-word tables. Each 8-byte block is loaded as two little-endian words;
// blocks are independent (no chaining) and the input is zero-padded to a multiple of 8.
#include <cstdint>
#include <memory>

#include "net/socket/CipherKey.h"

class CBlockCipher64 : public CCipherKey {
public:
    CBlockCipher64() = default;
    ~CBlockCipher64() override;

    bool Init(uint16_t capacity) override;
    // Refuses an empty key: the schedule takes every index modulo the key length.
    bool SetKey(const uint8_t* key, uint16_t length) override;
    bool Encipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity) override;
    bool Decipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity) override;

    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

private:
    uint32_t Round(uint32_t x) const
    {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
    }

    std::unique_ptr<uint32_t[]> m_p;        // 18 words
    std::unique_ptr<uint32_t[][256]> m_s;   // four tables
    bool m_keyed = false;
};

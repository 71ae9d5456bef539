#pragma once
// The peers' own Blowfish, with the link's block layout: each 8-byte block is two little-endian
// words (bytes 0-3 the left half), blocks enciphered independently, input zero-padded to 8.
#include <array>
#include <cstdint>
#include <vector>

namespace peers {

class Blowfish {
public:
    Blowfish() = default;
    explicit Blowfish(const std::vector<uint8_t>& key) { Rekey(key); }
    // False for an empty key (nothing changes).
    bool Rekey(const std::vector<uint8_t>& key);
    bool HasKey() const { return m_keyed; }

    void EncryptPair(uint32_t& left, uint32_t& right) const;
    void DecryptPair(uint32_t& left, uint32_t& right) const;
    // Pads with zero bytes to a multiple of 8 and enciphers in place.
    void Encrypt(std::vector<uint8_t>& data) const;
    // False when the length is not a multiple of 8.
    bool Decrypt(std::vector<uint8_t>& data) const;

private:
    uint32_t F(uint32_t x) const;

    std::array<uint32_t, 18> m_p{};
    std::array<std::array<uint32_t, 256>, 4> m_box{};
    bool m_keyed = false;
};

} // namespace peers

#pragma once
// A cipher's key holder. The key never sits in memory in plain: each byte is kept XORed with 0x17.
#include <cstdint>
#include <memory>

class CCipherKey {
public:
    static constexpr uint8_t kKeyMask = 0x17;

    CCipherKey() = default;
    virtual ~CCipherKey();
    CCipherKey(const CCipherKey&) = delete;
    CCipherKey& operator=(const CCipherKey&) = delete;

    virtual bool Init(uint16_t capacity);
    virtual bool SetKey(const uint8_t* key, uint16_t length);
    // Copies the plain key; false (nothing copied) when the destination holds fewer than the key's bytes.
    virtual bool GetKey(uint8_t* destination, uint16_t& length) const;
    virtual bool Encipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity) = 0;
    virtual bool Decipher(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t& capacity) = 0;

    uint16_t Capacity() const { return m_capacity; }
    uint16_t KeyLength() const { return m_length; }

private:
    std::unique_ptr<uint8_t[]> m_key;
    uint16_t m_capacity = 0;
    uint16_t m_length = 0;
};

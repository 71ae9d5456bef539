/*
 * Keeps a key in a fixed-capacity buffer with each byte XORed with kKeyMask. SetKey masks on the
 * way in and GetKey unmasks on the way out.
 */
#include "net/socket/CipherKey.h"

#include <cstring>
#include <new>

CCipherKey::~CCipherKey()
{
    if (m_key)
        std::memset(m_key.get(), 0, m_capacity);
}

bool CCipherKey::Init(uint16_t capacity)
{
    if (capacity == 0)
        return false;
    m_key.reset(new (std::nothrow) uint8_t[capacity]);
    if (!m_key)
        return false;
    std::memset(m_key.get(), 0, capacity);
    m_capacity = capacity;
    m_length = 0;
    return true;
}

bool CCipherKey::SetKey(const uint8_t* key, uint16_t length)
{
    // An empty key, even with a null pointer, is accepted and leaves the length at zero.
    if (!m_key || length > m_capacity || (length && !key))
        return false;
    for (uint16_t i = 0; i < length; ++i)
        m_key[i] = static_cast<uint8_t>(key[i] ^ kKeyMask);
    m_length = length;
    return true;
}

bool CCipherKey::GetKey(uint8_t* destination, uint16_t& length) const
{
    // length is the destination size on entry and the key length on return.
    if (!m_key || !destination || length < m_length)
        return false;
    for (uint16_t i = 0; i < m_length; ++i)
        destination[i] = static_cast<uint8_t>(m_key[i] ^ kKeyMask);
    length = m_length;
    return true;
}

/*
 * Frames one link end's traffic. First, three handshake messages under the shared fixed cipher
 * exchange each side's send key. After that, every message travels in an envelope enciphered with
 * the own send cipher and read with the peer cipher. The requesting side calls MakeRequest, then
 * ConfirmAnswer on the reply; the answering side calls AnswerRequest, then CheckConfirmation.
 * Every message is built in, or deciphered into, the single work buffer, so the manager handles
 * one message at a time.
 */
#include "net/socket/CipherManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"

namespace {

// Envelopes are whole cipher blocks of eight bytes.
uint32_t RoundUpToBlock(uint32_t x)
{
    return (x + 7) & ~7u;
}

} // namespace

// For the whole words, byte i is XORed into x[i % 4], and any leftover bytes all go into x[0]. For
// bytes 1, 2, 3, 4, 5: x becomes {1, 2, 3, 4}, the 5 turns x[0] into 4, and the result is (2^4)<<8
// | (4^3) = 0x0607.
uint16_t EnvelopeChecksum(const uint8_t* bytes, uint32_t length)
{
    uint8_t x[4] = {0, 0, 0, 0};
    uint32_t whole = length & ~3u;
    for (uint32_t i = 0; i < whole; i += 4) {
        x[0] ^= bytes[i];
        x[1] ^= bytes[i + 1];
        x[2] ^= bytes[i + 2];
        x[3] ^= bytes[i + 3];
    }
    for (uint32_t i = whole; i < length; ++i)
        x[0] ^= bytes[i];
    return static_cast<uint16_t>((x[1] ^ x[3]) << 8 | (x[0] ^ x[2]));
}

mtCipherManager::~mtCipherManager()
{
    if (m_work)
        std::memset(m_work.get(), 0, m_workSize);
    if (m_keyBuffer1)
        std::memset(m_keyBuffer1.get(), 0, m_keyBufferSize);
    if (m_keyBuffer2)
        std::memset(m_keyBuffer2.get(), 0, m_keyBufferSize);
}

bool mtCipherManager::Init(CBlockCipher64* fixedCipher, CBlockCipher64* sendCipher, CBlockCipher64* peerCipher,
                           uint16_t sendKeyLength, uint16_t peerKeyCapacity, uint16_t maxMessage)
{
    if (!fixedCipher || !sendCipher || !peerCipher)
        return false;
    m_fixedCipher = fixedCipher;
    m_sendCipher = sendCipher;
    m_peerCipher = peerCipher;
    // The buffer must fit the biggest handshake message (both keys plus 10 bytes) and the biggest
    // envelope (message plus 8 bytes). It is rounded to whole blocks so a padded message can be
    // deciphered into it. For keys of 16 and 16 and messages of 1000 bytes, this is max(48, 1008)
    // = 1008.
    m_workSize = std::max(RoundUpToBlock(uint32_t(sendKeyLength) + peerKeyCapacity + 10), RoundUpToBlock(uint32_t(maxMessage) + 8));
    m_keyBufferSize = std::max(sendKeyLength, peerKeyCapacity);
    m_work.reset(new (std::nothrow) uint8_t[m_workSize]);
    // At least one byte is allocated even when both key sizes are zero.
    m_keyBuffer1.reset(new (std::nothrow) uint8_t[m_keyBufferSize ? m_keyBufferSize : 1]);
    m_keyBuffer2.reset(new (std::nothrow) uint8_t[m_keyBufferSize ? m_keyBufferSize : 1]);
    return m_work && m_keyBuffer1 && m_keyBuffer2;
}

bool mtCipherManager::ReadOwnKey(uint8_t* buffer, uint16_t& length) const
{
    // GetKey takes length as the buffer's capacity and replaces it with the key's length.
    length = m_keyBufferSize;
    return m_sendCipher->GetKey(buffer, length) && length != 0;
}

bool mtCipherManager::EncipherFixed(uint32_t plainLength, uint8_t* out, uint32_t& outLength)
{
    // Every handshake message reserves its first two bytes for this big-endian checksum over the
    // rest of its plain bytes.
    plat::StoreBe16(m_work.get(), EnvelopeChecksum(m_work.get() + 2, plainLength - 2));
    return m_fixedCipher->Encipher(m_work.get(), plainLength, out, outLength);
}

bool mtCipherManager::MakeRequest(uint8_t* out, uint32_t& outLength)
{
    if (!m_work)
        return false;
    uint16_t length = 0;
    if (!ReadOwnKey(m_keyBuffer1.get(), length) || uint32_t(length) + 8 > m_workSize)
        return false;
    // Sequence 0 is never sent. MakeRequest does not advance the number, so the value sent here is
    // also the one the first envelope will use.
    if (m_sendSequence == 0)
        m_sendSequence = 1;
    uint8_t* w = m_work.get();
    // Request layout is checksum, key length, own send key, then sequence, for length + 8 bytes.
    plat::StoreBe16(w + 2, length);
    std::memcpy(w + 4, m_keyBuffer1.get(), length);
    plat::StoreBe32(w + 4 + length, m_sendSequence);
    return EncipherFixed(uint32_t(length) + 8, out, outLength);
}

bool mtCipherManager::DecipherFixed(const uint8_t* message, uint32_t length, uint32_t& plain)
{
    if (!m_work)
        return false;
    plain = m_workSize;
    // A handshake message holds at least its checksum and one length field.
    return m_fixedCipher->Decipher(message, length, m_work.get(), plain) && plain >= 4;
}

bool mtCipherManager::AnswerRequest(const uint8_t* request, uint32_t length, uint8_t* out, uint32_t& outLength)
{
    uint32_t plain = 0;
    if (!DecipherFixed(request, length, plain))
        return false;
    const uint8_t* w = m_work.get();
    uint32_t keyLength = plat::LoadBe16(w + 2);
    // Every length is checked against what was received before the checksum reads that far.
    if (keyLength == 0 || keyLength > m_keyBufferSize || plain < 8 + keyLength)
        return false;
    // The checksum covers the length field, the key and the sequence: keyLength + 6 bytes from
    // offset 2.
    if (plat::LoadBe16(w) != EnvelopeChecksum(w + 2, keyLength + 6))
        return false;
    std::memcpy(m_keyBuffer1.get(), w + 4, keyLength);
    // The requester's send key becomes the key this side deciphers its envelopes with.
    if (!m_peerCipher->SetKey(m_keyBuffer1.get(), static_cast<uint16_t>(keyLength)))
        return false;
    // This is one below the requester's first sequence, so its first envelope passes Decipher's
    // strictly-greater test; a request carrying 1 leaves 0 here.
    m_lastReceived = plat::LoadBe32(w + 4 + keyLength) - 1;

    uint16_t ownLength = 0;
    if (!ReadOwnKey(m_keyBuffer2.get(), ownLength) || keyLength + ownLength + 10 > m_workSize)
        return false;
    if (m_sendSequence == 0)
        m_sendSequence = 1;
    uint8_t* a = m_work.get();
    // Answer layout is checksum, the requester's key echoed with its length, own key with its
    // length, then own sequence, for keyLength + ownLength + 10 bytes.
    plat::StoreBe16(a + 2, static_cast<uint16_t>(keyLength));
    std::memcpy(a + 4, m_keyBuffer1.get(), keyLength);
    plat::StoreBe16(a + 4 + keyLength, ownLength);
    std::memcpy(a + 6 + keyLength, m_keyBuffer2.get(), ownLength);
    plat::StoreBe32(a + 6 + keyLength + ownLength, m_sendSequence);
    return EncipherFixed(keyLength + ownLength + 10, out, outLength);
}

bool mtCipherManager::ConfirmAnswer(const uint8_t* answer, uint32_t length, uint8_t* out, uint32_t& outLength)
{
    uint32_t plain = 0;
    if (!DecipherFixed(answer, length, plain))
        return false;
    const uint8_t* w = m_work.get();
    uint32_t echoLength = plat::LoadBe16(w + 2);
    // Each length is checked against the received plain size before the bytes it covers are read.
    if (plain < 4 + echoLength)
        return false;
    uint16_t ownLength = 0;
    // The echo must match the own send key byte for byte.
    if (!ReadOwnKey(m_keyBuffer2.get(), ownLength) || ownLength != echoLength ||
        std::memcmp(m_keyBuffer2.get(), w + 4, echoLength) != 0)
        return false;
    if (plain < 6 + echoLength)
        return false;
    uint32_t peerLength = plat::LoadBe16(w + 4 + echoLength);
    if (peerLength == 0 || peerLength > m_keyBufferSize || plain < 10 + echoLength + peerLength)
        return false;
    if (plat::LoadBe16(w) != EnvelopeChecksum(w + 2, echoLength + peerLength + 8))
        return false;
    std::memcpy(m_keyBuffer1.get(), w + 6 + echoLength, peerLength);
    if (!m_peerCipher->SetKey(m_keyBuffer1.get(), static_cast<uint16_t>(peerLength)))
        return false;
    m_lastReceived = plat::LoadBe32(w + 6 + echoLength + peerLength) - 1;

    // Confirmation layout is checksum, length, then the answerer's key echoed, for peerLength + 4
    // bytes.
    uint8_t* c = m_work.get();
    plat::StoreBe16(c + 2, static_cast<uint16_t>(peerLength));
    std::memcpy(c + 4, m_keyBuffer1.get(), peerLength);
    return EncipherFixed(peerLength + 4, out, outLength);
}

bool mtCipherManager::CheckConfirmation(const uint8_t* confirmation, uint32_t length)
{
    uint32_t plain = 0;
    if (!DecipherFixed(confirmation, length, plain))
        return false;
    const uint8_t* w = m_work.get();
    uint32_t echoLength = plat::LoadBe16(w + 2);
    if (plain < 4 + echoLength)
        return false;
    if (plat::LoadBe16(w) != EnvelopeChecksum(w + 2, echoLength + 2))
        return false;
    uint16_t ownLength = 0;
    // This succeeds only when this side's send key was echoed exactly. No key or sequence changes
    // here, since AnswerRequest already set them.
    return ReadOwnKey(m_keyBuffer2.get(), ownLength) && ownLength == echoLength &&
           std::memcmp(m_keyBuffer2.get(), w + 4, echoLength) == 0;
}

bool mtCipherManager::Encipher(const uint8_t* message, uint32_t length, uint8_t* out, uint32_t& outLength)
{
    // A message longer than the work buffer holds is refused rather than written past it.
    if (!m_work || length > 0xFFFF || length + 8 > m_workSize || (length && !message))
        return false;
    uint8_t* w = m_work.get();
    // The sequence advances on every envelope. Once it reaches 0x80000000, m_refreshNeeded is
    // raised.
    uint32_t sequence = m_sendSequence;
    plat::StoreBe32(w + 2, sequence);
    m_sendSequence = sequence + 1;
    if (sequence >= 0x80000000u)
        m_refreshNeeded = 1;
    // Envelope layout is checksum, sequence, message length, then message; the checksum covers
    // length + 6 bytes from offset 2.
    plat::StoreBe16(w + 6, static_cast<uint16_t>(length));
    if (length)
        std::memcpy(w + 8, message, length);
    plat::StoreBe16(w, EnvelopeChecksum(w + 2, length + 6));
    return m_sendCipher->Encipher(w, length + 8, out, outLength);
}

bool mtCipherManager::Decipher(const uint8_t* ciphertext, uint32_t length, uint8_t* out, uint32_t& outLength)
{
    if (!m_work)
        return false;
    uint32_t plain = m_workSize;
    if (!m_peerCipher->Decipher(ciphertext, length, m_work.get(), plain))
        return false;
    const uint8_t* w = m_work.get();
    // The smallest envelope is its 8 header bytes. The length field is then checked against what
    // actually deciphered before the checksum reads that far.
    if (plain < 8)
        return false;
    uint32_t messageLength = plat::LoadBe16(w + 6);
    if (messageLength > plain - 8)
        return false;
    if (plat::LoadBe16(w) != EnvelopeChecksum(w + 2, messageLength + 6))
        return false;
    uint32_t sequence = plat::LoadBe32(w + 2);
    // A repeated or older sequence is refused, and m_lastReceived keeps the newest accepted one.
    if (sequence <= m_lastReceived)
        return false;
    m_lastReceived = sequence;
    // outLength is the size of out on entry and the message length on return.
    if (!out || outLength < messageLength)
        return false;
    if (messageLength)
        std::memcpy(out, w + 8, messageLength);
    outLength = messageLength;
    return true;
}

bool mtCipherManager::InstallPeerKey(const uint8_t* key, uint32_t length)
{
    if (!m_peerCipher || length == 0 || length > m_peerCipher->Capacity())
        return false;
    if (!m_peerCipher->SetKey(key, static_cast<uint16_t>(length)))
        return false;
    // Sequences restart with the new key, so envelopes numbered from 1 are accepted again.
    m_lastReceived = 0;
    return true;
}

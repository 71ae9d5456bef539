#pragma once
// The envelope cipher of one link end: the three-message handshake under the fixed key, then
// envelopes (checksum, sequence, length, message) under each side's send key.
#include <cstdint>
#include <memory>

#include "net/socket/BlockCipher64.h"

// XOR of the range read as little-endian 32-bit words (leftover bytes into the lowest byte),
// folded to 16 bits: ((X1 ^ X3) << 8) | (X0 ^ X2).
uint16_t EnvelopeChecksum(const uint8_t* bytes, uint32_t length);

class mtCipherManager {
public:
    mtCipherManager() = default;
    virtual ~mtCipherManager();
    mtCipherManager(const mtCipherManager&) = delete;
    mtCipherManager& operator=(const mtCipherManager&) = delete;

    bool Init(CBlockCipher64* fixedCipher, CBlockCipher64* sendCipher, CBlockCipher64* peerCipher,
              uint16_t sendKeyLength, uint16_t peerKeyCapacity, uint16_t maxMessage);

    // Requesting side.
    virtual bool MakeRequest(uint8_t* out, uint32_t& outLength);
    virtual bool ConfirmAnswer(const uint8_t* answer, uint32_t length, uint8_t* out, uint32_t& outLength);
    // Answering side.
    virtual bool AnswerRequest(const uint8_t* request, uint32_t length, uint8_t* out, uint32_t& outLength);
    virtual bool CheckConfirmation(const uint8_t* confirmation, uint32_t length);
    // Envelopes.
    virtual bool Encipher(const uint8_t* message, uint32_t length, uint8_t* out, uint32_t& outLength);
    virtual bool Decipher(const uint8_t* ciphertext, uint32_t length, uint8_t* out, uint32_t& outLength);

    // Message 49: the peer's new send key. An empty or too long key changes nothing and fails.
    bool InstallPeerKey(const uint8_t* key, uint32_t length);

    uint32_t WorkBufferSize() const { return m_workSize; }
    uint16_t KeyBufferSize() const { return m_keyBufferSize; }
    CBlockCipher64* PeerCipher() const { return m_peerCipher; }

    // Read and written directly by the network hub and the cipher tables.
    uint32_t m_sendSequence = 0;
    uint8_t m_refreshNeeded = 0;
    uint32_t m_lastReceived = 0;

private:
    // Reads the own send key into `buffer` (key-buffer size); false when it cannot or it is empty.
    bool ReadOwnKey(uint8_t* buffer, uint16_t& length) const;
    bool EncipherFixed(uint32_t plainLength, uint8_t* out, uint32_t& outLength);
    // Deciphers a handshake message with the fixed key into the work buffer; `plain` gets its length.
    bool DecipherFixed(const uint8_t* message, uint32_t length, uint32_t& plain);

    CBlockCipher64* m_fixedCipher = nullptr;
    CBlockCipher64* m_sendCipher = nullptr;
    CBlockCipher64* m_peerCipher = nullptr;
    std::unique_ptr<uint8_t[]> m_work;
    uint32_t m_workSize = 0;
    std::unique_ptr<uint8_t[]> m_keyBuffer1;
    std::unique_ptr<uint8_t[]> m_keyBuffer2;
    uint16_t m_keyBufferSize = 0;
};

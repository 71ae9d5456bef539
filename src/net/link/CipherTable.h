#pragma once
// The client link's ciphers: one manager per client id under a shared fixed-key cipher and a
// shared send cipher, the server's send key and its refresh, and the families that travel plain.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/socket/BlockCipher64.h"
#include "net/link/LinkEnvelope.h"
#include "net/socket/CipherManager.h"

class IClientKeySender;

class mpsMultiCipherManager_Table {
public:
    mpsMultiCipherManager_Table() = default;
    virtual ~mpsMultiCipherManager_Table() = default;
    mpsMultiCipherManager_Table(const mpsMultiCipherManager_Table&) = delete;
    mpsMultiCipherManager_Table& operator=(const mpsMultiCipherManager_Table&) = delete;

    bool Init(uint16_t count);
    virtual bool register_cipher_manager(uint16_t id, mtCipherManager* manager);
    virtual void Unregister(uint16_t id);
    virtual mtCipherManager* GetManager(uint16_t id) const;
    virtual void ClearRefresh();

    uint16_t Count() const { return m_count; }

    // The one increasing sequence every client sees from the server, and whether a refresh is due.
    uint32_t m_sharedSendSequence = 1;
    uint8_t m_refreshRequested = 0;

private:
    uint16_t m_count = 0;
    std::vector<mtCipherManager*> m_slots;
};

class CClientCipherTable : public mpsMultiCipherManager_Table {
public:
    static constexpr uint16_t kFamilyNewKey = 49;

    CClientCipherTable() = default;
    ~CClientCipherTable() override;

    bool Init(uint16_t clientCount, const uint8_t* fixedKey, uint16_t fixedKeyLength, uint16_t sendKeyLength,
              uint16_t peerKeyCapacity, uint16_t maxMessage, const uint16_t* plainFamilies, uint16_t plainCount);
    // A new send key from the operating system's random source; false when the source fails.
    bool FillSendKey();
    // Sends a new key to every enciphered client under the old one, then installs it.
    void RefreshSendKey(IClientKeySender& sender);
    bool IsPlainFamily(uint16_t family) const { return m_plainFamilies.Contains(family); }
    const CFamilySet& PlainFamilies() const { return m_plainFamilies; }

    CBlockCipher64& SendCipher() { return m_sendCipher; }
    CBlockCipher64& FixedCipher() { return m_fixedCipher; }

private:
    std::vector<std::unique_ptr<mtCipherManager>> m_managers;
    CBlockCipher64 m_fixedCipher;
    CBlockCipher64 m_sendCipher;
    std::vector<std::unique_ptr<CBlockCipher64>> m_peerCiphers;
    std::unique_ptr<uint8_t[]> m_sendKey;
    // Where a refresh draws the next key, made at start-up so that a refresh allocates nothing.
    std::unique_ptr<uint8_t[]> m_freshKey;
    uint16_t m_sendKeyLength = 0;
    CFamilySet m_plainFamilies;
    std::vector<uint16_t> m_refreshIds;
};

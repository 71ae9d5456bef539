/*
 * Keeps a table of cipher managers indexed by client id and builds the client-side set: one
 * fixed-key cipher and one send cipher shared by all managers, plus a peer cipher and a manager
 * per client, owned here while the table slots hold raw pointers. Init must succeed before
 * managers are looked up. RefreshSendKey draws a new send key, sends it to the enciphered clients,
 * and only then installs it and resets the shared sequence and every refresh flag.
 */
#include "net/link/CipherTable.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "net/link/ClientKeySender.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "platform/CRand.h"

bool mpsMultiCipherManager_Table::Init(uint16_t count)
{
    if (count == 0)
        return false;
    m_count = count;
    // Holds count + 1 slots, so ids 0 through count inclusive pass the checks below.
    m_slots.assign(size_t(count) + 1, nullptr);
    return true;
}

bool mpsMultiCipherManager_Table::register_cipher_manager(uint16_t id, mtCipherManager* manager)
{
    if (id > m_count || m_slots.empty()) {
        std::printf("[mpsMultiCipherManager_Table] register_cipher_manager: bad id\n\n");
        std::fflush(stdout);
        return false;
    }
    m_slots[id] = manager;
    return true;
}

void mpsMultiCipherManager_Table::Unregister(uint16_t id)
{
    if (id <= m_count && !m_slots.empty())
        m_slots[id] = nullptr;
}

mtCipherManager* mpsMultiCipherManager_Table::GetManager(uint16_t id) const
{
    if (id > m_count || m_slots.empty())
        return nullptr;
    return m_slots[id];
}

void mpsMultiCipherManager_Table::ClearRefresh()
{
    // Clears each registered manager's refresh flag and the table's own, so a refresh counts as
    // done for all clients.
    for (mtCipherManager* manager : m_slots)
        if (manager)
            manager->m_refreshNeeded = 0;
    m_refreshRequested = 0;
}

CClientCipherTable::~CClientCipherTable()
{
    // Key bytes are zeroed before the unique_ptrs free them.
    if (m_sendKey)
        std::memset(m_sendKey.get(), 0, m_sendKeyLength);
    if (m_freshKey)
        std::memset(m_freshKey.get(), 0, m_sendKeyLength);
}

bool CClientCipherTable::Init(uint16_t clientCount, const uint8_t* fixedKey, uint16_t fixedKeyLength,
                              uint16_t sendKeyLength, uint16_t peerKeyCapacity, uint16_t maxMessage,
                              const uint16_t* plainFamilies, uint16_t plainCount)
{
    if (!fixedKey || fixedKeyLength == 0 || sendKeyLength == 0 || peerKeyCapacity == 0 || maxMessage == 0)
        return false;
    // The managers created below take pointers to both shared ciphers, so those are set up first;
    // a false return leaves whatever was already built in place.
    if (!mpsMultiCipherManager_Table::Init(clientCount))
        return false;
    if (!m_fixedCipher.Init(fixedKeyLength) || !m_fixedCipher.SetKey(fixedKey, fixedKeyLength))
        return false;
    if (!m_sendCipher.Init(sendKeyLength))
        return false;
    m_sendKey.reset(new (std::nothrow) uint8_t[sendKeyLength]);
    m_freshKey.reset(new (std::nothrow) uint8_t[sendKeyLength]);
    if (!m_sendKey || !m_freshKey)
        return false;
    m_sendKeyLength = sendKeyLength;
    if (!FillSendKey() || !m_sendCipher.SetKey(m_sendKey.get(), m_sendKeyLength))
        return false;
    // Only ids 0 to clientCount - 1 get a manager; the extra slot at clientCount stays null.
    for (uint16_t id = 0; id < clientCount; ++id) {
        auto peer = std::make_unique<CBlockCipher64>();
        auto manager = std::make_unique<mtCipherManager>();
        if (!peer->Init(peerKeyCapacity) ||
            !manager->Init(&m_fixedCipher, &m_sendCipher, peer.get(), sendKeyLength, peerKeyCapacity, maxMessage) ||
            !register_cipher_manager(id, manager.get()))
            return false;
        m_peerCiphers.push_back(std::move(peer));
        m_managers.push_back(std::move(manager));
    }
    m_plainFamilies.Assign(plainFamilies, plainCount);
    // RefreshSendKey passes this size to GetEncipheredClients as the most ids it may write.
    m_refreshIds.assign(clientCount, 0);
    return true;
}

bool CClientCipherTable::FillSendKey()
{
    return m_sendKey && plat::SecureRandom(m_sendKey.get(), m_sendKeyLength);
}

void CClientCipherTable::RefreshSendKey(IClientKeySender& sender)
{
    if (!m_sendKey || !m_freshKey)
        return;
    // The new key is drawn aside first so that a refresh that ends early leaves the old one intact.
    uint8_t* fresh = m_freshKey.get();
    if (!plat::SecureRandom(fresh, m_sendKeyLength))
        return;
    uint16_t count = static_cast<uint16_t>(m_refreshIds.size());
    // count goes in as the room in m_refreshIds and comes back as the number of ids written.
    sender.GetEncipheredClients(m_refreshIds.data(), count);
    if (count > 0) {
        CPacket* taken = sender.ClientPacketPool().Get();
        if (!taken) {
            std::memset(fresh, 0, m_sendKeyLength);
            return;
        }
        auto* packet = static_cast<CClientPacket*>(taken);
        packet->m_family = kFamilyNewKey;
        packet->m_clientId = 0xFFFF;
        CNetOutStream& out = packet->BeginWrite();
        // Origin 2 is kFromCurrent, so the key goes at the position BeginWrite left, clamped to
        // the room in the packet.
        int32_t written = out.WriteBlock(fresh, m_sendKeyLength, 0, 2);
        packet->EndWrite();
        if (written != m_sendKeyLength) {
            // A key cut short by a small packet body would leave the clients unable to read us.
            sender.ClientPacketPool().Release(packet);
            std::memset(fresh, 0, m_sendKeyLength);
            return;
        }
        sender.SendToClients(m_refreshIds.data(), count, *packet);
        sender.ClientPacketPool().Release(packet);
    }
    // Reached also when no client is enciphered, in which case the key is replaced without sending
    // anything.
    std::memcpy(m_sendKey.get(), fresh, m_sendKeyLength);
    std::memset(fresh, 0, m_sendKeyLength);
    m_sendCipher.SetKey(m_sendKey.get(), m_sendKeyLength);
    m_sharedSendSequence = 1;
    ClearRefresh();
}

#pragma once
// The program's network services: the server socket task with its message hub, listening, closing
// and pinging clients for the application core, and the game's send operations forwarded to the
// current message hub. The constructor installs both interfaces, the destructor removes them.
#include <cstdint>

#include "game/MessageSender.h"
#include "app/services/NetServices.h"
#include "net/messages/EntryBatchSend.h"

class IHubGame;

class CProgramNetServices : public INetServices, public IGameMessageSender {
public:
    // The hub sees the game through `game`, which outlives these services.
    explicit CProgramNetServices(IHubGame& game);
    ~CProgramNetServices() override;
    CProgramNetServices(const CProgramNetServices&) = delete;
    CProgramNetServices& operator=(const CProgramNetServices&) = delete;

    bool HasServerSocketTask() override;
    bool HasMessageHub() override;
    void CreateServerSocketTask() override;
    // Listens on every local address, then polls once so that the listener is seen at once.
    bool ListenForClients(uint16_t port) override;
    void CloseClient(uint16_t clientId) override;
    // The operator's text as a system chat line (311): to the target client, 255 to everybody.
    void SendChat(uint8_t target, const char* text) override;
    void PingClients() override;
    void RetryLobbyLogin() override;
    void CancelLobbyLogin() override;
    bool GetClientAddress(uint16_t clientId, uint32_t* address, uint16_t* port) override;
    void ClearJoinQueue() override;
    void CreateLobbyLoginTask() override;
    bool HasLobbyLoginTask() override;
    void SendBestRecords() override;
    void SendStatusPair() override;
    int32_t ClientEntryCount() override;
    void SetClientEntryValue(uint16_t clientId, int32_t value) override;
    bool HasQueuedJoinOrLeave() override;

    void BroadcastCode(uint16_t family, int16_t code) override;
    void BroadcastCodeByte(uint16_t family, int16_t code, int8_t value) override;
    void BroadcastCodeShort(uint16_t family, int16_t code, int16_t value) override;
    void BroadcastIdValues(uint16_t family, int16_t code, const std::vector<IdValue>& values) override;
    void SendCodeToOthers(uint16_t family, int16_t code, uint16_t excluded) override;
    void SendCodeByteToOthers(uint16_t family, int16_t code, int8_t value, uint16_t excluded) override;
    void SendFamilyTo(uint16_t family, uint16_t client) override;
    void SendCodeTo(uint16_t family, int16_t code, uint16_t client) override;
    void SendCodeByteTo(uint16_t family, int16_t code, int8_t value, uint16_t client) override;
    void SendCodeShortTo(uint16_t family, int16_t code, int16_t value, uint16_t client) override;

private:
    IHubGame* m_game;
    // The entry task's batches leave through the hub while these services exist.
    CProgramEntryBatchSender m_entryBatches;
};

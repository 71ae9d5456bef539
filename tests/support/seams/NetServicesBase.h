/*
 * Test doubles of the network seam start from these answers: no server socket task, no message hub
 * and no lobby login task exist. Listening fails, no client address is found, and the actions do
 * nothing.
 */
#pragma once
// The defaults of the network seam for test doubles: no socket, no hub and no lobby link.
#include "app/services/NetServices.h"

class NetServicesBase : public INetServices {
public:
    bool HasServerSocketTask() override { return false; }
    bool HasMessageHub() override { return false; }
    void CreateServerSocketTask() override { }
    bool ListenForClients(uint16_t) override { return false; }
    void CloseClient(uint16_t) override { }
    void SendChat(uint8_t, const char*) override { }
    void PingClients() override { }
    void RetryLobbyLogin() override { }
    void CancelLobbyLogin() override { }
    bool GetClientAddress(uint16_t, uint32_t*, uint16_t*) override { return false; }
    void ClearJoinQueue() override { }
    void CreateLobbyLoginTask() override { }
    bool HasLobbyLoginTask() override { return false; }
    void SendBestRecords() override { }
    void SendStatusPair() override { }
    // The client entry count is -1 rather than zero, the one value here below zero.
    int32_t ClientEntryCount() override { return -1; }
    void SetClientEntryValue(uint16_t, int32_t) override { }
    bool HasQueuedJoinOrLeave() override { return false; }
};

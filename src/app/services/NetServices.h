#pragma once
// What the application core asks of the network side. Every operation runs on the game thread.
// The network subsystem installs its implementation in g_pNetServices; without it there is no
// server socket task and no lobby link.
#include <cstdint>

class INetServices {
public:
    virtual ~INetServices() = default;

    virtual bool HasServerSocketTask() = 0;
    virtual bool HasMessageHub() = 0;
    // Makes the server socket task (game list, id and order 10000) with its network hub.
    virtual void CreateServerSocketTask() = 0;
    // Listens on all local addresses; false when the socket cannot be opened.
    virtual bool ListenForClients(uint16_t port) = 0;
    // Closes one client's connection; an id beyond the table does nothing.
    virtual void CloseClient(uint16_t clientId) = 0;
    // Sends an operator text (target 0xFF for everybody) to the clients.
    virtual void SendChat(uint8_t target, const char* text) = 0;
    // Family 0x1001 code 550 to every party client and the viewer.
    virtual void PingClients() = 0;
    // Restarts the lobby login task at its connect step, or makes it when absent.
    virtual void RetryLobbyLogin() = 0;
    // Switches the lobby login task to its closing step.
    virtual void CancelLobbyLogin() = 0;

    // The game flow's calls.
    // The client's IPv4 address and port; false when the hub cannot report them.
    virtual bool GetClientAddress(uint16_t clientId, uint32_t* address, uint16_t* port) = 0;
    // Empties the game-packet family's join/leave queue.
    virtual void ClearJoinQueue() = 0;
    // Makes the lobby login task (game list, id 10005) unless one exists.
    virtual void CreateLobbyLoginTask() = 0;
    virtual bool HasLobbyLoginTask() = 0;
    // Lobby messages: the hall-of-fame records and the client count.
    virtual void SendBestRecords() = 0;
    virtual void SendStatusPair() = 0;
    // The game-packet family's per-client entries: their count (-1 without the family) and the
    // wait value of one client's entry.
    virtual int32_t ClientEntryCount() = 0;
    virtual void SetClientEntryValue(uint16_t clientId, int32_t value) = 0;

    // The party step's question: a join or leave request waits in the game-packet family's queue.
    virtual bool HasQueuedJoinOrLeave() = 0;
};

// Installed before the game thread starts and removed after it ended.
inline INetServices* g_pNetServices = nullptr;

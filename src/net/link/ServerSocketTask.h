#pragma once
// The game-list task that owns the program's networking while an area is open: it builds the
// network hub, polls it once per game frame and tears it down when it is deleted. It is also the
// hub's event sink and forwards client events to the message hub and lobby events to the lobby
// client.
#include <cstdint>
#include <string>

#include "app/Task.h"
#include "net/link/NetEventSink.h"

class CNetHub;

// What the task asks of the message hub (client events, the per-frame update, its tables).
class IServerMessageHub {
public:
    virtual ~IServerMessageHub() = default;
    virtual bool Init(uint16_t clientCount) = 0;
    virtual void Update() = 0;
    virtual void Dispatch(CClientPacket& packet, uint16_t clientId) = 0;
    virtual bool OnClientAccept(uint16_t clientId) = 0;
    virtual void OnClientClosed(uint16_t clientId) = 0;
    virtual bool OnSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt) = 0;
    virtual void ReleaseClientTables() = 0;
};

// What the task asks of the lobby client (the lobby link's events).
class IServerLobbyClient {
public:
    virtual ~IServerLobbyClient() = default;
    virtual void ResetState() = 0;
    virtual void OnPacket(CPacket& packet) = 0;
    virtual void OnConnected() = 0;
    virtual void OnConnectFailed() = 0;
    virtual void OnClosed() = 0;
    virtual bool OnSendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt) = 0;
};

class CTaskServerSocket : public CTask, public CNetEventSink {
public:
    static constexpr uint16_t kTaskId = 10000;
    static constexpr uint16_t kMessageHubClients = 5;
    static constexpr int32_t kNameText = 63;
    // Polls after the last close, so that every closed client is cleaned up and reported.
    static constexpr int kClosingPolls = 180;

    // The message hub and lobby client are the task's parts; a task made without them (the
    // network's own tests) answers with the sink's base answers.
    explicit CTaskServerSocket(
        IServerMessageHub* messageHub = nullptr, IServerLobbyClient* lobbyClient = nullptr);
    ~CTaskServerSocket() override;

    void OnCreate() override;
    void OnDelete() override;
    bool StartNetwork(uint16_t messageHubClients);

    // None when the start-up failed.
    CNetHub* Hub() const { return m_hub; }
    IServerMessageHub* MessageHub() const { return m_messageHub; }
    IServerLobbyClient* LobbyClient() const { return m_lobbyClient; }

    void OnClientPacket(CClientPacket& packet) override;
    void OnLobbyPacket(CPacket& packet) override;
    bool OnClientAccept(uint16_t clientId) override;
    void OnClientClosed(uint16_t clientId) override;
    bool OnClientSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt) override;
    void OnLobbyConnected() override;
    void OnLobbyConnectFailed() override;
    void OnLobbyClosed() override;
    bool OnLobbySendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt) override;

private:
    CNetHub* m_hub = nullptr;
    IServerMessageHub* m_messageHub;
    IServerLobbyClient* m_lobbyClient;
    // The fixed key lives here while the hub is built from the configuration that points at it.
    std::string m_linkKey;
};

// The current task, set by its constructor and cleared by its destructor.
extern CTaskServerSocket* g_pServerSocketTask;

// Makes the task (id and order 10000) and adds it to the game task list, which starts the network.
CTaskServerSocket* CreateServerSocketTask(
    IServerMessageHub* messageHub = nullptr, IServerLobbyClient* lobbyClient = nullptr);
// Adds a made task (or one derived from it) to the game task list with its step, id and order
// 10000, which starts the network; the caller has checked that the list exists.
void AddServerSocketTask(CTaskServerSocket* task);
// The task's step every game frame: the message hub's update, then one poll of the hub.
void ServerSocketStep(CTask* task);

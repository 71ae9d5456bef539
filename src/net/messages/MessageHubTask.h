#pragma once
// The program's server socket task: the task of the network link that owns its message hub and
// its lobby client, made with the task and destroyed with it, so that no client is ever accepted
// by a task without its hub.
#include <memory>

#include "net/link/ServerSocketTask.h"

class CMessageHub;
class IHubGame;

class CMessageHubTask : public CTaskServerSocket {
public:
    CMessageHubTask(std::unique_ptr<CMessageHub> messageHub, std::unique_ptr<IServerLobbyClient> lobbyClient);
    ~CMessageHubTask() override;

    CMessageHub* OwnedMessageHub() const { return m_ownedHub.get(); }

private:
    std::unique_ptr<CMessageHub> m_ownedHub;
    std::unique_ptr<IServerLobbyClient> m_ownedLobby;
};

// Makes the task (id and order 10000) with a message hub over `game` and adds it to the game task
// list, which starts the network; none without a game task list.
CMessageHubTask* CreateMessageHubTask(IHubGame& game);

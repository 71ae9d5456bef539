/*
 * Builds and tears down the server socket task that owns its message hub and lobby client. The
 * base task gets raw pointers before the unique pointers move into the members. On destruction the
 * network hub goes first, then the message hub, then the lobby client.
 */
#include "net/messages/MessageHubTask.h"

#include "app/TaskList.h"
#include "net/link/NetHub.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramLobby.h"

CMessageHubTask::CMessageHubTask(
    std::unique_ptr<CMessageHub> messageHub, std::unique_ptr<IServerLobbyClient> lobbyClient)
    : CTaskServerSocket(messageHub.get(), lobbyClient.get())
    , m_ownedHub(std::move(messageHub))
    , m_ownedLobby(std::move(lobbyClient))
{
}

CMessageHubTask::~CMessageHubTask()
{
    // The network hub goes first: closing it may still report to the message hub.
    if (Hub() && g_netHub == Hub())
        DestroyNetHub();
    // The explicit resets destroy the hub before the lobby client, which is the reverse of the
    // implicit member order.
    m_ownedHub.reset();
    m_ownedLobby.reset();
}

CMessageHubTask* CreateMessageHubTask(IHubGame& game)
{
    // Without a game task list, no task is made and null is returned.
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CMessageHubTask(std::make_unique<CMessageHub>(game), std::make_unique<CProgramLobbyClient>(game));
    AddServerSocketTask(task);
    return task;
}

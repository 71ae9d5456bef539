/*
 * Runs the task that owns the network hub. AddServerSocketTask installs the per-frame step and
 * OnCreate starts the network. ServerSocketStep updates the message hub and then polls the hub,
 * and OnDelete closes the listener and clients before destroying the hub. Network events come in
 * through the sink overrides and go to the message hub or the lobby client. When that part is
 * absent, CNetEventSink's own answers decide. The link key string is a member because the
 * configuration stores only a pointer to its bytes.
 */
#include "net/link/ServerSocketTask.h"

#include "data/ProfileSettings.h"
#include "app/TaskList.h"
#include "data/TextTable.h"
#include "net/link/NetConfig.h"
#include "net/link/NetHub.h"
#include "net/socket/LinkKey.h"

CTaskServerSocket* g_pServerSocketTask = nullptr;

CTaskServerSocket::CTaskServerSocket(IServerMessageHub* messageHub, IServerLobbyClient* lobbyClient)
    : m_messageHub(messageHub)
    , m_lobbyClient(lobbyClient)
{
    g_pServerSocketTask = this;
}

CTaskServerSocket::~CTaskServerSocket()
{
    // The global is cleared only while it still points at this task, so a task made later keeps
    // its registration.
    if (g_pServerSocketTask == this)
        g_pServerSocketTask = nullptr;
    // A task destroyed without its OnDelete (a list torn down early) must not leave a hub behind.
    if (m_hub && g_netHub == m_hub)
        DestroyNetHub();
    m_hub = nullptr;
}

CTaskServerSocket* CreateServerSocketTask(IServerMessageHub* messageHub, IServerLobbyClient* lobbyClient)
{
    // Without the game task list nothing is made and null is returned.
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskServerSocket(messageHub, lobbyClient);
    AddServerSocketTask(task);
    return task;
}

void AddServerSocketTask(CTaskServerSocket* task)
{
    task->stateFunction = ServerSocketStep;
    task->id = CTaskServerSocket::kTaskId;
    task->order = CTaskServerSocket::kTaskId;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
}

void CTaskServerSocket::OnCreate()
{
    name = GetText(kNameText);
    StartNetwork(kMessageHubClients);
}

bool CTaskServerSocket::StartNetwork(uint16_t messageHubClients)
{
    if (m_lobbyClient)
        m_lobbyClient->ResetState();
    NetConfig config = DefaultNetConfig();
    config.eventSink = this;
    // The operator may replace the built-in fixed key of both links ([VELDRAN] LINK_KEY).
    m_linkKey = GetProfileSettings().linkKey;
    if (m_linkKey.empty())
        m_linkKey = BuiltInLinkKey();
    // The key length goes into 16-bit fields, so a 70000-byte key keeps only its first 65535
    // bytes.
    if (m_linkKey.size() > 0xFFFF)
        m_linkKey.resize(0xFFFF);
    auto key = reinterpret_cast<const uint8_t*>(m_linkKey.data());
    auto length = static_cast<uint16_t>(m_linkKey.size());
    config.clientFixedKey = config.lobbyFixedKey = key;
    config.clientFixedKeyLength = config.lobbyFixedKeyLength = length;
    // Every failure return skips setting m_hub, so after a failed first start ServerSocketStep and
    // OnDelete do nothing.
    if (!CheckNetConfig(config))
        return false;
    CNetHub* hub = CreateNetHub();
    if (!hub)
        return false;
    // The message hub gets its client count only once the hub exists.
    if (m_messageHub)
        m_messageHub->Init(messageHubClients);
    m_hub = hub;
    return true;
}

void ServerSocketStep(CTask* task)
{
    auto* self = static_cast<CTaskServerSocket*>(task);
    // Without a hub (a failed start-up) there is nothing to poll.
    if (!self->Hub())
        return;
    if (self->MessageHub())
        self->MessageHub()->Update();
    self->Hub()->Poll();
}

void CTaskServerSocket::OnDelete()
{
    if (!m_hub)
        return;
    // The listener closes before the clients, then the hub is polled kClosingPolls (180) times
    // before the message hub's tables go.
    m_hub->CloseListener();
    m_hub->CloseAllClients();
    for (int i = 0; i < kClosingPolls; ++i)
        m_hub->Poll();
    // The tables are released only after the polls, during which closed clients may still be
    // reported to the message hub.
    if (m_messageHub)
        m_messageHub->ReleaseClientTables();
    DestroyNetHub();
    m_hub = nullptr;
}

void CTaskServerSocket::OnClientPacket(CClientPacket& packet)
{
    if (m_messageHub)
        m_messageHub->Dispatch(packet, packet.m_clientId);
}

void CTaskServerSocket::OnLobbyPacket(CPacket& packet)
{
    if (m_lobbyClient)
        m_lobbyClient->OnPacket(packet);
}

bool CTaskServerSocket::OnClientAccept(uint16_t clientId)
{
    // With no message hub, the base sink's answer decides whether the client is accepted.
    return m_messageHub ? m_messageHub->OnClientAccept(clientId) : CNetEventSink::OnClientAccept(clientId);
}

void CTaskServerSocket::OnClientClosed(uint16_t clientId)
{
    if (m_messageHub)
        m_messageHub->OnClientClosed(clientId);
}

bool CTaskServerSocket::OnClientSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt)
{
    return m_messageHub ? m_messageHub->OnSendBlocked(clientId, view, attempt)
                        : CNetEventSink::OnClientSendBlocked(clientId, view, attempt);
}

void CTaskServerSocket::OnLobbyConnected()
{
    if (m_lobbyClient)
        m_lobbyClient->OnConnected();
}

void CTaskServerSocket::OnLobbyConnectFailed()
{
    if (m_lobbyClient)
        m_lobbyClient->OnConnectFailed();
}

void CTaskServerSocket::OnLobbyClosed()
{
    if (m_lobbyClient)
        m_lobbyClient->OnClosed();
}

bool CTaskServerSocket::OnLobbySendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt)
{
    return m_lobbyClient ? m_lobbyClient->OnSendBlocked(user, view, attempt)
                         : CNetEventSink::OnLobbySendBlocked(user, view, attempt);
}

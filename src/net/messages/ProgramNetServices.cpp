/*
 * Implements the application core's network services and the game's message sender on top of the
 * net hub, the message hub and the lobby tasks. All of these are reached through global pointers
 * checked on every call, so an operation does nothing, or returns false or -1, when its target is
 * absent. The constructor registers this object as both g_pNetServices and g_pGameMessageSender.
 * The destructor clears each pointer only if it still points here, so destroying an older instance
 * cannot unregister a newer one. Join-queue and entry questions go to the hub game given at
 * construction, from which the server socket task is also created on demand.
 */
#include "net/messages/ProgramNetServices.h"

#include "net/link/NetHub.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyTasks.h"
#include "net/messages/MessageHub.h"
#include "net/messages/MessageHubTask.h"

CProgramNetServices::CProgramNetServices(IHubGame& game)
    : m_game(&game)
{
    g_pNetServices = this;
    g_pGameMessageSender = this;
}

CProgramNetServices::~CProgramNetServices()
{
    if (g_pNetServices == this)
        g_pNetServices = nullptr;
    if (g_pGameMessageSender == this)
        g_pGameMessageSender = nullptr;
}

bool CProgramNetServices::HasServerSocketTask()
{
    return g_pServerSocketTask != nullptr;
}

bool CProgramNetServices::HasMessageHub()
{
    return g_pMessageHub != nullptr;
}

void CProgramNetServices::CreateServerSocketTask()
{
    // The server socket task pointer guards creation, so nothing is created while such a task
    // exists.
    if (!g_pServerSocketTask)
        CreateMessageHubTask(*m_game);
}

bool CProgramNetServices::ListenForClients(uint16_t port)
{
    // Fails without a net hub or when Listen fails; no poll happens in either case.
    if (!g_netHub || !g_netHub->Listen(port))
        return false;
    g_netHub->Poll();
    return true;
}

void CProgramNetServices::CloseClient(uint16_t clientId)
{
    // Ids at or past the hub's capacity are ignored; with a capacity of 8, for example, id 8 is
    // dropped.
    if (g_netHub && clientId < g_netHub->Capacity())
        g_netHub->CloseClient(clientId);
}

// The operator's text, spoken by the system: to that one client, or to everybody for 255.
void CProgramNetServices::SendChat(uint8_t target, const char* text)
{
    // The target 255 and the speaker 255 are two separate meanings that happen to share a value.
    constexpr uint8_t kEverybody = 255;
    constexpr uint8_t kSystemSpeaker = 255;
    if (!g_pPlayerControlHandler || !text)
        return;
    // 255 becomes the handler's all-clients id; any other byte is widened and used directly as the
    // client id.
    const uint16_t to = target == kEverybody ? CPlayerControlHandler::kAllClients : target;
    g_pPlayerControlHandler->SendChat(to, text, kSystemSpeaker, false);
}

void CProgramNetServices::PingClients()
{
    if (g_pMessageHub)
        g_pMessageHub->PingClients();
}

// Each forwarder below expands to a message hub null check followed by the named call, so a send
// made with no hub is dropped.
#define VELDRAN_FORWARD(call)                                                                               \
    if (g_pMessageHub)                                                                                      \
        g_pMessageHub->call;

void CProgramNetServices::BroadcastCode(uint16_t family, int16_t code)
{
    VELDRAN_FORWARD(BroadcastCode(family, code))
}
void CProgramNetServices::BroadcastCodeByte(uint16_t family, int16_t code, int8_t value)
{
    VELDRAN_FORWARD(BroadcastCodeByte(family, code, value))
}
void CProgramNetServices::BroadcastCodeShort(uint16_t family, int16_t code, int16_t value)
{
    VELDRAN_FORWARD(BroadcastCodeShort(family, code, value))
}
void CProgramNetServices::BroadcastIdValues(uint16_t family, int16_t code, const std::vector<IdValue>& values)
{
    VELDRAN_FORWARD(BroadcastIdValues(family, code, values))
}
void CProgramNetServices::SendCodeToOthers(uint16_t family, int16_t code, uint16_t excluded)
{
    VELDRAN_FORWARD(SendCodeToOthers(family, code, excluded))
}
void CProgramNetServices::SendCodeByteToOthers(uint16_t family, int16_t code, int8_t value, uint16_t excluded)
{
    VELDRAN_FORWARD(SendCodeByteToOthers(family, code, value, excluded))
}
void CProgramNetServices::SendFamilyTo(uint16_t family, uint16_t client)
{
    VELDRAN_FORWARD(SendFamilyTo(family, client))
}
void CProgramNetServices::SendCodeTo(uint16_t family, int16_t code, uint16_t client)
{
    VELDRAN_FORWARD(SendCodeTo(family, code, client))
}
void CProgramNetServices::SendCodeByteTo(uint16_t family, int16_t code, int8_t value, uint16_t client)
{
    VELDRAN_FORWARD(SendCodeByteTo(family, code, value, client))
}
void CProgramNetServices::SendCodeShortTo(uint16_t family, int16_t code, int16_t value, uint16_t client)
{
    VELDRAN_FORWARD(SendCodeShortTo(family, code, value, client))
}

#undef VELDRAN_FORWARD

// The :: qualifier calls the free function instead of recursing into this member.
void CProgramNetServices::RetryLobbyLogin()
{
    ::RetryLobbyLogin();
}

void CProgramNetServices::CancelLobbyLogin()
{
    ::CancelLobbyLogin();
}

bool CProgramNetServices::GetClientAddress(uint16_t clientId, uint32_t* address, uint16_t* port)
{
    // A null out-pointer or a missing net hub gives false with nothing written; otherwise the
    // hub's own result is returned.
    return g_netHub && address && port && g_netHub->GetClientAddress(clientId, *address, *port);
}

void CProgramNetServices::ClearJoinQueue()
{
    m_game->ClearJoinQueue();
}

bool CProgramNetServices::HasQueuedJoinOrLeave()
{
    return m_game->HasQueuedJoinOrLeave();
}

void CProgramNetServices::CreateLobbyLoginTask()
{
    // Guarded so a second login task is not created while one exists.
    if (!g_pLobbyLoginTask)
        ::CreateLobbyLoginTask();
}

bool CProgramNetServices::HasLobbyLoginTask()
{
    return g_pLobbyLoginTask != nullptr;
}

void CProgramNetServices::SendBestRecords()
{
    if (g_pLobbyClient)
        g_pLobbyClient->SendBestRecords();
}

void CProgramNetServices::SendStatusPair()
{
    if (g_pLobbyClient)
        g_pLobbyClient->SendStatusPair();
}

int32_t CProgramNetServices::ClientEntryCount()
{
    // -1 means there is no game-packet handler; otherwise the entry count is returned, which may
    // be 0.
    return m_game->GamePacketHandler() ? m_game->EntryCount() : -1;
}

void CProgramNetServices::SetClientEntryValue(uint16_t clientId, int32_t value)
{
    m_game->SetEntryValue(clientId, value);
}

/*
 * Supplies the lobby client with what it reports about this server: the name from the system
 * settings, the hosted area's name, level, password and identifier, the hall of fame, the word
 * list, the profile's host and ports, and the entry counts read through the hub game.
 * CProgramLobbyClient owns a CProgramLobby and registers it as the lobby task host. For its
 * lifetime it also wraps the area mode control's integrity-failure callback, so the server name is
 * sent and the lobby link is run before the earlier callback; the destructor puts the earlier
 * callback back.
 */
#include "net/messages/ProgramLobby.h"

#include "app/ServerCore.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/HallOfFame.h"
#include "data/NGWordList.h"
#include "data/ProfileSettings.h"
#include "data/SystemSettings.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "net/link/NetHub.h"
#include "net/messages/HubGame.h"

const char* CProgramLobby::ServerNameField()
{
    return GetSystemSettings().serverName;
}

LobbyAreaInfo CProgramLobby::AreaInfo()
{
    // With no store or no area, the default-constructed info is returned and every field keeps its
    // default.
    LobbyAreaInfo info;
    CAreaStore* store = GetAreaStore();
    CAreaData* area = store ? store->GetArea() : nullptr;
    if (!area)
        return info;
    info.name = area->GetName().c_str();
    info.averageLevel = static_cast<int16_t>(area->GetAverageLevel());
    info.password = store->HasPassword();
    // Any non-zero announce flag, read atomically, marks the selection as busy.
    info.selectionBusy = store->announceFlag.load() != 0;
    info.identifier[0] = area->identifier[0];
    info.identifier[1] = area->identifier[1];
    return info;
}

const CAreaHallOfFame& CProgramLobby::HallOfFame()
{
    return *GetAreaHallOfFame();
}

const CNGWordList& CProgramLobby::NGWords()
{
    return GetNGWordList();
}

void CProgramLobby::SetAreaPublished()
{
    // Sets the flag that Published reads and also marks the area main task, which only takes
    // effect if that task exists.
    m_published = true;
    m_game.MarkAreaPublished();
}

int16_t CProgramLobby::ClientEntryCount()
{
    // Narrowed to 16 bits for the lobby field; QueuedClientCount returns the same count without
    // narrowing.
    return static_cast<int16_t>(m_game.EntryCount());
}

int32_t CProgramLobby::QueuedClientCount()
{
    return m_game.EntryCount();
}

std::string CProgramLobby::LobbyHost()
{
    return GetProfileSettings().lobbyHost;
}

uint16_t CProgramLobby::LobbyPort()
{
    return GetProfileSettings().lobbyPort;
}

uint16_t CProgramLobby::ClientPort()
{
    return GetProfileSettings().port;
}

bool CProgramLobby::SaveDigestFailed()
{
    return g_pServerCore && g_pServerCore->saveDigestFailed.load() != 0;
}

void CProgramLobby::SettleViewer()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Only a slot that holds a viewer and is in a non-zero state is moved; a slot in state 0 is
    // left as it is.
    if (slot.viewer && slot.state != 0)
        slot.state = 1;
}

CProgramLobbyClient::CProgramLobbyClient(IHubGame& game)
    : CLobbyClient(m_program)
    , m_program(game)
    , m_integrityFailure(CAreaModeCtrl::integrityFailure)
{
    // The most recently constructed client wins; the destructor clears the pointer only if it
    // still names this program.
    g_pLobbyTaskHost = &m_program;
    // The lobby learns of the damaged area before the program ends; the frame goes out at once,
    // as nothing runs the link afterwards.
    CAreaModeCtrl::integrityFailure = [this] {
        // The lobby I/O is run only when the send succeeds and a net hub exists; the saved
        // callback runs either way.
        if (SendServerName() && g_netHub)
            g_netHub->RunLobbyIo();
        if (m_integrityFailure)
            m_integrityFailure();
    };
}

CProgramLobbyClient::~CProgramLobbyClient()
{
    // Restoring the saved callback keeps the lambda, which captures this, from running after
    // destruction.
    CAreaModeCtrl::integrityFailure = m_integrityFailure;
    if (g_pLobbyTaskHost == &m_program)
        g_pLobbyTaskHost = nullptr;
}

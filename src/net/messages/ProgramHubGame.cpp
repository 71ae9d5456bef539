/*
 * Answers the message hub's questions about the game by reading and writing the client manager,
 * its viewer slot, the area mode control, the area main task and the lobby client, each fetched
 * afresh on every call. Player lookups hand back the hub member embedded in a player rather than
 * the player itself. The join/leave queue and the client entries live in the owned game-packet
 * family, which these methods step and query. Global task pointers are checked for null on each
 * call, so a call made while a task is absent reports false or does nothing.
 */
#include "net/messages/ProgramHubGame.h"

#include "app/services/GameServices.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyTasks.h"

namespace {

// A null player gives a null member; otherwise the result is the address of the member inside the
// player, valid while that player lives.
HubMember* MemberOf(CPlayer* player)
{
    return player ? &player->member : nullptr;
}

} // namespace

HubMember* CProgramHubGame::ActivePlayer(int32_t slot)
{
    // Slots outside 0 to 2 give null without asking the client manager; for example, slot 3 or -1
    // both return null.
    return slot >= 0 && slot < 3 ? MemberOf(GetClientManager().GetActivePlayerBySlot(slot)) : nullptr;
}

HubMember* CProgramHubGame::ConnectedPlayer(int32_t slot)
{
    return slot >= 0 && slot < 3 ? MemberOf(GetClientManager().GetConnectedPlayerBySlot(slot)) : nullptr;
}

int32_t CProgramHubGame::AddPlayer(uint16_t clientId)
{
    return GetClientManager().AddPlayer(-1, clientId);
}

// The hub gives back a refused admission's player: the client stays connected (and deaf).
void CProgramHubGame::RemovePlayer(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    // The flag is cleared before the removal. A client with no connected player is still passed to
    // RemovePlayer.
    if (CPlayer* player = clients.FindConnectedPlayer(clientId))
        player->closeOnDelete = false;
    clients.RemovePlayer(clientId);
}

int32_t CProgramHubGame::PartySyncFamily()
{
    return GetClientManager().partyFamily;
}

int32_t CProgramHubGame::PartySyncCode()
{
    return GetClientManager().partyCode;
}

void CProgramHubGame::SetPartySyncFamily(int32_t family)
{
    GetClientManager().partyFamily = family;
}

bool CProgramHubGame::AllPlayersAtSyncCode(int32_t code)
{
    return GetClientManager().AllPlayersAtSyncCode(code);
}

void CProgramHubGame::SetAllChoices(int8_t choice)
{
    GetClientManager().SetAllChoices(choice);
}

int32_t CProgramHubGame::CurrentAreaKind()
{
    int32_t kind = GetAreaModeCtrl().kind;
    // A negative kind is reported as 0, so -1 gives 0, while 0 and up pass through.
    return kind < 0 ? 0 : kind;
}

HubMember* CProgramHubGame::Viewer()
{
    return MemberOf(GetClientManager().ViewerSlot().viewer);
}

uint8_t CProgramHubGame::ViewerSlotState()
{
    return GetClientManager().ViewerSlot().state;
}

int32_t CProgramHubGame::ViewerSlotMode()
{
    return GetClientManager().ViewerSlot().mode;
}

bool CProgramHubGame::ViewerPlaying()
{
    IGameServices* game = g_pGameServices;
    // Without game services this reports false instead of dereferencing a null pointer.
    return game != nullptr && game->GetViewerRequestState() == 2;
}

bool CProgramHubGame::CreateViewer(uint16_t clientId)
{
    return GetClientManager().ViewerSlot().CreateViewer(clientId);
}

int32_t CProgramHubGame::EntryState(uint16_t clientId)
{
    JoinRequestRecord* entry = m_family.FindEntry(clientId);
    // -1 stands for a client that has no entry.
    return entry ? entry->flag : -1;
}

void CProgramHubGame::StepLeavesAndWaits()
{
    // Both steps run on every call, leaves first.
    m_family.StepLeaves();
    m_family.StepWaitCounters();
}

bool CProgramHubGame::AreaMainTaskExists()
{
    return g_pTaskAreaMain != nullptr;
}

bool CProgramHubGame::AreaPublished()
{
    // The flag is read only when the task exists; without the task the area counts as unpublished.
    return g_pTaskAreaMain != nullptr && g_pTaskAreaMain->published != 0;
}

bool CProgramHubGame::AreaStopping()
{
    return g_pTaskAreaMain != nullptr && g_pTaskAreaMain->stopping != 0;
}

bool CProgramHubGame::ClientWaitTaskExists()
{
    return g_pClientWaitTask != nullptr;
}

void CProgramHubGame::SendStatusPair()
{
    if (g_pLobbyClient)
        g_pLobbyClient->SendStatusPair();
}

void CProgramHubGame::MarkAreaPublished()
{
    // Without an area main task this does nothing, so a call made before the task exists leaves no
    // mark.
    if (g_pTaskAreaMain)
        g_pTaskAreaMain->published = 1;
}

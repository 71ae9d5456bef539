// The town family. Its step: 365 (ready) -> 362 (all ready) -> 338 (arrived) -> 374 (statuses
// answered) -> 339 (end). It only runs while the party sync point names the town family, so a 365
// during a field step is not taken.
#include "net/messages/TownFamily.h"

#include <utility>

#include "app/services/NetServices.h"
#include "area/AreaStore.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/lobby/LobbyClient.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

CTownHandler* g_pTownHandler = nullptr;

namespace {

using namespace partysteps;

constexpr StepOrder kOrder[] = { { 365, 0 }, { 338, 1 } };
constexpr int32_t kArrivedCode = 374;

void Broadcast(int16_t code)
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_TOWN, code);
}

} // namespace

CTownHandler::CTownHandler()
    : CFamilyHandler(MSG_AD_TOWN, "MSG_AD_TOWN")
{
    g_pTownHandler = this;
}

CTownHandler::~CTownHandler()
{
    if (g_pTownHandler == this)
        g_pTownHandler = nullptr;
}

void CTownHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    // An undefined code is logged whoever sends it.
    if (code != kTownArrived && code != kTownReady)
        return LogUndefinedCode(clientId);
    if (IsViewerBeingMoved(clientId))
        return;
    CPlayer* sender = PartySender(clientId);
    if (!sender || CompareStepOrder(kOrder, code, sender->member.syncCode) < 0)
        return;
    CClientManager& clients = GetClientManager();
    if (clients.partyFamily != MSG_AD_TOWN)
        return;
    if (code == kTownArrived) {
        clients.SetPlayerReplyMark(clientId, -1);
        if (g_pNetServices)
            g_pNetServices->SetClientEntryValue(clientId, -1);
    }
    sender->member.syncCode = code;
}

void CTownHandler::PartyStep()
{
    CClientManager& clients = GetClientManager();
    switch (clients.partyCode) {
    case kTownReady:
        if (PlacementState() == 2 && clients.AllPlayersAtSyncCode(kTownReady)) {
            Broadcast(kTownAllReady);
            clients.partyCode = kTownArrived;
        }
        break;
    case kTownArrived:
        if (clients.AllPlayersAtSyncCode(kTownArrived))
            NotifyPartyArrived();
        break;
    case kArrivedCode:
        if (clients.AllPlayersAtSyncCode(kArrivedCode))
            StepEnd();
        break;
    default:
        break;
    }
    EndWhenAreaEmpty();
}

void CTownHandler::StepEnd()
{
    RunEntryAgain();
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
        if (CPlayer* player = clients.GetActivePlayerBySlot(slot))
            player->member.syncCode = kTownStepEnd;
    Broadcast(kTownStepEnd);
    GetAreaStore()->announceFlag = 0;
    if (g_pLobbyClient)
        g_pLobbyClient->SendStatusPair();
    // The players were made whole for the town when the flow left for it; a viewer waiting at 447
    // is let in last.
    ResumePartyAfterStep();
}

/*
 * Two helpers that close a party step. One frees the party after a viewer's step; the other takes
 * back one player's vote.
 */
#include "net/messages/PartyStepsShared.h"

#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

namespace partysteps {

namespace {

constexpr int16_t kInfoVoteWithdrawn = 538;

} // namespace

void ResumeAfterViewerStep()
{
    CClientManager& clients = GetClientManager();
    clients.ResumePlayers();
    clients.partyFamily = -1;
    clients.partyCode = -1;
    clients.SetAllSyncPoints(-1, -1);
    PostRefreshCommandState(2);
    PostCloseEditorWaitBox();
    PostCloseGameStatus();
    clients.ViewerSlot().ClearRecords();
    clients.CancelReplyMarks();
}

void WithdrawVote(CPlayer& sender, uint16_t family, int16_t passedCode, int16_t withdrawCode, int16_t withdrawnCode)
{
    CClientManager& clients = GetClientManager();
    // Nothing changes while another family's step runs or once any player has reached the passed
    // code.
    if (clients.partyFamily != -1 || clients.CountPlayersAtSyncCode(passedCode) > 0)
        return;
    const uint16_t id = sender.member.clientId;
    // The sender's sync code follows the message in flight: withdrawCode while the others are
    // told, withdrawnCode while the sender is answered, then -1. Without a hub it goes straight
    // from withdrawCode to -1.
    sender.member.syncCode = withdrawCode;
    sender.member.choice = -1;
    if (g_pMessageHub) {
        g_pMessageHub->SendCodeByteToOthers(MSG_AD_INFO, kInfoVoteWithdrawn, static_cast<int8_t>(id), id);
        sender.member.syncCode = withdrawnCode;
        g_pMessageHub->SendCodeTo(family, withdrawnCode, id);
    }
    sender.member.syncCode = -1;
}

} // namespace partysteps

// The message hub's per-frame step: the party's family step, the votes, the leave answers, the
// join/leave queue, the keep-alive and the two silence counters.
#include "app/TaskList.h"
#include "game/events/EventManager.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "platform/Time.h"

void CMessageHub::Update()
{
    ViewerStep();
    PartyStep();
    VoteStep();
    LeaveStep();
    m_game.StepLeavesAndWaits();
    KeepAliveStep();
    TradeSilenceStep();
    ReplyWaitStep();
}

void CMessageHub::PartyStep()
{
    int32_t family = m_game.PartySyncFamily();
    if (family == MSG_AD_CLIENT_PACKET_GAME) {
        m_game.StepJoin();
        return;
    }
    if (family < 0 || family > 0xFFFF)
        return;
    if (CFamilyHandler* handler = FamilyHandler(static_cast<uint16_t>(family)))
        handler->PartyStep();
}

// The choices agree when every player with a choice made the same one and no player without a
// choice comes after one who chose.
static bool ChoicesAgree(IHubGame& game)
{
    int8_t reference = -1;
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = game.ActivePlayer(slot);
        if (!player)
            continue;
        if (reference < 0)
            reference = player->choice;
        else if (player->choice != reference)
            return false;
    }
    return true;
}

void CMessageHub::VoteStep()
{
    if (m_game.CurrentAreaKind() == 0 && m_game.ViewerSlotMode() != 2)
        return;
    if (IsPartySessionFamily(m_game.PartySyncFamily()))
        return;
    bool anyActive = false;
    for (int32_t slot = 0; slot < 3; ++slot)
        anyActive = anyActive || m_game.ActivePlayer(slot) != nullptr;
    if (!anyActive && m_game.ViewerSlotMode() != 2)
        return;
    bool quiet = m_game.ClientWaitTaskExists() || m_game.AreaStopping();
    const struct {
        int16_t code;
        CFamilyHandler* handler;
    } votes[] = { { kCodeVoteMove, FamilyHandler(MSG_AD_SESSION) }, { kCodeVoteEvent, FamilyHandler(MSG_AD_EVENT) } };
    for (const auto& vote : votes) {
        if (!m_game.AllPlayersAtSyncCode(vote.code))
            continue;
        if (ChoicesAgree(m_game) && !quiet)
            vote.handler->ProceedVote(vote.code);
        else
            vote.handler->CancelVote(vote.code);
        m_game.SetAllChoices(-1);
    }
}

// A leave is answered at once; the connection closes on the second frame after, unless it closed
// meanwhile. A leaving player's sync code tells the party's steps that it answered. A player's
// event confirmation goes to the event groups each frame.
void CMessageHub::LeaveStep()
{
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ActivePlayer(slot);
        if (!player)
            continue;
        if (player->syncCode == MSG_AD_LEAVE)
            player->syncCode = MSG_AD_LEAVE_ACK;
        // A confirmed event keeps reaching the groups until one answers and the request is cleared.
        if (player->eventRequestCode == kEventConfirmCode)
            g_pEventGrpManager->Update(kEventConfirmed);
    }
    for (uint16_t id = 0; id < m_leaving.size(); ++id)
        if (m_leaving[id] != 0 && --m_leaving[id] == 0)
            m_network.CloseClient(id);
}

void CMessageHub::KeepAliveStep()
{
    uint32_t now = plat::timeGetTime();
    if (now - m_lastKeepAlive <= kKeepAliveMs)
        return;
    m_lastKeepAlive = now;
    CClientPacket* packet = BeginPacket(MSG_AD_KEEP_ALIVE);
    if (packet) {
        packet->BeginWrite().WriteI16(kCodeKeepAlive);
        packet->EndWrite();
        SendToConnected(*packet);
        FinishPacket(packet);
    }
    if (HubMember* viewer = m_game.Viewer())
        SendCodeTo(MSG_AD_KEEP_ALIVE, kCodeKeepAlive, viewer->clientId);
    if (g_pGameTaskList && g_pGameTaskList->FindTask(kTaskSkill)) {
        BroadcastCodeShort(MSG_AD_INFO, kCodeSilenceNotice, kCodeSilenceNotice);
        m_info.NoteProbeSent(now);
    }
}

void CMessageHub::TradeSilenceStep()
{
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ConnectedPlayer(slot);
        if (!player || player->tradeCount == 0)
            continue;
        ++player->silence;
        if (player->silence == kTradeNotice1 || player->silence == kTradeNotice2)
            SendCodeShortTo(MSG_AD_INFO, kCodeSilenceNotice, static_cast<int16_t>(player->clientId), player->clientId);
        else if (player->silence > kTradeSilenceLimit)
            m_network.CloseClient(player->clientId);
    }
}

void CMessageHub::ReplyWaitStep()
{
    for (int32_t slot = 0; slot < 4; ++slot) {
        HubMember* member = nullptr;
        if (slot < 3) {
            member = m_game.ConnectedPlayer(slot);
        } else {
            uint8_t state = m_game.ViewerSlotState();
            member = state == 2 || state == 3 ? m_game.Viewer() : nullptr;
        }
        if (!member || member->replyMark < 0)
            continue;
        ++member->replyMark;
        if (member->replyMark == kReplyProbe) {
            SendCodeTo(MSG_AD_KEEP_ALIVE, kCodeProbe, member->clientId);
        } else if (member->replyMark == kReplyLimit) {
            member->replyMark = 0;
            m_network.CloseClient(member->clientId);
        }
    }
}

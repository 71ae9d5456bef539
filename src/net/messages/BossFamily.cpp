/*
 * Handles the boss family of client messages. Dispatch reads only the code, drops messages from a
 * client whose viewer is being moved, routes ready and defeat reports, and after any code moves a
 * joining viewer to the party's location. Defeat reports mark seats in the boss's presence table,
 * and once every taken seat is marked the boss's hp and sp drop to 0. UpdateSession watches the
 * party's pending code: it announces the party's arrival, or ends the battle once every player
 * reports status. EndBossBattle broadcasts the end and then CloseBattle, which resets party state,
 * resumes tasks and closes the status windows.
 */
#include "net/messages/BossFamily.h"

#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "app/services/NetServices.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/ViewerSender.h"
#include "game/players/Player.h"
#include "game/players/ViewPlayer.h"
#include "game/skills/SkillFreeze.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

CBossHandler* g_pBossHandler = nullptr;

namespace {

// UpdateSession treats this code the same as kBossReady: both mean the party is waiting to arrive
// in the boss battle.
constexpr int32_t kFieldReadyCode = 366;

// Null when no boss task exists or when the task holds no boss.
CBoss* CurrentBoss()
{
    return g_pTaskBoss ? g_pTaskBoss->boss.get() : nullptr;
}

// The seen-table seat of the sender: 0-2 an active player, 3 the viewer in the game; -1 otherwise.
int32_t ReporterSeat(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    int32_t index = -1;
    if (clients.FindActivePlayer(clientId, &index))
        return index;
    // The viewer gets seat 3 only while its slot is in the game, so a report from a viewer outside
    // the game gives -1 and is refused.
    if (clients.ViewerSlot().InGame() && clients.ViewerSlot().IsViewer(clientId))
        return CClientManager::kViewerSlotIndex;
    return -1;
}

// Every party seat that is taken has reported, and at least one is taken: an empty party never
// finishes the boss by itself.
bool EverySeatMarked(const CBoss& boss)
{
    CClientManager& clients = GetClientManager();
    int32_t taken = 0;
    // The loop also asks GetActivePlayerBySlot for the viewer seat; empty seats are skipped. For
    // example, with seats 0 and 2 taken and marked and seat 1 empty, the result is true.
    for (int32_t seat = 0; seat <= CClientManager::kViewerSlotIndex; ++seat) {
        if (!clients.GetActivePlayerBySlot(seat))
            continue;
        ++taken;
        if (boss.presence[seat] != kBossSeatMarked)
            return false;
    }
    return taken > 0;
}

// A watching viewer still joining is told when the party's place is no longer its own, and moves
// there.
void FollowPartyLocation()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ViewPlayer();
    // Only a viewer whose slot is in state 2 and whose mode is not 2 follows the party.
    if (!viewer || slot.state != 2 || slot.mode == 2)
        return;
    const CAreaModeCtrl& mode = GetAreaModeCtrl();
    if (viewer->IsAtLocation(mode.kind, mode.town, mode.field, mode.dungeon))
        return;
    // The location message goes out before the local view player moves.
    if (g_pViewerSender)
        g_pViewerSender->SendViewerLocation();
    // Each location value is narrowed to 16 bits for SetLocationByKind.
    auto word = [](int32_t value) { return static_cast<int16_t>(value); };
    viewer->SetLocationByKind(
        word(mode.kind), word(mode.town), word(mode.field), word(mode.dungeon), word(mode.floor), word(mode.room));
}

} // namespace

CBossHandler::CBossHandler()
    : CFamilyHandler(MSG_AD_BOSS, nullptr)
{
    // The handler registers itself under both globals. The destructor clears each one only if it
    // still points here, so a newer handler's registration survives.
    g_pBossHandler = this;
    g_pBossSender = this;
}

CBossHandler::~CBossHandler()
{
    if (g_pBossHandler == this)
        g_pBossHandler = nullptr;
    if (g_pBossSender == this)
        g_pBossSender = nullptr;
}

void CBossHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    if (partysteps::IsViewerBeingMoved(clientId))
        return;
    if (code == kBossReady)
        OnReady(clientId);
    else if (code == kBossDefeatReport)
        OnBossDefeatReport(clientId);
    // This runs after every code, unknown codes included.
    FollowPartyLocation();
}

void CBossHandler::OnReady(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    // Only a party member declares itself: a client still joining must not touch its join entry.
    if (clients.partyFamily != MSG_AD_BOSS || !partysteps::PartySender(clientId))
        return;
    // The sync code, reply mark and entry value are all set together, so UpdateSession can see
    // this player at kBossReady.
    clients.SetPlayerSyncCode(kBossReady, clientId);
    clients.SetPlayerReplyMark(clientId, -1);
    if (g_pNetServices)
        g_pNetServices->SetClientEntryValue(clientId, -1);
}

void CBossHandler::OnBossDefeatReport(uint16_t clientId)
{
    CBoss* boss = CurrentBoss();
    // Reports count only when a boss exists and its state is outside 1 to 4.
    if (!boss || (boss->state >= 1 && boss->state <= 4))
        return;
    const int32_t seat = ReporterSeat(clientId);
    if (seat < 0) {
        LogRefusedRequest(MSG_AD_BOSS, kBossDefeatReport, clientId);
        return;
    }
    // A repeated report from the same seat just marks it again.
    boss->presence[seat] = kBossSeatMarked;
    if (EverySeatMarked(*boss)) {
        // Both values go to 0 only when the last taken seat reports.
        boss->hp = 0;
        boss->sp = 0;
    }
    // During a party skill the whole party shares the boss's EXP.
    if (seat < CClientManager::kSlots && IsPartySkillFreezeOn()) {
        CClientManager& clients = GetClientManager();
        for (int32_t i = 0; i < CClientManager::kSlots; ++i)
            if (CPlayer* member = clients.GetActivePlayerBySlot(i); member && member->unit)
                boss->AddAttacker(member->unit);
    }
}

void CBossHandler::UpdateSession()
{
    CClientManager& clients = GetClientManager();
    const int32_t pending = clients.partyCode;
    if (pending == kFieldReadyCode || pending == kBossReady) {
        // Arrival is announced only during the boss battle and when every player sits at
        // kBossReady.
        if (GetAreaBossState() == kAreaBossBattle && clients.AllPlayersAtSyncCode(kBossReady))
            NotifyPartyArrived();
    } else if (pending == kSyncStatusReported) {
        // Once every player reports status and the first queue entry is 0, the entry and boss
        // tasks resume, the entry task drops its record items and flushes, and then the battle
        // ends.
        if (clients.AllPlayersAtSyncCode(kSyncStatusReported) && GetAreaModeCtrl().queue[0] == 0) {
            if (g_pTaskEntry) {
                g_pTaskEntry->state = TASK_RUN;
                g_pTaskEntry->recordItems.clear();
                g_pTaskEntry->Flush();
            }
            if (g_pTaskBoss)
                g_pTaskBoss->state = TASK_RUN;
            EndBossBattle();
        }
    }
    // Everyone left while the battle was being opened: it closes without telling anyone.
    if (GetAreaBossState() == kAreaBossBattle && clients.ConnectedCount() == 0
        && !clients.ViewerSlot().ConnectedState())
        CloseBattle();
}

void CBossHandler::EndBossBattle()
{
    if (!g_pTaskBoss)
        return;
    // The boss's id byte is broadcast only when both the hub and the boss exist. The battle closes
    // in every case where a boss task exists.
    if (g_pMessageHub && g_pTaskBoss->boss)
        g_pMessageHub->BroadcastCodeByte(MSG_AD_BOSS, kBossBattleEnd, static_cast<int8_t>(g_pTaskBoss->boss->idByte));
    CloseBattle();
}

void CBossHandler::CloseBattle()
{
    if (!g_pTaskBoss)
        return;
    CClientManager& clients = GetClientManager();
    // Players resume first. Then the party family, party code and every sync point go back to -1
    // before the global end-of-battle call and the UI updates. Reply marks are cancelled last.
    clients.ResumePlayers();
    clients.partyFamily = -1;
    clients.partyCode = -1;
    clients.SetAllSyncPoints(-1, -1);
    ::EndBossBattle();
    PostRefreshCommandState(1);
    PostCloseWaitBox();
    PostCloseGameStatus();
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->state = TASK_RUN;
    clients.CancelReplyMarks();
}

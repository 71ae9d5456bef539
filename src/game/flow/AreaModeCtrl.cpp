/*
 * Keeps the single record of the party's place and carries out an area change. ChangeArea checks
 * the hosted area's integrity, stores the new place values with their previous copies, freezes the
 * players and the game-control task, deletes the boss tasks, queues the area-change mode and
 * clears what belonged to the old area. Outside a command-line run, a move clears the console's
 * area map and starts a CAreaMapWait; PollMapCleared looks at it once a frame and calls
 * PostDisplays when it ends. PushMode and PopMode keep a first-in, first-out queue of mode codes,
 * while UpdateBattleState steps the battle display through hold counters. Tick and AddElapsed add
 * up capped elapsed time.
 */
#include "game/flow/AreaModeCtrl.h"

#include <cstdlib>
#include <string>

#include "app/FrameCalls.h"
#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/UiServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/WorldData.h"
#include "game/MessageSender.h"
#include "game/PlayerControlSender.h"
#include "game/events/EventManager.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/ViewPlayer.h"
#include "game/trade/TradeTable.h"
#include "platform/Log.h"
#include "platform/Time.h"

CAreaModeCtrl* g_pAreaModeCtrl = nullptr;

namespace {

// Family and codes broadcast by UpdateBattleState when the battle display engages or calms.
constexpr uint16_t kFamilyInfo = 0x7023;
constexpr int16_t kCodeBattleEngaged = 501;
constexpr int16_t kCodeBattleCalm = 502;
// Hold lengths are counted in calls to UpdateBattleState: each call made while battleHold is
// positive only decrements it.
constexpr int32_t kEngageHold = 60;
constexpr int32_t kCalmHold = 30;
// Party family set by ChangeArea: kind 0 gets the town value, kind 1 the field value, and any
// other kind the dungeon value.
constexpr int32_t kPartyFamilyTown = 0x7018;
constexpr int32_t kPartyFamilyField = 0x7019;
constexpr int32_t kPartyFamilyDungeon = 0x7012;

bool HostedAreaIntact()
{
    // With no hosted area the check passes; otherwise the area's own digests decide.
    CAreaData* area = GetAreaStore()->GetArea();
    return area == nullptr || area->VerifyDigests();
}

// The hosted area's data changed behind the host's back: nothing more of it may be saved, so the
// program ends here.
void EndOnDamagedArea()
{
    plat::WriteLogMessage(
        { "The area's data failed its integrity check;", "the host ends without saving it." });
    // std::_Exit ends the process at once, without atexit handlers or static destructors, so
    // nothing is flushed or saved on the way out.
    std::_Exit(kIntegrityFailureStatus);
}

bool RunsWithoutWindows()
{
    // With an area given on the command line, ChangeArea posts no map or display requests.
    return g_pServerCore != nullptr && g_pServerCore->IsCommandLineAreaGiven();
}

void DeleteTaskNow(uint16_t id)
{
    // With no game task list, or no task of that id, nothing is deleted.
    if (!g_pGameTaskList)
        return;
    if (CTask* task = g_pGameTaskList->FindTask(id))
        g_pGameTaskList->DeleteTaskNow(task);
}

// Stores the argument unless it keeps the value; true when it stored.
bool StoreValue(int32_t& current, int32_t& previous, int32_t argument)
{
    // previous takes the old value even when the argument is kept, and true means stored, not
    // different. Example: current 3 and argument -2 gives previous 3, current 3, false; argument 3
    // gives previous 3, current 3, true.
    previous = current;
    if (argument < -1)
        return false;
    current = argument;
    return true;
}

} // namespace

std::function<bool()> CAreaMapWait::stopRequested = [] {
    return g_pServerCore != nullptr && g_pServerCore->IsStopRequested();
};

void CAreaMapWait::Begin(bool wantSet)
{
    IUiServices* ui = g_pUiServices;
    m_wantSet = wantSet;
    m_frames = 0;
    // A new wait gets the full bound because the frame count restarts. With no interface, no
    // control window or a stop pending, IsWaiting is false at once.
    m_waiting = ui != nullptr && ui->ControlWindowExists() && !(stopRequested && stopRequested());
}

bool CAreaMapWait::Poll()
{
    if (!m_waiting)
        return false;
    IUiServices* ui = g_pUiServices;
    // Ends without a log line when the interface is gone, the map already matches wantSet, or a
    // stop arrives.
    if (ui == nullptr || ui->IsAreaMapSubjectSet() == m_wantSet || (stopRequested && stopRequested())) {
        m_waiting = false;
        return false;
    }
    // With kBoundFrames 90, polls 1 to 89 return true and poll 90 logs the timeout and returns
    // false.
    if (++m_frames >= kBoundFrames) {
        m_waiting = false;
        plat::WriteLogLine(std::string("The area map was not ") + (m_wantSet ? "shown" : "cleared") + " within "
            + std::to_string(kBoundFrames) + " frames; the area change goes on.");
        return false;
    }
    return true;
}

std::function<bool()> CAreaModeCtrl::integrityCheck = HostedAreaIntact;
std::function<void()> CAreaModeCtrl::integrityFailure = EndOnDamagedArea;
std::function<void()> CAreaModeCtrl::clearInfoRequests;

CAreaModeCtrl::CAreaModeCtrl()
{
    // Constructing the controller also zeroes the client manager's pause flag, through ResetAll.
    ResetAll();
    ResetLocation();
}

CAreaModeCtrl::~CAreaModeCtrl()
{
    if (g_pAreaModeCtrl == this)
        g_pAreaModeCtrl = nullptr;
}

CAreaModeCtrl& GetAreaModeCtrl()
{
    static CAreaModeCtrl ctrl;
    // The static controller is built on the first call even when another controller is installed.
    return g_pAreaModeCtrl ? *g_pAreaModeCtrl : ctrl;
}

void CAreaModeCtrl::PushMode(int32_t code)
{
    // Zero marks an empty slot, so the code goes into the first zero slot; with all four slots
    // taken it is dropped.
    for (int32_t& slot : queue)
        if (slot == 0) {
            slot = code;
            break;
        }
    battleState = 0;
    battleHold = 0;
    // Area changes and the lobby keep the place just stored; any other mode forgets it.
    if (code != kModeAreaChange && code != kModeLobby)
        ResetLocation();
    // prevKind 0 is a town and -1 is no place. Example: ChangeArea from a town into a field leaves
    // prevKind 0, so its PushMode restarts the expedition time and kill tally.
    if (prevKind == 0 || prevKind == -1) {
        expeditionTime = 0;
        killTally = 0;
    }
}

int32_t CAreaModeCtrl::PopMode()
{
    // Shifts every slot forward by one; an empty queue returns 0.
    int32_t first = queue[0];
    for (int32_t i = 0; i + 1 < kQueueSlots; ++i)
        queue[i] = queue[i + 1];
    queue[kQueueSlots - 1] = 0;
    return first;
}

void CAreaModeCtrl::ResetAll()
{
    // Location and battle fields are left for ResetLocation.
    phase = 0;
    for (int32_t& slot : queue)
        slot = 0;
    expeditionTime = 0;
    currentTick = 0;
    previousTick = 0;
    killTally = 0;
    // The client manager's pause flag is the same pause as seen by enemies and placed objects: it
    // ends with the bit, or they would stay held with nobody paused.
    pauseBits &= static_cast<uint8_t>(~1u);
    GetClientManager().pauseFlag = 0;
    // A wait left over from an earlier area ends with it.
    mapCleared = CAreaMapWait();
}

void CAreaModeCtrl::ResetLocation()
{
    kind = prevKind = town = prevTown = lastTown = prevLastTown = -1;
    field = prevField = dungeon = prevDungeon = floor = prevFloor = room = prevRoom = -1;
    battleState = 0;
    battleHold = 0;
    battleRadius = kBattleRadius;
}

void CAreaModeCtrl::ChangeArea(int32_t newKind, int32_t newTown, int32_t newField, int32_t newDungeon,
                               int32_t newFloor, int32_t newRoom)
{
    // When the check fails, no value changes. If the failure handler returns, ChangeArea does
    // nothing more.
    if (integrityCheck && !integrityCheck()) {
        if (integrityFailure)
            integrityFailure();
        return;
    }
    // The call comes before ||, so each StoreValue runs even once changed is true. Floor and room
    // never set changed, so a floor move alone leaves changeState as it was.
    bool changed = StoreValue(town, prevTown, newTown);
    changed = StoreValue(field, prevField, newField) || changed;
    changed = StoreValue(dungeon, prevDungeon, newDungeon) || changed;
    StoreValue(floor, prevFloor, newFloor);
    StoreValue(room, prevRoom, newRoom);
    changed = StoreValue(kind, prevKind, newKind) || changed;
    // lastTown takes the stored town, -1 included, after prevLastTown keeps the old one.
    prevLastTown = lastTown;
    lastTown = town;
    if (changed && g_pAreaCtrl)
        g_pAreaCtrl->changeState = 1;
    // The viewer in the game goes wherever the party goes; the stored values, not the arguments, so
    // that a kept value (-2) is never taken for a place.
    const CViewerSlot& viewerSlot = GetClientManager().ViewerSlot();
    if (viewerSlot.InGame()) {
        if (CViewPlayer* viewer = viewerSlot.ViewPlayer())
            viewer->SetLocationByKind(static_cast<int16_t>(kind), static_cast<int16_t>(town), static_cast<int16_t>(field),
                                      static_cast<int16_t>(dungeon), static_cast<int16_t>(floor),
                                      static_cast<int16_t>(room));
    }

    battleState = 0;
    battleHold = 0;
    battleRadius = kBattleRadius;
    CClientManager& clients = GetClientManager();
    // Freezing also marks every active player's client slot invalid.
    clients.FreezePlayers();
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->state = TASK_FROZEN;
    if (g_pTaskEntry)
        g_pTaskEntry->OnDelete();
    DeleteTaskNow(kTaskIdBoss);
    DeleteTaskNow(kTaskIdBossEffect);
    // Because this is kModeAreaChange, the place just stored is kept.
    PushMode(kModeAreaChange);

    if (g_pAreaCtrl) {
        AreaLocation where;
        where.kind = static_cast<int16_t>(kind);
        where.number = static_cast<int16_t>(kind == 0 ? town : kind == 1 ? field : kind == 2 ? dungeon : -1);
        where.floor = static_cast<int16_t>(floor);
        where.room = static_cast<int16_t>(room);
        g_pAreaCtrl->SetLocation(where);
    }
    clients.partyFamily = kind == 0 ? kPartyFamilyTown : kind == 1 ? kPartyFamilyField : kPartyFamilyDungeon;
    clients.ClearPartyState();
    // ClearPartyState has just zeroed the client manager's pauseFlag, and clearing bit 0 here
    // keeps the two pauses together.
    pauseBits &= static_cast<uint8_t>(~1u);
    // A hit reported in the old area is never answered in the new one.
    if (g_pPlayerControlSender)
        g_pPlayerControlSender->ClearList();
    // No trade or direct message of the old area carries over, nor a request waiting for a
    // player's status.
    GetTradeTable().Clear();
    if (clearInfoRequests)
        clearInfoRequests();
    // The event manager is told only after the old area's state has been cleared.
    g_pEventGrpManager->Update(kEventModeChangeArea);

    if (RunsWithoutWindows())
        return;
    // In a dungeon, a change of floor or dungeon counts as a move; elsewhere only a change of kind
    // does. Example: dungeon 3 floor 1 to floor 2 moves, but town 1 to town 2 does not, so the map
    // stays.
    bool moved = kind == 2 ? (floor != prevFloor || dungeon != prevDungeon) : kind != prevKind;
    if (moved) {
        PostSetAreaMapSubject(nullptr);
        mapCleared.Begin(false);
    }
    // The displays follow once the map no longer shows the place being left.
    if (!mapCleared.IsWaiting())
        PostDisplays();
}

bool CAreaModeCtrl::PollMapCleared()
{
    // Returns true while the wait goes on. On the poll that ends it, the displays are posted once;
    // after that m_waiting is false, so later calls return false without posting.
    if (!mapCleared.IsWaiting())
        return false;
    if (mapCleared.Poll())
        return true;
    PostDisplays();
    return false;
}

void CAreaModeCtrl::PostDisplays()
{
    // A field the area definitions make a stage shows no field type and no count on the panels. The
    // controller has not entered the new place yet, so its definition is read as entering will.
    const AreaDefinition* definition =
        kind == 1 && field != 0 && g_pAreaCtrl ? g_pAreaCtrl->GetAreaDefinition(field) : nullptr;
    // stage is 1 only for a field whose definition has a nonzero stage word; towns, dungeons and
    // field 0 give 0.
    const int32_t stage = definition != nullptr && definition->word[kDefStage] != 0 ? 1 : 0;
    PostSetSessionIds(kind, dungeon, floor, room, stage);
    if (kind == 0) {
        PostInfoPanelTown(town);
    } else if (g_pAreaCtrl) {
        PostInfoPanelAreaName(g_pAreaCtrl->GetWordText(0), g_pAreaCtrl->GetWordText(1), g_pAreaCtrl->GetWordText(2));
        if (kind == 1) {
            const CWorldData* world = g_pAreaCtrl->GetCurrentWorld();
            const int32_t eventWorld = world != nullptr && world->EventFlag() != 0 ? 1 : 0;
            PostInfoPanelField(g_pAreaCtrl->GetWorldType(), eventWorld, stage);
        } else {
            PostInfoPanelDungeon(g_pAreaCtrl->GetDungeonKind(), g_pAreaCtrl->GetFloorCount(), floor, stage);
        }
    }
    // Staying in the same dungeon, for example on a floor change, keeps the mode panel; any other
    // change resets it to -1.
    if (!(prevKind == 2 && kind == 2 && dungeon == prevDungeon))
        PostInfoPanelMode(-1);
}

void CAreaModeCtrl::ChangeAreaByKind(int32_t byKind, int32_t number)
{
    // Example: ChangeAreaByKind(1, 7) gives kind 1 and field 7, keeps the town, and sets dungeon,
    // floor and room to none. lastTown then still holds the town that was left. An unknown kind
    // goes to town 0.
    switch (byKind) {
    case 0:
        ChangeArea(0, number, -1, -1, -1, -1);
        break;
    case 1:
        ChangeArea(1, -2, number, -1, -1, -1);
        break;
    case 2:
        ChangeArea(2, -2, -2, number, 0, 0);
        break;
    default:
        ChangeArea(0, 0, -1, -1, -1, -1);
        break;
    }
}

bool CAreaModeCtrl::IsLocationChanged() const
{
    return !(kind == prevKind && town == prevTown && field == prevField && dungeon == prevDungeon);
}

void CAreaModeCtrl::UpdateBattleState(int32_t engaged)
{
    // While a hold runs, no input changes the state.
    if (battleHold > 0) {
        --battleHold;
        return;
    }
    if (engaged == battleState)
        return;
    // Transitions: 0 to 1 broadcasts the engaged code and holds 60 calls; 1 to 0 becomes 2 and
    // holds 30 calls; 2 to 0 broadcasts the calm code. 2 to 1 goes straight to 1 with no broadcast
    // and no hold, and other values are stored as given.
    int32_t next = engaged;
    if (battleState == 0 && engaged == 1) {
        battleHold = kEngageHold;
        if (g_pGameMessageSender)
            g_pGameMessageSender->BroadcastCode(kFamilyInfo, kCodeBattleEngaged);
    } else if (battleState == 2 && engaged == 0) {
        if (g_pGameMessageSender)
            g_pGameMessageSender->BroadcastCode(kFamilyInfo, kCodeBattleCalm);
    } else if (battleState == 1 && engaged == 0) {
        battleHold = kCalmHold;
        next = 2;
    }
    battleState = next;
}

void CAreaModeCtrl::ResetTicks()
{
    // Setting both ticks to the same value makes the next AddElapsed add 0.
    previousTick = currentTick = plat::timeGetTime();
}

void CAreaModeCtrl::Tick()
{
    previousTick = currentTick;
    currentTick = plat::timeGetTime();
}

void CAreaModeCtrl::AddElapsed(int32_t& counter) const
{
    // Unsigned subtraction stays correct across the clock's wrap. Example: previous 0xFFFFFF00 and
    // current 0x100 add 512. The 64-bit sum cannot overflow before the cap is applied.
    int64_t sum = static_cast<int64_t>(counter) + static_cast<uint32_t>(currentTick - previousTick);
    counter = static_cast<int32_t>(sum > kExpeditionCap ? kExpeditionCap : sum);
}

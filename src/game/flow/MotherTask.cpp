/*
 * Runs the game's top-level flow as a task: CreateMotherTask registers it with MotherStep, which
 * runs the load phase until phase turns 1 and the mode loop after that. The load phase queues the
 * common models, waits on the loader thread through WaitForLoader, then creates the character
 * store and pushes the first-entry mode. RunModes pops one mode a frame; an area change walks step
 * 0 to 4 (leave and queue models, wait for the loader, build, show the map, finish), the first
 * four pushing the mode again while the change goes on. Expedition time is added on every frame of
 * the mode loop.
 */
#include "game/flow/MotherTask.h"

#include "app/FrameCalls.h"
#include "app/GameCalls.h"
#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/NetServices.h"
#include "app/services/UiServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaSpawnLayout.h"
#include "area/AreaStore.h"
#include "area/HallOfFame.h"
#include "data/TextTable.h"

#include <string>
#include "game/actors/AreaPools.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/FlowLoader.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterStore.h"
#include "game/skills/SkillTask.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"

CTaskMother* g_pTaskMother = nullptr;

namespace {

constexpr int32_t kTextModelsFailedTitle = 60;
constexpr int32_t kTextModelsFailed = 61;
constexpr int32_t kTextSaveFailed = 62;
constexpr int32_t kTextNoListener = 561;
// Size of the level and experience arrays per world type; BookAreaLevel skips world types outside
// 0 to 11.
constexpr int32_t kWorldTypes = 12;
constexpr int32_t kLevelCap = 99;

const char* const kSkillModels[] = {
    "ctu0ski2", "ctu0ski3", "ctu0ski4", "cbu0ski2", "cbu0ski3", "cbu0ski4", "cha0ski2", "cha0ski3",
    "cha0ski4", "cla0ski2", "cla0ski3", "cla0ski4", "chb0ski2", "chb0ski3", "chb0ski4",
};

void MotherStep(CTask* task)
{
    auto* mother = static_cast<CTaskMother*>(task);
    if (mother->phase == 0)
        mother->RunLoadPhase();
    else
        mother->RunModes();
}

bool RunsWithoutWindows()
{
    return g_pServerCore != nullptr && g_pServerCore->IsCommandLineAreaGiven();
}

bool ControlWindowOpen()
{
    return g_pUiServices != nullptr && g_pUiServices->ControlWindowExists();
}

// The text of the table, or a description that names its number when the table lacks it.
std::string Text(int32_t number)
{
    return DescribeText(number);
}

void AccumulateExpeditionTime()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    mode.Tick();
    mode.AddElapsed(mode.expeditionTime);
    if (g_pCharacterStore)
        mode.AddElapsed(g_pCharacterStore->PlayTime());
}

void ResetExpeditionTime()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    mode.expeditionTime = 0;
    if (g_pCharacterStore)
        g_pCharacterStore->PlayTime() = 0;
    mode.ResetTicks();
}

// Back in a town the experience of the world just left is booked; elsewhere the controller takes
// the level of the current world type.
void BookAreaLevel(int32_t kind)
{
    CAreaCtrl* ctrl = g_pAreaCtrl;
    CAreaStore* store = GetAreaStore();
    CAreaData* area = store->GetArea();
    if (!ctrl || !area)
        return;
    if (kind != 0) {
        int32_t type = ctrl->GetWorldType();
        if (type >= 0 && type < kWorldTypes)
            ctrl->typeLevel = area->level[type];
        return;
    }
    // A data change alone marks the store dirty and clears its flag; when experience is pending,
    // the booking below marks the store instead and the data-changed flag stays set.
    if ((ctrl->flags & kAreaFlagDataChanged) && !(ctrl->flags & kAreaFlagExperienceToBook)) {
        store->areaDirty = 1;
        ctrl->flags &= static_cast<uint8_t>(~kAreaFlagDataChanged);
    }
    if (ctrl->flags & kAreaFlagExperienceToBook) {
        ctrl->flags &= static_cast<uint8_t>(~kAreaFlagExperienceToBook);
        // The float pending experience is truncated to a whole number before it is spread over the
        // world types.
        ctrl->typeLevel = CarryExperience(*area, ctrl->GetWorldType(), static_cast<int32_t>(ctrl->pendingExperience));
        store->areaDirty = 1;
        area->AddPlayResult(0);
        PostSetSessionLevel(area->GetAverageLevel());
    }
    ctrl->pendingExperience = 0.0f;
}

} // namespace

// The current world type takes the full amount and each other type a tenth, truncated; each 1000
// in a counter is one level, up to 99. For example 2500 gathered in type 3 lifts counter 3 from
// 600 to 3100, so three levels and 100 left, while each other counter gains 250.
int32_t CarryExperience(CAreaData& area, int32_t worldType, int32_t gathered)
{
    int32_t own = 0;
    for (int32_t i = 0; i < kWorldTypes; ++i) {
        float weight = i == worldType ? 1.0f : 0.1f;
        uint32_t& counter = area.experience[i];
        counter += static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(gathered) * weight));
        // At the cap the loop still takes 1000 away each time, so the counter keeps dropping below
        // 1000 without more levels.
        while (counter >= 1000) {
            counter -= 1000;
            if (area.level[i] < kLevelCap)
                ++area.level[i];
        }
        if (i == worldType)
            own = area.level[i];
    }
    return own;
}

void QueueBaseModels()
{
    // Resetting here means every Queue*Models call builds a fresh list: QueueAreaModels includes
    // the common list, which includes this one.
    ResetLoadList();
    AddLoadEntryByName(0, "XASC00.QMS");
    AddLoadEntryByName(0, "XNOTE.QMS");
}

void QueueCommonModels()
{
    QueueBaseModels();
    for (const char* name : kSkillModels)
        AddLoadEntryByName(8, name);
    AddLoadEntryByName(1, "STR8000E.QMS");
}

void QueueAreaModels(int32_t kind)
{
    QueueCommonModels();
    if (g_pAreaCtrl) {
        // The pools take the area's enemies and object types (the spawn layout's bosses queue their
        // models here); the pools' models follow, then the area's own.
        PreloadAreaObjectTypes(TheAreaSpawnLayout(), *g_pAreaCtrl, false);
        ::QueueAreaModels();
        g_pAreaCtrl->LoadAreaModels(kind);
    }
    // Towns (kind 0) skip STR8001E.QMS; every other kind adds it last.
    if (kind != 0)
        AddLoadEntryByName(1, "STR8001E.QMS");
}

CTaskMother::CTaskMother()
{
    g_pTaskMother = this;
    SetLoaderRunning(1);
}

CTaskMother::~CTaskMother()
{
    FlowLoader().FreeAll();
    if (g_pTaskMother == this)
        g_pTaskMother = nullptr;
}

void CTaskMother::OnCreate()
{
    name = "MOTHER";
}

void CTaskMother::OnDelete()
{
    if (g_pAreaCtrl)
        g_pAreaCtrl->LeaveArea(true);
    // The store is deleted and its global nulled, so later null checks of g_pCharacterStore, such
    // as those in the time helpers, find none.
    delete g_pCharacterStore;
    g_pCharacterStore = nullptr;
}

void CTaskMother::RunLoadPhase()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    IFlowLoader& loader = FlowLoader();
    switch (step) {
    case 0:
        loader.ClearTables();
        QueueCommonModels();
        // loaderStarted records whether the thread began; WaitForLoader treats one that never
        // started as a finished load and moves on.
        loaderStarted = loader.Start();
        step = 1;
        mode.PushMode(CAreaModeCtrl::kModeFirstEntry);
        break;
    case 1:
        // Only a failed load returns early; while the thread runs step stays 1 and the next frame
        // polls again.
        if (!WaitForLoader(true))
            return;
        mode.PushMode(CAreaModeCtrl::kModeFirstEntry);
        break;
    case 2:
        mode.ResetAll();
        if (!g_pCharacterStore)
            g_pCharacterStore = new CCharacterStore();
        mode.phase = 0;
        ResetExpeditionTime();
        mode.ResetAll();
        g_pCharacterStore->Init(true);
        g_pCharacterStore->LoadDefaults();
        mode.PushMode(CAreaModeCtrl::kModeFirstEntry);
        // From here MotherStep sends each frame to RunModes, with step back at 0 as EnterFirst
        // needs.
        phase = 1;
        step = 0;
        break;
    default:
        break;
    }
}

// One look at the loader thread: true unless the load failed (then the flow halts). A thread that
// ended well moves the step on by one.
bool CTaskMother::WaitForLoader(bool firstLoad)
{
    uint32_t exitCode = 1;
    IFlowLoader::Poll poll = loaderStarted ? FlowLoader().PollEnd(exitCode) : IFlowLoader::Poll::kWaitFailed;
    if (poll == IFlowLoader::Poll::kRunning)
        return true;
    // An exit code of 0 is the failure; a thread that ended with any other code, a failed wait or
    // no thread at all moves the step to 2.
    if (poll == IFlowLoader::Poll::kEnded && exitCode == 0) {
        PostEndAreaSession(0);
        if (firstLoad)
            PostCloseWaitBoxWithMessage(Text(kTextModelsFailed).c_str());
        else if (ControlWindowOpen())
            PostMessageBox(nullptr, Text(kTextModelsFailedTitle).c_str(), Text(kTextModelsFailed).c_str(), 0);
        // kHalted matches no case of RunLoadPhase or StepAreaChange and EnterFirst needs step 0,
        // so the flow no longer advances.
        step = kHalted;
        return false;
    }
    loaderStarted = false;
    step = 2;
    return true;
}

void CTaskMother::RunModes()
{
    ++frameCounter;
    // A change waits here until the console's map has let go of the place being left.
    if (GetAreaModeCtrl().PollMapCleared()) {
        AccumulateExpeditionTime();
        return;
    }
    switch (GetAreaModeCtrl().PopMode()) {
    case CAreaModeCtrl::kModeFirstEntry:
        EnterFirst();
        break;
    case CAreaModeCtrl::kModeAreaChange:
        StepAreaChange();
        break;
    case CAreaModeCtrl::kModeLobby:
        ConnectLobby();
        break;
    default:
        break;
    }
    AccumulateExpeditionTime();
}

void CTaskMother::EnterFirst()
{
    // A first entry popped while an area change is mid-way is dropped, since the popped mode is
    // not pushed back.
    if (step != 0)
        return;
    QueueCommonModels();
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    mode.phase = 4;
    if (g_pAreaCtrl)
        g_pAreaCtrl->ResetForSession();
    GetClientManager().Reset();
    CreateSkillTask();
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->OnCreate();
    else
        CreateGameCtrlTask();
    CAreaData* area = GetAreaStore()->GetArea();
    int32_t home = area ? static_cast<int32_t>(area->homeTown) : 0;
    // Kind 0 is a town, so the first entry heads for the area's home town, or town 0 without area
    // data.
    mode.ChangeArea(0, home, 0, -1, -1, -1);
    g_entryKeepList = false;
    step = 0;
}

void CTaskMother::ConnectLobby()
{
    INetServices* net = g_pNetServices;
    if (!net)
        return;
    if (!net->HasServerSocketTask()) {
        net->CreateServerSocketTask();
        uint16_t port = g_pServerCore != nullptr ? g_pServerCore->GetPort() : 20000;
        // A failed listen ends the session and leaves lobbyPending as it was.
        if (!net->ListenForClients(port)) {
            PostEndAreaSession(0);
            PostCloseWaitBoxWithMessage(Text(kTextNoListener).c_str());
            return;
        }
    } else {
        net->ClearJoinQueue();
    }
    if (!net->HasLobbyLoginTask())
        net->CreateLobbyLoginTask();
    lobbyPending = 0;
}

void CTaskMother::StepAreaChange()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    switch (step) {
    case 0:
        LeaveAndQueue();
        break;
    case 1:
        // While the thread runs the mode is pushed again so step 1 repeats next frame; a failed
        // load returns without pushing, which ends the change.
        if (!WaitForLoader(false))
            return;
        break;
    case 2:
        BuildArea();
        break;
    case 3:
        ShowMap();
        break;
    case 4:
        FinishChange();
        // FinishChange resets step to 0 and does not push the change mode again, ending the
        // change.
        return;
    default:
        return;
    }
    // Each step sets the next step itself, so pushing the mode again runs it on the next frame;
    // ShowMap keeps step 3 while it waits.
    mode.PushMode(CAreaModeCtrl::kModeAreaChange);
}

void CTaskMother::LeaveAndQueue()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    if (g_pAreaCtrl)
        g_pAreaCtrl->LeaveArea(false);
    mode.phase = 5;
    mode.battleState = 0;
    mode.battleHold = 0;
    BookAreaLevel(mode.kind);
    if (!GetAreaStore()->SaveAreaData())
        PostLogText(Text(kTextSaveFailed).c_str());
    if (CAreaData* area = GetAreaStore()->GetArea())
        if (GetAreaHallOfFame()->Submit(*area) && g_pNetServices)
            g_pNetServices->SendBestRecords();
    // The spawn layout starts empty for the new area; a dungeon registers its placements in it.
    TheAreaSpawnLayout().Reset();
    if (g_pAreaCtrl)
        g_pAreaCtrl->RegisterDungeonSpawns();
    CEventGrpManager& events = *g_pEventGrpManager;
    events.CreateGroups(kEventAreaSetUp);
    SelectEventGroupHere();
    events.flags &= static_cast<uint8_t>(~1u);
    events.Update(kEventAreaChange);
    GetClientManager().SetAllPlayersAreaKind(mode.kind);
    QueueAreaModels(mode.kind);
    // The one place the party is made whole for a town: its status cleared, HP and SP full.
    if (mode.kind == 0)
        GetClientManager().ResetPlayersForTown();
    IFlowLoader& loader = FlowLoader();
    loader.UnloadUnwanted(true);
    loaderStarted = loader.Start();
    step = 1;
}

void CTaskMother::BuildArea()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    CClientManager& clients = GetClientManager();
    // The area's content is spawned by the entry task's making (the actor manager's preparation),
    // once the pooled ids are back: breakables need them.
    if (g_pAreaCtrl) {
        g_pAreaCtrl->EnterArea(mode.kind);
        g_pAreaCtrl->SetViewCentre(0.0f, 0.0f);
    }
    SelectEventGroupHere();
    g_pEventGrpManager->Update(kEventAreaSetUp);
    clients.PlaceAllPlayers();
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->OnCreate();
    else
        CreateGameCtrlTask();
    if (g_pTaskEntry)
        g_pTaskEntry->OnCreate();
    else
        CreateEntryTask();
    if (g_pTaskEntry)
        g_pTaskEntry->ResetArrivals();
    // The pending party action stays only while somebody waits for it.
    bool someone = clients.ConnectedCount() > 0 || clients.ViewerSlot().ConnectedState();
    int32_t entries = g_pNetServices ? g_pNetServices->ClientEntryCount() : -1;
    // Without network services the entry count is -1 and only connected clients count; otherwise
    // someone must be present and at least one entry pending, so 2 clients with 0 entries clear
    // the party action.
    bool waiting = entries < 0 ? clients.ConnectedCount() > 0 : someone && entries > 0;
    if (!waiting) {
        clients.partyFamily = -1;
        clients.partyCode = -1;
    }
    step = 3;
}

// Posts the map on the first frame of the step, then stays in the step, one look a frame, until the
// console reports it shown (or the wait gives up).
void CTaskMother::ShowMap()
{
    if (!mapPosted) {
        mapPosted = true;
        CAreaModeCtrl& mode = GetAreaModeCtrl();
        // In a dungeon (kind 2) a move to another floor or dungeon shows the map; elsewhere only a
        // change of kind does.
        bool moved = mode.kind == 2 ? !(mode.IsSameFloor() && mode.IsSameDungeon()) : !mode.IsSameKind();
        if (!RunsWithoutWindows() && moved) {
            PostShowAreaMap();
            PostSetAreaMapSubject(reinterpret_cast<const void*>(1));
            mapShown.Begin(true);
            if (mapShown.IsWaiting())
                return;
        }
    } else if (mapShown.Poll()) {
        // A true Poll means the console has not yet reported; the step stays 3.
        return;
    }
    mapPosted = false;
    step = 4;
}

void CTaskMother::FinishChange()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    CClientManager& clients = GetClientManager();
    // A pending lobby request pushes only the lobby mode and skips the town resume; players in a
    // town are still placed below.
    if (lobbyPending == 1) {
        mode.PushMode(CAreaModeCtrl::kModeLobby);
    } else if (mode.kind == 0 && g_pAreaCtrl && g_pAreaCtrl->changeState == 2 && clients.ConnectedCount() == 0
               && (!g_pNetServices || g_pNetServices->ClientEntryCount() <= 0)) {
        // The party resumes only in a town with changeState 2, nobody connected and no pending
        // client entries, or no network services.
        GetAreaStore()->announceFlag = 0;
        if (g_pNetServices)
            g_pNetServices->SendStatusPair();
        clients.ResumePlayers();
        clients.partyFamily = -1;
        clients.partyCode = -1;
        clients.SetAllSyncPoints(-1, -1);
        g_pAreaCtrl->changeState = 0;
        PostRefreshCommandState(1);
        PostCloseWaitBox();
        PostCloseGameStatus();
        if (g_pTaskGameCtrl)
            g_pTaskGameCtrl->state = TASK_RUN;
        clients.CancelReplyMarks();
    }
    if (mode.kind == 0)
        clients.PlaceAllPlayers();
    step = 0;
}

CTaskMother* CreateMotherTask()
{
    // Without a game task list no task is made and null is returned.
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskMother();
    task->stateFunction = MotherStep;
    task->id = kTaskIdMother;
    task->order = kTaskIdMother;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}

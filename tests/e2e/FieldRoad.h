#pragma once
// The in-process road: the operator program on the null window system, the demo area opened from
// the control window, scripted players joined over loopback and, for the field tests, the party moved
// to the area's first field. Work reaches the game thread through its queue (OnGame). Road tests and
// the game-frame benchmark derive from FieldRoad:
//
//   keys = EnterField({ "Ann", "Bob" });       // area open, players joined, party in the field
//   SpawnFieldEnemy(type, at) / PlaceEnemies(type, key, ahead);
//   TakeOverClients(); Heed([&] { ... });     // the test reads the links itself (override Keep)
#include "OperatorConsoleFixture.h"

#include "app/CallQueue.h"
#include "app/Task.h"
#include "game/actors/ActorManager.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/MotherTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitKind.h"
#include "client/ScriptedViewer.h"
#include "link/PeerLink.h"
#include "net/messages/PartyMoveFamily.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace operator_e2e {

// Work handed to the game thread through its queue; the poster waits for it to have run.
struct FieldRoadCall {
    std::function<void()> work;
    std::atomic<bool> done { false };
};

inline void RunFieldRoadCall(CallRecord* record)
{
    FieldRoadCall* call = nullptr;
    std::memcpy(&call, record->args, sizeof call);
    call->work();
    call->done = true;
}

// The code a message body starts with; -1 for a body too short to have one.
inline int16_t BodyCode(const peers::Bytes& body)
{
    return body.size() < 2 ? -1 : static_cast<int16_t>(body[0] << 8 | body[1]);
}

// A spawn record of the enemy type at the position in the field's location.
inline ActorSpawnRecord FieldEnemyRecord(int32_t type, const float position[3])
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kSpawnKindEnemy;
    r.type = type;
    r.source = 0;
    r.groundSnap = 0;
    for (int i = 0; i < 4; ++i)
        r.location[i] = static_cast<uint16_t>(TheActorManager().Location()[i]);
    for (int i = 0; i < 3; ++i)
        r.position[i] = position[i];
    return r;
}

// The weakest enemy that stands alone as its family's base variant; -1 when there is none.
inline int32_t LoneEnemyType()
{
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        int32_t family = -1, variant = -1;
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IsFamilyBaseVariant(id) && r->groupSize == 1
            && IdToFamily(id, &family, &variant))
            return id;
    }
    return -1;
}

// One enemy of the type at the position, made by the actor manager in the field's location; null
// when it could not be made. Game thread only.
inline CActor* SpawnFieldEnemy(int32_t type, const float position[3])
{
    return TheActorManager().SpawnEnemy(FieldEnemyRecord(type, position));
}

class FieldRoad : public OperatorConsole {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override
    {
        auto system = std::make_unique<CNullWindowSystem>();
        nullSystem = system.get();
        return system;
    }

    static bool Running(const CWindowBase* w) { return w != nullptr && w->currentPhase == w->runningPhase; }

    // Runs `work` on the game thread; false when it did not run in time (the call is then left to
    // the queue, never freed under it). The frames meanwhile move the clock `stepMs` each (0: a test
    // that watches the clock stand still). The queue is first in, first out: once `work` ran, so did
    // every call posted before it.
    bool OnGame(std::function<void()> work, int realMs = 60000, uint32_t stepMs = kFrameMs)
    {
        auto* call = new FieldRoadCall;
        call->work = std::move(work);
        CGameCallQueue* queue = g_pGameCallQueue.load();
        if (queue == nullptr || !queue->Post(&RunFieldRoadCall, &call, sizeof call)) {
            delete call;
            return false;
        }
        if (!Until([call] { return call->done.load(); }, realMs, stepMs))
            return false;
        delete call;
        return true;
    }

    // A viewer admitted over `link`; false when the host refused it.
    bool AdmitViewer(peers::ScriptedClient& link, peers::ScriptedViewer& admission)
    {
        if (!Until([&] { return link.Connect(clientPort, 200); }) || !link.Handshake())
            return false;
        return admission.RequestViewerSlot() == peers::kViewerAccepted;
    }
    // Frames, the viewer answering, until `done` holds.
    bool Watch(peers::ScriptedWatcher& watcher, const std::function<bool()>& done, int realMs = 60000)
    {
        return Until(
            [&] {
                watcher.Pump(0);
                return done();
            },
            realMs);
    }
    // The viewer slot's state byte and the viewer's sync code, read on the game thread.
    std::pair<int, int> ViewerState()
    {
        std::pair<int, int> state { -1, -1 };
        OnGame([&] {
            const CViewerSlot& slot = GetClientManager().ViewerSlot();
            state = { slot.state, slot.viewer ? slot.viewer->member.syncCode : -2 };
        });
        return state;
    }

    // The game's frames follow the test's clock, or real time where that is ahead: a frame waits for
    // 33 ms of either, and the test steps the clock quicker than real time. For a test that must see
    // many game frames (a wait the program counts in frames) without their real time.
    bool GameFramesFollowTheTestClock()
    {
        return OnGame([] {
            g_pGameTaskList->SetSleepFunction([](uint32_t ms) {
                const uint32_t from = plat::timeGetTime();
                const auto realFrom = Clock::now();
                while (plat::Elapsed(plat::timeGetTime(), from) < ms
                    && Clock::now() - realFrom < std::chrono::milliseconds(ms))
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
        });
    }

    // The number of frames the game's own thread has run.
    uint32_t GameFrame()
    {
        uint32_t frame = 0;
        OnGame([&] { frame = g_pGameTaskList->GetFrameNumber(); });
        return frame;
    }
    // Test frames until the game's thread has run `n` more frames of its own: the window in which
    // something must not happen is counted in the frames that would do it, which the test's quick
    // steps of the clock do not shorten.
    bool GameFrames(uint32_t n)
    {
        const uint32_t from = GameFrame();
        return Until([&] { return GameFrame() >= from + n; });
    }

    // The demo area opened from the control window's slot list, as the operator does it.
    void OpenDemoArea()
    {
        OpenControlWindow();
        if (!HasFatalFailure())
            OpenAreaFromControlWindow();
    }
    // Its two halves, for a test that watches something from the control window's start on.
    void OpenControlWindow()
    {
        CMainMenuScreen* menu = RunningMenu();
        ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
        ClickIcon(menu, MENU_ICON_CONTROL);
        ASSERT_TRUE(Until([] { return Running(g_pServerControlWindow); }));
    }
    void OpenAreaFromControlWindow()
    {
        CServerControlWindow* control = g_pServerControlWindow;
        ClickMenuControl(control, control->menuTitle);
        ClickMenuControl(control, control->openAreaItem);
        ASSERT_TRUE(Until([] { return Running(g_pAreaSlotListWindow) && !g_pAreaSlotListWindow->IsWorkerRunning(); }));
        CAreaSlotListWindow* list = g_pAreaSlotListWindow;
        list->slotList->SetFirstVisible(0);
        Click(::ui::Trunc(list->clientX + list->slotList->x) + 60, ::ui::Trunc(list->clientY + list->slotList->y) + 24);
        ASSERT_EQ(list->slotList->selectedRow, 0);
        ServeLobby();
        ClickControl(list, list->openButton);
        ASSERT_TRUE(Until([] { return g_pServerWaitBox != nullptr; }));
        ASSERT_TRUE(Until([] { return Closing(g_pServerWaitBox); }));
        lobbyThread.join();
        ASSERT_TRUE(served);
    }

    // The party goes to the first world's field; once the field is built, the players' arrivals
    // (which no scripted player reports) let the entry task run the actors. False, with a failure
    // naming where the change stood, when they did not arrive.
    bool BringPartyToField(const std::vector<uint8_t>& keys)
    {
        EXPECT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 0); }));
        bool arrived = false;
        std::string seen;
        const bool inField = Until([&] {
            OnGame([&] {
                const CAreaModeCtrl& mode = GetAreaModeCtrl();
                const bool ready = mode.kind == 1 && g_pTaskMother != nullptr && g_pTaskMother->step == 0
                    && g_pTaskEntry != nullptr && TheActorManager().Location()[0] == 1;
                if (ready && g_pTaskEntry->state == TASK_FROZEN)
                    for (uint8_t key : keys)
                        g_pTaskEntry->OnArrival(key);
                arrived = ready && g_pTaskEntry->state != TASK_FROZEN;
                seen = "kind " + std::to_string(mode.kind) + " phase " + std::to_string(mode.phase) + " step "
                    + std::to_string(g_pTaskMother ? g_pTaskMother->step : -1) + " entry "
                    + std::to_string(g_pTaskEntry ? g_pTaskEntry->state : -1) + " location "
                    + std::to_string(TheActorManager().Location()[0]);
            });
            return arrived;
        }, 30000);
        if (!inField)
            ADD_FAILURE() << "the party did not arrive in the field: " << seen;
        return inField;
    }

    // Opens the demo area, lets the named players join and moves the party to the field with the
    // area's rules running; their keys in join order (empty when the party did not arrive).
    std::vector<uint8_t> EnterField(const std::vector<std::string>& names)
    {
        std::vector<uint8_t> keys;
        OpenDemoArea();
        if (HasFatalFailure())
            return keys;
        for (const std::string& name : names)
            keys.push_back(static_cast<uint8_t>(Join(name).game->Join().clientId));
        if (!BringPartyToField(keys))
            return {};
        // The scripted players do not speak the field's own party step: it is ended as its last
        // step does, so that the party stands in the field with the area's rules running.
        EXPECT_TRUE(OnGame([] { ResumePartyAfterStep(); }));
        return keys;
    }

    // The player's unit position; false when the key has no active player with a unit.
    bool PlayerPosition(uint8_t key, float out[3])
    {
        bool found = false;
        OnGame([&] {
            CPlayer* player = GetClientManager().FindActivePlayer(key);
            if (player == nullptr || player->unit == nullptr)
                return;
            for (int i = 0; i < 3; ++i)
                out[i] = player->unit->position[i];
            found = true;
        });
        return found;
    }

    // The enemy type (a group where its record makes one) placed `ahead` along x of the player, as
    // the field's own spawns are; the id bytes of the enemies it made, in list order (empty when
    // the player has no unit).
    std::vector<int16_t> PlaceEnemies(int32_t type, uint8_t nearKey, float ahead)
    {
        std::vector<int16_t> made;
        EXPECT_TRUE(OnGame([&] {
            CActorManager& manager = TheActorManager();
            CPlayer* player = GetClientManager().FindActivePlayer(nearKey);
            if (player == nullptr || player->unit == nullptr)
                return;
            std::vector<CActor*> before;
            for (CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext)
                before.push_back(a);
            float at[3] = { player->unit->position[0] + ahead, player->unit->position[1], player->unit->position[2] };
            manager.SpawnFromRecord(FieldEnemyRecord(type, at));
            for (CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext)
                if (std::find(before.begin(), before.end(), a) == before.end())
                    made.push_back(a->idByte);
        }));
        return made;
    }

    // From TakeOverClients on, the test reads the players' links itself: Drain hands every message
    // to Keep and answers the host's probes as the scripted player does.
    virtual void Keep(size_t /*member*/, const peers::ClientMessage& /*message*/) { }
    void TakeOverClients()
    {
        for (auto& m : members)
            m->game.reset();
    }
    void Drain()
    {
        for (size_t i = 0; i < members.size(); ++i) {
            peers::ClientMessage message;
            while (members[i]->client.Receive(message, 0) == peers::LinkResult::kGot) {
                if (message.family == peers::kGameAnswerFamily && BodyCode(message.body) == peers::kCodeWaitProbe)
                    // Any game-packet message tells the host the client is alive.
                    members[i]->client.Send(peers::kGameFamily, peers::CodeBody(peers::kCodeWordCountRequest));
                else if (message.family == peers::kInfoFamily && BodyCode(message.body) == peers::kCodeProbe)
                    members[i]->client.Send(peers::kInfoFamily, peers::Tail(message.body, 0));
                else
                    Keep(i, message);
            }
        }
    }
    // Frames, draining the links, until `done` holds; false after `realMs` of real time.
    bool Heed(const std::function<bool()>& done, int realMs = 60000)
    {
        return Until([&] {
            Drain();
            return done();
        }, realMs);
    }

    CNullWindowSystem* nullSystem = nullptr;
};

} // namespace operator_e2e

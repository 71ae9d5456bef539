#pragma once
// The operator program in process on the null window system with the demo area open from the
// control window, scripted players joined over loopback and the party moved to the area's first
// field; work handed to the game thread through its queue. Road tests and the game-frame benchmark
// build on it.
#include "OperatorConsoleFixture.h"

#include "app/CallQueue.h"
#include "app/Task.h"
#include "game/actors/ActorManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/MotherTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "net/messages/PartyMoveFamily.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"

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

// One enemy of the type at the position, made by the actor manager in the field's location; null
// when it could not be made. Game thread only.
inline CActor* SpawnFieldEnemy(int32_t type, const float position[3])
{
    CActorManager& manager = TheActorManager();
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kSpawnKindEnemy;
    r.type = type;
    r.source = 0;
    r.groundSnap = 0;
    for (int i = 0; i < 4; ++i)
        r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
    for (int i = 0; i < 3; ++i)
        r.position[i] = position[i];
    return manager.SpawnEnemy(r);
}

class FieldRoad : public OperatorConsole {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override { return std::make_unique<CNullWindowSystem>(); }

    static bool Running(const CWindowBase* w) { return w != nullptr && w->currentPhase == w->runningPhase; }

    // Runs `work` on the game thread; false when it did not run in time (the call is then left to
    // the queue, never freed under it).
    bool OnGame(std::function<void()> work, int realMs = 60000)
    {
        auto* call = new FieldRoadCall;
        call->work = std::move(work);
        CGameCallQueue* queue = g_pGameCallQueue.load();
        if (queue == nullptr || !queue->Post(&RunFieldRoadCall, &call, sizeof call)) {
            delete call;
            return false;
        }
        if (!Until([call] { return call->done.load(); }, realMs))
            return false;
        delete call;
        return true;
    }

    // The demo area opened from the control window's slot list, as the operator does it.
    void OpenDemoArea()
    {
        CMainMenuScreen* menu = RunningMenu();
        ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
        ClickIcon(menu, MENU_ICON_CONTROL);
        ASSERT_TRUE(Until([] { return Running(g_pServerControlWindow); }));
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

    // Opens the demo area, lets the named players join and moves the party to the first world's
    // field; their keys in join order (empty when the party did not arrive).
    std::vector<uint8_t> EnterField(const std::vector<std::string>& names)
    {
        std::vector<uint8_t> keys;
        OpenDemoArea();
        if (HasFatalFailure())
            return keys;
        for (const std::string& name : names)
            keys.push_back(static_cast<uint8_t>(Join(name).game->Join().clientId));
        EXPECT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 0); }));
        bool arrived = false;
        const bool inField = Until([&] {
            OnGame([&] {
                const CAreaModeCtrl& mode = GetAreaModeCtrl();
                const bool ready = mode.kind == 1 && g_pTaskMother != nullptr && g_pTaskMother->step == 0
                    && g_pTaskEntry != nullptr && TheActorManager().Location()[0] == 1;
                if (ready && g_pTaskEntry->state == TASK_FROZEN)
                    for (uint8_t key : keys)
                        g_pTaskEntry->OnArrival(key);
                arrived = ready && g_pTaskEntry->state != TASK_FROZEN;
            });
            return arrived;
        }, 30000);
        if (!inField) {
            ADD_FAILURE() << "the party did not arrive in the field";
            return {};
        }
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
};

} // namespace operator_e2e

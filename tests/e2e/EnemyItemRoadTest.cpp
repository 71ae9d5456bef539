// The operator program in process with a scripted player over loopback: the party is moved to a
// field of the demo area by a call on the game queue, an enemy group is placed there, the map
// screens' snapshot lists show it, and the player takes an item from one of the standing enemies:
// the party hears 398 with an item of the enemy's drop list and the child left in its place, and
// the child wakes with 552.
#include "OperatorConsoleFixture.h"

#include "app/CallQueue.h"
#include "app/Task.h"
#include "area/ActorSnapshot.h"
#include "game/actors/ActorManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/MotherTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitKind.h"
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
namespace {

bool Running(const CWindowBase* w)
{
    return w != nullptr && w->currentPhase == w->runningPhase;
}

// Work handed to the game thread through its queue; the test waits for it to have run.
struct GameCall {
    std::function<void()> work;
    std::atomic<bool> done { false };
};

void RunGameCall(CallRecord* record)
{
    GameCall* call = nullptr;
    std::memcpy(&call, record->args, sizeof call);
    call->work();
    call->done = true;
}

// An enemy that stands alone or in a group, is its family's base variant and has drops.
int32_t StandingEnemyWithDrops()
{
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IsFamilyBaseVariant(id) && r->drops[0] != 0)
            return id;
    }
    return -1;
}

class EnemyItemRoad : public OperatorConsole {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override { return std::make_unique<CNullWindowSystem>(); }

    // Runs `work` on the game thread; false when it did not run in time (the call is then left to
    // the queue, never freed under it).
    bool OnGame(std::function<void()> work)
    {
        auto* call = new GameCall;
        call->work = std::move(work);
        CGameCallQueue* queue = g_pGameCallQueue.load();
        if (queue == nullptr || !queue->Post(&RunGameCall, &call, sizeof call)) {
            delete call;
            return false;
        }
        if (!Until([call] { return call->done.load(); }))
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
};

TEST_F(EnemyItemRoad, ATakenEnemyOfAPlacedGroupGivesItsDropAndAWakingChild)
{
    OpenDemoArea();
    Member& ann = Join("Ann");
    const uint8_t key = ann.game->Join().clientId;

    // The party goes to the first world's field.
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 0); }));
    // Once the field is built, the player's arrival (which no client message reports yet) lets the
    // entry task run the actors.
    bool arrived = false;
    std::string seen;
    ASSERT_TRUE(Until([&] {
        OnGame([&] {
            const CAreaModeCtrl& mode = GetAreaModeCtrl();
            const bool ready = mode.kind == 1 && g_pTaskMother != nullptr && g_pTaskMother->step == 0
                && g_pTaskEntry != nullptr && TheActorManager().Location()[0] == 1;
            if (ready && g_pTaskEntry->state == TASK_FROZEN)
                g_pTaskEntry->OnArrival(key);
            arrived = ready && g_pTaskEntry->state != TASK_FROZEN;
            seen = "kind " + std::to_string(mode.kind) + " phase " + std::to_string(mode.phase) + " step "
                + std::to_string(g_pTaskMother ? g_pTaskMother->step : -1) + " entry "
                + std::to_string(g_pTaskEntry ? g_pTaskEntry->state : -1) + " location "
                + std::to_string(TheActorManager().Location()[0]);
        });
        return arrived;
    }, 30000)) << seen;

    // A group of the chosen enemy a little ahead of the player.
    const int32_t enemyType = StandingEnemyWithDrops();
    ASSERT_GE(enemyType, 0);
    const EnemyRecord* record = GetEnemyRecord(enemyType);
    std::vector<int16_t> placed;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        CPlayer* player = GetClientManager().FindActivePlayer(key);
        if (player == nullptr || player->unit == nullptr)
            return;
        std::vector<CActor*> before;
        for (CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext)
            before.push_back(a);
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindEnemy;
        r.type = enemyType;
        r.source = 0;
        r.groundSnap = 0;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
        for (int i = 0; i < 3; ++i)
            r.position[i] = player->unit->position[i];
        r.position[0] += 800.0f;
        manager.SpawnFromRecord(r);
        for (CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext)
            if (std::find(before.begin(), before.end(), a) == before.end())
                placed.push_back(a->idByte);
    }));
    ASSERT_FALSE(placed.empty());

    // The map screens see the group in the enemy list of the snapshots.
    size_t shown = 0;
    {
        CActorSnapshotLists& lists = GetAreaStore()->snapshots;
        lists.Lock();
        for (const CActorSnapshot* s : lists.List(1))
            shown += s->type == enemyType && s->kind == kSpawnKindEnemy ? 1 : 0;
        lists.Unlock();
    }
    EXPECT_GE(shown, placed.size());

    // Ann takes an item from the first of them, named twice.
    const size_t mark = ann.game->Mark();
    ASSERT_TRUE(ann.game->SendControl(peers::EncodeEnemyItemEvent(key, 2, 1, { placed[0], placed[0] })));
    ASSERT_TRUE(Until([&] {
        return !ann.game->EnemyItemResults().empty() || ann.game->EnemyItemFailures() > 0;
    }));
    ASSERT_EQ(ann.game->EnemyItemFailures(), 0);
    const peers::EnemyItemResult result = ann.game->EnemyItemResults().front();
    EXPECT_EQ(result.key, key);
    EXPECT_EQ(result.lootKind, 2);
    ASSERT_EQ(result.entries.size(), 1u);
    const peers::EnemyItemEntry entry = result.entries[0];
    EXPECT_EQ(entry.sourceId, static_cast<uint16_t>(placed[0]));
    bool fromDrops = false;
    for (uint32_t drop : record->drops)
        fromDrops = fromDrops || (entry.category == ((drop >> 16) & 0xFF) && entry.index == (drop & 0xFFFF));
    EXPECT_TRUE(fromDrops) << int(entry.category) << " " << entry.index;
    EXPECT_NE(entry.childId, entry.sourceId);
    EXPECT_TRUE(ann.game->WokenEnemies().empty());

    // The child waits, then wakes once with 552.
    int16_t childState = -1;
    ASSERT_TRUE(OnGame([&] {
        if (CActor* child = TheActorManager().FindEnemyById(entry.childId))
            childState = child->state;
    }));
    EXPECT_EQ(childState, CEnemy::kStateWaiting);
    ASSERT_TRUE(Until([&] { return !ann.game->WokenEnemies().empty(); }));
    EXPECT_EQ(ann.game->WokenEnemies(), std::vector<uint8_t> { static_cast<uint8_t>(entry.childId) });
    EXPECT_TRUE(ann.game->Received(peers::kEnemyControlFamily, peers::kEcCodeEnemyWoke, mark));
    EXPECT_EQ(ann.game->BadBodies(), 0);
}

} // namespace
} // namespace operator_e2e

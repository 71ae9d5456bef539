// The viewer's task: its location words, its notices, the text shown on arrival, the position
// mirror, its making and going with the client slot, and its end while the interface holds its lock.
#include "GameFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/CallQueue.h"
#include "app/FakeServices.h"
#include "app/services/UiServices.h"
#include "data/SystemSettings.h"
#include "game/actors/ActorManager.h"
#include "game/actors/LootRoll.h"
#include "game/events/EventManager.h"
#include "game/flow/NoticeTextSender.h"
#include "game/flow/TaskIds.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterRecord.h"
#include "game/players/ViewPlayer.h"
#include "game/units/PlayerUnit.h"
#include "support/WaitUntil.h"
#include "support/seams/AreaGameServicesBase.h"

namespace game_test {
namespace {

class RecordingNoticeText : public INoticeTextSender {
public:
    void SendNoticeText(const char* text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

class ViewPlayerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(clients->ViewerSlot().CreateViewer(4));
        viewer = clients->ViewerSlot().ViewPlayer();
        ASSERT_NE(viewer, nullptr);
    }
    void TearDown() override
    {
        g_pNoticeTextSender = nullptr;
        GameTest::TearDown();
    }
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const auto& notice : viewer->notices)
            codes.push_back(notice->code * 100 + notice->key);
        return codes;
    }
    void Queue(int32_t code, int32_t key) { viewer->QueueNotice(std::make_unique<CBrowserNotice>(code, key)); }

    CViewPlayer* viewer = nullptr;
};

TEST_F(ViewPlayerTest, MadeFrozenOnTheViewerSlotAndGoneWithItsClientSlot)
{
    EXPECT_EQ(viewer->id, kTaskIdViewer);
    EXPECT_EQ(viewer->state, TASK_FROZEN);
    EXPECT_EQ(viewer->playerKey, 4);
    EXPECT_EQ(clients->ViewerSlot().state, 1);
    EXPECT_EQ(viewer->member.syncCode, -1);
    EXPECT_EQ(viewer->Previous().kind, -1);
    CClientSlot& slot = GetAreaStore()->clientSlots.Viewer();
    EXPECT_EQ(slot.inUse, 1u);
    // A second viewer is refused while the first is there.
    EXPECT_FALSE(clients->ViewerSlot().CreateViewer(5));

    clients->RemovePlayer(4);
    EXPECT_EQ(clients->ViewerSlot().viewer, nullptr);
    Frame();
    EXPECT_EQ(tasks->FindTask(kTaskIdViewer), nullptr);
    EXPECT_EQ(slot.inUse, 0u);
    EXPECT_EQ(slot.playerKey, -1);
}

TEST_F(ViewPlayerTest, LocationWordsKeepMoveAndCompare)
{
    viewer->SetLocation(2, 1, 3, 4);
    viewer->SetLocation(-2, -1, 5, -2); // -2 keeps, -1 stores
    EXPECT_EQ(viewer->locKind, 2);
    EXPECT_EQ(viewer->locSub, -1);
    EXPECT_EQ(viewer->locFloor, 5);
    EXPECT_EQ(viewer->locRoom, 4);
    EXPECT_EQ(viewer->prevSub, 1);
    EXPECT_EQ(viewer->prevFloor, 3);

    struct Case {
        int16_t startKind, startSub;
        int16_t kind, town, field, dungeon;
        int16_t wantKind, wantSub;
    };
    const Case cases[] = {
        { 1, 4, 1, 7, -5, 9, 1, -5 }, // same kind: the kind's number whatever its value
        { 1, 4, 0, 6, 2, 3, 0, 6 }, // new kind takes its number
        { 1, 4, 2, 6, 2, -3, 2, 4 }, // new kind with a number below -1 keeps the sub
        { 1, 4, -2, 6, 8, 3, 1, 8 }, // kind kept: same kind again
        { 1, 4, 5, 6, 8, 3, 5, 4 }, // unknown kind leaves the sub
    };
    for (const Case& c : cases) {
        viewer->SetLocation(c.startKind, c.startSub, 0, 0);
        viewer->SetLocationByKind(c.kind, c.town, c.field, c.dungeon, -2, 7);
        EXPECT_EQ(viewer->locKind, c.wantKind) << c.kind;
        EXPECT_EQ(viewer->locSub, c.wantSub) << c.kind;
        EXPECT_EQ(viewer->prevKind, c.startKind);
        EXPECT_EQ(viewer->prevSub, c.startSub);
        EXPECT_EQ(viewer->locFloor, 0);
        EXPECT_EQ(viewer->locRoom, 7);
    }

    viewer->SetLocation(1, 3, 0, 0);
    EXPECT_TRUE(viewer->IsAtLocation(1, 9, 3, 9));
    EXPECT_FALSE(viewer->IsAtLocation(1, 3, 9, 3));
    EXPECT_FALSE(viewer->IsAtLocation(2, 3, 3, 3));
    viewer->SetLocation(5, 3, 0, 0);
    EXPECT_TRUE(viewer->IsAtLocation(5, 0, 0, 0)); // other kinds: the kind alone decides
}

TEST_F(ViewPlayerTest, StatusAndPauseNoticesReplaceTheirKeysOnly)
{
    Queue(388, 1);
    Queue(388, 2);
    Queue(371, 1);
    Queue(388, 1);
    EXPECT_EQ(Codes(), (std::vector<int32_t> { 38802, 37101, 38801 }));
    Queue(389, 1);
    EXPECT_EQ(Codes(), (std::vector<int32_t> { 38802, 37101, 38901 }));
    Queue(389, 1);
    Queue(388, 1); // a status does not take back a pause
    EXPECT_EQ(Codes(), (std::vector<int32_t> { 38802, 37101, 38901, 38801 }));
}

TEST_F(ViewPlayerTest, KeyedTextPickedAtOneAndSentOnceAtZero)
{
    RecordingNoticeText texts;
    g_pNoticeTextSender = &texts;
    viewer->SetLocation(2, 1, 3, 4);
    viewer->AddKeyedText(viewer->LocationWord1(), viewer->LocationWord2(), "first");
    viewer->AddKeyedText(viewer->LocationWord1(), viewer->LocationWord2() + 1, "elsewhere");
    viewer->AddKeyedText(viewer->LocationWord1(), viewer->LocationWord2(), "hall");
    clients->ViewerSlot().state = 2;
    viewer->state = TASK_RUN;

    int16_t& countdown = viewer->combatUnit.arrivalCountdown;
    countdown = 2;
    Frame();
    EXPECT_TRUE(viewer->viewerText.empty());
    countdown = 1;
    Frame();
    EXPECT_EQ(viewer->viewerText, "hall"); // the last match
    EXPECT_TRUE(texts.sent.empty());
    countdown = 0;
    Frame();
    Frame();
    EXPECT_EQ(texts.sent, std::vector<std::string> { "hall" });
    EXPECT_TRUE(viewer->viewerText.empty());

    // Outside slot state 2 nothing is picked.
    clients->ViewerSlot().state = 3;
    countdown = 1;
    Frame();
    EXPECT_TRUE(viewer->viewerText.empty());
}

TEST_F(ViewPlayerTest, PositionMirroredOnlyWhenReady)
{
    viewer->state = TASK_RUN;
    viewer->combatUnit.position[0] = 10.0f;
    viewer->combatUnit.position[1] = 20.0f;
    viewer->combatUnit.position[2] = 3.0f;
    CClientSlot& slot = GetAreaStore()->clientSlots.Viewer();
    Frame();
    EXPECT_EQ(slot.valid, 0u);
    viewer->readyBit = true;
    Frame();
    EXPECT_EQ(slot.valid, 1u);
    EXPECT_EQ(slot.playerKey, 4);
    EXPECT_EQ(slot.position[0], 10.0f);
    EXPECT_EQ(slot.position[1], 3.0f); // height
    EXPECT_EQ(slot.position[2], 20.0f);
}

// The interface thread holds its lock and then takes the client-slot table's, as the screens do;
// the viewer going at the same time must not hold the table's lock while it waits. The interface
// thread takes the table's lock only once the viewer's going waits for the interface lock, so the
// two meet on every run: a going that held the table's lock there would hang the test.
TEST_F(ViewPlayerTest, GoingWhileTheInterfaceHoldsItsLockDoesNotDeadlock)
{
    CInterfaceLock& lock = GetInterfaceLock();
    std::atomic<bool> held { false };
    std::atomic<bool> met { false };
    std::thread interfaceThread([&] {
        lock.Lock();
        held = true;
        // Nothing else in the frame takes the interface lock: the waiter is the viewer's going.
        met = WaitUntil([&] { return lock.Waiting() > 0; });
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        table.Unlock();
        lock.Unlock();
    });
    while (!held)
        std::this_thread::yield();
    clients->RemovePlayer(4);
    Frame();
    interfaceThread.join();
    EXPECT_TRUE(met) << "the viewer's going never waited for the interface lock";
    EXPECT_EQ(tasks->FindTask(kTaskIdViewer), nullptr);
    EXPECT_EQ(GetAreaStore()->clientSlots.Viewer().inUse, 0u);
}

class BrowserUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    bool BrowserStatusWindowExists() override { return statusWindow; }
    bool IsViewerInfoPending() override { return true; }
    bool statusWindow = false;
};

// Connecting shows "Connected with the Browser" unless the Browser status window is open; a viewer
// that came without a server name closes that window when it goes, once the name exists.
class ViewerWindowsTest : public GameTest { };

TEST_F(ViewerWindowsTest, BrowserWindowsFollowTheViewerTask)
{
    CallJournal journal;
    BrowserUi ui { &journal };
    CUiCallQueue queue;
    g_pUiServices = &ui;
    GetSystemSettings().SetServerName("");

    ASSERT_TRUE(clients->ViewerSlot().CreateViewer(4));
    queue.Drain();
    EXPECT_EQ(journal.Take(), std::vector<std::string> { "ShowViewerInfo()" });
    GetSystemSettings().SetServerName("host");
    clients->RemovePlayer(4);
    Frame();
    queue.Drain();
    std::vector<std::string> calls = journal.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CloseBrowserStatusWindow()"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CloseViewerInfo()"), calls.end());

    // With a name from the start, or with the status window open, neither window is touched.
    ui.statusWindow = true;
    ASSERT_TRUE(clients->ViewerSlot().CreateViewer(5));
    clients->RemovePlayer(5);
    Frame();
    queue.Drain();
    calls = journal.Take();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "ShowViewerInfo()"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "CloseBrowserStatusWindow()"), calls.end());

    GetSystemSettings().SetServerName("");
    g_pUiServices = nullptr;
}

// The viewer plays no event's part: a keyed event group holds the players' keys, never the viewer's
// nor a stand-in for it.
TEST_F(ViewPlayerTest, TheViewerHoldsNoEventGroupKey)
{
    clients->RemovePlayer(4);
    Frame();
    auto* group = new CKeyedEventGrp;
    group->codeMask = kEventFrame;
    g_pEventGrpManager->AddGroup(group);
    ASSERT_TRUE(clients->ViewerSlot().CreateViewer(6));
    EXPECT_TRUE(group->playerKeys.empty());
    ASSERT_EQ(clients->AddPlayer(-1, 7), 0);
    EXPECT_EQ(group->playerKeys, std::vector<uint16_t> { 7 });
    clients->RemovePlayer(6);
    clients->RemovePlayer(7);
    Frame();
    EXPECT_TRUE(group->playerKeys.empty());
    g_pEventGrpManager->Clear();
}

ActorSpawnRecord PlacedRecord(int32_t type)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kSpawnKindPlacedObject;
    r.type = type;
    r.source = 0;
    r.groundSnap = 0;
    r.location[0] = 1;
    r.location[1] = 3;
    r.location[2] = r.location[3] = 0;
    return r;
}

// A viewer that only watches (slot state 2) hears by kind and id of every actor removed and every
// symbol touched; in the game (state 3) it hears of them with the party, and a clear of everything
// leaves it nothing stale.
TEST_F(ViewPlayerTest, TheWatchingViewerHearsOfRemovedActorsAndTouchedSymbols)
{
    ScopedAreaGameBase areaGame;
    CActorManager manager;
    manager.SetLocation(1, 3, 0, 0);
    constexpr int32_t kSymbol = 18, kBox = 24;
    for (const uint8_t slotState : { 1, 2, 3 }) {
        SCOPED_TRACE(static_cast<int>(slotState));
        clients->ViewerSlot().state = slotState;
        viewer->actorNotices.clear();
        CActor* box = manager.SpawnPlacedObject(PlacedRecord(kBox));
        ASSERT_NE(box, nullptr);
        const EntryRemovalNotice expected { static_cast<int32_t>(box->Kind()), box->idByte, 0 };
        manager.RemovePlacedObject(box);
        ASSERT_EQ(viewer->actorNotices.size(), slotState == 2 ? 1u : 0u);
        if (slotState == 2) {
            EXPECT_EQ(viewer->actorNotices[0].kindBits, expected.kindBits);
            EXPECT_EQ(viewer->actorNotices[0].id, expected.id);
        }
    }

    clients->ViewerSlot().state = 2;
    viewer->actorNotices.clear();
    CharacterRecord record;
    record.unitKind = 1;
    CPlayerUnit unit;
    unit.SetPlayerRecord(record);
    ASSERT_EQ(clients->AddPlayer(-1, 9), 0);
    CPlayer* toucher = clients->GetConnectedPlayerBySlot(0);
    toucher->unit = &unit;
    clients->ActivatePlayer(toucher);
    CActor* symbol = manager.SpawnPlacedObject(PlacedRecord(kSymbol));
    ASSERT_NE(symbol, nullptr);
    CLootRoll roll;
    roll.OnObjectTouched(9, symbol);
    ASSERT_EQ(viewer->actorNotices.size(), 1u);
    EXPECT_EQ(viewer->actorNotices[0].kindBits, 0x80000);
    EXPECT_EQ(viewer->actorNotices[0].id, symbol->idByte);

    manager.ClearAll();
    EXPECT_TRUE(viewer->actorNotices.empty());
    toucher->unit = nullptr;
    clients->RemovePlayer(9);
}

} // namespace
} // namespace game_test

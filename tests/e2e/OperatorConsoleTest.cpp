// The operator's whole hosting session on the null window system: the control window from the main
// menu, the slot list, the start with the lobby's progress, three players in the status panel, a
// player's information and disconnect, a broadcast, and the stop with clients and its save.
#include "FieldRoad.h"

#include "game/flow/PendingTimeoutTask.h"
#include "link/InProcessLink.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/AreaStatusPanel.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"

namespace operator_e2e {
namespace {

// "公開中" (open to the clients) in the program's code page.
const std::string kOpenToClients = "\x8C\xF6\x8A\x4A\x92\x86";

bool HeardText(const Member& m, const std::string& text)
{
    const auto& chats = m.game->Chats();
    return std::any_of(chats.begin(), chats.end(), [&](const auto& c) { return c.second == text; });
}

// The road's program on the null window system, with its call on the game thread.
class NullOperatorConsole : public FieldRoad { };

TEST_F(NullOperatorConsole, TheOperatorHostsWatchesAndStopsAnAreaWithThreePlayers)
{
    CMainMenuScreen* menu = RunningMenu();
    ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
    ClickIcon(menu, MENU_ICON_CONTROL);
    ASSERT_TRUE(Until([] { return Running(g_pServerControlWindow); }));
    CServerControlWindow* control = g_pServerControlWindow;

    // Item 76 opens the slot list; the demo area's row is chosen and opened.
    ClickMenuControl(control, control->menuTitle);
    ASSERT_EQ(control->popupMenu->open, 1);
    ClickMenuControl(control, control->openAreaItem);
    ASSERT_TRUE(Until([] { return Running(g_pAreaSlotListWindow) && !g_pAreaSlotListWindow->IsWorkerRunning(); }));
    CAreaSlotListWindow* list = g_pAreaSlotListWindow;
    list->slotList->SetFirstVisible(0);
    Click(::ui::Trunc(list->clientX + list->slotList->x) + 60, ::ui::Trunc(list->clientY + list->slotList->y) + 24);
    ASSERT_EQ(list->slotList->selectedRow, 0);
    ASSERT_EQ(list->openButton->enabled, 1);
    ServeLobby();
    ClickControl(list, list->openButton);

    // Wait box 82, then the lobby's progress in it, closed once the area is registered.
    ASSERT_TRUE(Until([] { return g_pServerWaitBox != nullptr; }));
    std::vector<std::string> captions;
    ASSERT_TRUE(Until([&] {
        CServerWaitBox* box = g_pServerWaitBox;
        if (Closing(box))
            return true;
        if (captions.empty() || captions.back() != box->captionText)
            captions.emplace_back(box->captionText);
        return false;
    }));
    lobbyThread.join();
    EXPECT_TRUE(served) << "the lobby listed the area";
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions.front(), GetText(82));
    EXPECT_NE(std::find_if(captions.begin(), captions.end(), [](const std::string& c) { return c != GetText(82); }),
              captions.end()) << "the lobby's progress was shown";

    // The status panel says the area is open and lists each player as it joins.
    CAreaStatusPanel* panel = g_pAreaStatusPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Until([&] { return panel->stateLabel->text != nullptr && panel->stateLabel->text == kOpenToClients; }));
    ASSERT_STREQ(GetText(172), kOpenToClients.c_str());
    std::vector<std::string> joined;
    for (const char* name : { "Ann", "Ben", "Cid" }) {
        Join(name);
        joined.push_back(name);
        EXPECT_TRUE(Until([&] {
            std::vector<std::string> names = SlotNames();
            return std::all_of(joined.begin(), joined.end(), [&](const std::string& n) {
                return std::find(names.begin(), names.end(), n) != names.end();
            });
        })) << name;
    }
    ASSERT_EQ(members.size(), 3u);
    Member& ann = *members[0];
    Member& ben = *members[1];
    Member& cid = *members[2];

    // A click on Ben's name opens his information.
    const std::vector<std::string> names = SlotNames();
    const auto row = static_cast<int32_t>(std::find(names.begin(), names.end(), "Ben") - names.begin());
    ASSERT_LT(row, CAreaStatusPanel::kRows);
    // The first click may only raise the panel; it is forwarded, but a second does no harm.
    for (int attempt = 0; attempt < 3 && g_pPlayerInfoDialog == nullptr; ++attempt) {
        MouseTo(::ui::Trunc(panel->RowX()) + 4, ::ui::Trunc(panel->RowY(row)) + 5);
        Frame();
        Click(::ui::Trunc(panel->RowX()) + 4, ::ui::Trunc(panel->RowY(row)) + 5);
    }
    ASSERT_TRUE(Until([] { return Running(g_pPlayerInfoDialog); }));
    CPlayerInfoDialog* info = g_pPlayerInfoDialog;
    EXPECT_STREQ(info->nameText, "Ben");
    const auto benKey = static_cast<uint16_t>(info->clientId);

    // The disconnect: Ben hears text 159, ignores it, and is closed once 5000 ms have passed.
    ClickControl(info, info->disconnectButton);
    CMessageBox* box = nullptr;
    ASSERT_TRUE(Until([&] { return (box = BoxWith(info, 158)) != nullptr; }));
    ClickControl(box, box->slots[2]);
    CTaskPendingTimeout* pending = g_pTaskPendingTimeout.load();
    ASSERT_NE(pending, nullptr);
    std::vector<CTaskPendingTimeout::PendingTimeout> entries = pending->Entries();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].key, benKey);
    const uint32_t start = entries[0].start;
    EXPECT_TRUE(Until([&] { return HeardText(ben, GetText(159)); }));
    while (clock.Now() - start < 5000)
        Frame(std::min<uint32_t>(kFrameMs, 5000 - (clock.Now() - start)));
    // At exactly 5000 ms the client is still there; the clock stands while it is watched. The frame
    // runs the task's step at that clock: the entry stays (the step posts a disconnect only with the
    // entry it drops).
    Frame(0);
    EXPECT_EQ(pending->Entries().size(), 1u);
    // The game thread, which closes the links it is told to, has taken everything posted before a
    // call of the test's own; the host's end of Ben's link is still open and what it wrote has come.
    ASSERT_TRUE(OnGame([] {}, 60000, 0));
    EXPECT_TRUE(peers::AwaitPeerWrites(ben.client.Socket().Fd()) == peers::Arrival::kArrived)
        << "the host's end of Ben's link is gone, or what it wrote did not come";
    ben.game->Pump(0);
    EXPECT_FALSE(ben.game->Closed());
    EXPECT_EQ(pending->Entries().size(), 1u);
    Frame(1);
    EXPECT_TRUE(pending->Entries().empty());
    EXPECT_TRUE(Until([&] { return ben.game->Closed(); }, 60000, 0)) << "closed without the clock moving on";
    EXPECT_TRUE(Until([&] {
        std::vector<std::string> now = SlotNames();
        return std::find(now.begin(), now.end(), "Ben") == now.end();
    }));

    // A broadcast from its dialog reaches the two who stayed, spoken by the system.
    ASSERT_TRUE(Until([&] { return control->broadcastTitle->enabled != 0 && !Running(g_pPlayerInfoDialog); }));
    ClickMenuControl(control, control->broadcastTitle);
    ASSERT_TRUE(Until([] { return Running(g_pBroadcastDialog); }));
    CBroadcastDialog* broadcast = g_pBroadcastDialog;
    ClickControl(broadcast, broadcast->messageEdit);
    Type("Hello everyone");
    ClickControl(broadcast, broadcast->sendButton);
    EXPECT_TRUE(Until([&] { return ann.Heard(255, "Hello everyone") && cid.Heard(255, "Hello everyone"); }));
    ClickControl(broadcast, broadcast->closeButton);

    // The stop asks 84, then 87 for the connected clients; they hear 89 and ignore it; the client
    // wait ends, the area stops and is saved, and the menu is idle again.
    ASSERT_TRUE(Until([] { return g_pBroadcastDialog == nullptr; }));
    ClickMenuControl(control, control->menuTitle);
    ASSERT_EQ(control->stopItem->enabled, 1);
    ClickMenuControl(control, control->stopItem);
    ASSERT_TRUE(Until([&] { return (box = BoxWith(control, 84)) != nullptr; }));
    ClickControl(box, box->slots[2]);
    ASSERT_TRUE(Until([&] { return (box = BoxWith(control, 87)) != nullptr; }));
    ClickControl(box, box->slots[2]);
    EXPECT_TRUE(Until([&] { return HeardText(ann, GetText(89)) && HeardText(cid, GetText(89)); }));
    EXPECT_TRUE(Until([&] {
        return CServerControlWindow::areaRunning.load() == 0 && !g_pGameServices->HasAreaMainTask() && Closing(g_pServerWaitBox);
    }));
    EXPECT_TRUE(Until([&] { return ann.game->Closed() && cid.game->Closed(); }));
    EXPECT_TRUE(Until([&] {
        return !StopNoticeRuns() && control->openAreaItem->enabled != 0 && control->stopItem->enabled == 0;
    }));

    // The save: the area file's digest is the one system.dat holds, and the visitor file (whose
    // digest gamekif.dat holds) counts the three players.
    std::vector<uint8_t> body;
    uint8_t digest[16] = {};
    ASSERT_EQ(ReadCheckedFileBody(GetAreaDataPath(0), body, digest), CheckedReadResult::Ok);
    CSystemSettings& settings = GetSystemSettings();
    {
        plat::LockGuard lock(settings.lock);
        ASSERT_EQ(settings.Load(), 1);
        EXPECT_EQ(settings.MatchAreaDataDigest(0, digest), 1);
    }
    CAreaData saved;
    ASSERT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
    EXPECT_EQ(saved.VisitorLog1().RecordVisitNow(VisitorInfo {}), 4u) << "three visitors were saved";
}

} // namespace
} // namespace operator_e2e

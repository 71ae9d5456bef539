// The console hosting an area, through SDL on a private X server (Xvfb), photographed once the
// start is over (tests/ui/console_hosting_xvfb.png under the build folder; tools/screenshots.sh
// collects it): the area opened from the slot list, the game's answers (the wait box closed, the
// status, the place) posted as the game posts them, and three players in the client slots.
#include "app/FrameCalls.h"
#include "app/UiCalls.h"
#include "area/AreaStore.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/ListView.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/UiFrame.h"

// Last: the X headers it brings define macros (None, Bool, Status, DisplayWidth) that clash.
#include "XvfbBench.h"

// SDL's video keeps buffers of the system libraries it loads for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class ConsoleXvfb : public XvfbBench {
protected:
    void TearDown() override
    {
        CClientSlotTable& slots = GetAreaStore()->clientSlots;
        slots.Lock();
        for (int32_t i = 0; i < CClientSlotTable::kPlayerSlots; ++i)
            slots.Player(i).inUse = slots.Player(i).valid = slots.Player(i).dataWord = 0;
        slots.Unlock();
        GetAreaStore()->mode.store(2);
        XvfbBench::TearDown();
    }
};

TEST_F(ConsoleXvfb, TheConsoleHostingAnAreaIsPhotographed)
{
    ASSERT_NE(RunningMenu(), nullptr);
    ASSERT_TRUE(CreateMainMenuIconWindow(MENU_ICON_CONTROL));
    Frames(40);
    CServerControlWindow* control = g_pServerControlWindow;
    ASSERT_NE(control, nullptr);
    // The demo host's system file holds a server name: "open area" shows; the slot list opens slot 0.
    control->OnControl(static_cast<CControl*>(control->openAreaItem));
    Frames(2);
    CAreaSlotListWindow* list = g_pAreaSlotListWindow;
    ASSERT_NE(list, nullptr);
    FramesUntil([&] { return !list->IsWorkerRunning(); });
    Frames(20);
    list->slotList->selectedRow = 0;
    list->OpenSelected();
    Frames(5);
    ASSERT_EQ(control->areaSlot, 0);

    // The game's side, as it answers a started area: the wait box goes, the status and the place come.
    PostCloseWaitBox();
    PostSetSessionName("Veldran Demo Area");
    PostSetSessionLevel(12);
    PostInfoPanelTown(1);
    GetAreaStore()->mode.store(0); // open to the clients
    game.clients = 3;
    const char* names[] = { "Ann", "Benedikt", "Cid" };
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    slots.Lock();
    for (int32_t i = 0; i < 3; ++i) {
        CClientSlot& slot = slots.Player(i);
        slot.inUse = slot.valid = slot.dataWord = 1;
        slot.SetName(names[i]);
        slot.characterType = 10 + i;
        slot.status[0] = slot.status[1] = 180 + 10 * i;
        slot.status[2] = slot.status[3] = 40 + i;
    }
    slots.Unlock();
    Frames(60);
    ASSERT_EQ(g_pServerWaitBox, nullptr);
    plat::input::GetScriptedInput().SetCursor(799, 599);

    // The window's left frame line in its focused olive, where the window belongs.
    EXPECT_TRUE(PhotographWhen([&] { return Near(At(0, 300), 0x808000); }));
    SavePicture("tests/ui/console_hosting_xvfb.png");
}

} // namespace

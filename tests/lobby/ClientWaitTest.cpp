// The client-wait task on a render list: it ends once no client slot is in use or after more
// than five seconds, and then tells the control window.
#include <gtest/gtest.h>

#include "../app/FakeServices.h"
#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "net/lobby/LobbyTasks.h"
#include "platform/Time.h"

namespace {

class WaitUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    void ControlWindowClientWaitOver() override { ++over; }
    int over = 0;
};

} // namespace

TEST(ClientWait, EndsWhenTheSlotsEmptyOrAfterFiveSeconds)
{
    plat::TestClock clock;
    plat::ScopedClock scoped(&clock);
    CallJournal journal;
    WaitUi ui(&journal);
    g_pUiServices = &ui;
    CTaskList list;
    list.Init();
    g_pRenderTaskList = &list;
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    slots.ClearAll();

    // No slot in use: over on the first pass.
    ASSERT_NE(CreateClientWaitTask(), nullptr);
    list.Run();
    EXPECT_EQ(g_pClientWaitTask, nullptr);
    EXPECT_EQ(ui.over, 1);

    // A client stays: the wait runs until more than 5000 ms have passed, across the clock's wrap.
    ASSERT_NE(slots.TakePlayerSlot(1), nullptr);
    ASSERT_NE(CreateClientWaitTask(), nullptr);
    for (uint32_t step : { 0u, 2500u, 2500u }) {
        clock.Advance(step);
        list.Run();
        EXPECT_NE(g_pClientWaitTask, nullptr) << "at +" << step;
    }
    clock.Advance(1);
    list.Run();
    EXPECT_EQ(g_pClientWaitTask, nullptr);
    EXPECT_EQ(ui.over, 2);

    // The client leaves during the wait.
    ASSERT_NE(CreateClientWaitTask(), nullptr);
    list.Run();
    EXPECT_NE(g_pClientWaitTask, nullptr);
    slots.ClearAll();
    list.Run();
    EXPECT_EQ(g_pClientWaitTask, nullptr);
    EXPECT_EQ(ui.over, 3);

    list.DeleteAll();
    g_pRenderTaskList = nullptr;
    g_pUiServices = nullptr;
}

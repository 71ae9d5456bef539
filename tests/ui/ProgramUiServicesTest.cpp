// The interface services of the operator road: the session calls of the interface queue land in
// the area store's status block, which the operator screens read.
#include "app/CallQueue.h"
#include "app/UiCalls.h"
#include "area/AreaStore.h"
#include "ui/ProgramUiServices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProgramUiServices, SessionCallsWriteTheStatusBlock)
{
    CAreaStatus& status = GetAreaStore()->status;
    {
        CProgramUiServices ui;
        EXPECT_EQ(g_pUiServices, &ui);
        CUiCallQueue queue;
        queue.Clear();
        ASSERT_TRUE(PostSetSessionIds(2, 3, 4, 5, 1));
        ASSERT_TRUE(PostSetSessionName("Meadow"));
        ASSERT_TRUE(PostSetSessionLevel(37));
        ASSERT_TRUE(PostSetSessionCounter(1));
        ASSERT_TRUE(PostSetSessionFlag(1));
        // Nothing changes before the interface thread drains its queue.
        EXPECT_NE(status.averageLevel, 37);
        queue.Drain();
        EXPECT_EQ(status.areaKind, 2);
        EXPECT_EQ(status.dungeonIndex, 3);
        EXPECT_EQ(status.floor, 4);
        EXPECT_EQ(status.room, 5);
        EXPECT_EQ(status.stageFlag, 1);
        EXPECT_STREQ(status.areaName, "Meadow");
        EXPECT_EQ(status.averageLevel, 37);
        EXPECT_EQ(status.worldEvent, 1);
        EXPECT_EQ(status.passwordSet, 1);
        // The end of an area clears them the same way.
        ui.SetSessionName("");
        ui.SetSessionLevel(0);
        ui.SetSessionFlag(0);
        EXPECT_EQ(status.areaName[0], '\0');
        EXPECT_EQ(status.passwordSet, 0);
        // Without the windows these calls address, nothing exists to answer for.
        EXPECT_FALSE(ui.ControlWindowExists());
        EXPECT_FALSE(ui.IsExitWindowOpen());
    }
    EXPECT_EQ(g_pUiServices, nullptr);
}

} // namespace

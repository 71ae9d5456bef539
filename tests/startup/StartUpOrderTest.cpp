// The operator program's start-up makes the frame tasks and the logo on the render list.
#include "../shell/ShellFixture.h"

#include "app/TaskList.h"
#include "app/startup/VsyncTask.h"

#include <algorithm>

namespace {

class StartUpOrder : public ShellTest { };

TEST_F(StartUpOrder, TheCoreMakesVsyncGetKeyTheCreditLineAndTheLogo)
{
    Started();
    std::vector<uint16_t> ids;
    for (CTask* t = g_pRenderTaskList->Head(); t != nullptr; t = t->next)
        ids.push_back(t->id);
    // Between the sentinels, sorted by order key: VSYNC (1), GETKEY (2), the logo (10010) and the
    // credit line (10034); the window manager is the interface's and the stand-in makes none.
    EXPECT_EQ(ids, (std::vector<uint16_t> { 0, 2, 3, 10010, 10034, 0xFFFF }));
    const std::vector<std::string> calls = journal.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateWindowManagerTask()"), calls.end());
    ASSERT_NE(g_pVsyncTask, nullptr);
    EXPECT_EQ(g_pVsyncTask->rate, 60);
    window->PostMessage({ WM_CLOSE, 0, 0 });
    EXPECT_EQ(RunPasses(50), 0);
}

} // namespace

// The operator road in process on the null display: the application with the program's own
// composition of its game, area controller and network services; the start call that the control
// window makes opens slot 0 up to the lobby connection, and the stop command stops it.
#include "shell/ShellFixture.h"

#include <thread>

#include "app/GameCalls.h"
#include "app/services/GameServices.h"
#include "app/services/NetServices.h"
#include "area/AreaStore.h"
#include "area/SaveFiles.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/GameServices.h"
#include "game/flow/MotherTask.h"
#include "net/lobby/LobbyTasks.h"
#include "program/Program.h"
#include "support/BuildPaths.h"
#include "support/ClientPort.h"

namespace {

class OperatorRoad : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        namespace fs = std::filesystem;
        std::string build = BinaryDir();
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive | fs::copy_options::skip_existing);
        // No lobby listens on port 1: the login is made and then fails on its own. The client port is
        // one no test running beside this one listens on.
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=" << e2e_ports::FreeClientPort()
                                               << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=1\n";
        SetSaveDirectory(dir.Path() + "/save");
        services = std::make_unique<CProgramServices>();
    }
    void TearDown() override
    {
        app.reset();
        services.reset();
        SetSaveDirectory("");
        ShellTest::TearDown();
    }
    // Loop passes (each drains the interface queues) until `done` holds, at most half a minute.
    bool PassUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 15000 && !done(); ++i) {
            RunPasses(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::unique_ptr<CProgramServices> services;
};

TEST_F(OperatorRoad, TheStartCallOpensSlotZeroAndTheStopCommandStopsIt)
{
    Started();
    ASSERT_TRUE(OpenHostedArea(0, nullptr));
    // The flow reaches the lobby connection: listening, with the login task made.
    ASSERT_TRUE(PassUntil([] { return g_pTaskMother != nullptr && g_pTaskMother->lobbyPending == 0; }))
        << ::testing::PrintToString(journal.Take());
    EXPECT_TRUE(g_pNetServices->HasServerSocketTask());
    EXPECT_TRUE(g_pGameServices->HasAreaMainTask());
    ASSERT_TRUE(PostStopArea());
    EXPECT_TRUE(PassUntil([this] { return !g_pGameServices->HasAreaMainTask(); }));
    EXPECT_EQ(GetAreaStore()->mode.load(), 2);
}

} // namespace

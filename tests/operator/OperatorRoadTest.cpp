// The operator road in process on the null display: the application with the program's game,
// area controller and network services; the start call that the control window makes opens slot 0
// up to the lobby connection, and the stop command stops it.
#include "shell/ShellFixture.h"

#include <thread>

#include "app/GameCalls.h"
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "area/SaveFiles.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/GameServices.h"
#include "game/flow/MotherTask.h"
#include "loader/LoaderState.h"
#include "net/lobby/LobbyTasks.h"
#include "net/messages/ProgramHubGame.h"
#include "net/messages/ProgramNetServices.h"
#include "support/BuildPaths.h"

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
        // No lobby listens on port 1: the login is made and then fails on its own.
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20043\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=1\n";
        SetSaveDirectory(dir.Path() + "/save");
        InstallLoaderServices();
        InstallAreaBuilders();
        areaCtrl = std::make_unique<CAreaCtrl>();
        realGame = std::make_unique<CGameServices>();
        hubGame = std::make_unique<CProgramHubGame>();
        network = std::make_unique<CProgramNetServices>(hubGame.get());
    }
    void TearDown() override
    {
        app.reset();
        network.reset();
        hubGame.reset();
        realGame.reset();
        areaCtrl.reset();
        RemoveAreaBuilders();
        SetSaveDirectory("");
        ShellTest::TearDown();
    }
    // Loop passes (each drains the interface queues) until `done` holds, at most a few seconds.
    bool PassUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            RunPasses(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::unique_ptr<CAreaCtrl> areaCtrl;
    std::unique_ptr<CGameServices> realGame;
    std::unique_ptr<CProgramHubGame> hubGame;
    std::unique_ptr<CProgramNetServices> network;
};

TEST_F(OperatorRoad, TheStartCallOpensSlotZeroAndTheStopCommandStopsIt)
{
    Started();
    ASSERT_TRUE(OpenHostedArea(0, nullptr));
    // The flow reaches the lobby connection: listening, with the login task made.
    ASSERT_TRUE(PassUntil([] { return g_pTaskMother != nullptr && g_pTaskMother->lobbyPending == 0; }))
        << ::testing::PrintToString(journal.Take());
    EXPECT_TRUE(network->HasServerSocketTask());
    EXPECT_TRUE(realGame->HasAreaMainTask());
    ASSERT_TRUE(PostStopArea());
    EXPECT_TRUE(PassUntil([this] { return !realGame->HasAreaMainTask(); }));
    EXPECT_EQ(GetAreaStore()->mode.load(), 2);
}

} // namespace

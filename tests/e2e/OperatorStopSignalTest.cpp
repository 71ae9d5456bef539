// The operator program on the null window system ends on a signal as the headless host does: the
// first SIGTERM while it hosts stops the area with its save, the lobby is told and the program
// exits 0, asking nothing, or 3 when that save failed; the signals of one burst are one stop.
#include "OperatorInChild.h"

#include "area/AreaData.h"
#include "platform/window/NullWindowSystem.h"

#include <algorithm>
#include <sys/resource.h>

namespace operator_e2e {
namespace {

class NullOperatorInChild : public OperatorInChild {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override
    {
        return std::make_unique<CNullWindowSystem>();
    }
};

TEST_F(NullOperatorInChild, SigtermWhileHostingStopsTheAreaWithItsSaveTellsTheLobbyAndExitsZero)
{
    ServeLobby();
    StartChild([&] {
        ASSERT_NO_FATAL_FAILURE(HostSlotZero());
        Join("Ann");
    });
    ASSERT_NO_FATAL_FAILURE(AwaitChildReady());
    kill(child, SIGTERM);
    EXPECT_EQ(AwaitChildExit(60000), 0);
    lobbyThread.join();
    EXPECT_TRUE(served);
    EXPECT_TRUE(lobby.CollectUntilClosed()) << "the program's end closes its lobby link";
    const std::vector<uint16_t> families = lobby.Families();
    EXPECT_NE(std::find(families.begin(), families.end(), 0x7019), families.end()) << "the lobby is told";
    // The template's slot holds no visitor: Ann's visit is the one the stop saved.
    CAreaData saved;
    ASSERT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
    EXPECT_EQ(saved.VisitorLog1().RecordVisitNow(VisitorInfo {}), 2u) << "the stop saved the visitor";
}

TEST_F(NullOperatorInChild, AStopWhoseSaveFailsKeepsTheOldSaveAndExitsThree)
{
    const std::vector<uint8_t> oldVisitors = ReadWholeFile(dir.File("save/Areakif00.dat"));
    ASSERT_FALSE(oldVisitors.empty());
    ServeLobby();
    StartChild([&] {
        ASSERT_NO_FATAL_FAILURE(HostSlotZero());
        Join("Ann");
        // The visitor file's new copy passes its header and fails in its body.
        const rlimit limit { 64, 64 };
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    });
    ASSERT_NO_FATAL_FAILURE(AwaitChildReady());
    kill(child, SIGTERM);
    EXPECT_EQ(AwaitChildExit(60000), 3) << "a stop whose save failed is no clean end";
    lobbyThread.join();
    EXPECT_EQ(ReadWholeFile(dir.File("save/Areakif00.dat")), oldVisitors);
}

TEST_F(NullOperatorInChild, TheSignalsOfOneBurstAreOneStop)
{
    // `timeout` signals the program and then its process group a few milliseconds later: the
    // second signal of the burst does not end the program at once (a second that comes a second
    // later does; the headless host's test shows it, whose stop lasts long enough).
    ServeLobby();
    StartChild([&] { HostSlotZero(); });
    ASSERT_NO_FATAL_FAILURE(AwaitChildReady());
    kill(child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child, SIGTERM);
    EXPECT_EQ(AwaitChildExit(60000), 0);
}

} // namespace
} // namespace operator_e2e

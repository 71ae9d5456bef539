// The operator program on the null window system ends on a signal as the headless host does: the
// first SIGTERM while it hosts stops the area with its save, the lobby is told and the program
// exits 0, asking nothing; a second signal while the stop runs ends it at once.
#include "OperatorInChild.h"

#include "area/AreaData.h"
#include "platform/window/NullWindowSystem.h"

#include <algorithm>

namespace operator_e2e {
namespace {

class NullOperatorInChild : public OperatorInChild {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override { return std::make_unique<CNullWindowSystem>(); }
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
    lobby.Collect(200);
    const std::vector<uint16_t> families = lobby.Families();
    EXPECT_NE(std::find(families.begin(), families.end(), 0x7019), families.end()) << "the lobby is told";
    // The template's slot holds no visitor: Ann's visit is the one the stop saved.
    CAreaData saved;
    ASSERT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
    EXPECT_EQ(saved.VisitorLog1().RecordVisitNow(VisitorInfo {}), 2u) << "the stop saved the visitor";
}

TEST_F(NullOperatorInChild, ASecondSignalWhileTheStopRunsEndsTheProgramAtOnce)
{
    ServeLobby();
    StartChild([&] { HostSlotZero(); });
    ASSERT_NO_FATAL_FAILURE(AwaitChildReady());
    kill(child, SIGTERM);
    ASSERT_TRUE(AwaitChild(kChildStopping));
    kill(child, SIGTERM);
    EXPECT_EQ(AwaitChildExit(2000), 128 + SIGTERM);
}

} // namespace
} // namespace operator_e2e

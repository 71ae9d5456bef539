// Leaves and new arrivals on the in-process road: three players who each leave with 377 are heard
// going by the others (385, then the new leader 419), the lobby's client count falls with each, the
// last one out takes the area back to its town, and three newcomers are let in; an area stopped
// with its players and opened again lets three players in at once. Nothing meant for a client that
// went reaches the next client given its id: connections that never ask for the handshake hear
// nothing, and rounds of three joining and leaving at once, by each road, let every joiner in. A
// viewer that leaves is let go and the next one is seated.
#include "FieldRoad.h"

#include <set>

#include "client/ScriptedPlayer.h"
#include "link/InProcessLink.h"

#include "game/flow/GameServices.h"
#include "lobby/LobbyCodec.h"

namespace operator_e2e {
namespace {

class PartyLeaveRoad : public FieldRoad {
protected:
    // The client counts the lobby was told (0x741D), in order.
    std::vector<uint16_t> LobbyCounts()
    {
        lobby.CollectArrived();
        std::vector<uint16_t> counts;
        for (const peers::Bytes& body : lobby.Bodies(peers::kLobbyClientCount)) {
            uint16_t count = 0;
            EXPECT_TRUE(peers::DecodeClientCount(body, count));
            counts.push_back(count);
        }
        return counts;
    }
    // Frames until the lobby's latest count is `count`.
    bool LobbyCountBecomes(uint16_t count)
    {
        return Until([&] {
            const std::vector<uint16_t> counts = LobbyCounts();
            return !counts.empty() && counts.back() == count;
        });
    }
    // The party stands in its town with no step running, as a newcomer needs it.
    bool InTownAndIdle()
    {
        bool idle = false;
        OnGame([&] {
            idle = GetAreaModeCtrl().kind == 0 && GetClientManager().partyFamily == -1 && g_pTaskMother != nullptr
                && g_pTaskMother->step == 0;
        });
        return idle;
    }
    // Players admitted one right after the other, each reporting its character at once; the
    // queue then serves them in turn while the others do their duties. Each must be let in.
    void JoinAtOnce(const std::vector<std::string>& names)
    {
        std::vector<Member*> joining;
        for (const std::string& name : names)
            joining.push_back(&AdmitAndReport(name));
        ASSERT_FALSE(HasFailure()) << "a player was refused";
        std::set<Member*> ready;
        ASSERT_TRUE(Until([&] {
            bool accepted = true;
            for (Member* m : joining) {
                // 302 counts only once the roster (300) is in.
                if (!ready.count(m) && m->game->Received(peers::kGameAnswerFamily, peers::kCodeRoster)) {
                    m->game->SendJoinReady();
                    ready.insert(m);
                }
                accepted = accepted && m->game->Received(peers::kGameAnswerFamily, peers::kCodeJoinAccepted);
            }
            return accepted;
        }));
    }
    // The operator stops the area from the control window; the players ignore the warning and the
    // stop goes on once the client wait is over.
    void StopArea()
    {
        CServerControlWindow* control = g_pServerControlWindow;
        ClickMenuControl(control, control->menuTitle);
        ASSERT_EQ(control->stopItem->enabled, 1);
        ClickMenuControl(control, control->stopItem);
        CMessageBox* box = nullptr;
        ASSERT_TRUE(Until([&] { return (box = BoxWith(control, 84)) != nullptr; }));
        ClickControl(box, box->slots[2]);
        ASSERT_TRUE(Until([&] { return (box = BoxWith(control, 87)) != nullptr; }));
        ClickControl(box, box->slots[2]);
        // The area's end starts the stop notice, which holds the menu's commands back until it goes.
        ASSERT_TRUE(Until([] { return StopNoticeRuns(); }));
        ASSERT_TRUE(Until([&] {
            return CServerControlWindow::areaRunning.load() == 0 && !g_pGameServices->HasAreaMainTask()
                && !StopNoticeRuns() && control->openAreaItem->enabled != 0;
        }));
    }
    int32_t ActiveCount()
    {
        int32_t count = -1;
        OnGame([&] { count = GetClientManager().ActiveCount(); });
        return count;
    }

    enum class Road { kClose, kRequest, kLeaveFamily };
    // The members leave all at once by the road. The host closes the links of those that asked,
    // after its answer (0x7010) to a leave; the members are then gone from the test.
    void LeaveAtOnce(Road road)
    {
        for (auto& m : members) {
            if (road == Road::kClose)
                m->client.Close();
            else if (road == Road::kRequest)
                EXPECT_TRUE(m->client.Send(peers::kGameFamily, peers::CodeBody(377)));
            else
                EXPECT_TRUE(m->admission.Send(peers::kLeave));
        }
        if (road != Road::kClose) {
            EXPECT_TRUE(Until([&] {
                return std::all_of(members.begin(), members.end(), [](auto& m) { return m->game->Closed(); });
            })) << "the host closed the links";
        }
        if (road == Road::kLeaveFamily)
            for (auto& m : members) {
                const auto& got = m->game->ReceivedCodes();
                EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](auto& r) {
                    return r.family == peers::kLeaveAck;
                })) << m->name;
            }
        members.clear();
    }
    enum class Pace { kFast, kReal };
    // Rounds of three players who join at once and then leave at once, each round by its road:
    // every join is let in (0x7001, then 303; AdmitAndReport and JoinAtOnce check them) and no
    // handshake meets a frame other than its answer (53).
    void Churn(const std::vector<Road>& roads, Pace pace)
    {
        // A newcomer's link waits a frame at each look, the others doing their duties meanwhile.
        admissionPump = [this] { Frame(); };
        OpenDemoArea();
        ASSERT_FALSE(HasFatalFailure());
        if (pace == Pace::kReal) {
            RunAtRealPace();
        } else {
            // The rounds check the game and the links only: the interface is drawn every tenth frame.
            loopEvery = 10;
            ASSERT_TRUE(GameFramesFollowTheTestClock());
        }
        ASSERT_TRUE(Until([&] { return InTownAndIdle(); }));
        for (size_t round = 0; round < roads.size(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string n = std::to_string(round);
            JoinAtOnce({ "A" + n, "B" + n, "C" + n });
            ASSERT_FALSE(HasFailure());
            LeaveAtOnce(roads[round]);
            ASSERT_FALSE(HasFailure());
        }
        EXPECT_TRUE(LobbyCountBecomes(0));
    }
    // `rounds` rounds by the road at the test's quick pace, then one whose players close their links.
    void Churn(Road road, int rounds)
    {
        std::vector<Road> roads(static_cast<size_t>(rounds), road);
        roads.push_back(Road::kClose);
        Churn(roads, Pace::kFast);
    }
};

TEST_F(PartyLeaveRoad, ThreePlayersLeaveByRequestOneByOneAndThreeNewOnesAreLetIn)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Ben", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    ASSERT_TRUE(LobbyCountBecomes(3));

    for (size_t leaver = 0; leaver < 3; ++leaver) {
        SCOPED_TRACE(members[leaver]->name);
        std::vector<size_t> leaders;
        for (auto& m : members)
            leaders.push_back(m->game->Leaders().size());
        ASSERT_TRUE(members[leaver]->client.Send(peers::kGameFamily, peers::CodeBody(377)));
        // Each who stays hears the leaver go (and answers 539) and is told the new leader.
        ASSERT_TRUE(Until([&] {
            for (size_t i = leaver + 1; i < 3; ++i) {
                const peers::ScriptedGamePlayer& stays = *members[i]->game;
                const auto& gone = stays.Leavers();
                if (std::find(gone.begin(), gone.end(), keys[leaver]) == gone.end()
                    || stays.Leaders().size() <= leaders[i])
                    return false;
            }
            return true;
        }));
        ASSERT_TRUE(LobbyCountBecomes(static_cast<uint16_t>(2 - leaver)));
        EXPECT_TRUE(Until([&] { return members[leaver]->game->Closed(); })) << "the host closed the link";
    }

    EXPECT_TRUE(Until(([&] { return InTownAndIdle(); }))) << "the last one out takes the area home";
    JoinAtOnce({ "Dan", "Eve", "Fay" });
    EXPECT_EQ(ActiveCount(), 3);
    EXPECT_TRUE(LobbyCountBecomes(3));
}

TEST_F(PartyLeaveRoad, AnAreaStoppedWithItsPlayersAndOpenedAgainLetsThreeInAtOnce)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : { "Ann", "Ben", "Cid" })
        Join(name);
    StopArea();
    ASSERT_FALSE(HasFatalFailure());
    members.clear();

    OpenAreaFromControlWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Until([&] { return InTownAndIdle(); }));
    JoinAtOnce({ "Dan", "Eve", "Fay" });
    EXPECT_EQ(ActiveCount(), 3);
}

// Three players join and all close their links at once; right after, five connections open that
// never ask for the handshake (52). The greeting queued for the last joiner comes 30 frames after
// its join, to its id, which one of them now holds: none of them may hear anything.
TEST_F(PartyLeaveRoad, AfterThreeCloseAtOnceConnectionsThatNeverAskHearNothing)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Until([&] { return InTownAndIdle(); }));
    JoinAtOnce({ "Ann", "Ben", "Cid" });
    ASSERT_FALSE(HasFailure());
    LeaveAtOnce(Road::kClose);
    std::vector<std::unique_ptr<peers::PeerSocket>> quiet;
    for (int i = 0; i < 5; ++i) {
        quiet.push_back(std::make_unique<peers::PeerSocket>());
        ASSERT_TRUE(quiet.back()->Connect(clientPort));
    }
    ASSERT_TRUE(GameFrames(61));
    for (size_t i = 0; i < quiet.size(); ++i) {
        // The host's end is in this process: all it wrote in those frames has come.
        EXPECT_TRUE(peers::AwaitPeerWrites(quiet[i]->Fd()) == peers::Arrival::kArrived)
            << "connection " << i << ": the host's end is gone, or what it wrote did not come";
        peers::Bytes frame;
        EXPECT_EQ(quiet[i]->RecvFrame(frame, 0), peers::PeerSocket::kTimeout) << "connection " << i;
    }
}

TEST_F(PartyLeaveRoad, RoundsOfThreeWhoCloseAtOnceLetEveryJoinerIn)
{
    Churn(Road::kClose, 100);
}

TEST_F(PartyLeaveRoad, RoundsOfThreeWhoLeaveByRequestAtOnceLetEveryJoinerIn)
{
    Churn(Road::kRequest, 100);
}

TEST_F(PartyLeaveRoad, RoundsOfThreeWhoSendTheLeaveAtOnceLetEveryJoinerIn)
{
    Churn(Road::kLeaveFamily, 100);
}

// The rounds at the pace the program runs at: real 33 ms frames, the interface drawn every frame and
// the players doing their duties once a frame. Departures at once then fall within a frame or two,
// and the windows counted in frames (a joiner's greeting 30 frames on, the close two frames after a
// leave) last as long as they do for real players.
TEST_F(PartyLeaveRoad, RoundsAtRealFramePaceLetEveryJoinerInByEachRoad)
{
    Churn({ Road::kClose, Road::kRequest, Road::kLeaveFamily, Road::kClose, Road::kRequest, Road::kLeaveFamily },
        Pace::kReal);
}

// A viewer that leaves (0x700F) hears the answer (0x7010) and the host closes its link, as a
// player's; the next viewer is seated.
TEST_F(PartyLeaveRoad, AViewerThatLeavesIsLetGoAndTheNextIsSeated)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("viewer " + std::to_string(i));
        peers::ScriptedClient link;
        peers::ScriptedViewer viewer(link);
        ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
        ASSERT_TRUE(link.Handshake());
        ASSERT_EQ(viewer.RequestViewerSlot(), peers::kViewerAccepted);
        ASSERT_TRUE(viewer.Send(peers::kLeave));
        peers::ClientMessage answer;
        ASSERT_EQ(link.ReceiveFamily(peers::kLeaveAck, answer), peers::LinkResult::kGot);
        EXPECT_TRUE(Until([&] { return link.WaitClosed(0); })) << "the host left the viewer's link open";
    }
}

} // namespace
} // namespace operator_e2e

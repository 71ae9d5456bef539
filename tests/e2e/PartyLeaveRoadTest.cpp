// Leaves and new arrivals on the in-process road: three players who each leave with 377 are heard
// going by the others (385, then the new leader 419), the lobby's client count falls with each, the
// last one out takes the area back to its town, and three newcomers are let in; an area stopped
// with its players and opened again lets three players in at once.
#include "FieldRoad.h"

#include <set>

#include "game/flow/GameServices.h"
#include "lobby/LobbyCodec.h"

namespace operator_e2e {
namespace {

class PartyLeaveRoad : public FieldRoad {
protected:
    // The client counts the lobby was told (0x741D), in order.
    std::vector<uint16_t> LobbyCounts()
    {
        lobby.Collect(5);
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

} // namespace
} // namespace operator_e2e

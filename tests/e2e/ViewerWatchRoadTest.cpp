// The viewer on the in-process road: a player has joined the demo area; the viewer is admitted, the
// operator's posted return brings it in through the browser entry family's handshake, it goes along
// with the party from the town to a field, into the dungeon and back to the town, answering each of
// the party's steps so that none waits for it, and hears the keep-alives; the operator moves it and
// it is described again, and it leaves.
#include "FieldRoad.h"
#include "PartyMoveSteps.h"

#include "app/GameCalls.h"
#include "client/ScriptedViewer.h"
#include "data/SystemSettings.h"
#include "game/players/ViewPlayer.h"

namespace operator_e2e {
namespace {

class ViewerWatchRoad : public FieldRoad {
protected:
    // The viewer slot's state byte, read on the game thread.
    uint8_t SlotState()
    {
        uint8_t state = 255;
        EXPECT_TRUE(OnGame([&] { state = GetClientManager().ViewerSlot().state; }));
        return state;
    }
    static std::string Heard(const std::vector<peers::ReceivedCode>& codes, size_t from)
    {
        std::string out;
        for (size_t i = from; i < codes.size(); ++i)
            out += std::to_string(codes[i].family) + ":" + std::to_string(codes[i].code) + " ";
        return out;
    }
    std::string StepState()
    {
        std::string out;
        OnGame([&] {
            const CClientManager& c = GetClientManager();
            const CViewerSlot& slot = c.ViewerSlot();
            out = "party " + std::to_string(c.partyFamily) + "/" + std::to_string(c.partyCode);
            if (slot.viewer)
                out += " viewer sync " + std::to_string(slot.viewer->member.syncCode) + " countdown "
                    + std::to_string(slot.viewer->combatUnit.arrivalCountdown) + " state " + std::to_string(slot.state);
        });
        return out;
    }
    // The party's vote to go through the exit under it passes (the viewer has no vote).
    bool Voted(Member& member, peers::ScriptedWatcher& watcher)
    {
        const size_t mark = member.game->Mark();
        return member.game->SendVote(1)
            && Watch(watcher, [&] { return member.game->Received(peers::kPartyMoveFamily, peers::kPmVotePassed, mark); });
    }
};

TEST_F(ViewerWatchRoad, TheViewerWatchesThePartyIsMovedAndLeaves)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    const uint8_t annKey = static_cast<uint8_t>(ann.game->Join().clientId);
    ASSERT_TRUE(OnGame([] { GetSystemSettings().SetServerName("Watcher"); }));

    peers::ScriptedClient link;
    peers::ScriptedViewer admission(link);
    peers::ScriptedWatcher watcher(link);
    ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
    ASSERT_TRUE(link.Handshake());
    ASSERT_EQ(admission.RequestViewerSlot(), peers::kViewerAccepted);

    // The operator's return, posted as the windows post it.
    ASSERT_TRUE(PostViewerReturn());
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.Entries() == 1; })) << "the viewer did not get into the game";
    ASSERT_FALSE(watcher.Descriptions().empty());
    EXPECT_EQ(watcher.Descriptions().front().code, peers::kBeTown);
    ASSERT_EQ(watcher.Players().size(), 1u);
    EXPECT_EQ(watcher.Players()[0].key, annKey);
    EXPECT_EQ(watcher.Players()[0].name, "Ann");
    EXPECT_EQ(SlotState(), 3);
    EXPECT_EQ(watcher.BadBodies(), 0);

    // The party's own script walks it town -> field -> dungeon -> field -> town; the viewer is told
    // every step as a member and answers it, and stands wherever the party stands.
    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1);
    ASSERT_FALSE(area.Worlds().empty());
    const CWorldData& world = *area.Worlds().front();
    peers::WorldWords words;
    ASSERT_TRUE(party_move::WordsOfWorld(area, world, *ann.game, words));
    ASSERT_TRUE(ann.game->ChooseWorld(words));
    struct Leg {
        const char* where;
        std::function<bool()> go;
        peers::ReceivedCode end; // the step's last code, heard by the player and the viewer
        int32_t kind;
    } legs[] = {
        { "field", [&] { return ann.game->GoToWorld(); }, { peers::kFieldFamily, peers::kFdStepEnd }, 1 },
        { "dungeon", [&] { return Voted(ann, watcher) && ann.game->SendExitRequest(0.0f, 0.0f); },
          { peers::kPartyMoveFamily, peers::kPmEnd }, 2 },
        { "field again", [&] { return ann.game->SendDungeonLeave(); }, { peers::kFieldFamily, peers::kFdStepEnd }, 1 },
        { "town", [&] { return ann.game->SendFieldLeave(); }, { peers::kTownFamily, peers::kTnStepEnd }, 0 },
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.where);
        const size_t annMark = ann.game->Mark(), viewerMark = watcher.Mark();
        const int answers = watcher.StepAnswers();
        ASSERT_TRUE(leg.go());
        ASSERT_TRUE(Watch(watcher, [&] {
            return ann.game->Received(leg.end.family, leg.end.code, annMark)
                && watcher.Received(leg.end.family, leg.end.code, viewerMark);
        })) << "the step did not end for the party and the viewer: " << Heard(ann.game->ReceivedCodes(), annMark)
             << " / " << Heard(watcher.ReceivedCodes(), viewerMark) << " / " << StepState();
        EXPECT_EQ(watcher.StepAnswers(), answers + 2) << "ready and arrived";
        bool followed = false;
        int32_t kind = -1;
        ASSERT_TRUE(OnGame([&] {
            const CAreaModeCtrl& m = GetAreaModeCtrl();
            const CViewPlayer* viewer = GetClientManager().ViewerSlot().ViewPlayer();
            kind = m.kind;
            followed = viewer != nullptr && viewer->IsAtLocation(m.kind, m.town, m.field, m.dungeon)
                && viewer->locFloor == static_cast<int16_t>(m.floor);
        }));
        EXPECT_EQ(kind, leg.kind);
        EXPECT_TRUE(followed) << "the viewer did not follow the party";
        EXPECT_EQ(SlotState(), 3);
    }
    EXPECT_EQ(watcher.BadBodies(), 0);

    // Two keep-alives come within 20 s of the game's clock.
    const int keepAlives = watcher.KeepAlives();
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.KeepAlives() >= keepAlives + 2; }));

    // Moved within the town: 471, then the town is described and the viewer enters again.
    ViewerTarget here {};
    ASSERT_TRUE(OnGame([&] {
        const CAreaModeCtrl& m = GetAreaModeCtrl();
        here = ViewerTarget { { m.kind, m.town, m.field, m.dungeon, m.floor, m.room } };
    }));
    const size_t mark = watcher.Mark();
    const size_t described = watcher.Descriptions().size();
    ASSERT_TRUE(PostViewerMove(here));
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.Entries() == 2; })) << "the moved viewer was not let in again";
    EXPECT_TRUE(watcher.Received(peers::kBrowserControlFamily, peers::kBcMove, mark));
    ASSERT_EQ(watcher.Descriptions().size(), described + 1);
    EXPECT_EQ(watcher.Descriptions().back().code, peers::kBeTown);
    EXPECT_EQ(SlotState(), 3);

    // It leaves; the viewer slot keeps the connection.
    const size_t before = watcher.Mark();
    ASSERT_TRUE(link.Send(peers::kBrowserEntryFamily, peers::EncodeBrowserFlag(peers::kBeLeave, 0)));
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.Received(peers::kBrowserEntryFamily, peers::kBeLeft, before); }));
    EXPECT_EQ(SlotState(), 1);
    link.Close();
}

} // namespace
} // namespace operator_e2e

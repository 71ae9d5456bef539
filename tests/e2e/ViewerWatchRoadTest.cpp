// The viewer on the in-process road: a player has joined the demo area; the viewer is admitted, the
// operator's posted return brings it in through the browser entry family's handshake, it stays in
// the game while the party goes to the field (no step waits for it) and hears the keep-alives, the
// operator moves it and it is described again, and it leaves.
#include "FieldRoad.h"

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
    // Frames, the viewer answering, until `done` holds.
    bool Watch(peers::ScriptedWatcher& watcher, const std::function<bool()>& done, int realMs = 60000)
    {
        return Until([&] {
            watcher.Pump(0);
            return done();
        }, realMs);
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
    ASSERT_TRUE(link.Handshake(5000));
    ASSERT_EQ(admission.RequestViewerSlot(5000), peers::kViewerAccepted);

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

    // The party goes to the field without waiting for the viewer in the game.
    ASSERT_TRUE(BringPartyToField({ annKey }));
    ASSERT_TRUE(OnGame([] { ResumePartyAfterStep(); }));
    EXPECT_EQ(SlotState(), 3);

    // Two keep-alives come within 20 s of the game's clock.
    const int keepAlives = watcher.KeepAlives();
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.KeepAlives() >= keepAlives + 2; }));

    // Moved within the field: 471, then the field is described and the viewer enters again.
    ViewerTarget here {};
    ASSERT_TRUE(OnGame([&] {
        const CAreaModeCtrl& m = GetAreaModeCtrl();
        here = ViewerTarget { { m.kind, m.town, m.field, m.dungeon, m.floor, m.room } };
    }));
    const size_t mark = watcher.Mark();
    ASSERT_TRUE(PostViewerMove(here));
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.Entries() == 2; })) << "the moved viewer was not let in again";
    EXPECT_TRUE(watcher.Received(peers::kBrowserControlFamily, peers::kBcMove, mark));
    EXPECT_EQ(watcher.Descriptions().back().code, peers::kBeField);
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

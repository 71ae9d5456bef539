// A pause given up by a leave on the in-process road: a viewer still joining was listed the pausing
// player as paused; the player leaves, and once in the game the viewer hears the pause end (389
// {its key}) that the leave brought, while the player that stays hears the pause end for the party.
// The party's pause lasts while a player stands at the pause code: through the leave of one of two
// pausers, not through a join, whose step end clears every sync code.
#include "FieldRoad.h"

#include "app/GameCalls.h"
#include "client/ScriptedViewer.h"

namespace operator_e2e {
namespace {

class PauseLeaveRoad : public FieldRoad {
protected:
    bool ViewerHeard(int16_t code, uint8_t key) const
    {
        for (const peers::PlayerNotice& n : watcher.PlayerNotices())
            if (n.code == code && n.key == key)
                return true;
        return false;
    }

    // The player's sync code and pause byte, read on the game thread.
    std::pair<int, int> PauseHold(uint16_t clientId)
    {
        std::pair<int, int> hold { -2, -2 };
        OnGame([&] {
            if (const CPlayer* p = GetClientManager().FindActivePlayer(clientId))
                hold = { p->member.syncCode, p->pauseByte };
        });
        return hold;
    }

    peers::ScriptedClient viewerLink;
    peers::ScriptedViewer viewerAdmission { viewerLink };
    peers::ScriptedWatcher watcher { viewerLink };
};

TEST_F(PauseLeaveRoad, AJoiningViewerListedAPauseHearsItEndWhenThePauserLeaves)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    Member& bob = Join("Bob");
    const uint8_t bobKey = static_cast<uint8_t>(bob.game->Join().clientId);
    ASSERT_TRUE(bob.game->SendControl(peers::EncodePause(true, 1)));
    ASSERT_TRUE(Until([&] { return !ann.game->PauseStates().empty(); }));
    ASSERT_EQ(ann.game->PauseStates().back(), 0) << "the pause began";

    // The viewer is returned to the area and described it; the host then lists it the players.
    // The list waits unread on its link, so the viewer stays joining while Bob leaves.
    ASSERT_TRUE(AdmitViewer(viewerLink, viewerAdmission));
    ASSERT_TRUE(PostViewerReturn());
    ASSERT_TRUE(Watch(watcher, [&] { return !watcher.Descriptions().empty(); }));
    ASSERT_TRUE(
        Until([&] { return ViewerState() == std::make_pair(2, static_cast<int>(peers::kBePlayers)); }));

    bob.client.Close();
    // The leave gives up the pause, which ends for the party at the next frame; the leave's
    // announcement (385) waits for the joining viewer.
    ASSERT_TRUE(Until([&] { return ann.game->PauseStates().size() == 2; })) << "Ann heard the pause end";
    EXPECT_EQ(ann.game->PauseStates().back(), 1) << "the pause ended with its only holder";
    ASSERT_EQ(ViewerState().first, 2) << "the viewer was still joining";

    // The viewer reads the list, which shows Bob paused, asks to enter and is let in; then Bob's
    // leave is announced.
    ASSERT_TRUE(Watch(watcher, [&] {
        return watcher.Entries() == 1 && ViewerHeard(peers::kPcCodePauseEnd, bobKey)
            && !ann.game->Leavers().empty();
    })) << "entries "
        << watcher.Entries() << ", notices heard " << watcher.PlayerNotices().size() << ", leavers "
        << ann.game->Leavers().size();
    bool listedPaused = false;
    for (const peers::WatchedPlayer& p : watcher.Players())
        listedPaused = listedPaused || (p.key == bobKey && p.pause == 1);
    EXPECT_TRUE(listedPaused) << "the viewer was told of the pause";
    EXPECT_EQ(watcher.BadBodies(), 0);
    EXPECT_EQ(ann.game->BadBodies(), 0);
    viewerLink.Close();
}

TEST_F(PauseLeaveRoad, ThePauseOutlivesTheLeaveOfOnePauserAndEndsForAllAtAJoin)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    Member& bob = Join("Bob");
    const uint16_t annId = ann.game->Join().clientId;
    ASSERT_TRUE(ann.game->SendControl(peers::EncodePause(true, 6)));
    ASSERT_TRUE(bob.game->SendControl(peers::EncodePause(true, 7)));
    ASSERT_TRUE(Until([&] {
        return PauseHold(bob.game->Join().clientId) == std::make_pair(388, 7) && !ann.game->PauseStates().empty();
    }));
    ASSERT_EQ(ann.game->PauseStates(), std::vector<uint8_t> { 0 }) << "one pause began";

    bob.client.Close();
    ASSERT_TRUE(Until([&] { return !ann.game->Leavers().empty(); })) << "Ann heard Bob go";
    EXPECT_EQ(ann.game->PauseStates(), std::vector<uint8_t> { 0 }) << "Ann still holds the pause";
    EXPECT_EQ(PauseHold(annId), std::make_pair(388, 6));

    // Cid's join ends with every sync code cleared: the pause ends for the whole party, Cid too.
    Member& cid = Join("Cid");
    ASSERT_TRUE(Until([&] { return ann.game->PauseStates().size() == 2 && !cid.game->PauseStates().empty(); }));
    EXPECT_EQ(ann.game->PauseStates(), (std::vector<uint8_t> { 0, 1 }));
    EXPECT_EQ(cid.game->PauseStates(), std::vector<uint8_t> { 1 });
    EXPECT_EQ(PauseHold(annId).first, -1);

    // Ann's own end comes after the party's; every 389 with nobody at the pause code ends it again.
    ASSERT_TRUE(ann.game->SendControl(peers::EncodePause(false)));
    ASSERT_TRUE(Until([&] { return ann.game->PauseStates().size() == 3; }));
    EXPECT_EQ(ann.game->PauseStates(), (std::vector<uint8_t> { 0, 1, 1 }));
}

} // namespace
} // namespace operator_e2e

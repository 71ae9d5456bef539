// Whether the viewer is in the game as the editor asks it: with the family of the party step now
// running, the viewer's slot and play state and its pending request.
#include "messages/HubFixture.h"

namespace {

using ViewerInGameQueryTest = MessageHubFixture;

struct QueryCase {
    const char* name;
    uint8_t slotState; // 0 no viewer
    bool playing;
    int32_t eventRequest;
    int32_t partyFamily; // -1 no step running
    bool inGame;
};

TEST_F(ViewerInGameQueryTest, SlotPlayStateAndTheRunningStep)
{
    const QueryCase cases[] = {
        { "walking, no step, nothing pending", 3, true, 0, -1, false },
        { "walking through a party move", 3, true, 0, MSG_AD_SESSION, true },
        { "joining during a boss step", 2, true, 0, MSG_AD_BOSS, true },
        { "walking, request pending, no step", 3, true, 5, -1, true },
        { "a step of a family that is no party move", 3, true, 0, MSG_AD_CLIENT_PACKET_GAME, false },
        { "not the editor's viewer", 3, false, 5, MSG_AD_SESSION, false },
        { "connected only", 1, true, 5, MSG_AD_SESSION, false },
        { "left the walk", 4, true, 5, MSG_AD_SESSION, false },
        { "no viewer", 0, true, 5, MSG_AD_SESSION, false },
    };
    for (const QueryCase& c : cases) {
        game.hasViewer = false;
        if (c.slotState != 0)
            game.PlaceViewer(9, c.slotState).eventRequestCode = c.eventRequest;
        game.viewerState = c.slotState;
        game.viewerPlaying = c.playing;
        game.partyFamily = c.partyFamily;
        EXPECT_EQ(hub.IsViewerInGame(), c.inGame) << c.name;
    }
}

} // namespace

// The program's lobby client over the game: while it lives, a failed integrity check of the hosted
// area goes through it (it tells the lobby the server name, 0x7873) before the program's own end,
// and the end it found is put back when it goes.
#include <gtest/gtest.h>

#include "game/flow/AreaModeCtrl.h"
#include "net/messages/ProgramHubGame.h"
#include "net/messages/ProgramLobby.h"

namespace {

TEST(ProgramLobbyTest, TheIntegrityFailureEndsThroughTheLobbyClientOnlyWhileItLives)
{
    const std::function<void()> saved = CAreaModeCtrl::integrityFailure;
    int ended = 0;
    CAreaModeCtrl::integrityFailure = [&ended] { ++ended; };
    {
        CProgramHubGame game;
        CProgramLobbyClient client(game);
        ASSERT_TRUE(CAreaModeCtrl::integrityFailure);
        // No lobby link here: nothing can go out, and the end still comes, once.
        CAreaModeCtrl::integrityFailure();
        EXPECT_EQ(ended, 1);
    }
    CAreaModeCtrl::integrityFailure();
    EXPECT_EQ(ended, 2) << "the program's own end is back";
    CAreaModeCtrl::integrityFailure = saved;
}

} // namespace

// Valentine's confirmation in state 5 clears every player's event request, so that nobody confirms
// the state again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/events/DatedEventClasses.h"
#include "game/events/EventGroup.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"

namespace {

// The subclass only makes the protected Step callable from the test.
class OpenValentine : public CValentineEventGrp {
public:
    using CValentineEventGrp::CValentineEventGrp;
    using CValentineEventGrp::Step;
};

class ValentineEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pClientManager = &clients;
        for (uint16_t slot = 0; slot < 3; ++slot) {
            // Slots 0 to 2 get keys 1 to 3, which TearDown removes in turn.
            players.push_back(std::make_unique<CPlayer>(slot, 0, static_cast<uint16_t>(slot + 1), nullptr));
            clients.ActivatePlayer(players.back().get());
            players.back()->eventFamily = 0x7021;
            players.back()->member.eventRequestCode = 495;
        }
    }
    void TearDown() override
    {
        for (uint16_t key = 1; key <= 3; ++key)
            clients.RemovePlayer(key);
        g_pClientManager = nullptr;
    }

    CClientManager clients;
    std::vector<std::unique_ptr<CPlayer>> players;
};

TEST_F(ValentineEventTest, TheConfirmationInStateFiveClearsEveryRequest)
{
    struct Case {
        uint8_t state;
        bool cleared;
    };
    // State 8 is the control: the same confirmation there must leave every request in place.
    for (const Case c : { Case { 5, true }, Case { 8, false } }) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The values are set again on each pass, so the state 8 case cannot start from values the
        // state 5 case already cleared.
        for (auto& p : players) {
            p->eventFamily = 0x7021;
            p->member.eventRequestCode = 495;
        }
        OpenValentine group(0);
        group.state = c.state;
        group.Step(kEventConfirmed);
        for (const auto& p : players) {
            // A cleared player has both the request code and the event family set to -1.
            EXPECT_EQ(p->member.eventRequestCode, c.cleared ? -1 : 495);
            EXPECT_EQ(p->eventFamily, c.cleared ? -1 : 0x7021);
        }
    }
}

} // namespace

// The built program on the headless road with three scripted players in the demo area's first
// field: every player enters the area's objects before its arrival, and a status request about a
// player waits for that player's own answer.
#include "HostedRoadFixture.h"

#include <algorithm>

namespace hosted_road {
namespace {

using peers::ScriptedGamePlayer;

constexpr uint32_t kPlayerKinds = 7;

class EntryRoad : public HostedRoad {
protected:
    static std::string Heard(const ScriptedGamePlayer& game)
    {
        std::string s;
        for (const auto& c : game.ReceivedCodes())
            s += std::to_string(c.family) + "/" + std::to_string(c.code) + " ";
        return s + " entries " + std::to_string(game.EntriesDone());
    }
};

TEST_F(EntryRoad, PlayersEnterTheFieldsObjectsAndAskForEachOthersStatus)
{
    StartRegistered();
    RoadMember& ann = JoinMember("Ann");
    RoadMember& bob = JoinMember("Bob");
    JoinMember("Cid");
    // Bob leaves the host's request for his status unanswered until the test lets him.
    bob.game.answerInfoRequests = false;
    ASSERT_TRUE(PartyInFirstField()) << Out() << Heard(ann.game);

    // Each member fetched every object the host counted before it reported its arrival.
    for (auto& m : party) {
        EXPECT_EQ(m->game.EntriesDone(), 1);
        EXPECT_EQ(m->game.EntryObjects().size(), m->game.LastEntryCounts().objects);
        EXPECT_EQ(m->game.BadBodies(), 0);
    }
    EXPECT_GT(ann.game.LastEntryCounts().objects, 0);
    // The field's enemy types were prepared with the area, before the players fetched its objects.
    EXPECT_FALSE(ann.game.LastEntryCounts().enemyTypes.empty());
    EXPECT_EQ(ann.game.LastEntryCounts(), bob.game.LastEntryCounts());

    // Ann asks for Bob's status while the host waits for Bob's own answer: it comes only after it.
    const uint8_t bobKey = bob.game.Join().clientId;
    ASSERT_TRUE(EveryMember([&](RoadMember& m) { return &m != &bob || m.game.OwnStatusRequests() > 0; }));
    auto aboutBob = [&] {
        const auto& statuses = ann.game.Statuses();
        return std::count_if(statuses.begin(), statuses.end(), [&](const auto& s) { return s.first.id == bobKey; });
    };
    const auto before = aboutBob();
    ASSERT_TRUE(ann.game.SendInfo(peers::EncodeUnitRequest(peers::kInfoCodeStatusRequest, { bobKey, kPlayerKinds })));
    // Her echo, sent after the request, is answered once the host has taken the request.
    const size_t mark = ann.game.Mark();
    ASSERT_TRUE(ann.client.Send(peers::kEcho, {}));
    ASSERT_TRUE(PumpAll([&] {
        const auto& codes = ann.game.ReceivedCodes();
        return std::any_of(codes.begin() + static_cast<std::ptrdiff_t>(mark), codes.end(),
            [](const peers::ReceivedCode& c) { return c.family == peers::kEchoAnswer; });
    })) << Out();
    EXPECT_EQ(aboutBob(), before);
    ASSERT_TRUE(bob.game.AnswerOwnStatus());
    EXPECT_TRUE(PumpAll([&] { return aboutBob() > before; })) << Out();

    for (auto& m : party)
        EXPECT_EQ(m->game.BadBodies(), 0);
}

} // namespace
} // namespace hosted_road

// Portals, the fountain, the chaos gate and food: what they ask of the game and how they draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/objects/PlacedFood.h"
#include "game/objects/PlacedGate.h"
#include "game/objects/PlacedMarker.h"
#include "game/objects/PlacedPortal.h"

namespace {

using objects_test::MakeObject;
using objects_test::ObjectGame;
using objects_test::ObjectRecord;

// This is an unchecked downcast; every caller passes an object made from ObjectRecord(15).
CPlacedPortal* AsPortal(const std::unique_ptr<CPlacedObject>& o)
{
    return static_cast<CPlacedPortal*>(o.get());
}

// Each case sets the player's liveness and distance, the game's hold, and whether the portal is
// distant, then checks whether the first update opens it.
TEST(PlacedPortal, OpensOnlyForALivePlayerWithin3000)
{
    struct Case {
        const char* name;
        bool live;
        float distance;
        bool hold;
        bool distant;
        bool opens;
    };
    const Case cases[] = {
        { "at 3000", true, 3000.0f, false, false, true },
        { "truncated to 3000", true, 3000.9f, false, false, true },
        { "at 3001", true, 3001.0f, false, false, false },
        { "not live", false, 100.0f, false, false, false },
        { "held", true, 100.0f, true, false, false },
        { "distant", true, 100.0f, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectGame game;
        game.playerLive = c.live;
        game.playerDistance = c.distance;
        game.portalHold = c.hold;
        auto portal = MakeObject(ObjectRecord(15));
        portal->SetDistant(c.distant);
        // A new portal starts withdrawn but still listed in the area; opening is expected to
        // remove that entry.
        EXPECT_TRUE(portal->IsRetired());
        EXPECT_TRUE(portal->HasAreaEntry());
        // Update returns false here whether or not the portal opens.
        EXPECT_FALSE(portal->Update());
        EXPECT_EQ(portal->State(), c.opens ? 1 : 0);
        EXPECT_EQ(game.openPortals, c.opens ? 1 : 0);
        EXPECT_EQ(portal->HasAreaEntry(), !c.opens);
    }
}

TEST(PlacedPortal, ReleasesThroughTheOpenRecordAndShowsItsEnemies)
{
    struct Case {
        int32_t choices;
        uint32_t groupFlags;
        uint8_t mode;
        std::vector<std::string> calls;
    };
    // Choices are released only when some were given and group flag bit 0 is clear; otherwise the
    // record's items are released. Mode 6 skips the clear of each item.
    const Case cases[] = {
        { 2, 0, 2, { "begin 9", "release choices", "end", "clear 41", "clear 42" } },
        { 2, 1, 2, { "begin 9", "release record", "end", "clear 41", "clear 42" } },
        { 0, 0, 2, { "begin 9", "release record", "end", "clear 41", "clear 42" } },
        { 0, 0, 6, { "begin 9", "release record", "end" } },
    };
    for (const Case& c : cases) {
        ObjectGame game;
        game.playerDistance = 10.0f;
        game.eventGroupFlags = c.groupFlags;
        game.recordMode = c.mode;
        game.recordItems = { { 1, 41, 41 }, { 1, 42, 42 } };
        auto portal = MakeObject(ObjectRecord(15));
        portal->idByte = 9;
        const uint8_t choices[6] = { 5, 6, 7, 8, 9, 10 };
        // Six choice bytes are passed, but the expected count is 4.
        AsPortal(portal)->SetEnemyChoices(choices, c.choices == 0 ? 0 : 6);
        EXPECT_EQ(AsPortal(portal)->ChoiceCount(), c.choices == 0 ? 0 : 4);
        portal->Update();
        EXPECT_EQ(game.calls, c.calls);
        // In every case both record items are expected in the released list, whichever path
        // released them.
        EXPECT_EQ(AsPortal(portal)->Released().size(), 2u);
        EXPECT_EQ(AsPortal(portal)->ReleaseMode(), c.mode);
    }
}

TEST(PlacedPortal, OpeningTimelineEndsWithTheClearCount)
{
    ObjectGame game;
    game.playerDistance = 10.0f;
    game.recordItems = { { 1, 41, 41 } };
    game.party.kind = 2;
    auto portal = MakeObject(ObjectRecord(15, 2));
    int32_t answered = -1;
    // The loop stops at the first update that returns true, capped at 130, so a portal that never
    // answers leaves answered at -1.
    for (int32_t u = 1; u <= 130 && answered < 0; ++u) {
        if (portal->Update()) {
            answered = u;
        }
        if (u == 32) {
            EXPECT_EQ(portal->State(), 1);
        }
        if (u == 33) {
            EXPECT_EQ(portal->State(), 2);
            EXPECT_NE(portal->flags & CActor::kFlagPortalOpen, 0u);
            EXPECT_EQ(game.openPortals, 1);
        }
        if (u == 55) {
            EXPECT_EQ(portal->State(), 3);
            EXPECT_EQ(game.openPortals, 0);
            EXPECT_EQ(game.calls.back(), "set 41");
        }
    }
    // With party kind 2, the clear is counted under index 2 along with the portal count under
    // index 0, and one broadcast is sent.
    EXPECT_EQ(answered, 122);
    EXPECT_EQ(game.counters[0], 1);
    EXPECT_EQ(game.counters[2], 1);
    EXPECT_EQ(game.broadcasts, (std::vector<std::pair<int32_t, int32_t>> { { 0x7023, 517 } }));
}

TEST(PlacedPortal, CountsTheClearOnlyAsTheLastPlacedObject)
{
    struct Case {
        const char* name;
        int32_t source;
        int32_t placed;
        int32_t partyKind;
        int32_t portals, fields, dungeons;
        bool broadcast;
    };
    // A source of 0 counts nothing. With another placed object left, only the portal count rises.
    // The last one also bumps the counter for its party kind (1 field, 2 dungeon, 0 neither) and
    // broadcasts.
    const Case cases[] = {
        { "placed spawn", 0, 1, 2, 0, 0, 0, false },
        { "others remain", 2, 2, 2, 1, 0, 0, false },
        { "last in a field", 2, 1, 1, 1, 1, 0, true },
        { "last in a dungeon", 1, 1, 2, 1, 0, 1, true },
        { "last in a town", 3, 1, 0, 1, 0, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectGame game;
        game.playerDistance = 10.0f;
        game.placedObjects = c.placed;
        game.party.kind = c.partyKind;
        auto portal = MakeObject(ObjectRecord(15, c.source));
        bool done = false;
        // The opening timeline answers at update 122, so 200 updates leave room for it to finish.
        for (int u = 0; u < 200 && !done; ++u) {
            done = portal->Update();
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(game.counters[0], c.portals);
        EXPECT_EQ(game.counters[1], c.fields);
        EXPECT_EQ(game.counters[2], c.dungeons);
        EXPECT_EQ(game.broadcasts.size(), c.broadcast ? 1u : 0u);
    }
}

TEST(PlacedFountain, FourUsesBringItToRestAndItNeverDeletesItself)
{
    ObjectGame game;
    // The area store is emptied and reset before the controller is built, so the controller sees
    // only this fountain.
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    CAreaCtrl ctrl;
    auto fountain = MakeObject(ObjectRecord(20));
    // Making the fountain registers it with the area controller; destroying it clears that pointer
    // again.
    EXPECT_EQ(ctrl.fountainActor, fountain.get());
    EXPECT_FALSE(fountain->IsRetired());
    fountain->referenceBearing = 1.0f;
    // The state in which each use arrives: 0, 3, 5 and 7 move on, others ignore it.
    std::vector<int32_t> usedIn;
    // The 2000-update cap turns a fountain that never rests into a failure instead of a hang.
    for (int32_t u = 0; u < 2000 && fountain->State() != CPlacedMarker::kFountainRestState; ++u) {
        const int32_t s = fountain->State();
        if (s == 0 || s == 3 || s == 5 || s == 7) {
            usedIn.push_back(s);
            fountain->DeliverEvent(11);
        }
        EXPECT_FALSE(fountain->Update());
        // While it sits in state 2, the fountain is expected to show motion (1, 10).
        if (s == 2) {
            EXPECT_EQ(fountain->motion[0], 1);
            EXPECT_EQ(fountain->motion[1], 10);
        }
    }
    EXPECT_EQ(usedIn, (std::vector<int32_t> { 0, 3, 5, 7 }));
    EXPECT_EQ(fountain->State(), 9);
    // Once in rest state 9, a hundred further updates leave it there and still return false.
    for (int u = 0; u < 100; ++u) {
        EXPECT_FALSE(fountain->Update());
    }
    EXPECT_EQ(fountain->State(), 9);
    fountain.reset();
    EXPECT_EQ(ctrl.fountainActor, nullptr);
}

TEST(PlacedFountain, UsesInOtherStatesAreIgnored)
{
    ObjectGame game;
    auto fountain = MakeObject(ObjectRecord(20));
    // A use in state 0 takes it to state 1; a second use in state 1 changes nothing.
    fountain->DeliverEvent(11);
    fountain->Update();
    ASSERT_EQ(fountain->State(), 1);
    fountain->DeliverEvent(11);
    fountain->Update();
    EXPECT_EQ(fountain->State(), 1);
}

TEST(PlacedGate, EventsAndRequestsMoveItsState)
{
    ObjectGame game;
    auto object = MakeObject(ObjectRecord(16));
    auto* gate = static_cast<CPlacedGate*>(object.get());
    EXPECT_EQ(game.currentGate, gate);
    struct Step {
        char action; // u use, r reset, q request, . update
        int32_t gateState;
    };
    // Trace: a use moves the gate from 0 to 1 at once and the next update makes it 2. A request
    // waits for the next update, which gives 3 and then 4. Another use drops it back to 3. Reset
    // (event 0) gives 5 and then 6. A request from 6 returns it to 0.
    const Step steps[] = { { '.', 0 }, { 'u', 1 }, { '.', 2 }, { '.', 2 }, { 'q', 2 }, { '.', 3 }, { '.', 4 },
        { '.', 4 }, { 'u', 3 }, { '.', 4 }, { 'r', 5 }, { '.', 6 }, { '.', 6 }, { 'q', 6 }, { '.', 0 } };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.action == 'u') {
            gate->DeliverEvent(11);
        } else if (s.action == 'r') {
            gate->DeliverEvent(0);
        } else if (s.action == 'q') {
            gate->SetRequest();
        } else {
            EXPECT_FALSE(gate->Update());
        }
        EXPECT_EQ(gate->GateState(), s.gateState);
    }
    // The request is consumed by the update that acted on it.
    EXPECT_FALSE(gate->Request());
    object.reset();
    EXPECT_EQ(game.currentGate, nullptr);
}

TEST(PlacedGate, TakesTheGateRowWhateverItsRecordSays)
{
    ObjectGame game;
    PlacedObjectRequest request;
    ActorSpawnRecord record = ObjectRecord(3);
    request.record = &record;
    std::unique_ptr<CActor> gate(CreatePlacedGate(request));
    ASSERT_NE(gate, nullptr);
    // Built from a type-3 record, the gate still uses the type row of kind 16.
    EXPECT_EQ(gate->TypeRecord(), GetObjectTypeRecord(16));
    // Deleting another gate leaves the current one alone.
    CActor* current = game.currentGate;
    {
        std::unique_ptr<CActor> other(CreatePlacedGate(request));
        // The current gate is restored after the second gate is made, so the block's end checks
        // that deleting a non-current gate leaves the pointer alone.
        game.currentGate = current;
    }
    EXPECT_EQ(game.currentGate, current);
}

// How many twister draws the call made, found by stepping a generator seeded the same way.
int32_t CountDraws(uint32_t seed, const std::function<void()>& call)
{
    SeedMtRandom(seed);
    call();
    const uint32_t next = MtRandom();
    CMtGenerator reference;
    reference.Seed(seed);
    // The index of the first reference output equal to the global's next draw is the number of
    // draws the call consumed. For example, after three draws, the global's next value is the
    // reference's fourth output, at n = 3. Nothing matching within 64 gives -1.
    for (int32_t n = 0; n < 64; ++n) {
        if (reference.Next() == next) {
            return n;
        }
    }
    return -1;
}

TEST(PlacedFood, DrawsFollowTheNearestPlayer)
{
    ObjectGame game;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        // Far: a pulse draw and the tilt's two draws, every time nothing runs yet.
        auto far = MakeObject(ObjectRecord(22));
        // A far food uses three draws on every update and keeps its tilt running.
        EXPECT_EQ(CountDraws(seed, [&] { far->Update(); }), 3);
        EXPECT_TRUE(static_cast<CPlacedFood*>(far.get())->TiltRunning());
        EXPECT_TRUE(static_cast<CPlacedFood*>(far.get())->Far());

        // Near: one pulse draw (a second when it is 0), one tilt draw (two more when it is 0).
        auto near = MakeObject(ObjectRecord(23));
        // Its reference distance is set to 999 for the near case.
        near->referenceDistance = 999.0f;
        CMtGenerator reference;
        reference.Seed(seed);
        const uint32_t d = reference.Next() & 3;
        if (d == 0) {
            reference.Next();
        }
        const uint32_t t = reference.Next() & 3;
        // Example: d = 1 and t = 0 give 2 + 0 + 2 = 4 draws; d = 0 and t = 2 give 3.
        const int32_t want = 2 + (d == 0 ? 1 : 0) + (t == 0 ? 2 : 0);
        EXPECT_EQ(CountDraws(seed, [&] { near->Update(); }), want);

        // A distant food draws nothing.
        auto distant = MakeObject(ObjectRecord(24));
        distant->SetDistant(true);
        // A distant food's update returns false and takes no draw.
        EXPECT_EQ(CountDraws(seed, [&] { EXPECT_FALSE(distant->Update()); }), 0);
    }
}

TEST(PlacedSymbol, SparklesDrawThreeTimesWhileTaken)
{
    ObjectGame game;
    struct Step {
        int32_t draws17, draws18;
    };
    auto symbol = MakeObject(ObjectRecord(17));
    auto object = MakeObject(ObjectRecord(18));
    // Waiting: the symbol draws nothing, the symbol object (counter held at 0) sparkles every update.
    EXPECT_EQ(CountDraws(3, [&] { symbol->Update(); }), 0);
    EXPECT_EQ(CountDraws(3, [&] { object->Update(); }), 3);
    symbol->DeliverEvent(11);
    object->DeliverEvent(11);
    // Taken: the symbol sparkles in each update of state 1, the object on even counters only.
    const Step steps[] = { { 3, 3 }, { 3, 0 }, { 3, 3 }, { 0, 0 } };
    for (const Step& s : steps) {
        EXPECT_EQ(CountDraws(3, [&] { symbol->Update(); }), s.draws17);
        EXPECT_EQ(CountDraws(3, [&] { object->Update(); }), s.draws18);
    }
    EXPECT_EQ(symbol->State(), 2);
    // A distant symbol does nothing at all.
    object->SetDistant(true);
    // Once distant, the symbol object takes no draw even though it still holds its taken state.
    EXPECT_EQ(CountDraws(3, [&] { object->Update(); }), 0);
}

TEST(PlacedFood, EatenFoodSquashesAndGoes)
{
    ObjectGame game;
    auto food = MakeObject(ObjectRecord(30));
    // A type-30 food reports food index 8.
    EXPECT_EQ(static_cast<CPlacedFood*>(food.get())->FoodIndex(), 8);
    food->DeliverEvent(11);
    int32_t answered = -1;
    for (int32_t u = 1; u <= 40 && answered < 0; ++u) {
        if (food->Update()) {
            answered = u;
        }
        // While squashing in state 2, both the pulse and the tilt are stopped and the height scale
        // stays in [0.5, 0.7).
        if (food->State() == 2 && food->Counter() > 0) {
            EXPECT_FALSE(static_cast<CPlacedFood*>(food.get())->PulseRunning());
            EXPECT_FALSE(static_cast<CPlacedFood*>(food.get())->TiltRunning());
            EXPECT_GE(food->heightScale, 0.5f);
            EXPECT_LT(food->heightScale, 0.7f);
        }
    }
    // The eaten food answers true at update 26, which ends the loop.
    EXPECT_EQ(answered, 26);
}

} // namespace

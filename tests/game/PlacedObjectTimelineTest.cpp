// Per-kind timelines of the placed objects: events delivered before given updates, and the update in
// which each object withdraws, answers true, shows a display motion or reaches a state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ObjectsFixture.h"
#include "app/Random.h"
#include "game/objects/PlacedChest.h"
#include "game/objects/PlacedIdol.h"
#include "game/objects/PlacedSymbol.h"
#include "platform/CRand.h"

namespace {

using objects_test::MakeObject;
using objects_test::ObjectGame;
using objects_test::ObjectRecord;

// What to look for in one update (numbered from 1).
struct Expect {
    // kWithdraws and kAnswersTrue name the first update at which IsRetired or Update is true, with
    // 0 meaning already retired at construction and -1 meaning never. kMotion and kState check the
    // values after the given update. kNeverTrue ignores the update number.
    enum What { kWithdraws, kAnswersTrue, kMotion, kState, kNeverTrue };
    What what;
    int32_t update;
    int32_t a = 0, b = 0;
};

struct Timeline {
    const char* name;
    ActorSpawnRecord record;
    std::map<int32_t, uint16_t> events; // update number -> event kind delivered before it
    int32_t updates;
    std::vector<Expect> expects;
    // When set, it runs on the fresh game and object before the first update.
    std::function<void(ObjectGame&, CPlacedObject&)> setup = nullptr;
};

// Index 0 holds the object as constructed, and index u holds it after update u.
struct Trace {
    std::vector<bool> retired, answered;
    std::vector<int32_t> state, motionA, motionB;
};

Trace RunTimeline(CPlacedObject& object, const Timeline& t)
{
    Trace trace;
    trace.retired.push_back(object.IsRetired());
    // Index 0 gets a false entry so that answered lines up with update numbers just like the other
    // lists.
    trace.answered.push_back(false);
    trace.state.push_back(object.State());
    trace.motionA.push_back(object.motion[0]);
    trace.motionB.push_back(object.motion[1]);
    for (int32_t u = 1; u <= t.updates; ++u) {
        auto e = t.events.find(u);
        // An event listed under update u is delivered just before that update runs.
        if (e != t.events.end()) {
            object.DeliverEvent(e->second);
        }
        trace.answered.push_back(object.Update());
        trace.retired.push_back(object.IsRetired());
        trace.state.push_back(object.State());
        trace.motionA.push_back(object.motion[0]);
        trace.motionB.push_back(object.motion[1]);
    }
    return trace;
}

int32_t FirstTrue(const std::vector<bool>& v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The record is taken by value, so the change applies only to the returned copy.
ActorSpawnRecord With(ActorSpawnRecord r, const std::function<void(ActorSpawnRecord&)>& change)
{
    change(r);
    return r;
}

std::vector<Timeline> Timelines()
{
    using E = Expect;
    // The update counts are sized to cover each object's last expected update. For example, the
    // pooled chest runs 910 updates because it is expected to time out at 901, withdraw at 902 and
    // answer at 905.
    return {
        { "chest opened", ObjectRecord(0), { { 5, 11 } }, 20,
            { { E::kWithdraws, 5 }, { E::kAnswersTrue, 12 }, { E::kMotion, 9, 2, 3 } } },
        { "trap chest opened", With(ObjectRecord(1), [](auto& r) { r.extra[1] = 0; }), { { 2, 11 } }, 20,
            { { E::kWithdraws, 2 }, { E::kAnswersTrue, 9 } } },
        { "placed chest never times out", ObjectRecord(0, 0), {}, 1000,
            { { E::kNeverTrue, 0 }, { E::kState, 1000, 0 } } },
        { "pooled chest times out", ObjectRecord(0, 2), {}, 910,
            { { E::kState, 900, 0 }, { E::kState, 901, 1 }, { E::kWithdraws, 902 }, { E::kMotion, 902, 2, 3 },
                { E::kAnswersTrue, 905 } } },
        { "pooled chest held", ObjectRecord(1, 1), {}, 1000, { { E::kNeverTrue, 0 } },
            [](ObjectGame& g, CPlacedObject&) { g.chestHold = true; } },
        { "box opened", ObjectRecord(2), { { 3, 11 } }, 10,
            { { E::kWithdraws, 3 }, { E::kMotion, 3, 2, 1 }, { E::kState, 4, 2 }, { E::kAnswersTrue, 5 } } },
        { "trap barrel opened", With(ObjectRecord(5), [](auto& r) { r.extra[1] = 1; }), { { 1, 11 } }, 10,
            { { E::kWithdraws, 1 }, { E::kAnswersTrue, 3 } } },
        { "crystal", ObjectRecord(6), { { 4, 11 } }, 60,
            { { E::kWithdraws, 4 }, { E::kState, 32, 2 }, { E::kMotion, 33, 2, 3 },
                { E::kAnswersTrue, 36 } } },
        { "crystal ignores a disarm", ObjectRecord(6), { { 4, 12 } }, 60,
            { { E::kNeverTrue, 0 }, { E::kWithdraws, -1 } } },
        { "idol taken", ObjectRecord(40), { { 2, 11 } }, 200,
            { { E::kState, 2, 1 }, { E::kWithdraws, 3 }, { E::kNeverTrue, 0 } } },
        { "symbol taken", ObjectRecord(17), { { 2, 11 } }, 10,
            { { E::kWithdraws, 2 }, { E::kState, 4, 2 }, { E::kNeverTrue, 0 } } },
        { "symbol object taken", ObjectRecord(18), { { 2, 11 } }, 40,
            { { E::kWithdraws, 2 }, { E::kState, 31, 1 }, { E::kState, 32, 2 }, { E::kNeverTrue, 0 } } },
        { "warning stands", ObjectRecord(19), { { 2, 11 } }, 10,
            { { E::kWithdraws, 0 }, { E::kNeverTrue, 0 } } },
        { "food eaten", ObjectRecord(22), { { 2, 11 } }, 40,
            { { E::kState, 2, 1 }, { E::kWithdraws, 3 }, { E::kState, 23, 2 }, { E::kMotion, 24, 2, 3 },
                { E::kAnswersTrue, 27 } } },
    };
}

TEST(PlacedObjectTimelines, EachKindRunsItsFrames)
{
    for (const Timeline& t : Timelines()) {
        SCOPED_TRACE(t.name);
        ObjectGame game;
        auto object = MakeObject(t.record);
        ASSERT_NE(object, nullptr);
        if (t.setup) {
            t.setup(game, *object);
        }
        const Trace trace = RunTimeline(*object, t);
        for (const Expect& e : t.expects) {
            SCOPED_TRACE(e.update);
            switch (e.what) {
            // A crystal given a disarm expects -1 here, meaning it never withdraws.
            case Expect::kWithdraws:
                EXPECT_EQ(FirstTrue(trace.retired), e.update);
                break;
            case Expect::kAnswersTrue:
                EXPECT_EQ(FirstTrue(trace.answered), e.update);
                break;
            case Expect::kNeverTrue:
                EXPECT_EQ(FirstTrue(trace.answered), -1);
                break;
            case Expect::kMotion:
                EXPECT_EQ(trace.motionA[static_cast<size_t>(e.update)], e.a);
                EXPECT_EQ(trace.motionB[static_cast<size_t>(e.update)], e.b);
                // Motion pairs are compared as a*100+b, so (2, 3) becomes 203. The check holds
                // only if the pair changes at exactly this update.
                EXPECT_NE(trace.motionA[static_cast<size_t>(e.update) - 1] * 100
                        + trace.motionB[static_cast<size_t>(e.update) - 1],
                    e.a * 100 + e.b);
                break;
            case Expect::kState:
                EXPECT_EQ(trace.state[static_cast<size_t>(e.update)], e.a);
                break;
            }
        }
    }
}

TEST(PlacedChest, OpeningMarksTheSpawnUsedOnlyWhenItHeldContent)
{
    ObjectGame game;
    // Types 2 and 7-14 are empty two times in three, by the shared generator's draw; try seeds until
    // both outcomes were seen.
    int32_t seenEmpty = 0, seenFull = 0;
    for (unsigned seed = 1; seed < 40; ++seed) {
        // The generator is seeded, drawn from once to predict the outcome, and then reseeded so
        // the box's construction sees the same draw.
        plat::srand(seed);
        const bool drawnEmpty = plat::rand() % 3 != 0;
        plat::srand(seed);
        auto box = MakeObject(ObjectRecord(9));
        const bool empty = static_cast<CPlacedChest*>(box.get())->Content() == -1;
        EXPECT_EQ(empty, drawnEmpty) << "seed " << seed;
        // A full box stores content 1003 in the record; an empty one stores -1.
        EXPECT_EQ(box->spawn.extra[0], empty ? -1 : 1003);
        game.clearedSpawns.clear();
        box->DeliverEvent(11);
        box->Update();
        // Opening marks the spawn used only when the box held content.
        EXPECT_EQ(game.clearedSpawns.size(), empty ? 0u : 1u);
        (empty ? seenEmpty : seenFull)++;
    }
    // With two outcomes in three empty, the 39 seeds are expected to give more empty boxes than
    // full ones.
    EXPECT_GT(seenEmpty, seenFull);
    EXPECT_GT(seenFull, 0);
}

TEST(PlacedChest, ContentAndTrapKindFollowTheType)
{
    ObjectGame game;
    // A trap chest with an unset trap kind draws it from the spawn generator: 2 -> 1, 3 -> 2, else 0.
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SeedMtRandom(seed);
        CMtGenerator reference;
        reference.Seed(seed);
        const uint32_t d = reference.Next() & 3;
        auto chest = MakeObject(ObjectRecord(1));
        const auto* c = static_cast<CPlacedChest*>(chest.get());
        // For example, a draw whose low two bits are 3 gives trap kind 2 with effect 162, and bits
        // 0 or 1 give kind 0 with effect 1.
        const int32_t want = d == 2 ? 1 : d == 3 ? 2 : 0;
        EXPECT_EQ(c->TrapKind(), want);
        EXPECT_EQ(c->TrapEffect(), want == 0 ? 1 : want == 1 ? 156 : 162);
    }
    // A plain chest with a negative trap kind rolls class 0 unless the shared generator's draw & 7
    // is 0; either class occurs among a few seeds, and the drawn content is what the clients' state
    // block (the record copy) carries.
    std::set<int32_t> classes;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        game.rolls.clear();
        plat::srand(seed);
        // The low three bits of the first shared draw decide the class: nonzero gives class 0 and
        // content 1000, zero gives class 1 and content 1001.
        const int first = plat::rand() & 7;
        plat::srand(seed);
        auto chest = MakeObject(ObjectRecord(0));
        // Building the chest must roll exactly once.
        ASSERT_EQ(game.rolls.size(), 1u);
        EXPECT_EQ(game.rolls[0], std::make_pair(55, first != 0 ? 0 : 1)) << "seed " << seed;
        EXPECT_EQ(static_cast<CPlacedChest*>(chest.get())->Content(), first != 0 ? 1000 : 1001);
        EXPECT_EQ(chest->spawn.extra[0], static_cast<CPlacedChest*>(chest.get())->Content());
        classes.insert(game.rolls[0].second);
    }
    // Both classes must occur among the seeds, so each branch is exercised.
    EXPECT_EQ(classes.size(), 2u);
    // The crystal keeps its record's content and rolls nothing.
    game.rolls.clear();
    auto crystal = MakeObject(ObjectRecord(6));
    EXPECT_TRUE(game.rolls.empty());
    EXPECT_EQ(static_cast<CPlacedChest*>(crystal.get())->Content(), 55);
}

TEST(PlacedChest, TrapChestOpenedSpringsItsTrapOnce)
{
    ObjectGame game;
    for (int32_t kind : { 0, 1, 2 }) {
        game.traps.clear();
        auto chest = MakeObject(With(ObjectRecord(1), [&](auto& r) { r.extra[1] = kind; }));
        // The opener is passed with the event so the trap has someone to act on.
        CPlacedChest opener(ObjectRecord(0));
        chest->DeliverEvent(11, &opener);
        for (int i = 0; i < 8; ++i) {
            chest->Update();
        }
        const char* want[] = { "damage 1 100 to player", "status 156", "status 162" };
        // Eight updates after opening, each trap kind has fired exactly once.
        ASSERT_EQ(game.traps.size(), 1u);
        EXPECT_EQ(game.traps[0], want[kind]);
    }
}

TEST(PlacedChest, DisarmedTrapChestIsReplacedInTheSameFrame)
{
    ObjectGame game;
    auto chest = MakeObject(With(ObjectRecord(1), [](auto& r) {
        r.extra[1] = 1;
        r.extra[2] = 777;
    }));
    chest->position[0] = 1500.0f;
    chest->DeliverEvent(12);
    // A disarm with event 12 retires the chest and answers true in the same update, with motion
    // left at 0.
    EXPECT_TRUE(chest->Update());
    EXPECT_TRUE(chest->IsRetired());
    EXPECT_EQ(chest->motion[0], 0);
    ASSERT_EQ(game.spawnedObjects.size(), 1u);
    const ActorSpawnRecord& r = game.spawnedObjects[0];
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.extra[1], 3);
    // The replacement moves the trap chest's extra[2] value into extra[0], sets extra[2] to -1 and
    // extra[1] to 3, and keeps the position.
    EXPECT_EQ(r.extra[0], 777);
    EXPECT_EQ(r.extra[2], -1);
    EXPECT_EQ(r.position[0], 1500.0f);
    ASSERT_EQ(game.made.size(), 1u);
    EXPECT_EQ(game.made[0]->displayValues[0], 1.0f);
    EXPECT_EQ(game.made[0]->displayValues[1], 1.0f);
    // The replacement is announced by the same reference the spawned-actor list uses: kind, type, id byte.
    ASSERT_EQ(game.objectStates.size(), 1u);
    EXPECT_EQ(game.objectStates[0].kind, game.made[0]->spawn.kind);
    EXPECT_EQ(game.objectStates[0].id, 0);
    EXPECT_EQ(game.objectStates[0].actorId, game.made[0]->idByte);
    EXPECT_TRUE(game.traps.empty());

    // A trapped box becomes a box and a trapped barrel a barrel.
    for (auto [trap, plain] : { std::pair { 3, 2 }, std::pair { 5, 4 } }) {
        auto box = MakeObject(ObjectRecord(trap));
        box->DeliverEvent(12);
        EXPECT_TRUE(box->Update());
        EXPECT_EQ(game.spawnedObjects.back().type, plain);
        EXPECT_EQ(game.spawnedObjects.back().extra[1], 3);
    }
    // A plain chest ignores a disarm.
    auto plainChest = MakeObject(ObjectRecord(0));
    plainChest->DeliverEvent(12);
    EXPECT_FALSE(plainChest->Update());
    EXPECT_FALSE(plainChest->IsRetired());
}

TEST(PlacedChest, DistantPooledObjectsOfAFieldAreDeletedAtOnce)
{
    struct Case {
        int16_t areaKind;
        int32_t source;
        bool deleted;
    };
    ObjectGame game;
    // In area kind 1, sources 1 and 3 delete a distant object at its first update, while sources 0
    // and -1 do not. Area kind 2 does not delete it even for source 2.
    for (const Case c : { Case { 1, 1, true }, Case { 1, 3, true }, Case { 1, 0, false },
             Case { 1, -1, false }, Case { 2, 2, false } }) {
        // The trace key is areaKind*10+source: 13 means area 1 with source 3, and 9 means area 1
        // with source -1.
        SCOPED_TRACE(c.areaKind * 10 + c.source);
        auto chest = MakeObject(ObjectRecord(0, c.source, c.areaKind));
        chest->SetDistant(true);
        chest->DeliverEvent(11);
        EXPECT_EQ(chest->Update(), c.deleted);
        // A distant object takes no event.
        EXPECT_FALSE(chest->IsRetired());
    }
}

TEST(PlacedIdol, FromAUsedRecordItStaysWithdrawnAndHidden)
{
    ObjectGame game;
    // extra[1] set to 0 makes the idol start withdrawn, hidden and in state 2, and uses are
    // ignored.
    auto idol = MakeObject(With(ObjectRecord(38), [](auto& r) { r.extra[1] = 0; }));
    auto* i = static_cast<CPlacedIdol*>(idol.get());
    EXPECT_TRUE(idol->IsRetired());
    EXPECT_FALSE(i->Shown());
    EXPECT_EQ(idol->State(), 2);
    idol->DeliverEvent(11);
    for (int u = 0; u < 5; ++u) {
        EXPECT_FALSE(idol->Update());
    }
    EXPECT_EQ(idol->State(), 2);
    // No spawn is marked used, since the use was ignored.
    EXPECT_TRUE(game.clearedSpawns.empty());
}

TEST(PlacedIdol, TakenItMarksItsSpawnAndWaitsForTheRelease)
{
    ObjectGame game;
    auto idol = MakeObject(ObjectRecord(41));
    auto* i = static_cast<CPlacedIdol*>(idol.get());
    EXPECT_TRUE(i->Shown());
    EXPECT_EQ(i->Element(), 3);
    idol->DeliverEvent(11);
    idol->Update();
    // The idol withdraws only after the second update following the use, and its spawn is then
    // marked used with extra[1] cleared.
    idol->Update();
    EXPECT_TRUE(idol->IsRetired());
    EXPECT_EQ(game.clearedSpawns.size(), 1u);
    EXPECT_EQ(idol->spawn.extra[1], 0);
    EXPECT_FALSE(idol->HasAreaEntry());
    for (int u = 0; u < 99; ++u) {
        idol->Update();
    }
    EXPECT_FALSE(i->Shown());
    EXPECT_EQ(idol->State(), 1);
    // The idol waits in state 1 until the release is set; the next update then moves it to state
    // 2.
    i->SetRelease();
    idol->Update();
    EXPECT_EQ(idol->State(), 2);
}

TEST(PlacedSymbol, EffectTableHoldsTheCommonEffectThreeTimes)
{
    int32_t common = 0;
    // Effect 296 appears three times in the table.
    for (int32_t e : CPlacedSymbol::kEffects) {
        common += e == 296;
    }
    EXPECT_EQ(common, 3);
    ObjectGame game;
    for (uint32_t seed = 1; seed < 20; ++seed) {
        CMtGenerator reference;
        reference.Seed(seed);
        SeedMtRandom(seed);
        auto symbol = MakeObject(ObjectRecord(17));
        // The first spawn draw, masked to 15, indexes the table. The symbol keeps the chosen
        // effect and also writes it into its record's extra[2].
        const int32_t want = CPlacedSymbol::kEffects[reference.Next() & 15];
        EXPECT_EQ(static_cast<CPlacedSymbol*>(symbol.get())->Effect(), want);
        EXPECT_EQ(symbol->spawn.extra[2], want);
        // The symbol's display point sits 160 above its position.
        EXPECT_EQ(static_cast<CPlacedSymbol*>(symbol.get())->DisplayPoint()[2], symbol->position[2] + 160.0f);
    }
}

} // namespace

// World events: the timed roll with an injected clock and a seeded generator, the weight tables of
// the event block, and the two start-up passes with their operator notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../app/FakeServices.h"
#include "AreaCtrlDoubles.h"
#include "app/CallQueue.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "area/WorldData.h"
#include "area/WorldEvents.h"
#include "data/TextTable.h"
#include "platform/ByteOrder.h"
#include "platform/CRand.h"

using namespace areactl_test;

namespace {

// Enemy levels by enemy id, a default for the rest.
class LevelGame : public areactl_test::FakeGame {
public:
    // Level per enemy id; any id not in the map reports `fallback`, so a test can set one level
    // for every world just by changing `fallback`.
    std::map<int32_t, int32_t> levels;
    int32_t fallback = 10;
    // Looks the id up in `levels` and falls back otherwise. For example, with an empty map and the
    // default fallback, every enemy reports level 10.
    int32_t GetEnemyLevel(int32_t id) override
    {
        auto it = levels.find(id);
        return it != levels.end() ? it->second : fallback;
    }
};

// Records each notice in the journal as a call with its three arguments. A null second line
// appears as null in the recorded string, which is how the tests tell a moved event from a dropped
// one.
class NoticeUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    void PushNotice(const char* area, const char* line1, const char* line2) override
    {
        REC("PushNotice", area, line1, line2);
    }
};

class WorldEventsTest : public ::testing::Test {
protected:
    // Installs the fakes as the global services and resets the shared event state, so a `lastRoll`
    // or `paused` value from one test cannot leak into the next. It also points the event clock at
    // `now`, so tests move time simply by assigning that field.
    void SetUp() override
    {
        g_pAreaGameServices = &game;
        g_pUiServices = &ui;
        TheWorldEventState() = {};
        SetWorldEventClock([this] { return now; });
        area.Words().Clear();
        area.SetName("Area");
    }
    // Unhooks the clock before anything else, because the installed lambda captures this fixture
    // and must not outlive it. The state and globals are then reset in the reverse order of
    // `SetUp`.
    void TearDown() override
    {
        SetWorldEventClock(nullptr);
        TheWorldEventState() = {};
        g_pAreaGameServices = nullptr;
        g_pUiServices = nullptr;
        area.Clear();
    }

    // A world whose first word (id 10 + field type, text "tN") sets the field type.
    CWorldData* AddWorld(int32_t fieldType, int32_t third = 300)
    {
        // All worlds of one field type share this first word, which is added only once. Its text
        // is "t" plus the field type, and the expected notices use that text to tell the worlds
        // apart.
        const int32_t id1 = 10 + fieldType;
        if (!area.Words().FindFirstWord(id1)) {
            AreaWord w = MakeWord(id1, uint32_t(id1), "t" + std::to_string(fieldType));
            w.fieldType = fieldType;
            area.Words().AddWord(0, new AreaWord(w));
        }
        // Every world shares second word 200, whose text is "-". This is why the formatted names
        // read like "t0-300".
        if (!area.Words().FindSecondWord(200))
            area.Words().AddWord(1, new AreaWord(MakeWord(200, 200, "-")));
        // A distinct third word is what lets two worlds of the same field type be told apart, for
        // example 300 and 301.
        if (!area.Words().FindThirdWord(third))
            area.Words().AddWord(2, new AreaWord(MakeWord(third, uint32_t(third), std::to_string(third))));
        return area.AddWorld(id1, 200, third);
    }
    static AreaWord MakeWord(int32_t id, uint32_t sort, const std::string& text)
    {
        AreaWord w;
        w.id = id;
        w.sortValue = sort;
        w.text = text;
        return w;
    }
    // Gives every enemy of the world this level.
    void SetLevel(const CWorldData* world, int32_t level)
    {
        // `GetEnemyIds` fills three slots; a slot holding -1 is empty and is skipped.
        int32_t ids[3];
        world->GetEnemyIds(ids, 0, 0);
        for (int32_t id : ids)
            if (id != -1)
                game.levels[id] = level;
    }
    // Drains the UI queue first, so notices posted through it reach the journal. Taking them means
    // each call sees only the notices raised since the previous call.
    std::vector<std::string> Notices()
    {
        uiQueue.Drain();
        return journal.Take();
    }

    // The test clock in milliseconds: 120000 is the two-minute mark and 3600000 the hour of the
    // pause.
    uint32_t now = 0;
    LevelGame game;
    CallJournal journal;
    NoticeUi ui{&journal};
    CUiCallQueue uiQueue;
    CAreaData area;
};

} // namespace

TEST_F(WorldEventsTest, NoRollInTheFirstTwoMinutesNorWithinAnHourOfAHit)
{
    for (int32_t i = 0; i < 100; ++i)
        AddWorld(kFieldVolcano);
    game.fallback = 60; // chance 88 per mille
    // One millisecond short of two minutes. No roll happens, and `lastRoll` stays at its reset
    // value of 0.
    now = 119999;
    EXPECT_EQ(RollWorldEvent(area), -1);
    EXPECT_EQ(TheWorldEventState().lastRoll, 0u) << "no roll before two minutes of clock";

    plat::srand(7);
    int32_t hit = -1;
    // Each step moves exactly two minutes past the last mark. The 500-step bound makes a roll that
    // never hits fail the assertion below instead of looping forever.
    for (int32_t i = 0; i < 500 && hit < 0; ++i) {
        now += 120000;
        hit = RollWorldEvent(area);
    }
    ASSERT_GE(hit, 0);
    EXPECT_EQ(area.Worlds()[size_t(hit)]->EventFlag(), 1u);
    EXPECT_TRUE(TheWorldEventState().paused);
    const uint32_t hitAt = now;

    // One millisecond inside the hour: the roll is refused and the mark stays at the time of the
    // hit.
    now = hitAt + 3599999;
    EXPECT_EQ(RollWorldEvent(area), -1);
    EXPECT_EQ(TheWorldEventState().lastRoll, hitAt) << "paused: no roll within the hour";
    // Exactly one hour after the hit, the pause ends and the mark moves to now.
    now = hitAt + 3600000;
    RollWorldEvent(area);
    EXPECT_FALSE(TheWorldEventState().paused);
    EXPECT_EQ(TheWorldEventState().lastRoll, now);

    // A clock that went backwards only moves the mark.
    now = 5;
    EXPECT_EQ(RollWorldEvent(area), -1);
    EXPECT_EQ(TheWorldEventState().lastRoll, 5u);
}

// Each case fixes the chance per mille for one field type and top enemy level. For example,
// grassland at level 47 gives 94, but at level 60 it gives 0.
TEST_F(WorldEventsTest, ChanceFollowsTheTopLevelAndFieldType)
{
    struct Case {
        int32_t fieldType, level, perMille;
    } cases[] = {
        {kFieldGrassland, 0, 0},  {kFieldGrassland, 47, 94}, {kFieldVolcano, 48, 0},
        {kFieldGlacier, 60, 88},  {kFieldGrassland, 60, 0},  {kFieldFloatingIsland, 30, 0},
    };
    for (const Case& c : cases) {
        // Words are cleared as well, because first words are keyed by field type and each case
        // uses a different type.
        area.Clear();
        area.Words().Clear();
        for (int32_t i = 0; i < 100; ++i)
            AddWorld(c.fieldType);
        game.fallback = c.level;
        int32_t hits = 0, predicted = 0;
        // For every seed, the test replays the generator to predict the outcome. The first draw
        // picks the world, and the second hits when `draw % 1000` is below the case's per-mille
        // value. State and clock are reset so each seed gets a fresh roll past the two-minute
        // mark.
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            plat::srand(seed);
            plat::rand();                          // the world index
            const bool expect = plat::rand() % 1000 < c.perMille;
            predicted += expect;
            TheWorldEventState() = {};
            now = 200000;
            plat::srand(seed);
            const int32_t index = RollWorldEvent(area);
            EXPECT_EQ(index >= 0, expect) << c.fieldType << "/" << c.level << " seed " << seed;
            if (index >= 0) {
                ++hits;
                // The flag is cleared so every seed starts from unflagged worlds.
                area.Worlds()[size_t(index)]->SetEventFlag(0);
            }
        }
        EXPECT_EQ(hits, predicted);
        // Zero-chance cases must never hit, and the others must hit at least once in 300 seeds, so
        // a prediction that is always false cannot pass.
        if (c.perMille == 0)
            EXPECT_EQ(hits, 0);
        else
            EXPECT_GT(hits, 0);
    }
}

// Weights add up in slots: 25 for 4 and 25 + 50 for 3 fill all 100 slots. This holds whatever
// order the slots are filled in, so only the counts are checked.
TEST_F(WorldEventsTest, WeightTablesHoldExactlyTheirWeights)
{
    plat::srand(3);
    WeightTable t;
    ClearWeightTable(t);
    AddWeightedValue(t, 4, 25);
    AddWeightedValue(t, 3, 25);
    AddWeightedValue(t, 3, 50);
    int32_t fours = 0, threes = 0;
    for (int32_t v : t.slot) {
        fours += v == 4;
        threes += v == 3;
    }
    EXPECT_EQ(fours, 25);
    EXPECT_EQ(threes, 75);
    AddWeightedValue(t, 9, 5); // a full table takes nothing more
    for (int32_t v : t.slot)
        EXPECT_NE(v, 9);
}

// Each block holds four pairs of little-endian 32-bit id and value, at offsets 8p and 8p+4. The
// grassland world at level 20 draws pairs 0 and 1 from A, distinct, and pairs 2 and 3 from B or C,
// distinct. The volcano world at level 55 draws from A, B, C or D, and D, with the last two
// distinct.
TEST_F(WorldEventsTest, EventBlocksDrawFromTheirGroupsWithTheirShares)
{
    CWorldData* low = AddWorld(kFieldGrassland);
    CWorldData* high = AddWorld(kFieldVolcano, 301);
    SetLevel(low, 20);
    SetLevel(high, 55);
    const std::vector<int32_t> A = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, B = {12, 13, 14, 16},
                               C = {15, 17, 18, 19, 20}, D = {21, 22, 23, 24, 25};
    auto in = [](const std::vector<int32_t>& g, int32_t id) { return std::find(g.begin(), g.end(), id) != g.end(); };
    plat::srand(11);
    constexpr int32_t kFills = 4000;
    int32_t lowPair0Fours = 0, highPair0Fours = 0, highPair3Fours = 0;
    for (int32_t n = 0; n < kFills; ++n) {
        FillWorldEventBlock(*low);
        FillWorldEventBlock(*high);
        // Index 0 holds the low world and index 1 the high world.
        int32_t id[2][4], v[2][4];
        for (int32_t p = 0; p < 4; ++p) {
            id[0][p] = int32_t(plat::LoadLe32(low->EventBlock() + 8 * p));
            v[0][p] = int32_t(plat::LoadLe32(low->EventBlock() + 8 * p + 4));
            id[1][p] = int32_t(plat::LoadLe32(high->EventBlock() + 8 * p));
            v[1][p] = int32_t(plat::LoadLe32(high->EventBlock() + 8 * p + 4));
            ASSERT_GE(v[0][p], 1);
            ASSERT_LE(v[0][p], 4);
            ASSERT_GE(v[1][p], 1);
            ASSERT_LE(v[1][p], 4);
        }
        ASSERT_TRUE(in(A, id[0][0]) && in(A, id[0][1]) && id[0][0] != id[0][1]);
        ASSERT_TRUE(in(B, id[0][2]) || in(C, id[0][2]));
        ASSERT_TRUE((in(B, id[0][3]) || in(C, id[0][3])) && id[0][3] != id[0][2]);
        ASSERT_TRUE(in(A, id[1][0]) && in(B, id[1][1]));
        ASSERT_TRUE(in(C, id[1][2]) || in(D, id[1][2]));
        ASSERT_TRUE(in(D, id[1][3]) && id[1][3] != id[1][2]);
        lowPair0Fours += v[0][0] == 4;
        highPair0Fours += v[1][0] == 4;
        highPair3Fours += v[1][3] == 4;
    }
    // Over 4000 fills, the share of value 4 must come within 0.03 of each pair's weight. For
    // example, pair 0 gives 0.75 in the low world and 0.90 in the high world.
    EXPECT_NEAR(double(lowPair0Fours) / kFills, 0.75, 0.03);
    EXPECT_NEAR(double(highPair0Fours) / kFills, 0.90, 0.03);
    EXPECT_NEAR(double(highPair3Fours) / kFills, 0.70, 0.03);
}

// The floating-island event moves to the grassland world at level 20. The volcano world at level
// 60 is never a candidate, and the notice names both ends.
TEST_F(WorldEventsTest, Type11EventsMoveToALowCandidateOrAreDropped)
{
    CWorldData* from = AddWorld(kFieldFloatingIsland);
    CWorldData* to = AddWorld(kFieldGrassland, 301);
    CWorldData* highOnly = AddWorld(kFieldVolcano, 302);
    SetLevel(from, 20);
    SetLevel(to, 20);
    SetLevel(highOnly, 60);
    from->SetEventFlag(1);
    // Bytes 1 to 32 fill the block, so the last byte arriving as 32 shows the whole block moved
    // with the flag.
    for (int32_t i = 0; i < 32; ++i)
        from->EventBlock()[i] = uint8_t(i + 1);
    plat::srand(1);
    EXPECT_TRUE(MigrateType11Events(area));
    EXPECT_EQ(from->EventFlag(), 0u);
    EXPECT_EQ(to->EventFlag(), 1u);
    EXPECT_EQ(highOnly->EventFlag(), 0u);
    EXPECT_EQ(to->EventBlock()[31], 32);
    EXPECT_EQ(Notices(), std::vector<std::string>{"PushNotice('Area','t11-300','t0-301')"});

    // No candidate is left: the event is gone with a two-line notice.
    from->SetEventFlag(1);
    // The only low candidate still holds the event from the first pass, so this one is dropped and
    // the notice has no second line.
    EXPECT_TRUE(MigrateType11Events(area));
    EXPECT_EQ(from->EventFlag(), 0u);
    EXPECT_EQ(Notices(), std::vector<std::string>{"PushNotice('Area','t11-300',null)"});
    // With no event left to migrate, the pass reports false and posts nothing.
    EXPECT_FALSE(MigrateType11Events(area));
    EXPECT_TRUE(Notices().empty());
}

// The two low-level worlds form one class, and the volcano and glacier worlds the other.
TEST_F(WorldEventsTest, RandomMoveChoosesAClassByItsShare)
{
    CWorldData* lowHolder = AddWorld(kFieldGrassland, 300);
    CWorldData* lowTarget = AddWorld(kFieldGrassland, 301);
    CWorldData* highHolder = AddWorld(kFieldVolcano, 302);
    CWorldData* highTarget1 = AddWorld(kFieldGlacier, 303);
    CWorldData* highTarget2 = AddWorld(kFieldGlacier, 304);
    SetLevel(lowHolder, 20);
    SetLevel(lowTarget, 20);
    SetLevel(highHolder, 60);
    SetLevel(highTarget1, 60);
    SetLevel(highTarget2, 60);
    ASSERT_TRUE(IsLowLevelEventWorld(*lowHolder) && IsLowLevelEventWorld(*lowTarget));
    ASSERT_TRUE(IsHighLevelEventWorld(*highHolder) && IsHighLevelEventWorld(*highTarget2));

    int32_t lowMoves = 0;
    for (uint32_t k = 1; k <= 40; ++k) {
        // Spread seeds: the runtime generator's first draw follows a small seed closely.
        const uint32_t seed = k * 2654435761u;
        for (CWorldData* w : area.Worlds())
            w->SetEventFlag(0);
        lowHolder->SetEventFlag(1);
        highHolder->SetEventFlag(1);
        plat::srand(seed);
        // Replays the single draw that picks the class: out of 500, a draw below 200 moves the low
        // event. For example, 199 moves low and 200 moves high.
        const bool expectLow = plat::rand() % ((1 + 2 + 1 + 1) * 100) < (1 + 1) * 100;
        plat::srand(seed);
        ASSERT_TRUE(MoveRandomWorldEvent(area));
        EXPECT_EQ(lowTarget->EventFlag() == 1, expectLow) << seed;
        EXPECT_EQ(lowHolder->EventFlag() == 0, expectLow) << seed;
        EXPECT_EQ(highHolder->EventFlag() == 0, !expectLow) << seed;
        lowMoves += expectLow;
        const std::vector<std::string> n = Notices();
        ASSERT_EQ(n.size(), 1u);
        // A low move names 't0-300' then 't0-301'. A high move names 't5-302' then one of the
        // glacier worlds, so only the shared prefix 't6-30' is matched.
        EXPECT_EQ(n[0].find(expectLow ? "'t0-300','t0-301'" : "'t5-302','t6-30") != std::string::npos, true) << n[0];
    }
    // Both classes must occur across the 40 seeds.
    EXPECT_GT(lowMoves, 0);
    EXPECT_LT(lowMoves, 40);

    // Only the high class can move once the low targets are gone; none when no holder is left.
    for (CWorldData* w : area.Worlds())
        w->SetEventFlag(0);
    lowHolder->SetEventFlag(1);
    lowTarget->SetEventFlag(1);
    highHolder->SetEventFlag(1);
    // The low target already holds an event, so the low class has nowhere to go and the high
    // holder moves to one of its two targets.
    ASSERT_TRUE(MoveRandomWorldEvent(area));
    EXPECT_EQ(highHolder->EventFlag(), 0u);
    EXPECT_EQ(highTarget1->EventFlag() + highTarget2->EventFlag(), 1u);
    Notices();
    for (CWorldData* w : area.Worlds())
        w->SetEventFlag(0);
    // No world holds an event, so there is nothing to move.
    EXPECT_FALSE(MoveRandomWorldEvent(area));
}

TEST_F(WorldEventsTest, WorldNamesFollowText615AndStayBounded)
{
    CWorldData* world = AddWorld(kFieldGrassland);
    // Entry 615 of a small table: the formatter takes %s and %% only; other sequences stay as text.
    auto tableWith = [](const std::string& entry615) {
        // The body is a little-endian count of 616, then each entry as a little-endian length
        // followed by its bytes. Only entry 615 is non-empty.
        std::vector<uint8_t> body(4);
        plat::StoreLe32(body.data(), 616);
        for (int32_t i = 0; i < 616; ++i) {
            const std::string text = i == 615 ? entry615 : std::string();
            const size_t at = body.size();
            body.resize(at + 4 + text.size());
            plat::StoreLe32(body.data() + at, uint32_t(text.size()));
            std::copy(text.begin(), text.end(), body.begin() + long(at + 4));
        }
        return body;
    };
    struct Case {
        std::string format, name;
    } cases[] = {
        {"[%s %s %s]", "[t0 - 300]"},
        {"%s%%%d%s%s%s", "t0%%d-300"}, // a fourth %s has no word and stays empty
        {"\x82\xa0%s", "\x82\xa0t0"},
    };
    for (const Case& c : cases) {
        CTextTable table;
        const std::vector<uint8_t> body = tableWith(c.format);
        ASSERT_EQ(table.LoadBody(body.data(), body.size()), 1);
        // In the second case, `%s` gives "t0", `%%` gives "%", and "%d" stays as text. The next
        // two `%s` give "-" and "300".
        EXPECT_EQ(FormatEventWorldName(area, *world), c.name) << c.format;
    }
    // Long words are cut on a character boundary at 255 bytes.
    CTextTable table;
    const std::vector<uint8_t> body = tableWith("%s%s%s");
    ASSERT_EQ(table.LoadBody(body.data(), body.size()), 1);
    std::string longText = "x";
    for (int32_t i = 0; i < 200; ++i)
        longText += "\x82\xa0";
    area.Words().FindSecondWord(200)->text = longText;
    // The second word is "x" plus 200 double-byte pairs, 401 bytes in all. "t0" (2), "x" (1) and
    // 126 pairs (252) come to exactly 255, so the third word gets no room.
    const std::string name = FormatEventWorldName(area, *world);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.size(), 2u + 1u + 2u * 126u) << "the last double-byte character that fits";
    area.Words().FindThirdWord(300)->text = "y";
    world = AddWorld(kFieldGrassland, 999);
    AreaWord* gone = area.Words().FindThirdWord(999);
    area.Words().RemoveWord(2, gone);
    delete gone;
    // Its third word was removed, so one of its words cannot be found and the name is empty.
    EXPECT_EQ(FormatEventWorldName(area, *world), "") << "a missing word gives no name";
}

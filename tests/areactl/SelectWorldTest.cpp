/*
 * Tests world selection on the controller: SelectWorld takes three word ids, and the settings,
 * seeds, floor and room counts and dungeon kinds it keeps are compared with a CWorldData generated
 * from the same words. A world record that the area holds and that is playable becomes the current
 * world as area 19, while an online event world only does so when the game double holds parameters
 * for its words. A selection passed false is a preview: in a field or dungeon it answers the other
 * world and leaves the played one, its settings, seeds and random state untouched. All tests use
 * the AreaCtrlTest fixture's controller, word store and game double.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AreaCtrlFixture.h"
#include "area/WorldData.h"

namespace areactl_test {
namespace {

// One word of a case row; the fields after sort default to keep markers, so a short brace list
// only sets the leading ones, in the order field type, size, level, hills, spawn class, offset 1.
struct WordSpec {
    int32_t id;
    uint32_t sort;
    int32_t fieldType = kKeepValue, size = kKeepSize, level = kKeepValue, hills = kKeepValue;
    int32_t spawnClass = kKeepValue, offset1 = kKeepValue;
};

// The text is "word" followed by the id, which the tests read back through GetWordText.
AreaWord ToWord(const WordSpec& s)
{
    AreaWord w = MakeWord(s.id, s.sort, "word" + std::to_string(s.id));
    w.fieldType = s.fieldType;
    w.size = s.size;
    w.level = s.level;
    w.hills = s.hills;
    w.spawnClass = s.spawnClass;
    w.offset1 = s.offset1;
    return w;
}

// One selection case: three words, the ids to select and the expected values, where K leaves a
// value to the reference comparison alone.
struct SelectCase {
    const char* name;
    WordSpec words[3];
    int32_t ids[3];  // an id that no word has stands for a missing word
    // Expected beyond what the world record's own generation gives.
    int32_t fieldType, level, hills, spawnClass, offset1, size, floors, budget, word131;
    // Expected dungeon kinds of dungeons 0 and 1, or K.
    int32_t kind0, kind1;
};

constexpr int32_t K = -1000;  // "as the world record draws it"
constexpr int32_t N = kKeepValue;

TEST_F(AreaCtrlTest, SelectWorldDrawsTheWorldsSettingsAndSeeds)
{
    // First row traced: level 20 comes from word 1 (sort 500) over 9 (sort 300) and 5 (sort 100);
    // field type 7 and hills 2 come from the only words that set them. In the second row the three
    // sorts tie, so later words override earlier ones and keep markers are skipped, giving spawn
    // class 2 and offset 1 of 5. The other rows pin size, floors, room budget and dungeon kinds,
    // e.g. size 7 gives 4 floors and a budget of 11, and size 25 gives size 1.
    const SelectCase cases[] = {
        {"highest sort value wins", {{1, 500, N, 0, 20}, {2, 100, N, 0, 5, 2}, {3, 300, 7, 0, 9}}, {1, 2, 3},
         7, 20, 2, K, K, K, K, K, 0, 0, K},
        {"ties apply in list order", {{1, 100, N, 0, N, N, 0, 4}, {2, 100, N, 0, N, N, 1, 5}, {3, 100, N, 0, N, N, 2}},
         {1, 2, 3}, K, K, K, 2, 5, K, K, K, 0, K, K},
        {"first id 131, type 4", {{131, 1, 4, 7}, {2, 2}, {3, 3}}, {131, 2, 3}, 4, K, K, K, K, 7, 4, 11, 1, 8, 2},
        {"size above 20 becomes 1", {{1, 1, 0, 25}, {2, 2}, {3, 3}}, {1, 2, 3}, 0, K, K, K, K, 1, 2, 5, 0, 2, K},
        {"a missing id keeps everything", {{1, 9, 9, 3}, {2, 2}, {3, 3}}, {1, 2, 777}, 9, K, K, K, K, 3, 3, 7, 0, 2, K},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetWords({{0, ToWord(c.words[0])}, {1, ToWord(c.words[1])}, {2, ToWord(c.words[2])}});
        // The reference is generated from the same words before the controller selects, so both
        // draw from the same inputs.
        CWorldData reference(&Area());
        reference.Generate(c.ids[0], c.ids[1], c.ids[2]);

        const WorldSettings answered = ctrl->SelectWorld(c.ids[0], c.ids[1], c.ids[2], true);
        const WorldSettings& s = ctrl->GetSettings();
        EXPECT_EQ(answered, s);
        // The seed packs the three ids in decimal groups: ids 1, 2, 3 give 1002003, and ids 131,
        // 2, 3 give 131002003.
        const uint32_t seed = uint32_t(c.ids[2]) + 1000u * uint32_t(c.ids[1]) + 1000000u * uint32_t(c.ids[0]);
        EXPECT_EQ(s.unused[1], seed);
        EXPECT_EQ(ctrl->GetSeed(1), reference.DungeonSeed1());
        EXPECT_EQ(ctrl->GetSeed(2), reference.DungeonSeed2());
        // Seeds 0 and 3 are only required to differ; seeds 1 and 2 must equal the reference's
        // dungeon seeds.
        EXPECT_NE(ctrl->GetSeed(0), ctrl->GetSeed(3));

        // The drawn and merged settings are those of the world record made from the same words.
        EXPECT_EQ(s.fieldType, reference.Settings().fieldType);
        EXPECT_EQ(s.subKind, reference.Settings().subKind);
        EXPECT_EQ(s.hills, reference.Settings().hills);
        EXPECT_EQ(s.density, reference.Settings().density);
        EXPECT_EQ(s.level, reference.Settings().level);
        EXPECT_EQ(s.offset1, reference.Settings().offset1);
        EXPECT_EQ(s.offset2, reference.Settings().offset2);
        EXPECT_EQ(s.spawnClass, reference.Settings().spawnClass);
        // Compares only where the row expects a value other than K.
        auto check = [](int32_t got, int32_t want, const char* what) {
            if (want != K) {
                EXPECT_EQ(got, want) << what;
            }
        };
        check(s.fieldType, c.fieldType, "field type");
        check(s.level, c.level, "level");
        check(s.hills, c.hills, "hills");
        check(s.spawnClass, c.spawnClass, "spawn class");
        check(s.offset1, c.offset1, "offset 1");
        check(s.size, c.size, "size");
        check(ctrl->GetFloorCount(), c.floors, "floors");
        check(ctrl->GetRoomBudget(), c.budget, "room budget");
        check(ctrl->GetWord131Flag(), c.word131, "word-131 flag");
        check(ctrl->GetDungeonKindOf(0), c.kind0, "dungeon kind 0");
        check(ctrl->GetDungeonKindOf(1), c.kind1, "dungeon kind 1");
        EXPECT_EQ(ctrl->GetWorldType(), s.fieldType);
        EXPECT_EQ(ctrl->GetSubKind(), s.subKind);
        // No case adds a world record, so every selection here is a generated world: area number 0
        // and no current world.
        EXPECT_EQ(ctrl->GetAreaNumber(), 0);
        EXPECT_EQ(ctrl->GetCurrentWorld(), nullptr);
        EXPECT_EQ(ctrl->GetWordId(2), c.ids[2]);
        EXPECT_STREQ(ctrl->GetWordText(0), ("word" + std::to_string(c.ids[0])).c_str());
        // The id 777 has no word, so its text is empty while the other values stay as drawn.
        if (c.ids[2] == 777) {
            EXPECT_STREQ(ctrl->GetWordText(2), "");
        }
    }
}

TEST_F(AreaCtrlTest, SelectWorldWithoutAnyWordsOrAreaDereferencesNothing)
{
    // A world record with no area gives the settings that selection must reach when there are no
    // words either.
    CWorldData drawn(nullptr);
    drawn.Generate(5, 6, 7);
    SetWords({});
    ctrl->SelectWorld(5, 6, 7, true);
    EXPECT_EQ(ctrl->GetSettings().level, drawn.Settings().level);
    EXPECT_EQ(ctrl->GetSettings().fieldType, drawn.Settings().fieldType);
    EXPECT_STREQ(ctrl->GetWordText(0), "");

    // Even with every area released, selection still draws the same settings, reports an area
    // level of 1 and finds no world; Reset gives the later tests their store back.
    GetAreaStore()->ReleaseAreas();  // no hosted area at all
    ctrl->SelectWorld(5, 6, 7, true);
    EXPECT_EQ(ctrl->GetSettings().offset2, drawn.Settings().offset2);
    EXPECT_EQ(ctrl->GetAreaLevel(), 1.0f);
    EXPECT_FALSE(ctrl->HasWorld(5, 6, 7));
    GetAreaStore()->Reset();
}

// The area level is read from the area's level table at the selected world type.
TEST_F(AreaCtrlTest, AreaLevelFollowsTheWorldType)
{
    SetWords({{0, [] { auto w = MakeWord(1, 1, "a"); w.fieldType = 5; return w; }()},
              {1, MakeWord(2, 2, "b")},
              {2, MakeWord(3, 3, "c")}});
    // Type 5's entry is 50, so the level is 50 and the factor is 50 times 0.01010101.
    Area().level[5] = 50;
    ctrl->SelectWorld(1, 2, 3, true);
    EXPECT_EQ(ctrl->GetAreaLevel(), 50.0f);
    EXPECT_EQ(ctrl->GetAreaLevelFactor(), 50.0f * 0.01010101f);
    EXPECT_TRUE(ctrl->HasWorld(1, 2, 3));
    // Changing the third id to 4, which no word has, means the world no longer exists.
    EXPECT_FALSE(ctrl->HasWorld(1, 2, 4));
}

TEST_F(AreaCtrlTest, WordTextsAreCutOnACharacterBoundary)
{
    // Each two-byte pair counts as one character. 150 pairs give 300 bytes, so text 0 is cut to
    // 127 pairs (254 bytes), since 255 would split a pair. A leading "a" puts a pair's end exactly
    // at byte 255, so text 1 keeps 255 bytes.
    std::string wide;
    for (int i = 0; i < 150; ++i)
        wide += "\x82\xa0";
    SetWords({{0, MakeWord(1, 1, wide)}, {1, MakeWord(2, 2, "a" + wide)}, {2, MakeWord(3, 3, "short")}});
    ctrl->SelectWorld(1, 2, 3, true);
    EXPECT_EQ(std::strlen(ctrl->GetWordText(0)), 254u) << "a character never straddles the end";
    EXPECT_EQ(std::strlen(ctrl->GetWordText(1)), 255u);
    EXPECT_EQ(std::memcmp(ctrl->GetWordText(1), ("a" + wide).data(), 255), 0);
    EXPECT_STREQ(ctrl->GetWordText(2), "short");

    // A preview keeps no texts and forgets the ids.
    ctrl->SelectWorld(1, 2, 3, false);
    EXPECT_STREQ(ctrl->GetWordText(0), "");
    EXPECT_EQ(ctrl->GetWordId(0), -1);
}

TEST_F(AreaCtrlTest, APlayableWorldOfTheAreaBecomesCurrentAsNumber19)
{
    CWorldData* world = Area().AddWorld(0, 132, 26);
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->IsPlayable());
    // The home town is expected to reappear in word kDefTown of the area-19 definition.
    Area().homeTown = 3;
    ctrl->SelectWorld(0, 132, 26, true);
    EXPECT_EQ(ctrl->GetCurrentWorld(), world);
    EXPECT_EQ(ctrl->GetAreaNumber(), 19);
    EXPECT_EQ(ctrl->GetWorldType(), world->Settings().fieldType);
    EXPECT_EQ(ctrl->GetSettings().level, world->Settings().level);
    EXPECT_EQ(ctrl->GetTopEnemyLevel(), 40) << "taken with the area-19 definition";

    const AreaDefinition* d = ctrl->GetAreaDefinition(19);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->word[kDefNumber], 19);
    EXPECT_EQ(d->word[kDefTown], 3);
    EXPECT_EQ(d->word[kDefSpawnClass], 255);
    EXPECT_EQ(d->word[kDefStage], 0);
    EXPECT_EQ(d->word[kDefVariant], 2);
    EXPECT_EQ(d->word[kDefFieldType], world->Settings().fieldType);
    // Setting the world's event flag turns the definition's variant from 2 to 3 and gives the
    // event reward; clearing it takes the reward away.
    world->SetEventFlag(1);
    EXPECT_EQ(ctrl->GetAreaDefinition(19)->word[kDefVariant], 3);
    EXPECT_TRUE(ctrl->HasEventReward(0, 132, 26));
    world->SetEventFlag(0);
    EXPECT_FALSE(ctrl->HasEventReward(0, 132, 26));

    // Another world of the same words that the area does not hold is played as a generated one.
    ctrl->SelectWorld(0, 132, 27, true);
    EXPECT_EQ(ctrl->GetCurrentWorld(), nullptr);
    EXPECT_EQ(ctrl->GetAreaNumber(), 0);
    EXPECT_EQ(ctrl->GetAreaDefinition(19), nullptr);
    // With no definition the top enemy level is 20 instead of the 40 taken with the area-19
    // definition.
    EXPECT_EQ(ctrl->GetTopEnemyLevel(), 20) << "taken without a definition";
}

TEST_F(AreaCtrlTest, AnOnlineEventWorldCountsOnlyWithAnActiveGroupThere)
{
    CWorldData* world = GetAreaStore()->GetOnlineEventArea()->AddWorld(0, 132, 26);
    ASSERT_TRUE(world && world->IsPlayable());
    ctrl->SelectWorld(0, 132, 26, true);
    // Without parameters for its words in the game double, the event world is not made current.
    EXPECT_EQ(ctrl->GetCurrentWorld(), nullptr);

    // A parameter block at the world's words: keep markers leave the world's own offsets, field
    // type and sub-kind, while spawn class 2 and variant 3 replace the world's values.
    AreaDefinition params;
    params.word[kDefNumber] = 19;
    params.word[kDefSpawnClass] = 2;
    params.word[kDefOffset1] = kKeepValue;
    params.word[kDefOffset2] = kKeepValue;
    params.word[kDefFieldType] = kKeepValue;
    params.word[kDefSubKind] = kKeepValue;
    params.word[kDefVariant] = 3;
    params.word[16] = 1;
    // The game double answers parameters by the three word ids.
    game.paramsAt[{0, 132, 26}] = params;
    ctrl->SelectWorld(0, 132, 26, true);
    EXPECT_EQ(ctrl->GetCurrentWorld(), world);
    EXPECT_EQ(ctrl->GetAreaNumber(), 19);
    EXPECT_EQ(ctrl->GetSettings().spawnClass, 2) << "the group's block lies over the world's settings";
    EXPECT_EQ(ctrl->GetSettings().offset1, world->Settings().offset1);
    EXPECT_EQ(ctrl->GetDungeonKindOf(0), DungeonKindFor(world->Settings().fieldType, true, 0));
    EXPECT_TRUE(ctrl->HasEventReward(0, 132, 26));
    // Becoming current records the creation of group 0x400 in the game double.
    EXPECT_EQ(game.createdGroups.back(), 0x400);
}

TEST_F(AreaCtrlTest, AWorldExistsForTheAreasWordsAPlayableRecordOrAnEventWorldWithItsGroup)
{
    SetWords({{0, MakeWord(1, 1, "a")}, {1, MakeWord(2, 2, "b")}, {2, MakeWord(3, 3, "c")}});
    ASSERT_NE(Area().AddWorld(0, 132, 26), nullptr);
    ASSERT_NE(GetAreaStore()->GetOnlineEventArea()->AddWorld(924, 925, 926), nullptr);
    struct Case {
        const char* name;
        int32_t ids[3];
        bool groupThere;
        bool exists, record;
    };
    // Rows give the ids, whether the double holds parameters at them, whether a world must exist
    // and whether it is a record that selection would play as area 19.
    const Case cases[] = {
        {"the area's three words", {1, 2, 3}, false, true, false},
        {"one word the area lacks", {1, 2, 4}, false, false, false},
        {"a world record of the area", {0, 132, 26}, false, true, true},
        {"the event world without its group", {924, 925, 926}, false, false, false},
        {"the event world while its group is active", {924, 925, 926}, true, true, true},
        {"an active group where the event area has no world", {924, 925, 1}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.paramsAt.clear();
        // An empty definition at the ids is enough for the double to report an active group there.
        if (c.groupThere)
            game.paramsAt[{c.ids[0], c.ids[1], c.ids[2]}] = AreaDefinition{};
        EXPECT_EQ(ctrl->HasWorld(c.ids[0], c.ids[1], c.ids[2]), c.exists);
        // The answer is the selection's own: a record found is played as area 19.
        EXPECT_EQ(ctrl->FindAreaNumber(c.ids[0], c.ids[1], c.ids[2]), c.record ? 19 : 0);
    }
    game.paramsAt.clear();
}

TEST_F(AreaCtrlTest, APreviewInAFieldOrDungeonLeavesThePlayedWorld)
{
    // Word 4 sits in slot 0 beside word 1 with the same sort, so the ids 4, 2, 3 can be previewed
    // from the same words.
    SetWords({{0, MakeWord(1, 1, "a")}, {0, MakeWord(4, 1, "d")}, {1, MakeWord(2, 2, "b")},
              {2, MakeWord(3, 3, "c")}});
    CWorldData* played = Area().AddWorld(1, 2, 3);
    ASSERT_TRUE(played && played->IsPlayable());
    for (int16_t kind : {int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(kind);
        ctrl->SelectWorld(1, 2, 3, true);
        ctrl->SetLocation({kind, 0, 0, 0});
        // One draw after seeding fixes a known random state and call count; the preview must
        // change neither, so it draws nothing from the area random.
        SeedAreaRandom(4242);
        AreaRandom(10);
        const uint32_t state = GetAreaRandomState();
        const WorldSettings before = ctrl->GetSettings();
        const uint32_t seeds[4] = {ctrl->GetSeed(0), ctrl->GetSeed(1), ctrl->GetSeed(2), ctrl->GetSeed(3)};
        const int32_t floors = ctrl->GetFloorCount(), kind0 = ctrl->GetDungeonKindOf(0);

        // The reference for the previewed world, which the preview's answer must match.
        CWorldData other(&Area());
        other.Generate(4, 2, 3);
        const WorldSettings preview = ctrl->SelectWorld(4, 2, 3, false);
        EXPECT_EQ(preview.level, other.Settings().level) << "the preview answers the other world";
        EXPECT_EQ(preview.fieldType, other.Settings().fieldType);

        // Everything the played world set stays as it was: settings, current world, area number,
        // seeds, floors, dungeon kind, word ids and texts.
        EXPECT_EQ(ctrl->GetSettings(), before);
        EXPECT_EQ(ctrl->GetCurrentWorld(), played);
        EXPECT_EQ(ctrl->GetAreaNumber(), 19);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ctrl->GetSeed(i), seeds[i]);
        EXPECT_EQ(ctrl->GetFloorCount(), floors);
        EXPECT_EQ(ctrl->GetDungeonKindOf(0), kind0);
        EXPECT_EQ(ctrl->GetWordId(0), 1);
        EXPECT_STREQ(ctrl->GetWordText(1), "b");
        EXPECT_EQ(GetAreaRandomState(), state);
        EXPECT_EQ(GetAreaRandomCalls(), 1u);
    }
    // In a town the preview is the selection.
    ctrl->SetLocation({0, 0, -1, -1});
    ctrl->SelectWorld(4, 2, 3, false);
    EXPECT_EQ(ctrl->GetCurrentWorld(), nullptr);
    EXPECT_EQ(ctrl->GetWordId(0), -1);
}

} // namespace
} // namespace areactl_test

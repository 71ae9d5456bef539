/*
 * Checks the model load lists the controller queues for a town (kind 0), a field (kind 1) and a
 * dungeon (kind 2). It also checks the tables behind them: room sets, sky sets and stage files.
 * Each queued entry reads "type:NAME". Type 0 is the common model every list starts with, 15 marks
 * town models, 16 field models, 17 room sets and 18 stage models. The world's field type comes
 * from the first word set by UseFieldType. Definitions from the fake game's paramsAt or paramsHere
 * can change the variant or make an area a stage, and that changes what is queued.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AreaCtrlFixture.h"
#include "area/AreaModelLists.h"
#include "area/WorldData.h"

namespace areactl_test {
namespace {

using List = std::vector<std::string>;

TEST_F(AreaCtrlTest, TownModelsByTownAndList)
{
    const List first[6] = {
        {"0:XALLOW0.QMS", "15:TOWN01.QMS", "15:WAT1.QMS"}, {"0:XALLOW0.QMS", "15:TOWN02.QMS", "15:TOWN_Z.QMS"},
        {"0:XALLOW0.QMS", "15:TOWN03.QMS"},                {"0:XALLOW0.QMS", "15:TOWN04.QMS", "15:TOWN_Z.QMS"},
        {"0:XALLOW0.QMS", "15:TOWN05.QMS", "15:TOWN_Z.QMS"}, {"0:XALLOW0.QMS", "15:TOWN06.QMS"},
    };
    // The second list replaces only the town model at position 1. Towns 4 and 5 use the same model
    // in both lists.
    const char* second[6] = {"15:TOWN01D.QMS", "15:TOWN02D.QMS", "15:TOWN03D.QMS",
                             "15:TOWN04D.QMS", "15:TOWN05.QMS",  "15:TOWN06.QMS"};
    for (int32_t town = 0; town < 6; ++town) {
        game.party.town = town;
        game.alternativeTown = 0;
        ResetLoadList();
        ctrl->LoadAreaModels(0);
        EXPECT_EQ(Queued(), first[town]) << town;
        game.alternativeTown = 1;
        ResetLoadList();
        ctrl->LoadAreaModels(0);
        List alt = first[town];
        alt[1] = second[town];
        EXPECT_EQ(Queued(), alt) << town;
    }
    // Town 6 is past both tables, so only the common model is queued.
    game.party.town = 6;  // no such town: only the common model
    ResetLoadList();
    ctrl->LoadAreaModels(0);
    EXPECT_EQ(Queued(), List{"0:XALLOW0.QMS"});
}

TEST(AreaModelLists, RoomSetsOfEveryKindInBothLists)
{
    const char* normal[12] = {"sd1", "sd2", "sd3", "sd5", "sd6", "sd7", "sd8", "sda", "sd4", "sd9", "sdb", "sdba"};
    // Kinds 8 and 9 share "sd4a" in the second list. Kinds 10 and 11 use the same file in both
    // lists.
    const char* alternative[12] = {"sd1a", "sd2a", "sd3a", "sd5a", "sd6a", "sd7a",
                                   "sd8a", "sdaa", "sd4a", "sd4a", "sdb",  "sdba"};
    for (int32_t kind = 0; kind < 12; ++kind) {
        EXPECT_EQ(std::string(GetRoomSetRow(kind, false)->file), std::string(normal[kind]) + ".qms");
        EXPECT_STREQ(GetRoomSetRow(kind, false)->prefix, normal[kind]);
        EXPECT_EQ(std::string(GetRoomSetRow(kind, true)->file), std::string(alternative[kind]) + ".qms");
        EXPECT_STREQ(GetRoomSetRow(kind, true)->prefix, alternative[kind]);
    }
    // Kinds outside 0 to 11 have no row, on either list.
    EXPECT_EQ(GetRoomSetRow(12, false), nullptr);
    EXPECT_EQ(GetRoomSetRow(-1, true), nullptr);
}

TEST_F(AreaCtrlTest, DungeonModelsFollowTheKindAndTheRoomSetList)
{
    struct Case {
        int32_t type, lastTown, dungeon;
        List want;
    } cases[] = {
        {0, 0, 0, {"0:XALLOW0.QMS", "17:SD3A.QMS"}},     // kind 2, alternative list
        {0, 5, 0, {"0:XALLOW0.QMS", "17:SD3.QMS"}},      // no town 0-4: normal list
        {2, 1, 0, {"0:XALLOW0.QMS", "17:SD5.QMS"}},      // kind 3, type 2 never alternative
        {11, 2, 0, {"0:XALLOW0.QMS", "17:SDB.QMS"}},     // kind 10
        {4, 0, 0, {"0:XALLOW0.QMS", "17:SD4.QMS", "16:FIELD_EFF.QMS"}},  // kind 8
        {4, 0, 1, {"0:XALLOW0.QMS", "17:SD3.QMS"}},      // the second dungeon of type 4: kind 2
    };
    for (const Case& c : cases) {
        UseFieldType(c.type);
        ctrl->SelectWorld(1, 2, 3, true);
        game.party.lastTown = c.lastTown;
        game.party.dungeon = c.dungeon;
        ResetLoadList();
        ctrl->LoadAreaModels(2);
        EXPECT_EQ(Queued(), c.want) << c.type << "/" << c.lastTown << "/" << c.dungeon;
    }
    // A variant-3 type-4 world's first dungeon is kind 9: the same room set and the field effects.
    UseFieldType(4);
    // Every other definition word is set to kKeepValue, so only the variant changes.
    AreaDefinition params;
    params.word[kDefVariant] = 3;
    for (int32_t w : {kDefSpawnClass, kDefOffset1, kDefOffset2, kDefFieldType, kDefSubKind})
        params.word[w] = kKeepValue;
    // SelectWorld looks up the definition by the world's three coordinates, so the key must be the
    // coordinates passed on the next line.
    game.paramsAt[{1, 2, 3}] = params;
    ctrl->SelectWorld(1, 2, 3, true);
    game.party.dungeon = 0;
    ResetLoadList();
    ctrl->LoadAreaModels(2);
    EXPECT_EQ(Queued(), (List{"0:XALLOW0.QMS", "17:SD9.QMS", "16:FIELD_EFF.QMS"}));
}

TEST_F(AreaCtrlTest, FieldModelsOfTheWorldsOwnFieldByLastTown)
{
    // The overlay follows the last town. Town 5 has no overlay, so only the sky set and perhaps
    // the air model are queued.
    const char* overlays[6] = {"16:T1.QMS", "16:T2.QMS", "16:SE3_5WH1.QMS", "16:T4.QMS", "16:T5.QMS", nullptr};
    for (int32_t type : {0, 3, 5}) {
        UseFieldType(type);
        ctrl->SelectWorld(1, 2, 3, true);
        const std::string sky = std::string("16:") + GetSkySetModel(type, false);
        for (int32_t town = 0; town < 6; ++town) {
            game.party.field = 0;
            game.party.lastTown = town;
            // Entering the world may leave variant 3; the build of field 0 looks up the first set.
            ctrl->SetDefinitionVariant(3);
            ResetLoadList();
            ctrl->LoadAreaModels(1);
            List want = {"0:XALLOW0.QMS", sky};
            if (overlays[town])
                want.push_back(overlays[town]);
            // The air model is added only for field types 0 to 3. Type 5 queues none.
            if (type <= 3)
                want.push_back("16:SFZAIR1.QMS");
            EXPECT_EQ(Queued(), want) << type << "/" << town;
            // The world's own field always reports area number 0.
            EXPECT_EQ(ctrl->GetAreaNumber(), 0);
        }
    }
}

TEST_F(AreaCtrlTest, FieldModelsOfNumberedAreas)
{
    UseFieldType(1);
    ctrl->SelectWorld(1, 2, 3, true);
    struct Case {
        int32_t number;
        List want;
    } cases[] = {
        {8, {"0:XALLOW0.QMS", "18:SE4_7.QMS", "18:SE4_8.QMS", "15:TOWN_Z.QMS"}},
        {12, {"0:XALLOW0.QMS", "18:SE1_6.QMS", "18:SE4_9.QMS", "15:TOWN_Z.QMS"}},
        {16, {"0:XALLOW0.QMS", "15:TOWN_Z.QMS"}},  // no static definition: see below
        {1, {"0:XALLOW0.QMS", "18:SE1_5.QMS", "15:TOWN_Z.QMS"}},
        {13, {"0:XALLOW0.QMS", "18:SE4_3.QMS", "15:TOWN_Z.QMS"}},
    };
    // Area 16 is a stage only through a definition (an event group's).
    AreaDefinition stage16;
    stage16.word[kDefNumber] = 16;
    stage16.word[kDefStage] = 1;
    game.paramsHere = &stage16;
    // With the stage definition in place, area 16 queues SE1_2 instead of only the town extra
    // model.
    cases[2].want = {"0:XALLOW0.QMS", "18:SE1_2.QMS", "15:TOWN_Z.QMS"};
    for (const Case& c : cases) {
        game.party.field = c.number;
        ResetLoadList();
        ctrl->LoadAreaModels(1);
        EXPECT_EQ(Queued(), c.want) << c.number;
        EXPECT_EQ(ctrl->GetAreaNumber(), c.number);
    }
    // Cleared so the cases below run without a definition.
    game.paramsHere = nullptr;

    // A numbered area without a definition is no stage and takes the first sky set.
    game.party.field = 14;
    ResetLoadList();
    ctrl->LoadAreaModels(1);
    EXPECT_EQ(Queued(), (List{"0:XALLOW0.QMS", "16:FIELD_B.QMS", "16:SFZAIR1.QMS"}));

    // A non-stage definition with variant 3 queues the second sky set.
    AreaDefinition open19;
    open19.word[kDefNumber] = 19;
    open19.word[kDefVariant] = 3;
    game.paramsHere = &open19;
    game.party.field = 19;
    ResetLoadList();
    ctrl->LoadAreaModels(1);
    EXPECT_EQ(Queued(), (List{"0:XALLOW0.QMS", "16:FIELD_B1.QMS", "16:SFZAIR1.QMS"}));
    // Variant 2 goes back to the first sky set.
    open19.word[kDefVariant] = 2;
    ResetLoadList();
    ctrl->LoadAreaModels(1);
    EXPECT_EQ(Queued(), (List{"0:XALLOW0.QMS", "16:FIELD_B.QMS", "16:SFZAIR1.QMS"}));
    game.paramsHere = nullptr;
}

TEST(AreaModelLists, SkySetsAndStageFiles)
{
    // Type 4 and type 10 both map to letter P. The second set appends "1" to the name, for example
    // FIELD_A1.QMS.
    const char* letters = "ABCDPGHIKMPQ";
    for (int32_t t = 0; t < 12; ++t) {
        EXPECT_EQ(std::string(GetSkySetModel(t, false)), std::string("FIELD_") + letters[t] + ".QMS");
        EXPECT_EQ(std::string(GetSkySetModel(t, true)), std::string("FIELD_") + letters[t] + "1.QMS");
    }
    EXPECT_EQ(GetSkySetModel(12, false), nullptr);
    struct Stage {
        int32_t number;
        const char* file;
    } stages[] = {{0, nullptr},       {1, "se1_5.qms"},  {2, "se2_3.qms"},  {3, "se2_4.qms"}, {4, "se3_2.qms"},
                  {5, "se3_4.qms"},   {6, "se4_3.qms"},  {7, "se4_5.qms"},  {8, "se4_7.qms"}, {9, "se1_6.qms"},
                  {12, "se1_6.qms"},  {13, "se4_3.qms"}, {14, nullptr},     {15, nullptr},    {16, "se1_2.qms"},
                  {17, "se1_1.qms"},  {18, "se2_1.qms"}, {19, nullptr},     {20, nullptr},    {21, "se1_6.qms"}};
    for (const Stage& s : stages) {
        if (s.file) {
            EXPECT_STREQ(GetStageModel(s.number), s.file) << s.number;
        } else {
            EXPECT_EQ(GetStageModel(s.number), nullptr) << s.number;
        }
    }
}

} // namespace
} // namespace areactl_test

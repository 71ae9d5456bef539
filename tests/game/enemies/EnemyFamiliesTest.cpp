/*
 * Checks the family tables and the classes built from them. It covers how an id maps to family,
 * variant and model base, that ids outside the table map to nothing, and that each family's base
 * code comes from the model code of its first record. With the shared enemy fixture it checks that
 * every id spawns its family's class with the right variant and rank, the attack weights of some
 * ranks, EG's special sub-kinds and their record copies, and what the authored records must carry
 * for lunges and for ET's motions.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <typeindex>
#include <vector>

#include "EnemyFixture.h"

#include "area/ActorSpawnRecord.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFactory.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"
#include "game/records/GameRecords.h"

namespace {

struct FamilyCase {
    int32_t id;
    int32_t family;
    int32_t variant;
    int32_t modelBase;
};

TEST(EnemyFamilies, IdsMapToFamilyVariantAndModelBase)
{
    // The model base is not always the family's first id. Family 14 starts at 197, yet 207 to 210
    // use 207, and 211 goes back to 197.
    const FamilyCase cases[] = {
        { 0, 0, 0, 0 },       { 12, 0, 12, 0 },     { 13, 1, 0, 13 },    { 47, 3, 12, 35 },
        { 48, 4, 0, 48 },     { 131, 10, 0, 131 },  { 170, 10, 39, 131 }, { 171, 11, 0, 171 },
        { 197, 14, 0, 197 },  { 206, 14, 9, 197 },  { 207, 14, 10, 207 }, { 210, 14, 13, 207 },
        { 211, 14, 14, 197 }, { 221, 14, 24, 197 }, { 292, 21, 0, 292 },  { 306, 21, 14, 292 },
    };
    for (const FamilyCase& c : cases) {
        int32_t family = 0;
        int32_t variant = 0;
        // ASSERT stops the test at the first id that fails to map, before its outputs are
        // compared.
        ASSERT_TRUE(IdToFamily(c.id, &family, &variant)) << c.id;
        EXPECT_EQ(family, c.family) << c.id;
        EXPECT_EQ(variant, c.variant) << c.id;
        EXPECT_EQ(GetModelBaseId(c.id), c.modelBase) << c.id;
        EXPECT_EQ(IsFamilyBaseVariant(c.id), c.variant == 0) << c.id;
    }
}

TEST(EnemyFamilies, IdsOutsideTheTableBelongToNoFamily)
{
    // The ids checked are -1 below the table, 307 just past the last id 306, and one far outside.
    for (int32_t id : { -1, 307, 1000 }) {
        int32_t family = 0;
        int32_t variant = 0;
        EXPECT_FALSE(IdToFamily(id, &family, &variant)) << id;
        // A failed lookup must set both outputs to -1, not leave them untouched.
        EXPECT_EQ(family, -1);
        EXPECT_EQ(variant, -1);
        EXPECT_EQ(GetModelBaseId(id), -1);
        EXPECT_FALSE(IsFamilyBaseVariant(id));
    }
    ActorSpawnRecord spawn {};
    InitSpawnRecord(spawn);
    spawn.type = 307;
    // The factory returns null for a type outside the table, so callers can skip it.
    EXPECT_EQ(CreateEnemyFromRecord(spawn), nullptr);
}

TEST(EnemyFamilies, BaseCodesFollowTheRecordsModelCodes)
{
    // A family's first id is the sum of the variant counts of the families before it. For example,
    // family 1 starts at 13 because family 0 covers ids 0 to 12.
    for (int32_t family = 0; family < kEnemyFamilyCount; ++family) {
        int32_t first = 0;
        for (int32_t f = 0; f < family; ++f) {
            first += GetEnemyFamily(f)->variantCount;
        }
        const EnemyRecord* record = GetEnemyRecord(first);
        ASSERT_NE(record, nullptr);
        // "e1x1" -> "E1X1.QMS"
        char expected[16] = {};
        for (size_t i = 0; i < 4; ++i) {
            // Each char is cast to unsigned char before toupper, since passing a negative char is
            // undefined.
            expected[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(record->modelCode[i])));
        }
        // expected is zero-filled, so after four characters strcat appends the suffix at index 4.
        std::strcat(expected, ".QMS");
        EXPECT_STREQ(GetFamilyBaseCode(family), expected) << family;
    }
    // 22 is one past the last of the 22 families listed in Transcription, so it has no base code.
    EXPECT_EQ(GetFamilyBaseCode(22), nullptr);
}

} // namespace

namespace family_classes {

using enemy_test::EnemyTest;

// The families' id runs and the rank of every id, written out run by run.
struct RankRun {
    int32_t first;
    int32_t last;
    // Runs are inclusive of first and last. Ranks need not rise from run to run: EH's 181 drops
    // back to rank 3 after 180's rank 4.
    int16_t rank;
};
struct FamilyRuns {
    std::type_index type;
    std::vector<RankRun> runs;
};

const std::vector<FamilyRuns>& Transcription()
{
    // Built once on first use and shared by every later call.
    static const std::vector<FamilyRuns> table = {
        { typeid(CEnemyE1), { { 0, 0, 0 }, { 1, 2, 1 }, { 3, 4, 2 }, { 5, 6, 3 }, { 7, 9, 4 }, { 10, 12, 5 } } },
        { typeid(CEnemyE2), { { 13, 13, 0 }, { 14, 15, 1 }, { 16, 18, 2 }, { 19, 21, 3 } } },
        { typeid(CEnemyE3), { { 22, 22, 0 }, { 23, 28, 1 }, { 29, 34, 2 } } },
        { typeid(CEnemyE4), { { 35, 35, 0 }, { 36, 41, 1 }, { 42, 47, 2 } } },
        { typeid(CEnemyEA), { { 48, 48, 0 }, { 49, 51, 1 }, { 52, 55, 2 }, { 56, 60, 3 }, { 61, 65, 4 } } },
        { typeid(CEnemyEB), { { 66, 66, 0 }, { 67, 69, 1 }, { 70, 72, 2 }, { 73, 78, 3 } } },
        { typeid(CEnemyEC), { { 79, 79, 0 }, { 80, 82, 1 }, { 83, 85, 2 }, { 86, 88, 3 } } },
        { typeid(CEnemyED), { { 89, 89, 0 }, { 90, 92, 1 }, { 93, 96, 2 }, { 97, 99, 3 }, { 100, 103, 4 } } },
        { typeid(CEnemyEE), { { 104, 104, 0 }, { 105, 107, 1 }, { 108, 112, 2 }, { 113, 117, 3 } } },
        { typeid(CEnemyEF),
          { { 118, 118, 0 }, { 119, 121, 1 }, { 122, 123, 2 }, { 124, 125, 3 }, { 126, 130, 4 } } },
        { typeid(CEnemyEG),
          { { 131, 131, 0 },
            { 132, 140, 1 },
            { 141, 145, 2 },
            { 146, 152, 3 },
            { 153, 159, 4 },
            { 160, 162, 5 },
            { 163, 170, 6 } } },
        { typeid(CEnemyEH), { { 171, 171, 0 }, { 172, 174, 1 }, { 175, 177, 2 }, { 178, 179, 3 }, { 180, 180, 4 }, { 181, 181, 3 } } },
        { typeid(CEnemyEI), { { 182, 182, 0 }, { 183, 187, 1 } } },
        { typeid(CEnemyEK), { { 188, 188, 0 }, { 189, 190, 1 }, { 191, 193, 2 }, { 194, 196, 3 } } },
        { typeid(CEnemyEL), { { 197, 197, 0 }, { 198, 200, 1 }, { 201, 206, 2 }, { 207, 210, 3 }, { 211, 221, 4 } } },
        { typeid(CEnemyEP), { { 222, 222, 0 }, { 223, 225, 1 }, { 226, 229, 2 }, { 230, 232, 3 } } },
        { typeid(CEnemyES), { { 233, 233, 0 }, { 234, 236, 1 }, { 237, 239, 2 }, { 240, 242, 3 } } },
        { typeid(CEnemyET), { { 243, 243, 0 }, { 244, 248, 1 } } },
        { typeid(CEnemyEU),
          { { 249, 249, 0 },
            { 250, 252, 1 },
            { 253, 255, 2 },
            { 256, 261, 3 },
            { 262, 265, 4 },
            { 266, 266, 5 },
            { 267, 270, 6 } } },
        { typeid(CEnemyEV), { { 271, 271, 0 }, { 272, 274, 1 }, { 275, 277, 2 }, { 278, 279, 3 }, { 280, 282, 4 } } },
        { typeid(CEnemyEW), { { 283, 283, 0 }, { 284, 285, 1 }, { 286, 288, 2 }, { 289, 291, 3 } } },
        { typeid(CEnemyEZ), { { 292, 292, 0 }, { 293, 295, 1 }, { 296, 300, 2 }, { 301, 306, 3 } } },
    };
    return table;
}

TEST_F(EnemyTest, EveryIdSpawnsItsFamilysClassWithItsVariantAndRank)
{
    AddPlayer(24000.0f, 24000.0f);
    int32_t expectedId = 0;
    for (size_t family = 0; family < Transcription().size(); ++family) {
        const FamilyRuns& f = Transcription()[family];
        const int32_t familyFirst = f.runs.front().first;
        for (const RankRun& run : f.runs) {
            for (int32_t id = run.first; id <= run.last; ++id) {
                // Ids must follow on from 0 with no gap, so a gap or overlap in the runs fails at
                // the first id affected.
                ASSERT_EQ(id, expectedId) << "the transcription skips an id";
                ++expectedId;
                std::unique_ptr<CEnemy> e(CreateEnemyFromRecord(SpawnAt(id, 24000.0f, 23000.0f)));
                ASSERT_NE(e, nullptr) << id;
                EXPECT_EQ(std::type_index(typeid(*e)), f.type) << id;
                EXPECT_EQ(e->family, static_cast<int32_t>(family)) << id;
                // The variant is counted from the family's first id, not from the start of its
                // run.
                EXPECT_EQ(e->variant, id - familyFirst) << id;
                EXPECT_EQ(e->rank, run.rank) << id;
                EXPECT_EQ(EnemyRankOf(id), run.rank) << id;
                EXPECT_EQ(e->aiState, CEnemy::kAiIdle) << id;
                EXPECT_EQ(e->currentMotion, CEnemy::kMotionStand) << id;
                EXPECT_EQ(e->previousMotion, -1) << id;
            }
        }
    }
    // Together with the gap check, this shows the runs cover every record exactly once.
    EXPECT_EQ(expectedId, kEnemyRecordCount);
    EXPECT_EQ(EnemyRankOf(307), -1);
}

TEST_F(EnemyTest, SkillFavouringRanksWeighTheirFirstFourSlotsOneToFour)
{
    AddPlayer(24000.0f, 24000.0f);
    // E3 and E4 ranks 1 and 2, and EG rank 4, favour slots 2 and 3; the others keep the shared
    // weights, which sum to 1.
    const std::pair<int32_t, bool> cases[] = { { 22, false }, { 23, true }, { 34, true }, { 35, false },
                                               { 36, true },  { 47, true }, { 153, true }, { 146, false } };
    for (const auto& [id, favoured] : cases) {
        std::unique_ptr<CEnemy> e(CreateEnemyFromRecord(SpawnAt(id, 24000.0f, 23000.0f)));
        ASSERT_NE(e, nullptr);
        if (favoured) {
            EXPECT_FLOAT_EQ(e->attackSlots[0].weight, 0.1f) << id;
            EXPECT_FLOAT_EQ(e->attackSlots[1].weight, 0.1f) << id;
            EXPECT_FLOAT_EQ(e->attackSlots[2].weight, 0.4f) << id;
            EXPECT_FLOAT_EQ(e->attackSlots[3].weight, 0.4f) << id;
        } else {
            float sum = 0.0f;
            // Only the slots the enemy uses, up to attackSlotCount, are summed.
            for (int32_t i = 0; i < e->attackSlotCount; ++i)
                sum += e->attackSlots[i].weight;
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << id;
        }
    }
}

TEST_F(EnemyTest, EgSpecialIdsAreMarkedWithTheirSubKindAndFarReachingCopies)
{
    AddPlayer(24000.0f, 24000.0f);
    const std::pair<int32_t, int16_t> cases[] = { { 131, 0 }, { 132, 0 }, { 133, 1 }, { 136, 2 }, { 137, 3 },
                                                  { 140, 4 }, { 141, 0 }, { 142, 1 }, { 145, 4 }, { 148, 0 },
                                                  { 151, 3 }, { 156, 1 }, { 159, 4 }, { 160, 0 }, { 170, 0 } };
    for (const auto& [id, subKind] : cases) {
        EXPECT_EQ(CEnemyEG::SpecialSubKind(id), subKind) << id;
        std::unique_ptr<CEnemy> made(CreateEnemyFromRecord(SpawnAt(id, 24000.0f, 23000.0f)));
        auto* e = dynamic_cast<CEnemyEG*>(made.get());
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->IsSpecial(), subKind != 0) << id;
        // Sub-kinds 3 and 4 get their own copy of the record with sight range 50000; the other ids
        // use the shared table record.
        const bool far = subKind == 3 || subKind == 4;
        EXPECT_EQ(&e->Record() != GetEnemyRecord(id), far) << id;
        EXPECT_EQ(e->Ai().sightRange == 50000.0f, far) << id;
    }
    // The shared record keeps its own ranges.
    EXPECT_NE(GetEnemyRecord(137)->ai.sightRange, 50000.0f);
}

// What the families rely on in the authored records: ET's stopping and starting motions, and for
// every lunging id an attack motion and a lunge that can start and stop: its minimum distance (249's
// is its keep range, which it must have) lies below the range at which it engages.
TEST(EnemyFamilyRecords, CarryWhatTheFamiliesUse)
{
    for (int32_t id = 244; id <= 248; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        ASSERT_NE(r, nullptr);
        for (int32_t motion : { 6, 7, 11, 12 }) {
            // The name is checked for null first, since the string comparison would read through a
            // null pointer.
            ASSERT_NE(r->motionNames[motion], nullptr) << id;
            EXPECT_STRNE(r->motionNames[motion], "") << id << " motion " << motion;
        }
    }
    for (int32_t id : { 89, 104, 118, 182, 188, 222, 233, 249, 271 }) {
        const EnemyRecord* r = GetEnemyRecord(id);
        const EnemyLunge* lunge = FindEnemyLunge(id);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(lunge, nullptr) << id;
        EXPECT_GT(r->ai.walkSpeed, 0.0f) << id;
        EXPECT_STRNE(r->motionNames[0], "") << id;
        // kLungeKeepRange marks a lunge that takes the record's keep range as its minimum
        // distance.
        const bool byKeepRange = lunge->minimumDistance == kLungeKeepRange;
        const float minimum = byKeepRange ? r->ai.keepRange : lunge->minimumDistance;
        // A lunge that stops at the keep range needs one, or it would only stop when its frames run out.
        if (byKeepRange) {
            EXPECT_GT(r->ai.keepRange, 0.0f) << id;
        }
        // The minimum must lie below the engage range, or the lunge could never start before it
        // had to stop.
        EXPECT_LT(minimum, r->ai.engageRange) << id;
    }
}

} // namespace family_classes

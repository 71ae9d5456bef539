#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "area/ActorSpawnRecord.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFactory.h"
#include "game/enemies/EnemyFamilies.h"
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
    const FamilyCase cases[] = {
        { 0, 0, 0, 0 },       { 12, 0, 12, 0 },     { 13, 1, 0, 13 },    { 47, 3, 12, 35 },
        { 48, 4, 0, 48 },     { 131, 10, 0, 131 },  { 170, 10, 39, 131 }, { 171, 11, 0, 171 },
        { 197, 14, 0, 197 },  { 206, 14, 9, 197 },  { 207, 14, 10, 207 }, { 210, 14, 13, 207 },
        { 211, 14, 14, 197 }, { 221, 14, 24, 197 }, { 292, 21, 0, 292 },  { 306, 21, 14, 292 },
    };
    for (const FamilyCase& c : cases) {
        int32_t family = 0;
        int32_t variant = 0;
        ASSERT_TRUE(IdToFamily(c.id, &family, &variant)) << c.id;
        EXPECT_EQ(family, c.family) << c.id;
        EXPECT_EQ(variant, c.variant) << c.id;
        EXPECT_EQ(GetModelBaseId(c.id), c.modelBase) << c.id;
        EXPECT_EQ(IsFamilyBaseVariant(c.id), c.variant == 0) << c.id;
    }
}

TEST(EnemyFamilies, IdsOutsideTheTableBelongToNoFamily)
{
    for (int32_t id : { -1, 307, 1000 }) {
        int32_t family = 0;
        int32_t variant = 0;
        EXPECT_FALSE(IdToFamily(id, &family, &variant)) << id;
        EXPECT_EQ(family, -1);
        EXPECT_EQ(variant, -1);
        EXPECT_EQ(GetModelBaseId(id), -1);
        EXPECT_FALSE(IsFamilyBaseVariant(id));
    }
    ActorSpawnRecord spawn {};
    InitSpawnRecord(spawn);
    spawn.type = 307;
    EXPECT_EQ(CreateEnemyFromRecord(spawn), nullptr);
}

TEST(EnemyFamilies, BaseCodesFollowTheRecordsModelCodes)
{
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
            expected[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(record->modelCode[i])));
        }
        std::strcat(expected, ".QMS");
        EXPECT_STREQ(GetFamilyBaseCode(family), expected) << family;
    }
    EXPECT_EQ(GetFamilyBaseCode(22), nullptr);
}

} // namespace

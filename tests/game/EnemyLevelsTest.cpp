// The enemy levels the game answers the area code: each enemy record's level, 0 for an id without
// a record, and no top level for the current world while no area controller exists.
#include <gtest/gtest.h>

#include <algorithm>

#include "area/AreaCtrl.h"
#include "game/flow/GameServices.h"
#include "game/records/GameRecords.h"

namespace {

TEST(EnemyLevels, TheGameAnswersEachRecordsLevelAndZeroWithoutARecord)
{
    CGameServices game;
    IAreaGameServices& area = game;
    int32_t highest = 0;
    for (int32_t id = -2; id < 400; ++id) {
        const EnemyRecord* record = GetEnemyRecord(id);
        ASSERT_EQ(area.GetEnemyLevel(id), record != nullptr ? record->level : 0) << "enemy " << id;
        highest = std::max(highest, area.GetEnemyLevel(id));
    }
    // Both event classes exist among the records: up to 47 and 48 or more.
    EXPECT_GE(highest, 48);
    EXPECT_GT(area.GetEnemyLevel(0), 0);

    ASSERT_EQ(g_pAreaCtrl, nullptr);
    EXPECT_EQ(area.GetAreaTopEnemyLevel(nullptr), 0);
}

} // namespace

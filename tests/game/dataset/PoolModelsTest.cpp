// The enemies' models in the built packs: whatever enemy an area's pool takes, every model the pool
// queues for it is in the packs' directories (one missing name would fail the area's whole load).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actors/AreaPools.h"
#include "game/records/GameRecords.h"
#include "loader/LoadList.h"
#include "loader/LoaderState.h"

namespace {

constexpr int32_t kEnemyIds = 307;

TEST(PoolModels, EveryEnemysQueuedModelsAreInThePacks)
{
    int32_t enemies = 0;
    for (int32_t id = 0; id < kEnemyIds; ++id) {
        if (GetEnemyRecord(id) == nullptr)
            continue;
        ++enemies;
        ResetAreaPools();
        ResetLoadList();
        AddEnemyToAreaPool(id);
        QueueAreaModels();
        const LoaderTables& t = GetLoaderTables();
        EXPECT_GE(t.loadCount, 1u) << "enemy " << id;
        std::vector<std::string> missing;
        for (uint32_t i = 0; i < t.loadCount; ++i)
            if (FindModelTableEntry(&t.load[i]) == nullptr)
                missing.push_back(std::to_string(t.load[i].type) + ":" + t.load[i].name);
        EXPECT_EQ(missing, std::vector<std::string> {}) << "enemy " << id;
    }
    EXPECT_GT(enemies, 0);
    ResetAreaPools();
    ResetLoadList();
}

} // namespace

// The worlds of the built data set (the demo area of save slot 0 and data/OnlineEvent.dat) were
// written with the enemy records: their field spawn points weigh the world's enemies by their size
// classes. Where none of a world's three enemies is a large one (class 1, which comes alone), every
// point holds a group of two to four; elsewhere a point may hold a large enemy alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "game/records/GameRecords.h"
#include "support/BuildPaths.h"

namespace {

struct Tally {
    int points = 0;
    int grouped = 0;        // points with 2-4 choices
    int smallWorlds = 0;    // fields whose three enemies all come in groups
};

// Every spawn point's choices must fit the roll's total weight of 4.0 by the records' size classes.
void CheckWorlds(const std::vector<CWorldData*>& worlds, Tally& tally)
{
    for (const CWorldData* world : worlds) {
        const CFieldLayout* field = world->Field();
        if (!field)
            continue;
        int32_t ids[3] = {};
        world->GetEnemyIds(ids, 0, 0);   // as the field roll takes them
        bool anyLarge = false;
        for (int32_t id : ids) {
            ASSERT_NE(GetEnemyRecord(id), nullptr) << id;
            anyLarge |= GetEnemyRecord(id)->groupSize == 1;
        }
        tally.smallWorlds += anyLarge ? 0 : 1;
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t z = 0; z < 40; ++z) {
                const CFieldObject* o = field->AnchorAt(x, z);
                if (!o || o->type != 8)
                    continue;
                const auto& choices = static_cast<const CFieldSpawnPoint*>(o)->choices;
                ASSERT_GE(choices.size(), anyLarge ? 1u : 2u);
                ASSERT_LE(choices.size(), 4u);
                float total = 0.0f;
                for (int32_t k : choices) {
                    ASSERT_GE(k, 0);
                    ASSERT_LT(k, 3);
                    total += EnemyGroupWeight(static_cast<int32_t>(GetEnemyRecord(ids[k])->groupSize));
                }
                EXPECT_LE(total, 4.0f);
                ++tally.points;
                tally.grouped += choices.size() >= 2 ? 1 : 0;
            }
    }
}

} // namespace

TEST(SpawnChoices, DemoAreaFieldsHoldEnemyGroups)
{
    SetSaveDirectory(std::string(BinaryDir()) + "/run-template/save");
    CAreaData area;
    ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
    SetSaveDirectory("save");
    Tally tally;
    CheckWorlds(area.Worlds(), tally);
    ASSERT_GT(tally.points, 0);
    EXPECT_GT(tally.smallWorlds, 0);
    EXPECT_GT(tally.grouped, 0);
}

TEST(SpawnChoices, OnlineEventFieldsHoldEnemyGroups)
{
    COnlineEventArea events;
    events.Reset();
    ASSERT_EQ(events.Load(std::string(BinaryDir()) + "/data/OnlineEvent.dat"), 1);
    Tally tally;
    CheckWorlds(events.Worlds(), tally);
    ASSERT_GT(tally.points, 0);
    EXPECT_GT(tally.smallWorlds, 0);
    EXPECT_GT(tally.grouped, 0);
}

// The operator program in process with a scripted player over loopback: the party is moved to a
// field of the demo area by a call on the game queue, an enemy group is placed there, the map
// screens' snapshot lists show it, and the player takes an item from one of the standing enemies:
// the party hears 398 with an item of the enemy's drop list and the child left in its place, and
// the child wakes with 552.
#include "FieldRoad.h"

#include "area/ActorSnapshot.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/units/UnitKind.h"

namespace operator_e2e {
namespace {

// An enemy that stands alone or in a group, is its family's base variant and has drops.
int32_t StandingEnemyWithDrops()
{
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IsFamilyBaseVariant(id) && r->drops[0] != 0)
            return id;
    }
    return -1;
}

using EnemyItemRoad = FieldRoad;

TEST_F(EnemyItemRoad, ATakenEnemyOfAPlacedGroupGivesItsDropAndAWakingChild)
{
    OpenDemoArea();
    Member& ann = Join("Ann");
    const uint8_t key = ann.game->Join().clientId;

    // The party goes to the first world's field (its party step is left as it stands).
    ASSERT_TRUE(BringPartyToField({ key }));

    // A group of the chosen enemy a little ahead of the player.
    const int32_t enemyType = StandingEnemyWithDrops();
    ASSERT_GE(enemyType, 0);
    const EnemyRecord* record = GetEnemyRecord(enemyType);
    const std::vector<int16_t> placed = PlaceEnemies(enemyType, key, 800.0f);
    ASSERT_FALSE(placed.empty());

    // The map screens see the group in the enemy list of the snapshots.
    size_t shown = 0;
    {
        CActorSnapshotLists& lists = GetAreaStore()->snapshots;
        lists.Lock();
        for (const CActorSnapshot* s : lists.List(1))
            shown += s->type == enemyType && s->kind == kSpawnKindEnemy ? 1 : 0;
        lists.Unlock();
    }
    EXPECT_GE(shown, placed.size());

    // Ann takes an item from the first of them, named twice.
    const size_t mark = ann.game->Mark();
    ASSERT_TRUE(ann.game->SendControl(peers::EncodeEnemyItemEvent(key, 2, 1, { placed[0], placed[0] })));
    ASSERT_TRUE(Until([&] {
        return !ann.game->EnemyItemResults().empty() || ann.game->EnemyItemFailures() > 0;
    }));
    ASSERT_EQ(ann.game->EnemyItemFailures(), 0);
    const peers::EnemyItemResult result = ann.game->EnemyItemResults().front();
    EXPECT_EQ(result.key, key);
    EXPECT_EQ(result.lootKind, 2);
    ASSERT_EQ(result.entries.size(), 1u);
    const peers::EnemyItemEntry entry = result.entries[0];
    EXPECT_EQ(entry.sourceId, static_cast<uint16_t>(placed[0]));
    bool fromDrops = false;
    for (uint32_t drop : record->drops)
        fromDrops = fromDrops || (entry.category == ((drop >> 16) & 0xFF) && entry.index == (drop & 0xFFFF));
    EXPECT_TRUE(fromDrops) << int(entry.category) << " " << entry.index;
    EXPECT_NE(entry.childId, entry.sourceId);
    EXPECT_TRUE(ann.game->WokenEnemies().empty());

    // The child waits, then wakes once with 552.
    int16_t childState = -1;
    ASSERT_TRUE(OnGame([&] {
        if (CActor* child = TheActorManager().FindEnemyById(entry.childId))
            childState = child->state;
    }));
    EXPECT_EQ(childState, CEnemy::kStateWaiting);
    ASSERT_TRUE(Until([&] { return !ann.game->WokenEnemies().empty(); }));
    EXPECT_EQ(ann.game->WokenEnemies(), std::vector<uint8_t> { static_cast<uint8_t>(entry.childId) });
    EXPECT_TRUE(ann.game->Received(peers::kEnemyControlFamily, peers::kEcCodeEnemyWoke, mark));
    EXPECT_EQ(ann.game->BadBodies(), 0);
}

} // namespace
} // namespace operator_e2e

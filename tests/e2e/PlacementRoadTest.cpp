// The operator program in process with scripted players over loopback, on what the area's placement
// does to play: the boss of a numbered stage keeps the party in battle from the battle's opening to
// the boss's end however far the party stands from it; an enemy chasing a player across a barrel
// stops at the barrel's collider instead of walking through it; and the blocker in front of a
// warning room stands in a numbered area's dungeon exactly when the character store's room records
// name the room behind it; and the field's structures forget their states at every frame of play.
#include "FieldRoad.h"

#include "area/DungeonArea.h"
#include "area/DungeonAreaInternal.h"
#include "area/FieldArea.h"
#include "area/WorldData.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "model/SceneNode.h"

#include <cmath>

namespace operator_e2e {
namespace {

constexpr int32_t kBarrelType = 4;
// A numbered area that is no stage: its field and dungeons are the selected world's.
constexpr int32_t kNumberedArea = 14;

class PlacementRoad : public FieldRoad {
protected:
    // The party moves as `move` asks on the game thread, and the move is finished as the players'
    // arrivals and the kind's party step would finish it. False, with a failure, when it did not.
    bool MoveParty(std::function<void()> move, int32_t kind, const std::vector<uint8_t>& keys)
    {
        EXPECT_TRUE(OnGame(std::move(move)));
        bool held = false, arrived = false;
        const bool done = Until([&] {
            OnGame([&] {
                const CAreaModeCtrl& mode = GetAreaModeCtrl();
                const bool ready = mode.kind == kind && g_pTaskMother != nullptr && g_pTaskMother->step == 0
                    && g_pTaskEntry != nullptr && TheActorManager().Location()[0] == kind;
                // The built area holds the entry task until every player has arrived.
                if (ready && g_pTaskEntry->state == TASK_FROZEN) {
                    held = true;
                    for (uint8_t key : keys)
                        g_pTaskEntry->OnArrival(key);
                }
                arrived = ready && held && g_pTaskEntry->state != TASK_FROZEN;
            });
            return arrived;
        }, 30000);
        if (!done) {
            ADD_FAILURE() << "the party did not arrive in kind " << kind;
            return false;
        }
        return OnGame([] { ResumePartyAfterStep(); });
    }
    bool MoveParty(int32_t kind, int32_t id, const std::vector<uint8_t>& keys)
    {
        return MoveParty([=] { GetAreaModeCtrl().ChangeAreaByKind(kind, id); }, kind, keys);
    }
};

CBoss* TheBoss()
{
    return g_pTaskBoss != nullptr ? g_pTaskBoss->boss.get() : nullptr;
}

// Every player's unit 12000 away from the boss on its own side, far beyond the battle radius.
void KeepPartyAway(CBoss& boss)
{
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        CPlayer* p = clients.GetActivePlayerBySlot(slot);
        if (p == nullptr || p->unit == nullptr)
            continue;
        const float angle = 2.0943951f * static_cast<float>(slot);
        p->unit->position[0] = boss.position[0] + 12000.0f * std::cos(angle);
        p->unit->position[1] = boss.position[1] + 12000.0f * std::sin(angle);
    }
}

TEST_F(PlacementRoad, ANumberedStagesBossKeepsThePartyInBattleForTheWholeFight)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : { "Ann", "Bob", "Cid" })
        Join(name);
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 13); }));
    bool opened = false;
    ASSERT_TRUE(Until([&] {
        OnGame([&] {
            opened = TheBoss() != nullptr && GetAreaBossState() == kAreaBossBattle && GetClientManager().partyCode == 486;
        });
        return opened;
    }));
    for (auto& m : members)
        EXPECT_TRUE(m->game->EnterBossStage());
    ASSERT_TRUE(Until([&] {
        return std::all_of(members.begin(), members.end(), [](auto& m) { return !m->game->BossEnds().empty(); });
    }));

    // From the opening until the three defeat reports have taken the boss's HP, the party stands
    // far from it and is in battle at every frame.
    int32_t frames = 0, calm = 0;
    float radius = 0.0f;
    bool ended = false;
    const auto sample = [&] {
        OnGame([&] {
            CBoss* boss = TheBoss();
            if (boss == nullptr || boss->hp <= 0) {
                ended = true;
                return;
            }
            KeepPartyAway(*boss);
            ++frames;
            calm += GetAreaModeCtrl().battleState != 1 ? 1 : 0;
            radius = GetAreaModeCtrl().battleRadius;
        });
    };
    for (int i = 0; i < 150; ++i) {
        Frame();
        sample();
    }
    for (auto& m : members)
        ASSERT_TRUE(m->game->SendBossDefeatReport());
    ASSERT_TRUE(Until([&] {
        sample();
        return ended;
    }));
    EXPECT_GE(frames, 150);
    EXPECT_EQ(calm, 0) << "frames out of battle while the boss stood";
    EXPECT_EQ(radius, -1.0f);

    // The party stood beyond the usual battle radius: with it the battle calms down.
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().battleRadius = CAreaModeCtrl::kBattleRadius; }));
    int32_t state = 1;
    EXPECT_TRUE(Until([&] {
        OnGame([&] { state = GetAreaModeCtrl().battleState; });
        return state != 1;
    }));
}

TEST_F(PlacementRoad, AnEnemyWalkingIntoABarrelStopsAtItsCollider)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann" });
    ASSERT_EQ(keys.size(), 1u);
    float ann[3] = {};
    ASSERT_TRUE(PlayerPosition(keys[0], ann));

    // A lone enemy of a family's base variant 700 along x from Ann, and a barrel on its way to her,
    // touching it: the enemy must pass the barrel to come within its reach of Ann.
    int32_t type = -1;
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount && type < 0; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IsFamilyBaseVariant(id) && r->groupSize == 1
            && r->ai.sightRange > 1200.0f)
            type = id;
    }
    ASSERT_GE(type, 0);
    const float enemyRadius = GetEnemyRecord(type)->collisionRadius;
    float barrel[3] = {};
    float barrelRadius = 0.0f;
    int16_t enemyId = -1;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = kBarrelType;
        r.source = 0;
        r.groundSnap = -1;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
        r.position[0] = ann[0] + 480.0f;
        r.position[1] = ann[1];
        r.position[2] = ann[2];
        if (CActor* b = manager.SpawnPlacedObject(r)) {
            std::copy(b->position, b->position + 3, barrel);
            barrelRadius = b->collider.radius;
        }
        const float at[3] = { ann[0] + 700.0f, ann[1], ann[2] };
        if (CActor* e = SpawnFieldEnemy(type, at))
            enemyId = e->idByte;
    }));
    ASSERT_GT(barrelRadius, 0.0f);
    ASSERT_GE(enemyId, 0);

    // The enemy goes for Ann and comes up to the barrel; frame by frame, the barrel's collider keeps
    // it out: the two overlap by less than half the enemy's radius (a probe's last step may
    // overstep a little before the next frame's push-out), where walking through would cross the
    // barrel's middle.
    float nearest = 1e9f, nearestToAnn = 1e9f;
    for (int i = 0; i < 300; ++i) {
        Frame();
        OnGame([&] {
            CActor* e = TheActorManager().FindEnemyById(enemyId);
            if (e == nullptr)
                return;
            nearest = std::min(nearest, std::hypot(e->position[0] - barrel[0], e->position[1] - barrel[1]));
            nearestToAnn = std::min(nearestToAnn, std::hypot(e->position[0] - ann[0], e->position[1] - ann[1]));
        });
    }
    EXPECT_LT(nearestToAnn, 700.0f) << "the enemy never went for Ann";
    EXPECT_LT(nearest, barrelRadius + enemyRadius + 150.0f) << "the enemy never came up to the barrel";
    EXPECT_GT(nearest, barrelRadius + enemyRadius / 2) << "the enemy walked into the barrel";
}

TEST_F(PlacementRoad, TheFieldsStructuresForgetTheirStatesWhileThePartyPlays)
{
    ASSERT_EQ(EnterField({ "Ann" }).size(), 1u);
    // What the game simulation may have marked on a structure is gone one frame of play later.
    int32_t structures = 0, change = -1;
    ASSERT_TRUE(OnGame([&] {
        auto* field = dynamic_cast<CFieldArea*>(g_pAreaCtrl->GetFieldArea());
        structures = field != nullptr ? field->StructureCount() : 0;
        change = g_pAreaCtrl->changeState;
        for (int32_t i = 0; i < structures; ++i)
            const_cast<CFieldStructure*>(field->Structure(i))->state = 7u;
    }));
    ASSERT_GT(structures, 0) << "the field has no structures";
    ASSERT_EQ(change, 0) << "the party does not play in the field";
    Frames(2);
    uint32_t left = 0;
    ASSERT_TRUE(OnGame([&] {
        const auto* field = dynamic_cast<const CFieldArea*>(g_pAreaCtrl->GetFieldArea());
        for (int32_t i = 0; field != nullptr && i < field->StructureCount(); ++i)
            left |= field->Structure(i)->state;
    }));
    EXPECT_EQ(left, 0u);
}

float RoomCentre(const CDungeonArea& dungeon, const DungeonRoomRow& row, int32_t axis)
{
    const int32_t span = RowSpan(row, dungeon.ClientTables(), row.w[0], row.w[1]);
    return static_cast<float>(row.w[2 + axis] + span / 2) * kPlayCell;
}

TEST_F(PlacementRoad, TheWarningBlockerStandsWhereTheRoomRecordsSay)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> keys = { static_cast<uint8_t>(Join("Ann").game->Join().clientId) };
    bool selected = false;
    ASSERT_TRUE(OnGame([&] {
        for (CWorldData* world : GetAreaStore()->GetArea()->Worlds())
            if (world->Dungeon1() != nullptr) {
                g_pAreaCtrl->SelectWorld(world->Id1(), world->Id2(), world->Id3(), true);
                selected = true;
                break;
            }
    }));
    ASSERT_TRUE(selected);
    ASSERT_TRUE(MoveParty(1, kNumberedArea, keys));
    ASSERT_TRUE(MoveParty(2, 0, keys));

    // The room shown, the room behind its last door and where that door lies; no blocker yet.
    int32_t shown = -1, behind = -1;
    float shownCentre[2] = {}, behindCentre[2] = {};
    AreaPos door;
    bool blocked = true;
    ASSERT_TRUE(OnGame([&] {
        auto* dungeon = dynamic_cast<CDungeonArea*>(g_pAreaCtrl->GetDungeon(0));
        if (dungeon == nullptr || dungeon->ClientTables() == nullptr)
            return;
        blocked = dungeon->Blocker() != nullptr;
        for (int32_t room = 0; room < kPlayRoomsPerFloor && shown < 0; ++room)
            if (dungeon->RoomInstance(0, room) != nullptr)
                shown = room;
        const DungeonClientTables& tables = *dungeon->ClientTables();
        for (const DungeonRoomRow& row : tables.rooms)
            if (row.w[0] == 0 && row.w[1] == shown) {
                shownCentre[0] = RoomCentre(*dungeon, row, 0);
                shownCentre[1] = RoomCentre(*dungeon, row, 1);
                for (int32_t k = 0; k < 4; ++k) {
                    if (!(row.w[9] & kDoorBits[k]))
                        continue;
                    behind = row.w[14 + k];
                    int32_t cells[2][2], across[2][2];
                    PlayDoorCells(row.w[2], row.w[3], RowSpan(row, &tables, 0, shown), kDoorBits[k], cells, across);
                    door.v[0] = (static_cast<float>(cells[0][0]) + 0.5f) * kPlayCell;
                    door.v[1] = (static_cast<float>(cells[0][1]) + 0.5f) * kPlayCell;
                }
            }
        for (const DungeonRoomRow& row : tables.rooms)
            if (row.w[0] == 0 && row.w[1] == behind) {
                behindCentre[0] = RoomCentre(*dungeon, row, 0);
                behindCentre[1] = RoomCentre(*dungeon, row, 1);
            }
    }));
    ASSERT_GE(shown, 0) << "no room shown";
    ASSERT_GE(behind, 0) << "room " << shown << " has no door";
    EXPECT_FALSE(blocked) << "a blocker without a room record";

    // The shown room goes into the room records; the party walks through its last door, and the
    // room behind it is closed towards the recorded room.
    bool recorded = false;
    ASSERT_TRUE(OnGame([&] {
        recorded = g_pCharacterStore != nullptr
            && g_pCharacterStore->SetKey(0, kNumberedArea, 0, 0, static_cast<int8_t>(shown));
    }));
    ASSERT_TRUE(recorded);
    ASSERT_TRUE(MoveParty([&] { g_pAreaCtrl->HandleExitRequest(door); }, 2, keys));
    float at[2] = {};
    int32_t room = -1;
    blocked = false;
    ASSERT_TRUE(OnGame([&] {
        room = GetAreaModeCtrl().room;
        auto* dungeon = dynamic_cast<CDungeonArea*>(g_pAreaCtrl->GetDungeon(0));
        if (dungeon == nullptr || dungeon->Blocker() == nullptr || dungeon->RoomInstance(0, behind) == nullptr)
            return;
        const plat::Mat4& m = dungeon->Blocker()->UpdateWorldMatrix();
        at[0] = m(3, 0);
        at[1] = m(3, 1);
        blocked = true;
    }));
    EXPECT_EQ(room, behind);
    ASSERT_TRUE(blocked) << "no blocker in room " << behind << " before recorded room " << shown;
    const float fromBlocker = std::hypot(at[0] - shownCentre[0], at[1] - shownCentre[1]);
    const float fromBehind = std::hypot(behindCentre[0] - shownCentre[0], behindCentre[1] - shownCentre[1]);
    EXPECT_LT(fromBlocker, fromBehind) << "the blocker does not stand towards the recorded room";
}

} // namespace
} // namespace operator_e2e

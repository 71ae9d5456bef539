// The operator program in process with three scripted players over loopback in a field of the demo
// area. An enemy placed near the party is seen by every player, moving (315) and acting (316); the
// defeat reports of all three remove it (347) and it is left out of the positions from then on. A
// chest placed near the party answers its first touch with 395 to the whole party and its second
// with 396 to the toucher alone (the demo field has no chest of its own). The enemies the field
// brings itself reach every player in the same way, and so do those a magic circle releases when a
// player comes near it.
#include "FieldRoad.h"

#include "client/EnemyControlCodec.h"
#include "client/EntryObjectCodec.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/objects/ObjectTypes.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace operator_e2e {
namespace {

// The first placed-object type that makes a small chest; -1 when there is none.
int32_t ChestType()
{
    for (int32_t type = 0; type < kObjectTypeCount; ++type) {
        const ObjectTypeRecord* r = GetObjectTypeRecord(type);
        if (r != nullptr && r->factory && (r->unitKind & 0x8000u) != 0)
            return type;
    }
    return -1;
}

class EntryEnemyRoad : public FieldRoad {
protected:
    // Every member's scripted player holds `seen`.
    bool EveryPlayer(const std::function<bool(const peers::ScriptedGamePlayer&)>& seen, int realMs = 60000)
    {
        return Until([&] {
            return std::all_of(members.begin(), members.end(), [&](const auto& m) { return seen(*m->game); });
        }, realMs);
    }

    static bool Contains(const std::vector<uint8_t>& ids, uint8_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(EntryEnemyRoad, EveryPlayerSeesAnEnemyAndTheDefeatReportsOfAllThreeRemoveIt)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(keys[0], at));
    const int32_t type = LoneEnemyType();
    ASSERT_GE(type, 0);

    int enemyId = -1;
    ASSERT_TRUE(OnGame([&] {
        const EnemyAiBlock& ai = GetEnemyRecord(type)->ai;
        const float distance = std::min(700.0f, ai.sightRange / 2);
        const float where[3] = { at[0] + distance, at[1], at[2] };
        if (CActor* enemy = SpawnFieldEnemy(type, where))
            enemyId = enemy->idByte;
    }));
    ASSERT_GE(enemyId, 0);
    const uint8_t id = static_cast<uint8_t>(enemyId);

    // Everybody sees it move and act.
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) {
        const auto& actions = game.EnemyActions();
        return game.EnemyPositions().contains(id)
            && std::any_of(actions.begin(), actions.end(), [&](const peers::EnemyAction& a) { return a.id == id; });
    })) << "not every player saw enemy " << enemyId << " move and act";

    // Two of three reports only mark it: it stays, with its HP.
    for (size_t i = 0; i < 2; ++i)
        ASSERT_TRUE(members[i]->game->SendEnemyControl(peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, { id })));
    ASSERT_TRUE(GameFrames(60));
    bool stillStanding = false;
    ASSERT_TRUE(OnGame([&] {
        const CActor* enemy = TheActorManager().FindEnemyById(id);
        stillStanding = enemy != nullptr && enemy->hp > 0;
    }));
    EXPECT_TRUE(stillStanding) << "two of three defeat reports took the enemy down";
    for (const auto& m : members)
        EXPECT_FALSE(Contains(m->game->RemovedEnemies(), id));

    // The third report finishes it: everybody hears it removed.
    ASSERT_TRUE(members[2]->game->SendEnemyControl(peers::EncodeEnemyIdReport(peers::kEcCodeDefeated, { id })));
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) { return Contains(game.RemovedEnemies(), id); }))
        << "the enemy was not removed after all three reports";

    // It is gone from the host, and no later position names it (a removal drops it from what each
    // player last saw; a position after it would bring it back).
    // The fallen enemy leaves the host once its dying is over; the game thread runs on its own clock,
    // so wait for that rather than for a number of interface frames.
    const bool gone = Until([&] {
        bool none = false;
        return OnGame([&] { none = TheActorManager().FindEnemyById(id) == nullptr; }) && none;
    });
    EXPECT_TRUE(gone) << "the enemy stayed on the host";
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_FALSE(members[i]->game->EnemyPositions().contains(id)) << members[i]->name;
        EXPECT_EQ(members[i]->game->BadBodies(), 0) << members[i]->name;
    }
}

// The field's own enemies, which the area makes from its enemy pool at the layout's points where it
// puts no magic circle, reach every player: each sees one of them move (two different positions in
// 315) and act (316).
TEST_F(EntryEnemyRoad, EveryPlayerSeesTheFieldsOwnEnemiesMoveAndAct)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);

    std::set<uint8_t> fieldEnemies;
    bool fromPool = true;
    int circles = 0;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        const std::vector<int32_t> pool = g_pTaskEntry != nullptr ? g_pTaskEntry->enemyPool : std::vector<int32_t> {};
        for (CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext) {
            fieldEnemies.insert(a->idByte);
            const int32_t type = a->EnemyType() != nullptr ? a->EnemyType()->id : -1;
            fromPool = fromPool && std::find(pool.begin(), pool.end(), type) != pool.end();
        }
        for (CActor* a = manager.Portals().head; a != nullptr; a = a->listNext)
            ++circles;
    }));
    ASSERT_FALSE(fieldEnemies.empty()) << "the demo field brought no enemies";
    EXPECT_TRUE(fromPool) << "a field enemy is not of the area's enemy pool";
    EXPECT_GT(circles, 0) << "the demo field has no magic circle";

    // The first position each player heard of each enemy; an enemy has moved for a player once its
    // last heard position differs from that.
    std::vector<std::map<uint8_t, peers::EnemyPosition>> first(members.size());
    auto movedAndActed = [&](size_t i, uint8_t id) {
        const peers::ScriptedGamePlayer& game = *members[i]->game;
        const auto at = game.EnemyPositions().find(id);
        if (at == game.EnemyPositions().end())
            return false;
        const peers::EnemyPosition& was = first[i].try_emplace(id, at->second).first->second;
        const bool moved = std::hypot(at->second.x - was.x, at->second.y - was.y) > 1.0f;
        const auto& actions = game.EnemyActions();
        return moved && std::any_of(actions.begin(), actions.end(), [&](const peers::EnemyAction& a) { return a.id == id; });
    };
    EXPECT_TRUE(Until([&] {
        for (uint8_t id : fieldEnemies) {
            bool all = true;
            for (size_t i = 0; i < members.size(); ++i)
                all = movedAndActed(i, id) && all;
            if (all)
                return true;
        }
        return false;
    })) << "no field enemy was seen moving and acting by every player";
    for (const auto& m : members)
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
}

// A magic circle set down near a player opens once the party has come in, and the enemies it
// releases reach every player as moving (315).
TEST_F(EntryEnemyRoad, ACircleNearAPlayerOpensAndItsEnemiesReachEveryPlayer)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    const int32_t type = LoneEnemyType();
    ASSERT_GE(type, 0);

    // The circle is set 1500 from a player of the kinds the circles look for, with every other
    // circle of the field and its enemies out of the way so only this one can release.
    int circleId = -1;
    std::set<uint8_t> before;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        manager.ClearAll();
        CPlayer* near = nullptr;
        for (uint8_t key : keys) {
            CPlayer* p = GetClientManager().FindActivePlayer(key);
            if (near == nullptr && p != nullptr && p->unit != nullptr && (p->unit->Kind() & 0x03u) != 0)
                near = p;
        }
        if (near == nullptr)
            return;
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = 15;
        r.source = 0;
        r.groundSnap = -1;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
        r.position[0] = near->unit->position[0] + 1500.0f;
        r.position[1] = near->unit->position[1];
        r.position[2] = near->unit->position[2];
        r.extra[0] = 0; // enemies
        r.extra[1] = type;
        r.extra[2] = 1;
        if (CActor* circle = manager.CreatePortal(r))
            circleId = circle->idByte;
    }));
    ASSERT_GE(circleId, 0) << "no player of the first two kinds, or the circle was not made";

    std::set<uint8_t> released;
    EXPECT_TRUE(Until([&] {
        OnGame([&] {
            for (CActor* a = TheActorManager().Enemies().head; a != nullptr; a = a->listNext)
                released.insert(a->idByte);
        });
        return !released.empty();
    })) << "the circle never opened";
    ASSERT_FALSE(released.empty());
    const uint8_t id = *released.begin();
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) { return game.EnemyPositions().contains(id); }))
        << "not every player heard of enemy " << int { id } << " from the circle";
    for (const auto& m : members)
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
}

TEST_F(EntryEnemyRoad, AChestTouchGivesItsItemsToThePartyOnce)
{
    const std::vector<uint8_t> keys = EnterField({ "Ann", "Bob", "Cid" });
    ASSERT_EQ(keys.size(), 3u);
    float at[3] = {};
    ASSERT_TRUE(PlayerPosition(keys[0], at));
    const int32_t type = ChestType();
    ASSERT_GE(type, 0);

    int chestId = -1;
    ASSERT_TRUE(OnGame([&] {
        CActorManager& manager = TheActorManager();
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = type;
        r.source = 0;
        for (int i = 0; i < 4; ++i)
            r.location[i] = static_cast<uint16_t>(manager.Location()[i]);
        r.position[0] = at[0] + 300.0f;
        r.position[1] = at[1];
        r.position[2] = at[2];
        if (CActor* chest = manager.SpawnPlacedObject(r))
            chestId = chest->idByte;
    }));
    ASSERT_GE(chestId, 0);
    const int16_t id = static_cast<int16_t>(chestId);
    // A few frames pass, as they would between a player seeing the chest and walking up to it.
    Frames(10);

    peers::ScriptedGamePlayer& ann = *members[0]->game;
    ASSERT_TRUE(ann.SendEntryObject(peers::EncodeTouch(keys[0], id)));
    EXPECT_TRUE(EveryPlayer([&](const peers::ScriptedGamePlayer& game) {
        const auto& touches = game.Touches();
        return std::any_of(touches.begin(), touches.end(),
                           [&](const peers::TouchResult& t) { return t.key == keys[0] && t.id == id; });
    })) << "not every player heard the touch";
    EXPECT_TRUE(ann.GoneObjects().empty());

    Frames(10);
    ASSERT_TRUE(ann.SendEntryObject(peers::EncodeTouch(keys[0], id)));
    EXPECT_TRUE(Until([&] { return !ann.GoneObjects().empty(); })) << "the second touch was not answered as gone";
    ASSERT_TRUE(GameFrames(10));
    for (const auto& m : members) {
        EXPECT_EQ(m->game->Touches().size(), 1u) << m->name << " heard the touch more than once";
        EXPECT_EQ(m->game->BadBodies(), 0) << m->name;
    }
    if (!ann.GoneObjects().empty()) {
        EXPECT_EQ(ann.GoneObjects().front(), id);
    }
    EXPECT_TRUE(members[1]->game->GoneObjects().empty()) << "only the toucher hears that it is gone";
}

} // namespace
} // namespace operator_e2e

// What the game answers the magic circles: the nearest player of the first two kinds when it is
// live and idle, the party pause as the hold, the entry record of a release, the released actors'
// activity bit, the authored enemy choices and the number of circles. A circle placed by the real
// actor manager opens for a player who walks within 3000 and not before, stays shut while the party
// pause holds, and releases the enemies its author chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "../QuietMessageSender.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "game/MessageSender.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameServices.h"
#include "game/objects/Actor.h"
#include "game/objects/PlacedObject.h"
#include "game/objects/PlacedPortal.h"
#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"

namespace {

// Keeps the bare codes broadcast to the party.
class CodeSender : public QuietMessageSender {
public:
    void BroadcastCode(uint16_t family, int16_t code) override { codes.emplace_back(family, code); }

    std::vector<std::pair<uint16_t, int16_t>> codes;
};

// A plain actor of the record's type.
CActor* MakePlainEnemy(const ActorSpawnRecord& record)
{
    auto* enemy = new CActor;
    CopySpawnRecord(enemy->spawn, record);
    return enemy;
}

class CircleQuestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedMtRandom(5);
        g_pUnitWorldRect = &rect;
        g_pAreaModeCtrl = &modes;
        ResetAreaPools();
        modes.kind = modes.prevKind = 1;
        modes.field = modes.prevField = 3;
        manager.SetLocation(1, 3, 0, 0);
        for (int i = 0; i < 3; ++i) {
            records[i].unitKind = 1u << i;
            players[i].SetPlayerRecord(records[i]);
            players[i].position[0] = 50000.0f; // far from everything until a test moves it
        }
        entry = std::make_unique<CTaskEntry>();
    }
    void TearDown() override
    {
        entry.reset();
        GetClientManager().pauseFlag = 0;
        for (CUnit& p : players)
            UnregisterUnit(&p);
        manager.ClearAll();
        ResetAreaPools();
        g_pAreaModeCtrl = nullptr;
        g_pUnitWorldRect = nullptr;
    }
    CActor* Circle(float x, float y, int32_t source = 0)
    {
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindPlacedObject;
        r.type = 15;
        r.groundSnap = 0;
        const uint16_t here[4] = { 1, 3, 0, 0 };
        std::copy(here, here + 4, r.location);
        r.position[0] = x;
        r.position[1] = y;
        r.source = source;
        return manager.CreatePortal(r);
    }
    void Place(CUnit& p, float x, float y)
    {
        p.position[0] = x;
        p.position[1] = y;
        RegisterUnit(&p);
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    CAreaModeCtrl modes;
    CActorManager& manager = TheActorManager();
    std::unique_ptr<CTaskEntry> entry;
    CGameServices game;
    CharacterRecord records[3] {};
    CUnit players[3];
};

TEST_F(CircleQuestions, TheNearestPlayerAnswersWhenLiveAndIdle)
{
    CActor* circle = Circle(0.0f, 0.0f);
    ASSERT_NE(circle, nullptr);
    float distance = -1.0f;
    EXPECT_FALSE(game.FindNearestLivePlayer(*circle, distance)) << "no player registered";

    Place(players[0], 3000.0f, 0.0f);
    Place(players[1], 0.0f, 1200.0f);
    ASSERT_TRUE(game.FindNearestLivePlayer(*circle, distance));
    EXPECT_FLOAT_EQ(distance, 1200.0f);

    // A player of the third kind is not looked for, however near.
    Place(players[2], 10.0f, 0.0f);
    ASSERT_TRUE(game.FindNearestLivePlayer(*circle, distance));
    EXPECT_FLOAT_EQ(distance, 1200.0f);

    // The nearest one down: no answer, though another stands idle further away.
    players[1].state = 2;
    EXPECT_FALSE(game.FindNearestLivePlayer(*circle, distance));
    players[1].state = 0;

    // Across the world's edge the player is near.
    players[1].position[1] = -47500.0f;
    Circle(0.0f, 47000.0f);
    CActor* edge = manager.Portals().tail;
    ASSERT_TRUE(game.FindNearestLivePlayer(*edge, distance));
    EXPECT_FLOAT_EQ(distance, 1500.0f);
}

TEST_F(CircleQuestions, ACircleOpensForAPlayerWithin3000UnlessThePartyPauseHolds)
{
    CActor* circle = Circle(0.0f, 0.0f);
    ASSERT_NE(circle, nullptr);
    const uint8_t id = circle->idByte;
    Place(players[0], 3100.0f, 0.0f);
    circle->Update();
    EXPECT_EQ(static_cast<CPlacedObject*>(circle)->State(), 0) << "opened for a player 3100 away";

    players[0].position[0] = 2999.5f; // truncated to 2999
    GetClientManager().pauseFlag = 1;
    EXPECT_TRUE(game.IsPortalHoldFlagSet());
    EXPECT_TRUE(game.IsChestHoldFlagSet());
    circle->Update();
    EXPECT_EQ(static_cast<CPlacedObject*>(circle)->State(), 0) << "opened during the party pause";

    GetClientManager().pauseFlag = 0;
    EXPECT_FALSE(game.IsPortalHoldFlagSet());
    circle->Update();
    EXPECT_EQ(static_cast<CPlacedObject*>(circle)->State(), 1);
    // The release went through the entry task's record of the circle's id.
    ASSERT_EQ(entry->objectRecords.size(), 1u);
    EXPECT_EQ(entry->objectRecords[0].head & 0xFF, id);
}

TEST_F(CircleQuestions, TheEntryRecordAndTheReleasedActorsActivity)
{
    CActor* other = Circle(0.0f, 0.0f);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->IsActive());
    const ActorReference ref { 1, 15, other->idByte };

    game.BeginEntryRecord(9);
    entry->AddRecordItem(0, ref);
    EXPECT_EQ(game.GetEntryRecordMode(), 2);
    ActorReference items[4];
    EXPECT_EQ(game.GetEntryRecordItems(items, 4), 1);
    EXPECT_EQ(items[0].actorId, other->idByte);
    EXPECT_EQ(game.GetEntryRecordItems(items, 0), 0);
    game.EndEntryRecord();
    ASSERT_EQ(entry->objectRecords.size(), 1u);
    EXPECT_EQ(entry->objectRecords[0].head, 9 | (2 << 8));
    EXPECT_TRUE(entry->recordItems.empty());

    game.SetReleasedActorFlag(ref, false);
    EXPECT_FALSE(other->IsActive());
    EXPECT_TRUE(IsLiveUnit(other));
    game.SetReleasedActorFlag(ref, true);
    EXPECT_TRUE(other->IsActive());
    game.SetReleasedActorFlag(ActorReference { 1, 15, 200 }, false); // no such actor: nothing happens
    EXPECT_TRUE(other->IsActive());
}

// A circle placed by a spawn counts itself when it fades; the last circle standing also clears the
// field or dungeon and tells the party (517), one circle placed by the area's own tables counts
// nothing. The open count follows the circle from opening to fading.
TEST_F(CircleQuestions, AFadingCircleCountsAndTheLastOneClearsTheArea)
{
    struct Case {
        const char* name;
        int32_t kind, source;
        bool another;
        int32_t portals, fields, dungeons;
        bool told;
    } const cases[] = {
        { "last in a field", 1, 1, false, 1, 1, 0, true },
        { "last in a dungeon", 2, 2, false, 1, 0, 1, true },
        { "last in a town", 0, 1, false, 1, 0, 0, true },
        { "another still stands", 1, 1, true, 1, 0, 0, false },
        { "placed by the area's tables", 1, 0, false, 0, 0, 0, false },
    };
    CodeSender sender;
    g_pGameMessageSender = &sender;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGameServices fresh;
        sender.codes.clear();
        modes.kind = modes.prevKind = c.kind;
        modes.dungeon = modes.prevDungeon = 1;
        CActor* circle = Circle(0.0f, 0.0f, c.source);
        ASSERT_NE(circle, nullptr);
        if (c.another)
            Circle(20000.0f, 0.0f);
        Place(players[0], 100.0f, 0.0f);
        int32_t maxOpen = 0;
        bool done = false;
        for (int frame = 0; frame < 400 && !done; ++frame) {
            done = circle->Update();
            maxOpen = std::max(maxOpen, fresh.OpenPortalCount());
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(maxOpen, 1);
        EXPECT_EQ(fresh.OpenPortalCount(), 0);
        EXPECT_EQ(fresh.ClearCounter(0), c.portals);
        EXPECT_EQ(fresh.ClearCounter(1), c.fields);
        EXPECT_EQ(fresh.ClearCounter(2), c.dungeons);
        using Codes = std::vector<std::pair<uint16_t, int16_t>>;
        const Codes expected = c.told ? Codes { { 0x7023, 517 } } : Codes {};
        EXPECT_EQ(sender.codes, expected);
        UnregisterUnit(&players[0]);
        manager.ClearAll();
    }
    g_pGameMessageSender = nullptr;
}

// The spawner hands the author's choices to the circle the actor manager made (the first four
// kept; any other actor takes none); once open, the circle releases member i as the entry task's
// pool enemy of choice i. While the event groups' bit 0 is set the circle ignores its choices.
TEST_F(CircleQuestions, TheAuthoredChoicesReachTheCircleAndChooseWhatItReleases)
{
    manager.SetEnemyMaker(&MakePlainEnemy);
    entry->enemyPool = { 11, 22, 33 };
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kSpawnKindPlacedObject;
    r.type = 15;
    r.groundSnap = 0;
    r.source = 0;
    const uint16_t here[4] = { 1, 3, 0, 0 };
    std::copy(here, here + 4, r.location);
    CActor* circle = manager.SpawnFromRecord(r);
    ASSERT_NE(dynamic_cast<CPlacedPortal*>(circle), nullptr);
    r.position[0] = 20000.0f;
    CActor* ignoring = manager.SpawnFromRecord(r);
    ASSERT_NE(ignoring, nullptr);
    EXPECT_EQ(game.GetMagicCircleCount(), 2);

    const uint8_t choices[] = { 2, 0, 2, 1, 0 };
    game.SetPortalEnemyChoices(circle, choices, 5);
    game.SetPortalEnemyChoices(ignoring, choices, 2);
    game.SetPortalEnemyChoices(nullptr, choices, 2);
    CActor notACircle;
    game.SetPortalEnemyChoices(&notACircle, choices, 2);
    const auto* held = static_cast<const CPlacedPortal*>(circle);
    ASSERT_EQ(held->ChoiceCount(), 4);
    EXPECT_EQ(held->Choice(3), 1);

    Place(players[0], 100.0f, 0.0f);
    circle->Update();
    std::vector<int32_t> released;
    for (const CActor* a = manager.Enemies().head; a != nullptr; a = a->listNext)
        released.push_back(a->spawn.type);
    EXPECT_EQ(released, (std::vector<int32_t> { 33, 11, 33, 22 }));

    // The event groups' bit 0: the second circle releases by its spawn record, one random pool
    // enemy's group (the spawn pool is empty here, so nothing comes), whatever its choices.
    g_pEventGrpManager->flags |= 1;
    players[0].position[0] = 20100.0f;
    ignoring->Update();
    g_pEventGrpManager->flags &= static_cast<uint8_t>(~1u);
    EXPECT_EQ(static_cast<CPlacedObject*>(ignoring)->State(), 1);
    EXPECT_EQ(manager.Enemies().count, 4);
    manager.SetEnemyMaker(nullptr);
}

TEST_F(CircleQuestions, ClearCountersHoldAt10000AndRefuseOtherCounters)
{
    for (int i = 0; i < 10005; ++i)
        game.RaiseClearCounter(1);
    game.RaiseClearCounter(3);
    game.RaiseClearCounter(-1);
    EXPECT_EQ(game.ClearCounter(1), 10000);
    EXPECT_EQ(game.ClearCounter(0), 0);
    EXPECT_EQ(game.ClearCounter(3), 0);
    // Without a message sender the clear is simply not heard.
    game.BroadcastCode(0x7023, 517);
}

} // namespace

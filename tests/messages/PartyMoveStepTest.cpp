#include "area/ActorSpawnRecord.h"
#include "game/actors/ActorManager.h"
#include "game/objects/Actor.h"
#include "game/objects/ObjectTypes.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "messages/PartyMoveFixture.h"

using namespace peers;

namespace {

constexpr uint16_t kPlayerControl = 0x7015;

} // namespace

// The whole move: vote, exit, ready, arrival, final status, end; the entry task stays frozen
// until the end, and the mode byte of 367 is read only after a change of place.
TEST_F(PartyMoveTest, FrameSteppedMoveThroughAnExit)
{
    SendAll(EncodeVote(2));
    Frames();
    ASSERT_EQ(SyncCodes(), (std::vector<int32_t> { 379, 379, 379 }));

    Send(2, EncodeExitRequest(1.5f, -2.0f));
    EXPECT_EQ(entry->state, TASK_FROZEN);
    EXPECT_EQ(clients.partyCode, 323);
    Send(3, EncodeExitRequest(9.0f, 9.0f)); // a second exit request is ignored
    EXPECT_EQ(players[2]->member.syncCode, 379);
    Frames();
    auto go = Received(kPmExitGo);
    ASSERT_EQ(go.size(), 3u);
    EXPECT_EQ(go[0].m.x, 1.5f);
    EXPECT_EQ(go[0].m.z, -2.0f);
    EXPECT_EQ(go[0].m.groupKind, 255);
    EXPECT_EQ(go[0].m.groupReply, 255);
    EXPECT_EQ(clients.partyCode, 367);

    // Same place (a floor change): no mode byte; the next code byte is not read as one.
    Send(1, EncodeReady(std::nullopt));
    EXPECT_EQ(players[0]->modeBits, 3);
    // Another place: the mode byte is read.
    modes.kind = 2;
    modes.prevKind = 1;
    Send(2, EncodeReady(1));
    Send(3, EncodeReady(2));
    EXPECT_EQ(players[1]->modeBits & 3, 1);
    EXPECT_EQ(players[2]->modeBits & 3, 2);
    Frames();
    EXPECT_TRUE(Received(kPmAllReady).empty()); // the actors are not placed yet
    area.changeState = 2;
    Frames();
    EXPECT_EQ(Receivers(kPmAllReady), (Ids { 1, 2, 3 }));
    EXPECT_EQ(clients.partyCode, 325);

    SendAll(EncodePartyMoveCode(kPmArrived));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { 325, 325, 325 }));
    Frames();
    EXPECT_EQ(Bodies(kPlayerControl, 373), (std::vector<std::vector<uint8_t>>(3, { 0xFE })));
    EXPECT_EQ(clients.partyCode, 374);
    EXPECT_EQ(entry->state, TASK_FROZEN);

    entry->recordItems.push_back({ 1, 2, 3 });
    entry->objectStates.push_back({ 1, 2, 3 });
    entry->spawnedActors.push_back({ 1, 2, 3 });
    players[0]->member.syncCode = 374;
    players[1]->member.syncCode = 374;
    Frames();
    EXPECT_TRUE(Received(kPmEnd).empty());
    players[2]->member.syncCode = 374;
    modes.PushMode(6); // an area mode code still pending holds the end back
    Frames();
    EXPECT_TRUE(Received(kPmEnd).empty());
    modes.PopMode();
    Frames();
    EXPECT_EQ(Receivers(kPmEnd), (Ids { 1, 2, 3 }));
    EXPECT_EQ(entry->state, TASK_RUN);
    EXPECT_TRUE(entry->recordItems.empty());
    EXPECT_TRUE(entry->objectStates.empty());
    EXPECT_EQ(entry->spawnedActors.size(), 1u);
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { -1, -1, -1 }));
    EXPECT_EQ(area.changeState, 0);

    // The one-time notice is not sent again on the next arrival.
    net.sent.clear();
    clients.partyFamily = 0x7012;
    clients.partyCode = 325;
    SetSyncCodes(325);
    Frames();
    EXPECT_TRUE(Bodies(kPlayerControl, 373).empty());
}

TEST_F(PartyMoveTest, ExitRequestNeedsTheWholePartyPastTheVote)
{
    players[0]->member.syncCode = 379;
    players[1]->member.syncCode = 379;
    Send(1, EncodeExitRequest(0, 0));
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(entry->state, TASK_RUN);
}

// A player that left the holdable object behind (mode 0) makes it go when everyone is ready.
TEST_F(PartyMoveTest, HoldableObjectLeftBehindIsRemoved)
{
    ActorSpawnRecord record;
    InitSpawnRecord(record);
    record.kind = kSpawnKindPlacedObject;
    record.type = 0;
    record.location[0] = 2;
    record.location[1] = 3;
    CActor* object = TheActorManager().SpawnPlacedObject(record);
    ASSERT_NE(object, nullptr);
    const int32_t before = TheActorManager().PlacedObjects().count;
    area.heldObject = object;
    entry->spawnedActors.push_back({ object->spawn.kind, object->spawn.type, object->idByte });
    clients.partyFamily = 0x7012;
    clients.partyCode = 367;
    area.changeState = 2;
    modes.kind = 2;
    modes.prevKind = 1;
    Send(1, EncodeReady(3));
    Send(2, EncodeReady(0));
    Send(3, EncodeReady(3));
    Frames();
    EXPECT_EQ(area.heldObject, nullptr);
    EXPECT_EQ(TheActorManager().PlacedObjects().count, before - 1);
    EXPECT_TRUE(entry->spawnedActors.empty());
    for (CPlayer* p : players)
        EXPECT_EQ(p->modeBits & 3, 0);
    EXPECT_EQ(Receivers(kPmAllReady), (Ids { 1, 2, 3 }));
    TheActorManager().ClearAll();
}

// The last player leaving while the actors stand placed ends the step on the next frame, silently.
TEST_F(PartyMoveTest, EmptyAreaEndsTheStepWithoutMessages)
{
    clients.partyFamily = 0x7012;
    clients.partyCode = 367;
    area.changeState = 2;
    SetSyncCodes(367);
    for (uint16_t key = 1; key <= 3; ++key)
        clients.RemovePlayer(key);
    players.clear();
    net.sent.clear();
    Frames();
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(area.changeState, 0);
}

TEST_F(PartyMoveTest, AffectAppliesAndRelaysEachEntryToTheActivePlayers)
{
    for (CPlayer* p : players) {
        p->unit = &p->combatUnit;
        RegisterUnit(p->unit);
    }
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.member.clientId = 9;
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 3;
    const AffectWireEntry own { 1, 1, 2, 1, 5, { 10, 20, 30 } };
    const AffectWireEntry others { 2, 1, 1, 1, 5, { 1, 1, 1 } }; // speaks for another client
    const AffectWireEntry missing { 1, 1, 44, 2, 7, { 1, 1, 1 } }; // no such target
    const AffectWireEntry second { 1, 1, 3, 1, 5, { 4, 5, 6 } };
    Send(1, EncodeAffect({ own, others, missing, second }), kAffectFamily);
    // Each entry but the one that speaks for another client reaches the three players; the one
    // on a missing target is relayed, not applied.
    auto got = Received(kAfRelay, kAffectFamily);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].to, 1);
    EXPECT_EQ(got[2].to, 3);
    EXPECT_EQ(got[0].m.affect, own);
    EXPECT_EQ(got[3].m.affect, missing);
    EXPECT_EQ(got[6].m.affect, second);
    // Event 5 marks its target.
    EXPECT_EQ(players[0]->combatUnit.status.mark, 0);
    EXPECT_EQ(players[1]->combatUnit.status.mark, 1);
    EXPECT_EQ(players[2]->combatUnit.status.mark, 1);
    // The refused entry and the count line.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("0x701A code 340 (cid=1)"), std::string::npos);
    EXPECT_EQ(logs[1],
        "\x83\x41\x83\x74\x83\x46\x83\x4e\x83\x67\x83\x70\x83\x50\x83\x62\x83\x67\x8e\xf3\x90\x4d(4)");

    // From the viewer, an undefined code, a list longer than its body.
    logs.clear();
    net.sent.clear();
    Send(9, EncodeAffect({ own }), kAffectFamily);
    Send(1, { 0x01, 0x55 }, kAffectFamily);
    EXPECT_THROW(Send(1, { 0x01, 0x54, 0x02, 1, 1, 2, 1, 0, 7, 0, 1, 0, 2, 0, 3 }, kAffectFamily),
        mtStreamInputException);
    EXPECT_THROW(Send(1, { 0x01, 0x54, 0xFF }, kAffectFamily), mtStreamInputException);
    EXPECT_TRUE(net.sent.empty());
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("code 340 (cid=9)"), std::string::npos);
    EXPECT_EQ(logs[1], "MsgADAffect\x96\xa2\x92\xe8\x8b\x60\x8e\xf3\x90\x4d\x81\x42(cid=1)");
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
    for (CPlayer* p : players)
        UnregisterUnit(&p->combatUnit);
}

// Enemy and boss ids run through the whole byte: an effect reaches an enemy whose id is past 127.
TEST_F(PartyMoveTest, AffectReachesAnEnemyWithAnIdPast127)
{
    players[0]->unit = &players[0]->combatUnit;
    EnemyRecord record {};
    record.unitKind = kUnitKindEnemy;
    record.maxHp = 10;
    StatBlock block;
    CUnit enemy;
    enemy.SetEnemyRecord(record, block);
    enemy.idByte = 200;
    RegisterUnit(&enemy);
    const AffectWireEntry mark { 1, 1, 200, 2, 5, { 0, 0, 0 } };
    Send(1, EncodeAffect({ mark }), kAffectFamily);
    EXPECT_EQ(enemy.status.mark, 1);
    const auto got = Received(kAfRelay, kAffectFamily);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].m.affect, mark);
    UnregisterUnit(&enemy);
}

// A viewer still arriving in the dungeon holds the exit back until it stands in the game.
TEST_F(PartyMoveTest, ExitWaitsForAnArrivingViewer)
{
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.member.clientId = 9;
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 2;
    clients.partyFamily = 0x7012;
    clients.partyCode = 323;
    Frames();
    EXPECT_EQ(clients.partyCode, 323);
    clients.ViewerSlot().state = 3;
    viewer.combatUnit.arrivalCountdown = 4;
    Frames();
    EXPECT_EQ(clients.partyCode, 323);
    viewer.combatUnit.arrivalCountdown = 0;
    Frames();
    EXPECT_EQ(clients.partyCode, 367);
    EXPECT_EQ(Receivers(kPmExitGo).size(), 4u); // the party and the viewer in the game
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
}

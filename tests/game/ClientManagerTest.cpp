// The client manager: slots and keys, party positions, the order of players, sync points with the
// viewer, choices, freezing and resuming.
#include "GameFixture.h"

#include "game/flow/TaskIds.h"
#include "game/players/Player.h"

namespace game_test {
namespace {

class ClientManagerTest : public GameTest {
protected:
    CPlayer* Add(uint16_t key)
    {
        int32_t slot = clients->AddPlayer(-1, key);
        return slot < 0 ? nullptr : clients->GetConnectedPlayerBySlot(slot);
    }
    int32_t SlotsInUse() { return GetAreaStore()->clientSlots.CountUsed(); }
};

TEST_F(ClientManagerTest, ThreePlayersFillTheSlotsAndAFreedSlotIsReused)
{
    CPlayer* first = Add(1);
    ASSERT_NE(Add(2), nullptr);
    ASSERT_NE(Add(3), nullptr);
    EXPECT_EQ(clients->AddPlayer(-1, 4), -1);
    EXPECT_EQ(clients->ConnectedCount(), 3);
    EXPECT_EQ(SlotsInUse(), 3);

    // A player task is made frozen, with its id, and takes its key as unit id.
    EXPECT_EQ(first->state, TASK_FROZEN);
    EXPECT_EQ(first->id, kTaskIdPlayer);
    EXPECT_EQ(first->unitId, 1);
    EXPECT_EQ(tasks->FindTask(kTaskIdPlayer), first);

    clients->RemovePlayer(2);
    Frame(); // the removed player's task is deleted and gives back its client slot
    EXPECT_EQ(SlotsInUse(), 2);
    EXPECT_EQ(clients->AddPlayer(-1, 5), 1);
    EXPECT_EQ(clients->ConnectedCount(), 3);
}

TEST_F(ClientManagerTest, OneKeyHoldsOnePlayer)
{
    ASSERT_NE(Add(7), nullptr);
    EXPECT_EQ(clients->AddPlayer(-1, 7), -1);
    clients->ActivatePlayer(clients->FindConnectedPlayer(7));
    EXPECT_EQ(clients->AddPlayer(-1, 7), -1);

    CPlayer viewer(3, 0, 9, nullptr);
    clients->ViewerSlot().viewer = &viewer;
    clients->ViewerSlot().state = 1;
    EXPECT_EQ(clients->AddPlayer(-1, 9), -1);
    clients->ViewerSlot().viewer = nullptr;
    EXPECT_EQ(SlotsInUse(), 1);
}

TEST_F(ClientManagerTest, NoPlayerWithoutAClientSlot)
{
    // The operator screens' slots are all taken by others: the join finds no slot and no task.
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(table.TakePlayerSlot(0), nullptr);
    EXPECT_EQ(clients->AddPlayer(-1, 1), -1);
    EXPECT_EQ(tasks->FindTask(kTaskIdPlayer), nullptr);
}

TEST_F(ClientManagerTest, AKilledPlayerLeavesTheManagerThroughItsOnDelete)
{
    CPlayer* player = Add(1);
    clients->ActivatePlayer(player);
    tasks->KillTasks(kTaskIdPlayer);
    Frame();
    EXPECT_EQ(clients->ConnectedCount(), 0);
    EXPECT_EQ(clients->ActiveCount(), 0);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(ClientManagerTest, PartyPositionsKeepTheirPlaceAndNewcomersTakeTheLowestFree)
{
    CPlayer* a = Add(1);
    CPlayer* b = Add(2);
    CPlayer* c = Add(3);
    EXPECT_EQ(a->partyPosition, 0);
    EXPECT_EQ(b->partyPosition, 1);
    EXPECT_EQ(c->partyPosition, 2);
    clients->RemovePlayer(1);
    Frame();
    clients->AssignPartyPositions();
    EXPECT_EQ(b->partyPosition, 1);
    EXPECT_EQ(c->partyPosition, 2);
    CPlayer* d = Add(4);
    EXPECT_EQ(d->partyPosition, 0);
}

TEST_F(ClientManagerTest, PlayersAreOrderedByConnectTimeAcrossTheClockWrap)
{
    struct Case {
        uint32_t times[3];
        uint16_t order[3];
    } cases[] = {
        { { 300, 100, 200 }, { 2, 3, 1 } },
        // The clock wrapped between the second and the third player.
        { { 0xFFFFFF00u, 0xFFFFFFF0u, 0x10 }, { 1, 2, 3 } },
        { { 0x20, 0xFFFFFFF0u, 0x10 }, { 2, 3, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times[0]);
        CPlayer* players[3] = { Add(1), Add(2), Add(3) };
        for (int i = 0; i < 3; ++i)
            players[i]->connectTime = c.times[i];
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(clients->GetPlayerByOrder(n)->member.clientId, c.order[n]);
        EXPECT_EQ(clients->GetPlayerByOrder(3), nullptr);
        for (uint16_t key = 1; key <= 3; ++key)
            clients->RemovePlayer(key);
        Frame();
    }
}

TEST_F(ClientManagerTest, AllPlayersAtSyncCodeWithTheViewer)
{
    EXPECT_FALSE(clients->AllPlayersAtSyncCode(-1)); // nobody at all
    CPlayer* a = Add(1);
    clients->ActivatePlayer(a);
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.slotIndex = 3;
    CViewerSlot& slot = clients->ViewerSlot();
    slot.viewer = &viewer;
    slot.state = 3;

    struct Case {
        int32_t playerCode, viewerCode, mode, asked;
        bool expected;
    } cases[] = {
        { 378, 5, 0, 378, true }, // an exempt code: the viewer is not asked outside mode 2
        { 378, 5, 1, 378, true },
        { 378, 5, 2, 378, false },
        { 378, 378, 2, 378, true },
        { 300, 5, 0, 300, false }, // any other code waits for the viewer
        { 300, 300, 0, 300, true },
        { 299, 300, 0, 300, false },
    };
    for (const Case& c : cases) {
        a->member.syncCode = c.playerCode;
        viewer.member.syncCode = c.viewerCode;
        slot.mode = c.mode;
        EXPECT_EQ(clients->AllPlayersAtSyncCode(c.asked), c.expected)
            << c.playerCode << " " << c.viewerCode << " mode " << c.mode;
    }
    // Without an active player only the viewer in the game counts.
    clients->RemovePlayer(1);
    viewer.member.syncCode = 7;
    EXPECT_TRUE(clients->AllPlayersAtSyncCode(7));
    slot.state = 2;
    EXPECT_FALSE(clients->AllPlayersAtSyncCode(7));
    slot.viewer = nullptr;
    slot.state = 0;
}

TEST_F(ClientManagerTest, ChoicesAgreeWhenEveryPlayerMadeTheSameOne)
{
    CPlayer* p[3] = { Add(1), Add(2), Add(3) };
    for (CPlayer* player : p)
        clients->ActivatePlayer(player);
    EXPECT_TRUE(clients->AllPlayersSameChoice()); // all -1
    struct Case {
        int8_t choices[3];
        bool same;
    } cases[] = {
        { { 2, 2, 2 }, true },
        { { 2, 1, 2 }, false },
        { { -1, 2, 2 }, true }, // a negative reference takes the next player's choice
        { { 2, -1, 2 }, false },
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            p[i]->member.choice = c.choices[i];
        EXPECT_EQ(clients->AllPlayersSameChoice(), c.same) << int(c.choices[0]) << int(c.choices[1]);
    }
    clients->SetAllChoices(4);
    for (CPlayer* player : p)
        EXPECT_EQ(player->member.choice, 4);
}

TEST_F(ClientManagerTest, FreezeAndResumeTheActivePlayersAndTheirSlots)
{
    CPlayer* a = Add(1);
    CPlayer* b = Add(2);
    clients->ActivatePlayer(a);
    clients->ResumePlayers();
    EXPECT_EQ(a->state, TASK_RUN);
    EXPECT_EQ(a->clientSlot->valid, 1u);
    EXPECT_EQ(b->state, TASK_FROZEN); // connected, not yet in the party
    Frame();
    EXPECT_EQ(a->clientSlot->playerKey, 1); // the running player copied its key into its slot
    clients->FreezePlayers();
    EXPECT_EQ(a->state, TASK_FROZEN);
    EXPECT_EQ(a->clientSlot->valid, 0u);
}

} // namespace
} // namespace game_test

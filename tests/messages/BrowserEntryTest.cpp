// The viewer's way into the running area through the browser entry family, and its gates.
#include "messages/BrowserFixture.h"

#include "game/flow/EntryTask.h"

using peers::AreaDescription;

// Case one is a town (kind 0) and case two is a field (kind 1). The return asks for the area kind,
// puts the viewer's sync code at kBeReturn, and sets mode 1. The matching description then follows
// only after the viewer's request.
TEST_F(BrowserTest, ReturnAsksTheViewerForTheDescriptionOfEachAreaKind)
{
    struct Case {
        int32_t kind;
        int16_t description;
    };
    for (const Case c : { Case { 0, peers::kBeTown }, Case { 1, peers::kBeField } }) {
        net.sent.clear();
        viewer.member.syncCode = -1;
        clients.ViewerSlot().state = 2;
        modes.kind = c.kind;
        modes.field = 7;
        modes.room = 2;
        modes.lastTown = 4;
        Handler().SendViewerReturn();
        ASSERT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeReturn).size(), 1u);
        uint8_t kind = 255;
        ASSERT_TRUE(peers::DecodeViewerReturn(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeReturn)[0].body, kind));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(viewer.member.syncCode, peers::kBeReturn);
        EXPECT_EQ(clients.ViewerSlot().mode, 1);

        // Nothing before the viewer asks; then the description of the party's area.
        Frames();
        EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, c.description).empty());
        Entry(peers::kBeDescriptionRequest);
        Frames();
        auto sent = SentIn(MSG_AD_BROWSER_ENTRY, c.description);
        ASSERT_EQ(sent.size(), 1u) << c.kind;
        AreaDescription d;
        ASSERT_TRUE(peers::DecodeAreaDescription(sent[0].body, d));
        // previousTown comes from modes.lastTown (4) and group is 255 in both kinds. Field id and
        // room are checked only for the field case, where they come from modes.field (7) and
        // modes.room (2).
        EXPECT_EQ(d.previousTown, 4);
        EXPECT_EQ(d.group, 255);
        if (c.kind == 1) {
            EXPECT_EQ(d.id, 7);
            EXPECT_EQ(d.room, 2);
        }
        // Once the description is sent, the sync code holds the description's own code and the
        // viewer's location kind matches the area kind.
        EXPECT_EQ(viewer.member.syncCode, c.description);
        EXPECT_EQ(viewer.locKind, c.kind);
    }
}

// A dungeon (kind 2) with no data loaded sends no dungeon description. The sync code still moves
// to kBeDungeon, so the viewer stays waiting for an answer that never comes.
TEST_F(BrowserTest, ADungeonWithoutDataLeavesTheViewerWaiting)
{
    modes.kind = 2;
    modes.dungeon = 1;
    Handler().SendViewerReturn();
    Entry(peers::kBeDescriptionRequest);
    Frames();
    EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeDungeon).empty());
    EXPECT_EQ(viewer.member.syncCode, peers::kBeDungeon);
}

// A player that never paused, or whose pause ended, is listed with pause byte 255. The list keeps
// the order of player keys, so key 1 comes first and P3 last.
TEST_F(BrowserTest, PlayersListCarriesEveryActivePlayerWithItsPauseByte)
{
    // The second player pauses with byte 7 (the client's own choice, not a flag); the third paused
    // and is done again; the first never paused.
    ReceiveIn(MSG_AD_PLAYER_CONTROL, players[1]->member.clientId, kPcPauseBegin, { 0, 7 });
    ReceiveIn(MSG_AD_PLAYER_CONTROL, players[2]->member.clientId, kPcPauseBegin, { 0, 1 });
    ReceiveIn(MSG_AD_PLAYER_CONTROL, players[2]->member.clientId, kPcPauseEnd, { 0 });
    WatchUpTo445();
    auto sent = SentIn(MSG_AD_BROWSER_ENTRY, peers::kBePlayers);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, Ids { kViewer });
    std::vector<peers::WatchedPlayer> list;
    ASSERT_TRUE(peers::DecodeWatchedPlayers(sent[0].body, list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, 1);
    EXPECT_EQ(list[2].name, "P3");
    EXPECT_EQ(list[0].pause, 255);
    EXPECT_EQ(list[1].pause, 7);
    EXPECT_EQ(list[2].pause, 255);
    EXPECT_EQ(viewer.member.syncCode, peers::kBePlayers);
}

// The first three messages to the viewer are 549 info messages, followed by the kBeEntered answer.
// Status 551 goes out once in the enemy control family. Skills 406 and 410 go to the viewer alone.
// The viewer ends in state 3 with sync -1 and an arrival countdown of 1.
TEST_F(BrowserTest, EnteringSendsThePartyStatusAndPutsTheViewerInTheGame)
{
    modes.kind = 1;
    modes.field = 13;
    WatchUpTo445();
    net.sent.clear();
    Entry(peers::kBeEnterGame);
    const auto order = ToViewer();
    ASSERT_GE(order.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], std::make_pair(uint16_t { MSG_AD_INFO }, int16_t { 549 }));
    EXPECT_EQ(order[3], std::make_pair(uint16_t { MSG_AD_BROWSER_ENTRY }, int16_t { peers::kBeEntered }));
    EXPECT_EQ(SentIn(MSG_AD_ENEMY_CONTROL, 551).size(), 1u);
    for (int16_t code : { 406, 410 }) {
        ASSERT_EQ(SentIn(MSG_AD_SKILL, code).size(), 1u) << code;
        EXPECT_EQ(SentIn(MSG_AD_SKILL, code)[0].ids, Ids { kViewer }) << code;
    }
    EXPECT_EQ(clients.ViewerSlot().state, 3);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_EQ(viewer.combatUnit.arrivalCountdown, 1);
}

// The party is inside session step 323, so the arrival countdown is 30 instead of 1. The area kind
// is the fixture's town (0), and no 551 status list is sent.
TEST_F(BrowserTest, EntryDuringAnExitStepWaitsLongerAndOutsideTheBossFieldHasNoStatusList)
{
    WatchUpTo445();
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = 323;
    net.sent.clear();
    Entry(peers::kBeEnterGame);
    EXPECT_EQ(viewer.combatUnit.arrivalCountdown, 30);
    EXPECT_TRUE(SentIn(MSG_AD_ENEMY_CONTROL, 551).empty());
}

TEST_F(BrowserTest, GatesOfTheHandshake)
{
    // A boss battle with players: 447 only marks the viewer.
    WatchUpTo445();
    // With bossState 2, kBeEnterGame only records itself as the sync code. The slot stays in state
    // 2 and kBeEntered is not sent.
    area.bossState = 2;
    Entry(peers::kBeEnterGame);
    EXPECT_EQ(viewer.member.syncCode, peers::kBeEnterGame);
    EXPECT_EQ(clients.ViewerSlot().state, 2);
    EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).empty());

    // A viewer whose location changed answers 441 first; its 445 is dropped until then.
    net.sent.clear();
    // While the sync code is kBeLocationChanged, a players request (445) is ignored without an
    // answer and the code is unchanged. Only the description request replaces it.
    viewer.member.syncCode = peers::kBeLocationChanged;
    Entry(peers::kBePlayersRequest);
    EXPECT_EQ(viewer.member.syncCode, peers::kBeLocationChanged);
    EXPECT_TRUE(net.sent.empty());
    Entry(peers::kBeDescriptionRequest);
    EXPECT_EQ(viewer.member.syncCode, peers::kBeDescriptionRequest);

    // The return acts only for a viewer at rest.
    Handler().SendViewerReturn();
    EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeReturn).empty());
}

// Entry and control codes sent by players 1, 2 and 3 change neither the viewer nor the slot and
// send nothing. Each one logs exactly one "not from the viewer" line, three in all.
TEST_F(BrowserTest, BrowserCodesFromAPlayerAreDroppedWithALogLine)
{
    viewer.member.syncCode = -1;
    Entry(peers::kBeDescriptionRequest, 1);
    Entry(peers::kBeLeave, 2);
    Control(peers::kBcPreviewEnterGame, 3);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_EQ(clients.ViewerSlot().state, 2);
    EXPECT_TRUE(net.sent.empty());
    int lines = 0;
    for (const std::string& line : logs)
        lines += line.find("not from the viewer") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 3);
}

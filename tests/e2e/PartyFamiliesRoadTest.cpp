// The message families as a party and a viewer meet them on the in-process road: a viewer that asks
// to enter while a boss battle is being opened holds nothing and is let in at the end of the party's
// next step; the watching viewer hears of a joiner; joiners and, after a leave, the party are told
// the leader; the operator's jump comes in 0x1001; a player leaving while it pauses and holds the
// world selection leaves neither behind, and the lobby hears that the selection is free; a hosted
// area that fails its integrity check is reported to the lobby before the program ends.
#include "FieldRoad.h"

#include <memory>

#include "app/GameCalls.h"
#include "app/services/NetServices.h"
#include "client/ScriptedViewer.h"
#include "data/SystemSettings.h"
#include "game/boss/Boss.h"
#include "lobby/LobbyCodec.h"

namespace operator_e2e {
namespace {

class PartyFamiliesRoad : public FieldRoad {
protected:
    uint8_t UnitIdOf(uint8_t key)
    {
        uint8_t id = 0;
        OnGame([&] {
            if (CPlayer* p = GetClientManager().FindActivePlayer(key))
                id = p->combatUnit.idByte;
        });
        return id;
    }
    // A player joining while the viewer watches: the viewer's acknowledgement of the joiner (520) is
    // part of the join.
    Member& JoinWatched(const std::string& name)
    {
        members.push_back(std::make_unique<Member>());
        Member& m = *members.back();
        m.name = name;
        EXPECT_TRUE(m.client.Connect(clientPort));
        EXPECT_TRUE(m.client.Handshake());
        EXPECT_FALSE(m.admission.Admit(identifier[0], identifier[1]).empty());
        m.game = std::make_unique<peers::ScriptedGamePlayer>(m.client);
        m.game->Character().name = name;
        EXPECT_TRUE(m.game->SendCharacterReport());
        EXPECT_TRUE(
            Watch(watcher, [&] { return m.game->Received(peers::kGameAnswerFamily, peers::kCodeRoster); }));
        EXPECT_TRUE(m.game->SendJoinReady());
        EXPECT_TRUE(Watch(
            watcher, [&] { return m.game->Received(peers::kGameAnswerFamily, peers::kCodeJoinAccepted); }))
            << name << " was not let in";
        return m;
    }
    // The area statuses (0x780C) the lobby received so far, decoded.
    std::vector<peers::LobbyAreaStatus> AreaStatuses()
    {
        lobby.CollectArrived();
        std::vector<peers::LobbyAreaStatus> out;
        for (const peers::Bytes& body : lobby.Bodies(peers::kLobbyAreaStatus)) {
            peers::LobbyAreaStatus status;
            EXPECT_TRUE(peers::DecodeAreaStatus(body, status));
            out.push_back(status);
        }
        return out;
    }

    peers::ScriptedClient link;
    peers::ScriptedViewer admission { link };
    peers::ScriptedWatcher watcher { link };
};

TEST_F(PartyFamiliesRoad, AViewerEnteringDuringABossBattleIsLetInAtTheEndOfTheNextStep)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    ASSERT_TRUE(OnGame([] { GetAreaModeCtrl().ChangeAreaByKind(1, 13); }));
    bool opening = false;
    ASSERT_TRUE(Until([&] {
        OnGame(
            [&] { opening = GetAreaBossState() == kAreaBossBattle && GetClientManager().partyCode == 486; });
        return opening;
    })) << "the boss battle was not being opened on field 13";

    // The operator returns the viewer meanwhile: it is described the field and asks to enter.
    ASSERT_TRUE(AdmitViewer(link, admission));
    ASSERT_TRUE(PostViewerReturn());
    ASSERT_TRUE(Watch(watcher, [&] { return ViewerState().second == peers::kBeEnterGame; }));
    EXPECT_EQ(ViewerState().first, 2);
    EXPECT_EQ(watcher.Entries(), 0) << "not during the battle";

    // The battle opens; the viewer still waits, and waits for nothing of its own.
    ASSERT_TRUE(ann.game->EnterBossStage());
    ASSERT_TRUE(Watch(watcher, [&] { return !ann.game->BossEnds().empty(); }));
    ASSERT_TRUE(GameFrames(10));
    watcher.Pump(0);
    EXPECT_EQ(watcher.Entries(), 0);
    EXPECT_EQ(ViewerState(), std::make_pair(2, static_cast<int>(peers::kBeEnterGame)));

    // The party's next exit: out of the field to the town. It goes on, and at the end of the town's
    // step the viewer is in the game.
    const size_t mark = ann.game->Mark();
    ASSERT_TRUE(ann.game->SendFieldLeave());
    ASSERT_TRUE(Watch(watcher,
        [&] {
            return ann.game->Received(peers::kTownFamily, peers::kTnStepEnd, mark) && watcher.Entries() == 1;
        }))
        << "step end heard " << ann.game->Received(peers::kTownFamily, peers::kTnStepEnd, mark)
        << ", entries " << watcher.Entries() << ", viewer " << ViewerState().first << "/"
        << ViewerState().second;
    EXPECT_EQ(ViewerState().first, 3);
    EXPECT_EQ(watcher.BadBodies(), 0);
    EXPECT_EQ(ann.game->BadBodies(), 0);
    link.Close();
}

TEST_F(PartyFamiliesRoad, TheWatchingViewerHearsOfAJoinerAndThePartyIsToldItsLeader)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    const uint8_t annKey = static_cast<uint8_t>(ann.game->Join().clientId);
    // The first joiner leads itself.
    ASSERT_EQ(ann.game->Leaders().size(), 1u);
    EXPECT_EQ(ann.game->Leaders()[0], UnitIdOf(annKey));

    ASSERT_TRUE(AdmitViewer(link, admission));
    ASSERT_TRUE(PostViewerReturn());
    ASSERT_TRUE(Watch(watcher, [&] { return watcher.Entries() == 1; }));

    const int32_t beeps = nullSystem->Beeps();
    Member& bob = JoinWatched("Bob");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(nullSystem->Beeps(), beeps + 1) << "the host beeps as a join completes";
    const uint8_t bobKey = static_cast<uint8_t>(bob.game->Join().clientId);
    ASSERT_EQ(watcher.Announced().size(), 1u);
    EXPECT_EQ(watcher.Announced()[0].character.name, "Bob");
    EXPECT_EQ(watcher.Announced()[0].clientId, bobKey);
    EXPECT_EQ(watcher.JoinsCompleted(), std::vector<uint8_t> { bobKey }) << "its 520 counted";
    ASSERT_EQ(bob.game->Leaders().size(), 1u);
    EXPECT_EQ(bob.game->Leaders()[0], UnitIdOf(annKey)) << "Ann came first";

    // The operator's jump reaches the party, the viewer too, in 0x1001.
    ViewerTarget target { { 1, -1, 0, -1, 3, 4 } };
    ASSERT_TRUE(PostViewerJump(target));
    ASSERT_TRUE(
        Watch(watcher, [&] { return !watcher.Transitions().empty() && !bob.game->Transitions().empty(); }));
    EXPECT_EQ(watcher.Transitions()[0], std::make_pair(uint16_t { 3 }, uint16_t { 4 }));
    EXPECT_EQ(bob.game->Transitions()[0], std::make_pair(uint16_t { 3 }, uint16_t { 4 }));
    EXPECT_FALSE(bob.game->Received(peers::kGameFamily, peers::kCodeTransition)) << "never in 0x1003";

    // Ann leaves: Bob leads, and the party hears so.
    const uint8_t bobUnit = UnitIdOf(bobKey);
    ann.client.Close();
    ASSERT_TRUE(
        Watch(watcher, [&] { return bob.game->Leaders().size() == 2 && watcher.Leaders().size() == 1; }));
    EXPECT_EQ(bob.game->Leaders()[1], bobUnit);
    EXPECT_EQ(watcher.Leaders()[0], bobUnit);
    EXPECT_EQ(watcher.BadBodies(), 0);
    EXPECT_EQ(bob.game->BadBodies(), 0);
    link.Close();
}

TEST_F(PartyFamiliesRoad, APlayerLeavingWhilePausedAndHoldingTheWorldSelectionLeavesNeither)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    Member& ann = Join("Ann");
    Member& bob = Join("Bob");
    const uint8_t bobKey = static_cast<uint8_t>(bob.game->Join().clientId);

    // Bob opens the world selection, then pauses the party.
    ASSERT_TRUE(bob.client.Send(peers::kWorldFamily, peers::CodeBody(peers::kWdOpen)));
    ASSERT_TRUE(Until([&] { return bob.game->Received(peers::kWorldFamily, peers::kWdOpenAnswer); }));
    ASSERT_EQ(bob.game->WorldOpenStatus(), 0);
    ASSERT_TRUE(bob.game->SendControl(peers::EncodePause(true, 1)));
    ASSERT_TRUE(Until([&] { return !bob.game->PauseAnswers().empty(); }));
    ASSERT_EQ(bob.game->PauseAnswers()[0], 1);
    ASSERT_TRUE(Until([&] {
        const auto statuses = AreaStatuses();
        return !statuses.empty() && (statuses.back().flags & peers::kAreaFlagSelectionBusy) != 0;
    })) << "the lobby heard the selection open";

    bob.client.Close();
    ASSERT_TRUE(Until([&] {
        return ann.game->WorldCloses() == 1 && !ann.game->PauseStates().empty()
            && ann.game->PauseStates().back() == 1;
    })) << "world closes "
        << ann.game->WorldCloses();
    ASSERT_FALSE(ann.game->PlayerNotices().empty());
    const peers::PlayerNotice& pauseEnd = ann.game->PlayerNotices().back();
    EXPECT_EQ(pauseEnd.code, peers::kPcCodePauseEnd);
    EXPECT_EQ(pauseEnd.key, bobKey);
    ASSERT_TRUE(Until([&] {
        const auto statuses = AreaStatuses();
        return !statuses.empty() && (statuses.back().flags & peers::kAreaFlagSelectionBusy) == 0;
    })) << "the lobby was not told the selection is free";

    // Once Bob's leave is done, Ann may pause and open the selection: nobody holds either. It is
    // done when the game thread has taken Ann's acknowledgement and no leave waits in its queue.
    ASSERT_TRUE(Until([&] { return !ann.game->Leavers().empty(); }));
    bool leaveQueued = true;
    ASSERT_TRUE(Until([&] {
        OnGame([&] { leaveQueued = g_pNetServices == nullptr || g_pNetServices->HasQueuedJoinOrLeave(); });
        return !leaveQueued;
    })) << "Bob's leave never ended";
    ASSERT_TRUE(ann.game->SendControl(peers::EncodePause(true, 1)));
    ASSERT_TRUE(Until([&] { return !ann.game->PauseAnswers().empty(); }));
    EXPECT_EQ(ann.game->PauseAnswers()[0], 1);
    ASSERT_TRUE(ann.game->SendControl(peers::EncodePause(false)));
    ASSERT_TRUE(ann.client.Send(peers::kWorldFamily, peers::CodeBody(peers::kWdOpen)));
    const size_t mark = ann.game->Mark();
    ASSERT_TRUE(Until([&] { return ann.game->Received(peers::kWorldFamily, peers::kWdOpenAnswer, mark); }));
    EXPECT_EQ(ann.game->WorldOpenStatus(), 0);
    EXPECT_EQ(ann.game->BadBodies(), 0);
}

TEST_F(PartyFamiliesRoad, AFailedIntegrityCheckTellsTheLobbyTheServerNameBeforeTheEnd)
{
    // The program's own end would take the test with it: a counter stands in for it, put in place
    // before the hosted area's lobby client takes it over.
    auto ended = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(OnGame([ended] { CAreaModeCtrl::integrityFailure = [ended] { ++*ended; }; }));
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    // The login's messages end with the first keep-alive frame: what came by then is the baseline.
    ASSERT_TRUE(lobby.CollectUntil([&] { return lobby.Heard(0x78A7); }));
    const size_t before = lobby.Bodies(peers::kLobbyServerName).size();

    std::string name;
    ASSERT_TRUE(OnGame([&] {
        name = std::string(GetSystemSettings().serverName);
        const std::function<bool()> check = CAreaModeCtrl::integrityCheck;
        CAreaModeCtrl::integrityCheck = [] { return false; };
        GetAreaModeCtrl().ChangeAreaByKind(1, 13);
        CAreaModeCtrl::integrityCheck = check;
    }));
    EXPECT_EQ(ended->load(), 1) << "the end came once, after the lobby was told";
    std::vector<peers::Bytes> names;
    ASSERT_TRUE(Until([&] {
        lobby.CollectArrived();
        names = lobby.Bodies(peers::kLobbyServerName);
        return names.size() > before;
    })) << "the lobby never heard the server name";
    ASSERT_EQ(names.size(), before + 1);
    std::string heard;
    ASSERT_TRUE(peers::DecodeServerName(names.back(), heard));
    EXPECT_EQ(heard, name);
    EXPECT_FALSE(name.empty()) << "the run directory names its server";
}

} // namespace
} // namespace operator_e2e

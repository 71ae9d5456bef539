// The event family, frame by frame: the party's vote, the exit with the event group's state, the
// arrival and the end of the step, the event-group request and confirmation, the viewer kept out of
// the party's moves, and malformed bodies.
#include "messages/PartyMoveFixture.h"

#include "client/EventCodec.h"
#include "client/PlayerControlCodec.h"
#include "game/boss/BossTask.h"
#include "app/CallQueue.h"
#include "app/FakeServices.h"
#include "game/events/EventManager.h"
#include "game/events/WorldBoundEvents.h"
#include "net/link/ByteStream.h"
#include "net/messages/EventFamily.h"
#include "net/messages/FieldFamily.h"

namespace {

using namespace peers;

constexpr uint8_t kTestKind = 5;

// A group that answers the confirmation once every active player confirmed it in state 2, as the
// real groups do; its reply code shows the state it was in.
class ConfirmGroup : public CEventGrp {
public:
    ConfirmGroup()
    {
        kind = kTestKind;
        key = EventWorldKey { { 909, 910, 911 } };
        codeMask = kEventConfirmed;
        state = 2;
    }
    bool Update(uint32_t code) override
    {
        ++updates;
        if (code != kEventConfirmed || !g_pEventGroupHooks->EventRepliesComplete(kind, state, state, 495))
            return false;
        g_pEventGroupHooks->SendEventGroupState();
        return true;
    }
    int32_t ReplyCode() const override { return 100 + state; }
    int updates = 0;
};

class EventFamilyTest : public PartyMoveTest {
protected:
    EventFamilyTest()
    {
        g_pEventGrpManager->Clear();
        boss->state = TASK_FROZEN;
        tasks.AddTask(boss);
    }
    ~EventFamilyTest() override { g_pEventGrpManager->Clear(); }

    void SendEv(uint16_t from, const Bytes& body) { Send(from, body, kEventFamily); }
    void SendEvAll(const Bytes& body)
    {
        for (uint16_t key = 1; key <= 3; ++key)
            SendEv(key, body);
    }
    // Each event message sent, as {receiver, decoded}.
    struct HeardMessage {
        uint16_t to;
        EventMessage m;
    };
    std::vector<HeardMessage> Heard(int16_t code) const
    {
        std::vector<HeardMessage> out;
        for (const SentPacket& p : net.sent) {
            if (p.family != kEventFamily || CodeOf(p) != code)
                continue;
            auto m = DecodeEvent(p.body);
            EXPECT_TRUE(m.has_value()) << code;
            for (uint16_t id : p.ids)
                out.push_back({ id, m.value_or(EventMessage {}) });
        }
        return out;
    }
    Ids To(int16_t code) const
    {
        Ids ids;
        for (const HeardMessage& h : Heard(code))
            ids.push_back(h.to);
        return ids;
    }
    // The group where the party stands, with a trigger of `value` at the party's place.
    ConfirmGroup& PlaceGroup(int32_t value)
    {
        auto* group = new ConfirmGroup;
        g_pEventGrpManager->AddGroup(group);
        g_pEventGrpManager->currentKind = kTestKind;
        g_pEventGrpManager->AddTrigger(group, area.GetAreaNumber(), EventAreaPair(modes.floor, modes.room), value);
        return *group;
    }
    void AnswerFinalStatus(uint16_t key)
    {
        Send(key, EncodeHitStatus(-2, { static_cast<uint8_t>(key), 500, 0 }), kPlayerControlFamily);
    }
    void PassVote()
    {
        SendEvAll(EncodeEventVote(1));
        Frames();
        net.sent.clear();
    }

    CTaskBoss* boss = new CTaskBoss;
};

TEST_F(EventFamilyTest, AVoteOfTheWholePartyPassesAndAWrongOneFailsOnce)
{
    SendEv(1, EncodeEventVote(1));
    SendEv(2, EncodeEventVote(1));
    EXPECT_EQ(Bodies(MSG_AD_INFO, 537).size(), 2u);
    Frames();
    EXPECT_TRUE(To(kEvVotePassed).empty()); // the third has not voted yet
    SendEv(3, EncodeEventVote(1));
    Frames();
    EXPECT_EQ(To(kEvVotePassed), (Ids { 1, 2, 3 }));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { 477, 477, 477 }));

    // A vote from a player who already voted cancels every vote: one 482 to the party.
    SetSyncCodes(-1);
    net.sent.clear();
    SendEv(1, EncodeEventVote(1));
    SendEv(1, EncodeEventVote(1));
    EXPECT_EQ(To(kEvVoteFailed), (Ids { 1, 2, 3 }));
    EXPECT_EQ(Bodies(MSG_AD_INFO, 538), (std::vector<std::vector<uint8_t>> { { 0xFF } }));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { -1, -1, -1 }));
    Frames();
    EXPECT_EQ(To(kEvVoteFailed).size(), 3u);
}

TEST_F(EventFamilyTest, AWithdrawalAnswersTheSenderAndFreesItsVote)
{
    SendEv(1, EncodeEventVote(1));
    net.sent.clear();
    SendEv(1, EncodeEventCode(kEvWithdraw));
    EXPECT_EQ(To(kEvWithdrawn), (Ids { 1 }));
    EXPECT_EQ(Receivers(538, MSG_AD_INFO), (Ids { 2, 3 }));
    EXPECT_EQ(Bodies(MSG_AD_INFO, 538), (std::vector<std::vector<uint8_t>> { { 1 } }));
    EXPECT_EQ(players[0]->member.syncCode, -1);
    EXPECT_EQ(players[0]->member.choice, -1);

    // After the vote passed a withdrawal changes nothing.
    PassVote();
    SendEv(2, EncodeEventCode(kEvWithdraw));
    EXPECT_TRUE(To(kEvWithdrawn).empty());
    EXPECT_EQ(players[1]->member.syncCode, 477);
}

TEST_F(EventFamilyTest, TheExitCarriesTheGroupStateSetByTheTriggerThere)
{
    ConfirmGroup& group = PlaceGroup(7);
    PassVote();
    SendEv(2, EncodeEventExit(120.5f, -64.0f));
    EXPECT_EQ(clients.partyFamily, MSG_AD_EVENT);
    EXPECT_EQ(clients.partyCode, 478);
    SendEv(3, EncodeEventExit(1.0f, 1.0f)); // a second request moves nothing
    EXPECT_EQ(Session().ExitPosition()[0], 120.5f);
    Frames();
    const auto go = Heard(kEvExitGo);
    ASSERT_EQ(go.size(), 3u);
    EXPECT_EQ(go[0].m.x, 120.5f);
    EXPECT_EQ(go[0].m.z, -64.0f);
    EXPECT_EQ(go[0].m.kind, kTestKind);
    EXPECT_EQ(go[0].m.reply, 107);
    EXPECT_EQ(group.state, 7);
    EXPECT_EQ(clients.partyCode, 483);
}

TEST_F(EventFamilyTest, WithoutAGroupOrTriggerTheExitAndTheStateSayNone)
{
    PassVote();
    SendEv(1, EncodeEventExit(1.0f, 2.0f));
    Frames();
    ASSERT_EQ(Heard(kEvExitGo).size(), 3u);
    EXPECT_EQ(Heard(kEvExitGo)[0].m.kind, 255);
    EXPECT_EQ(Heard(kEvExitGo)[0].m.reply, 255);

    // A group whose trigger is elsewhere counts as none too.
    auto* group = new ConfirmGroup;
    g_pEventGrpManager->AddGroup(group);
    g_pEventGrpManager->currentKind = kTestKind;
    g_pEventGrpManager->AddTrigger(group, area.GetAreaNumber(), EventAreaPair(modes.floor + 1, modes.room), 7);
    g_pEventHandler->SendEventGroupState();
    const auto state = Heard(kEvGroupState);
    ASSERT_EQ(state.size(), 3u);
    EXPECT_EQ(state[0].m.kind, 255);
    EXPECT_EQ(state[0].m.reply, 255);
}

// The party-move family's exit tells the same group with the trigger's state applied.
TEST_F(EventFamilyTest, ThePartyMoveExitCarriesTheGroupAtTheParty)
{
    ConfirmGroup& group = PlaceGroup(3);
    SendAll(EncodeVote(2));
    Frames();
    Send(2, EncodeExitRequest(1.5f, -2.0f));
    Frames();
    const auto go = Received(kPmExitGo);
    ASSERT_EQ(go.size(), 3u);
    EXPECT_EQ(go[0].m.groupKind, kTestKind);
    EXPECT_EQ(go[0].m.groupReply, 103);
    EXPECT_EQ(group.state, 3);
}

TEST_F(EventFamilyTest, TheArrivalEndsWithTheFinalStatusAndTheBossTaskRunningAgain)
{
    PassVote();
    SendEv(1, EncodeEventExit(1.0f, 2.0f));
    Frames();
    SendEvAll(EncodeEventCode(kEvArrived));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { 483, 483, 483 }));
    Frames();
    EXPECT_TRUE(Bodies(kPlayerControlFamily, 373).empty()); // the actors are not placed yet
    area.changeState = 2;
    Frames();
    EXPECT_EQ(Bodies(kPlayerControlFamily, 373), (std::vector<std::vector<uint8_t>>(3, { 0xFE })));
    EXPECT_EQ(clients.partyCode, 374);

    entry->objectStates.push_back({ 1, 2, 3 });
    entry->spawnedActors.push_back({ 1, 2, 3 });
    for (uint16_t key = 1; key <= 3; ++key) {
        Frames();
        EXPECT_TRUE(To(kEvEnd).empty());
        AnswerFinalStatus(key);
    }
    Frames();
    EXPECT_EQ(To(kEvEnd), (Ids { 1, 2, 3 }));
    EXPECT_EQ(boss->state, TASK_RUN);
    EXPECT_EQ(entry->state, TASK_RUN);
    EXPECT_TRUE(entry->objectStates.empty());
    EXPECT_EQ(entry->spawnedActors.size(), 1u);
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { -1, -1, -1 }));
    EXPECT_EQ(area.changeState, 0);
}

TEST_F(EventFamilyTest, AnArrivalOutsideAnEventOrFieldStepIsNotTaken)
{
    SendEv(1, EncodeEventCode(kEvArrived));
    EXPECT_EQ(players[0]->member.syncCode, -1);
    EXPECT_EQ(clients.partyFamily, -1);
    // From the field's step it is taken and the step becomes the event's.
    clients.partyFamily = MSG_AD_FIELD;
    clients.partyCode = 366;
    SendEv(1, EncodeEventCode(kEvArrived));
    EXPECT_EQ(players[0]->member.syncCode, 483);
    EXPECT_EQ(clients.partyFamily, MSG_AD_EVENT);
    EXPECT_EQ(clients.partyCode, 483);
}

TEST_F(EventFamilyTest, ConfirmationsFromEveryPlayerMakeTheGroupAnswerOnce)
{
    ConfirmGroup& group = PlaceGroup(255);
    SendEv(1, EncodeEventGroupRequest(9, 9));
    EXPECT_EQ(players[0]->member.eventRequestCode, 494);
    EXPECT_EQ(players[0]->eventKind, kTestKind);
    EXPECT_EQ(players[0]->eventState, 2);
    // A second request while one is pending changes nothing.
    group.state = 4;
    SendEv(1, EncodeEventGroupRequest());
    EXPECT_EQ(players[0]->eventState, 2);
    group.state = 2;

    SendEv(2, EncodeEventGroupConfirm()); // a confirmation without a request is ignored
    EXPECT_NE(players[1]->member.eventRequestCode, 495);
    SendEv(1, EncodeEventGroupConfirm());
    SendEv(2, EncodeEventGroupRequest());
    SendEv(2, EncodeEventGroupConfirm());
    Frames();
    EXPECT_EQ(group.updates, 2); // once for each confirmed player
    EXPECT_TRUE(To(kEvGroupState).empty());

    SendEv(3, EncodeEventGroupRequest());
    SendEv(3, EncodeEventGroupConfirm());
    Frames();
    const auto state = Heard(kEvGroupState);
    ASSERT_EQ(state.size(), 3u);
    EXPECT_EQ(state[0].m.kind, kTestKind);
    EXPECT_EQ(state[0].m.reply, 102);
    for (CPlayer* p : players)
        EXPECT_EQ(p->member.eventRequestCode, -1);
    const int updates = group.updates;
    Frames();
    EXPECT_EQ(group.updates, updates); // nothing pending any more
}

// The high field's last confirmation (state 4) asks the field leave for the first active player:
// its sync code, the party's step, the hub's requester (the player's slot byte) and the status.
TEST_F(EventFamilyTest, TheHighFieldsLastConfirmationAsksTheFieldLeave)
{
    CUiCallQueue ui;
    InstalledFakes fakes;
    modes.kind = modes.prevKind = 1;
    modes.field = modes.prevField = 13;
    auto* group = new CHighFieldEventGrp(nullptr);
    for (int32_t i = 0; i < 3; ++i)
        group->key.id[i] = area.GetWordId(i);
    group->state = 4;
    g_pEventGrpManager->AddGroup(group);
    g_pEventGrpManager->currentKind = kEventKindHighField;
    g_pEventGrpManager->AddTrigger(group, area.GetAreaNumber(), EventAreaPair(modes.floor, modes.room), 255);
    for (uint16_t key = 1; key <= 3; ++key)
        SendEv(key, EncodeEventGroupRequest());
    for (uint16_t key = 1; key <= 3; ++key)
        SendEv(key, EncodeEventGroupConfirm());
    Frames();
    // Finished, the group has left the manager.
    EXPECT_TRUE(g_pEventGrpManager->Groups().empty());
    EXPECT_TRUE(g_pEventGrpManager->IsKindFinished(kEventKindHighField));
    EXPECT_EQ(clients.partyFamily, 0x7019);
    EXPECT_EQ(clients.partyCode, 336);
    EXPECT_EQ(players[0]->member.syncCode, 336);
    ASSERT_NE(g_pFieldHandler, nullptr);
    EXPECT_EQ(g_pFieldHandler->Requester(), players[0]->slotIndex);
    ui.Drain();
    EXPECT_EQ(fakes.journal.Take(), std::vector<std::string> { "ShowGameStatus('text296')" });
}

TEST_F(EventFamilyTest, TheWatchingViewerNeverMovesTheParty)
{
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.member.clientId = 9;
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 3;
    PassVote();
    viewer.member.syncCode = 477;
    SendEv(9, EncodeEventExit(1.0f, 2.0f));
    EXPECT_EQ(clients.partyFamily, -1);
    clients.partyFamily = MSG_AD_FIELD;
    clients.partyCode = 366;
    SendEv(9, EncodeEventCode(kEvArrived));
    EXPECT_EQ(clients.partyFamily, MSG_AD_FIELD);
    EXPECT_EQ(viewer.member.syncCode, 477);
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
}

TEST_F(EventFamilyTest, MalformedBodiesThrowAndUndefinedCodesAreDropped)
{
    const struct {
        int16_t code;
        Bytes body;
    } cases[] = {
        { kEvVote, {} },
        { kEvExit, { 0, 0, 0, 0 } },
        { kEvGroupRequest, { 1 } },
        { kEvGroupConfirm, {} },
    };
    for (const auto& c : cases) {
        Bytes body = EncodeEventCode(c.code);
        body.insert(body.end(), c.body.begin(), c.body.end());
        EXPECT_THROW(SendEv(1, body), mtStreamInputException) << c.code;
    }
    SendEv(1, EncodeEventCode(477));
    SendEv(1, EncodeEventCode(999));
    EXPECT_TRUE(net.sent.empty());
}

} // namespace

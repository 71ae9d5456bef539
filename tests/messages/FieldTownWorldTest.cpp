// The party's arrival in a field and in the town, the leave from a field, and the world selection,
// stepped frame by frame over three active players of the game's client manager.
#include <array>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaWord.h"
#include "client/FieldTownCodec.h"
#include "client/WorldCodec.h"
#include "area/ActorSpawnRecord.h"
#include "game/actors/ActorManager.h"
#include "game/players/CharacterRecord.h"
#include "game/objects/Actor.h"
#include "game/trade/TradeTable.h"
#include "messages/PlayerControlFixture.h"
#include "net/messages/FieldFamily.h"
#include "net/messages/TownFamily.h"
#include "net/messages/WorldFamily.h"

namespace {

class FieldTownWorldTest : public PlayerControlTest {
protected:
    FieldTownWorldTest()
    {
        CAreaModeCtrl::integrityCheck = [] { return true; };
        GetTradeTable().Clear();
        // Active players are bound to their records: their units carry their party bit.
        for (size_t i = 0; i < players.size(); ++i) {
            players[i]->unit = &players[i]->combatUnit;
            records[i].unitKind = 1u << i;
            players[i]->combatUnit.SetPlayerRecord(records[i]);
        }
    }
    std::array<CharacterRecord, 3> records {};

    ~FieldTownWorldTest() override
    {
        GetTradeTable().Clear();
        CAreaModeCtrl::integrityCheck = savedCheck;
        GetAreaStore()->announceFlag = 0;
    }

    void Send(uint16_t family, uint16_t from, const peers::Bytes& body)
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = from;
        hub.FamilyHandler(family)->Dispatch(packet, from);
    }
    void SendAll(uint16_t family, const peers::Bytes& body)
    {
        for (uint16_t key = 1; key <= 3; ++key)
            Send(family, key, body);
    }
    // The messages of the family and code sent since the last call, one per receiver.
    std::vector<std::pair<uint16_t, peers::Bytes>> Took(uint16_t family, int16_t code)
    {
        std::vector<std::pair<uint16_t, peers::Bytes>> out;
        for (size_t i = seen; i < net.sent.size(); ++i)
            if (net.sent[i].family == family && CodeOf(net.sent[i]) == code)
                for (uint16_t id : net.sent[i].ids)
                    out.emplace_back(id, net.sent[i].body);
        return out;
    }
    void Forget() { seen = net.sent.size(); }
    static Ids Receivers(const std::vector<std::pair<uint16_t, peers::Bytes>>& sent)
    {
        Ids ids;
        for (const auto& [id, body] : sent)
            ids.push_back(id);
        return ids;
    }
    void SetParty(int32_t family, int32_t code)
    {
        clients.partyFamily = family;
        clients.partyCode = code;
    }
    int32_t Sync(uint16_t key) { return clients.GetPlayerSyncCode(key); }

    CAreaCtrl area;
    size_t seen = 0;
    std::function<bool()> savedCheck = CAreaModeCtrl::integrityCheck;
};

const Ids kParty = { 1, 2, 3 };

TEST_F(FieldTownWorldTest, FieldArrivalStepsTogetherToTheEnd)
{
    // The party starts in the field's ready step, the only step in which field-ready messages are
    // taken.
    SetParty(MSG_AD_FIELD, peers::kFdReady);
    // Change state 2 lets the ready step finish; the placement test shows that with 1 the step
    // keeps waiting even with every player ready.
    area.changeState = 2;
    // The last byte of each ready message is kept as that player's mode bits, so player 1 records
    // 0 and player 2 records 2.
    Send(MSG_AD_FIELD, 1, peers::EncodeFieldReady(0));
    Send(MSG_AD_FIELD, 2, peers::EncodeFieldReady(2));
    hub.Update();
    EXPECT_TRUE(Took(MSG_AD_FIELD, peers::kFdAllReady).empty()) << "one player is not ready";
    Send(MSG_AD_FIELD, 3, peers::EncodeFieldReady(3));
    EXPECT_EQ(players[0]->modeBits, 0);
    EXPECT_EQ(players[1]->modeBits, 2);
    hub.Update();
    EXPECT_EQ(Receivers(Took(MSG_AD_FIELD, peers::kFdAllReady)), kParty);
    EXPECT_EQ(clients.partyCode, peers::kFdArrived);

    Forget();
    SendAll(MSG_AD_FIELD, peers::EncodeCode(peers::kFdArrived));
    // Player 1's sync code already stands at the arrived step, so a ready sent now changes neither
    // that code nor its mode bits.
    Send(MSG_AD_FIELD, 1, peers::EncodeFieldReady(3)); // behind its own step: ignored
    EXPECT_EQ(Sync(1), peers::kFdArrived);
    EXPECT_EQ(players[0]->modeBits, 0);
    hub.Update();
    // Each player is asked once for its status; the party waits for the answers.
    auto notices = Took(MSG_AD_PLAYER_CONTROL, 373);
    ASSERT_EQ(Receivers(notices), kParty);
    // The notice body is code 373 as two big-endian bytes (0x01 0x75) followed by 254.
    EXPECT_EQ(notices[0].second, (peers::Bytes { 0x01, 0x75, 254 }));
    // And its own status, which is then pending.
    auto statuses = Took(MSG_AD_INFO, 522);
    ASSERT_EQ(Receivers(statuses), kParty);
    for (size_t i = 0; i < statuses.size(); ++i) {
        const CUnit& unit = players[i]->combatUnit;
        const uint32_t kind = unit.Kind();
        // Code 522 (0x02 0x0A), then a zero byte, the unit's id byte and its four-byte kind, high
        // byte first; record i gave the kind bit i.
        EXPECT_EQ(statuses[i].second, (peers::Bytes { 0x02, 0x0A, 0, unit.idByte, static_cast<uint8_t>(kind >> 24),
                                                      static_cast<uint8_t>(kind >> 16), static_cast<uint8_t>(kind >> 8),
                                                      static_cast<uint8_t>(kind) }));
        EXPECT_NE(unit.noticeBits & kNoticeStatusSent, 0);
    }
    EXPECT_EQ(clients.partyCode, 374);

    Forget();
    // Every player's sync code at 374 stands for every status answered; only then can the step
    // end.
    clients.SetAllSyncCodes(374);
    // While an area-change mode sits on the mode stack the step end is held back, and it is sent
    // on the first update after the pop.
    modes.PushMode(CAreaModeCtrl::kModeAreaChange);
    hub.Update();
    EXPECT_TRUE(Took(MSG_AD_FIELD, peers::kFdStepEnd).empty()) << "an area mode code is pending";
    modes.PopMode();
    hub.Update();
    EXPECT_EQ(Receivers(Took(MSG_AD_FIELD, peers::kFdStepEnd)), kParty);
    // The finished step leaves no party step, no player sync codes and a change state of 0.
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(Sync(2), -1);
    EXPECT_EQ(area.changeState, 0);
}

TEST_F(FieldTownWorldTest, FieldReadyWaitsForThePlacementAndNeedsItsModeByte)
{
    SetParty(MSG_AD_FIELD, peers::kFdReady);
    area.changeState = 1;
    SendAll(MSG_AD_FIELD, peers::EncodeFieldReady(1));
    hub.Update();
    EXPECT_TRUE(Took(MSG_AD_FIELD, peers::kFdAllReady).empty());
    // A ready message cut before its mode byte throws.
    EXPECT_THROW(Send(MSG_AD_FIELD, 1, peers::EncodeCode(peers::kFdReady)), std::exception);
}

// A player that arrives without the holdable object (mode 0) makes it go once everyone is ready.
TEST_F(FieldTownWorldTest, FieldReadyRemovesTheHoldableObjectLeftBehind)
{
    ActorSpawnRecord record;
    InitSpawnRecord(record);
    record.kind = kSpawnKindPlacedObject;
    record.location[0] = 1;
    record.location[1] = 0;
    CActor* object = TheActorManager().SpawnPlacedObject(record);
    ASSERT_NE(object, nullptr);
    const int32_t before = TheActorManager().PlacedObjects().count;
    area.heldObject = object;
    SetParty(MSG_AD_FIELD, peers::kFdReady);
    area.changeState = 2;
    Send(MSG_AD_FIELD, 1, peers::EncodeFieldReady(3));
    Send(MSG_AD_FIELD, 2, peers::EncodeFieldReady(3));
    hub.Update();
    EXPECT_EQ(area.heldObject, object) << "the step waits for the third player";
    Send(MSG_AD_FIELD, 3, peers::EncodeFieldReady(0));
    hub.Update();
    EXPECT_EQ(area.heldObject, nullptr);
    EXPECT_EQ(TheActorManager().PlacedObjects().count, before - 1);
    // Players 1 and 2 sent mode 3, yet every player's two low mode bits end at 0 once the object
    // is removed.
    for (CPlayer* p : players)
        EXPECT_EQ(p->modeBits & 3, 0);
    EXPECT_EQ(Receivers(Took(MSG_AD_FIELD, peers::kFdAllReady)), kParty);
}

TEST_F(FieldTownWorldTest, LeaveRequestHandsThePartyToTheTownInOneFrame)
{
    modes.kind = 1;
    modes.town = 4;
    modes.field = 0;
    // With the mode kind 1 (field) and town 4, the first leave request takes the party step for
    // its asker.
    Send(MSG_AD_FIELD, 2, peers::EncodeCode(peers::kFdLeaveRequest));
    EXPECT_EQ(clients.partyFamily, MSG_AD_FIELD);
    EXPECT_EQ(clients.partyCode, peers::kFdLeaveRequest);
    Send(MSG_AD_FIELD, 3, peers::EncodeCode(peers::kFdLeaveRequest)); // a second asker is refused
    auto refused = Took(MSG_AD_FIELD, peers::kFdLeaveAnswer);
    ASSERT_EQ(refused.size(), 1u);
    // The byte after code 337 (0x01 0x51) is the asker's key and the last byte is the result: the
    // refused asker 3 gets 0, while the accepted answer carries 2 and 1.
    EXPECT_EQ(refused[0], (std::pair<uint16_t, peers::Bytes> { 3, { 0x01, 0x51, 3, 0 } }));

    Forget();
    // A single update answers the party, hands the step to the town's ready step and moves the
    // mode kind to 0, keeping town 4.
    hub.Update();
    auto answers = Took(MSG_AD_FIELD, peers::kFdLeaveAnswer);
    ASSERT_EQ(Receivers(answers), kParty);
    EXPECT_EQ(answers[0].second, (peers::Bytes { 0x01, 0x51, 2, 1 }));
    EXPECT_EQ(clients.partyFamily, MSG_AD_TOWN);
    EXPECT_EQ(clients.partyCode, peers::kTnReady);
    EXPECT_EQ(modes.kind, 0);
    EXPECT_EQ(modes.town, 4);
}

TEST_F(FieldTownWorldTest, LeaveRequestRefusals)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint16_t from;
        bool answered;
    };
    const Case cases[] = {
        { "a trade is open", [] { GetTradeTable().AddSession(CTradeSession {}); }, 1, true },
        { "a player is in a step", [&] { players[2]->member.syncCode = 378; }, 1, true },
        { "a player is pinned", [&] { players[1]->flagWord = 1; }, 1, true },
        { "the party is in a step", [&] { SetParty(MSG_AD_SESSION, 323); }, 1, true },
        { "the viewer watching", [] {}, 9, false },
        { "not in the party", [] {}, 7, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Forget();
        Send(MSG_AD_FIELD, c.from, peers::EncodeCode(peers::kFdLeaveRequest));
        auto answers = Took(MSG_AD_FIELD, peers::kFdLeaveAnswer);
        if (c.answered) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].second.back(), 0);
        } else {
            EXPECT_TRUE(answers.empty());
        }
        // No refusal lets the leave request become the party's step.
        EXPECT_NE(clients.partyCode, peers::kFdLeaveRequest);
        // Every case's arrangement is undone here, so each case starts from no trade, no player
        // step, no pin and no party step.
        GetTradeTable().Clear();
        players[2]->member.syncCode = -1;
        players[1]->flagWord = 0;
        SetParty(-1, -1);
    }
}

// The party was made whole when the flow left for the town; the step's end does not do it again.
TEST_F(FieldTownWorldTest, TownStepEndsWithoutRestoringThePartyAgainAndClearsTheSelectionMark)
{
    // 365 while the field step runs belongs to nobody.
    SetParty(MSG_AD_FIELD, peers::kFdReady);
    // While the field step runs, a town ready changes no sync code.
    Send(MSG_AD_TOWN, 1, peers::EncodeCode(peers::kTnReady));
    EXPECT_EQ(Sync(1), -1);

    SetParty(MSG_AD_TOWN, peers::kTnReady);
    area.changeState = 2;
    SendAll(MSG_AD_TOWN, peers::EncodeCode(peers::kTnReady));
    hub.Update();
    EXPECT_EQ(Receivers(Took(MSG_AD_TOWN, peers::kTnAllReady)), kParty);
    EXPECT_EQ(clients.partyCode, peers::kTnArrived);
    SendAll(MSG_AD_TOWN, peers::EncodeCode(peers::kTnArrived));
    hub.Update();
    EXPECT_EQ(clients.partyCode, 374);

    Forget();
    // The announce flag is set and player 0 left hurt, 10 of 90, to show what the step end
    // touches: the flag returns to 0 but the hit points stay at 10.
    GetAreaStore()->announceFlag = 1;
    players[0]->combatUnit.maxHp = 90;
    players[0]->combatUnit.hp = 10;
    clients.SetAllSyncCodes(374);
    hub.Update();
    EXPECT_EQ(Receivers(Took(MSG_AD_TOWN, peers::kTnStepEnd)), kParty);
    EXPECT_EQ(GetAreaStore()->announceFlag.load(), 0u);
    EXPECT_EQ(players[0]->combatUnit.hp, 10);
    EXPECT_EQ(clients.partyFamily, -1);
}

TEST_F(FieldTownWorldTest, LastPlayerGoneEndsTheStepSilently)
{
    SetParty(MSG_AD_TOWN, peers::kTnReady);
    area.changeState = 2;
    // With every player gone, the update must end the step itself.
    for (uint16_t key = 1; key <= 3; ++key)
        clients.RemovePlayer(key);
    Forget();
    hub.Update();
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(area.changeState, 0);
    // Nothing was appended after the cursor, so the step ended without a message.
    EXPECT_EQ(net.sent.size(), seen);
}

TEST_F(FieldTownWorldTest, WorldSelectionOpensForOnePlayerAndCloses)
{
    Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdOpen));
    // Took does not move the cursor, so it is called twice here over the same three answers.
    EXPECT_EQ(Took(MSG_AD_WORLD, peers::kWdOpenAnswer).size(), 3u);
    // Code 305 (0x01 0x31), then 1 and status 0 for the opener.
    EXPECT_EQ(Took(MSG_AD_WORLD, peers::kWdOpenAnswer)[0].second, (peers::Bytes { 0x01, 0x31, 1, 0 }));
    EXPECT_EQ(GetAreaStore()->announceFlag.load(), 1u);
    EXPECT_EQ(players[0]->member.syncFamily, MSG_AD_WORLD);

    Forget();
    Send(MSG_AD_WORLD, 2, peers::EncodeCode(peers::kWdOpen));
    auto second = Took(MSG_AD_WORLD, peers::kWdOpenAnswer);
    ASSERT_EQ(second.size(), 1u);
    // A second opener hears alone, with 255 and status 1, and the first still holds the selection.
    EXPECT_EQ(second[0], (std::pair<uint16_t, peers::Bytes> { 2, { 0x01, 0x31, 255, 1 } }));

    // Only the holder chooses, tries, goes or closes.
    Forget();
    logs.clear();
    Send(MSG_AD_WORLD, 2, peers::EncodeWorldChoose({ { 1, 2, 3 } }));
    Send(MSG_AD_WORLD, 2, peers::EncodeWorldQuery({ { 1, 2, 3 } }));
    Send(MSG_AD_WORLD, 2, peers::EncodeWorldGo());
    Send(MSG_AD_WORLD, 2, peers::EncodeCode(peers::kWdClose));
    // Equal sizes prove the non-holder's four requests sent nothing.
    EXPECT_EQ(net.sent.size(), seen);
    EXPECT_EQ(logs.size(), 3u);
    EXPECT_EQ(clients.partyFamily, -1);

    // A choice that is not by words leaves the world keys and answers "no world".
    Send(MSG_AD_WORLD, 1, peers::EncodeWorldChooseOther(7, 5));
    EXPECT_EQ(Receivers(Took(MSG_AD_WORLD, peers::kWdChosen)), kParty);
    // Code 421 (0x01 0xa5), then 0 for no world; word key 0 is cleared to -1.
    EXPECT_EQ(Took(MSG_AD_WORLD, peers::kWdChosen)[0].second, (peers::Bytes { 0x01, 0xa5, 0 }));
    EXPECT_EQ(area.GetWordId(0), -1);

    Forget();
    Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdCloseAlt));
    EXPECT_EQ(Receivers(Took(MSG_AD_WORLD, peers::kWdClose)), kParty);
    // Closing clears the announce flag and the holder's sync family, undoing what the opening set.
    EXPECT_EQ(GetAreaStore()->announceFlag.load(), 0u);
    EXPECT_EQ(players[0]->member.syncFamily, -1);
}

TEST_F(FieldTownWorldTest, WorldOpenStatusTakesTheLaterReason)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint8_t status;
    };
    const Case cases[] = {
        { "a player in a step", [&] { players[2]->member.syncCode = 378; }, 2 },
        { "a join in progress", [&] { SetParty(MSG_AD_CLIENT_PACKET_GAME, 1); }, 4 },
        { "another party step", [&] { SetParty(MSG_AD_SESSION, 323); }, 2 },
        { "selection open, then a trade", [&] { players[2]->member.syncFamily = MSG_AD_WORLD; GetTradeTable().AddSession(CTradeSession {}); }, 3 },
        { "a trade and a lock", [] { GetTradeTable().AddSession(CTradeSession {}); GetTradeTable().AddLock(TradeLock { 2, 3 }); }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each arrangement is undone at the end of its case, so every case meets only its own
        // conditions.
        c.arrange();
        Forget();
        Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdOpen));
        auto answers = Took(MSG_AD_WORLD, peers::kWdOpenAnswer);
        ASSERT_EQ(answers.size(), 1u);
        // Where two conditions hold at once, the expected status shows which one decides: an open
        // selection with a trade gives 3, and a trade with a lock gives 2.
        EXPECT_EQ(answers[0].second, (peers::Bytes { 0x01, 0x31, 255, c.status }));
        // A refused opener never becomes the holder.
        EXPECT_EQ(players[0]->member.syncFamily, -1);
        GetTradeTable().Clear();
        clients.SetAllSyncPoints(-1, -1);
        SetParty(-1, -1);
    }
    logs.clear();
    // Key 7 is no active player; the open leaves a single log line.
    Send(MSG_AD_WORLD, 7, peers::EncodeCode(peers::kWdOpen));
    EXPECT_EQ(logs.size(), 1u) << "only active players open the selection";
}

TEST_F(FieldTownWorldTest, GoIsRelayedAndStartsTheWorldStep)
{
    Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdOpen));
    SetParty(MSG_AD_SESSION, 323);
    logs.clear();
    Send(MSG_AD_WORLD, 1, peers::EncodeWorldGo());
    // A go is refused while another party step runs.
    EXPECT_EQ(logs.size(), 1u) << "another party step is running";
    SetParty(-1, -1);
    Forget();
    // The body is code 422 (0x01 0xa6) with two extra bytes, which are relayed unchanged.
    Send(MSG_AD_WORLD, 1, { 0x01, 0xa6, 0xab, 0xcd });
    auto relayed = Took(MSG_AD_WORLD, peers::kWdGo);
    // The relay reaches only the other two players, not the sender.
    EXPECT_EQ(Receivers(relayed), (Ids { 2, 3 }));
    EXPECT_EQ(relayed[0].second, (peers::Bytes { 0x01, 0xa6, 0xab, 0xcd }));
    EXPECT_EQ(clients.partyFamily, MSG_AD_WORLD);
    EXPECT_EQ(clients.partyCode, peers::kWdGo);
}

// Counts the area changes the world's entry asks of the game, installed while it exists.
struct AreaChangeCounter : AreaGameServicesBase {
    AreaChangeCounter() { g_pAreaGameServices = this; }
    ~AreaChangeCounter() override { g_pAreaGameServices = previous; }
    void ChangeArea(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++changes; }
    void ChangeAreaByKind(int32_t, int32_t) override { ++changes; }
    IAreaGameServices* previous = g_pAreaGameServices;
    int32_t changes = 0;
};

TEST_F(FieldTownWorldTest, AChoiceNamesTheKeysAndTheGoEntersOnlyAWorldThatExists)
{
    // The hosted area owns its words and frees them when the fixture releases it.
    for (int32_t list = 0; list < 3; ++list) {
        // Lists 0, 1 and 2 get words 1, 2 and 3, so the choice { 1, 2, 3 } names a world that
        // exists and { 1, 2, 9 } does not.
        auto* word = new AreaWord;
        word->id = list + 1;
        word->text = "w" + std::to_string(list + 1);
        GetAreaStore()->GetArea()->Words().AddWord(list, word);
    }
    AreaChangeCounter counter;
    struct Case {
        const char* name;
        std::vector<peers::WorldWords> choices;
        bool lastFound;
        int32_t keys[3];
        bool entered;
    };
    const Case cases[] = {
        { "the area's words", { { { 1, 2, 3 } } }, true, { 1, 2, 3 }, true },
        { "a failed choice after a found one", { { { 1, 2, 3 } }, { { 1, 2, 9 } } }, false, { 1, 2, 9 }, false },
        { "no choice at all", {}, false, { -1, -1, -1 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys are reset each case, so the no-choice case starts from -1 rather than from the
        // previous case's keys.
        area.SetWorldKeys(-1, -1, -1);
        counter.changes = 0;
        // Each case opens the selection afresh, because the go at the end of the previous case
        // closes it or enters the world.
        Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdOpen));
        Forget();
        for (const peers::WorldWords& choice : c.choices)
            Send(MSG_AD_WORLD, 1, peers::EncodeWorldChoose(choice));
        if (!c.choices.empty()) {
            auto chosen = Took(MSG_AD_WORLD, peers::kWdChosen);
            ASSERT_FALSE(chosen.empty());
            bool exists = false;
            uint8_t settings[8] = {};
            // The last chosen answer decides: a found choice followed by a failed one leaves the
            // world not found.
            ASSERT_TRUE(peers::DecodeWorldChosen(chosen.back().second, exists, settings));
            EXPECT_EQ(exists, c.lastFound);
        }
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(area.GetWordId(i), c.keys[i]) << "a choice names the keys, found or not";

        Forget();
        Send(MSG_AD_WORLD, 1, peers::EncodeWorldGo());
        // The world step is driven directly through the family handler rather than through a hub
        // update.
        hub.FamilyHandler(MSG_AD_WORLD)->PartyStep();
        EXPECT_EQ(counter.changes, c.entered ? 1 : 0);
        // An entered world sends its description before the entry; a world not entered sends none.
        EXPECT_EQ(Took(MSG_AD_WORLD, peers::kWdChoose).empty(), !c.entered) << "the description goes before the entry";
        // A world not entered closes the selection for the whole party instead.
        EXPECT_EQ(Receivers(Took(MSG_AD_WORLD, peers::kWdClose)), c.entered ? Ids {} : kParty);
        EXPECT_EQ(clients.partyFamily, -1);
        EXPECT_EQ(Sync(1), -1);
        if (!c.entered) {
            EXPECT_EQ(GetAreaStore()->announceFlag.load(), 0u) << "the area takes joiners again";
        }
    }
}

TEST_F(FieldTownWorldTest, MalformedBodiesThrowBeforeAnythingApplies)
{
    Send(MSG_AD_WORLD, 1, peers::EncodeCode(peers::kWdOpen));
    Forget();
    const peers::Bytes bodies[] = {
        { 0x01, 0x34, 0x01, 0x32, 0, 0, 0, 1 },   // 308 by words, cut after the first id
        { 0x01, 0x34, 0x00, 0x07, 0, 0 },         // 308 of another kind, its value cut
        { 0x01, 0xf1, 0, 0, 0, 0, 0, 1 },         // 497 cut
    };
    for (const peers::Bytes& body : bodies)
        EXPECT_THROW(Send(MSG_AD_WORLD, 1, body), std::exception);
    EXPECT_EQ(net.sent.size(), seen);
}

} // namespace

namespace {

TEST_F(FieldTownWorldTest, WorldDescriptionBytes)
{
    CAreaData* hosted = GetAreaStore()->GetArea();
    hosted->homeTown = 3;
    AreaWord word;
    word.id = 31;
    word.text = "\x82\xa0";
    // The word lives on the stack, so it is removed again before the area can free it with its
    // owned words.
    hosted->Words().AddWord(0, &word);
    // A description of the words kind goes to client 2 alone; 500 and 501 show up in the body as
    // 0x01f4 and 0x01f5.
    g_pWorldHandler->SendWorldDescription(peers::kWdKindWords, 0, 31, 500, 501, 2);
    // A description of another kind goes to the whole party.
    g_pWorldHandler->SendWorldDescription(9, 77, 0, 0, 0, CWorldHandler::kToParty);
    hosted->Words().RemoveWord(0, &word);

    auto sent = Took(MSG_AD_WORLD, peers::kWdChoose);
    // Four messages: one to client 2 and three for the party-wide description.
    ASSERT_EQ(sent.size(), 4u);
    // Code 308 (0x01 0x34), the words kind 0x0132, then four-byte values: 31, 500, 501 and 0.
    peers::Bytes expected = { 0x01, 0x34, 0x01, 0x32, 0, 0, 0, 31, 0, 0, 0x01, 0xf4, 0, 0, 0x01, 0xf5, 0, 0, 0, 0 };
    // Word 31: "001f" and its two bytes; the two missing words: length 0.
    expected.insert(expected.end(), { 6, '0', '0', '1', 'f', 0x82, 0xa0, 0, 0 });
    // No record for this world: the default one from the hosted area (values 4 to 20).
    const uint32_t values[17] = { 3, 255, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (uint32_t v : values)
        expected.insert(expected.end(), { 0, 0, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v) });
    expected.insert(expected.end(), { 0, 0 });
    EXPECT_EQ(sent[0], (std::pair<uint16_t, peers::Bytes> { 2, expected }));
    // The other kind's body holds only kind 9 in two bytes and 77 in four.
    EXPECT_EQ(sent[1].second, (peers::Bytes { 0x01, 0x34, 0, 9, 0, 0, 0, 77 }));
    EXPECT_EQ(Receivers({ sent.begin() + 1, sent.end() }), kParty);

    peers::WorldDescription decoded;
    // Decoding the expected bytes must give back the word's text, "001f" joined with the word's
    // own bytes, and home town 3 as the first value.
    ASSERT_TRUE(peers::DecodeWorldDescription(expected, decoded));
    EXPECT_EQ(decoded.text[0], "001f\x82\xa0");
    EXPECT_EQ(decoded.values[0], 3u);
}

} // namespace

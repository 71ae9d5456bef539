/*
 * Sets up a party-move test on top of the player-control fixture and adds helpers to drive it.
 * Send frames a body behind its family code and passes it to the hub's handler for that family as
 * if a given client sent it. Frames runs hub updates. Received, Receivers and Bodies then read
 * back what the network captured, and SyncCodes and SetSyncCodes read or set every player's sync
 * code together.
 */
#pragma once
// Three active players (keys 1, 2, 3) under the message hub with an area controller, the entry and
// game-control tasks, and helpers that speak the party-move family through the peers' codec.
#include <memory>
#include <optional>

#include "area/AreaCtrl.h"
#include "client/PartyMoveCodec.h"
#include "game/flow/EntryTask.h"
#include "game/trade/TradeTable.h"
#include "messages/PlayerControlFixture.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/PartyMoveFamily.h"

class PartyMoveTest : public PlayerControlTest {
protected:
    PartyMoveTest()
    {
        // Clearing the trade table here and again in the destructor keeps a lock added by one
        // test, such as a trade refusal case, from reaching the next test.
        GetTradeTable().Clear();
        entry->id = 10014;
        // The entry task is registered and set running so tests can watch it freeze during a move
        // and run again at its end.
        tasks.AddTask(entry);
        entry->state = TASK_RUN;
        area.changeState = 0;
        // In a dungeon, where the party votes; the place has not changed.
        modes.kind = modes.prevKind = 2;
    }
    ~PartyMoveTest() override { GetTradeTable().Clear(); }

    void Send(uint16_t from, const peers::Bytes& body, uint16_t family = peers::kPartyMoveFamily)
    {
        // The family code goes high byte first, so the stream reads it before the body's own code
        // bytes.
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = from;
        hub.FamilyHandler(family)->Dispatch(packet, from);
    }
    void SendAll(const peers::Bytes& body)
    {
        for (uint16_t key = 1; key <= 3; ++key)
            Send(key, body);
    }
    void Frames(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            hub.Update();
    }
    // Each message of the family as {receiver, decoded}.
    struct Got {
        uint16_t to;
        peers::PartyMoveMessage m;
    };
    std::vector<Got> Received(int16_t code, uint16_t family = peers::kPartyMoveFamily) const
    {
        std::vector<Got> out;
        for (const SentPacket& p : net.sent) {
            if (p.family != family || CodeOf(p) != code)
                continue;
            // A body that fails to decode still counts: its receivers get a message that carries
            // only the code.
            auto m = family == peers::kAffectFamily ? peers::DecodeAffect(p.body)
                                                    : peers::DecodePartyMove(p.body);
            peers::PartyMoveMessage undecoded;
            undecoded.code = code;
            // One entry is produced for each receiver id, so a message sent to three players
            // yields three entries in the packet's id order.
            for (uint16_t id : p.ids)
                out.push_back({ id, m ? *m : undecoded });
        }
        return out;
    }
    Ids Receivers(int16_t code, uint16_t family = peers::kPartyMoveFamily) const
    {
        Ids ids;
        for (const Got& g : Received(code, family))
            ids.push_back(g.to);
        return ids;
    }
    // The raw body after the code of each message sent with the code.
    std::vector<std::vector<uint8_t>> Bodies(uint16_t family, int16_t code) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family && CodeOf(p) == code)
                out.push_back(Body(p));
        return out;
    }
    std::vector<int32_t> SyncCodes() const
    {
        std::vector<int32_t> codes;
        for (CPlayer* p : players)
            codes.push_back(p->member.syncCode);
        return codes;
    }
    void SetSyncCodes(int32_t code)
    {
        for (CPlayer* p : players)
            p->member.syncCode = code;
    }
    CSessionHandler& Session() { return *g_pSessionHandler; }

    CAreaCtrl area;
    CTaskEntry* entry = new CTaskEntry;
};

#pragma once
// Three joined players (keys 1, 2, 3) with live units and characters in a store, under the message
// hub: trade messages in, the hub's trade messages out, and helpers that walk a trade forward.
#include <functional>
#include <memory>

#include "game/players/CharacterStore.h"
#include "game/trade/TradeTable.h"
#include "game/units/UnitRegistry.h"
#include "messages/PlayerControlFixture.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/TradeFamily.h"

class TradeTest : public PlayerControlTest {
public:
    // A trade message as sent: {receiver, body after the family}.
    struct Out {
        uint16_t to;
        std::vector<uint8_t> body;
        bool operator==(const Out&) const = default;
    };
    static Out Msg(uint16_t to, int16_t code, std::vector<uint8_t> rest = {})
    {
        std::vector<uint8_t> body = { static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code) };
        body.insert(body.end(), rest.begin(), rest.end());
        return { to, body };
    }
    // 361 and 387 bodies: the partner, then the items (4 raw bytes each) or the money.
    static peers::Bytes Items(uint8_t partner, const std::vector<uint32_t>& items, int count = -1)
    {
        peers::Bytes b = { partner, static_cast<uint8_t>(count < 0 ? items.size() : count) };
        for (uint32_t item : items)
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<uint8_t>(item >> (8 * i)));
        return b;
    }
    static peers::Bytes Money(uint8_t partner, uint32_t money)
    {
        return { partner, static_cast<uint8_t>(money >> 24), static_cast<uint8_t>(money >> 16),
                 static_cast<uint8_t>(money >> 8), static_cast<uint8_t>(money) };
    }

protected:
    TradeTest()
    {
        g_pCharacterStore = store.get();
        GetTradeTable().Clear();
        // Area changes run without a hosted area behind them.
        CAreaModeCtrl::integrityCheck = [] { return true; };
        for (CPlayer* player : players) {
            player->unit = &player->combatUnit;
            RegisterUnit(player->unit);
        }
    }
    ~TradeTest() override
    {
        GetTradeTable().Clear();
        for (CPlayer* player : players)
            UnregisterUnit(&player->combatUnit);
        g_pCharacterStore = nullptr;
        CAreaModeCtrl::integrityCheck = savedCheck;
    }

    void Trade(uint16_t from, int16_t code, const peers::Bytes& body = {})
    {
        Dispatch(MSG_AD_TRADE, from, code, body);
    }
    void Acknowledge(uint16_t from, int16_t value = 360)
    {
        Dispatch(MSG_AD_INFO, from, 526, { static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value) });
    }
    void Dispatch(uint16_t family, uint16_t from, int16_t code, const peers::Bytes& body)
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
                                       static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = from;
        hub.FamilyHandler(family)->Dispatch(packet, from);
    }
    // The messages of the family sent so far, one per receiver.
    std::vector<Out> TradeSent(uint16_t family = MSG_AD_TRADE) const
    {
        std::vector<Out> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family)
                for (uint16_t id : p.ids)
                    out.push_back({ id, p.body });
        return out;
    }
    CTradeSession* TradeOf(int16_t key) { return GetTradeTable().FindSessionByClient(key); }

    // Walks the trade of 1 (side A) and 2 (side B) to `state`: 354, 355, 514 or 515.
    void WalkTo(int32_t state, const std::vector<uint32_t>& offerA = {}, uint32_t moneyA = 10)
    {
        Trade(1, 354, { 2 });
        if (state == 354)
            return;
        Trade(2, 355, { 1 });
        if (!offerA.empty())
            Trade(1, 361, Items(2, offerA));
        Trade(1, 387, Money(2, moneyA));
        if (state == 355)
            return;
        Trade(1, 358, { 2 });
        Trade(2, 358, { 1 });
        if (state == 514)
            return;
        Trade(1, 515, { 0 });
        Trade(2, 515, { 0 });
    }

    std::unique_ptr<CCharacterStore> store = std::make_unique<CCharacterStore>();
    std::function<bool()> savedCheck = CAreaModeCtrl::integrityCheck;
};

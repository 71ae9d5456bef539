// Sequences of trade messages, acknowledgements, leaves, area changes and the operator's clear from
// three joined players with items (client ids 1-3), a stranger and the ids beyond, over the game's
// client manager and character store. The first byte sets the party step (bit 0). Each record:
//   op (u8 mod 5: 0 trade message, 1 acknowledgement, 2 leave, 3 area change, 4 clear), client id
//   (u8 mod 6); a trade message then has a code (u8, an index into the family's codes, past them a
//   raw code), a body length (u8) and the body; an acknowledgement an i16 value.
// The run stops the process when an item's sum over the characters ever changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/trade/TradeTable.h"
#include "game/units/UnitRegistry.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace {

constexpr int16_t kCodes[] = { 354, 355, 356, 357, 358, 359, 361, 387, 515, 516 };
constexpr size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

struct Harness {
    Harness()
    {
        tasks.SetSleepFunction([](uint32_t) {});
        tasks.Init();
        plat::SetLogSink([](std::string_view) {});
        CAreaModeCtrl::integrityCheck = [] { return true; };
    }
    CGameTaskList tasks;
};

void Deliver(CMessageHub& hub, uint16_t family, uint16_t clientId, int16_t code, const uint8_t* body, size_t length)
{
    std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
                                   static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code) };
    frame.insert(frame.end(), body, body + length);
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.Attach(in);
    packet.m_clientId = clientId;
    try {
        hub.FamilyHandler(family)->Dispatch(packet, clientId);
    } catch (const mtStreamInputException&) {
        // The hub's dispatch closes the sender of a short body.
    }
}

std::map<uint32_t, int> Sums(CCharacterStore& store)
{
    std::map<uint32_t, int> sums;
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < kItemPageSlots; ++i) {
            const ItemSlot& s = store.GetItemPage(n)[i];
            if (!s.IsEmpty())
                sums[TradeItem(s.category, static_cast<uint16_t>(s.index), 0)] += s.count;
        }
    for (int i = 0; i < CCharacterStore::kKeyItemCount; ++i)
        if (store.KeyItemCounts()[i])
            sums[TradeItem(kKeyItemCategory, i, 0)] += store.KeyItemCounts()[i];
    return sums;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size < 1)
        return 0;
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    CClientManager clients;
    CAreaModeCtrl modes;
    auto store = std::make_unique<CCharacterStore>();
    g_pClientManager = &clients;
    g_pAreaModeCtrl = &modes;
    g_pCharacterStore = store.get();
    {
        CProgramHubGame game;
        RecordingNetwork net;
        CMessageHub hub(game, net);
        hub.Init(5);
        g_pGameMessageSender = &hub;
        std::vector<CPlayer*> players;
        for (uint16_t key = 1; key <= 3; ++key) {
            CPlayer* player = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, key));
            clients.ActivatePlayer(player);
            player->unit = &player->combatUnit;
            RegisterUnit(player->unit);
            players.push_back(player);
        }
        store->AddItem(0, 10, 5, 3);
        store->AddItem(0, kKeyItemCategory, 2, 1);
        store->AddItem(1, 0, 1, 1);
        store->AddItem(1, 0, 2, 98);
        store->AddItem(2, 0, 2, 5);
        clients.partyFamily = data[0] & 1 ? MSG_AD_TOWN : -1;
        const auto sums = Sums(*store);
        size_t at = 1;
        while (at + 2 <= size) {
            uint8_t op = data[at] % 5;
            uint16_t clientId = data[at + 1] % 6;
            at += 2;
            if (op == 0 && at + 2 <= size) {
                size_t pick = data[at];
                size_t length = data[at + 1];
                at += 2;
                int16_t code = pick < kCodeCount ? kCodes[pick] : static_cast<int16_t>(pick * 3);
                if (length > size - at)
                    length = size - at;
                Deliver(hub, MSG_AD_TRADE, clientId, code, data + at, length);
                at += length;
            } else if (op == 1 && at + 2 <= size) {
                Deliver(hub, MSG_AD_INFO, clientId, 526, data + at, 2);
                at += 2;
            } else if (op == 2 && clients.FindActivePlayer(clientId)) {
                hub.OnClientClosed(clientId);
            } else if (op == 3) {
                modes.ChangeArea(0, 0, -1, -1, -1, -1);
            } else if (op == 4) {
                GetTradeTable().Clear();
            }
            net.sent.clear();
            if (Sums(*store) != sums)
                std::abort();
        }
        GetTradeTable().Clear();
        for (CPlayer* player : players)
            UnregisterUnit(&player->combatUnit);
        g_pGameMessageSender = nullptr;
        harness.tasks.DeleteAll();
    }
    g_pCharacterStore = nullptr;
    g_pClientManager = nullptr;
    g_pAreaModeCtrl = nullptr;
    return 0;
}

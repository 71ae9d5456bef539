// Sequences of party-move and affect messages, frames and leaves from three joined players (client
// ids 1-3), a stranger and the ids beyond, over the game's client manager, an area controller and
// the entry task. The first byte sets the area kind (bit 0: dungeon, else field), the placement
// state (bit 1: actors placed) and a changed place (bit 2). Each record:
//   op (u8 mod 5: 0 party-move message, 1 affect message, 2 frame, 3 leave, 4 placement toggled),
//   client id (u8 mod 6); a message then has a code (u8, an index into the family's codes, past
//   them a raw code), a body length (u8) and the body.
// The run stops the process when a message reaches anyone but the three players.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/Player.h"
#include "game/units/UnitRegistry.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace {

constexpr int16_t kCodes[] = { 317, 319, 321, 323, 325, 334, 367, 378, 381, 425, 427 };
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

void Deliver(
    CMessageHub& hub, uint16_t family, uint16_t clientId, int16_t code, const uint8_t* body, size_t length)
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
    g_pClientManager = &clients;
    g_pAreaModeCtrl = &modes;
    {
        CAreaCtrl area;
        CProgramHubGame game;
        RecordingNetwork net;
        CMessageHub hub(game, net);
        hub.Init(5);
        g_pGameMessageSender = &hub;
        auto* entry = new CTaskEntry;
        entry->id = 10014;
        harness.tasks.AddTask(entry);
        std::vector<CPlayer*> players;
        for (uint16_t key = 1; key <= 3; ++key) {
            CPlayer* player = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, key));
            clients.ActivatePlayer(player);
            player->combatUnit.idByte = static_cast<uint8_t>(key);
            player->unit = &player->combatUnit;
            RegisterUnit(player->unit);
            players.push_back(player);
        }
        modes.kind = data[0] & 1 ? 2 : 1;
        modes.prevKind = data[0] & 4 ? 0 : modes.kind;
        area.changeState = data[0] & 2 ? 2 : 0;
        size_t at = 1;
        while (at + 2 <= size) {
            uint8_t op = data[at] % 5;
            uint16_t clientId = data[at + 1] % 6;
            at += 2;
            if (op <= 1 && at + 2 <= size) {
                size_t pick = data[at];
                size_t length = data[at + 1];
                at += 2;
                int16_t code = op == 1 ? (pick == 0 ? 340 : static_cast<int16_t>(pick * 3))
                                       : (pick < kCodeCount ? kCodes[pick] : static_cast<int16_t>(pick * 3));
                if (length > size - at)
                    length = size - at;
                Deliver(hub, op == 1 ? MSG_AD_AFFECT : MSG_AD_SESSION, clientId, code, data + at, length);
                at += length;
            } else if (op == 2) {
                hub.Update();
            } else if (op == 3 && clients.FindActivePlayer(clientId)) {
                UnregisterUnit(&clients.FindActivePlayer(clientId)->combatUnit);
                hub.OnClientClosed(clientId);
                clients.RemovePlayer(clientId);
            } else if (op == 4) {
                area.changeState = area.changeState == 2 ? 0 : 2;
            }
            for (const SentPacket& p : net.sent)
                for (uint16_t id : p.ids)
                    if (id < 1 || id > 3)
                        std::abort();
            net.sent.clear();
        }
        for (uint16_t key = 1; key <= 3; ++key)
            if (CPlayer* player = clients.FindActivePlayer(key))
                UnregisterUnit(&player->combatUnit);
        g_pGameMessageSender = nullptr;
        harness.tasks.DeleteAll();
    }
    g_pClientManager = nullptr;
    g_pAreaModeCtrl = nullptr;
    return 0;
}

// Sequences of player-control messages from three joined players (client ids 1-3), a stranger and
// the ids beyond, over the game's client manager and a recording network. The first byte sets the
// party step (bit 0) and the players' share counts (bits 1-2); each record after it is one message:
//   client id (u8, mod 6), code (u8, an index into the family's codes, past them a raw code from
//   the next byte), body length (u8), body.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace {

constexpr int16_t kCodes[] = { 309, 310, 311, 348, 373, 374, 376, 388, 389, 390, 397, 405, 467, 468, 490, 544, 546 };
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

void Deliver(CFamilyHandler& handler, uint16_t clientId, int16_t code, const uint8_t* body, size_t length)
{
    std::vector<uint8_t> frame = { 0x70, 0x15, static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                                   static_cast<uint8_t>(code) };
    frame.insert(frame.end(), body, body + length);
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.Attach(in);
    packet.m_clientId = clientId;
    try {
        handler.Dispatch(packet, clientId);
    } catch (const mtStreamInputException&) {
        // The hub's dispatch closes the sender of a short body.
    }
}

void JoinPlayers(CClientManager& clients, uint8_t config)
{
    for (uint16_t key = 1; key <= 3; ++key) {
        int32_t slot = clients.AddPlayer(-1, key);
        if (slot < 0)
            continue;
        CPlayer* player = clients.GetConnectedPlayerBySlot(slot);
        clients.ActivatePlayer(player);
        player->combatUnit.idByte = static_cast<uint8_t>(key);
        std::snprintf(player->playerName, sizeof player->playerName, "P%u", key);
        player->shareCount = key == 2 ? (config >> 1) & 3 : 0;
    }
    clients.partyFamily = config & 1 ? MSG_AD_TOWN : -1;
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
        CProgramHubGame game;
        RecordingNetwork net;
        CMessageHub hub(game, net);
        hub.Init(5);
        g_pGameMessageSender = &hub;
        JoinPlayers(clients, data[0]);
        CFamilyHandler& handler = *hub.FamilyHandler(MSG_AD_PLAYER_CONTROL);
        size_t at = 1;
        while (at + 3 <= size) {
            uint16_t clientId = data[at] % 6;
            size_t pick = data[at + 1];
            size_t length = data[at + 2];
            at += 3;
            int16_t code = pick < kCodeCount ? kCodes[pick] : static_cast<int16_t>(pick * 3);
            if (length > size - at)
                length = size - at;
            Deliver(handler, clientId, code, data + at, length);
            at += length;
            if (pick == 255)
                modes.ChangeArea(0, 0, -1, -1, -1, -1);
            net.sent.clear();
        }
        g_pGameMessageSender = nullptr;
        harness.tasks.DeleteAll();
    }
    g_pClientManager = nullptr;
    g_pAreaModeCtrl = nullptr;
    return 0;
}

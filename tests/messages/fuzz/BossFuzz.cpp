// Sequences of boss-family messages, final-status answers, frames, battle openings and leaves from
// three joined players (client ids 1-3), a stranger and the ids beyond, over the game's client
// manager with the BOSS task holding a boss. Each record:
//   op (u8 mod 5: 0 boss message, 1 frame, 2 the battle opens, 3 leave, 4 player-control message),
//   client id (u8 mod 6);
//   a message then has a code (u8: 0 486, 1 556, 2 374 of the player-control family, past them a
//   raw code), a body length (u8) and the body.
// The run stops the process when a message reaches anyone but the three players.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace {

constexpr int16_t kCodes[] = { 486, 556, 374 };

struct Harness {
    Harness()
    {
        tasks.SetSleepFunction([](uint32_t) {});
        tasks.Init();
        plat::SetLogSink([](std::string_view) {});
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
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
        auto* task = new CTaskBoss;
        task->boss = std::make_unique<CBoss>();
        task->boss->idByte = 0x21;
        task->boss->hp = 100;
        harness.tasks.AddTask(task);
        for (uint16_t key = 1; key <= 3; ++key) {
            CPlayer* player = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, key));
            clients.ActivatePlayer(player);
            player->combatUnit.idByte = static_cast<uint8_t>(key);
            player->unit = &player->combatUnit;
        }
        size_t at = 0;
        while (at + 2 <= size) {
            const uint8_t op = data[at] % 5;
            const uint16_t clientId = data[at + 1] % 6;
            at += 2;
            if ((op == 0 || op == 4) && at + 2 <= size) {
                const size_t pick = data[at];
                size_t length = data[at + 1];
                at += 2;
                if (length > size - at)
                    length = size - at;
                const int16_t code = pick < 3 ? kCodes[pick] : static_cast<int16_t>(pick * 3);
                Deliver(hub, op == 0 ? MSG_AD_BOSS : MSG_AD_PLAYER_CONTROL, clientId, code, data + at, length);
                at += length;
            } else if (op == 1) {
                hub.Update();
            } else if (op == 2) {
                clients.partyFamily = MSG_AD_BOSS;
                clients.partyCode = 486;
                SetAreaBossState(kAreaBossBattle);
            } else if (op == 3 && clients.FindConnectedPlayer(clientId)) {
                hub.OnClientClosed(clientId);
                clients.RemovePlayer(clientId);
            }
            for (const SentPacket& p : net.sent)
                for (uint16_t id : p.ids)
                    if (id < 1 || id > 3)
                        std::abort();
            net.sent.clear();
        }
        g_pGameMessageSender = nullptr;
        harness.tasks.DeleteAll();
    }
    g_pClientManager = nullptr;
    g_pAreaModeCtrl = nullptr;
    return 0;
}

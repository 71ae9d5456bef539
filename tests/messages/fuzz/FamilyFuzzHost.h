#pragma once
// What the message-family fuzz harnesses share: the game's client manager and area mode controller
// behind their globals, the real message hub over a recording network, joined players, and the
// delivery of one message to a family's handler. One host lives for one input; the task list and
// the silenced log live for the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/UnitRegistry.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace familyfuzz {

// The game tasks of the whole run: they never sleep, and nothing is logged.
inline CGameTaskList& Tasks()
{
    struct Process {
        Process()
        {
            tasks.SetSleepFunction([](uint32_t) {});
            tasks.Init();
            plat::SetLogSink([](std::string_view) {});
        }
        CGameTaskList tasks;
    };
    static Process process;
    return process.tasks;
}

// The code of a pick: an index into the family's codes, past them a raw code.
template <size_t N> int16_t PickCode(const int16_t (&codes)[N], size_t pick)
{
    return pick < N ? codes[pick] : static_cast<int16_t>(pick * 3);
}

struct HostOptions {
    bool areaCtrl = false; // an area controller for the input's life
    bool intactArea = false; // area changes never find the hosted area damaged
};

class Host {
public:
    explicit Host(HostOptions options = {})
        : m_start(options)
        , m_area(options.areaCtrl ? std::make_unique<CAreaCtrl>() : nullptr)
        , hub(game, net)
    {
        hub.Init(5);
        g_pGameMessageSender = &hub;
    }
    ~Host()
    {
        for (uint16_t key = 1; key <= 3; ++key)
            if (CPlayer* player = clients.FindActivePlayer(key))
                UnregisterUnit(&player->combatUnit);
        g_pGameMessageSender = nullptr;
        Tasks().DeleteAll();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Adds and activates the player of that key, its unit's id byte the key. With `unit`, the player
    // stands in the area as its combat unit, bound to `record` when one is given.
    CPlayer* Join(uint16_t key, bool unit = true, CharacterRecord* record = nullptr)
    {
        const int32_t slot = clients.AddPlayer(-1, key);
        if (slot < 0)
            return nullptr;
        CPlayer* player = clients.GetConnectedPlayerBySlot(slot);
        clients.ActivatePlayer(player);
        if (record)
            player->combatUnit.SetPlayerRecord(*record);
        player->combatUnit.idByte = static_cast<uint8_t>(key);
        if (unit) {
            player->unit = &player->combatUnit;
            RegisterUnit(player->unit);
        }
        return player;
    }

    // An active player leaves the area and the game; nothing for anyone else.
    void Leave(uint16_t clientId)
    {
        CPlayer* player = clients.FindActivePlayer(clientId);
        if (!player)
            return;
        UnregisterUnit(&player->combatUnit);
        hub.OnClientClosed(clientId);
        clients.RemovePlayer(clientId);
    }

    void Deliver(uint16_t family, uint16_t clientId, int16_t code, const uint8_t* body, size_t length)
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
                                       static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                                       static_cast<uint8_t>(code) };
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

    // Stops the process when a recorded message went to a client `allowed` refuses; then forgets
    // what was sent.
    template <typename Allowed> void DropSent(Allowed allowed)
    {
        for (const SentPacket& p : net.sent)
            for (uint16_t id : p.ids)
                if (!allowed(id))
                    std::abort();
        net.sent.clear();
    }
    void DropSent() { net.sent.clear(); }

private:
    // Made first and gone last: the process set-up and an empty area store before anything else,
    // and the globals of the client manager and the mode controller cleared only after the hub.
    struct Start {
        explicit Start(HostOptions options)
        {
            Tasks();
            if (options.intactArea)
                CAreaModeCtrl::integrityCheck = [] { return true; };
            GetAreaStore()->ReleaseAreas();
            GetAreaStore()->Reset();
        }
    };
    struct Globals {
        Globals(CClientManager& clients, CAreaModeCtrl& modes)
        {
            g_pClientManager = &clients;
            g_pAreaModeCtrl = &modes;
        }
        ~Globals()
        {
            g_pClientManager = nullptr;
            g_pAreaModeCtrl = nullptr;
        }
    };

    Start m_start;

public:
    CClientManager clients;
    CAreaModeCtrl modes;

private:
    Globals m_globals { clients, modes };
    std::unique_ptr<CAreaCtrl> m_area;

public:
    CProgramHubGame game;
    RecordingNetwork net;
    CMessageHub hub;

    CAreaCtrl& Area() { return *m_area; }
};

} // namespace familyfuzz

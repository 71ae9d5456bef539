// Sequences of client messages, frames and closes through the message hub over the program's own
// game: the client manager, its player tasks, the game-packet family and its join/leave queue. The
// first byte picks the party's place and whether the area is published; each record after it is
// one event:
//   op (u8: 0 message, 1 frames, 2 accept, 3 close), client id (u8), family (u16 big-endian),
//   body length (u8), body.
// The seeds admit a client and then send each code of the game-packet family; a reported character
// goes into the character store and binds the player's unit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace {

struct Harness {
    Harness()
        : scoped(&clock)
    {
        list.SetSleepFunction([](uint32_t) {});
        list.Init();
        plat::SetLogSink([](std::string_view) {});
    }
    plat::TestClock clock;
    plat::ScopedClock scoped;
    CGameTaskList list;
    CallJournal journal;
};

void Deliver(CMessageHub& hub, uint16_t clientId, uint16_t family, const uint8_t* body, size_t length)
{
    std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family) };
    frame.insert(frame.end(), body, body + length);
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.Attach(in);
    packet.m_clientId = clientId;
    try {
        hub.Dispatch(packet, clientId);
    } catch (const mtStreamInputException&) {
        // The network hub closes the sender of a short body.
        hub.OnClientClosed(clientId);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size < 1)
        return 0;
    HubUi ui { &harness.journal };
    ui.controlWindow = true;
    FakeEditor editor { &harness.journal };
    g_pUiServices = &ui;
    g_pEditorServices = &editor;
    CAreaStore* store = GetAreaStore();
    store->mode = 0;
    store->GetArea()->identifier[0] = 1;
    store->GetArea()->identifier[1] = 2;
    for (uint16_t id : { 10008, 10009, 10014 }) {
        if (!harness.list.FindTask(id)) {
            auto* task = new CTask;
            task->id = id;
            task->stateFunction = TaskNoop;
            harness.list.AddTask(task);
        }
    }
    {
        CCharacterStore characters;
        g_pCharacterStore = &characters;
        characters.Init(true);
        characters.LoadDefaults();
        CClientManager clients;
        CAreaModeCtrl modes;
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        modes.kind = data[0] & 3;
        modes.town = 0;
        CAreaModeCtrl::integrityCheck = [] { return true; };
        CAreaModeCtrl::integrityFailure = nullptr;
        auto mainTask = std::make_unique<CTaskAreaMain>();
        mainTask->published = (data[0] & 4) ? 0 : 1;
        mainTask->words.AppendWords(store->GetArea()->Words());
        CProgramHubGame game;
        RecordingNetwork net;
        CMessageHub hub(game, net);
        hub.Init(5);
        size_t at = 1;
        while (at + 5 <= size) {
            uint8_t op = data[at] % 4;
            uint16_t clientId = data[at + 1] % 8;
            uint16_t family = static_cast<uint16_t>(data[at + 2] << 8 | data[at + 3]);
            size_t length = data[at + 4];
            at += 5;
            if (length > size - at)
                length = size - at;
            const uint8_t* body = data + at;
            at += length;
            switch (op) {
            case 0:
                Deliver(hub, clientId, family, body, length);
                break;
            case 1:
                for (uint16_t i = 0; i < (family & 0x3FF); ++i) {
                    hub.Update();
                    harness.list.RunFrame();
                }
                break;
            case 2:
                hub.OnClientAccept(clientId);
                break;
            default:
                hub.OnClientClosed(clientId);
                break;
            }
            // Sends go nowhere; keep the record from growing over a long input.
            net.sent.clear();
        }
        // The players go before the manager that knows them.
        for (uint16_t id = 0; id < 8; ++id)
            clients.RemovePlayer(id);
        harness.list.RunFrame();
        mainTask.reset();
        g_pClientManager = nullptr;
        g_pAreaModeCtrl = nullptr;
        g_pCharacterStore = nullptr;
    }
    g_pUiServices = nullptr;
    g_pEditorServices = nullptr;
    return 0;
}

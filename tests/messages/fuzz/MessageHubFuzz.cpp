// Sequences of client messages, frames, accepts, closes and blocked sends through the message hub,
// over the recording doubles, in every gate and admission state. The first byte picks the windows,
// the area and the party; each record after it is one event:
//   op (u8: 0 message, 1 frames, 2 accept, 3 close, 4 blocked send, 5 clock +10 s), client id (u8),
//   family (u16 big-endian), body length (u8), body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/SystemSettings.h"
#include "app/TaskList.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageHub.h"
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

void Configure(uint8_t config, FakeHubGame& game, HubUi& ui, FakeEditor& editor, CGameTaskList& list)
{
    ui.controlWindow = config & 0x01;
    ui.browserWindow = config & 0x02;
    editor.open = config & 0x04;
    game.mainTask = game.published = config & 0x08;
    game.stopping = config & 0x10;
    game.areaKind = (config >> 5) & 1;
    game.viewerMode = (config >> 6) & 2;
    game.partyFamily = config & 0x80 ? 0x7019 : -1;
    CAreaStore* store = GetAreaStore();
    store->mode = config & 0x20 ? 1 : 0;
    store->SetPassword(config & 0x40 ? "Pw" : nullptr);
    store->GetArea()->identifier[0] = 1;
    store->GetArea()->identifier[1] = 2;
    GetSystemSettings().SetServerName(config & 0x10 ? "host" : "");
    for (uint16_t id : { 10008, 10009, 10014, 10020 }) {
        if (!list.FindTask(id)) {
            auto* task = new CTask;
            task->id = id;
            task->stateFunction = TaskNoop;
            list.AddTask(task);
        }
    }
}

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
    FakeHubGame game;
    RecordingNetwork net;
    HubUi ui { &harness.journal };
    FakeEditor editor { &harness.journal };
    g_pUiServices = &ui;
    g_pEditorServices = &editor;
    Configure(data[0], game, ui, editor, harness.list);
    {
        CMessageHub hub(game, net);
        hub.Init(5);
        size_t at = 1;
        while (at + 5 <= size) {
            uint8_t op = data[at] % 6;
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
                for (uint16_t i = 0; i < (family & 0x7FF); ++i)
                    hub.Update();
                break;
            case 2:
                hub.OnClientAccept(clientId);
                break;
            case 3:
                hub.OnClientClosed(clientId);
                break;
            case 4:
                hub.OnSendBlocked(clientId, nullptr, family & 3);
                break;
            default:
                harness.clock.Advance(10001);
                break;
            }
            // Sends go nowhere; keep the record from growing over a long input.
            net.sent.clear();
        }
    }
    g_pUiServices = nullptr;
    g_pEditorServices = nullptr;
    return 0;
}

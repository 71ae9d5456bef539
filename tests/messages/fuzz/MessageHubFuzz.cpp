// Sequences of client messages, frames, accepts, closes, blocked sends and the operator's viewer
// commands through the message hub, over the recording doubles, in every gate and admission state.
// The viewer is the program's own task in the game's viewer slot (made by the hub's admission of
// 0x7009), and an editor holds an edited area, so the families' preview branches run for real. The
// first byte picks the windows, the area and the party; each record after it is one event:
//   op (u8 mod 7: 0 message, 1 frames, 2 accept, 3 close, 4 blocked send, 5 clock +10 s, 6 operator
//   viewer command), client id (u8), family (u16 big-endian), body length (u8), body. A command's
//   low family byte picks it (mod 5: return, enter, move, jump, refresh), its high byte the target
//   (mod 3: the edited field, dungeon 0's first floor, dungeon 1's).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/SystemSettings.h"
#include "EditedAreaFixture.h"
#include "app/TaskList.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/flow/ClientManager.h"
#include "game/flow/GameServices.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "messages/HubDoubles.h"
#include "net/messages/PartyMoveFamilyPreview.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageHub.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace {

// The doubles' players and gates, with the viewer and the party's sync point of the game's own client
// manager: the hub and the families then see the same viewer.
class ViewerHubGame : public FakeHubGame {
public:
    static CViewerSlot& Slot() { return GetClientManager().ViewerSlot(); }
    HubMember* Viewer() override { return Slot().viewer ? &Slot().viewer->member : nullptr; }
    uint8_t ViewerSlotState() override { return Slot().state; }
    int32_t ViewerSlotMode() override { return Slot().mode; }
    bool CreateViewer(uint16_t clientId) override { return Slot().CreateViewer(clientId); }
    int32_t PartySyncFamily() override { return GetClientManager().partyFamily; }
    int32_t PartySyncCode() override { return GetClientManager().partyCode; }
    void SetPartySyncFamily(int32_t family) override { GetClientManager().partyFamily = family; }
    bool AllPlayersAtSyncCode(int32_t code) override
    {
        bool any = false;
        for (int32_t slot = 0; slot < 3; ++slot)
            if (HubMember* p = ActivePlayer(slot)) {
                any = true;
                if (p->syncCode != code)
                    return false;
            }
        HubMember* viewer = Slot().InGame() ? Viewer() : nullptr;
        if (!any)
            return viewer && viewer->syncCode == code;
        if (!viewer || (Slot().mode != 2 && (code == 378 || code == 476 || code == 495)))
            return true;
        return viewer->syncCode == code;
    }
    void SetAllChoices(int8_t choice) override
    {
        FakeHubGame::SetAllChoices(choice);
        if (Slot().mode == 2 && Slot().ConnectedState())
            Slot().viewer->member.choice = choice;
    }
};

// The editor with its selected area open: field 6 (a spawn point, a feature, a chest, a large
// object, a wall of two parts and a text), dungeon 0 of two floors with rooms of every size and
// every exit kind, dungeon 1 of one floor; the floors carry placed objects with texts.
class PreviewingEditor : public FakeEditor, public IEditedFloorSource {
public:
    using FakeEditor::FakeEditor;
    bool ReadSelectedArea(EditedAreaView& out) override
    {
        out = area;
        return true;
    }
    bool ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out) override
    {
        if (dungeon < 0 || dungeon > 1 || floor < 0 || floor >= (dungeon == 0 ? 2 : 1))
            return false;
        out = EditedFloorView {};
        out.floorValue = static_cast<int16_t>(floor + 5);
        out.floorCount = dungeon == 0 ? 2 : 1;
        out.rooms.resize(3);
        for (int32_t kind : { 2, 6, 9, 17, 40 }) {
            EditedPlacedObject object;
            object.room = static_cast<int16_t>(kind % 3);
            object.kind = kind;
            object.x = 1000.0f + static_cast<float>(kind);
            object.z = 2000.0f;
            object.direction = static_cast<uint8_t>(kind & 3);
            object.parameter = kind;
            if (kind == 2 || kind == 40)
                object.text = "a text";
            out.objects.push_back(object);
        }
        return true;
    }

    EditedAreaView area = MakeArea();

private:
    static EditedFieldEntry Entry(uint8_t type, uint8_t variant, uint8_t x, uint8_t z)
    {
        EditedFieldEntry e;
        e.type = type;
        e.cells[0] = variant;
        e.cells[1] = x;
        e.cells[2] = z;
        e.params[0] = x * 1200.0f;
        e.params[1] = z * 1200.0f;
        e.params[3] = 1.0f;
        e.subCell = 1;
        e.level = 2;
        return e;
    }
    static EditedAreaView MakeArea()
    {
        EditedAreaView a;
        a.hasField = true;
        a.fieldNumber = 6;
        a.fieldKind = 1;
        a.fieldListValue = 1;
        a.areaLevel = 5;
        a.fieldEntries = { Entry(8, 0, 2, 3), Entry(7, 0, 4, 4), Entry(7, 40, 10, 12), Entry(1, 40, 12, 12) };
        EditedFieldEntry wall = Entry(4, 3, 20, 6);
        wall.items = { Entry(4, 11, 20, 6), Entry(4, 12, 21, 6) };
        a.fieldEntries.push_back(wall);
        a.placedTexts = { "a signpost" };
        for (EditedDungeon& d : a.dungeons)
            d.present = d.hasRoomList = d.playable = true;
        a.dungeons[0].rooms = {
            EditedRoom(0, 0, 0, 0, 0, 0x08 | 0x10, { { 3, 1 } }, 1),
            EditedRoom(0, 1, 10, 0, 1, 0x04 | 0x02, { { 2, 0 }, { 1, 2 } }),
            EditedRoom(0, 2, 10, 20, 2, 0x01 | 0x20, { { 0, 1 } }),
            EditedRoom(1, 0, 0, 0, 0, 0x10),
        };
        a.dungeons[1].rooms = { EditedRoom(0, 0, 0, 0, 1, 0x10) };
        a.world.selected = true;
        a.world.wordIds[0] = 1;
        a.world.wordIds[1] = 42;
        a.world.wordIds[2] = 31;
        a.world.words[0] = { true, 1, "ab" };
        return a;
    }
};

// The operator's viewer command as the game queue runs it.
void Command(CGameServices& services, uint16_t pick)
{
    static const ViewerTarget kTargets[3] = {
        { { 1, -1, 6, -1, -1, -1 } },
        { { 2, -1, -1, 0, 0, 0 } },
        { { 2, -1, -1, 1, 0, 0 } },
    };
    const ViewerTarget& target = kTargets[(pick >> 8) % 3];
    switch ((pick & 0xFF) % 5) {
    case 0:
        services.ViewerReturn();
        break;
    case 1:
        services.ViewerEnter(target);
        break;
    case 2:
        services.ViewerMove(target);
        break;
    case 3:
        services.ViewerJump(target);
        break;
    default:
        services.ResendViewerState();
        break;
    }
}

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
    CGameServices services;
};

void Configure(uint8_t config, ViewerHubGame& game, HubUi& ui, FakeEditor& editor, CGameTaskList& list)
{
    ui.controlWindow = config & 0x01;
    ui.browserWindow = config & 0x02;
    editor.open = config & 0x04;
    game.mainTask = game.published = config & 0x08;
    game.stopping = config & 0x10;
    game.areaKind = (config >> 5) & 1;
    game.SetPartySyncFamily(config & 0x80 ? 0x7019 : -1);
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
    // What the fakes recorded for the last input is of no use here.
    harness.journal.Take();
    CClientManager clients;
    g_pClientManager = &clients;
    ViewerHubGame game;
    RecordingNetwork net;
    HubUi ui { &harness.journal };
    PreviewingEditor editor { &harness.journal };
    g_pUiServices = &ui;
    g_pEditorServices = &editor;
    g_pEditedFloorSource = &editor;
    Configure(data[0], game, ui, editor, harness.list);
    {
        CMessageHub hub(game, net);
        hub.Init(5);
        size_t at = 1;
        while (at + 5 <= size) {
            uint8_t op = data[at] % 7;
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
                for (uint16_t i = 0; i < (family & 0x7FF); ++i) {
                    hub.Update();
                    harness.list.RunFrame();
                }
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
            case 5:
                harness.clock.Advance(10001);
                break;
            default:
                Command(harness.services, family);
                break;
            }
            // Sends go nowhere; keep the record from growing over a long input.
            net.sent.clear();
        }
        // The viewer's task goes while the hub still hears its end.
        if (CTask* viewer = harness.list.FindTask(kTaskIdViewer))
            harness.list.DeleteTaskNow(viewer);
    }
    g_pClientManager = nullptr;
    g_pEditedFloorSource = nullptr;
    g_pUiServices = nullptr;
    g_pEditorServices = nullptr;
    return 0;
}

// Sequences of the two browser families' messages, the operator's viewer commands, frames, party
// steps and leaves, from three joined players (client ids 1-3), the viewer (client 4), a stranger
// (0) and an id beyond (5), over the game's client manager with the viewer's task in its slot.
// Each record:
//   op (u8 mod 6: 0 browser entry message, 1 browser control message, 2 frame, 3 operator command,
//   4 an exit step of the party starts, 5 leave), client id (u8 mod 6);
//   a message then has a code (u8: an index into the family's codes, past them a raw code), a body
//   length (u8) and the body; a command has a selector (u8 mod 5: return, enter, move, refresh,
//   jump).
// The run stops the process when a message reaches anyone but the players and the viewer.
#include <cstddef>
#include <cstdint>

#include "game/ViewerSender.h"
#include "game/players/ViewPlayer.h"
#include "messages/fuzz/FamilyFuzzHost.h"
#include "net/messages/MessageFamilies.h"

namespace {

constexpr uint16_t kViewer = 4;
constexpr int16_t kEntryCodes[] = { 441, 445, 447, 465, 540 };
constexpr int16_t kControlCodes[] = { 459, 462, 469, 541 };

void Command(CViewerSlot& slot, uint8_t selector)
{
    IViewerSender* sender = g_pViewerSender;
    if (!sender)
        return;
    switch (selector % 5) {
    case 0:
        slot.state = 2;
        sender->SendViewerReturn();
        break;
    case 1:
        slot.state = 2;
        sender->SendViewerEnter();
        break;
    case 2:
        sender->SendViewerMove();
        break;
    case 3:
        sender->SendViewerRefresh();
        break;
    default:
        sender->BroadcastTransition(ViewerTarget { { 2, -1, -1, 0, 1, 2 } });
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    familyfuzz::Host host({ .areaCtrl = true });
    for (uint16_t key = 1; key <= 3; ++key)
        host.Join(key);
    CViewPlayer viewer(3, 0);
    viewer.member.clientId = kViewer;
    viewer.playerKey = kViewer;
    CViewerSlot& slot = host.clients.ViewerSlot();
    slot.viewer = &viewer;
    slot.state = 1;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at] % 6;
        const uint16_t clientId = data[at + 1] % 6;
        at += 2;
        if ((op == 0 || op == 1) && at + 2 <= size) {
            const size_t pick = data[at];
            size_t length = data[at + 1];
            at += 2;
            if (length > size - at)
                length = size - at;
            if (op == 0)
                host.Deliver(MSG_AD_BROWSER_ENTRY, clientId, familyfuzz::PickCode(kEntryCodes, pick), data + at, length);
            else
                host.Deliver(MSG_AD_BROWSER_CONTROL, clientId, familyfuzz::PickCode(kControlCodes, pick), data + at,
                             length);
            at += length;
        } else if (op == 2) {
            host.hub.Update();
        } else if (op == 3 && at < size) {
            Command(slot, data[at++]);
        } else if (op == 4) {
            host.clients.partyFamily = MSG_AD_SESSION;
            host.clients.partyCode = 323;
        } else if (op == 5 && clientId != kViewer) {
            host.Leave(clientId);
        }
        host.DropSent([](uint16_t id) { return id >= 1 && id <= kViewer; });
    }
    slot.viewer = nullptr;
    slot.state = 0;
    return 0;
}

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

#include "game/flow/EntryTask.h"
#include "messages/fuzz/FamilyFuzzHost.h"
#include "net/messages/MessageFamilies.h"

namespace {

constexpr int16_t kCodes[] = { 317, 319, 321, 323, 325, 334, 367, 378, 381, 425, 427 };
constexpr int16_t kAffectCodes[] = { 340 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    familyfuzz::Host host({ .areaCtrl = true, .intactArea = true });
    auto* entry = new CTaskEntry;
    entry->id = 10014;
    familyfuzz::Tasks().AddTask(entry);
    for (uint16_t key = 1; key <= 3; ++key)
        host.Join(key);
    host.modes.kind = data[0] & 1 ? 2 : 1;
    host.modes.prevKind = data[0] & 4 ? 0 : host.modes.kind;
    CAreaCtrl& area = host.Area();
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
            int16_t code = op == 1 ? familyfuzz::PickCode(kAffectCodes, pick) : familyfuzz::PickCode(kCodes, pick);
            if (length > size - at)
                length = size - at;
            host.Deliver(op == 1 ? MSG_AD_AFFECT : MSG_AD_SESSION, clientId, code, data + at, length);
            at += length;
        } else if (op == 2) {
            host.hub.Update();
        } else if (op == 3) {
            host.Leave(clientId);
        } else if (op == 4) {
            area.changeState = area.changeState == 2 ? 0 : 2;
        }
        host.DropSent([](uint16_t id) { return id >= 1 && id <= 3; });
    }
    return 0;
}

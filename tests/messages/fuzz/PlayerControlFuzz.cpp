// Sequences of player-control messages from three joined players (client ids 1-3), a stranger and
// the ids beyond, over the game's client manager and a recording network. The first byte sets the
// party step (bit 0) and the players' share counts (bits 1-2); each record after it is one message:
//   client id (u8, mod 6), code (u8, an index into the family's codes, past them a raw code from
//   the next byte), body length (u8), body.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "messages/fuzz/FamilyFuzzHost.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/PlayerControlFamily.h"

namespace {

constexpr int16_t kCodes[] = { 309, 310, 311, 348, 373, 374, 376, 388, 389, 390, 397, 405, 467, 468, 490, 544, 546 };

// The players stand in the client manager only: no unit in the area.
void JoinPlayers(familyfuzz::Host& host, uint8_t config)
{
    for (uint16_t key = 1; key <= 3; ++key) {
        CPlayer* player = host.Join(key, false);
        if (!player)
            continue;
        std::snprintf(player->playerName, sizeof player->playerName, "P%u", key);
        player->shareCount = key == 2 ? (config >> 1) & 3 : 0;
    }
    host.clients.partyFamily = config & 1 ? MSG_AD_TOWN : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    familyfuzz::Host host({ .intactArea = true });
    JoinPlayers(host, data[0]);
    size_t at = 1;
    while (at + 3 <= size) {
        uint16_t clientId = data[at] % 6;
        size_t pick = data[at + 1];
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        host.Deliver(MSG_AD_PLAYER_CONTROL, clientId, familyfuzz::PickCode(kCodes, pick), data + at, length);
        at += length;
        if (pick == 255)
            host.modes.ChangeArea(0, 0, -1, -1, -1, -1);
        host.DropSent();
    }
    return 0;
}

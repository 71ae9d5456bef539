#pragma once
// The per-client values of a player or the viewer that the message hub reads and writes: the
// client id, the party index, the sync point, the choice byte, the event request, the party marks,
// the trade and silence counters and the reply mark. The player task holds one; the hub sees it
// through its game seam.
#include <cstdint>

struct HubMember {
    uint16_t clientId = 0xFFFF;
    uint8_t partyIndex = 255; // 0-2 for players, 3 for the viewer
    int32_t syncFamily = -1;
    int32_t syncCode = -1;
    int8_t choice = -1; // -1 none
    int32_t eventRequestCode = 0;
    uint32_t flags = 0; // bit 0 and bit 1 party marks, bit 2 left
    int32_t tradeCount = 0;
    int32_t silence = 0;
    int32_t replyMark = -1; // -1 not waiting
    int32_t areaKind = 0; // 0 town, 1 field, 2 dungeon
};

enum : uint32_t {
    kMemberMarkJoined = 1u << 0,
    kMemberMarkRoster = 1u << 1,
    kMemberLeft = 1u << 2,
};

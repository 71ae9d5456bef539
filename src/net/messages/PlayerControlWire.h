#pragma once
// Sending and reading helpers of the player-control family: the bodies go out through the message
// hub, after the family's code.
#include <cstdint>
#include <functional>
#include <vector>

#include "net/link/ByteStream.h"

class CClientPacket;
class CUnit;

namespace pctl {

using BodyWriter = std::function<void(CNetOutStream&)>;

// A message of code `code` with the body, to the party (the active players and the viewer in
// game), to the party but one client, or to one client. Nothing goes out without a hub.
void SendToParty(int16_t code, const BodyWriter& write);
void SendToOthers(uint16_t excluded, int16_t code, const BodyWriter& write);
void SendToClient(uint16_t clientId, int16_t code, const BodyWriter& write);
// The received packet itself to the party but its sender.
void RelayToOthers(CClientPacket& packet, uint16_t sender);

// The two flag words a player reported (8 bytes, little-endian) stored in its unit; a change of
// the status bits asks its client for the status (522), of the modifier bits for the profile
// (524), unless such a request is already out.
void StoreReportedFlags(CUnit& unit, const uint8_t* block);
// A notice of the code for the viewer still joining (slot state 2), replayed once it is in the
// game; `key` decides which queued pause notices it replaces. Nothing without such a viewer.
void QueueViewerNotice(int16_t code, uint8_t key, std::vector<uint8_t> body);
// The viewer's queued notices of this family about the player of the key are dropped, but for
// the end of its pause, which the viewer still has to hear.
void DropViewerNotices(uint8_t key);

// `count` bytes as they come (a block keeps its own byte order).
void ReadBlock(CNetInStream& in, uint8_t* out, size_t count);
void WriteBlock(CNetOutStream& out, const uint8_t* bytes, size_t count);

} // namespace pctl

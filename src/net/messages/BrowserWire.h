#pragma once
// What the browser families send of other families' messages to the viewer, and their shared
// checks: the full status of a unit (549), the viewer's status list (551), the party skills with
// their gauge (406, 410), and the log line for a browser message from anyone but the viewer.
#include <cstdint>
#include <vector>

class CPlayer;

// The party-move code of an exit step: the viewer entering meanwhile waits longer for its update.
inline constexpr int32_t kPendingExitCode = 323;

void LogNotViewer(const char* family, int16_t code, uint16_t clientId);
// 549 {unit id, kind bits, HP, SP, status, modifiers, timers} of the player's unit to the clients,
// or to one client.
void SendFullStatus(const CPlayer& player, const std::vector<uint16_t>& ids);
inline void SendFullStatusTo(const CPlayer& player, uint16_t clientId) { SendFullStatus(player, { clientId }); }
// 551 to the viewer while the party stands in the boss field: the enemies in the location and the
// boss while it stands.
void SendStatusListToViewer();
// 406 (the party skills) and 410 (the gauge) to the viewer.
void SendViewerPartySkills();

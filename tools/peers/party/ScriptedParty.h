#pragma once
// A party of scripted players for a hosting program: a client port that is free for the host, the
// test lobby its area registers at, and players who join the area of a save slot one after the
// other, those already in doing their duties meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ScriptedClient.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "lobby/LoginLobby.h"

namespace peers {

// One player of the party: its link, its admission and, once admitted, its game side.
struct PartyPlayer {
    std::string name;
    ScriptedClient client;
    ScriptedPlayer admission { client };
    std::unique_ptr<ScriptedGamePlayer> game;
};

class ScriptedParty {
public:
    // The area identifier of save slot `slot` under RUN_DIR/save; false with the reason.
    bool ReadArea(const std::string& runDir, int slot, std::string* failure);
    // Chooses the host's client port (the profile's range, 20000-20100) and listens for its lobby
    // link; false when either has no free port.
    bool Listen();
    uint16_t ClientPort() const { return m_clientPort; }
    LoginLobby& Lobby() { return m_lobby; }

    // A player admitted to the area and joined to its game under that name, the others pumped
    // meanwhile; null when it could not join.
    PartyPlayer* Join(const std::string& name, int timeoutMs = kExpectMs);
    // Every player whose link is open takes what came within `timeoutMs` and does its duties.
    void PumpPlayers(int timeoutMs = 0);
    std::vector<std::unique_ptr<PartyPlayer>>& Players() { return m_players; }

private:
    uint32_t m_area[2] = {};
    uint16_t m_clientPort = 0;
    LoginLobby m_lobby;
    std::vector<std::unique_ptr<PartyPlayer>> m_players;
};

} // namespace peers

/*
 * Sets up a party for a hosting program. ReadArea takes the area identifier, Listen picks the
 * ports, and then Join adds players one at a time. While a new player connects, is admitted and
 * joins, its pump keeps the players already in running. After that, only PumpPlayers or a caller
 * drives them.
 */
#include "ScriptedParty.h"

#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "link/PeerSocket.h"

#include <unistd.h>

namespace peers {

namespace {

uint16_t FreeHostPort()
{
    // The start comes from the process id so that runs side by side try different ports first.
    // Example: pid 205 gives start 3, so it tries 20003 through 20100 and then 20000 through
    // 20002, all 101 ports.
    const int start = static_cast<int>(getpid() % 101);
    for (int i = 0; i <= 100; ++i) {
        const auto port = static_cast<uint16_t>(20000 + (start + i) % 101);
        if (PortIsFree(port))
            return port;
    }
    return 0;
}

} // namespace

bool ScriptedParty::ReadArea(const std::string& runDir, int slot, std::string* failure)
{
    SetSaveDirectory(runDir + "/save");
    CAreaData area;
    // Only 1 counts as a loaded slot.
    if (area.LoadAreaData(slot) != 1) {
        *failure = area.GetLoadFailure();
        return false;
    }
    m_area[0] = area.identifier[0];
    m_area[1] = area.identifier[1];
    return true;
}

bool ScriptedParty::Listen()
{
    m_clientPort = FreeHostPort();
    return m_clientPort != 0 && m_lobby.Listen();
}

PartyPlayer* ScriptedParty::Join(const std::string& name, int timeoutMs)
{
    // The player is added before it connects. If it fails, it stays in m_players with no game, and
    // PumpPlayers skips it.
    m_players.push_back(std::make_unique<PartyPlayer>());
    PartyPlayer& p = *m_players.back();
    p.name = name;
    // Pumps, without waiting, every other player that already has a game.
    auto others = [this, &p] {
        for (auto& q : m_players)
            if (q.get() != &p && q->game)
                q->game->Pump(0);
    };
    p.client.SetPump(others);
    if (!p.client.Connect(m_clientPort, 5000) || !p.client.Handshake(5000))
        return nullptr;
    const std::vector<uint16_t> admitted = p.admission.Admit(m_area[0], m_area[1]);
    // Admission counts only when the last code received is kAdmitted.
    if (admitted.empty() || admitted.back() != kAdmitted)
        return nullptr;
    p.game = std::make_unique<ScriptedGamePlayer>(p.client);
    const bool joined = p.game->JoinGame(name, timeoutMs);
    // Once in, each player is pumped by its caller alone (a pump that pumps the others would
    // recurse through theirs).
    p.client.SetPump({});
    return joined ? &p : nullptr;
}

void ScriptedParty::PumpPlayers(int timeoutMs)
{
    for (auto& p : m_players)
        if (p->game && !p->game->Closed())
            p->game->Pump(timeoutMs);
}

} // namespace peers

// The other side of an idle-cost measurement (idlecost.sh): the lobby the operator program
// registers its area at, and three scripted players who join the area and then do their duties
// until told to stop. It prints "ports CLIENT LOBBY" first (the profile's PORT and LOBBY_PORT),
// then "joined 3" once the players are in the game, and leaves when its standard input closes or
// after the time it was given.
//
//   idle_players RUN_DIR SECONDS
#include "area/AreaData.h"
#include "area/SaveFiles.h"

#include "client/GameCodec.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "link/PeerSocket.h"
#include "lobby/LoginLobby.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A port of the range the program's profile accepts (20000-20100) that no one listens on now.
uint16_t FreeClientPort()
{
    const int start = static_cast<int>(getpid() % 101);
    for (int i = 0; i <= 100; ++i) {
        const auto port = static_cast<uint16_t>(20000 + (start + i) % 101);
        if (peers::PortIsFree(port))
            return port;
    }
    return 0;
}

// True once standard input has closed (the script is done with us).
bool InputClosed()
{
    pollfd fd { 0, POLLIN, 0 };
    char c;
    return poll(&fd, 1, 0) > 0 && read(0, &c, 1) <= 0;
}

struct Player {
    peers::ScriptedClient client;
    peers::ScriptedPlayer admission { client };
    std::unique_ptr<peers::ScriptedGamePlayer> game;
};

// One player admitted to the area and joined to the game, the others doing their duties meanwhile.
bool Join(std::vector<std::unique_ptr<Player>>& players, const std::string& name, uint16_t port, const uint32_t id[2])
{
    players.push_back(std::make_unique<Player>());
    Player& p = *players.back();
    auto others = [&players, &p] {
        for (auto& q : players)
            if (q.get() != &p && q->game)
                q->game->Pump(0);
    };
    p.client.SetPump(others);
    if (!p.client.Connect(port, 5000) || !p.client.Handshake(5000))
        return false;
    const std::vector<uint16_t> admitted = p.admission.Admit(id[0], id[1]);
    if (admitted.empty() || admitted.back() != 0x7007)
        return false;
    p.game = std::make_unique<peers::ScriptedGamePlayer>(p.client);
    const bool joined = p.game->JoinGame(name, 30000);
    // Once in, each player is pumped by the main loop alone (a pump that pumps the others would
    // recurse through theirs).
    p.client.SetPump({});
    return joined;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: idle_players RUN_DIR SECONDS\n");
        return 2;
    }
    const std::string runDir = argv[1];
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    SetSaveDirectory(runDir + "/save");
    CAreaData area;
    if (area.LoadAreaData(0) != 1) {
        std::fprintf(stderr, "idle_players: save slot 0 does not load: %s\n", area.GetLoadFailure().c_str());
        return 1;
    }
    const uint32_t id[2] = { area.identifier[0], area.identifier[1] };
    peers::LoginLobby lobby;
    const uint16_t clientPort = FreeClientPort();
    if (clientPort == 0 || !lobby.Listen()) {
        std::fprintf(stderr, "idle_players: no free ports\n");
        return 1;
    }
    std::printf("ports %u %u\n", clientPort, lobby.Port());
    std::fflush(stdout);
    const int waitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (!lobby.ServeLogin({}, waitMs)) {
        std::fprintf(stderr, "idle_players: the program did not register its area\n");
        return 1;
    }
    std::vector<std::unique_ptr<Player>> players;
    for (const char* name : { "Ann", "Ben", "Cid" })
        if (!Join(players, name, clientPort, id)) {
            std::fprintf(stderr, "idle_players: %s could not join\n", name);
            return 1;
        }
    std::printf("joined %zu\n", players.size());
    std::fflush(stdout);
    // The players answer what the game asks of them; the lobby link is read so it never backs up.
    while (Clock::now() < end && !InputClosed()) {
        for (auto& p : players)
            p->game->Pump(0);
        peers::LobbyMessage m;
        while (lobby.Receive(m, 0) == peers::LinkResult::kGot) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

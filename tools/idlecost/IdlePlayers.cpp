// The other side of an idle-cost measurement (idlecost.sh): the lobby the operator program
// registers its area at, and three scripted players who join the area and then do their duties
// until told to stop. It prints "ports CLIENT LOBBY" first (the profile's PORT and LOBBY_PORT),
// then "joined 3" once the players are in the game, and leaves when its standard input closes or
// after the time it was given.
//
//   idle_players RUN_DIR SECONDS
#include "party/ScriptedParty.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// True once standard input has closed (the script is done with us).
bool InputClosed()
{
    pollfd fd { 0, POLLIN, 0 };
    char c;
    return poll(&fd, 1, 0) > 0 && read(0, &c, 1) <= 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: idle_players RUN_DIR SECONDS\n");
        return 2;
    }
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    peers::ScriptedParty party;
    std::string failure;
    if (!party.ReadArea(argv[1], 0, &failure)) {
        std::fprintf(stderr, "idle_players: save slot 0 does not load: %s\n", failure.c_str());
        return 1;
    }
    if (!party.Listen()) {
        std::fprintf(stderr, "idle_players: no free ports\n");
        return 1;
    }
    std::printf("ports %u %u\n", party.ClientPort(), party.Lobby().Port());
    std::fflush(stdout);
    const int waitMs
        = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (!party.Lobby().ServeLogin({}, waitMs)) {
        std::fprintf(stderr, "idle_players: the program did not register its area\n");
        return 1;
    }
    for (const char* name : { "Ann", "Ben", "Cid" })
        if (party.Join(name) == nullptr) {
            std::fprintf(stderr, "idle_players: %s could not join\n", name);
            return 1;
        }
    std::printf("joined %zu\n", party.Players().size());
    std::fflush(stdout);
    // The players answer what the game asks of them; the lobby link is read so it never backs up.
    while (Clock::now() < end && !InputClosed()) {
        party.PumpPlayers();
        peers::LobbyMessage m;
        while (party.Lobby().Receive(m, 0) == peers::LinkResult::kGot) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

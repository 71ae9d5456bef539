// The other side of a try of the headless host (scripts/try-hosting.sh): the lobby the host
// registers the area of save slot 0 at, and three scripted players who join it one after the
// other, walk a few steps each and leave again. Every line tells what the lobby or a player saw.
//
//   try_players RUN_DIR
//
// Besides those lines it prints "ports CLIENT LOBBY" first (the profile's PORT and LOBBY_PORT), and
// "left 3" once the players are out; it then waits for the host to end its lobby link and exits 0.
// Anything that does not come in time ends it with a message on standard error and exit status 1.
#include "party/ScriptedParty.h"

#include "client/PlayerControlCodec.h"
#include "lobby/LobbyCodec.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using peers::PartyPlayer;

constexpr uint16_t kLobbyGoodbye = 0x7019;
constexpr int kSteps = 3;

void Say(const std::string& who, const std::string& what)
{
    std::printf("%-5s | %s\n", who.c_str(), what.c_str());
    std::fflush(stdout);
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "try_players: %s\n", why.c_str());
    return 1;
}

// What one player has seen so far, to tell only what is new.
struct Seen {
    size_t joiners = 0, leavers = 0, chats = 0, moves = 0;
};

class Try {
public:
    explicit Try(peers::ScriptedParty& party)
        : m_party(party)
    {
    }

    // Pumps the players and reads the lobby until `done` holds; false when `ms` ran out.
    bool Until(const std::function<bool()>& done, int ms = 15000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            m_party.PumpPlayers(5);
            ReadLobby();
            Tell();
        }
        Tell();
        return true;
    }

    // The area status the host lists, each time it changes; the host's goodbye.
    void ReadLobby()
    {
        peers::LobbyMessage m;
        peers::LinkResult got;
        while (!m_lobbyClosed && (got = m_party.Lobby().Receive(m, 0)) != peers::LinkResult::kTimeout) {
            if (got == peers::LinkResult::kClosed) {
                m_lobbyClosed = true;
                Say("lobby", "the host's link closed");
                break;
            }
            peers::LobbyAreaStatus status;
            if (got != peers::LinkResult::kGot)
                continue;
            if (m.family == peers::kLobbyAreaStatus && peers::DecodeAreaStatus(m.body, status))
                TellStatus(status);
            else if (m.family == kLobbyGoodbye)
                Say("lobby", "the host says goodbye: its area is no longer listed");
        }
    }
    bool LobbyClosed() const { return m_lobbyClosed; }

    void TellStatus(const peers::LobbyAreaStatus& status)
    {
        const std::string line = "lists \"" + plat::ToUtf8(status.areaName) + "\" of \""
            + plat::ToUtf8(status.serverName) + "\", average level " + std::to_string(status.averageLevel)
            + ((status.flags & peers::kAreaFlagSelectionBusy) != 0 ? ", a world being chosen" : "");
        if (line != m_lastStatus)
            Say("lobby", line);
        m_lastStatus = line;
    }

    void Joined(PartyPlayer& p)
    {
        const peers::ScriptedGamePlayer& game = *p.game;
        m_names[game.Join().clientId] = p.name;
        std::string party;
        for (const std::string& name : game.RosterNames())
            party += name + ", ";
        Say(p.name,
            "is in \"" + plat::ToUtf8(game.Area().name) + "\" on \"" + plat::ToUtf8(game.Area().serverName)
                + "\" with "
                + (party.empty() ? std::string("no one else yet") : party.substr(0, party.size() - 2)));
        m_seen.resize(m_party.Players().size());
    }

    // One walker's step, sent again until both others saw it (the host drops moves while it still
    // moves the party for a joiner).
    bool Walk(PartyPlayer& walker, int step)
    {
        const uint8_t key = walker.game->Join().clientId;
        std::vector<size_t> before;
        for (auto& p : m_party.Players())
            before.push_back(Moves(*p, key));
        const float x = 100.0f * static_cast<float>(step + 1), z = 200.0f + 50.0f * static_cast<float>(key);
        Say(walker.name,
            "walks to (" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(z))
                + ")");
        auto lastSend = Clock::time_point {};
        return Until([&] {
            if (Clock::now() - lastSend > std::chrono::milliseconds(500)) {
                walker.game->SendControl(peers::EncodeMove(x, 0.0f, z, 0.0f, 3, 100, 20));
                lastSend = Clock::now();
            }
            for (size_t i = 0; i < m_party.Players().size(); ++i) {
                PartyPlayer& p = *m_party.Players()[i];
                if (&p != &walker && Moves(p, key) == before[i])
                    return false;
            }
            return true;
        });
    }

    // The leave: the host answers it and closes the link; the others see the player go.
    bool Leave(PartyPlayer& leaver)
    {
        const uint8_t key = leaver.game->Join().clientId;
        Say(leaver.name, "leaves");
        if (!leaver.admission.Send(peers::kLeave))
            return false;
        const bool out = Until([&] {
            if (!leaver.game->Closed())
                return false;
            for (auto& p : m_party.Players()) {
                const auto& gone = p->game->Leavers();
                if (!p->game->Closed() && std::find(gone.begin(), gone.end(), key) == gone.end())
                    return false;
            }
            return true;
        });
        const auto& codes = leaver.game->ReceivedCodes();
        const bool answered = std::any_of(codes.begin(), codes.end(),
            [](const peers::ReceivedCode& c) { return c.family == peers::kLeaveAck; });
        if (out)
            Say(leaver.name,
                answered ? "is out: the host answered the leave and closed the link"
                         : "is out: the host closed the link");
        return out;
    }

private:
    static size_t Moves(PartyPlayer& p, uint8_t key)
    {
        const auto& keys = p.game->MovedKeys();
        return static_cast<size_t>(std::count(keys.begin(), keys.end(), key));
    }

    std::string Name(uint8_t key) const
    {
        auto it = m_names.find(key);
        return it != m_names.end() ? it->second : "player " + std::to_string(key);
    }

    // What each player saw since it was last told: joiners, leavers, chat lines and walkers.
    void Tell()
    {
        for (size_t i = 0; i < m_seen.size() && i < m_party.Players().size(); ++i) {
            PartyPlayer& p = *m_party.Players()[i];
            const peers::ScriptedGamePlayer& game = *p.game;
            Seen& seen = m_seen[i];
            for (; seen.joiners < game.Announced().size(); ++seen.joiners)
                Say(p.name, "sees " + game.Announced()[seen.joiners].character.name + " join the party");
            for (; seen.leavers < game.Leavers().size(); ++seen.leavers)
                Say(p.name, "sees " + Name(game.Leavers()[seen.leavers]) + " leave the party");
            for (; seen.chats < game.Chats().size(); ++seen.chats) {
                const auto& [speaker, text] = game.Chats()[seen.chats];
                Say(p.name, "hears \"" + plat::ToUtf8(text) + "\" (spoken as " + Name(speaker) + ")");
            }
            std::vector<uint8_t> walkers;
            for (; seen.moves < game.MovedKeys().size(); ++seen.moves)
                if (std::find(walkers.begin(), walkers.end(), game.MovedKeys()[seen.moves]) == walkers.end())
                    walkers.push_back(game.MovedKeys()[seen.moves]);
            for (uint8_t key : walkers)
                Say(p.name, "sees " + Name(key) + " walk");
        }
    }

    peers::ScriptedParty& m_party;
    std::map<uint8_t, std::string> m_names;
    std::vector<Seen> m_seen;
    std::string m_lastStatus;
    bool m_lobbyClosed = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: try_players RUN_DIR\n");
        return 2;
    }
    peers::ScriptedParty party;
    std::string failure;
    if (!party.ReadArea(argv[1], 0, &failure))
        return Fail("save slot 0 does not load: " + failure);
    if (!party.Listen())
        return Fail("no free ports");
    std::printf("ports %u %u\n", party.ClientPort(), party.Lobby().Port());
    std::fflush(stdout);

    Try run(party);
    if (!party.Lobby().ServeLogin({}, 30000))
        return Fail("the host did not register its area at the lobby");
    Say("lobby", "the host logged in and registered its area");
    for (const peers::LobbyMessage& m : party.Lobby().recorded) {
        peers::LobbyAreaStatus status;
        if (m.family == peers::kLobbyAreaStatus && peers::DecodeAreaStatus(m.body, status))
            run.TellStatus(status);
    }

    for (const char* name : { "Ann", "Ben", "Cid" }) {
        PartyPlayer* p = party.Join(name);
        if (p == nullptr)
            return Fail(std::string(name) + " could not join");
        run.Joined(*p);
        run.Until([] { return true; });
    }
    // The area's greeting goes to the party in each joiner's name a moment after the join; an area
    // without one sends none, so this wait may run out.
    run.Until(
        [&] {
            for (auto& p : party.Players())
                if (p->game->Chats().size() < party.Players().size())
                    return false;
            return true;
        },
        3000);
    for (int step = 0; step < kSteps; ++step)
        for (auto& p : party.Players())
            if (!run.Walk(*p, step))
                return Fail(p->name + "'s walk was not seen by the others");
    for (auto it = party.Players().rbegin(); it != party.Players().rend(); ++it)
        if (!run.Leave(**it))
            return Fail((*it)->name + " could not leave");
    std::printf("left %zu\n", party.Players().size());
    std::fflush(stdout);

    // The script stops the host now; its lobby link ends with its goodbye.
    if (!run.Until([&] { return run.LobbyClosed(); }, 30000))
        return Fail("the host did not end its lobby link");
    return 0;
}

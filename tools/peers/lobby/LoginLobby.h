#pragma once
// The test lobby that knows the login: it answers each request of the program by the login's
// table, or at a chosen step refuses with a code, stays silent or drops the link, and records
// every message it receives. After the listing it may send its clock and a ping.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "lobby/TestLobby.h"

namespace peers {

enum class LoginAction { kAnswer, kRefuse, kSilent, kDrop };

struct LoginScript {
    // By request family; a family not named is answered.
    std::map<uint16_t, LoginAction> actions;
    // The code that goes with a refusal that carries one.
    std::map<uint16_t, uint16_t> codes;
    uint16_t lobbyId = 0x0102;
    // After the listing: 0x78A8 with these seconds, and 0x40 with this value (0: none).
    uint32_t clockSeconds = 0;
    uint16_t pingValue = 0;
};

class LoginLobby : public TestLobby {
public:
    using TestLobby::TestLobby;

    // Accepts the program, answers the handshake, then its requests, until the join is answered
    // (true) or the script's step ended the login (false).
    bool ServeLogin(const LoginScript& script, int timeoutMs = kExpectMs);
    // Records what arrives until `done` holds (true); false when the link ends or the time runs
    // out first. The deadline only bounds a failing test: a passing one returns once it holds.
    bool CollectUntil(const std::function<bool()>& done, int timeoutMs = kExpectMs);
    // Records what arrives until the program closes the link (true), or the time runs out.
    bool CollectUntilClosed(int timeoutMs = kExpectMs);
    // Records what has arrived by now, without waiting: for a test whose own loop does the waiting.
    void CollectArrived();
    // Whether a message of the family was recorded.
    bool Heard(uint16_t family) const;
    // The bodies of the recorded messages of one family.
    std::vector<Bytes> Bodies(uint16_t family) const;
    // The recorded families in order, without keep-alives and key changes.
    std::vector<uint16_t> Families() const;

    std::vector<LobbyMessage> recorded;
};

} // namespace peers

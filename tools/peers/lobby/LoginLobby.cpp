/*
 * Serves a scripted login, then lets tests gather and query what the program sent. Every received
 * message goes into `recorded`. ServeLogin replies only to the families in kSteps, as the script
 * says, and ends once the answer to 0x7016 is sent. The Collect methods append to the same vector,
 * which Heard, Bodies and Families read in arrival order.
 */
#include "lobby/LoginLobby.h"

#include <chrono>

#include "link/PeerLink.h"
#include "link/Wire.h"

namespace peers {

namespace {

constexpr uint16_t kKeepAlive = 2;
constexpr uint16_t kNewKey = 49;

// refusalCode tells whether the refusal body carries a U16 code or is empty.
struct StepReply {
    uint16_t request;
    uint16_t answer;
    uint16_t refusal;
    bool refusalCode;
};

// The login's requests, what accepts them and what refuses them.
constexpr StepReply kSteps[] = {
    { 0x78AB, 0x78AC, 0x78AD, true },
    { 0x7000, 0x7001, 0x7002, false },
    { 0x785B, 0x785C, 0x785D, true },
    { 0x7013, 0x7014, 0x7015, true },
    { 0x78AE, 0x78AF, 0x78B0, false },
    { 0x7016, 0x7017, 0x7018, true },
};

// A family that is not in the table gives null: ServeLogin records it and sends no reply.
const StepReply* FindStep(uint16_t family)
{
    for (const StepReply& s : kSteps)
        if (s.request == family)
            return &s;
    return nullptr;
}

} // namespace

bool LoginLobby::ServeLogin(const LoginScript& script, int timeoutMs)
{
    if (!Accept(timeoutMs) || !AnswerHandshake(timeoutMs))
        return false;
    for (;;) {
        LobbyMessage m;
        // A timeout, a close or a bad frame ends the login with false.
        if (Receive(m, timeoutMs) != LinkResult::kGot)
            return false;
        // Recorded before any reply, so the request of a refused, silent or dropped step is in
        // `recorded` too.
        recorded.push_back(m);
        const StepReply* step = FindStep(m.family);
        if (!step)
            continue;
        auto it = script.actions.find(m.family);
        LoginAction action = it == script.actions.end() ? LoginAction::kAnswer : it->second;
        // Silent returns without a reply and leaves the link open.
        if (action == LoginAction::kSilent)
            return false;
        if (action == LoginAction::kDrop) {
            Drop();
            return false;
        }
        if (action == LoginAction::kRefuse) {
            auto code = script.codes.find(m.family);
            WireWriter body;
            if (step->refusalCode)
                body.U16(code == script.codes.end() ? 1 : code->second);
            Send(step->refusal, body.Take());
            return false;
        }
        // Only the answer to 0x7013 carries the script's lobbyId; the other answers have empty
        // bodies.
        Send(step->answer, m.family == 0x7013 ? WireWriter().U16(script.lobbyId).Take() : Bytes {});
        // Any other answered step keeps the loop going; for example, after 0x78AB is answered it
        // waits for the next request.
        if (m.family != 0x7016)
            continue;
        // The clock and the ping go out only when their values are nonzero.
        if (script.clockSeconds)
            Send(0x78A8, WireWriter().U32(script.clockSeconds).Take());
        if (script.pingValue)
            Send(0x40, WireWriter().U16(script.pingValue).Take());
        return true;
    }
}

bool LoginLobby::CollectUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        LobbyMessage m;
        // The wait is what is left of one shared deadline, so the whole loop stays within
        // timeoutMs. On failure, done is checked once more.
        if (Receive(m, LeftMs(deadline)) != LinkResult::kGot)
            return done();
        recorded.push_back(m);
    }
    return true;
}

bool LoginLobby::CollectUntilClosed(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        LobbyMessage m;
        // A timeout and a bad frame both end the collection with false.
        switch (Receive(m, LeftMs(deadline))) {
        case LinkResult::kGot:
            recorded.push_back(m);
            break;
        case LinkResult::kClosed:
            return true;
        default:
            return false;
        }
    }
}

void LoginLobby::CollectArrived()
{
    LobbyMessage m;
    // A zero wait drains only the messages already there.
    while (Receive(m, 0) == LinkResult::kGot)
        recorded.push_back(m);
}

bool LoginLobby::Heard(uint16_t family) const
{
    for (const LobbyMessage& m : recorded)
        if (m.family == family)
            return true;
    return false;
}

std::vector<Bytes> LoginLobby::Bodies(uint16_t family) const
{
    std::vector<Bytes> out;
    for (const LobbyMessage& m : recorded)
        if (m.family == family)
            out.push_back(m.body);
    return out;
}

std::vector<uint16_t> LoginLobby::Families() const
{
    std::vector<uint16_t> out;
    for (const LobbyMessage& m : recorded)
        if (m.family != kKeepAlive && m.family != kNewKey)
            out.push_back(m.family);
    return out;
}

} // namespace peers

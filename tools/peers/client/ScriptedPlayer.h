#pragma once
// The scripted player and viewer of the client protocol, on top of the scripted client: messages
// are a family, for most families an i16 code, and a big-endian body. The player asks to join,
// sends the area identifier and the entry password, echoes, leaves and relays; the viewer asks for
// the viewer slot. Families and codes are the protocol's own numbers, written here independently
// of the program.
#include <cstdint>
#include <string>
#include <vector>

#include "client/ScriptedClient.h"
#include "link/Wire.h"

namespace peers {

enum PlayerFamily : uint16_t {
    kRelay = 0x1000,
    kKeepAliveFamily = 0x1001,
    kJoin = 0x7000,
    kJoinTaken = 0x7001,
    kJoinRefused = 0x7002,
    kPasswordAsk = 0x7003,
    kPassword = 0x7004,
    kPasswordOk = 0x7005,
    kPasswordWrong = 0x7006,
    kAdmitted = 0x7007,
    kAdmissionFailed = 0x7008,
    kViewerRequest = 0x7009,
    kViewerAccepted = 0x700A,
    kViewerRefused = 0x700B,
    kEcho = 0x700C,
    kEchoAnswer = 0x700D,
    kLeave = 0x700F,
    kLeaveAck = 0x7010,
    kInfo = 0x7023,
    kAreaIdAsk = 0x8000,
    kAreaId = 0x8001,
    kAreaIdOk = 0x8002,
    kAreaIdWrong = 0x8003,
};

// A body that starts with an i16 code, then big-endian values.
Bytes CodeBody(int16_t code, const Bytes& rest = {});
// The i16 code at the front of a body; -32768 when the body is too short.
int16_t BodyCode(const Bytes& body);

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(ScriptedClient& client)
        : m_client(client)
    {
    }

    bool Send(uint16_t family, const Bytes& body = {}) { return m_client.Send(family, body); }
    bool SendCode(uint16_t family, int16_t code, const Bytes& rest = {})
    {
        return m_client.Send(family, CodeBody(code, rest));
    }
    bool SendAreaId(uint32_t first, uint32_t second);
    bool SendPassword(const std::string& password);

    // The families of the next `count` messages (keep-alives 0x1001 and client-left notices
    // skipped); fewer when the time runs out or the link closes.
    std::vector<uint16_t> ReceiveFamilies(size_t count, int timeoutMs = kExpectMs);
    // The next message that is neither a keep-alive nor a client-left notice; false when none
    // arrives in time.
    bool ReceiveMessage(ClientMessage& message, int timeoutMs = kExpectMs);

    // Join request, area identifier and, when asked, the password: the families received on the
    // way, up to the admission (0x7007) or the refusal that ends it.
    std::vector<uint16_t> Admit(uint32_t first, uint32_t second, const std::string& password = "");

    ScriptedClient& Client() { return m_client; }

private:
    ScriptedClient& m_client;
};

// The viewer client: one request for the viewer slot, answered accepted or refused, and the
// registration of the host's server name.
class ScriptedViewer : public ScriptedPlayer {
public:
    using ScriptedPlayer::ScriptedPlayer;
    // The answer's family (0x700A or 0x700B); 0 when none arrives.
    uint16_t RequestViewerSlot(int timeoutMs = kExpectMs);
    // Info 529: the name in its 65-byte block, cut or padded with NULs.
    bool SendServerName(const std::string& name);
};

} // namespace peers

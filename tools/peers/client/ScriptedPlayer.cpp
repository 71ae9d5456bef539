#include "client/ScriptedPlayer.h"

#include "client/InfoCodec.h"

namespace peers {

Bytes CodeBody(int16_t code, const Bytes& rest)
{
    WireWriter writer;
    writer.U16(static_cast<uint16_t>(code)).Raw(rest);
    return writer.Take();
}

int16_t BodyCode(const Bytes& body)
{
    if (body.size() < 2)
        return INT16_MIN;
    return static_cast<int16_t>(body[0] << 8 | body[1]);
}

bool ScriptedPlayer::SendAreaId(uint32_t first, uint32_t second)
{
    WireWriter writer;
    writer.U32(first).U32(second);
    return Send(kAreaId, writer.Take());
}

bool ScriptedPlayer::SendPassword(const std::string& password)
{
    WireWriter writer;
    writer.Text(password);
    return Send(kPassword, writer.Take());
}

bool ScriptedPlayer::ReceiveMessage(ClientMessage& message, int timeoutMs)
{
    for (;;) {
        if (m_client.Receive(message, timeoutMs) != LinkResult::kGot)
            return false;
        // Keep-alives and the link's client-left notices are not game messages.
        if (message.family != kKeepAliveFamily && message.family != ScriptedClient::kFamilyClientLeft)
            return true;
    }
}

std::vector<uint16_t> ScriptedPlayer::ReceiveFamilies(size_t count, int timeoutMs)
{
    std::vector<uint16_t> families;
    ClientMessage message;
    while (families.size() < count && ReceiveMessage(message, timeoutMs))
        families.push_back(message.family);
    return families;
}

std::vector<uint16_t> ScriptedPlayer::Admit(uint32_t first, uint32_t second, const std::string& password)
{
    std::vector<uint16_t> got;
    if (!Send(kJoin))
        return got;
    // Each answer leads on to the next one, asks for a step or ends the admission, so a refusal
    // ends it at once rather than after a wait for an answer that will not come.
    ClientMessage message;
    while (ReceiveMessage(message)) {
        got.push_back(message.family);
        switch (message.family) {
        case kJoinTaken:
        case kAreaIdOk:
        case kPasswordOk:
        case kPasswordWrong:
            break;
        case kAreaIdAsk:
            if (!SendAreaId(first, second))
                return got;
            break;
        case kPasswordAsk:
            if (!SendPassword(password))
                return got;
            break;
        default: // admitted (0x7007), refused at a step, or something no admission sends
            return got;
        }
    }
    return got;
}

uint16_t ScriptedViewer::RequestViewerSlot(int timeoutMs)
{
    if (!Send(kViewerRequest))
        return 0;
    std::vector<uint16_t> answer = ReceiveFamilies(1, timeoutMs);
    return answer.empty() ? 0 : answer[0];
}

bool ScriptedViewer::SendServerName(const std::string& name)
{
    return Send(kInfo, EncodeServerName(name));
}

} // namespace peers

/*
 * Builds the event family's client bodies as a big-endian code followed by fixed fields, and turns
 * a host body into an EventMessage. Every encoder starts from Head, and the two group messages
 * share CodeAndTwoBytes. DecodeEvent reads the code and fills only the fields that code carries.
 * It returns a message only when the reader stayed ok and no byte is left over.
 */
#include "client/EventCodec.h"

namespace peers {

namespace {

void Head(int16_t code, WireWriter& w) { w.U16(static_cast<uint16_t>(code)); }

Bytes CodeAndTwoBytes(int16_t code, uint8_t a, uint8_t b)
{
    WireWriter w;
    Head(code, w);
    w.U8(a).U8(b);
    return w.Take();
}

} // namespace

Bytes EncodeEventVote(int8_t choice)
{
    WireWriter w;
    Head(kEvVote, w);
    w.U8(static_cast<uint8_t>(choice));
    return w.Take();
}

Bytes EncodeEventExit(float x, float z)
{
    WireWriter w;
    Head(kEvExit, w);
    w.F32(x).F32(z);
    return w.Take();
}

Bytes EncodeEventCode(int16_t code)
{
    WireWriter w;
    Head(code, w);
    return w.Take();
}

Bytes EncodeEventGroupRequest(uint8_t a, uint8_t b) { return CodeAndTwoBytes(kEvGroupRequest, a, b); }

Bytes EncodeEventGroupConfirm(uint8_t a, uint8_t b) { return CodeAndTwoBytes(kEvGroupConfirm, a, b); }

std::optional<EventMessage> DecodeEvent(const Bytes& body)
{
    WireReader r(body);
    EventMessage m;
    m.code = static_cast<int16_t>(r.U16());
    switch (m.code) {
    case kEvVotePassed:
    case kEvWithdrawn:
    case kEvVoteFailed:
    case kEvEnd:
        break;
    case kEvExitGo:
        m.x = r.F32();
        m.z = r.F32();
        m.kind = r.U8();
        m.reply = r.U8();
        break;
    case kEvGroupState:
        m.kind = r.U8();
        m.reply = r.U8();
        break;
    case kEvNotice: {
        // The count is read as a signed byte, so a count byte of 128 or more reads as negative and
        // the whole message is refused.
        const int8_t count = static_cast<int8_t>(r.U8());
        if (count < 0)
            return std::nullopt;
        for (int8_t i = 0; i < count && r.ok(); ++i)
            m.lines.push_back(r.Text());
        break;
    }
    default:
        return std::nullopt;
    }
    if (!r.ok() || r.Left() != 0)
        return std::nullopt;
    return m;
}

} // namespace peers

#include "client/PlayerControlCodec.h"

namespace peers {

namespace {

WireWriter Start(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w;
}

} // namespace

Bytes EncodeMove(float x, float y, float z, float heading, int32_t motion, uint16_t hp, uint16_t sp)
{
    WireWriter w = Start(kPcCodeMove);
    w.F32(x).F32(y).F32(z).F32(heading).U32(static_cast<uint32_t>(motion)).U16(hp).U16(sp);
    w.Raw(Bytes(8, 0));
    return w.Take();
}

Bytes EncodeChat(const std::string& text)
{
    WireWriter w = Start(kPcCodeChat);
    w.U8(static_cast<uint8_t>(text.size())).Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return w.Take();
}

Bytes EncodeHitPlayers(const std::vector<uint8_t>& keys)
{
    WireWriter w = Start(kPcCodeHitPlayers);
    w.U8(0).U8(static_cast<uint8_t>(keys.size())).Raw(keys);
    return w.Take();
}

Bytes EncodeHitStatus(int8_t kind, const PeerStatus& status)
{
    WireWriter w = Start(kPcCodeHitStatus);
    w.U8(static_cast<uint8_t>(kind)).U8(status.key).U16(status.hp);
    if (status.hp != 0)
        w.U16(status.sp).Raw(Bytes(36 + 32 + 32, 0));
    return w.Take();
}

Bytes EncodePause(bool begin, uint8_t pauseByte)
{
    WireWriter w = Start(begin ? kPcCodePauseBegin : kPcCodePauseEnd);
    w.U8(0);
    if (begin)
        w.U8(pauseByte);
    return w.Take();
}

bool DecodeFirstByte(const Bytes& body, uint8_t& value)
{
    WireReader r(body);
    r.U16();
    value = r.U8();
    return r.ok();
}

bool DecodeChat(const Bytes& body, uint8_t& speaker, std::string& text)
{
    WireReader r(body);
    r.U16();
    speaker = r.U8();
    uint8_t length = r.U8();
    Bytes bytes = r.Raw(length);
    if (!r.ok() || length == 0 || bytes.back() != 0)
        return false;
    text.assign(bytes.begin(), bytes.end() - 1);
    return true;
}

} // namespace peers

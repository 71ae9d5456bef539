/*
 * Builds and parses bodies of the player-control family. Each encoder starts a WireWriter holding
 * the message code, appends its fields and hands back the bytes with Take. Each decoder reads the
 * code back with a WireReader, picks its fields by code and judges the body by the reader's ok
 * flag. DecodePlayerNotice also requires that no bytes are left over.
 */
#include "client/PlayerControlCodec.h"

namespace peers {

namespace {

// The i16 code goes out as its u16 bit pattern, so a negative code keeps its two's-complement
// bits.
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
    // The motion value goes out as the bit pattern of an unsigned 32-bit word.
    w.F32(x).F32(y).F32(z).F32(heading).U32(static_cast<uint32_t>(motion)).U16(hp).U16(sp);
    // Eight zero bytes close the body: 16 bytes of floats, 4 of motion, 4 of HP and SP, 8 of
    // zeros, so 32 bytes follow the code.
    w.Raw(Bytes(8, 0));
    return w.Take();
}

Bytes EncodeChat(const std::string& text)
{
    WireWriter w = Start(kPcCodeChat);
    // One length byte is taken from the size, then the text bytes as they are; no closing NUL is
    // added here.
    w.U8(static_cast<uint8_t>(text.size())).Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return w.Take();
}

Bytes EncodeHitPlayers(const std::vector<uint8_t>& keys)
{
    WireWriter w = Start(kPcCodeHitPlayers);
    // A zero byte comes first, then the key count as one byte, then the keys themselves.
    w.U8(0).U8(static_cast<uint8_t>(keys.size())).Raw(keys);
    return w.Take();
}

Bytes EncodeHitStatus(int8_t kind, const PeerStatus& status)
{
    WireWriter w = Start(kPcCodeHitStatus);
    w.U8(static_cast<uint8_t>(kind)).U8(status.key).U16(status.hp);
    // With HP 0 the body ends here at 6 bytes: code 2, kind 1, key 1, HP 2.
    if (status.hp != 0)
        w.U16(status.sp).Raw(Bytes(36 + 32 + 32, 0));
    return w.Take();
}

Bytes EncodePause(bool begin, uint8_t pauseByte)
{
    WireWriter w = Start(begin ? kPcCodePauseBegin : kPcCodePauseEnd);
    // The zero byte is always written; the pause byte follows only for a begin. A begin body is 4
    // bytes and an end body is 3.
    w.U8(0);
    if (begin)
        w.U8(pauseByte);
    return w.Take();
}

Bytes EncodeEquip(uint8_t key, uint8_t slot, uint32_t item)
{
    return Start(kPcCodeEquip).U8(key).U8(slot).U32(item).Take();
}

Bytes EncodeStatusReport(uint16_t hp, uint16_t sp, uint32_t flags, uint32_t flags2)
{
    WireWriter w = Start(kPcCodeStatusReport);
    w.U16(0).U16(hp).U16(sp);
    // Both words go out low byte first, unlike the big-endian U32 used elsewhere. For example,
    // flags 0x11223344 is written as 44 33 22 11.
    for (uint32_t word : { flags, flags2 })
        for (int shift = 0; shift < 32; shift += 8)
            w.U8(static_cast<uint8_t>(word >> shift));
    return w.Take();
}

// The notice is not reset first, so fields that the code does not carry keep whatever the caller
// left in them.
bool DecodePlayerNotice(const Bytes& body, PlayerNotice& notice)
{
    WireReader r(body);
    notice.code = static_cast<int16_t>(r.U16());
    notice.key = r.U8();
    switch (notice.code) {
    case kPcCodeKnockedDown:
    case kPcCodePauseEnd:
        break;
    case kPcCodePlayerStats:
        notice.level = r.U16();
        notice.exp = r.U16();
        notice.gains = r.Raw(36);
        break;
    case kPcCodeEquip:
        notice.slot = r.U8();
        notice.item = r.U32();
        break;
    case kPcCodePauseBegin:
        notice.pauseByte = r.U8();
        break;
    default:
        return false;
    }
    // A body with bytes left over after its fields is rejected as well as one that is cut short.
    return r.ok() && r.Left() == 0;
}

// The code is skipped without being checked. Any body of at least three bytes succeeds, and
// further bytes are ignored.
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
    // The short circuit keeps back() from being reached on an empty or cut-short read. For
    // example, length 3 with bytes 'h', 'i', 0 gives "hi".
    if (!r.ok() || length == 0 || bytes.back() != 0)
        return false;
    text.assign(bytes.begin(), bytes.end() - 1);
    return true;
}

} // namespace peers

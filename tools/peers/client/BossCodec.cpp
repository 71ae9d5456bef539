/*
 * Builds the boss family's two outgoing bodies and parses its incoming ones, each body starting
 * with its i16 code sent as a u16 word. Every decoder checks the code with Head and reads the
 * fields in wire order into a local value. It copies that value into the caller's output only
 * after Whole finds the reader still ok with no bytes left, so a failed decode leaves the output
 * as it was.
 */
#include "client/BossCodec.h"

namespace peers {

namespace {

// A short body still fails here whatever U16 returned, because the failed read leaves ok() false.
bool Head(WireReader& r, int16_t code) { return static_cast<int16_t>(r.U16()) == code && r.ok(); }

bool Whole(const WireReader& r) { return r.ok() && r.Left() == 0; }

Bytes CodeOnly(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w.Take();
}

bool DecodeByte(const Bytes& body, int16_t code, uint8_t& value)
{
    WireReader r(body);
    if (!Head(r, code))
        return false;
    const uint8_t read = r.U8();
    if (!Whole(r))
        return false;
    value = read;
    return true;
}

} // namespace

Bytes EncodeBossReady() { return CodeOnly(kBsCodeReady); }

Bytes EncodeBossDefeatReport() { return CodeOnly(kBsCodeDefeatReport); }

bool DecodeBossEnd(const Bytes& body, uint8_t& bossId) { return DecodeByte(body, kBsCodeEnd, bossId); }

bool DecodeBossFormChange(const Bytes& body, uint8_t& value) { return DecodeByte(body, kBsCodeFormChange, value); }

bool IsBossEventEnd(const Bytes& body)
{
    WireReader r(body);
    return Head(r, kBsCodeEventEnd) && Whole(r);
}

bool DecodeBossPosition(const Bytes& body, BossPosition& out)
{
    WireReader r(body);
    if (!Head(r, kBsCodePosition))
        return false;
    BossPosition p;
    p.x = r.F32();
    p.y = r.F32();
    p.z = r.F32();
    p.heading = r.F32();
    p.sequence = static_cast<int16_t>(r.U16());
    if (!Whole(r))
        return false;
    out = p;
    return true;
}

bool DecodeBossAction(const Bytes& body, BossAction& out)
{
    WireReader r(body);
    if (!Head(r, kBsCodeAction))
        return false;
    BossAction a;
    a.action = r.U8();
    a.actionId = r.U8();
    const uint8_t accepted = r.U8();
    // Only a byte of exactly 1 means accepted. Any other value means the record fields are absent,
    // so a body that still carries them has bytes left over and fails Whole.
    a.accepted = accepted == 1;
    if (a.accepted) {
        a.value = r.U16();
        a.byte = r.U8();
        // The record's length byte is read first and gives the number of raw bytes that follow it.
        a.bytes = r.Raw(r.U8());
        a.seed = static_cast<int32_t>(r.U32());
    }
    if (!Whole(r))
        return false;
    out = std::move(a);
    return true;
}

bool DecodeBossInfo(const Bytes& body, BossInfo& out)
{
    WireReader r(body);
    if (!Head(r, kBsCodeInfo))
        return false;
    BossInfo info;
    info.id = r.U8();
    info.count = r.U8();
    if (!Whole(r))
        return false;
    out = info;
    return true;
}

} // namespace peers

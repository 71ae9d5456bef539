/*
 * Encodes and decodes the info family, where most messages start with the code and an 8-byte unit
 * address that WriteUnit writes and ReadUnit reads back. Every decoder but DecodeFullStatus reads
 * into locals and sets its outputs only when Whole finds the reader ok with no byte left. A
 * refused body therefore leaves the caller's values as they were, while DecodeFullStatus writes
 * into out as it reads.
 */
#include "client/InfoCodec.h"

namespace peers {

namespace {

constexpr size_t kServerNameBytes = 65;

void WriteUnit(WireWriter& w, int16_t code, InfoUnit unit)
{
    // The code, the i16 id and the u32 kind take 8 bytes, so a status answer is 44 bytes and a
    // profile answer is 72.
    w.U16(static_cast<uint16_t>(code)).U16(static_cast<uint16_t>(unit.id)).U32(unit.kind);
}

bool ReadUnit(WireReader& r, int16_t code, InfoUnit& unit)
{
    if (static_cast<int16_t>(r.U16()) != code)
        return false;
    unit.id = static_cast<int16_t>(r.U16());
    unit.kind = r.U32();
    return r.ok();
}

bool Whole(const WireReader& r) { return r.ok() && r.Left() == 0; }

} // namespace

Bytes EncodeUnitRequest(int16_t code, InfoUnit unit)
{
    WireWriter w;
    WriteUnit(w, code, unit);
    return w.Take();
}

Bytes EncodeStatusAnswer(InfoUnit unit, const Bytes& status)
{
    WireWriter w;
    WriteUnit(w, kInfoCodeStatus, unit);
    w.Raw(status);
    return w.Take();
}

Bytes EncodeProfileAnswer(InfoUnit unit, const Bytes& modifiers, const Bytes& timers)
{
    WireWriter w;
    WriteUnit(w, kInfoCodeProfile, unit);
    w.Raw(modifiers).Raw(timers);
    return w.Take();
}

Bytes EncodeAcknowledge(int16_t value)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(kInfoCodeAcknowledge)).U16(static_cast<uint16_t>(value));
    return w.Take();
}

Bytes EncodeUnitByte(InfoUnit unit, uint8_t value, int16_t target)
{
    WireWriter w;
    WriteUnit(w, kInfoCodeUnitByte, unit);
    // The value byte comes before the target, giving 11 bytes in all.
    w.U8(value).U16(static_cast<uint16_t>(target));
    return w.Take();
}

Bytes EncodeServerName(const std::string& name)
{
    Bytes block(kServerNameBytes, 0);
    // A 10-character name fills bytes 0 to 9 and leaves 55 zeros; however long the name, the copy
    // stops at 65 bytes.
    for (size_t i = 0; i < name.size() && i < kServerNameBytes; ++i)
        block[i] = static_cast<uint8_t>(name[i]);
    WireWriter w;
    w.U16(static_cast<uint16_t>(kInfoCodeServerName)).Raw(block);
    return w.Take();
}

// The code is a parameter because 522, 524 and 553 share the same unit-only shape.
bool DecodeUnitRequest(const Bytes& body, int16_t code, InfoUnit& unit)
{
    WireReader r(body);
    InfoUnit read;
    if (!ReadUnit(r, code, read) || !Whole(r))
        return false;
    unit = read;
    return true;
}

bool DecodeStatus(const Bytes& body, InfoUnit& unit, Bytes& status)
{
    WireReader r(body);
    InfoUnit read;
    if (!ReadUnit(r, kInfoCodeStatus, read))
        return false;
    Bytes block = r.Raw(kInfoStatusBytes);
    if (!Whole(r))
        return false;
    unit = read;
    status = std::move(block);
    return true;
}

bool DecodeProfile(const Bytes& body, InfoUnit& unit, Bytes& modifiers, Bytes& timers)
{
    WireReader r(body);
    InfoUnit read;
    if (!ReadUnit(r, kInfoCodeProfile, read))
        return false;
    Bytes m = r.Raw(kInfoModifierBytes);
    // Both blocks have the modifier size, so the timers take 32 bytes as well.
    Bytes t = r.Raw(kInfoModifierBytes);
    if (!Whole(r))
        return false;
    unit = read;
    modifiers = std::move(m);
    timers = std::move(t);
    return true;
}

bool DecodeAcknowledge(const Bytes& body, int16_t& value)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kInfoCodeAcknowledge)
        return false;
    const auto read = static_cast<int16_t>(r.U16());
    if (!Whole(r))
        return false;
    value = read;
    return true;
}

bool DecodeUnitQuery(const Bytes& body, InfoUnit& unit, int16_t& asker)
{
    WireReader r(body);
    InfoUnit read;
    if (!ReadUnit(r, kInfoCodeUnitQuery, read))
        return false;
    const auto key = static_cast<int16_t>(r.U16());
    if (!Whole(r))
        return false;
    unit = read;
    asker = key;
    return true;
}

bool DecodeUnitByte(const Bytes& body, InfoUnit& unit, uint8_t& value)
{
    WireReader r(body);
    InfoUnit read;
    if (!ReadUnit(r, kInfoCodeUnitByte, read))
        return false;
    const uint8_t byte = r.U8();
    if (!Whole(r))
        return false;
    unit = read;
    value = byte;
    return true;
}

bool DecodeFullStatus(const Bytes& body, FullStatus& out)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kInfoCodeFullStatus)
        return false;
    out.id = r.U8();
    out.kind = r.U32();
    out.hp = r.U16();
    out.sp = r.U16();
    out.status = r.Raw(kInfoStatusBytes);
    out.modifiers = r.Raw(kInfoModifierBytes);
    out.timers = r.Raw(kInfoModifierBytes);
    // A whole body is 111 bytes: code 2, id 1, kind 4, HP 2 and SP 2, then 36, 32 and 32. On
    // failure, out may hold a partly read status.
    return r.ok() && r.Left() == 0;
}

} // namespace peers

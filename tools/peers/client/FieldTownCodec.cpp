/*
 * Writes the field and town client bodies and reads three field answers, each led by its
 * big-endian i16 code. Each decoder refuses a body whose code differs, then reports whether the
 * reader stayed ok through its fields.
 */
#include "client/FieldTownCodec.h"

namespace peers {

Bytes EncodeCode(int16_t code)
{
    WireWriter w;
    return w.U16(static_cast<uint16_t>(code)).Take();
}

Bytes EncodeFieldReady(int8_t mode)
{
    WireWriter w;
    return w.U16(kFdReady).U8(static_cast<uint8_t>(mode)).Take();
}

Bytes EncodeFieldPlacementRows(int16_t first, int16_t last)
{
    WireWriter w;
    return w.U16(kFdPlacementRows).U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(last)).Take();
}

bool DecodeFieldLeaveAnswer(const Bytes& body, uint8_t& requester, bool& accepted)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kFdLeaveAnswer)
        return false;
    requester = r.U8();
    accepted = r.U8() != 0;
    return r.ok();
}

bool DecodeFieldPlacementCount(const Bytes& body, int16_t& count, int32_t& value)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kFdPlacementCount)
        return false;
    count = static_cast<int16_t>(r.U16());
    value = static_cast<int32_t>(r.U32());
    return r.ok();
}

bool DecodeFieldPlacementRows(const Bytes& body, FieldPlacementRows& rows)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kFdPlacementAnswer)
        return false;
    rows.first = static_cast<int16_t>(r.U16());
    rows.last = static_cast<int16_t>(r.U16());
    rows.rows.clear();
    // The index is 32-bit so that a last of 32767 cannot wrap the loop. A first of 3 and a last of
    // 5 read three 12-byte rows, and a last below first reads none.
    for (int32_t i = rows.first; i <= rows.last && r.ok(); ++i) {
        FieldPlacementRow row;
        row.type = static_cast<int16_t>(r.U16());
        for (int16_t& c : row.cell)
            c = static_cast<int16_t>(r.U16());
        row.parameter = static_cast<int32_t>(r.U32());
        // A row cut short by the end of the body is not appended, so rows holds only complete
        // rows.
        if (r.ok())
            rows.rows.push_back(row);
    }
    return r.ok();
}

} // namespace peers

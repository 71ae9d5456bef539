/*
 * Encodes the entry-object requests: a code with raw trailing bytes, an object id range, a touch
 * and a convert. It decodes the circle, record, object, item, type and key-value lists that come
 * in. The decoders share small readers: ReadObject takes an i16 id and a fixed-size state block,
 * while ReadTypes and ReadItems take a count byte and then u16 or u32 values. Every decoder reads
 * into a local, requires an ok reader with nothing left, and only then moves the result into the
 * caller's output. ReadObjectStateWords works on an already decoded state block, pulling
 * little-endian words out of it.
 */
#include "client/EntryObjectCodec.h"

namespace peers {

namespace {

constexpr uint8_t kRecordKindEnemy = 2;
constexpr uint8_t kRecordKindObject = 6;
// After the enemy-type list, DecodeEnemyTypes requires this byte followed by a zero byte.
constexpr uint8_t kEnemyTypesEnd = 255;

bool ReadCode(WireReader& r, int16_t code) { return static_cast<int16_t>(r.U16()) == code && r.ok(); }

bool Whole(const WireReader& r) { return r.ok() && r.Left() == 0; }

// The state block has no length prefix and is always kObjectStateBytes long. A short body fails
// the reader, and the caller's Whole check then rejects it.
EntryObject ReadObject(WireReader& r)
{
    EntryObject o;
    o.id = static_cast<int16_t>(r.U16());
    o.state = r.Raw(kObjectStateBytes);
    return o;
}

std::vector<uint16_t> ReadTypes(WireReader& r)
{
    std::vector<uint16_t> types;
    const uint8_t n = r.U8();
    // The r.ok() test stops at the first failed read, so a short list is returned partly filled,
    // and the caller's Whole check rejects it.
    for (uint8_t i = 0; i < n && r.ok(); ++i)
        types.push_back(r.U16());
    return types;
}

std::vector<uint32_t> ReadItems(WireReader& r)
{
    std::vector<uint32_t> items;
    const uint8_t n = r.U8();
    for (uint8_t i = 0; i < n && r.ok(); ++i)
        items.push_back(r.U32());
    return items;
}

} // namespace

// The bytes in rest are appended unchanged after the code, so the caller lays out the rest of the
// body.
Bytes EncodeEntryCode(int16_t code, const Bytes& rest)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code)).Raw(rest);
    return w.Take();
}

Bytes EncodeObjectRange(int16_t code, int16_t first, int16_t last)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code)).U16(static_cast<uint16_t>(first)).U16(static_cast<uint16_t>(last));
    return w.Take();
}

Bytes EncodeTouch(uint8_t key, int16_t objectId)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(kEoTouch)).U8(key).U16(static_cast<uint16_t>(objectId));
    return w.Take();
}

Bytes EncodeConvert(uint8_t kind, uint32_t item)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(kEoConvert)).U8(kind).U32(item);
    return w.Take();
}

bool DecodeMagicCircles(const Bytes& body, std::vector<MagicCircle>& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoMagicCircles))
        return false;
    std::vector<MagicCircle> read;
    const uint8_t n = r.U8();
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        MagicCircle c;
        // The id is read as a signed byte, so 255 on the wire becomes -1.
        c.id = static_cast<int8_t>(r.U8());
        c.x = r.F32();
        c.y = r.F32();
        c.z = r.F32();
        read.push_back(c);
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool ReadObjectStateWords(const Bytes& state, ObjectStateWords& out)
{
    // The block must be exactly kObjectStateBytes long; the reads below reach up to byte 63.
    if (state.size() != kObjectStateBytes)
        return false;
    // le assembles n bytes starting at offset at, least significant first: bytes 0x34 then 0x12
    // give 0x1234.
    auto le = [&](size_t at, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(state[at + i]) << (8 * i);
        return v;
    };
    // kind and type are the u16 words at offsets 32 and 34, and extra holds the i32 words at 52,
    // 56 and 60.
    out.kind = static_cast<uint16_t>(le(32, 2));
    out.type = static_cast<uint16_t>(le(34, 2));
    for (size_t i = 0; i < 3; ++i)
        out.extra[i] = static_cast<int32_t>(le(52 + 4 * i, 4));
    return true;
}

bool DecodeObjectRecords(const Bytes& body, std::vector<ObjectRecord>& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoObjectRecords))
        return false;
    std::vector<ObjectRecord> read;
    const uint8_t n = r.U8();
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
        ObjectRecord record;
        record.source = r.U8();
        const uint8_t m = r.U8();
        record.kind = r.U8();
        // Only kinds 2 and 6 carry items. For any other kind the count m is read but no items
        // follow, so that record is three bytes.
        const bool items = record.kind == kRecordKindEnemy || record.kind == kRecordKindObject;
        for (uint8_t k = 0; items && k < m && r.ok(); ++k) {
            ObjectRecordItem item;
            // An enemy item is 1+2+16+1 = 20 bytes with no state block, while an object item is
            // read with ReadObject.
            if (record.kind == kRecordKindEnemy) {
                item.id = r.U8();
                item.word = r.U16();
                item.x = r.F32();
                item.y = r.F32();
                item.z = r.F32();
                item.heading = r.F32();
                item.lastByte = r.U8();
            } else {
                EntryObject o = ReadObject(r);
                item.id = o.id;
                item.state = std::move(o.state);
            }
            record.items.push_back(std::move(item));
        }
        read.push_back(std::move(record));
    }
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeEntryCounts(const Bytes& body, int16_t code, EntryCounts& out)
{
    WireReader r(body);
    if (!ReadCode(r, code))
        return false;
    EntryCounts read;
    read.objects = r.U8();
    read.enemyTypes = ReadTypes(r);
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeEntryObjects(const Bytes& body, int16_t code, std::vector<EntryObject>& out)
{
    WireReader r(body);
    if (!ReadCode(r, code))
        return false;
    // The count is an i16 word. For a word of 0xFFFF it is -1, the loop does not run, and the n <
    // 0 test rejects the body even when nothing follows.
    const auto n = static_cast<int16_t>(r.U16());
    std::vector<EntryObject> read;
    for (int16_t i = 0; i < n && r.ok(); ++i)
        read.push_back(ReadObject(r));
    if (!Whole(r) || n < 0)
        return false;
    out = std::move(read);
    return true;
}

bool DecodeTouchResult(const Bytes& body, TouchResult& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoTouch))
        return false;
    TouchResult read;
    read.key = r.U8();
    read.id = static_cast<int16_t>(r.U16());
    // The items are a count byte followed by that many u32 values, so a touch answer with no items
    // is 2+1+2+1 = 6 bytes.
    read.items = ReadItems(r);
    if (!Whole(r))
        return false;
    out = std::move(read);
    return true;
}

bool DecodeObjectGone(const Bytes& body, int16_t& id)
{
    WireReader r(body);
    if (!ReadCode(r, kEoObjectGone))
        return false;
    const auto read = static_cast<int16_t>(r.U16());
    if (!Whole(r))
        return false;
    id = read;
    return true;
}

bool DecodeConvertResult(const Bytes& body, uint8_t& mode, std::vector<uint32_t>& items)
{
    WireReader r(body);
    if (!ReadCode(r, kEoConvert))
        return false;
    const uint8_t readMode = r.U8();
    std::vector<uint32_t> read = ReadItems(r);
    if (!Whole(r))
        return false;
    mode = readMode;
    items = std::move(read);
    return true;
}

bool DecodeHolder(const Bytes& body, uint8_t& holder)
{
    WireReader r(body);
    if (!ReadCode(r, kEoHolder))
        return false;
    const uint8_t read = r.U8();
    if (!Whole(r))
        return false;
    holder = read;
    return true;
}

bool DecodeHoldGone(const Bytes& body, uint16_t& id)
{
    WireReader r(body);
    if (!ReadCode(r, kEoHoldGone))
        return false;
    const uint16_t read = r.U16();
    if (!Whole(r))
        return false;
    id = read;
    return true;
}

bool DecodeViewerObjects(const Bytes& body, std::vector<ViewerObject>& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoViewerObjects))
        return false;
    const auto n = static_cast<int16_t>(r.U16());
    std::vector<ViewerObject> read;
    for (int16_t i = 0; i < n && r.ok(); ++i) {
        ViewerObject o;
        o.id = static_cast<int16_t>(r.U16());
        // Each viewer object has a u32 kind between its id and its state block, which entry
        // objects lack.
        o.kind = r.U32();
        o.state = r.Raw(kObjectStateBytes);
        read.push_back(std::move(o));
    }
    if (!Whole(r) || n < 0)
        return false;
    out = std::move(read);
    return true;
}

bool DecodeKeyValues(const Bytes& body, std::vector<KeyValue>& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoKeyValues))
        return false;
    const auto n = static_cast<int16_t>(r.U16());
    std::vector<KeyValue> read;
    for (int16_t i = 0; i < n && r.ok(); ++i) {
        KeyValue kv;
        kv.key = static_cast<int16_t>(r.U16());
        // Each pair is six bytes, an i16 key and an i32 value, so n pairs follow the code in 4 +
        // 6n bytes.
        kv.value = static_cast<int32_t>(r.U32());
        read.push_back(kv);
    }
    if (!Whole(r) || n < 0)
        return false;
    out = std::move(read);
    return true;
}

bool DecodeEnemyTypes(const Bytes& body, std::vector<uint16_t>& out)
{
    WireReader r(body);
    if (!ReadCode(r, kEoEnemyTypes))
        return false;
    std::vector<uint16_t> read = ReadTypes(r);
    // Two trailer bytes follow the types, 255 and then 0. Any other pair fails even when the
    // length is right.
    const uint8_t end = r.U8();
    const uint8_t zero = r.U8();
    if (!Whole(r) || end != kEnemyTypesEnd || zero != 0)
        return false;
    out = std::move(read);
    return true;
}

// True only for a body of exactly two bytes that hold the given code.
bool IsBareCode(const Bytes& body, int16_t code)
{
    WireReader r(body);
    return ReadCode(r, code) && Whole(r);
}

} // namespace peers

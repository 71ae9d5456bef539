/*
 * Builds the world-family bodies a player client sends and reads the ones it gets back, plus the
 * word-list exchange of the game-packet family. Every body begins with its u16 code: Start writes
 * it and Expect checks it. Encoders chain WireWriter calls. Decoders read in body order through
 * one WireReader and return true only when the code matched and the reader still reports ok after
 * the last field. Output fields may already be partly filled when a decoder returns false.
 */
#include "client/WorldCodec.h"

namespace peers {

namespace {

// The signed code goes out as its 16-bit pattern, so reading it back through int16_t in Expect
// gives the same value.
WireWriter Start(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w;
}

bool Expect(WireReader& r, int16_t code)
{
    // ok() is checked as well as the value, so a body too short to hold a code fails even if the
    // read happened to return a matching number.
    return static_cast<int16_t>(r.U16()) == code && r.ok();
}

} // namespace

Bytes EncodeWorldChoose(const WorldWords& words)
{
    WireWriter w = Start(kWdChoose);
    // Kind 306 marks the three-word choice. The body is code, kind and three u32 ids: 2 + 2 + 12 =
    // 16 bytes. Other kinds go through EncodeWorldChooseOther.
    w.U16(kWdKindWords);
    for (int32_t id : words.id)
        w.U32(static_cast<uint32_t>(id));
    return w.Take();
}

Bytes EncodeWorldChooseOther(int16_t kind, int32_t value)
{
    // Code, kind and one u32 value, 8 bytes in all, in the same layout a described choice of
    // another kind comes back in.
    return Start(kWdChoose).U16(static_cast<uint16_t>(kind)).U32(static_cast<uint32_t>(value)).Take();
}

Bytes EncodeWorldQuery(const WorldWords& words)
{
    WireWriter w = Start(kWdQuery);
    // The query puts 0 where the choose body puts its kind, then the same three ids.
    w.U16(0);
    for (int32_t id : words.id)
        w.U32(static_cast<uint32_t>(id));
    return w.Take();
}

Bytes EncodeWorldGo()
{
    return Start(kWdGo).Take();
}

bool DecodeWorldOpenAnswer(const Bytes& body, uint8_t& opener, uint8_t& status)
{
    WireReader r(body);
    if (!Expect(r, kWdOpenAnswer))
        return false;
    opener = r.U8();
    status = r.U8();
    return r.ok();
}

// When the flag byte is zero no settings are read and all eight are set to 0, so such a body may
// end right after the flag.
bool DecodeWorldChosen(const Bytes& body, bool& exists, uint8_t (&settings)[8])
{
    WireReader r(body);
    if (!Expect(r, kWdChosen))
        return false;
    exists = r.U8() != 0;
    for (uint8_t& s : settings)
        s = exists ? r.U8() : 0;
    return r.ok();
}

bool DecodeWorldQueryAnswer(const Bytes& body, uint8_t& worldClass, uint8_t& a, uint8_t& b)
{
    WireReader r(body);
    if (!Expect(r, kWdQueryAnswer))
        return false;
    worldClass = r.U8();
    a = r.U8();
    b = r.U8();
    return r.ok();
}

bool DecodeWorldDescription(const Bytes& body, WorldDescription& d)
{
    WireReader r(body);
    // The description arrives under 308, the same code the client uses to send its choice.
    if (!Expect(r, kWdChoose))
        return false;
    d.kind = static_cast<int16_t>(r.U16());
    // Only kind 306 carries the full record. Any other kind holds a single u32, and every other
    // field of `d` is left as it was.
    if (d.kind != kWdKindWords) {
        d.otherValue = static_cast<int32_t>(r.U32());
        return r.ok();
    }
    for (int32_t& id : d.words.id)
        id = static_cast<int32_t>(r.U32());
    d.value0 = r.U32();
    for (std::string& text : d.text) {
        // Each text is a u8 length followed by that many bytes, so at most 255. The length read
        // happens before Raw runs because it is Raw's argument.
        Bytes bytes = r.Raw(r.U8());
        text.assign(bytes.begin(), bytes.end());
    }
    for (uint32_t& v : d.values)
        v = r.U32();
    d.worldClass = r.U8();
    d.stage = r.U8();
    return r.ok();
}

Bytes EncodeWordListRequest(int8_t list, int16_t first, int16_t last)
{
    return Start(kWordListRequest)
        .U8(static_cast<uint8_t>(list))
        .U16(static_cast<uint16_t>(first))
        .U16(static_cast<uint16_t>(last))
        .Take();
}

bool DecodeWordCounts(const Bytes& body, uint8_t (&sizes)[3])
{
    WireReader r(body);
    if (!Expect(r, kWordCounts))
        return false;
    for (uint8_t& size : sizes)
        size = r.U8();
    return r.ok();
}

bool DecodeWordList(const Bytes& body, int8_t& list, std::vector<PeerWord>& words)
{
    WireReader r(body);
    if (!Expect(r, kWordList))
        return false;
    list = static_cast<int8_t>(r.U8());
    const int16_t first = static_cast<int16_t>(r.U16());
    const int16_t last = static_cast<int16_t>(r.U16());
    words.clear();
    // The counter is int32_t, so a `last` of 32767 cannot wrap it. With first 5 and last 7, three
    // records are read. With first above last, none are read, the list stays empty and the result
    // is true.
    for (int32_t i = first; r.ok() && i <= last; ++i) {
        const uint8_t length = r.U8();
        const Bytes text = r.Raw(length);
        PeerWord word;
        word.id = static_cast<int32_t>(r.U32());
        for (uint32_t& field : word.fields)
            field = r.U32();
        // The text starts with the word's number as four hex digits.
        if (!r.ok() || text.size() < 4)
            return false;
        // Each record is a u8 length, that many text bytes, a u32 id and ten u32 fields. A 9-byte
        // text keeps its last 5 bytes.
        word.text.assign(text.begin() + 4, text.end());
        words.push_back(std::move(word));
    }
    return r.ok();
}

} // namespace peers

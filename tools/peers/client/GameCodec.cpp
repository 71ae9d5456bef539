/*
 * Packs and unpacks the game-family messages: the character report goes out, and the join
 * information, joiner announcement, roster, area information and transition come in. WireReader
 * and WireWriter carry the big-endian code and counts, while PutLe16, PutLe32 and LeReader handle
 * the 88-byte character block and the item slots, which are little-endian. ReadMember chains
 * ReadCountedText, DecodeCharacterBlock and ReadItems, and both the announcement and the roster
 * decoders go through it.
 */
#include "client/GameCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace peers {

namespace {

void PutLe16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Little-endian reads over the block's bytes.
struct LeReader {
    // Reads here are unchecked, so the bytes must hold at least `at` plus the read size;
    // DecodeCharacterBlock hands it exactly 88 bytes.
    const Bytes& bytes;
    size_t at = 0;
    uint16_t U16()
    {
        uint16_t v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    float F32() { return std::bit_cast<float>(U32()); }
};

bool ReadCode(WireReader& r, int16_t code)
{
    return static_cast<int16_t>(r.U16()) == code && r.ok();
}

// A u8 length (the NUL counted) and the bytes; the text ends at its first NUL.
std::string ReadCountedText(WireReader& r)
{
    // A length of 4 over the bytes A, n, n, 0 gives "Ann"; when there is no NUL, all the bytes are
    // kept.
    Bytes raw = r.Raw(r.U8());
    auto nul = std::find(raw.begin(), raw.end(), uint8_t { 0 });
    return std::string(raw.begin(), nul);
}

bool ReadItems(WireReader& r, std::vector<PeerItem>& items)
{
    uint8_t count = r.U8();
    items.clear();
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
        Bytes raw = r.Raw(4);
        if (!r.ok())
            break;
        // The slot index is little-endian, so the bytes 0x2C, 0x01 give 300; the category and the
        // count follow as single bytes.
        items.push_back(PeerItem { static_cast<int16_t>(raw[0] | raw[1] << 8), raw[2], raw[3] });
    }
    return r.ok();
}

// Id, party position, [position and heading], name, title, block, items.
bool ReadMember(WireReader& r, PartyMember& m, bool withPosition)
{
    m.clientId = r.U8();
    m.partyPosition = r.U8();
    if (withPosition) {
        // Only the roster carries the three coordinates and the heading, so the announcement skips
        // them.
        for (float& p : m.position)
            p = r.F32();
        m.heading = r.F32();
    }
    m.character.name = ReadCountedText(r);
    m.character.title = ReadCountedText(r);
    // A reader already short after the name or title makes the member fail here without reading
    // further.
    if (!r.ok() || !DecodeCharacterBlock(r, m.character.block))
        return false;
    return ReadItems(r, m.character.items);
}

} // namespace

Bytes EncodeCharacterBlock(const PeerCharacterBlock& b)
{
    Bytes out;
    out.reserve(kBlockBytes);
    PutLe32(out, b.unitKind);
    PutLe16(out, b.number);
    PutLe16(out, b.level);
    // exp is written as its u16 bits and is followed by two zero filler bytes at offsets 10 and
    // 11.
    PutLe16(out, static_cast<uint16_t>(b.exp));
    PutLe16(out, 0);
    PutLe32(out, static_cast<uint32_t>(b.carriedValue));
    PutLe32(out, std::bit_cast<uint32_t>(b.size));
    PutLe32(out, std::bit_cast<uint32_t>(b.collisionRadius));
    PutLe16(out, static_cast<uint16_t>(b.maxHp));
    PutLe16(out, static_cast<uint16_t>(b.maxSp));
    for (int16_t s : b.stats)
        PutLe16(out, static_cast<uint16_t>(s));
    for (int16_t e : b.equipment)
        PutLe16(out, static_cast<uint16_t>(e));
    PutLe32(out, std::bit_cast<uint32_t>(b.equipmentFloat));
    PutLe16(out, static_cast<uint16_t>(b.weaponClass));
    for (int16_t w : b.clientWords)
        PutLe16(out, static_cast<uint16_t>(w));
    PutLe16(out, static_cast<uint16_t>(b.lastWord));
    // limitedGrowth sits at offset 86 and the last filler byte at 87, which makes the block
    // exactly kBlockBytes long.
    out.push_back(b.limitedGrowth);
    out.push_back(0);
    return out;
}

bool DecodeCharacterBlock(WireReader& reader, PeerCharacterBlock& b)
{
    Bytes raw = reader.Raw(kBlockBytes);
    if (!reader.ok())
        return false;
    LeReader r { raw };
    b.unitKind = r.U32();
    b.number = r.U16();
    b.level = r.U16();
    b.exp = r.I16();
    // Skips the two filler bytes after exp.
    r.U16();
    b.carriedValue = static_cast<int32_t>(r.U32());
    b.size = r.F32();
    b.collisionRadius = r.F32();
    b.maxHp = r.I16();
    b.maxSp = r.I16();
    for (int16_t& s : b.stats)
        s = r.I16();
    for (int16_t& e : b.equipment)
        e = r.I16();
    b.equipmentFloat = r.F32();
    b.weaponClass = r.I16();
    for (int16_t& w : b.clientWords)
        w = r.I16();
    b.lastWord = r.I16();
    // The field reads end at offset 86 (4+2+2+2+2+4+4+4+2+2+32+12+4+2+6+2), where the growth byte
    // sits; byte 87 is filler and is not read.
    b.limitedGrowth = raw[r.at];
    return true;
}

Bytes EncodeCharacterReport(const PeerCharacter& c)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(kCodeCharacterReport));
    // Each length is the low byte of the size, so a 300-character name is announced as 44 while
    // all 300 bytes follow.
    w.U8(static_cast<uint8_t>(c.name.size())).Raw(reinterpret_cast<const uint8_t*>(c.name.data()), c.name.size());
    w.U8(static_cast<uint8_t>(c.title.size())).Raw(reinterpret_cast<const uint8_t*>(c.title.data()), c.title.size());
    w.Raw(EncodeCharacterBlock(c.block));
    w.U8(static_cast<uint8_t>(c.items.size()));
    for (const PeerItem& item : c.items) {
        Bytes slot;
        PutLe16(slot, static_cast<uint16_t>(item.index));
        slot.push_back(item.category);
        slot.push_back(item.count);
        w.Raw(slot);
    }
    return w.Take();
}

bool DecodeJoinInfo(const Bytes& body, JoinInfo& info)
{
    WireReader r(body);
    if (!ReadCode(r, kCodeJoinInfo))
        return false;
    info.clientId = r.U8();
    info.partyPosition = r.U8();
    info.town = r.U8();
    info.eventKind = r.U8();
    info.eventReply = r.U8();
    return r.ok();
}

bool DecodeJoinerAnnouncement(const Bytes& body, PartyMember& member)
{
    WireReader r(body);
    return ReadCode(r, kCodeJoinerAnnounced) && ReadMember(r, member, false);
}

bool DecodePartyRoster(const Bytes& body, std::vector<PartyMember>& members)
{
    WireReader r(body);
    if (!ReadCode(r, kCodeRoster))
        return false;
    uint8_t count = r.U8();
    std::vector<PartyMember> got;
    // Members gather in a local list that is moved out only at the end, so a failure part way
    // leaves the caller's members untouched.
    for (uint8_t i = 0; i < count; ++i) {
        PartyMember m;
        if (!ReadMember(r, m, true))
            return false;
        got.push_back(std::move(m));
    }
    if (!r.ok())
        return false;
    members = std::move(got);
    return true;
}

bool DecodeAreaInfo(const Bytes& body, AreaInfo& info)
{
    WireReader r(body);
    if (!ReadCode(r, kCodeAreaInfo))
        return false;
    info.name = r.Text();
    info.comment = r.Text();
    Bytes server = r.Raw(64);
    Bytes id = r.Raw(8);
    if (!r.ok())
        return false;
    // The server name ends at its first NUL, or takes all 64 bytes when there is none.
    info.serverName.assign(server.begin(), std::find(server.begin(), server.end(), uint8_t { 0 }));
    for (int i = 0; i < 2; ++i) {
        const uint8_t* p = id.data() + 4 * i;
        // The top byte is widened before the 24-bit shift, because a p[3] of 0x80 or more shifted
        // as an int would reach its sign bit; the bytes 01 00 00 80 give 0x80000001.
        info.areaId[i] = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
    }
    return true;
}

Bytes CodeByteBody(int16_t code, uint8_t value)
{
    return WireWriter().U16(static_cast<uint16_t>(code)).U8(value).Take();
}

Bytes CodeShortBody(int16_t code, int16_t value)
{
    return WireWriter().U16(static_cast<uint16_t>(code)).U16(static_cast<uint16_t>(value)).Take();
}

bool DecodeTransition(const Bytes& body, uint16_t& floor, uint16_t& room)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kCodeTransition)
        return false;
    floor = r.U16();
    room = r.U16();
    // Here trailing bytes make the message invalid, unlike in the join decoders above.
    return r.ok() && r.Left() == 0;
}

} // namespace peers

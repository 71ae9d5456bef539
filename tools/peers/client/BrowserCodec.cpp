/*
 * Encodes the viewer families' outgoing bodies, either the code alone or the code and one flag
 * byte. It decodes the incoming descriptions, previews, player lists and one-byte returns. Each
 * decoder reads into a local value and assigns the caller's output only when the reader is still
 * ok with no bytes left, so a failed decode changes nothing. Texts go through ReadText, and the
 * area and preview decoders choose their layout from the code they read first.
 */
#include "client/BrowserCodec.h"

namespace peers {

namespace {

bool Whole(const WireReader& r) { return r.ok() && r.Left() == 0; }

// A text of the wire: an i8 length and the bytes; a trailing NUL is dropped.
std::string ReadText(WireReader& r)
{
    // The length is a signed byte, so a length byte of 128 or more is negative and is treated as a
    // failed read rather than as a long text.
    const auto length = static_cast<int8_t>(r.U8());
    if (length < 0)
        return (void)r.Raw(r.Left() + 1), std::string(); // runs past the end: the read fails
    Bytes raw = r.Raw(static_cast<size_t>(length));
    std::string text(raw.begin(), raw.end());
    // Only one trailing NUL is dropped. A length-3 text holding a, b and NUL becomes "ab", but a
    // text ending in two NULs keeps one.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

bool DecodeByteOf(const Bytes& body, int16_t code, uint8_t& value)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != code)
        return false;
    const uint8_t read = r.U8();
    if (!Whole(r))
        return false;
    value = read;
    return true;
}

} // namespace

Bytes EncodeBrowserCode(int16_t code)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code));
    return w.Take();
}

Bytes EncodeBrowserFlag(int16_t code, uint8_t flag)
{
    WireWriter w;
    w.U16(static_cast<uint16_t>(code)).U8(flag);
    return w.Take();
}

bool IsBrowserCode(const Bytes& body, int16_t code)
{
    WireReader r(body);
    return static_cast<int16_t>(r.U16()) == code && Whole(r);
}

bool DecodeViewerReturn(const Bytes& body, uint8_t& kind) { return DecodeByteOf(body, kBeReturn, kind); }

bool DecodeViewerEnter(const Bytes& body, uint8_t& kind) { return DecodeByteOf(body, kBcEnter, kind); }

bool DecodePreviewInfo(const Bytes& body, PreviewInfo& out)
{
    WireReader r(body);
    PreviewInfo p;
    p.code = static_cast<int16_t>(r.U16());
    // Only 460 and 461 are previews. Any other code, or a body too short to hold a code, is
    // rejected before the texts are read.
    if (!r.ok() || (p.code != kBcPreviewField && p.code != kBcPreviewDungeon))
        return false;
    p.name = ReadText(r);
    p.second = ReadText(r);
    p.areaByte = r.U8();
    // A field carries two floats and a dungeon carries three u16 words, so the two kinds differ in
    // length after the area byte.
    if (p.code == kBcPreviewField) {
        p.values[0] = r.F32();
        p.values[1] = r.F32();
    } else {
        p.sub = r.U16();
        p.floor = r.U16();
        p.room = r.U16();
    }
    if (!Whole(r))
        return false;
    out = p;
    return true;
}

bool DecodeAreaDescription(const Bytes& body, AreaDescription& out)
{
    WireReader r(body);
    AreaDescription d;
    d.code = static_cast<int16_t>(r.U16());
    // The range test relies on 442, 443 and 444 being consecutive. A town passes but reads no id,
    // floor or room, so those stay zero.
    if (!r.ok() || d.code < kBeTown || d.code > kBeDungeon)
        return false;
    d.name = ReadText(r);
    d.second = ReadText(r);
    d.previousTown = r.U8();
    if (d.code == kBeField) {
        d.id = r.U16();
        d.room = r.U16();
    } else if (d.code == kBeDungeon) {
        d.id = r.U16();
        d.floor = r.U16();
        d.room = r.U16();
    }
    // These two bytes are present for every kind, so a successful decode always replaces the 255
    // defaults.
    d.group = r.U8();
    d.groupValue = r.U8();
    if (d.code == kBeDungeon) {
        d.x = r.F32();
        d.z = r.F32();
        d.roomValue = r.F32();
    }
    if (!Whole(r))
        return false;
    out = std::move(d);
    return true;
}

bool DecodeWatchedPlayers(const Bytes& body, std::vector<WatchedPlayer>& out)
{
    WireReader r(body);
    if (static_cast<int16_t>(r.U16()) != kBePlayers)
        return false;
    // A count of 0 yields an empty list when nothing follows the count byte.
    const uint8_t count = r.U8();
    std::vector<WatchedPlayer> players;
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
        WatchedPlayer p;
        p.key = r.U8();
        p.position = r.U8();
        p.x = r.F32();
        p.y = r.F32();
        p.z = r.F32();
        p.heading = r.F32();
        p.name = ReadText(r);
        p.second = ReadText(r);
        // The character and stats blocks have no length prefix. With two empty texts an entry is
        // 1+1+16+1+1+88+112+1 = 221 bytes.
        p.character = r.Raw(88);
        p.stats = r.Raw(112);
        p.pause = r.U8();
        players.push_back(std::move(p));
    }
    if (!Whole(r))
        return false;
    out = std::move(players);
    return true;
}

} // namespace peers

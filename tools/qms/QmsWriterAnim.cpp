// Animation streams of the description writer: key sets and frame records.
#include "qms/QmsWriterImpl.h"

namespace qms::detail {

namespace {
// Colour values are written as whole-number words, all others as floats; Vector and Rotation take
// three values, Scalar and Colour one.
enum class T { Scalar, Vector, Rotation, Colour };
struct TrackDef {
    const char* name;
    int slot;
    T type;
};

// Maps a key-set kind to its chunk type, returned through type, and its tracks; each slot number
// fixes where the track's bits sit in the mode word, and some kinds leave slots out, as
// directional has no slot 0.
std::vector<TrackDef> TracksOf(const std::string& kind, uint16_t& type)
{
    if (kind == "object") {
        type = 0x0102;
        return {{"translation", 0, T::Vector}, {"rotation", 1, T::Rotation}, {"scale", 2, T::Vector},
                {"alpha", 3, T::Scalar}};
    }
    if (kind == "material") {
        type = 0x0202;
        return {{"u", 0, T::Scalar}, {"v", 1, T::Scalar}};
    }
    if (kind == "directional") {
        type = 0x0603;
        return {{"rotation", 1, T::Rotation}, {"colour", 2, T::Colour}, {"intensity", 3, T::Scalar}};
    }
    if (kind == "beam" || kind == "spot") {
        type = kind == "beam" ? 0x0605 : 0x0607;
        return {{"position", 0, T::Vector}, {"rotation", 1, T::Rotation}, {"colour", 2, T::Colour},
                {"intensity", 3, T::Scalar}, {"c", 4, T::Scalar}, {"d", 5, T::Scalar},
                {"a", 6, T::Scalar}, {"b", 7, T::Scalar}};
    }
    if (kind == "point") {
        type = 0x0609;
        return {{"position", 0, T::Vector}, {"colour", 2, T::Colour}, {"intensity", 3, T::Scalar},
                {"inner", 4, T::Scalar}, {"outer", 5, T::Scalar}};
    }
    throw Error("unknown key set '" + kind + "'");
}

int Width(T t) { return t == T::Scalar || t == T::Colour ? 1 : 3; }

void Value(Bytes& b, T type, const Tok& tok)
{
    if (type == T::Colour)
        b.U32(U(tok));
    else
        b.F32(F(tok));
}
} // namespace

// Reads 'keys KIND OBJECT', then one line per track up to 'endkeys': either 'TRACK const' and its
// values, or repeated 'key FRAME' groups. Tracks are written in the kind's order, not the order
// given, and a track named twice keeps its last line. frames is not used.
uint32_t Writer::KeySet(const std::vector<Tok>& head, uint32_t frames)
{
    (void)frames;
    if (head.size() != 3)
        throw Error("'keys' takes a kind and an object");
    uint16_t type = 0;
    std::vector<TrackDef> defs = TracksOf(head[1].text, type);
    std::map<int, std::vector<Tok>> given;
    for (;;) {
        if (AtEnd())
            throw Error("'keys' without 'endkeys'");
        std::vector<Tok> t = Next();
        if (t[0].text == "endkeys")
            break;
        bool known = false;
        for (const TrackDef& d : defs)
            if (d.name == t[0].text) {
                given[d.slot] = std::vector<Tok>(t.begin() + 1, t.end());
                known = true;
            }
        if (!known)
            throw Error("no track '" + t[0].text + "' in a '" + head[1].text + "' key set");
    }
    Bytes body;
    uint32_t mode = 0;
    for (const TrackDef& d : defs) {
        auto it = given.find(d.slot);
        if (it == given.end())
            continue;
        const std::vector<Tok>& v = it->second;
        int w = Width(d.type);
        if (!v.empty() && v[0].text == "const") {
            if (v.size() != size_t(1 + w))
                throw Error(std::string("'") + d.name + " const' takes " + std::to_string(w) + " values");
            // Each slot owns three bits of the mode: const sets 1 and keyed sets 2, so a const
            // rotation (slot 1) adds 0x8 and keyed intensity (slot 3) adds 0x400.
            mode |= 1u << (3 * d.slot);
            for (int i = 0; i < w; ++i)
                Value(body, d.type, v[1 + i]);
            continue;
        }
        // key FRAME values... repeated
        size_t per = size_t(2 + w);
        if (v.empty() || v.size() % per)
            throw Error(std::string("'") + d.name + "' takes 'const' values or 'key FRAME' values");
        mode |= 2u << (3 * d.slot);
        // Keyed tracks write their key count, then frame and values per key; const tracks write
        // only their values.
        body.U32(uint32_t(v.size() / per));
        for (size_t k = 0; k < v.size(); k += per) {
            if (v[k].text != "key")
                throw Error("expected 'key'");
            body.U32(U(v[k + 1]));
            for (int i = 0; i < w; ++i)
                Value(body, d.type, v[k + 2 + i]);
        }
    }
    m_body.U16(type);
    m_body.U16(0);
    // The length counts the object reference and mode words as well as the track data, so it is 8
    // more than body.
    m_body.U32(uint32_t(8 + body.Size()));
    m_body.U32(Ref(head[2]));
    m_body.U32(mode);
    m_body.b.insert(m_body.b.end(), body.b.begin(), body.b.end());
    // A key set leaves only its header in the normalised copy.
    return 8;
}

namespace {
// Optional fields of a record: each present field clears its bit in the flags.
struct Optional {
    const char* name;
    int bit;
};

// Collects optional values from token from on: a single field takes one value, a group key such as
// 't' fills several bits from the next tokens, and 'flags N' gives extra bits. Values are keyed by
// bit, so a later mention replaces an earlier one.
void Optionals(const std::vector<Tok>& t, size_t from, const std::vector<Optional>& fields,
               const std::map<std::string, std::vector<int>>& groups, uint32_t& flags, std::map<int, Tok>& values)
{
    uint32_t all = 0;
    for (const Optional& f : fields)
        all |= 1u << f.bit;
    uint32_t extra = 0;
    for (size_t i = from; i < t.size();) {
        const std::string& k = t[i].text;
        if (k == "flags" && i + 1 < t.size()) {
            extra = U(t[i + 1]);
            i += 2;
            continue;
        }
        auto g = groups.find(k);
        if (g != groups.end()) {
            // A group of three needs three tokens after its key, so the last one sits at i + 3 and
            // must be inside the line.
            if (i + g->second.size() >= t.size())
                throw Error("'" + k + "' needs " + std::to_string(g->second.size()) + " values");
            for (size_t j = 0; j < g->second.size(); ++j)
                values[g->second[j]] = t[i + 1 + j];
            i += 1 + g->second.size();
            continue;
        }
        bool found = false;
        for (const Optional& f : fields)
            if (k == f.name) {
                if (i + 1 >= t.size())
                    throw Error("'" + k + "' needs a value");
                values[f.bit] = t[i + 1];
                found = true;
            }
        if (!found)
            throw Error("unknown word '" + k + "'");
        i += 2;
    }
    // Bits of the record's own fields follow presence alone and cannot be set through 'flags';
    // every other bit comes from 'flags'. For an object record with only 't 1 2 3', bits 4 to 11
    // are set, giving 0xFF0.
    flags = extra & ~all;
    for (const Optional& f : fields)
        if (!values.count(f.bit))
            flags |= 1u << f.bit;
}
} // namespace

namespace {
// `n` whole numbers from value `from` on.
void Words(Bytes& b, const std::vector<Tok>& t, size_t from, size_t n)
{
    // Need checks the highest index read, so the loop cannot run past the line.
    Need(t, from + n - 1);
    for (size_t i = 0; i < n; ++i)
        b.U32(U(t[from + i]));
}
} // namespace

// Dispatches one record line: the handler fills b and returns the record type, then the header
// with b's length is written. The return counts the 8 header bytes too, unlike the length field.
uint32_t Writer::FrameRecord(const std::vector<Tok>& t)
{
    using Handler = uint16_t (Writer::*)(const std::vector<Tok>&, Bytes&);
    static const std::map<std::string, Handler> kHandlers = {
        {"frame", &Writer::RecFrame},        {"stop", &Writer::RecFrame},
        {"loop", &Writer::RecFrame},         {"terminator", &Writer::RecFrame},
        {"object", &Writer::RecObject},      {"event", &Writer::RecEvent},
        {"texoffset", &Writer::RecTexOffset}, {"camera", &Writer::RecCamera},
        {"value0601", &Writer::RecWord},     {"lastframe", &Writer::RecWord},
        {"raw1801", &Writer::RecRaw1801},    {"dirlight", &Writer::RecDirLight},
        {"beamlight", &Writer::RecBeamLight}, {"spotlight", &Writer::RecBeamLight},
        {"pointlight", &Writer::RecPointLight}, {"mesh16", &Writer::RecMesh},
        {"mesh32", &Writer::RecMesh},        {"links", &Writer::RecLinks},
        {"rawsub", &Writer::RecRawSub},
    };
    auto it = kHandlers.find(t[0].text);
    if (it == kHandlers.end())
        throw Error("unknown animation record '" + t[0].text + "'");
    Bytes b;
    uint16_t type = (this->*it->second)(t, b);
    m_body.U16(type);
    m_body.U16(0);
    m_body.U32(uint32_t(b.Size()));
    m_body.b.insert(m_body.b.end(), b.b.begin(), b.b.end());
    return uint32_t(8 + b.Size());
}

uint16_t Writer::RecFrame(const std::vector<Tok>& t, Bytes& b)
{
    const std::string& k = t[0].text;
    if (k == "stop" || k == "loop") {
        // stop and loop write fixed marker words instead of a frame number; all four words share
        // one record type.
        b.U32(k == "stop" ? 0xFFFFFFFFu : 0xFFFFFFFEu);
    } else {
        Need(t, 1); // a frame or terminator without its number is refused, not read past the line
        b.U32(U(t[1]));
    }
    return 0xFF01;
}

uint16_t Writer::RecObject(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    uint32_t flags;
    std::map<int, Tok> v;
    std::vector<Optional> f = {{"tx", 1}, {"ty", 2}, {"tz", 3}, {"rx", 4}, {"ry", 5}, {"rz", 6},
                               {"sx", 7}, {"sy", 8}, {"sz", 9}, {"alpha", 10}, {"show", 11}};
    // Single fields or groups may be given; values are written in bit order whatever order the
    // line uses, only for present fields, with show as a whole number and the rest as floats.
    Optionals(t, 2, f, {{"t", {1, 2, 3}}, {"r", {4, 5, 6}}, {"s", {7, 8, 9}}}, flags, v);
    b.U32(Ref(t[1]));
    b.U32(flags);
    for (int bit = 1; bit <= 11; ++bit)
        if (v.count(bit)) {
            if (bit == 11)
                b.U32(U(v[bit]));
            else
                b.F32(F(v[bit]));
        }
    return 0x0101;
}

uint16_t Writer::RecEvent(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 3);
    b.U32(Ref(t[1]));
    Words(b, t, 2, 2);
    return 0x0108;
}

uint16_t Writer::RecTexOffset(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    uint32_t flags;
    std::map<int, Tok> v;
    // Texture offsets use bits 0 and 1 and no groups.
    Optionals(t, 2, {{"u", 0}, {"v", 1}}, {}, flags, v);
    b.U32(Ref(t[1]));
    b.U32(flags);
    for (int bit = 0; bit < 2; ++bit)
        if (v.count(bit))
            b.F32(F(v[bit]));
    return 0x0201;
}

uint16_t Writer::RecCamera(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    uint32_t flags;
    std::map<int, Tok> v;
    // pos and angles fill three bits each; w and fov are only given singly.
    Optionals(t, 2, {{"px", 1}, {"py", 2}, {"pz", 3}, {"ax", 4}, {"ay", 5}, {"az", 6}, {"w", 7}, {"fov", 8}},
              {{"pos", {1, 2, 3}}, {"angles", {4, 5, 6}}}, flags, v);
    b.U32(Ref(t[1]));
    b.U32(flags);
    for (int bit = 1; bit <= 8; ++bit)
        if (v.count(bit))
            b.F32(F(v[bit]));
    return 0x0502;
}

// Records of one whole number: a light value and the last frame.
uint16_t Writer::RecWord(const std::vector<Tok>& t, Bytes& b)
{
    Words(b, t, 1, 1);
    return t[0].text == "lastframe" ? 0x0005 : 0x0601;
}

uint16_t Writer::RecRaw1801(const std::vector<Tok>& t, Bytes& b)
{
    // Five plain words.
    Words(b, t, 1, 5);
    return 0x1801;
}

uint16_t Writer::RecDirLight(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    Args a(t, 2, {{"angles", 3}, {"colour", 1}, {"intensity", 1}, {"flags", 1}});
    uint32_t flags = a.Has("flags") ? U(a.Get("flags")[0]) : 0;
    // Bit 0x20 follows whether an intensity is given, whatever 'flags' says, because the intensity
    // float is written only then.
    flags = a.Has("intensity") ? (flags | 0x20) : (flags & ~0x20u);
    b.U32(Ref(t[1]));
    b.U32(flags);
    for (int i = 0; i < 3; ++i)
        b.F32(F(a.Get("angles")[i]));
    b.U32(U(a.Get("colour")[0]));
    if (a.Has("intensity"))
        b.F32(F(a.Get("intensity")[0]));
    return 0x0602;
}

// Beam and spot lights share one layout.
uint16_t Writer::RecBeamLight(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    uint16_t type = t[0].text == "beamlight" ? 0x0604 : 0x0606;
    // pos, angles, colour, intensity and a to d are written without a presence check; only flags
    // has a default, zero.
    Args a(t, 2, {{"pos", 3}, {"angles", 3}, {"colour", 1}, {"intensity", 1}, {"a", 1}, {"b", 1},
                  {"c", 1}, {"d", 1}, {"flags", 1}});
    b.U32(Ref(t[1]));
    b.U32(a.Has("flags") ? U(a.Get("flags")[0]) : 0);
    for (int i = 0; i < 3; ++i)
        b.F32(F(a.Get("pos")[i]));
    for (int i = 0; i < 3; ++i)
        b.F32(F(a.Get("angles")[i]));
    b.U32(U(a.Get("colour")[0]));
    for (const char* key : {"intensity", "a", "b", "c", "d"})
        b.F32(F(a.Get(key)[0]));
    return type;
}

uint16_t Writer::RecPointLight(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    // Like the beam layout without angles, with inner and outer after intensity.
    Args a(t, 2, {{"pos", 3}, {"colour", 1}, {"intensity", 1}, {"inner", 1}, {"outer", 1}, {"flags", 1}});
    b.U32(Ref(t[1]));
    b.U32(a.Has("flags") ? U(a.Get("flags")[0]) : 0);
    for (int i = 0; i < 3; ++i)
        b.F32(F(a.Get("pos")[i]));
    b.U32(U(a.Get("colour")[0]));
    for (const char* key : {"intensity", "inner", "outer"})
        b.F32(F(a.Get(key)[0]));
    return 0x0608;
}

uint16_t Writer::RecMesh(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    // mesh16 NAME [ v ... ] [ ... ]: each '[' opens a group and ']' is ignored. mesh16 groups
    // count triples and store 16-bit values, mesh32 groups count values and store words.
    bool half = t[0].text == "mesh16";
    std::vector<std::vector<uint32_t>> groups;
    for (size_t i = 2; i < t.size(); ++i) {
        if (t[i].text == "[") {
            groups.emplace_back();
        } else if (t[i].text == "]") {
        } else {
            if (groups.empty())
                throw Error("mesh values go in [ ] groups");
            groups.back().push_back(U(t[i]));
        }
    }
    b.U32(Ref(t[1]));
    b.U32(uint32_t(groups.size()));
    // Padding example: at body size 100, with 12 bytes of ref and counts and one triple of 6
    // bytes, 100 + 8 + 18 = 126, so two zero bytes follow.
    for (const auto& g : groups) {
        if (half && g.size() % 3)
            throw Error("mesh16 groups hold triples");
        b.U32(uint32_t(half ? g.size() / 3 : g.size()));
        for (uint32_t v : g) {
            if (half)
                b.U16(v);
            else
                b.U32(v);
        }
        // 16-bit groups end on a word boundary of the file, counted from the record's header.
        if (half)
            while ((m_body.Size() + 8 + b.Size()) % 4)
                b.U8(0);
    }
    return half ? 0x0802 : 0x0803;
}

uint16_t Writer::RecLinks(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    // After the name the tokens pair an object reference with a word; the pair count is a 16-bit
    // value followed by a zero 16-bit value.
    if ((t.size() - 2) % 2)
        throw Error("'links' takes object and value pairs");
    b.U32(Ref(t[1]));
    b.U16(uint32_t((t.size() - 2) / 2));
    b.U16(0);
    for (size_t i = 2; i < t.size(); i += 2) {
        b.U32(Ref(t[i]));
        b.U32(U(t[i + 1]));
    }
    return 0x1901;
}

uint16_t Writer::RecRawSub(const std::vector<Tok>& t, Bytes& b)
{
    Need(t, 1);
    // The record type comes from the first argument, cut to 16 bits; the rest are words.
    uint16_t type = uint16_t(U(t[1]));
    for (size_t i = 2; i < t.size(); ++i)
        b.U32(U(t[i]));
    return type;
}

// Writes the name, frame count and a zero word count, then key sets and records up to 'endanim';
// copy sums each one's size and the zero word is patched last. Without 'words' it becomes copy in
// words rounded up: 8 + 14 bytes give (22 + 3) / 4 = 6.
void Writer::Animation(const std::vector<Tok>& head)
{
    if (head.size() < 2)
        throw Error("'animation' needs a name");
    Args a(head, 2, {{"frames", 1}, {"words", 1}});
    uint32_t frames = a.Has("frames") ? U(a.Get("frames")[0]) : 0;
    size_t at = BeginChunk(0x0700);
    m_body.U32(Ref(head[1]));
    m_body.U32(frames);
    size_t wordsAt = m_body.Size();
    m_body.U32(0);
    uint64_t copy = 0;
    for (;;) {
        if (AtEnd())
            throw Error("'animation' without 'endanim'");
        int number = (*m_lines)[m_pos].number;
        std::vector<Tok> t = Next();
        try {
            if (t[0].text == "endanim")
                break;
            if (t[0].text == "keys")
                copy += KeySet(t, frames);
            else
                copy += FrameRecord(t);
        } catch (const Error& e) {
            // Messages already starting with 'line ' pass unchanged; others get the record's line
            // number. Run adds the animation's own line in front, so a message names both lines.
            if (std::string(e.what()).rfind("line ", 0) == 0)
                throw;
            throw Error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    m_body.PatchU32(wordsAt, a.Has("words") ? U(a.Get("words")[0]) : uint32_t((copy + 3) / 4));
    EndChunk(at);
}

} // namespace qms::detail

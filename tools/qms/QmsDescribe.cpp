// Model file to text description. Reads the bytes on its own terms (not through the program's
// reader) so that it can also show files the reader refuses, up to the place where they break.
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "qms/Qms.h"
#include "qms/QmsText.h"

namespace qms {
namespace {

// Thrown for any bytes that break the format; DescribeQms and the chunk loop in Run catch only
// this type, so its message becomes the returned error.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads little-endian values from a byte range while tracking an offset; every read goes through
// Need first, so running past the end throws Broken instead of touching memory beyond m_n.
class Cursor {
public:
    Cursor(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
    size_t Pos() const { return m_pos; }
    size_t Left() const { return m_n - m_pos; }
    const uint8_t* Here() const { return m_d + m_pos; }
    // Compares against the remaining count rather than computing m_pos + k, so a huge k cannot
    // wrap around and pass the test. It throws before m_pos moves, so the offset in the message is
    // where the failing field starts.
    void Need(size_t k) const
    {
        if (k > m_n - m_pos)
            throw Broken("the file ends at offset " + std::to_string(m_n) + " inside a field at offset " +
                         std::to_string(m_pos));
    }
    uint32_t U8()
    {
        Need(1);
        return m_d[m_pos++];
    }
    uint32_t U16()
    {
        Need(2);
        // Byte order is little-endian: bytes 0x34 0x12 give 0x1234.
        uint32_t v = m_d[m_pos] | (m_d[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    uint32_t U32()
    {
        Need(4);
        // Each byte is widened to uint32_t before shifting, so the shift by 24 happens in unsigned
        // arithmetic; bytes 01 00 00 80 give 0x80000001.
        uint32_t v = uint32_t(m_d[m_pos]) | (uint32_t(m_d[m_pos + 1]) << 8) | (uint32_t(m_d[m_pos + 2]) << 16) |
                     (uint32_t(m_d[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    float F32()
    {
        uint32_t v = U32();
        // Copies the raw bits rather than converting the integer, so the four bytes are taken as
        // the float they store.
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    void Skip(size_t k)
    {
        Need(k);
        m_pos += k;
    }
    void Align4()
    {
        // Rounds the offset up to the next multiple of 4: offset 34 becomes 36 and two bytes are
        // skipped, while an aligned offset skips nothing. Padding that would run past the end
        // throws through Skip.
        size_t p = (m_pos + 3) & ~size_t(3);
        Skip(p - m_pos);
    }
    // Reads a fixed-width name field. The text stops at the first zero byte, or fills the whole
    // width if there is none, but the cursor always advances by the full width.
    std::string Name(size_t width)
    {
        Need(width);
        const char* p = reinterpret_cast<const char*>(m_d + m_pos);
        size_t len = strnlen(p, width);
        m_pos += width;
        return std::string(p, len);
    }

private:
    const uint8_t* m_d;
    size_t m_n;
    size_t m_pos = 0;
};

// Formats a word as eight upper-case hex digits with a 0x prefix, so 255 gives 0x000000FF; the ten
// characters plus the terminator fit in the buffer.
std::string Hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof(b), "0x%08X", v);
    return b;
}

// Walks the file once from the start, appending one text line per header item, entry, chunk and
// animation record to the caller's string. The header must be read first: it sets version, which
// decides the layout of several chunks, and it fills names and first, which Ref uses to print
// references.
class Describer {
public:
    Describer(const uint8_t* d, size_t n, std::string& out) : c(d, n), o(out) {}
    void Run();

private:
    std::string Ref(uint32_t i) const;
    // Each of these helpers consumes bytes as it formats them, so calls must happen in file order.
    // The handlers keep to one read per statement, or use separate declarators, whose initialisers
    // run in order.
    std::string F() { return FormatF32(c.F32()); }
    void Line(const std::string& s) { o += s + "\n"; }
    std::string NextRef() { return Ref(c.U32()); }
    // Hands a chunk to the handler of its type; false after the end chunk.
    bool Chunk(uint32_t type, uint32_t size);
    // One handler per chunk type; unknown types show as raw words.
    void ChunkHook(uint32_t type, uint32_t size);
    void ChunkEnd(uint32_t type, uint32_t size);
    void ChunkObject(uint32_t type, uint32_t size);
    void ChunkMaterial(uint32_t type, uint32_t size);
    void ChunkTexture(uint32_t type, uint32_t size);
    void ChunkPalette(uint32_t type, uint32_t size);
    void ChunkCamera(uint32_t type, uint32_t size);
    void ChunkLight(uint32_t type, uint32_t size);
    void ChunkAnimation(uint32_t type, uint32_t size);
    void ChunkModel(uint32_t type, uint32_t size);
    void ChunkClump(uint32_t type, uint32_t size);
    void ChunkExternal(uint32_t type, uint32_t size);
    void ChunkHitMesh(uint32_t type, uint32_t size);
    void ChunkBounds(uint32_t type, uint32_t size);
    void ChunkDummy(uint32_t type, uint32_t size);
    void ChunkSequence(uint32_t type, uint32_t size);
    void ChunkValueList(uint32_t type, uint32_t size);
    void Chunk1100(uint32_t type, uint32_t size);
    void ChunkPoint(uint32_t type, uint32_t size);
    void ChunkPlacement(uint32_t type, uint32_t size);
    void ChunkSlots(uint32_t type, uint32_t size);
    void ChunkSlotValues(uint32_t type, uint32_t size);
    void ChunkLink(uint32_t type, uint32_t size);
    void ChunkExtras(uint32_t type, uint32_t size);
    void Chunk2200(uint32_t type, uint32_t size);
    void ChunkRaw(uint32_t type, uint32_t size);
    void HitMesh();
    void Animation();
    void KeySet(uint32_t type);
    // Hands an animation record to the handler of its type.
    void Record(uint32_t type, uint32_t size);
    void Optionals(std::string& s, uint32_t flags, const std::vector<const char*>& fields, int firstBit,
                   const std::vector<std::pair<const char*, int>>& groups, int wordBit);
    void RecordObject(uint32_t type, uint32_t size);
    void RecordEvent(uint32_t type, uint32_t size);
    void RecordTexOffset(uint32_t type, uint32_t size);
    void RecordCamera(uint32_t type, uint32_t size);
    void RecordWord(uint32_t type, uint32_t size);
    void RecordRaw1801(uint32_t type, uint32_t size);
    void RecordDirLight(uint32_t type, uint32_t size);
    void RecordLight(uint32_t type, uint32_t size);
    void RecordMesh(uint32_t type, uint32_t size);
    void RecordLinks(uint32_t type, uint32_t size);
    void RecordRaw(uint32_t type, uint32_t size);

    // Cursor over the whole file, shared by all handlers. Each handler must consume exactly its
    // own bytes, or the next chunk header is read at the wrong offset.
    Cursor c;
    // The caller's text, appended to in place, so lines written before a throw stay in it.
    std::string& o;
    // Read from the header; chunk layouts change at versions 144, 146 and 150.
    uint32_t version = 0;
    // Entry names by index, including entry 0.
    std::vector<std::string> names;
    // Maps each name to the first index that carried it; emplace keeps the earliest index when a
    // name repeats.
    std::map<std::string, uint32_t> first;
};

// Index 0 prints as "-". An index prints as its name, passed through QuoteToken, only when it is
// the first entry carrying that non-empty name; otherwise it prints as "@i". Example: if entries 1
// and 3 are both named BOX, entry 1 prints as the name and entry 3 as @3. Indexes past the entry
// table also print as @i.
std::string Describer::Ref(uint32_t i) const
{
    if (i == 0)
        return "-";
    if (i < names.size() && !names[i].empty() && first.at(names[i]) == i)
        return QuoteToken(names[i]);
    return "@" + std::to_string(i);
}

// Header layout read here: three lead words, a 32-byte file name, a 16-bit version padded to 4, a
// frame bound, a counted list of words, 8 skipped bytes, the sub-file and entry counts, 32-byte
// sub-file names, and 32-byte entries (a 30-byte name plus a 16-bit sub index), then 8 more
// skipped bytes before the chunks. The lead, framebound and words lines appear only when nonzero.
void Describer::Run()
{
    uint32_t lead[3];
    for (uint32_t& w : lead)
        w = c.U32();
    if (lead[0] || lead[1] || lead[2])
        Line("lead " + std::to_string(lead[0]) + " " + std::to_string(lead[1]) + " " + std::to_string(lead[2]));
    std::string name = c.Name(32);
    Line("file " + QuoteToken(name));
    version = c.U16();
    c.Align4();
    Line("version " + std::to_string(version));
    uint32_t bound = c.U32();
    if (bound)
        Line("framebound " + std::to_string(bound));
    uint32_t n = c.U32();
    // Checking the count against the bytes left, before the loop starts, fails at once with a
    // clear message instead of reading on until the file ends.
    if (n > c.Left() / 4)
        throw Broken("more header words than the file holds");
    if (n) {
        std::string w = "words";
        for (uint32_t i = 0; i < n; ++i)
            w += " " + std::to_string(c.U32());
        Line(w);
    }
    c.Skip(8);
    uint32_t subCount = c.U32(), count = c.U32();
    // Both kinds of name record take 32 bytes, so neither count can exceed a 32nd of what is left.
    // The exact combined limit is then enforced by Need during the reads.
    if (subCount > c.Left() / 32 || count > c.Left() / 32)
        throw Broken("more names than the file holds");
    for (uint32_t i = 0; i < subCount; ++i)
        Line("subfile " + QuoteToken(c.Name(32)));
    for (uint32_t i = 0; i < count; ++i) {
        std::string e = c.Name(30);
        uint32_t sub = c.U16();
        names.push_back(e);
        first.emplace(e, i);
        // Entry 0 stands for no entry and gets no statement; anything stored in it is kept only as
        // a comment line.
        if (i == 0) {
            if (!e.empty() || sub)
                Line("; the null entry holds " + QuoteToken(e) + " sub " + std::to_string(sub));
            continue;
        }
        // The sub index is shown only when it is nonzero.
        Line("entry " + QuoteToken(e) + (sub ? " sub " + std::to_string(sub) : ""));
    }
    c.Skip(8);
    // Each chunk starts with a 16-bit type, a 16-bit word that is read and ignored, and a 32-bit
    // size. The loop ends when Chunk returns false for the end chunk, or when a throw ends the
    // description.
    for (;;) {
        size_t at = c.Pos();
        uint32_t type = c.U16();
        c.U16();
        uint32_t size = c.U32();
        // Errors inside a chunk are rethrown with the chunk's type and starting offset as a
        // prefix; errors in the header above propagate without it.
        try {
            if (!Chunk(type, size))
                break;
        } catch (const Broken& b) {
            throw Broken("chunk " + Hex(type) + " at offset " + std::to_string(at) + ": " + b.what());
        }
    }
    // Bytes after the end chunk are kept. A length that is a multiple of 4 prints as a trailer of
    // words (8 bytes give two numbers); any other length appears only as a comment with its count.
    if (c.Left()) {
        if (c.Left() % 4 == 0) {
            std::string w = "trailer";
            while (c.Left())
                w += " " + std::to_string(c.U32());
            Line(w);
        } else {
            Line("; " + std::to_string(c.Left()) + " bytes follow the end chunk");
        }
    }
}

bool Describer::Chunk(uint32_t type, uint32_t size)
{
    using Handler = void (Describer::*)(uint32_t type, uint32_t size);
    // The table is built once, on the first call. Types 0x1000 and 0x1200 share one handler, which
    // tells them apart by type.
    static const std::map<uint32_t, Handler> kHandlers = {
        {0x0003, &Describer::ChunkHook},
        {0x0005, &Describer::ChunkEnd},
        {0x0100, &Describer::ChunkObject},
        {0x0200, &Describer::ChunkMaterial},
        {0x0300, &Describer::ChunkTexture},
        {0x0400, &Describer::ChunkPalette},
        {0x0500, &Describer::ChunkCamera},
        {0x0600, &Describer::ChunkLight},
        {0x0700, &Describer::ChunkAnimation},
        {0x0800, &Describer::ChunkModel},
        {0x0900, &Describer::ChunkClump},
        {0x0A00, &Describer::ChunkExternal},
        {0x0B00, &Describer::ChunkHitMesh},
        {0x0C00, &Describer::ChunkBounds},
        {0x0D00, &Describer::ChunkDummy},
        {0x0E00, &Describer::ChunkSequence},
        {0x1000, &Describer::ChunkValueList},
        {0x1200, &Describer::ChunkValueList},
        {0x1100, &Describer::Chunk1100},
        {0x1300, &Describer::ChunkPoint},
        {0x1400, &Describer::ChunkPlacement},
        {0x1700, &Describer::ChunkSlots},
        {0x1800, &Describer::ChunkSlotValues},
        {0x1900, &Describer::ChunkLink},
        {0x2000, &Describer::ChunkExtras},
        {0x2200, &Describer::Chunk2200},
    };
    // Types missing from the table go to ChunkRaw, the only chunk handler that uses the size
    // field.
    auto it = kHandlers.find(type);
    (this->*(it == kHandlers.end() ? &Describer::ChunkRaw : it->second))(type, size);
    // When false is returned for the end chunk, its handler has already read its word.
    return type != 0x0005; // the end chunk closes the list
}

void Describer::ChunkHook(uint32_t, uint32_t)
{
    Line("hook");
}

void Describer::ChunkEnd(uint32_t, uint32_t)
{
    Line("end " + std::to_string(c.U32()));
}

void Describer::ChunkObject(uint32_t, uint32_t)
{
    std::string s = "object " + NextRef();
    s += " parent " + NextRef();
    s += " model " + NextRef();
    // The second model reference exists only from version 150 on; older files hold three words
    // here.
    if (version >= 150)
        s += " model2 " + NextRef();
    Line(s);
}

void Describer::ChunkMaterial(uint32_t, uint32_t)
{
    std::string s = "material " + NextRef();
    s += " texture " + NextRef();
    s += " value " + F();
    uint32_t u = c.U16(), v = c.U16();
    Line(s + " base " + std::to_string(u) + " " + std::to_string(v));
}

void Describer::ChunkTexture(uint32_t, uint32_t)
{
    std::string s = "texture " + NextRef();
    s += " palette " + NextRef();
    // From version 146 there is an extra word, shown only when nonzero.
    if (version >= 146) {
        uint32_t extra = c.U32();
        if (extra)
            s += " extra " + std::to_string(extra);
    }
    uint32_t f1 = c.U8(), f2 = c.U8();
    s += " format " + std::to_string(f1) + " " + std::to_string(f2);
    uint32_t levels = 1;
    // From version 144 a byte stores one less than the level count, so 0 means one level and 2
    // means three; before 144 there is always one level. Each level holds a 16-bit width, a 16-bit
    // height and a word that is skipped.
    if (version >= 144) {
        levels = c.U8() + 1;
        c.Skip(3);
        c.Align4();
    }
    s += " levels";
    for (uint32_t i = 0; i < levels; ++i) {
        uint32_t w = c.U16(), h = c.U16();
        c.U32();
        s += " " + std::to_string(w) + " " + std::to_string(h);
    }
    Line(s);
}

void Describer::ChunkPalette(uint32_t, uint32_t)
{
    std::string s = "palette " + NextRef();
    // The word added at version 146 is read and dropped; the text carries nothing for it.
    if (version >= 146)
        c.U32();
    if (version >= 144) {
        c.Skip(8);
        uint32_t k = c.U32();
        // Each colour is one word, so the count is checked against a quarter of what is left
        // before the loop.
        if (k > c.Left() / 4)
            throw Broken("more colours than the file holds");
        if (k)
            s += " colours";
        for (uint32_t i = 0; i < k; ++i)
            s += " " + Hex(c.U32());
    }
    Line(s);
}

void Describer::ChunkCamera(uint32_t, uint32_t)
{
    Line("camera " + NextRef());
}

void Describer::ChunkLight(uint32_t, uint32_t)
{
    std::string s = "light " + NextRef();
    s += " type " + std::to_string(c.U16());
    c.Align4();
    Line(s);
}

void Describer::ChunkAnimation(uint32_t, uint32_t)
{
    Animation();
}

void Describer::ChunkModel(uint32_t, uint32_t)
{
    std::string s = "model " + NextRef();
    s += " value " + F();
    // Four 16-bit values, then a byte that is read and dropped, then padding up to a 4-byte
    // boundary.
    uint32_t flags = c.U16(), k = c.U16(), mode = c.U16(), v2 = c.U16();
    c.U8();
    c.Align4();
    Line(s + " flags " + Hex(flags) + " meshes " + std::to_string(k) + " mode " + std::to_string(mode) +
         " value2 " + std::to_string(v2));
}

void Describer::ChunkClump(uint32_t, uint32_t)
{
    std::string s = "clump " + NextRef();
    // The child count is 16 bits, padded to 4 before the child references; a count reaching beyond
    // the file ends in Need's error.
    uint32_t k = c.U16();
    c.Align4();
    if (k)
        s += " children";
    for (uint32_t i = 0; i < k; ++i)
        s += " " + NextRef();
    Line(s);
}

void Describer::ChunkExternal(uint32_t, uint32_t)
{
    std::string s = "external " + NextRef();
    s += " parent " + NextRef();
    Line(s + " target " + NextRef());
}

void Describer::ChunkHitMesh(uint32_t, uint32_t)
{
    HitMesh();
}

void Describer::ChunkBounds(uint32_t, uint32_t)
{
    std::string s = "bounds " + NextRef();
    s += " target " + NextRef();
    s += " min " + F();
    s += " " + F();
    s += " " + F();
    s += " max " + F();
    s += " " + F();
    Line(s + " " + F());
}

void Describer::ChunkDummy(uint32_t, uint32_t)
{
    std::string s = "dummy " + NextRef();
    s += " ref " + NextRef();
    uint32_t extra = c.U32();
    Line(s + (extra ? " extra " + std::to_string(extra) : ""));
}

void Describer::ChunkSequence(uint32_t, uint32_t)
{
    std::string s = "sequence " + NextRef();
    s += " ref " + NextRef();
    // Of the four 16-bit values, the third is dropped and the fourth counts the triples that
    // follow the five words c to g.
    uint32_t a = c.U16(), b = c.U16();
    c.U16();
    uint32_t k = c.U16();
    s += " a " + std::to_string(a) + " b " + std::to_string(b);
    for (const char* key : {"c", "d", "e", "f", "g"})
        s += std::string(" ") + key + " " + std::to_string(c.U32());
    if (k)
        s += " triples";
    // Each triple is three 16-bit values followed by padding to a 4-byte boundary.
    for (uint32_t i = 0; i < k; ++i) {
        for (int j = 0; j < 3; ++j)
            s += " " + std::to_string(c.U16());
        c.Align4();
    }
    Line(s);
}

void Describer::ChunkValueList(uint32_t type, uint32_t)
{
    // Type 0x1200 holds two words per counted value and 0x1000 one. A count of 3 reads 6 words in
    // the first case and 3 in the second; the size check divides the remainder by 8 or 4 to match.
    bool pairs = type == 0x1200;
    std::string s = std::string(pairs ? "chunk1200 " : "chunk1000 ") + NextRef();
    uint32_t k = c.U32();
    if (k > c.Left() / (pairs ? 8 : 4))
        throw Broken("more values than the file holds");
    if (k)
        s += " values";
    for (uint32_t i = 0; i < k * (pairs ? 2 : 1); ++i)
        s += " " + std::to_string(c.U32());
    Line(s);
}

void Describer::Chunk1100(uint32_t, uint32_t)
{
    std::string s = "chunk1100 " + NextRef() + " values";
    for (int i = 0; i < 3; ++i)
        s += " " + std::to_string(c.U32());
    Line(s);
}

void Describer::ChunkPoint(uint32_t, uint32_t)
{
    std::string s = "point " + NextRef();
    for (int i = 0; i < 3; ++i)
        s += " " + F();
    Line(s);
}

void Describer::ChunkPlacement(uint32_t, uint32_t)
{
    std::string s = "placement " + NextRef();
    for (int i = 0; i < 6; ++i)
        s += " " + F();
    Line(s);
}

void Describer::ChunkSlots(uint32_t, uint32_t)
{
    uint32_t k = c.U16();
    c.Align4();
    std::string s = "slots";
    // Each slot is a kind byte, padding to 4, and a reference word.
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t kind = c.U8();
        c.Align4();
        uint32_t r = c.U32();
        std::string target = Ref(r);
        // When Ref returned a quoted token, the kind is placed just after its opening quote, so
        // kind and name form one quoted token. Kind 2 with "my box" gives "2:my box", quotes
        // included, while unquoted references print as 2:@5 or 2:-.
        if (target[0] == '"')
            s += " \"" + std::to_string(kind) + ":" + target.substr(1);
        else
            s += " " + std::to_string(kind) + ":" + target;
    }
    Line(s);
}

void Describer::ChunkSlotValues(uint32_t, uint32_t)
{
    std::string s = "slotvalues " + NextRef() + " values";
    for (int i = 0; i < 6; ++i)
        s += " " + std::to_string(c.U16());
    // Two bytes, then two padding bytes that are skipped, then a word shown in hex.
    uint32_t b0 = c.U8(), b1 = c.U8();
    c.Skip(2);
    s += " bytes " + std::to_string(b0) + " " + std::to_string(b1);
    Line(s + " word " + Hex(c.U32()));
}

void Describer::ChunkLink(uint32_t, uint32_t)
{
    std::string s = "link " + NextRef();
    Line(s + " ref " + NextRef());
}

void Describer::ChunkExtras(uint32_t, uint32_t)
{
    std::string s = "extras " + NextRef();
    s += " flags " + Hex(c.U32());
    s += " linked " + NextRef();
    s += " ref2 " + NextRef();
    Line(s + " ref3 " + NextRef());
}

void Describer::Chunk2200(uint32_t, uint32_t)
{
    uint32_t a = c.U32(), b = c.U32(), k1 = c.U32(), k2 = c.U32();
    // The product is formed in 64 bits, so two large 32-bit counts cannot wrap to a small number.
    // The values themselves are skipped; only the four header words appear in the text.
    uint64_t total = uint64_t(k1) * k2;
    if (total > c.Left() / 4)
        throw Broken("more values than the file holds");
    c.Skip(size_t(total) * 4);
    Line("chunk2200 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(k1) + " " +
         std::to_string(k2));
}

void Describer::ChunkRaw(uint32_t type, uint32_t size)
{
    // The program's reader refuses these; the size field (which it ignores) shows what follows.
    if (size % 4 || size > c.Left())
        throw Broken("unknown chunk type with a size that does not fit");
    // The size is checked to be a whole number of words that fits before any word is read; a size
    // of 12 prints three words.
    std::string s = "raw " + Hex(type);
    for (uint32_t i = 0; i < size / 4; ++i)
        s += " " + std::to_string(c.U32());
    Line(s);
}

// Printed as a block: the header line, then a group line per group with one tri line of nine
// floats per three vertices, then endmesh. The body is collected first because the header's total
// depends on every group.
void Describer::HitMesh()
{
    std::string s = "hitmesh " + Ref(c.U32());
    s += " target " + Ref(c.U32());
    uint32_t groups = c.U16();
    c.U16();
    uint32_t total = c.U32();
    uint64_t sum = 0;
    std::string body;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t v = c.U32(), attr = c.U32();
        // A group holds v vertices of 12 bytes each, which are printed, followed by another 12
        // bytes per vertex that are skipped. So 24 bytes per vertex must remain, and v must be a
        // multiple of 3 to form whole triangles. Example: v = 6 prints two tri lines from 72 bytes
        // and skips 72 more.
        if (uint64_t(v) * 24 > c.Left() || v % 3)
            throw Broken("a hit-mesh group whose vertex count does not fit");
        sum += v;
        body += "group " + Hex(attr) + "\n";
        for (uint32_t t = 0; t < v / 3; ++t) {
            body += "tri";
            for (int i = 0; i < 9; ++i)
                body += " " + F();
            body += "\n";
        }
        c.Skip(size_t(v) * 12);
    }
    // The stored total is printed only when it differs from the sum of the group vertex counts, so
    // a matching total leaves no trace in the text.
    if (groups == 0 ? total != 0 : sum != total)
        s += " total " + std::to_string(total);
    Line(s);
    o += body;
    Line("endmesh");
}

namespace {
// One animated track of a key set.
struct TrackDef {
    const char* name;
    // Which 3-bit field of the key set's mode word governs this track.
    int slot;
    int kind;  // 0 scalar, 1 vector, 2 rotation, 3 colour
};
// Returns the key set's statement word and fills defs with its tracks in slot order, or returns
// nullptr for types that are not key sets. Animation uses the null result to send the type to
// Record instead. Not every slot is used: directional starts at slot 1, and point skips slot 1.
const char* KeyKind(uint32_t type, std::vector<TrackDef>& defs)
{
    switch (type) {
    case 0x0102:
        defs = {{"translation", 0, 1}, {"rotation", 1, 2}, {"scale", 2, 1}, {"alpha", 3, 0}};
        return "object";
    case 0x0202:
        defs = {{"u", 0, 0}, {"v", 1, 0}};
        return "material";
    case 0x0603:
        defs = {{"rotation", 1, 2}, {"colour", 2, 3}, {"intensity", 3, 0}};
        return "directional";
    case 0x0605:
    case 0x0607:
        defs = {{"position", 0, 1}, {"rotation", 1, 2}, {"colour", 2, 3}, {"intensity", 3, 0},
                {"c", 4, 0}, {"d", 5, 0}, {"a", 6, 0}, {"b", 7, 0}};
        return type == 0x0605 ? "beam" : "spot";
    case 0x0609:
        defs = {{"position", 0, 1}, {"colour", 2, 3}, {"intensity", 3, 0}, {"inner", 4, 0}, {"outer", 5, 0}};
        return "point";
    default:
        return nullptr;
    }
}
} // namespace

// Reads a target reference and a mode word, then each track's 3-bit mode: 0 means absent and
// prints nothing, 1 a constant value, 2 a counted list of keys, each with a frame word. Example:
// mode 0x0A gives slot 0 mode 2 (keyed) and slot 1 mode 1 (constant). The type must have a KeyKind
// entry, since kind is used directly.
void Describer::KeySet(uint32_t type)
{
    std::vector<TrackDef> defs;
    const char* kind = KeyKind(type, defs);
    Line(std::string("keys ") + kind + " " + Ref(c.U32()));
    uint32_t mode = c.U32();
    for (const TrackDef& d : defs) {
        uint32_t m = (mode >> (3 * d.slot)) & 7;
        if (m == 0)
            continue;
        if (m > 2)
            throw Broken("a track mode above 2");
        // Scalars and colours take one value, vectors and rotations three; colours print as hex
        // words and the rest as floats.
        int width = d.kind == 0 || d.kind == 3 ? 1 : 3;
        auto value = [&] { return d.kind == 3 ? Hex(c.U32()) : F(); };
        std::string s = d.name;
        if (m == 1) {
            s += " const";
            for (int i = 0; i < width; ++i)
                s += " " + value();
        } else {
            // A keyed track needs at least one key; each key takes 4 bytes for its frame plus 4
            // per value.
            uint32_t n = c.U32();
            if (n == 0 || uint64_t(n) * 4 * (1 + width) > c.Left() + 4)
                throw Broken("a key list whose count does not fit");
            for (uint32_t k = 0; k < n; ++k) {
                s += " key " + std::to_string(c.U32());
                for (int i = 0; i < width; ++i)
                    s += " " + value();
            }
        }
        Line(s);
    }
    Line("endkeys");
}

void Describer::Record(uint32_t type, uint32_t size)
{
    using Handler = void (Describer::*)(uint32_t type, uint32_t size);
    // Record types 0x0005 and 0x0601 both go to RecordWord, which names them by type. The three
    // light types share RecordLight, and the two mesh types share RecordMesh.
    static const std::map<uint32_t, Handler> kHandlers = {
        {0x0101, &Describer::RecordObject},
        {0x0108, &Describer::RecordEvent},
        {0x0201, &Describer::RecordTexOffset},
        {0x0502, &Describer::RecordCamera},
        {0x0601, &Describer::RecordWord},
        {0x0005, &Describer::RecordWord},
        {0x1801, &Describer::RecordRaw1801},
        {0x0602, &Describer::RecordDirLight},
        {0x0604, &Describer::RecordLight},
        {0x0606, &Describer::RecordLight},
        {0x0608, &Describer::RecordLight},
        {0x0802, &Describer::RecordMesh},
        {0x0803, &Describer::RecordMesh},
        {0x1901, &Describer::RecordLinks},
    };
    auto it = kHandlers.find(type);
    (this->*(it == kHandlers.end() ? &Describer::RecordRaw : it->second))(type, size);
}

// Optional fields of an animation record: each clear bit of `flags` from `firstBit` on is a present
// field; three present fields from a group's first bit print as that group; leftover bits as flags.
void Describer::Optionals(std::string& s, uint32_t flags, const std::vector<const char*>& fields, int firstBit,
                          const std::vector<std::pair<const char*, int>>& groups, int wordBit)
{
    // A field is present when its bit is clear, so flags 0 means every field follows.
    std::vector<bool> present;
    for (size_t i = 0; i < fields.size(); ++i)
        present.push_back(!(flags & (1u << (firstBit + int(i)))));
    std::vector<std::string> vals;
    // Values are read in field order, before any grouping, because that is their order in the
    // file. The field whose bit equals wordBit is an integer word and all others are floats;
    // wordBit -1 means there is no integer field.
    for (size_t i = 0; i < fields.size(); ++i)
        vals.push_back(present[i] ? (firstBit + int(i) == wordBit ? std::to_string(c.U32()) : F()) : "");
    std::vector<bool> done(fields.size(), false);
    for (auto& g : groups) {
        // Each group names the bit of its first field and covers three fields, which must lie
        // within fields. Example with RecordObject: flags 0 prints t with three values, while
        // flags 0x4 (ty absent) prints tx and tz singly.
        int at = g.second - firstBit;
        if (present[at] && present[at + 1] && present[at + 2]) {
            s += std::string(" ") + g.first + " " + vals[at] + " " + vals[at + 1] + " " + vals[at + 2];
            done[at] = done[at + 1] = done[at + 2] = true;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (present[i] && !done[i])
            s += std::string(" ") + fields[i] + " " + vals[i];
    // Bits outside the fields' range, such as bit 0 for RecordObject, are shown as a leftover
    // flags value so none are lost.
    uint32_t all = 0;
    for (size_t i = 0; i < fields.size(); ++i)
        all |= 1u << (firstBit + int(i));
    if (flags & ~all)
        s += " flags " + Hex(flags & ~all);
}

void Describer::RecordObject(uint32_t, uint32_t)
{
    std::string s = "object " + NextRef();
    uint32_t flags = c.U32();
    // Eleven fields on bits 1 to 11; bit 11 (show) is an integer word.
    Optionals(s, flags, {"tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz", "alpha", "show"}, 1,
        {{"t", 1}, {"r", 4}, {"s", 7}}, 11);
    Line(s);
}

void Describer::RecordEvent(uint32_t, uint32_t)
{
    std::string s = "event " + NextRef();
    s += " " + std::to_string(c.U32());
    Line(s + " " + std::to_string(c.U32()));
}

void Describer::RecordTexOffset(uint32_t, uint32_t)
{
    std::string s = "texoffset " + NextRef();
    // Bits 0 and 1 select u and v; there are no groups and no integer field.
    Optionals(s, c.U32(), {"u", "v"}, 0, {}, -1);
    Line(s);
}

void Describer::RecordCamera(uint32_t, uint32_t)
{
    std::string s = "camera " + NextRef();
    Optionals(s, c.U32(), {"px", "py", "pz", "ax", "ay", "az", "w", "fov"}, 1, {{"pos", 1}, {"angles", 4}}, -1);
    Line(s);
}

void Describer::RecordWord(uint32_t type, uint32_t)
{
    // The same one-word layout serves two types, told apart only by the statement word.
    Line(std::string(type == 0x0005 ? "lastframe " : "value0601 ") + std::to_string(c.U32()));
}

void Describer::RecordRaw1801(uint32_t, uint32_t)
{
    std::string s = "raw1801";
    for (int i = 0; i < 5; ++i)
        s += " " + std::to_string(c.U32());
    Line(s);
}

void Describer::RecordDirLight(uint32_t, uint32_t)
{
    std::string s = "dirlight " + NextRef();
    uint32_t flags = c.U32();
    s += " angles " + F();
    s += " " + F();
    s += " " + F();
    s += " colour " + Hex(c.U32());
    // Unlike Optionals, a set bit 0x20 here adds the intensity float. The other bits do not change
    // the layout and print as flags.
    if (flags & 0x20)
        s += " intensity " + F();
    if (flags & ~0x20u)
        s += " flags " + Hex(flags & ~0x20u);
    Line(s);
}

void Describer::RecordLight(uint32_t type, uint32_t)
{
    // 0x0604 prints as beamlight, 0x0608 as pointlight, and anything else routed here (0x0606) as
    // spotlight. Point lights have no angles and end with inner and outer; the others end with
    // four floats a to d. Flags print whole when nonzero and do not decide which fields are read.
    bool point = type == 0x0608;
    std::string s = std::string(type == 0x0604 ? "beamlight " : point ? "pointlight " : "spotlight ") + NextRef();
    uint32_t flags = c.U32();
    s += " pos " + F();
    s += " " + F();
    s += " " + F();
    if (!point) {
        s += " angles " + F();
        s += " " + F();
        s += " " + F();
    }
    s += " colour " + Hex(c.U32());
    s += " intensity " + F();
    if (point) {
        s += " inner " + F();
        s += " outer " + F();
    } else {
        for (const char* key : {"a", "b", "c", "d"})
            s += std::string(" ") + key + " " + F();
    }
    if (flags)
        s += " flags " + Hex(flags);
    Line(s);
}

void Describer::RecordMesh(uint32_t type, uint32_t)
{
    // In 0x0802 each group count n is a number of triples of 16-bit values, padded to 4 after the
    // group; in 0x0803 n is the number of 32-bit values. Example: 0x0802 with n = 3 reads nine
    // values (18 bytes), then two padding bytes when the group started aligned.
    bool half = type == 0x0802;
    std::string s = std::string(half ? "mesh16 " : "mesh32 ") + NextRef();
    uint32_t k = c.U32();
    // Every group has at least its count word, so k groups need 4k bytes; each group's own size is
    // checked separately.
    if (k > c.Left() / 4)
        throw Broken("more mesh groups than the file holds");
    for (uint32_t g = 0; g < k; ++g) {
        uint32_t n = c.U32();
        uint64_t count = half ? uint64_t(n) * 3 : n;
        if (count * (half ? 2 : 4) > c.Left())
            throw Broken("a mesh group that does not fit");
        s += " [";
        for (uint64_t i = 0; i < count; ++i)
            s += " " + std::to_string(half ? c.U16() : c.U32());
        s += " ]";
        if (half)
            c.Align4();
    }
    Line(s);
}

void Describer::RecordLinks(uint32_t, uint32_t)
{
    std::string s = "links " + NextRef();
    // A 16-bit pair count, padding to 4, then pairs of a reference and a word.
    uint32_t n = c.U16();
    c.Align4();
    for (uint32_t i = 0; i < n; ++i) {
        s += " " + NextRef();
        s += " " + std::to_string(c.U32());
    }
    Line(s);
}

void Describer::RecordRaw(uint32_t type, uint32_t size)
{
    if (size % 4 || size > c.Left())
        throw Broken("unknown animation record " + Hex(type) + " with a size that does not fit");
    std::string s = "rawsub " + Hex(type);
    for (uint32_t i = 0; i < size / 4; ++i)
        s += " " + std::to_string(c.U32());
    Line(s);
}

// A header of three words, then records, each with a 16-bit type, an ignored 16-bit word and a
// size. Among the record handlers only RecordRaw uses the size; the rest read their own fixed
// layouts.
void Describer::Animation()
{
    std::string s = "animation " + Ref(c.U32());
    s += " frames " + std::to_string(c.U32());
    Line(s + " words " + std::to_string(c.U32()));
    for (;;) {
        uint32_t type = c.U16();
        c.U16();
        uint32_t size = c.U32();
        // Type 0xFF01 holds one word. Values from 0xFFFFFF00 up end the record list: 0xFFFFFFFF
        // prints as stop, 0xFFFFFFFE as loop, and others as a terminator in hex. Lower values are
        // frame numbers, and the list goes on.
        if (type == 0xFF01) {
            uint32_t n = c.U32();
            if (n == 0xFFFFFFFFu)
                Line("stop");
            else if (n == 0xFFFFFFFEu)
                Line("loop");
            else if (n >= 0xFFFFFF00u)
                Line("terminator " + Hex(n));
            else
                Line("frame " + std::to_string(n));
            if (n >= 0xFFFFFF00u)
                break;
            continue;
        }
        // defs here only tests whether the type is a key set; KeySet fills its own copy.
        std::vector<TrackDef> defs;
        if (KeyKind(type, defs))
            KeySet(type);
        else
            Record(type, size);
    }
    Line("endanim");
}

} // namespace

// text is cleared and then filled in place by the Describer, so on failure it keeps every line
// finished before the error, and error gets the message. Exceptions other than Broken propagate to
// the caller.
bool DescribeQms(const uint8_t* data, size_t size, std::string& text, std::string& error)
{
    text.clear();
    try {
        Describer d(data, size, text);
        d.Run();
        return true;
    } catch (const Broken& b) {
        error = b.what();
        return false;
    }
}

} // namespace qms
